// processBlock at 48 kHz in the situations a player creates, from an idle instrument to every
// generator running under a flood of input. Each scenario runs at block sizes 64, 512 and 2048
// with the host's transport playing at 120 BPM; input arrives at a fixed rate in time, so a block
// four times longer handles four times the events and should cost no larger share of its budget.
#include "BenchHost.h"

#include <array>

namespace
{
constexpr int64_t BEAT = 24000;           // samples per beat at 120 BPM, 48 kHz
constexpr int64_t MS = 48;                // samples per millisecond
constexpr double WARM_UP_SECONDS = 2.0;   // long enough for every clock and figure to be running

void noInput (BenchHost&) {}

void liveScale (BenchHost& h)
{
    h.setParam (ParamIDs::mode, MODE_LIVE_SCALE);
}

// Presses `key` in the next block and runs it; the key stays held.
void holdKey (BenchHost& h, int key)
{
    h.noteOn (0, key);
    h.runBlock();
}

// Eight active planets spread over all six rings, with degrees beyond the pool and octave shifts.
Orbital::Planets eightPlanets()
{
    constexpr int rings[Orbital::NUM_PLANETS] = { 0, 1, 2, 3, 4, 5, 0, 1 };
    Orbital::Planets planets {};
    for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
        planets[(size_t) i] = { true, (i * 3) % 10, rings[i], (float) i / Orbital::NUM_PLANETS,
                                0.5f + 0.06f * (float) i, i % 3 - 1 };
    return planets;
}

void startOrbit (BenchHost& h)
{
    h.processor.commitPlanets (eightPlanets());
    h.setParam (ParamIDs::orbitOn, 1.0f);
    h.setParam (ParamIDs::orbitRate, 2.0f);   // 2x: the fastest ring crosses every 1/8 beat
}

// The sequencer plays a held chord; the arpeggiator (1/32, three octaves, up and down) then takes
// every further chord while the sequencer keeps going.
void startArpeggiatorOverSequencer (BenchHost& h)
{
    h.setParam (ParamIDs::seqOn, 1.0f);
    h.setParam (ParamIDs::seqPattern, 7.0f);   // a note on every step
    h.setParam (ParamIDs::seqRate, 1.0f);      // 1/16
    holdKey (h, 41);

    h.setParam (ParamIDs::arpOn, 1.0f);
    h.setParam (ParamIDs::arpRate, 3.0f);   // 1/32
    h.setParam (ParamIDs::arpOctaves, 3.0f);
    h.setParam (ParamIDs::arpPattern, 2.0f);   // up and down
}

// Legato chord changes: every `period` samples the previous key is released and the next pressed.
template <size_t N>
void changeChords (BenchHost& h, int64_t period, const std::array<int, N>& keys)
{
    h.forEachIn (period, 0, [&] (int pos) {
        const auto k = (h.now() + pos) / period;
        h.noteOff (pos, keys[(size_t) ((k + N - 1) % N)]);
        h.noteOn (pos, keys[(size_t) (k % N)], 90 + (int) (k % 30));
    });
}

// A note pressed every `period` samples and released `length` samples later, cycling through keys.
template <size_t N>
void pressEvery (BenchHost& h, int64_t period, int64_t offset, int64_t length, const std::array<int, N>& keys)
{
    h.forEachIn (period, offset, [&] (int pos) {
        const auto k = (h.now() + pos - offset) / period;
        h.noteOn (pos, keys[(size_t) (k % N)], 60 + (int) (k * 7 % 60));
    });
    h.forEachIn (period, offset + length, [&] (int pos) {
        const auto k = (h.now() + pos - offset - length) / period;
        h.noteOff (pos, keys[(size_t) (k % N)]);
    });
}

//==================================================================================================

void BM_Idle (benchmark::State& state)
{
    BenchHost h ((int) state.range (0));
    h.warmUp (WARM_UP_SECONDS, noInput);
    runBlocks (state, h, noInput);
}

void BM_ChordHeld (benchmark::State& state)
{
    BenchHost h ((int) state.range (0));
    liveScale (h);
    holdKey (h, 48);
    h.warmUp (WARM_UP_SECONDS, noInput);
    runBlocks (state, h, noInput);
}

// Six-note chords strummed 45 ms per note, a new chord every half beat.
void BM_Strum (benchmark::State& state)
{
    BenchHost h ((int) state.range (0));
    liveScale (h);
    h.setParam (ParamIDs::chordNotes, 6.0f);
    h.setParam (ParamIDs::strumRate, 0.5f);
    h.setParam (ParamIDs::humanize, 0.3f);

    const auto script = [] (BenchHost& host) {
        changeChords (host, BEAT / 2, std::array<int, 8> { 48, 50, 52, 53, 55, 57, 59, 45 });
    };
    h.warmUp (WARM_UP_SECONDS, script);
    runBlocks (state, h, script);
}

void BM_ArpeggiatorAndSequencer (benchmark::State& state)
{
    BenchHost h ((int) state.range (0));
    liveScale (h);
    startArpeggiatorOverSequencer (h);

    const auto script = [] (BenchHost& host) {
        changeChords (host, 2 * BEAT, std::array<int, 4> { 48, 52, 55, 57 });
    };
    h.warmUp (WARM_UP_SECONDS, script);
    runBlocks (state, h, script);
}

void BM_Orbit (benchmark::State& state)
{
    BenchHost h ((int) state.range (0));
    liveScale (h);
    h.setParam (ParamIDs::chordNotes, 5.0f);
    startOrbit (h);
    holdKey (h, 48);
    h.warmUp (WARM_UP_SECONDS, noInput);
    runBlocks (state, h, noInput);
}

// Every generator on, the preview synth sounding and a take recording, under about 4,000 input
// events a second: chord keys, melody keys, black keys starting figures, controllers, pitch bends,
// notes from the screen, and an all-notes-off every two seconds.
void configureEverything (BenchHost& h)
{
    liveScale (h);
    h.setParam (ParamIDs::harmonize, 1.0f);
    h.setParam (ParamIDs::smartScale, 1.0f);   // chord tones
    h.setParam (ParamIDs::humanize, 0.5f);
    h.setParam (ParamIDs::strumRate, 0.3f);
    startArpeggiatorOverSequencer (h);
    startOrbit (h);
    h.processor.setPreviewSynthEnabled (true);
    h.processor.startTake();
}

void flood (BenchHost& h)
{
    pressEvery (h, 5 * MS, 0, 20 * MS, std::array<int, 10> { 36, 38, 40, 41, 43, 45, 47, 50, 53, 57 });
    pressEvery (h, 1 * MS, 7, 4 * MS, std::array<int, 9> { 60, 62, 64, 65, 67, 69, 71, 72, 76 });
    pressEvery (h, 25 * MS, 13, 400 * MS, std::array<int, 7> { 61, 63, 66, 68, 70, 73, 75 });

    h.forEachIn (2 * MS, 3, [&] (int pos) { h.controller (pos, 1, (int) ((h.now() + pos) / 97 % 128)); });
    h.forEachIn (2 * MS, 50, [&] (int pos) { h.pitchWheel (pos, (int) ((h.now() + pos) * 7 % 16384)); });
    h.forEachIn (100 * MS, 21, [&] (int pos) { h.controller (pos, 64, (h.now() + pos) / (100 * MS) % 2 == 0 ? 127 : 0); });
    h.forEachIn (2000 * MS, 1000 * MS, [&] (int pos) { h.controller (pos, 123, 0, 2); });

    // The screen: pads and the melody keyboard between blocks, as the editor's message thread does.
    auto& p = h.processor;
    h.forEachIn (5 * MS, 0, [&] (int pos) { p.injectNoteOn (48 + (int) ((h.now() + pos) / (5 * MS) % 12), 0.8f); });
    h.forEachIn (5 * MS, 2 * MS, [&] (int pos) { p.injectNoteOff (48 + (int) ((h.now() + pos - 2 * MS) / (5 * MS) % 12)); });
    h.forEachIn (20 * MS, 0, [&] (int) { p.injectDirectNoteOn (70, 0.75f); });
    h.forEachIn (20 * MS, 10 * MS, [&] (int) { p.injectDirectNoteOff (70); });

    // The editor starts a new take before the old one is full.
    if (p.takeEventCount.load() > SonvexAudioProcessor::TAKE_CAPACITY / 2)
        p.startTake();
}

void BM_EverythingFlood (benchmark::State& state)
{
    BenchHost h ((int) state.range (0));
    configureEverything (h);
    h.warmUp (WARM_UP_SECONDS, flood);
    runBlocks (state, h, flood);
}

// Cost against the number of notes in a 512-sample block, every generator on: N keys pressed and
// released inside each block, chord, melody and black keys in turn. The preview synth is left off:
// its cost is per sample and voice, not per event.
void BM_NotesPerBlock (benchmark::State& state)
{
    const int notes = (int) state.range (0);
    BenchHost h (512);
    configureEverything (h);
    h.processor.previewSynthEnabled.store (false);

    const auto script = [notes] (BenchHost& host) {
        constexpr int keys[] = { 43, 64, 61, 48, 67, 66, 52, 71, 70, 55, 74, 63 };
        const int spacing = host.blockSize / notes;
        for (int i = 0; i < notes; ++i)
        {
            const int key = keys[i % 12];
            host.noteOn (i * spacing, key, 100);
            host.noteOff (i * spacing + spacing / 2, key);
        }
    };
    h.warmUp (WARM_UP_SECONDS, script);
    runBlocks (state, h, script);
    state.SetComplexityN (notes);
}

void blockSizes (benchmark::internal::Benchmark* b)
{
    b->ArgName ("block")->Arg (64)->Arg (512)->Arg (2048)->UseManualTime()->Unit (benchmark::kMicrosecond);
}
}   // namespace

BENCHMARK (BM_Idle)->Apply (blockSizes);
BENCHMARK (BM_ChordHeld)->Apply (blockSizes);
BENCHMARK (BM_Strum)->Apply (blockSizes);
BENCHMARK (BM_ArpeggiatorAndSequencer)->Apply (blockSizes);
BENCHMARK (BM_Orbit)->Apply (blockSizes);
BENCHMARK (BM_EverythingFlood)->Apply (blockSizes);
BENCHMARK (BM_NotesPerBlock)
    ->ArgName ("notes")
    ->RangeMultiplier (4)
    ->Range (4, 256)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Complexity (benchmark::oN);
