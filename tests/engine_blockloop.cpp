// The block frame: play head, notes from the screen, reference-counted output, resets, takes and
// the fields published for the editor.
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <tuple>
#include <vector>

namespace
{
using Access = EngineTestAccess;

// One output event, comparable in a table: kind 'n' note-on, 'f' note-off, 'c' controller
// (number, value), 'o' anything else.
struct Out
{
    int64_t time;
    char kind;
    int channel;
    int number;
    int value;

    bool operator== (const Out& o) const
    {
        return std::tie (time, kind, channel, number, value) == std::tie (o.time, o.kind, o.channel, o.number, o.value);
    }
};

std::ostream& operator<< (std::ostream& os, const Out& e)
{
    return os << "{" << e.time << " " << e.kind << " ch" << e.channel << " " << e.number << " " << e.value << "}";
}

std::vector<Out> outputOf (const EngineHarness& h)
{
    std::vector<Out> result;
    for (const auto& e : h.output)
    {
        const auto& m = e.message;
        if (m.isNoteOn())
            result.push_back ({ e.time, 'n', m.getChannel(), m.getNoteNumber(), m.getVelocity() });
        else if (m.isNoteOff (true))
            result.push_back ({ e.time, 'f', m.getChannel(), m.getNoteNumber(), m.getVelocity() });
        else if (m.isController())
            result.push_back ({ e.time, 'c', m.getChannel(), m.getControllerNumber(), m.getControllerValue() });
        else
            result.push_back ({ e.time, 'o', m.getChannel(), 0, 0 });
    }
    return result;
}

int countOf (const EngineHarness& h, char kind, int note)
{
    int n = 0;
    for (const auto& e : outputOf (h))
        n += (e.kind == kind && e.number == note) ? 1 : 0;
    return n;
}

// Slot chords that sound as stored with the default key and chord octave.
void setSlots (SonvexAudioProcessor& p)
{
    std::vector<Presets::Chord> chords (Presets::NUM_SLOTS);
    chords[0].notes = { 60, 64, 67 };
    chords[1].notes = { 62, 65, 69 };
    chords[2].notes = { 64, 67, 71 };
    p.setSlots (chords.data(), (int) chords.size(), "Test", true);
}

bool noteBit (const SonvexAudioProcessor& p, int note)
{
    return (p.soundingNoteMask[note >> 6].load() >> (note & 63)) & 1u;
}
}   // namespace

//==================================================================================================
// Play head

TEST (BlockLoop, PlayHeadRules)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    using W = juce::AudioProcessor;
    const std::optional<double> none;

    struct Case
    {
        const char* name;
        W::WrapperType wrapper;
        bool present;
        std::optional<double> bpm, ppq;
        bool playing;
        double expectedBpm;   // the first block ran at 140
        bool freeRun, ppqValid;
        double expectedPpq;
        bool hostSync;
    };
    const Case cases[] = {
        { "no play head, own application", W::wrapperType_Undefined, false, none, none, false, 140, true, false, 0, false },
        { "no play head, standalone", W::wrapperType_Standalone, false, none, none, false, 140, true, false, 0, false },
        { "no play head, plug-in host", W::wrapperType_VST3, false, none, none, false, 140, false, false, 0, false },
        { "no tempo, no ppq, standalone", W::wrapperType_Standalone, true, none, none, true, 140, true, false, 0, false },
        { "no tempo, no ppq, plug-in host", W::wrapperType_LV2, true, none, none, true, 140, false, false, 0, false },
        { "tempo only", W::wrapperType_Standalone, true, 90.0, none, false, 90, false, false, 0, false },
        { "ppq only", W::wrapperType_Standalone, true, none, 2.0, false, 140, false, true, 2.0, false },
        { "tempo 999", W::wrapperType_VST3, true, 999.0, 0.0, false, 140, false, true, 0, false },
        { "tempo 998.5", W::wrapperType_VST3, true, 998.5, 0.0, false, 998.5, false, true, 0, false },
        { "tempo 1", W::wrapperType_VST3, true, 1.0, 0.0, false, 140, false, true, 0, false },
        { "tempo 0.5", W::wrapperType_VST3, true, 0.5, 0.0, false, 140, false, true, 0, false },
        { "tempo 1.5", W::wrapperType_VST3, true, 1.5, 0.0, false, 1.5, false, true, 0, false },
        { "tempo NaN", W::wrapperType_VST3, true, nan, 0.0, false, 140, false, true, 0, false },
        { "tempo infinite", W::wrapperType_VST3, true, inf, 0.0, false, 140, false, true, 0, false },
        { "ppq NaN", W::wrapperType_Standalone, true, 120.0, nan, true, 120, false, false, 0, false },
        { "ppq infinite", W::wrapperType_VST3, true, 120.0, -inf, true, 120, false, false, 0, false },
        { "ppq past the grid", W::wrapperType_VST3, true, 120.0, 1.0e13, true, 120, false, false, 0, false },
        { "ppq far before 0", W::wrapperType_VST3, true, 120.0, -1.0e13, true, 120, false, false, 0, false },
        { "ppq in a pre-roll", W::wrapperType_VST3, true, 120.0, -2.5, true, 120, false, true, -2.5, true },
        { "playing with ppq", W::wrapperType_VST3, true, 120.0, 4.25, true, 120, false, true, 4.25, true },
        { "stopped with ppq", W::wrapperType_VST3, true, 120.0, 4.25, false, 120, false, true, 4.25, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedWrapperType wrapper (c.wrapper);
        EngineHarness h;
        h.playHead.bpm = 140.0;
        h.runBlock();

        h.playHead.present = c.present;
        h.playHead.bpm = c.bpm;
        h.playHead.ppq = c.ppq;
        h.playHead.playing = c.playing;
        h.runBlock();

        const auto& block = Access::block (h.processor);
        EXPECT_EQ (h.processor.engineBpm.load(), c.expectedBpm);
        EXPECT_EQ (block.freeRun, c.freeRun);
        EXPECT_EQ (block.ppqValid, c.ppqValid);
        EXPECT_EQ (block.ppq, c.expectedPpq);
        EXPECT_EQ (block.hostPlaying, c.playing);
        EXPECT_EQ (block.hostSync, c.hostSync);
        EXPECT_DOUBLE_EQ (block.samplesPerBeat, 60.0 / c.expectedBpm * 48000.0);
    }
}

// An LV2 host may send its position only when the transport changes; the engine carries it on, so
// the clocks play the same as with a position in every block.
TEST (BlockLoop, LV2PositionIsCarriedOnBetweenTheBlocksThatBringOne)
{
    const auto play = [] (bool positionInEveryBlock) {
        ScopedWrapperType wrapper (juce::AudioProcessor::wrapperType_LV2);
        EngineHarness h (48000.0, 480);
        h.setParam ("arpOn", 1.0f);
        h.setParam ("seqOn", 1.0f);
        h.playHead.bpm = 100.0;
        h.playHead.ppq = 3.3;
        h.playHead.playing = true;
        h.runBlock();

        h.playHead.present = positionInEveryBlock;
        h.noteOn (1000, 50);
        h.noteOn (30000, 53);
        h.runUntil (96000);

        std::vector<std::pair<int64_t, std::vector<juce::uint8>>> events;
        for (const auto& e : h.output)
            events.push_back ({ e.time, { e.message.getRawData(), e.message.getRawData() + e.message.getRawDataSize() } });
        return events;
    };

    const auto carried = play (false);
    EXPECT_GT (carried.size(), 20u);
    EXPECT_EQ (carried, play (true));
}

// A stop is seen in the one block where the host's playing flag falls, except in our own
// application running on its own clock.
TEST (BlockLoop, TransportStopIsSeenOnce)
{
    const std::pair<juce::AudioProcessor::WrapperType, bool> cases[] = {
        { juce::AudioProcessor::wrapperType_VST3, true },
        { juce::AudioProcessor::wrapperType_Standalone, false },
    };

    for (const auto& [wrapper, stopSeen] : cases)
    {
        SCOPED_TRACE (wrapper);
        ScopedWrapperType scoped (wrapper);
        EngineHarness h;
        h.playHead.playing = true;
        h.runBlock();
        EXPECT_FALSE (Access::block (h.processor).transportStopped);

        h.playHead.present = false;   // the host stops and stops giving a position
        h.runBlock();
        EXPECT_EQ (Access::block (h.processor).transportStopped, stopSeen);

        h.runBlock();
        EXPECT_FALSE (Access::block (h.processor).transportStopped);
    }
}

TEST (BlockLoop, SampleCounterAndBlockStartAdvanceByEachBlock)
{
    EngineHarness h;
    for (const int n : { 512, 1, 4096, 37 })
    {
        const auto before = Access::sampleCounter (h.processor);
        h.runBlock (n);
        EXPECT_EQ (Access::block (h.processor).blockStart, before);
        EXPECT_EQ (Access::sampleCounter (h.processor), before + n);
    }
}

//==================================================================================================
// Notes from the screen

TEST (BlockLoop, InjectedNotesFollowTheHostsEventsAtTheBlockStart)
{
    EngineHarness h;   // Chord Presets: keys below 48 pass straight through
    h.noteOn (0, 40, 100);
    h.noteOn (100, 44, 90);
    h.processor.injectNoteOn (41, 0.1f);   // screen notes always play at 0.8
    h.processor.injectNoteOn (42, 1.0f);
    h.processor.injectNoteOn (128 + 43, 0.8f);
    h.runBlock();

    const std::vector<Out> expected {
        { 0, 'n', 1, 40, 100 },
        { 0, 'n', 1, 41, 101 },
        { 0, 'n', 1, 42, 101 },
        { 0, 'n', 1, 43, 101 },
        { 100, 'n', 1, 44, 90 },
    };
    EXPECT_EQ (outputOf (h), expected);

    h.clearOutput();
    h.processor.injectNoteOff (41);
    h.processor.injectNoteOff (128 + 43);
    h.runBlock();
    const std::vector<Out> released { { 512, 'f', 1, 41, 0 }, { 512, 'f', 1, 43, 0 } };
    EXPECT_EQ (outputOf (h), released);
}

// Note-ons leave 32 entries free so that the note-offs of notes already queued still fit; each
// call tells whether its note went in, and exactly those come out.
TEST (BlockLoop, InjectedQueueKeepsRoomForNoteOffs)
{
    EngineHarness h;
    auto& p = h.processor;
    int noteOnsQueued = 0, noteOffsQueued = 0;
    for (int i = 0; i < 600; ++i)
        noteOnsQueued += p.injectNoteOn (40, 0.8f) ? 1 : 0;
    EXPECT_FALSE (p.injectNoteOn (42, 0.8f));
    EXPECT_FALSE (p.injectDirectNoteOn (60, 0.8f));   // same rule: refused now
    for (int i = 0; i < 40; ++i)
        noteOffsQueued += p.injectNoteOff (30) ? 1 : 0;
    EXPECT_FALSE (p.injectNoteOff (31));
    EXPECT_FALSE (p.injectDirectNoteOff (61));   // the queue is full
    h.runBlock();

    EXPECT_EQ (noteOnsQueued, 512 - 32 + 1);
    EXPECT_EQ (noteOffsQueued, 31);
    EXPECT_EQ (countOf (h, 'n', 40), noteOnsQueued);
    EXPECT_EQ (countOf (h, 'f', 30), noteOffsQueued);
    for (const int refused : { 42, 60 })
        EXPECT_EQ (countOf (h, 'n', refused), 0) << refused;
    for (const int refused : { 31, 61 })
        EXPECT_EQ (countOf (h, 'f', refused), 0) << refused;

    h.clearOutput();
    EXPECT_TRUE (p.injectNoteOn (41, 0.8f));   // drained: room again
    EXPECT_TRUE (p.injectNoteOff (41));
    EXPECT_TRUE (p.injectDirectNoteOn (62, 0.8f));
    EXPECT_TRUE (p.injectDirectNoteOff (62));
    h.runBlock();
    EXPECT_EQ (countOf (h, 'n', 41), 1);
    EXPECT_EQ (countOf (h, 'f', 41), 1);
    EXPECT_EQ (countOf (h, 'n', 62), 1);
    EXPECT_EQ (countOf (h, 'f', 62), 1);
}

TEST (BlockLoop, DirectNotesGoStraightToTheOutput)
{
    EngineHarness h;
    setSlots (h.processor);
    auto& p = h.processor;

    p.injectDirectNoteOn (48, 0.75f);   // a slot key: still just the note itself
    p.injectDirectNoteOn (62, 0.0f);    // a melody key: not snapped, velocity at least 1
    p.injectDirectNoteOn (63, 2.0f);
    p.injectDirectNoteOn (128, 0.8f);   // not a MIDI note: ignored
    p.injectDirectNoteOn (-1, 0.8f);
    p.injectDirectNoteOff (200);
    h.runBlock();

    const std::vector<Out> expected { { 0, 'n', 1, 48, 95 }, { 0, 'n', 1, 62, 1 }, { 0, 'n', 1, 63, 127 } };
    EXPECT_EQ (outputOf (h), expected);
    EXPECT_TRUE (Access::heldChords (p).empty());
    EXPECT_TRUE (Access::melodyEntries (p).empty());

    // A note sounding twice is released by its second note-off only.
    h.clearOutput();
    p.injectDirectNoteOn (48, 0.75f);
    p.injectDirectNoteOff (48);
    h.runBlock();
    EXPECT_EQ (countOf (h, 'f', 48), 0);
    p.injectDirectNoteOff (48);
    h.runBlock();
    EXPECT_EQ (countOf (h, 'f', 48), 1);
}

//==================================================================================================
// Reference-counted output

TEST (BlockLoop, SharedNoteGetsOneNoteOffWhenItsLastHolderLetsGo)
{
    EngineHarness h;
    h.processor.injectDirectNoteOn (40, 0.8f);   // the chord editor's audition ...
    h.noteOn (10, 40);                           // ... and a key passing through
    h.noteOff (100, 40);
    h.runBlock();
    EXPECT_EQ (countOf (h, 'n', 40), 2);
    EXPECT_EQ (countOf (h, 'f', 40), 0) << "the audition still holds the note";

    h.processor.injectDirectNoteOff (40);
    h.runBlock();
    EXPECT_EQ (countOf (h, 'f', 40), 1);
    EXPECT_TRUE (h.soundingNotes().empty());

    // A note-off for a note nobody counted is still sent.
    h.clearOutput();
    h.noteOff (h.now() + 5, 45);
    h.runBlock();
    const std::vector<Out> expected { { h.now() - 512 + 5, 'f', 1, 45, 0 } };
    EXPECT_EQ (outputOf (h), expected);
}

TEST (BlockLoop, CountsAreKeptPerChannel)
{
    EngineHarness h;
    h.noteOn (0, 47, 100, 16);
    h.noteOn (0, 47, 100, 1);
    h.runBlock();
    EXPECT_EQ (Access::noteRefCount (h.processor)[15][47], 1);
    EXPECT_EQ (Access::noteRefCount (h.processor)[0][47], 1);

    h.clearOutput();
    h.noteOff (h.now(), 47, 16);
    h.runBlock();
    const std::vector<Out> expected { { 512, 'f', 16, 47, 0 } };
    EXPECT_EQ (outputOf (h), expected);
    EXPECT_EQ (Access::noteRefCount (h.processor)[15][47], 0);
    EXPECT_EQ (Access::noteRefCount (h.processor)[0][47], 1);
}

// Past 255 holders the count stays at 255 rather than wrapping to 0.
TEST (BlockLoop, CountSaturatesAt255)
{
    EngineHarness h;
    for (int i = 0; i < 300; ++i)
        h.processor.injectDirectNoteOn (50, 0.8f);
    h.runBlock();
    EXPECT_EQ (Access::noteRefCount (h.processor)[0][50], 255);

    for (int i = 0; i < 254; ++i)
        h.processor.injectDirectNoteOff (50);
    h.runBlock();
    EXPECT_EQ (countOf (h, 'f', 50), 0);

    h.processor.injectDirectNoteOff (50);
    h.runBlock();
    EXPECT_EQ (countOf (h, 'f', 50), 1);
}

TEST (BlockLoop, ChordAndMelodyShareANote)
{
    EngineHarness h;
    setSlots (h.processor);
    h.noteOn (0, 48);    // slot 0: C E G
    h.noteOn (10, 64);   // melody E, also a chord note
    h.noteOff (100, 48);
    h.runBlock();

    EXPECT_EQ (countOf (h, 'n', 64), 2);
    EXPECT_EQ (countOf (h, 'f', 60), 1);
    EXPECT_EQ (countOf (h, 'f', 67), 1);
    EXPECT_EQ (countOf (h, 'f', 64), 0) << "the melody still holds E";

    h.noteOff (h.now() + 10, 64);
    h.runBlock();
    EXPECT_EQ (countOf (h, 'f', 64), 1);
    EXPECT_TRUE (h.soundingNotes().empty());
}

//==================================================================================================
// Resets

TEST (BlockLoop, AllNotesOffControllerSilencesEveryChannelMidBlock)
{
    for (const int controller : { 123, 120 })
    {
        SCOPED_TRACE (controller);
        EngineHarness h;
        setSlots (h.processor);
        h.processor.previewSynthEnabled.store (true);
        h.processor.injectDirectNoteOn (60, 0.8f);
        h.noteOn (10, 40);
        h.noteOn (20, 41, 100, 3);
        h.noteOn (30, 48);   // slot 0: C E G, C shared with the audition
        h.noteOn (40, 72);   // a melody note
        h.controller (200, controller, 0, 5);
        h.noteOn (300, 42, 100, 2);
        h.runBlock();

        std::vector<Out> afterReset;
        for (const auto& e : outputOf (h))
            if (e.time >= 200)
                afterReset.push_back (e);

        const std::vector<Out> expected {
            { 200, 'f', 1, 40, 0 },
            { 200, 'f', 1, 60, 0 },
            { 200, 'f', 1, 64, 0 },
            { 200, 'f', 1, 67, 0 },
            { 200, 'f', 1, 72, 0 },
            { 200, 'f', 3, 41, 0 },
            { 200, 'c', 5, controller, 0 },
            { 300, 'n', 2, 42, 100 },
        };
        EXPECT_EQ (afterReset, expected);

        auto& p = h.processor;
        EXPECT_TRUE (Access::heldChords (p).empty());
        EXPECT_TRUE (Access::melodyEntries (p).empty());
        EXPECT_EQ (Access::chordToneMask (p), 0);
        EXPECT_EQ (Access::noteRefCount (p)[0][60], 0);
        EXPECT_EQ (Access::noteRefCount (p)[1][42], 1) << "notes after the reset play normally";
        int voices = 0;
        for (const auto& voice : Access::synthVoices (p))
            voices += voice.note >= 0 ? 1 : 0;
        EXPECT_EQ (voices, 1) << "only the note started after the reset is previewed";

        h.clearOutput();
        h.noteOff (h.now(), 42, 2);
        h.runBlock();
        EXPECT_EQ (countOf (h, 'f', 42), 1);
    }
}

// A host may place events before the block (a negative position): they are late, not void. A
// dropped note-off would leave its chord sounding.
TEST (BlockLoop, EventsBeforeTheBlockPlayAtItsStart)
{
    EngineHarness h;
    h.noteOn (0, 50);
    h.runBlock();
    const auto chordSize = h.soundingNotes().size();
    ASSERT_GE (chordSize, 3u);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), -7);
    midi.addEvent (juce::MidiMessage::noteOff (1, 50), -1);
    midi.addEvent (juce::MidiMessage::programChange (1, 5), 3);
    juce::AudioBuffer<float> audio (2, 512);
    h.processor.processBlock (audio, midi);

    std::vector<std::pair<int, int>> sent;   // position, status byte
    for (const auto metadata : midi)
        sent.push_back ({ metadata.samplePosition, metadata.data[0] });
    std::vector<std::pair<int, int>> expected { { 0, 0xe0 } };
    expected.insert (expected.end(), chordSize, { 0, 0x80 });
    expected.push_back ({ 3, 0xc0 });
    EXPECT_EQ (sent, expected);
    EXPECT_TRUE (Access::heldChords (h.processor).empty());
}

TEST (BlockLoop, OtherMessagesPassThroughUnchanged)
{
    EngineHarness h;
    const juce::uint8 sysexData[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 };
    const auto sysex = juce::MidiMessage::createSysExMessage (sysexData, (int) sizeof (sysexData));
    h.midi (5, juce::MidiMessage::pitchWheel (3, 9000));
    h.controller (6, 121, 0, 2);
    h.midi (7, sysex);
    h.midi (9000, juce::MidiMessage::channelPressureChange (4, 77));   // a later block
    h.runUntil (9000 + 1);

    ASSERT_EQ (h.output.size(), 4u);
    EXPECT_EQ (h.output[0].time, 5);
    EXPECT_EQ (h.output[0].message.getPitchWheelValue(), 9000);
    EXPECT_EQ (h.output[1].time, 6);
    EXPECT_TRUE (h.output[1].message.isControllerOfType (121));
    EXPECT_EQ (h.output[2].time, 7);
    EXPECT_TRUE (h.output[2].message.isSysEx());
    EXPECT_EQ (h.output[2].message.getRawDataSize(), sysex.getRawDataSize());
    EXPECT_EQ (h.output[3].time, 9000);
    EXPECT_TRUE (h.output[3].message.isChannelPressure());
}

// The engine appends its output rather than searching the buffer for every event; whatever the
// order of sending, the block's output must be what MidiBuffer::addEvent would have built.
TEST (BlockLoop, OutputIsLaidOutAsMidiBufferWouldLayItOut)
{
    SonvexAudioProcessor p;
    juce::Random random (7);
    juce::MidiBuffer expected;
    Access::startOutput (p);

    int pos = 0;
    for (int i = 0; i < 400; ++i)
    {
        // Mostly forward in time, with ties, now and then back, and long messages among short ones.
        pos = random.nextInt (6) == 0 ? random.nextInt (pos + 1) : pos + random.nextInt (3);
        const juce::uint8 sysex[] = { 1, 2, 3, (juce::uint8) i };
        const auto message = random.nextInt (8) == 0 ? juce::MidiMessage::createSysExMessage (sysex, 4)
                             : random.nextBool()     ? juce::MidiMessage::noteOn (1 + i % 16, i % 128, (juce::uint8) 90)
                                                     : juce::MidiMessage::programChange (1, i % 128);
        Access::sendOutput (p, message, pos);
        expected.addEvent (message, pos);
    }

    const auto& output = Access::outputBuffer (p);
    ASSERT_EQ (output.data.size(), expected.data.size());
    EXPECT_EQ (std::memcmp (output.data.begin(), expected.data.begin(), (size_t) expected.data.size()), 0);
}

// prepareToPlay and releaseResources both empty the engine's lists and send the note-offs of notes
// left sounding at the start of the next block, so a host that releases and prepares again (a
// reconfiguration) leaves no note hanging downstream.
TEST (BlockLoop, PrepareToPlayAndReleaseResourcesSendNoteOffsOfSoundingNotesInTheNextBlock)
{
    for (const bool prepare : { true, false })
    {
        SCOPED_TRACE (prepare ? "prepareToPlay" : "releaseResources");
        EngineHarness h;
        setSlots (h.processor);
        auto& p = h.processor;
        p.previewSynthEnabled.store (true);
        h.noteOn (0, 40, 100, 1);
        h.noteOn (0, 41, 100, 3);
        h.noteOn (5, 48);   // slot 0: C E G
        h.runBlock();
        Access::orbitClock (p) = 3.0;

        if (prepare)
            p.prepareToPlay (44100.0, 256);
        else
            p.releaseResources();

        EXPECT_TRUE (Access::heldChords (p).empty());
        EXPECT_EQ (Access::noteRefCount (p)[0][60], 0);
        EXPECT_EQ (Access::chordToneMask (p), 0);
        EXPECT_EQ (Access::orbitClock (p), prepare ? 0.0 : 3.0);
        int voices = 0;
        for (const auto& voice : Access::synthVoices (p))
            voices += voice.note >= 0 ? 1 : 0;
        EXPECT_EQ (voices, prepare ? 0 : 5);

        h.clearOutput();
        h.runBlock();
        const auto start = h.now() - 512;
        const std::vector<Out> sent {
            { start, 'f', 1, 40, 0 },
            { start, 'f', 1, 60, 0 },
            { start, 'f', 1, 64, 0 },
            { start, 'f', 1, 67, 0 },
            { start, 'f', 3, 41, 0 },
        };
        EXPECT_EQ (outputOf (h), sent);
        EXPECT_TRUE (Access::pendingNoteOffs (p).empty());

        h.clearOutput();
        h.runBlock();
        EXPECT_TRUE (h.output.empty()) << "sent once only";
    }
}

//==================================================================================================
// Take recording

// A host preparing at a rate of 0, NaN or far from audio rates must neither hang the clocks, which
// divide by the rate, nor overflow note lengths in samples.
TEST (BlockLoop, PrepareToPlayKeepsTheRateWhenGivenNone)
{
    for (const double badRate : { 0.0, 1.0e-300, 10.0, -48000.0, 1.0e8, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (badRate);
        EngineHarness h;
        h.setParam ("arpOn", 1.0f);
        h.setParam ("seqOn", 1.0f);
        h.playHead.playing = true;
        h.processor.prepareToPlay (48000.0, 512);
        h.processor.prepareToPlay (badRate, 512);
        EXPECT_EQ (Access::engineSampleRate (h.processor), 48000.0);

        h.noteOn (0, 50);
        h.runUntil (48000);
        EXPECT_FALSE (h.noteOns().empty());
    }
}

TEST (BlockLoop, TakeRecordsNotesInBeatsSinceItsStart)
{
    EngineHarness h;   // 120 BPM at 48 kHz: 24000 samples a beat
    auto& p = h.processor;
    h.runBlocks (3);
    p.startTake();
    const auto start = h.now();

    h.noteOn (start + 12000, 40, 90);
    h.controller (start + 12500, 1, 64);   // not a note: not recorded
    h.noteOff (start + 24000, 40);
    h.runUntil (start + 30000);
    p.takeRecording.store (false);
    h.noteOn (h.now() + 10, 41);   // after the stop: not recorded
    h.runBlocks (2);

    ASSERT_EQ (p.takeEventCount.load(), 2);
    const auto* events = p.getTakeEvents();
    EXPECT_FLOAT_EQ (events[0].beats, 0.5f);
    EXPECT_EQ (events[0].isNoteOn, 1);
    EXPECT_EQ (events[0].note, 40);
    EXPECT_EQ (events[0].velocity, 90);
    EXPECT_FLOAT_EQ (events[1].beats, 1.0f);
    EXPECT_EQ (events[1].isNoteOn, 0);
    EXPECT_EQ (events[1].note, 40);
    EXPECT_EQ (events[1].velocity, 0);
}

// A restart must drop the old take even when the editor's zeroing of the count was overwritten by
// the audio thread's append of the block then running.
TEST (BlockLoop, RestartedTakeStartsEmpty)
{
    EngineHarness h;
    auto& p = h.processor;
    p.startTake();
    h.noteOn (100, 40);
    h.noteOff (200, 40);
    h.runBlocks (4);
    ASSERT_EQ (p.takeEventCount.load(), 2);

    p.takeResetRequest.store (true);   // the count the editor zeroed is back at 2
    const auto restart = h.now();
    h.noteOn (restart + 2400, 41);
    h.runBlocks (10);

    ASSERT_EQ (p.takeEventCount.load(), 1);
    EXPECT_EQ (p.getTakeEvents()[0].note, 41);
    EXPECT_FLOAT_EQ (p.getTakeEvents()[0].beats, 0.1f);
}

TEST (BlockLoop, FullTakeStopsGrowing)
{
    EngineHarness h;
    auto& p = h.processor;
    p.startTake();
    int64_t t = 0;
    while (t < 48000 * 4)
    {
        for (int i = 0; i < 300; ++i, t += 2)
        {
            h.noteOn (t, 30 + i % 16);
            h.noteOff (t + 1, 30 + i % 16);
        }
        h.runUntil (t);
        h.clearOutput();
    }
    h.runBlock();

    EXPECT_EQ (p.takeEventCount.load(), SonvexAudioProcessor::TAKE_CAPACITY);
    const auto& last = p.getTakeEvents()[SonvexAudioProcessor::TAKE_CAPACITY - 1];
    EXPECT_EQ (last.isNoteOn, 0) << "events alternate on, off from the take's start";
    EXPECT_GT (last.beats, 0.0f);
}

//==================================================================================================
// Published for the editor

TEST (BlockLoop, PublishesSoundingNotesHeldSlotsAndTheLastChord)
{
    EngineHarness h;
    setSlots (h.processor);
    auto& p = h.processor;

    h.noteOn (0, 48);   // slot 0: C E G
    h.noteOn (0, 50);   // slot 1: D F A
    h.noteOn (0, 72);   // melody C, in the upper word of the mask
    h.noteOn (0, 30);   // passes through: lit in its own block only
    h.runBlock();
    for (const int note : { 60, 64, 67, 62, 65, 69, 72, 30 })
        EXPECT_TRUE (noteBit (p, note)) << note;
    EXPECT_EQ (p.heldSlotMask.load(), 0b11);
    const auto chord = p.readLastChord();
    EXPECT_EQ (chord.count, 3);
    const int expectedChord[12] = { 62, 65, 69, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (chord.notes[i], expectedChord[i]);
    EXPECT_EQ (chord.slot, 1) << "the record carries the slot its chord came from";

    h.noteOff (h.now(), 50);
    h.runBlock();
    EXPECT_FALSE (noteBit (p, 30));
    EXPECT_FALSE (noteBit (p, 62));
    EXPECT_TRUE (noteBit (p, 60));
    EXPECT_TRUE (noteBit (p, 72));
    EXPECT_EQ (p.heldSlotMask.load(), 0b01);
    EXPECT_EQ (p.readLastChord().count, 3) << "a block without a chord keeps the last one";
    EXPECT_EQ (p.readLastChord().notes[0], 62);

    h.noteOff (h.now(), 48);
    h.noteOff (h.now(), 72);
    h.runBlock();
    EXPECT_EQ (p.soundingNoteMask[0].load(), 0u);
    EXPECT_EQ (p.soundingNoteMask[1].load(), 0u);
    EXPECT_EQ (p.heldSlotMask.load(), 0);
}
