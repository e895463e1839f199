// processBlock must neither allocate nor lock, however busy the block. Each scenario plays one
// second of music at every sample rate and block size below while the audio thread is watched.
// A new engine feature adds a scenario to the table.
#include "RealtimeWatch.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace
{
constexpr double SAMPLE_RATES[] = { 44100.0, 48000.0, 88200.0, 96000.0 };
constexpr int BLOCK_SIZES[] = { 1, 2, 3, 17, 64, 256, 441, 512, 1000, 2048, 4096 };

int64_t at (const EngineHarness& h, double seconds) { return (int64_t) (seconds * h.sampleRate); }

// True when a multiple of `period` seconds falls inside the block about to run.
bool everyPeriod (const EngineHarness& h, double period)
{
    const auto step = std::max<int64_t> (1, at (h, period));
    const auto next = (h.now() + step - 1) / step * step;
    return next < h.now() + h.blockSize;
}

bool onceAt (const EngineHarness& h, double seconds)
{
    const auto t = at (h, seconds);
    return t >= h.now() && t < h.now() + h.blockSize;
}

void press (EngineHarness& h, double start, double length, int note, int velocity = 100, int channel = 1)
{
    h.noteOn (at (h, start), note, velocity, channel);
    h.noteOff (at (h, start + length), note, channel);
}

void setSevenSlots (EngineHarness& h)
{
    std::vector<Presets::Chord> chords;
    for (int slot = 0; slot < Presets::NUM_SLOTS; ++slot)
    {
        Presets::Chord chord;
        for (int i = 0; i < 3 + slot + (slot == 6 ? 3 : 0); ++i)   // 3 to 12 notes
            chord.notes.push_back (48 + slot * 2 + i * 4);
        chords.push_back (chord);
    }
    h.processor.setSlots (chords.data(), (int) chords.size(), "Busy", true);
}

// Overlapping slot chords on three channels, with the preset-step and replay keys between them.
void scriptChordPresets (EngineHarness& h)
{
    constexpr int keys[] = { 48, 50, 52, 53, 55, 57, 59, 49, 51, 54, 56, 58 };
    int i = 0;
    for (double t = 0.0; t < 0.95; t += 0.015, ++i)
        press (h, t, 0.05 + (i % 4) * 0.03, keys[i % 12], 40 + (i * 7) % 87, 1 + i % 3);
}

void scriptLiveScale (EngineHarness& h)
{
    int i = 0;
    for (double t = 0.0; t < 0.95; t += 0.01, ++i)
    {
        press (h, t, 0.08, 36 + (i * 5) % 24);           // chords
        press (h, t + 0.004, 0.03, 60 + (i * 7) % 40);   // melody, black keys included
    }
    press (h, 0.0, 0.9, 20);   // a note far below the chord range
}

void scriptStrums (EngineHarness& h)
{
    for (double t = 0.0; t < 0.95; t += 0.02)
    {
        press (h, t, 0.25, 48);
        press (h, t + 0.007, 0.3, 59);
        press (h, t + 0.013, 0.12, 53);
    }
}

// Chords held under black-key figures, with the host's transport running, jumping and stopping.
void scriptFigures (EngineHarness& h)
{
    for (double t = 0.0; t < 0.95; t += 0.1)
    {
        press (h, t, 0.09, 48 + (2 * (int) (t * 10)) % 12);
        for (int k : { 61, 63, 66, 68, 70, 73 })
            press (h, t + 0.01 + (k % 7) * 0.008, 0.05, k);
    }
}

void transportBetweenBlocks (EngineHarness& h)
{
    if (onceAt (h, 0.0))
        h.playHead.playing = true;
    if (onceAt (h, 0.4))
        h.playHead.ppq = 0.0;   // the host loops back
    if (onceAt (h, 0.5))
        h.playHead.bpm = 173.0;
    if (onceAt (h, 0.7))
        h.playHead.playing = false;
    if (onceAt (h, 0.8))
        h.playHead.playing = true;
}

Orbital::Planets eightPlanets (int variant)
{
    Orbital::Planets planets {};
    for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
        planets[(size_t) i] = { true, (i * 3 + variant) % 12, (i + variant) % Orbital::NUM_RINGS,
                                (float) i / 8.0f, 0.3f + 0.08f * (float) i, i % 3 - 1 };
    return planets;
}

// The message thread freezes and unfreezes the orbit and edits its planets while the host plays.
void orbitBetweenBlocks (EngineHarness& h)
{
    transportBetweenBlocks (h);
    if (onceAt (h, 0.25))
        h.processor.orbitFrozen.store (true);
    if (onceAt (h, 0.35))
        h.processor.orbitFrozen.store (false);
    if (everyPeriod (h, 0.1))
        h.processor.commitPlanets (eightPlanets ((int) (h.now() / std::max<int64_t> (1, at (h, 0.1)))));
}

// Pitch bends, controllers, long system-exclusive messages and resets around played keys.
void scriptHostTraffic (EngineHarness& h)
{
    std::vector<juce::uint8> sysex (120);
    for (size_t i = 0; i < sysex.size(); ++i)
        sysex[i] = (juce::uint8) (i % 128);

    int i = 0;
    for (double t = 0.0; t < 0.95; t += 0.005, ++i)
    {
        h.midi (at (h, t), juce::MidiMessage::pitchWheel (1 + i % 16, (i * 331) % 16384));
        h.controller (at (h, t), 1 + i % 64, i % 128, 1 + i % 16);
        if (i % 10 == 0)
            h.midi (at (h, t), juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size()));
        if (i % 40 == 0)
            h.controller (at (h, t + 0.001), i % 80 == 0 ? 123 : 120, 0, 5);
        press (h, t, 0.02, 30 + i % 18, 90, 1 + i % 16);
        press (h, t, 0.03, 48 + i % 12);
    }
}

// The screen as busy as it gets: full injected-note queues of engine and direct notes.
void screenBetweenBlocks (EngineHarness& h)
{
    auto& p = h.processor;
    if (! everyPeriod (h, 0.01))
        return;

    const int round = (int) (h.now() / std::max<int64_t> (1, at (h, 0.01)));
    if (round % 2 == 0)
    {
        for (int i = 0; i < 300; ++i)
            p.injectNoteOn (i % 2 == 0 ? 30 + i % 30 : 60 + i % 40, 0.8f);
        for (int i = 0; i < 300; ++i)
            p.injectDirectNoteOn (i % 128, 0.75f);
    }
    else
    {
        for (int i = 0; i < 300; ++i)
            p.injectNoteOff (i % 2 == 0 ? 30 + i % 30 : 60 + i % 40);
        for (int i = 0; i < 300; ++i)
            p.injectDirectNoteOff (i % 128);
    }
}

void scriptDenseNotes (EngineHarness& h)
{
    int i = 0;
    for (double t = 0.0; t < 0.95; t += 0.002, ++i)
    {
        press (h, t, 0.004, 24 + i % 24, 100, 1 + i % 4);
        if (i % 25 == 0)
            press (h, t, 0.05, 48 + i % 12);
    }
}

// A take that runs full (as if it had been recording for minutes) and is then restarted.
void takeBetweenBlocks (EngineHarness& h)
{
    auto& p = h.processor;
    if (onceAt (h, 0.0))
        p.startTake();
    if (onceAt (h, 0.3))
        p.takeEventCount.store (SonvexAudioProcessor::TAKE_CAPACITY - 200);
    if (onceAt (h, 0.7))
        p.startTake();
}

void scriptManyVoices (EngineHarness& h)
{
    for (double t = 0.0; t < 0.95; t += 0.05)
        for (int k = 0; k < 30; ++k)
            press (h, t + k * 0.0005, 0.04, 18 + k, 30 + k * 3);
}

// Strum, sequencer and arpeggiator sounding together: a twelve-note strum still unfolding when a
// held chord starts the sequencer, then the arpeggiator taking every later chord over three
// octaves at 1/32, through the host's loop, tempo change and stop; both clocks are switched off
// while they play.
void scriptClocks (EngineHarness& h)
{
    press (h, 0.0, 0.9, 59);
    press (h, 0.15, 0.8, 55);
    int i = 0;
    for (double t = 0.32; t < 0.95; t += 0.04, ++i)
        press (h, t, 0.06 + (i % 3) * 0.03, 48 + (2 * i) % 10, 60 + (i * 13) % 60, 1 + i % 2);
}

void clocksBetweenBlocks (EngineHarness& h)
{
    transportBetweenBlocks (h);
    if (onceAt (h, 0.1))
        h.setParam ("seqOn", 1.0f);
    if (onceAt (h, 0.3))
        h.setParam ("arpOn", 1.0f);
    if (onceAt (h, 0.85))
        h.setParam ("seqOn", 0.0f);
    if (onceAt (h, 0.9))
        h.setParam ("arpOn", 0.0f);
}

struct Scenario
{
    const char* name;
    void (*setUp) (EngineHarness&);
    void (*script) (EngineHarness&);          // queues the host's input for the whole run
    void (*betweenBlocks) (EngineHarness&);   // the message thread's actions; may be null
};

const Scenario scenarios[] = {
    { "ChordPresets",
      [] (EngineHarness& h) { setSevenSlots (h); h.setParam ("strumRate", 0.3f); h.setParam ("humanize", 0.7f); },
      scriptChordPresets, nullptr },
    { "LiveScaleMelody",
      [] (EngineHarness& h) {
          h.setParam ("mode", 0.0f);
          h.setParam ("chordNotes", 10.0f);
          h.setParam ("inversion", 3.0f);
          h.setParam ("voicing", 2.0f);
          h.setParam ("harmonize", 1.0f);
          h.setParam ("smartScale", 1.0f);
          h.setParam ("noteOctave", 2.0f);
          h.setParam ("humanize", 0.2f);
      },
      scriptLiveScale, nullptr },
    { "Strums",
      [] (EngineHarness& h) { setSevenSlots (h); h.setParam ("strumRate", 1.0f); h.setParam ("humanize", 1.0f); },
      scriptStrums, nullptr },
    { "ArpeggiatorFiguresOrbit",
      [] (EngineHarness& h) {
          setSevenSlots (h);
          h.setParam ("arpOn", 1.0f);
          h.setParam ("arpLatch", 1.0f);
          h.setParam ("arpOctaves", 3.0f);
          h.setParam ("arpPattern", 3.0f);
          h.setParam ("arpRate", 3.0f);
          h.setParam ("orbitOn", 1.0f);
          h.setParam ("orbitRate", 2.0f);
      },
      scriptFigures, transportBetweenBlocks },
    { "SequencerFiguresOrbit",
      [] (EngineHarness& h) {
          setSevenSlots (h);
          h.setParam ("seqOn", 1.0f);
          h.setParam ("seqPattern", 7.0f);
          h.setParam ("orbitOn", 1.0f);
          h.setParam ("humanize", 0.5f);
      },
      scriptFigures, transportBetweenBlocks },
    { "EightPlanetsAndFigures",
      [] (EngineHarness& h) {
          setSevenSlots (h);
          h.setParam ("orbitOn", 1.0f);
          h.setParam ("orbitRate", 2.0f);
          h.setParam ("humanize", 0.6f);
          h.processor.commitPlanets (eightPlanets (0));
      },
      scriptFigures, orbitBetweenBlocks },
    { "StrumSequencerArpeggiator",
      [] (EngineHarness& h) {
          setSevenSlots (h);
          h.setParam ("strumRate", 1.0f);
          h.setParam ("humanize", 0.6f);
          h.setParam ("seqPattern", 7.0f);
          h.setParam ("arpRate", 3.0f);
          h.setParam ("arpOctaves", 3.0f);
          h.setParam ("arpPattern", 2.0f);
      },
      scriptClocks, clocksBetweenBlocks },
    { "HostTrafficAndResets", [] (EngineHarness& h) { setSevenSlots (h); }, scriptHostTraffic, nullptr },
    { "ScreenNotes", [] (EngineHarness& h) { setSevenSlots (h); }, scriptLiveScale, screenBetweenBlocks },
    { "FullTake", [] (EngineHarness& h) { setSevenSlots (h); }, scriptDenseNotes, takeBetweenBlocks },
    { "PreviewSynthAllVoices",
      [] (EngineHarness& h) { h.processor.previewSynthEnabled.store (true); },
      scriptManyVoices, nullptr },
};

void PrintTo (const Scenario& scenario, std::ostream* os) { *os << scenario.name; }

class ProcessBlockRealtime : public ::testing::TestWithParam<Scenario>
{
};

TEST_P (ProcessBlockRealtime, NeitherAllocatesNorLocks)
{
    const auto& scenario = GetParam();

    for (const double rate : SAMPLE_RATES)
    {
        for (const int blockSize : BLOCK_SIZES)
        {
            EngineHarness h (rate, blockSize);
            scenario.setUp (h);
            scenario.script (h);
            h.beforeProcess = [] { RealtimeWatch::begin(); };
            h.afterProcess = [] { RealtimeWatch::end(); };
            RealtimeWatch::reset();

            while (h.now() < at (h, 1.0))
            {
                if (scenario.betweenBlocks != nullptr)
                    scenario.betweenBlocks (h);
                h.runBlock();
                h.clearOutput();
            }

            ASSERT_EQ (RealtimeWatch::violations(), 0)
                << rate << " Hz, blocks of " << blockSize << ": " << RealtimeWatch::describeFirstViolation();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Engine, ProcessBlockRealtime, ::testing::ValuesIn (scenarios),
                          [] (const ::testing::TestParamInfo<Scenario>& scenario) { return std::string (scenario.param.name); });

// The watch itself must see each kind of call, or the test above proves nothing.
void keep (void* p) { asm volatile ("" : : "r"(p) : "memory"); }

TEST (RealtimeWatch, SeesHeapAndLockUseOnTheWatchedThreadOnly)
{
    struct Case
    {
        const char* name;
        void (*action)();
    };
    const Case cases[] = {
        { "malloc and free", [] { void* p = std::malloc (32); keep (p); std::free (p); } },
        { "calloc", [] { void* p = std::calloc (4, 8); keep (p); std::free (p); } },
        { "realloc", [] { void* p = std::realloc (nullptr, 64); keep (p); std::free (p); } },
        { "operator new", [] { auto* p = new int[8]; keep (p); delete[] p; } },
        { "juce::Array growing", [] { juce::Array<int> a; a.add (1); keep (a.data()); } },
        { "juce::MidiBuffer beyond its room", [] {
             juce::MidiBuffer b;
             b.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
         } },
        { "std::mutex", [] { static std::mutex m; std::lock_guard<std::mutex> lock (m); } },
        { "juce::CriticalSection", [] { static juce::CriticalSection c; const juce::ScopedLock lock (c); } },
    };

    for (const auto& c : cases)
    {
        RealtimeWatch::reset();
        {
            RealtimeWatch::Scope watch;
            c.action();
        }
        EXPECT_GT (RealtimeWatch::violations(), 0) << c.name;

        RealtimeWatch::reset();
        c.action();
        EXPECT_EQ (RealtimeWatch::violations(), 0) << c.name << " outside a watch";
    }
    RealtimeWatch::reset();
}

// ... and see it through processBlock: here the host's buffer has no room for the output.
TEST (RealtimeWatch, SeesAnAllocationInsideProcessBlock)
{
    SonvexAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    processor.injectDirectNoteOn (60, 0.8f);
    juce::AudioBuffer<float> audio (2, 64);
    juce::MidiBuffer unreserved;

    RealtimeWatch::reset();
    {
        RealtimeWatch::Scope watch;
        processor.processBlock (audio, unreserved);
    }
    EXPECT_GT (RealtimeWatch::violations(), 0);
    RealtimeWatch::reset();
}
}   // namespace
