// No note ever hangs: seeded random playing of every engine voice at once (chords, strum, melody
// and harmony, arpeggiator, sequencer, black-key figures, orbit, the screen's notes) with resets,
// parameter changes, tempo and transport moves, odd block sizes and host reconfigurations, checked
// against a model of the instrument downstream. A failing seed is shrunk to the shortest list of
// steps that still fails, and that list is printed.
//
// MELVARO_SOAK_SEEDS=N runs the same property over N further seeds with longer performances
// (`make soak`); MELVARO_SOAK_FIRST picks the first of them and MELVARO_SOAK_BLOCKS their length.
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Access = EngineTestAccess;

constexpr int NUM_CHANNELS = 16;
constexpr int NUM_NOTES = 128;

//==================================================================================================
// Random source. mt19937's sequence is fixed by the standard and the mappings below are ours, so a
// seed plays the same performance with every standard library.

class Dice
{
public:
    explicit Dice (uint32_t seed) : engine (seed) {}

    int below (int n) { return (int) (engine() % (uint32_t) n); }
    int between (int lo, int hi) { return lo + below (hi - lo + 1); }
    double unit() { return engine() / 4294967296.0; }
    bool chance (double p) { return unit() < p; }

private:
    std::mt19937 engine;
};

//==================================================================================================
// A performance: a list of steps. Host MIDI goes to the engine `offset` samples after the current
// time, in whichever block holds that time; every other step happens between two blocks, as the
// message thread or the host does it. Any sub-list is a valid performance too, which is what lets a
// failure shrink.

enum class Op
{
    block,         // value: samples
    hostNoteOn,    // channel, note, value: velocity, offset
    hostNoteOff,   // channel, note, value: 1 when sent as a note-on of velocity 0, offset
    controller,    // channel, value: 120 or 123, offset
    padOn,         // note: an engine note from the screen (pads, melody keyboard)
    padOff,
    directOn,   // note: a direct note from the screen (the chord editor's audition)
    directOff,
    param,   // id, amount
    tempo,   // amount: bpm, 0 for none
    start,   // amount: ppq where the host starts
    stop,
    locate,        // amount: ppq the host jumps to (backwards: a loop)
    timeline,      // value: what the play head gives (see Timeline)
    prepare,       // value: sample rate
    reconfigure,   // value: sample rate; releaseResources, then prepareToPlay
    slots,         // value: seed of the slot chords
    planets,       // value: seed of the planets
    freeze,        // value: 0/1
    preview,       // value: 0/1
};

enum Timeline
{
    withPpq,
    withoutPpq,
    ppqNaN,
    noPosition
};

struct Step
{
    Op op = Op::block;
    int channel = 1;
    int note = 0;
    int value = 0;
    int offset = 0;
    const char* id = nullptr;
    double amount = 0.0;
};

// Parameters as a host or the editor sets them: plain values, lowest and highest.
struct ParameterRange
{
    const char* id;
    int lowest, highest;
    bool continuous;   // 0..1 in steps of 0.01
};

// clang-format off
constexpr ParameterRange parameterRanges[] = {
    { "mode", 0, 1, false },        { "key", 0, 11, false },
    { "scale", 0, MusicTheory::NUM_SCALES - 1, false },
    { "chordType", 0, MusicTheory::NUM_CHORD_TYPES - 1, false },
    { "chordNotes", 3, 10, false }, { "inversion", 0, 3, false },
    { "voicing", 0, 2, false },     { "chordOctave", -4, 4, false },
    { "noteOctave", -4, 4, false }, { "snapOn", 0, 1, false },
    { "smartScale", 0, 1, false },  { "harmonize", 0, 1, false },
    { "humanize", 0, 1, true },     { "strumRate", 0, 1, true },
    { "arpOn", 0, 1, false },       { "arpPattern", 0, 3, false },
    { "arpRate", 0, 3, false },     { "arpOctaves", 1, 3, false },
    { "arpLatch", 0, 1, false },    { "seqOn", 0, 1, false },
    { "seqPattern", 0, 7, false },  { "seqRate", 0, 1, false },
    { "orbitOn", 0, 1, false },     { "orbitRate", 0, 2, false },
};
// clang-format on

// The voices that run by themselves are switched more often than the rest.
constexpr const char* voiceSwitches[] = { "arpOn", "arpLatch", "seqOn", "orbitOn", "mode", "strumRate", "humanize" };

constexpr int sampleRates[] = { 22050, 44100, 48000, 88200, 96000 };
constexpr double tempos[] = { 30.0, 60.0, 90.0, 120.0, 128.0, 174.0, 240.0, 400.0, 998.0 };

// The slot chords and the planets of a content seed, so a printed step can show them.
std::vector<Presets::Chord> makeSlots (uint32_t seed)
{
    Dice dice (seed);
    std::vector<Presets::Chord> chords (Presets::NUM_SLOTS);
    for (auto& chord : chords)
    {
        if (dice.chance (0.15))
            continue;   // an empty slot

        const int count = dice.chance (0.7) ? dice.between (3, 5) : dice.between (1, 14);   // 12 are kept
        const int root = dice.chance (0.1) ? (dice.chance (0.5) ? dice.between (0, 10) : dice.between (110, 127))
                                           : dice.between (40, 80);
        int note = root;
        for (int i = 0; i < count; ++i)
        {
            chord.notes.push_back (std::clamp (note, 0, 127));
            note += dice.chance (0.05) ? 0 : dice.between (1, 7);   // now and then a doubled note
        }
    }
    return chords;
}

Orbital::Planets makePlanets (uint32_t seed)
{
    Dice dice (seed);
    Orbital::Planets planets;
    for (auto& planet : planets)
    {
        planet.active = dice.chance (0.5);
        planet.degree = dice.chance (0.8) ? dice.between (0, 6) : dice.between (-9, 30);
        planet.ring = dice.between (0, Orbital::NUM_RINGS - 1);
        planet.phase = (float) dice.below (100) / 100.0f;
        planet.vel = (float) dice.between (0, 110) / 100.0f;
        planet.oct = dice.between (-2, 2);
    }
    return planets;
}

//==================================================================================================
// Printing a performance

std::string describe (const Step& s)
{
    std::ostringstream os;
    switch (s.op)
    {
        case Op::block: os << "block of " << s.value << " samples"; break;
        case Op::hostNoteOn: os << "note-on  ch " << s.channel << " key " << s.note << " vel " << s.value << " at +" << s.offset; break;
        case Op::hostNoteOff:
            os << (s.value != 0 ? "note-on vel 0" : "note-off") << " ch " << s.channel << " key " << s.note << " at +" << s.offset;
            break;
        case Op::controller: os << "controller " << s.value << " ch " << s.channel << " at +" << s.offset; break;
        case Op::padOn: os << "screen note-on " << s.note; break;
        case Op::padOff: os << "screen note-off " << s.note; break;
        case Op::directOn: os << "direct note-on " << s.note; break;
        case Op::directOff: os << "direct note-off " << s.note; break;
        case Op::param: os << "set " << s.id << " = " << s.amount; break;
        case Op::tempo:
            if (s.amount > 0.0)
                os << "host tempo " << s.amount;
            else
                os << "host gives no tempo";
            break;
        case Op::start: os << "transport starts at ppq " << s.amount; break;
        case Op::stop: os << "transport stops"; break;
        case Op::locate: os << "host moves to ppq " << s.amount; break;
        case Op::timeline:
        {
            constexpr const char* names[] = { "a position with ppq", "a position without ppq", "a NaN ppq", "no position" };
            os << "play head gives " << names[s.value];
            break;
        }
        case Op::prepare: os << "prepareToPlay at " << s.value << " Hz"; break;
        case Op::reconfigure: os << "releaseResources, then prepareToPlay at " << s.value << " Hz"; break;
        case Op::slots:
        {
            os << "slots";
            const auto chords = makeSlots ((uint32_t) s.value);
            for (size_t i = 0; i < chords.size(); ++i)
            {
                os << " " << i << " {";
                for (size_t j = 0; j < chords[i].notes.size(); ++j)
                    os << (j > 0 ? " " : "") << chords[i].notes[j];
                os << "}";
            }
            break;
        }
        case Op::planets:
        {
            os << "planets";
            const auto planets = makePlanets ((uint32_t) s.value);
            for (size_t i = 0; i < planets.size(); ++i)
                if (planets[i].active)
                    os << " " << i << " {degree " << planets[i].degree << " ring " << planets[i].ring << " phase "
                       << planets[i].phase << " vel " << planets[i].vel << " oct " << planets[i].oct << "}";
            break;
        }
        case Op::freeze: os << (s.value != 0 ? "orbit frozen" : "orbit unfrozen"); break;
        case Op::preview: os << (s.value != 0 ? "preview synth on" : "preview synth off"); break;
    }
    return os.str();
}

//==================================================================================================
// Composing a performance: keys in every range and mode, on several channels, held for a while
// and released, with everything else that can happen while they sound.

class Composer
{
public:
    Composer (uint32_t seed, int blocks) : dice (seed), numBlocks (blocks) {}

    std::vector<Step> compose()
    {
        for (const auto& range : parameterRanges)
            if (dice.chance (0.6))
                setParameter (range);
        steps.push_back ({ Op::slots, 1, 0, dice.below (1 << 30) });
        if (dice.chance (0.7))
            steps.push_back ({ Op::planets, 1, 0, dice.below (1 << 30) });
        if (dice.chance (0.3))
            steps.push_back ({ Op::preview, 1, 0, 1 });
        if (dice.chance (0.25))
            steps.push_back ({ Op::timeline, 1, 0, noPosition });   // our own application keeps its own time

        for (int b = 0; b < numBlocks; ++b)
        {
            const int size = blockSize();
            betweenBlocks();
            hostMidi (size);
            steps.push_back ({ Op::block, 1, 0, size });
        }
        return steps;
    }

private:
    int blockSize()
    {
        constexpr int usual[] = { 32, 64, 128, 256, 441, 480, 512, 1024, 2048 };
        const int r = dice.below (100);
        if (r < 40)
            return usual[dice.below ((int) std::size (usual))];
        if (r < 70)
            return dice.between (1, 4096);
        if (r < 85)
            return dice.between (1, 32);
        return dice.between (2048, 4096);
    }

    int channel()
    {
        const int r = dice.below (100);
        return r < 60 ? 1 : (r < 85 ? dice.between (2, 4) : dice.between (5, NUM_CHANNELS));
    }

    // Below 48, the trigger octave (slots, preset steps, replays), white melody keys, black keys
    // from 60 for figures.
    int key()
    {
        const int r = dice.below (100);
        if (r < 15)
            return dice.chance (0.2) ? dice.between (0, 47) : dice.between (30, 47);
        if (r < 55)
            return dice.between (48, 59);

        const bool black = r >= 80;
        const int highest = dice.chance (0.85) ? 96 : 127;
        for (;;)
        {
            const int k = dice.between (60, highest);
            constexpr bool blackKeys[12] = { false, true, false, true, false, false, true, false, true, false, true, false };
            if (blackKeys[k % 12] == black)
                return k;
        }
    }

    void setParameter (const ParameterRange& range)
    {
        double value = dice.between (range.lowest, range.highest);
        if (range.continuous)
        {
            const int r = dice.below (10);
            value = r < 4 ? 0.0 : (r < 6 ? 1.0 : dice.between (1, 99) / 100.0);
        }
        Step s { Op::param };
        s.id = range.id;
        s.amount = value;
        steps.push_back (s);
    }

    void betweenBlocks()
    {
        if (dice.chance (0.12))
        {
            const char* id = voiceSwitches[dice.below ((int) std::size (voiceSwitches))];
            const auto& ranges = parameterRanges;
            const auto* range = dice.chance (0.5)
                                    ? std::find_if (std::begin (ranges), std::end (ranges), [id] (const auto& r) { return std::string (r.id) == id; })
                                    : &ranges[dice.below ((int) std::size (ranges))];
            setParameter (*range);
        }

        if (dice.chance (0.02))
        {
            Step s { Op::tempo };
            s.amount = dice.chance (0.15) ? (dice.chance (0.5) ? 0.0 : (dice.chance (0.5) ? 0.5 : 999.0))
                                          : tempos[dice.below ((int) std::size (tempos))];
            steps.push_back (s);
        }

        if (dice.chance (0.03))
        {
            const int r = dice.below (10);
            Step s { r < 4 ? Op::start : (r < 7 ? Op::stop : (r < 9 ? Op::locate : Op::timeline)) };
            s.amount = dice.below (64) / 4.0;
            s.value = dice.chance (0.6) ? withPpq : dice.between (withoutPpq, noPosition);
            steps.push_back (s);
        }

        if (dice.chance (0.006))
            steps.push_back ({ dice.chance (0.5) ? Op::prepare : Op::reconfigure, 1, 0,
                               sampleRates[dice.below ((int) std::size (sampleRates))] });
        if (dice.chance (0.01))
            steps.push_back ({ Op::slots, 1, 0, dice.below (1 << 30) });
        if (dice.chance (0.02))
            steps.push_back ({ Op::planets, 1, 0, dice.below (1 << 30) });
        if (dice.chance (0.02))
            steps.push_back ({ Op::freeze, 1, 0, dice.chance (0.5) ? 1 : 0 });
        if (dice.chance (0.01))
            steps.push_back ({ Op::preview, 1, 0, dice.chance (0.5) ? 1 : 0 });

        // The screen: pads and the melody keyboard, and the chord editor's audition.
        releaseSome (padsHeld, Op::padOff, 0.12);
        if (dice.chance (0.08))
        {
            const int k = key();
            steps.push_back ({ Op::padOn, 1, k });
            padsHeld.push_back (k);
        }
        releaseSome (directHeld, Op::directOff, 0.15);
        if (dice.chance (0.03))
        {
            const int n = dice.chance (0.05) ? 128 : dice.between (0, 127);   // 128 is ignored
            steps.push_back ({ Op::directOn, 1, n });
            directHeld.push_back (n);
        }
    }

    void releaseSome (std::vector<int>& held, Op op, double chance)
    {
        for (size_t i = 0; i < held.size();)
        {
            if (dice.chance (chance))
            {
                steps.push_back ({ op, 1, held[i] });
                held.erase (held.begin() + (long) i);
            }
            else
            {
                ++i;
            }
        }
    }

    void hostMidi (int size)
    {
        std::vector<Step> events;

        for (size_t i = 0; i < hostHeld.size();)
        {
            if (dice.chance (hostHeld[i].releaseChance))
            {
                events.push_back ({ Op::hostNoteOff, hostHeld[i].channel, hostHeld[i].key, dice.chance (0.2) ? 1 : 0 });
                hostHeld.erase (hostHeld.begin() + (long) i);
            }
            else
            {
                ++i;
            }
        }

        // Some keys are struck, some played, some held for seconds.
        auto press = [&] (int ch, int k) {
            constexpr double releaseChances[] = { 0.5, 0.15, 0.05, 0.01 };
            events.push_back ({ Op::hostNoteOn, ch, k, dice.between (1, 127) });
            hostHeld.push_back ({ ch, k, releaseChances[dice.below ((int) std::size (releaseChances))] });
        };

        const int r = dice.below (100);
        const int presses = r < 55 ? 0 : (r < 85 ? 1 : (r < 97 ? 2 : 3));
        for (int i = 0; i < presses; ++i)
            press (channel(), key());

        // Now and then more keys than the engine keeps: past 32 held chords or 64 melody keys a
        // key's release is a plain note-off.
        if (dice.chance (0.004))
            for (int i = dice.between (30, 40); i > 0; --i)
                press (dice.between (1, NUM_CHANNELS), dice.between (48, 59));
        if (dice.chance (0.003))
            for (int i = dice.between (60, 70); i > 0; --i)
                press (dice.between (1, NUM_CHANNELS), dice.between (60, 127));

        if (dice.chance (0.01))
            events.push_back ({ Op::controller, dice.between (1, NUM_CHANNELS), 0, dice.chance (0.5) ? 120 : 123 });

        // In time order through the block; now and then one lands exactly at its start or end.
        std::vector<int> offsets;
        for (size_t i = 0; i < events.size(); ++i)
            offsets.push_back (dice.chance (0.1) ? (dice.chance (0.5) ? 0 : size - 1) : dice.below (size));
        std::sort (offsets.begin(), offsets.end());
        for (size_t i = 0; i < events.size(); ++i)
        {
            events[i].offset = offsets[i];
            steps.push_back (events[i]);
        }
    }

    Dice dice;
    int numBlocks;
    std::vector<Step> steps;
    struct Press
    {
        int channel, key;
        double releaseChance;   // per block
    };
    std::vector<Press> hostHeld;   // one entry per press
    std::vector<int> padsHeld, directHeld;
};

//==================================================================================================
// Playing a performance against the downstream instrument

struct Setup
{
    uint32_t seed = 0;
    double sampleRate = 48000.0;
    bool insidePluginHost = false;   // a plug-in host gives the clock; our own application keeps its own
};

Setup setupFor (uint32_t seed)
{
    Dice dice (seed ^ 0x5eedu);
    return { seed, (double) sampleRates[dice.between (1, 4)], dice.chance (0.5) };
}

struct Verdict
{
    bool hung = false;
    std::string what;
};

class Performance
{
public:
    Performance (const Setup& s, bool keepTrail)
        : setup (s), trailKept (keepTrail)
    {
        if (setup.insidePluginHost)
            wrapper.emplace (juce::AudioProcessor::wrapperType_VST3);
        h = std::make_unique<EngineHarness> (setup.sampleRate, 512);
        Access::random (h->processor).setSeed ((juce::int64) setup.seed);
    }

    Verdict play (const std::vector<Step>& steps)
    {
        for (size_t i = 0; i < steps.size(); ++i)
        {
            apply (steps[i]);
            if (steps[i].op == Op::block)
                if (runBlock (steps[i].value, "in the block of step " + std::to_string (i + 1)))
                    return verdict;
        }
        return finish();
    }

private:
    // Every key still down comes up, the voices that play by themselves are switched off, and the
    // engine runs until nothing of it is left pending. Keys whose press the engine did not keep (a
    // 33rd chord, an empty slot, a 65th melody key, a key held across an all-notes-off) come up
    // like the others: their release is a plain note-off, and silence is expected all the same.
    Verdict finish()
    {
        const int64_t at = std::max (h->now(), lastHostTime);
        for (int ch = 1; ch <= NUM_CHANNELS; ++ch)
            for (int k = 0; k < NUM_NOTES; ++k)
                for (; hostHeld[ch - 1][k] > 0; --hostHeld[ch - 1][k])
                    h->noteOff (at, k, ch);
        for (int k = 0; k < NUM_NOTES + 1; ++k)
        {
            for (; padsHeld[k] > 0; --padsHeld[k])
                h->processor.injectNoteOff (k);
            for (; directHeld[k] > 0; --directHeld[k])
                h->processor.injectDirectNoteOff (k);
        }

        constexpr int endBlock = 512;
        while (h->now() <= at)
            if (runBlock (endBlock, "while every key was released"))
                return verdict;

        for (const char* id : { "arpLatch", "arpOn", "seqOn", "orbitOn" })
            h->setParam (id, 0);

        // Notes last at most a few beats; a minute of audio is far more than enough.
        const int64_t limit = h->now() + (int64_t) (60.0 * h->sampleRate);
        int quietBlocks = 0;
        while (quietBlocks < 2 && h->now() < limit)
        {
            if (runBlock (endBlock, "after every key was released"))
                return verdict;
            quietBlocks = engineIdle() ? quietBlocks + 1 : 0;
        }

        return finalCheck();
    }

    void apply (const Step& s)
    {
        auto& p = h->processor;
        auto& head = h->playHead;
        auto hostTime = [&] {
            lastHostTime = std::max (h->now() + s.offset, lastHostTime);   // kept in order when steps are dropped
            return lastHostTime;
        };

        switch (s.op)
        {
            case Op::block: break;
            case Op::hostNoteOn:
                h->noteOn (hostTime(), s.note, s.value, s.channel);
                ++hostHeld[s.channel - 1][s.note];
                break;
            case Op::hostNoteOff:
                if (hostHeld[s.channel - 1][s.note] == 0)
                    break;   // its note-on was dropped from the list
                --hostHeld[s.channel - 1][s.note];
                if (s.value != 0)
                    h->midi (hostTime(), juce::MidiMessage::noteOn (s.channel, s.note, (juce::uint8) 0));
                else
                    h->noteOff (hostTime(), s.note, s.channel);
                break;
            case Op::controller: h->controller (hostTime(), s.value, 0, s.channel); break;
            case Op::padOn:
                p.injectNoteOn (s.note, 0.8f);
                ++padsHeld[s.note];
                break;
            case Op::padOff:
                if (padsHeld[s.note] == 0)
                    break;
                --padsHeld[s.note];
                p.injectNoteOff (s.note);
                break;
            case Op::directOn:
                p.injectDirectNoteOn (s.note, 0.75f);
                ++directHeld[s.note];
                break;
            case Op::directOff:
                if (directHeld[s.note] == 0)
                    break;
                --directHeld[s.note];
                p.injectDirectNoteOff (s.note);
                break;
            case Op::param: h->setParam (s.id, (float) s.amount); break;
            case Op::tempo: head.bpm = s.amount > 0.0 ? std::optional<double> (s.amount) : std::nullopt; break;
            case Op::start:
                head.present = true;
                head.ppq = s.amount;
                head.playing = true;
                break;
            case Op::stop: head.playing = false; break;
            case Op::locate: head.ppq = s.amount; break;
            case Op::timeline:
                head.present = s.value != noPosition;
                if (s.value == withPpq)
                    head.ppq = head.ppq && std::isfinite (*head.ppq) ? *head.ppq : 0.0;
                else if (s.value == withoutPpq)
                    head.ppq.reset();
                else if (s.value == ppqNaN)
                    head.ppq = std::numeric_limits<double>::quiet_NaN();
                break;
            case Op::prepare:
            case Op::reconfigure:
                if (s.op == Op::reconfigure)
                    p.releaseResources();
                p.setRateAndBufferSizeDetails (s.value, 4096);
                p.prepareToPlay (s.value, 4096);
                h->sampleRate = s.value;
                break;
            case Op::slots:
            {
                const auto chords = makeSlots ((uint32_t) s.value);
                p.setSlots (chords.data(), (int) chords.size(), "Test", true);
                break;
            }
            case Op::planets: p.commitPlanets (makePlanets ((uint32_t) s.value)); break;
            case Op::freeze: p.orbitFrozen.store (s.value != 0); break;
            case Op::preview: p.previewSynthEnabled.store (s.value != 0); break;
        }
    }

    // Runs one block, feeds its output to the downstream instrument and checks that everything
    // sounding there is still held by some engine voice: a note that sounds while no voice holds it
    // gets no note-off from anyone. Returns true on a hung note.
    bool runBlock (int samples, const std::string& where)
    {
        const int64_t blockStart = h->now();
        h->runBlock (samples);

        for (const auto& e : h->output)
        {
            if (! e.isNoteOn() && ! e.isNoteOff())
                continue;   // 120 and 123 are passed on, but the engine must send the note-offs itself

            auto& sounding = downstream[e.channel() - 1][e.note()];
            sounding = e.isNoteOn() ? sounding + 1 : 0;   // one note-off ends the note, as in a synth
            if (trailKept)
                trail.push_back (e);
        }
        h->clearOutput();

        const auto& counts = Access::noteRefCount (h->processor);
        std::ostringstream os;
        for (int ch = 0; ch < NUM_CHANNELS; ++ch)
            for (int n = 0; n < NUM_NOTES; ++n)
                if (downstream[ch][n] > 0 && counts[ch][n] == 0)
                    os << describeNote (ch + 1, n) << " sounds, but no engine voice holds it (" << where
                       << ", samples " << blockStart << ".." << h->now() << ")\n";

        verdict.what = os.str();
        verdict.hung = ! verdict.what.empty();
        return verdict.hung;
    }

    bool engineIdle()
    {
        auto& p = h->processor;
        return Access::strumQueue (p).empty() && Access::seqNoteOffs (p).empty() && Access::orbitNoteOffs (p).empty()
               && Access::figures (p).empty() && Access::pendingNoteOffs (p).empty() && ! Access::arp (p).running
               && ! Access::seq (p).active && h->now() > lastHostTime;
    }

    Verdict finalCheck()
    {
        auto& p = h->processor;
        const auto& counts = Access::noteRefCount (p);
        std::ostringstream os;

        for (int ch = 0; ch < NUM_CHANNELS; ++ch)
            for (int n = 0; n < NUM_NOTES; ++n)
            {
                if (downstream[ch][n] > 0)
                    os << describeNote (ch + 1, n) << " still sounds after every key was released\n";
                if (counts[ch][n] != 0)
                    os << describeNote (ch + 1, n) << " is still counted as held (" << (int) counts[ch][n]
                       << ") after every key was released\n";
            }

        if (! engineIdle())
            os << "the engine still has notes pending a minute after every key was released\n";
        if (! Access::heldChords (p).empty() || ! Access::melodyEntries (p).empty())
            os << Access::heldChords (p).size() << " chords and " << Access::melodyEntries (p).size()
               << " melody keys are still held after every key was released\n";
        for (const auto& voice : Access::synthVoices (p))
            if (voice.note >= 0)
                os << "the preview synth still plays note " << voice.note << "\n";

        verdict.what = os.str();
        verdict.hung = ! verdict.what.empty();
        return verdict;
    }

    std::string describeNote (int channel, int note) const
    {
        std::ostringstream os;
        os << "channel " << channel << " note " << note;
        if (trailKept)
        {
            os << " [output:";
            std::vector<const TimedEvent*> events;
            for (const auto& e : trail)
                if (e.channel() == channel && e.note() == note)
                    events.push_back (&e);
            const size_t first = events.size() > 12 ? events.size() - 12 : 0;
            if (first > 0)
                os << " ...";
            for (size_t i = first; i < events.size(); ++i)
                os << (events[i]->isNoteOn() ? " on@" : " off@") << events[i]->time;
            os << "]";
        }
        return os.str();
    }

    Setup setup;
    bool trailKept;
    std::optional<ScopedWrapperType> wrapper;
    std::unique_ptr<EngineHarness> h;

    int hostHeld[NUM_CHANNELS][NUM_NOTES] {};
    int padsHeld[NUM_NOTES + 1] {};   // + 1: a direct note of 128 is sent too, and ignored
    int directHeld[NUM_NOTES + 1] {};
    int64_t lastHostTime = 0;

    int downstream[NUM_CHANNELS][NUM_NOTES] {};   // note-ons not yet ended by a note-off
    std::vector<TimedEvent> trail;                // every note event, when kept for a report
    Verdict verdict;
};

Verdict perform (const Setup& setup, const std::vector<Step>& steps, bool keepTrail = false)
{
    return Performance (setup, keepTrail).play (steps);
}

// Drops steps while the performance still fails: halves of the list first, down to single steps,
// until no single step can go.
std::vector<Step> shrink (const Setup& setup, std::vector<Step> steps)
{
    for (size_t chunk = std::max<size_t> (steps.size() / 2, 1);; chunk = std::max<size_t> (chunk / 2, 1))
    {
        bool dropped = false;
        for (size_t start = 0; start < steps.size();)
        {
            std::vector<Step> candidate (steps.begin(), steps.begin() + (long) start);
            candidate.insert (candidate.end(), steps.begin() + (long) std::min (start + chunk, steps.size()), steps.end());
            if (perform (setup, candidate).hung)
            {
                steps = std::move (candidate);
                dropped = true;
            }
            else
            {
                start += chunk;
            }
        }
        if (chunk == 1 && ! dropped)
            return steps;
    }
}

std::string reportFailure (const Setup& setup, const std::vector<Step>& original)
{
    const auto shortest = shrink (setup, original);
    const auto verdict = perform (setup, shortest, true);

    std::ostringstream os;
    os << "seed " << setup.seed << " (" << setup.sampleRate << " Hz, "
       << (setup.insidePluginHost ? "inside a plug-in host" : "in its own application") << ") hangs a note; "
       << shortest.size() << " of its " << original.size() << " steps reproduce it:\n";
    for (size_t i = 0; i < shortest.size(); ++i)
        os << "  " << (i + 1) << ". " << describe (shortest[i]) << "\n";
    os << "then every key still down is released; latch, arpeggiator, sequencer and orbit are switched off; "
          "blocks of 512 samples run until the engine is idle.\n"
       << verdict.what;
    return os.str();
}

// A failing seed's shortest reproduction, or nothing.
std::optional<std::string> checkSeed (uint32_t seed, int blocks)
{
    const auto setup = setupFor (seed);
    const auto steps = Composer (seed, blocks).compose();
    if (! perform (setup, steps).hung)
        return std::nullopt;
    return reportFailure (setup, steps);
}

//==================================================================================================

// Fixed seeds, so every run of the suite plays the same performances.
// clang-format off
constexpr uint32_t ciSeeds[] = { 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                                 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64 };
// clang-format on
constexpr int ciBlocks = 1000;

class NoStuckNotes : public ::testing::TestWithParam<uint32_t>
{
};

std::string seedName (const ::testing::TestParamInfo<uint32_t>& seed)
{
    return "seed" + std::to_string (seed.param);
}

int environmentNumber (const char* name, int fallback)
{
    const char* text = std::getenv (name);
    return text != nullptr && *text != '\0' ? std::atoi (text) : fallback;
}
}   // namespace

TEST_P (NoStuckNotes, EveryReleasedKeyLeavesSilence)
{
    if (const auto failure = checkSeed (GetParam(), ciBlocks))
        ADD_FAILURE() << *failure;
}

INSTANTIATE_TEST_SUITE_P (Seeds, NoStuckNotes, ::testing::ValuesIn (ciSeeds), seedName);

// The long run outside CI: MELVARO_SOAK_SEEDS further seeds from MELVARO_SOAK_FIRST, each
// MELVARO_SOAK_BLOCKS blocks long. The first few failures are shrunk and printed, the rest listed.
TEST (NoStuckNotesSoak, ManySeeds)
{
    const int count = environmentNumber ("MELVARO_SOAK_SEEDS", 0);
    if (count <= 0)
        GTEST_SKIP() << "set MELVARO_SOAK_SEEDS=N to run (make soak)";

    const auto first = (uint32_t) environmentNumber ("MELVARO_SOAK_FIRST", 1000);
    const int blocks = environmentNumber ("MELVARO_SOAK_BLOCKS", 2000);
    constexpr int shrunkFailures = 3;

    const auto started = std::chrono::steady_clock::now();
    std::vector<uint32_t> failed;
    for (uint32_t seed = first; seed < first + (uint32_t) count; ++seed)
    {
        const auto setup = setupFor (seed);
        const auto steps = Composer (seed, blocks).compose();
        if (! perform (setup, steps).hung)
            continue;

        failed.push_back (seed);
        if ((int) failed.size() <= shrunkFailures)
            ADD_FAILURE() << reportFailure (setup, steps);
    }

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    std::cout << "soak: seeds " << first << ".." << first + (uint32_t) count - 1 << ", " << blocks << " blocks each, "
              << failed.size() << " failed, " << seconds << " s" << std::endl;
    if (! failed.empty())
    {
        std::ostringstream seeds;
        for (const auto seed : failed)
            seeds << " " << seed;
        ADD_FAILURE() << "failing seeds:" << seeds.str();
    }
}
