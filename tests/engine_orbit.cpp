// The orbit: crossings of every ring at every rate, free-running and following the host, alike at
// every block size; the note pool before and after a chord; degrees, octaves, freezing, the limits,
// and planets committed from another thread while blocks run.
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

using Access = EngineTestAccess;
using Orbital::Planet;
using Orbital::Planets;

namespace
{
constexpr int SAMPLES_PER_BEAT = 24000;   // 120 BPM at 48 kHz
constexpr int ORBIT_CHANNEL = 1;

// Samples per revolution of rings 0..5 at 1x, and the length of their notes (60 % of a
// revolution, at most a beat), at 120 BPM and 48 kHz.
constexpr int RING_PERIOD_SAMPLES[] = { 6000, 12000, 18000, 24000, 48000, 96000 };
constexpr int RING_NOTE_SAMPLES[] = { 3600, 7200, 10800, 14400, 24000, 24000 };

struct Rate
{
    int choice;   // the orbitRate parameter
    double factor;
};
constexpr Rate RATES[] = { { 0, 0.5 }, { 1, 1.0 }, { 2, 2.0 } };

Planet planet (int degree, int ring = 3, float phase = 0.0f, int oct = 0, float vel = 0.9f)
{
    return { true, degree, ring, phase, vel, oct };
}

Planets only (std::initializer_list<Planet> list)
{
    Planets planets {};
    std::copy (list.begin(), list.end(), planets.begin());
    return planets;
}

// With no play head position the standalone clock runs by itself at the engine's 120 BPM.
struct FreeRunning : EngineHarness
{
    explicit FreeRunning (int size = 512) : EngineHarness (48000.0, size)
    {
        playHead.present = false;
        setParam ("orbitOn", 1.0f);
    }
};

struct HostSynced : EngineHarness
{
    explicit HostSynced (int size = 512, double startBeat = 0.0) : EngineHarness (48000.0, size)
    {
        playHead.ppq = startBeat;
        playHead.playing = true;
        setParam ("orbitOn", 1.0f);
    }
};

// The notes the orbit plays in the next block (every planet of ring 3, phase 0 crosses at a beat).
std::vector<int> notesOfNextCrossing (EngineHarness& h)
{
    const int64_t nextBeat = (h.now() / SAMPLES_PER_BEAT + 1) * SAMPLES_PER_BEAT;
    while (h.now() + h.blockSize <= nextBeat)
        h.runBlock();
    h.clearOutput();
    h.runBlock();
    return sorted (notesOf (onChannel (h.noteOns(), ORBIT_CHANNEL)));
}

using Output = std::vector<std::tuple<int64_t, bool, int, int, int>>;   // time, on, channel, note, velocity

Output describe (const std::vector<TimedEvent>& events)
{
    Output out;
    for (const auto& e : events)
        out.emplace_back (e.time, e.isNoteOn(), e.channel(), e.note(), e.velocity());
    return out;
}
}   // namespace

//==================================================================================================
// Crossings

TEST (Orbit, EveryRingAtEveryRateAndBlockSize)
{
    // Planet i on ring i plays pool note i of C major; its phase moves its first crossing.
    const float phases[] = { 0.0f, 0.25f, 0.5f, 0.75f, 0.125f, 0.375f };
    const int pool[] = { 60, 62, 64, 65, 67, 69 };
    Planets planets {};
    for (int ring = 0; ring < 6; ++ring)
        planets[(size_t) ring] = planet (ring, ring, phases[ring]);

    for (const bool host : { false, true })
    {
        for (const auto& rate : RATES)
        {
            // Nine orbit beats: the slowest ring crosses at least twice.
            const int64_t runLength = (int64_t) (9.0 / rate.factor * SAMPLES_PER_BEAT);
            // Following the host from beat 0.5: every crossing comes half a beat earlier.
            const int64_t shift = host ? SAMPLES_PER_BEAT / 2 : 0;

            Output first;
            for (const int blockSize : { 1, 37, 512, 4096 })
            {
                SCOPED_TRACE (testing::Message() << (host ? "host-synced" : "free-running") << ", rate " << rate.factor
                                                 << ", blocks of " << blockSize);
                std::unique_ptr<EngineHarness> h;
                if (host)
                    h = std::make_unique<HostSynced> (blockSize, 0.5);
                else
                    h = std::make_unique<FreeRunning> (blockSize);
                h->setParam ("orbitRate", (float) rate.choice);
                h->processor.commitPlanets (planets);
                h->runUntil (runLength);
                // The last block may reach past the end: compare what falls before it.
                h->output.erase (std::remove_if (h->output.begin(), h->output.end(),
                                                 [&] (const TimedEvent& e) { return e.time >= runLength; }),
                                 h->output.end());

                const auto ons = onChannel (h->noteOns(), ORBIT_CHANNEL);
                const auto offs = onChannel (h->noteOffs(), ORBIT_CHANNEL);

                for (int ring = 0; ring < 6; ++ring)
                {
                    const double period = RING_PERIOD_SAMPLES[ring] / rate.factor;
                    const int length = std::max (1440, (int) (RING_NOTE_SAMPLES[ring] / rate.factor));

                    // A planet crosses whenever orbit time / period + phase is whole.
                    std::vector<int64_t> expectedOns;
                    for (int k = 0;; ++k)
                    {
                        const auto t = (int64_t) ((k - phases[ring]) * period) - shift;
                        if (t >= runLength)
                            break;
                        if (t >= 0)
                            expectedOns.push_back (t);
                    }

                    std::vector<int64_t> actualOns, actualOffs;
                    for (const auto& e : ons)
                        if (e.note() == pool[ring])
                            actualOns.push_back (e.time);
                    for (const auto& e : offs)
                        if (e.note() == pool[ring])
                            actualOffs.push_back (e.time);

                    EXPECT_EQ (actualOns, expectedOns) << "ring " << ring;
                    for (size_t i = 0; i < actualOffs.size() && i < actualOns.size(); ++i)
                        EXPECT_NEAR ((double) (actualOffs[i] - actualOns[i]), length, 1.0) << "ring " << ring << ", note " << i;
                }

                for (const auto& e : ons)
                    EXPECT_EQ (e.velocity(), 114);   // (int) (0.9 * 127)

                // Every block size sends exactly the same output.
                const auto out = describe (h->output);
                if (blockSize == 1)
                    first = out;
                else
                    EXPECT_EQ (out, first);
            }
        }
    }
}

TEST (Orbit, AtMostEightCrossingsOfAPlanetInABlock)
{
    FreeRunning h;
    h.setParam ("orbitRate", 2.0f);
    h.processor.commitPlanets (only ({ planet (0, 0) }));   // a crossing every 3,000 samples
    h.runBlock (30000);                                     // ten crossings fall in it

    const auto ons = h.noteOns();
    ASSERT_EQ (ons.size(), 8u);
    for (size_t i = 0; i < ons.size(); ++i)
        EXPECT_EQ (ons[i].time, (int64_t) i * 3000);
    EXPECT_EQ (h.processor.planetHitCounts[0].load(), 8);

    // The next block goes on from where that one ended.
    h.clearOutput();
    h.runBlock (3000);
    ASSERT_EQ (h.noteOns().size(), 1u);
    EXPECT_EQ (h.noteOns()[0].time, 30000);
}

TEST (Orbit, FullNoteOffListSkipsTheCrossing)
{
    FreeRunning h;
    h.processor.commitPlanets (only ({ planet (0), planet (2) }));
    auto& offs = Access::orbitNoteOffs (h.processor);
    for (int i = 0; i < 255; ++i)
        offs.push_back ({ 128, 1, 1 << 30 });   // far in the future, never sounding

    h.runBlock();
    const auto ons = h.noteOns();
    ASSERT_EQ (ons.size(), 1u) << "room for one note-off: the second planet's crossing is skipped";
    EXPECT_EQ (ons[0].note(), 60);
    EXPECT_EQ (h.processor.planetHitCounts[0].load(), 1);
    EXPECT_EQ (h.processor.planetHitCounts[1].load(), 0);
}

TEST (Orbit, NotesWaitForTheirSampleAmongTheBlocksInput)
{
    // Blocks of 4096; the planet crosses at 3,000 and 27,000.
    FreeRunning h (4096);
    h.processor.commitPlanets (only ({ planet (0, 3, 0.875f) }));
    Presets::Chord chord;
    chord.notes = { 40, 44, 47 };
    h.processor.setSlots (&chord, 1, "Test", true);

    // A chord released in the same block, before the crossing, does not take the orbit's note.
    h.noteOn (0, 48, 100, 2);
    h.noteOff (100, 48, 2);
    // An all-notes-off before a crossing of its block: that crossing never sounds.
    h.controller (24576 + 1000, 123);
    h.runUntil (48000);

    const auto ons = onChannel (h.noteOns(), ORBIT_CHANNEL);
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].time, 3000);
    EXPECT_TRUE (h.soundingNotes().empty());
}

TEST (Orbit, NotesLastAtLeastThirtyMilliseconds)
{
    HostSynced h;
    h.playHead.bpm = 400.0;
    h.setParam ("orbitRate", 2.0f);
    h.processor.commitPlanets (only ({ planet (0, 1) }));   // 0.15 beats would be 22.5 ms
    h.runUntil (10000);

    ASSERT_FALSE (h.noteOffs().empty());
    EXPECT_EQ (h.noteOffs()[0].time - h.noteOns()[0].time, 1440);
}

TEST (Orbit, HitCountsCountEveryNoteOfAPlanet)
{
    FreeRunning h (500);
    h.processor.commitPlanets (only ({ planet (0, 3), planet (1, 1), planet (100, 3) }));   // the last is out of range
    h.runUntil (4 * SAMPLES_PER_BEAT);

    EXPECT_EQ (h.processor.planetHitCounts[0].load(), 4);
    EXPECT_EQ (h.processor.planetHitCounts[1].load(), 8);
    EXPECT_EQ (h.processor.planetHitCounts[2].load(), 0);
    EXPECT_EQ (h.noteOns().size(), 12u);
}

//==================================================================================================
// When it plays, and its clock

TEST (Orbit, PlaysWhileTheClockRunsOrAChordIsHeld)
{
    struct Case
    {
        const char* what;
        bool freeRun, hostPlaying, chordHeld, orbitOn;
        bool plays;
    };
    const Case cases[] = {
        { "standalone clock", true, false, false, true, true },
        { "host playing", false, true, false, true, true },
        { "host stopped, chord held", false, false, true, true, true },
        { "host stopped, nothing held", false, false, false, true, false },
        { "orbit switched off", true, true, true, false, false },
    };

    for (const auto& c : cases)
    {
        EngineHarness h;
        h.playHead.present = ! c.freeRun;
        h.playHead.playing = c.hostPlaying;
        h.setParam ("orbitOn", c.orbitOn ? 1.0f : 0.0f);
        h.processor.commitPlanets (only ({ planet (0) }));
        if (c.chordHeld)
        {
            Presets::Chord chord;
            chord.notes = { 40, 44, 47 };
            h.processor.setSlots (&chord, 1, "Test", true);
            h.noteOn (0, 48, 100, 2);
        }
        h.runUntil (2 * SAMPLES_PER_BEAT);

        EXPECT_EQ (! onChannel (h.noteOns(), ORBIT_CHANNEL).empty(), c.plays) << c.what;
        // The clock advances whether or not the orbit plays.
        EXPECT_NEAR (h.processor.orbitPosition.load(), (double) h.now() / SAMPLES_PER_BEAT, 1e-9) << c.what;
    }
}

TEST (Orbit, FreezingStopsTheClockAndTheNotes)
{
    // A planet on ring 3 crosses at every whole beat. Frozen after 1.25 beats for 1.5 beats.
    for (const bool host : { false, true })
    {
        SCOPED_TRACE (host ? "host-synced" : "free-running");
        std::unique_ptr<EngineHarness> h;
        if (host)
            h = std::make_unique<HostSynced> (500);
        else
            h = std::make_unique<FreeRunning> (500);
        auto& p = h->processor;
        p.commitPlanets (only ({ planet (0) }));

        h->runUntil (30000);
        EXPECT_EQ (h->noteOns().size(), 2u);   // at 0 and 24,000

        p.orbitFrozen.store (true);
        h->clearOutput();
        while (h->now() < 66000)
        {
            h->runBlock();
            EXPECT_DOUBLE_EQ (p.orbitPosition.load(), 1.25) << "at " << h->now();
        }
        EXPECT_TRUE (h->noteOns().empty());
        EXPECT_TRUE (h->soundingNotes().empty()) << "the last note's note-off still goes out";

        p.orbitFrozen.store (false);
        h->clearOutput();
        h->runUntil (100000);
        ASSERT_FALSE (h->noteOns().empty());
        // Free-running it goes on from 1.25 beats (next crossing 0.75 beats later); following the
        // host it jumps to the host's 2.75 beats (next crossing a quarter beat later).
        EXPECT_EQ (h->noteOns()[0].time, host ? 72000 : 84000);
    }
}

TEST (Orbit, FollowsAHostThatJumpsBack)
{
    HostSynced h (512, 3.5);
    h.processor.commitPlanets (only ({ planet (0) }));
    h.runUntil (24000);   // plays at beat 4 (12,000)
    const int64_t jumpedAt = h.now();
    h.playHead.ppq = 0.75;
    h.runUntil (48000);   // and again at the looped beat 1, a quarter beat after the jump

    const auto ons = h.noteOns();
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].time, 12000);
    EXPECT_EQ (ons[1].time, jumpedAt + 6000);
}

TEST (Orbit, HostPositionsFarFromZero)
{
    // Before the downbeat: crossings at beats -1 and 0.
    HostSynced before (512, -1.0);
    before.processor.commitPlanets (only ({ planet (0) }));
    before.runUntil (30000);
    ASSERT_EQ (before.noteOns().size(), 2u);
    EXPECT_EQ (before.noteOns()[0].time, 0);
    EXPECT_EQ (before.noteOns()[1].time, 24000);

    // So far out that whole revolutions no longer count one by one in a double: the block still ends.
    HostSynced far (4096, 1.5e15);
    far.setParam ("orbitRate", 2.0f);
    far.processor.commitPlanets (only ({ planet (0, 0) }));
    far.runBlocks (4);
    EXPECT_LE (far.noteOns().size(), 4u * 8u);
}

//==================================================================================================
// The pool

TEST (Orbit, PoolHoldsTheScaleUntilAChordIsPlayed)
{
    FreeRunning h;
    Planets planets {};
    for (int d = 0; d < 7; ++d)
        planets[(size_t) d] = planet (d);
    h.processor.commitPlanets (planets);

    h.setParam ("key", 4.0f);   // E major
    EXPECT_EQ (notesOfNextCrossing (h), (std::vector<int> { 64, 66, 68, 69, 71, 73, 75 }));

    h.setParam ("key", 9.0f);   // A major: from a tonic below 60
    EXPECT_EQ (notesOfNextCrossing (h), (std::vector<int> { 57, 59, 61, 62, 64, 66, 68 }));

    h.setParam ("scale", 1.0f);   // A natural minor
    EXPECT_EQ (notesOfNextCrossing (h), (std::vector<int> { 57, 59, 60, 62, 64, 65, 67 }));

    // A chord takes over (sorted), and a degree beyond it wraps an octave up.
    Presets::Chord chord;
    chord.notes = { 55, 48, 52 };
    h.setParam ("key", 0.0f);
    h.setParam ("scale", 0.0f);
    h.processor.setSlots (&chord, 1, "Test", true);
    h.noteOn (h.now() + 10, 48, 100, 2);
    h.noteOff (h.now() + 20, 48, 2);
    EXPECT_EQ (notesOfNextCrossing (h), (std::vector<int> { 48, 52, 55, 60, 64, 67, 72 }));

    // Released, and with another key: the pool stays the chord's.
    h.setParam ("key", 7.0f);
    EXPECT_EQ (notesOfNextCrossing (h), (std::vector<int> { 48, 52, 55, 60, 64, 67, 72 }));

    // The next chord replaces it.
    chord.notes = { 62, 57, 53, 50 };
    h.setParam ("key", 0.0f);
    h.processor.setSlots (&chord, 1, "Test", true);
    h.noteOn (h.now() + 10, 48, 100, 2);
    h.noteOff (h.now() + 20, 48, 2);
    EXPECT_EQ (notesOfNextCrossing (h), (std::vector<int> { 50, 53, 57, 62, 62, 65, 69 }));
}

TEST (Orbit, DegreesAndOctaves)
{
    struct Case
    {
        int degree, oct;
        std::vector<int> notes;
    };
    const Case cases[] = {
        { 0, 0, { 60 } },
        { 6, 0, { 71 } },
        { 7, 0, { 72 } },    // beyond the seven-note pool: the next octave
        { 9, 0, { 76 } },    // pool[2] an octave up
        { 9, -1, { 64 } },   // ... and an octave down again
        { 2, 1, { 76 } },
        { 2, 2, { 76 } },   // only the sign of the shift is played
        { 2, -3, { 52 } },
        { 14, 1, { 96 } },
        { 100, 0, {} },   // beyond 127: silent
    };

    for (const auto& c : cases)
    {
        FreeRunning h;
        h.processor.commitPlanets (only ({ planet (c.degree, 3, 0.0f, c.oct) }));
        h.runBlock();
        EXPECT_EQ (notesOf (h.noteOns()), c.notes) << "degree " << c.degree << ", oct " << c.oct;
    }
}

//==================================================================================================
// The hand-over from the message thread

TEST (Orbit, CommittedPlanetsAreClampedForTheAudioThread)
{
    SonvexAudioProcessor p;
    const int before = p.planetsVersion.load();
    Planets planets {};
    planets[0] = { true, 3, 9, 1.25f, 0.0f, 2 };
    planets[1] = { true, -4, -1, -0.25f, 3.0f, -5 };
    planets[2] = { false, 1, 2, 0.5f, 0.02f, 0 };
    EXPECT_EQ (p.commitPlanets (planets), before + 1);
    EXPECT_EQ (p.planetsVersion.load(), before + 1);
    EXPECT_EQ (p.planets, planets) << "the message thread's copy keeps what was written";

    const auto& rt = Access::planetsRt (p);
    EXPECT_EQ (std::vector<int> (rt.active, rt.active + 3), (std::vector<int> { 1, 1, 0 }));
    EXPECT_EQ (std::vector<int> (rt.degree, rt.degree + 3), (std::vector<int> { 3, -4, 1 }));
    EXPECT_EQ (std::vector<int> (rt.ring, rt.ring + 3), (std::vector<int> { 5, 0, 2 }));
    EXPECT_EQ (std::vector<int> (rt.octSign, rt.octSign + 3), (std::vector<int> { 1, -1, 0 }));
    EXPECT_EQ (std::vector<float> (rt.phaseFrac, rt.phaseFrac + 3), (std::vector<float> { 0.25f, 0.75f, 0.5f }));
    EXPECT_EQ (std::vector<float> (rt.vel, rt.vel + 3), (std::vector<float> { 0.05f, 1.0f, 0.05f }));
}

TEST (Orbit, PlanetsCommittedWhileBlocksRunArriveWhole)
{
    // Every planet set the writer commits is told apart by its notes and velocities. Ring 0 with
    // phases i/8: each block of one revolution holds exactly one crossing of every planet, at a
    // sample that names the planet, so each block must show exactly one set, whole.
    constexpr int NUM_SETS = 6;
    constexpr int BLOCK = 6000;
    constexpr int NUM_BLOCKS = 1500;
    const int pool[] = { 60, 62, 64, 65, 67, 69, 71 };

    auto makeSet = [] (int s) {
        Planets planets {};
        for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
            planets[(size_t) i] = { (s + i) % 4 != 3, (3 * s + i) % 9, 0, (float) i / 8.0f,
                                    0.1f * (float) (s + 1), (s + i) % 3 - 1 };
        return planets;
    };

    struct Heard
    {
        int planet, note, velocity;
    };
    auto expectedOf = [&] (int s) {
        std::vector<std::pair<int, int>> notes;   // (planet, note) of the active planets
        const auto planets = makeSet (s);
        for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
        {
            const auto& pl = planets[(size_t) i];
            if (pl.active)
                notes.emplace_back (i, 12 * pl.oct + 12 * (pl.degree / 7) + pool[pl.degree % 7]);
        }
        return notes;
    };

    FreeRunning h (BLOCK);
    h.processor.commitPlanets (makeSet (0));

    std::atomic<bool> done { false };
    std::atomic<int> commits { 0 };
    std::thread writer ([&] {
        for (int j = 1; ! done.load(); ++j)
        {
            h.processor.commitPlanets (makeSet (j % NUM_SETS));
            commits.fetch_add (1);
        }
    });
    std::set<int> setsHeard;
    int torn = 0, notesPlayed = 0;
    for (int b = 0; b < NUM_BLOCKS; ++b)
    {
        // However busy the machine, the writer keeps committing while the blocks run: every tenth
        // block waits for a commit it has not seen yet.
        if (b % 10 == 0)
            for (const int seen = commits.load(); commits.load() == seen;)
                std::this_thread::yield();

        h.clearOutput();
        h.runBlock();

        std::vector<std::pair<int, int>> heard;
        int velocity = -1;
        for (const auto& e : h.noteOns())
        {
            // Planet i crosses at (1 - i/8) of a revolution: 750 samples apart, planet 0 at 0.
            const int offset = (int) (e.time % BLOCK);
            heard.emplace_back ((8 - offset / 750) % 8, e.note());
            if (velocity >= 0 && velocity != e.velocity())
                ++torn;
            velocity = e.velocity();
        }
        std::sort (heard.begin(), heard.end());
        notesPlayed += (int) heard.size();

        bool matched = false;
        for (int s = 0; s < NUM_SETS && ! matched; ++s)
        {
            if (heard == expectedOf (s) && velocity == (int) (0.1f * (float) (s + 1) * 127.0f))
            {
                matched = true;
                setsHeard.insert (s);
            }
        }
        if (! matched)
            ++torn;
    }
    done.store (true);
    writer.join();

    EXPECT_EQ (torn, 0);
    EXPECT_GT (setsHeard.size(), 1u) << "the writer ran alongside the blocks";
    int hits = 0;
    for (auto& count : h.processor.planetHitCounts)
        hits += count.load();
    EXPECT_EQ (hits, notesPlayed);
}
