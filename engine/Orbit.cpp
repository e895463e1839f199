// The orbit: planets handed from the message thread to the audio thread, the orbit clock, the
// note pool and the planets' crossings of the start line.
#include "SonvexAudioProcessor.h"

#include <algorithm>
#include <cmath>

int SonvexAudioProcessor::commitPlanets (const Orbital::Planets& newPlanets)
{
    planets = newPlanets;
    publishPlanetsToAudioThread();
    writePlanetsToState();
    return planetsVersion.fetch_add (1) + 1;
}

void SonvexAudioProcessor::publishPlanetsToAudioThread()
{
    auto& rt = planetsRt.back();
    for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
    {
        const auto& planet = planets[(size_t) i];
        // Restored states may carry any degree: one this high plays no note with any pool (up to 16
        // notes). Non-finite phases and velocities must not reach the engine.
        rt.degree[i] = std::min (planet.degree, 16 * 12);
        rt.ring[i] = Orbital::clampRing (planet.ring);
        rt.octSign[i] = planet.oct > 0 ? 1 : (planet.oct < 0 ? -1 : 0);
        rt.phaseFrac[i] = Orbital::phaseFraction (planet.phase);
        rt.vel[i] = Orbital::clampVelocity (planet.vel);
        rt.active[i] = planet.active ? 1 : 0;
    }
    planetsRt.publish();
}

namespace
{
constexpr int MAX_CROSSINGS_PER_BLOCK = 8;
// Beats. A crossing this close before a block boundary belongs to the later block, and positions
// inside a block are rounded with the same allowance, so the float error of the running clock
// cannot move a crossing that falls on a whole sample, and every block size places it alike.
constexpr double CROSSING_TOLERANCE = 1e-9;
constexpr double MIN_NOTE_SECONDS = 0.03;
constexpr int ORBIT_CHANNEL = 1;
constexpr int ORBIT_TRIGGER = -1;   // no key: no chord release takes an orbit note from the strum queue
}   // namespace

void SonvexAudioProcessor::processOrbit()
{
    const auto& p = block.p;
    const int n = block.numSamples;
    const double bpm = engineBpm.load (std::memory_order_relaxed);
    const double rate = p.orbitRateFactor;
    const bool frozen = orbitFrozen.load (std::memory_order_relaxed);

    // The clock runs whether or not the orbit plays; while the host plays it follows the host, so a
    // jump of the host moves the planets with it.
    double start = orbitClock;
    double span = 0.0;
    if (! frozen)
    {
        span = bpm / 60.0 * ((double) n / engineSampleRate) * rate;
        if (block.hostSync)
            start = block.ppq * rate;
        orbitClock = start + span;
    }
    const double end = start + span;
    orbitPosition.store (end, std::memory_order_relaxed);

    const bool somethingPlays = block.freeRun || block.hostPlaying || ! heldChords.empty();
    if (! p.orbitOn || frozen || ! somethingPlays || ! (start < end))
        return;

    const int key = p.live.key;
    const int scale = p.live.scale;
    if (orbitPool.empty() || (! orbitPoolLocked && (key != orbitPoolKey || scale != orbitPoolScale)))
        rebuildOrbitPoolFromScale (key, scale);
    if (orbitPool.empty())
        return;

    const auto& rt = planetsRt.read();
    const int poolCount = orbitPool.size();
    const double samplesPerOrbitBeat = 60.0 / bpm * engineSampleRate / rate;
    const int maxPos = std::max (n, 1) - 1;
    const int minLength = (int) (engineSampleRate * MIN_NOTE_SECONDS);

    for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
    {
        if (rt.active[i] == 0)
            continue;

        // A planet crosses the start line when time / period + phase is a whole number.
        const double period = Orbital::PERIODS_BEATS[Orbital::clampRing (rt.ring[i])];
        const double phase = rt.phaseFrac[i];
        // The search starts one revolution early against rounding, and its number of candidates is
        // fixed, so even a host position too large for whole revolutions to count cannot hang it.
        const double firstRevolution = std::ceil (start / period + phase - CROSSING_TOLERANCE) - 1.0;
        double crossings[MAX_CROSSINGS_PER_BLOCK];
        int crossingCount = 0;
        for (int candidate = 0; candidate < MAX_CROSSINGS_PER_BLOCK + 2 && crossingCount < MAX_CROSSINGS_PER_BLOCK; ++candidate)
        {
            const double t = (firstRevolution + candidate - phase) * period;
            if (t >= end - CROSSING_TOLERANCE)
                break;
            if (t >= start - CROSSING_TOLERANCE)
                crossings[crossingCount++] = t;
        }
        if (crossingCount == 0)
            continue;

        const int velocity = std::clamp ((int) (rt.vel[i] * 127.0f), 1, 127);
        // 60 % of the ring's period, at most one beat, at least 30 ms.
        const double lengthBeats = std::min (1.0, 0.6 * period) / rate;
        const int length = std::max (minLength, (int) (60.0 / bpm * lengthBeats * engineSampleRate));

        // A degree beyond the pool wraps into the next octave up.
        const int64_t degree = rt.degree[i];
        const int64_t note = 12 * (int64_t) rt.octSign[i] + (degree >= 0 ? 12 * (degree / poolCount) : 0)
                             + orbitPool[(int) (((degree % poolCount) + poolCount) % poolCount)];
        if (note < 0 || note > 127)
            continue;

        for (int c = 0; c < crossingCount; ++c)
        {
            const int pos = std::clamp ((int) ((crossings[c] - start + CROSSING_TOLERANCE) * samplesPerOrbitBeat), 0, maxPos);

            // No note without a place for its note-off.
            if (orbitNoteOffs.full() || strumQueue.full())
                continue;

            // The note-on waits in the strum queue, so the render cursor sends it in time order with
            // the note-offs due in this block: a fast planet's earlier note of the same pitch ends
            // before it starts again, at every block size.
            orbitNoteOffs.push_back ({ (int) note, ORBIT_CHANNEL, block.blockStart + pos + length });
            strumQueue.push_back ({ (int) note, ORBIT_CHANNEL, (uint8_t) humanizeVelocity (velocity),
                                    block.blockStart + pos, ORBIT_TRIGGER });
            planetHitCounts[i].fetch_add (1, std::memory_order_relaxed);
        }
    }
}

void SonvexAudioProcessor::rebuildOrbitPoolFromScale (int key, int scale)
{
    const auto& row = MusicTheory::getScaleDef (scale);
    const int base = key < 7 ? key + 60 : key + 48;

    orbitPool.clear();
    for (int i = 0; i < row.count; ++i)
        orbitPool.push_back (base + row.intervals[i]);

    orbitPoolLocked = false;
    orbitPoolKey = key;
    orbitPoolScale = scale;
}
