// The strum queue, arpeggiator and sequencer clocks, driven through processBlock like a host.
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <tuple>

namespace
{
using Access = EngineTestAccess;

// Chord Presets mode at key C, chord octave 1: keys 48, 50, 52, 53 and 55 play slots 0..4 as stored.
void useSlots (EngineHarness& h, const std::vector<std::vector<int>>& chords)
{
    // Slots without a chord in the argument keep their default-constructed notes. The loop writes
    // slots[i] without a bounds check, so pass at most NUM_SLOTS chords.
    std::array<Presets::Chord, Presets::NUM_SLOTS> slots;
    for (size_t i = 0; i < chords.size(); ++i)
        slots[i].notes = chords[i];
    h.processor.setSlots (slots.data(), Presets::NUM_SLOTS, "test", true);
    h.setParam ("mode", 1);
    h.setParam ("key", 0);
    h.setParam ("chordOctave", 1);
}

// slot 0: C E G, slot 1: D F A, slot 2: two notes, slot 3: near the top of the range, slot 4: one note
const std::vector<std::vector<int>> standardSlots { { 60, 64, 67 }, { 62, 65, 69 }, { 60, 64 }, { 115, 120, 124 }, { 60 } };

// Walks every per-channel, per-note count the processor keeps and stops at the first that isn't
// zero. Used beside soundingNotes(), it also catches a count left over when the MIDI output itself
// looks balanced.
bool allCountsZero (SonvexAudioProcessor& p)
{
    for (const auto& channel : Access::noteRefCount (p))
        for (const auto count : channel)
            if (count != 0)
                return false;
    return true;
}

// Call this before running any block, so that beat 0 falls on sample 0. At 120 BPM and 48 kHz a
// beat is then 24000 samples and 1/16 steps sit on multiples of 6000, which the expected times in
// the host tests rely on.
void playHostFromStart (EngineHarness& h, double bpm = 120.0)
{
    h.playHead.bpm = bpm;
    h.playHead.ppq = 0.0;
    h.playHead.playing = true;
}
}   // namespace

//==================================================================================================
// Step lengths

TEST (ClockStepLengths, FollowRateTempoAndSampleRateWhenAsked)
{
    struct Case
    {
        double sampleRate;
        double bpm;
        int rate;
        int arpSamples;
        int seqSamples;
    };
    // Step lengths are fractions of a beat, cut down to whole samples. At 44.1 kHz and 90 BPM a
    // beat is 29400 samples, so rate 0 (half a beat) gives 14700 and rate 2 (a sixth) gives 4900.
    // At 96 kHz and 140 BPM a quarter beat is 10285.7 and an eighth is 5142.9, expected as 10285
    // and 5142.
    const Case cases[] = {
        { 48000.0, 120.0, 0, 12000, 12000 },
        { 48000.0, 120.0, 1, 6000, 6000 },
        { 48000.0, 120.0, 2, 4000, 6000 },
        { 48000.0, 120.0, 3, 3000, 6000 },
        { 44100.0, 90.0, 0, 14700, 14700 },
        { 44100.0, 90.0, 2, 4900, 7350 },
        { 96000.0, 140.0, 1, 10285, 10285 },
        { 96000.0, 140.0, 3, 5142, 10285 },
    };

    for (const auto& c : cases)
    {
        EngineHarness h (c.sampleRate);
        // No block runs in this test, so the tempo is written straight into the processor instead
        // of arriving from the play head.
        h.processor.engineBpm = c.bpm;
        h.setParam ("arpRate", (float) c.rate);
        // The sequencer is only given rates 0 and 1, so the rows for rates 2 and 3 expect the same
        // sequencer length as rate 1.
        h.setParam ("seqRate", (float) std::min (c.rate, 1));
        EXPECT_EQ (Access::arpStepSamples (h.processor), c.arpSamples) << c.sampleRate << " Hz, " << c.bpm << " BPM, rate " << c.rate;
        EXPECT_EQ (Access::seqStepSamples (h.processor), c.seqSamples) << c.sampleRate << " Hz, " << c.bpm << " BPM, rate " << c.rate;
    }
}

TEST (ClockStepLengths, StrumDelayIsUpToNinetyMillisecondsPerNote)
{
    struct Case
    {
        double sampleRate;
        float strumRate;
        int samples;
    };
    // The delay is 0.09 s times the sample rate times strumRate, cut to whole samples: 48000 x
    // 0.09 x 0.5 = 2160, and 44100 x 0.09 x 0.25 = 992.25 becomes 992.
    const Case cases[] = {
        { 48000.0, 1.0f, 4320 },
        { 48000.0, 0.5f, 2160 },
        { 48000.0, 0.75f, 3240 },
        { 44100.0, 0.25f, 992 },
        { 48000.0, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        EngineHarness h (c.sampleRate);
        h.setParam ("strumRate", c.strumRate);
        EXPECT_EQ (Access::strumNoteDelaySamples (h.processor), c.samples) << c.sampleRate << " Hz, strum " << c.strumRate;
    }
}

//==================================================================================================
// Arpeggiator

TEST (Arpeggiator, FreeRunningStepsLandOnTheirSampleAcrossBlocks)
{
    // 120 BPM, 48 kHz, 1/16: a step every 6000 samples, from the sample the chord was struck.
    EngineHarness h (48000.0, 512);
    useSlots (h, standardSlots);
    h.setParam ("arpOn", 1);
    h.setParam ("arpRate", 1);

    // Sample 100 lies inside the first block, so a clock that counted from the block's start
    // instead of the strike would miss every expected time.
    h.noteOn (100, 48);
    h.runUntil (18200);

    const auto ons = h.noteOns();
    // Stops the test here if notes are missing, because ons[0] is read below.
    ASSERT_GE (ons.size(), 4u);
    EXPECT_EQ (timesOf (ons), (std::vector<int64_t> { 100, 6100, 12100, 18100 }));
    EXPECT_EQ (notesOf (ons), (std::vector<int> { 60, 64, 67, 60 }));
    EXPECT_EQ (ons[0].velocity(), 100);

    // Monophonic: each step first releases the note before it, at the same sample.
    EXPECT_EQ (timesOf (h.noteOffs()), (std::vector<int64_t> { 6100, 12100, 18100 }));
    EXPECT_EQ (notesOf (h.noteOffs()), (std::vector<int> { 60, 64, 67 }));
}

TEST (Arpeggiator, PlaysItsPoolInTheOrderOfItsDirection)
{
    enum
    {
        // The values go straight into the arpPattern parameter, so their order matters: up is 0,
        // down is 1 and upDown is 2.
        up,
        down,
        upDown   // the fourth, Random, is tested on its own
    };
    struct Case
    {
        const char* name;
        int direction;
        int octaves;
        // The key picks the pool: 48 plays three notes, 52 two, 55 one, and 53 the chord near the
        // top of the range.
        int key;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { "up", up, 1, 48, { 60, 64, 67, 60, 64, 67, 60 } },
        { "down starts on the top", down, 1, 48, { 67, 64, 60, 67, 64, 60 } },
        { "up-down repeats no end", upDown, 1, 48, { 60, 64, 67, 64, 60, 64, 67, 64, 60 } },
        { "up-down over two notes alternates", upDown, 1, 52, { 60, 64, 60, 64, 60 } },
        { "up-down over one note stays", upDown, 1, 55, { 60, 60, 60 } },
        { "up over three octaves", up, 3, 48, { 60, 64, 67, 72, 76, 79, 84, 88, 91, 60 } },
        { "down over three octaves", down, 3, 48, { 91, 88, 84, 79, 76, 72, 67, 64, 60, 91 } },
        { "up-down over two octaves", upDown, 2, 48, { 60, 64, 67, 72, 76, 79, 76, 72, 67, 64, 60, 64 } },
        { "octaves above 127 are left out", up, 3, 53, { 115, 120, 124, 127, 115 } },
    };

    // The pool is the chord repeated an octave higher for each extra octave. For key 53 over three
    // octaves only 115 + 12 = 127 still fits, since 120 + 12 and everything after it passes 127,
    // so the pool has four notes and the fifth step is back on 115.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineHarness h (48000.0, 512);
        useSlots (h, standardSlots);
        h.setParam ("arpOn", 1);
        h.setParam ("arpRate", 1);
        h.setParam ("arpPattern", (float) c.direction);
        h.setParam ("arpOctaves", (float) c.octaves);

        h.noteOn (0, c.key);
        // The last expected note falls at (size - 1) x 6000, and the extra sample lets it sound.
        // Seven notes give 36001; the block that contains this ends long before the next step at
        // 42000, so the whole list can be compared exactly.
        h.runUntil ((int64_t) (c.expected.size() - 1) * 6000 + 1);

        EXPECT_EQ (notesOf (h.noteOns()), c.expected);
    }
}

TEST (Arpeggiator, RandomDirectionDrawsFromTheWholePool)
{
    EngineHarness h (48000.0, 4096);
    useSlots (h, standardSlots);
    h.setParam ("arpOn", 1);
    h.setParam ("arpRate", 3);   // 1/32: 3000 samples
    h.setParam ("arpPattern", 3);
    h.setParam ("arpOctaves", 3);

    // With nine notes in the pool and 300 steps, an even draw would miss some note with a chance
    // of roughly 9 x (8/9)^300, which is far too small to make the test flaky.
    h.noteOn (0, 48);
    h.runUntil (300 * 3000);

    const std::set<int> pool { 60, 64, 67, 72, 76, 79, 84, 88, 91 };
    // 900000 is not a multiple of 4096, so the last block runs past it and also plays the step at
    // 900000. The cut leaves steps 0 to 299, which is the count expected below.
    const auto ons = between (h.noteOns(), 0, 300 * 3000);
    std::set<int> heard;
    for (const auto& on : ons)
    {
        EXPECT_EQ (pool.count (on.note()), 1u) << on.note();
        heard.insert (on.note());
    }
    // The loop shows that nothing outside the pool was played; this equality adds that no pool
    // note was left out.
    EXPECT_EQ (heard, pool);
    EXPECT_EQ (ons.size(), 300u);
}

TEST (Arpeggiator, ARateChangeTakesEffectAtTheNextStep)
{
    EngineHarness h (48000.0, 512);
    useSlots (h, standardSlots);
    h.setParam ("arpOn", 1);
    h.setParam ("arpRate", 1);

    h.noteOn (100, 48);
    h.runBlock();
    // The step at 100 has already sounded. The next is due one new step length after it, at 100 +
    // 3000 = 3100, and not at the 6100 that the old rate would have given.
    h.setParam ("arpRate", 3);   // 1/32: 3000 samples
    h.runUntil (9101);

    EXPECT_EQ (timesOf (h.noteOns()), (std::vector<int64_t> { 100, 3100, 6100, 9100 }));
}

TEST (Arpeggiator, StopsWhenSwitchedOffOrReleasedAndLatchKeepsItGoing)
{
    {
        SCOPED_TRACE ("switched off");
        EngineHarness h (48000.0, 512);
        useSlots (h, standardSlots);
        h.setParam ("arpOn", 1);
        h.noteOn (0, 48);
        // 7168 is 14 x 512, so the run stops exactly on a block boundary and the parameter change
        // is first seen by the block starting there. The note struck at 6000 is still sounding at
        // that moment.
        h.runUntil (7168);
        h.setParam ("arpOn", 0);
        h.runUntil (30000);

        EXPECT_EQ (timesOf (h.noteOns()), (std::vector<int64_t> { 0, 6000 }));
        EXPECT_EQ (timesOf (h.noteOffs()), (std::vector<int64_t> { 6000, 7168 }));   // the next block's start
        EXPECT_FALSE (Access::arp (h.processor).running);
        EXPECT_TRUE (h.soundingNotes().empty());
    }
    {
        SCOPED_TRACE ("released without latch");
        EngineHarness h (48000.0, 512);
        useSlots (h, standardSlots);
        h.setParam ("arpOn", 1);
        h.noteOn (0, 48);
        // The release falls between the steps at 6000 and 12000, so the sounding note has to end
        // at 8000 itself instead of waiting for the next step to replace it.
        h.noteOff (8000, 48);
        h.runUntil (30000);

        EXPECT_EQ (timesOf (h.noteOns()), (std::vector<int64_t> { 0, 6000 }));
        EXPECT_EQ (timesOf (h.noteOffs()), (std::vector<int64_t> { 6000, 8000 }));
        EXPECT_TRUE (h.soundingNotes().empty());
    }
    {
        SCOPED_TRACE ("released with latch");
        EngineHarness h (48000.0, 512);
        useSlots (h, standardSlots);
        h.setParam ("arpOn", 1);
        h.setParam ("arpLatch", 1);
        h.noteOn (0, 48);
        h.noteOff (8000, 48);
        // Four of the six expected steps, from 12000 on, come after the key was released at 8000,
        // so only the latch can account for them.
        h.runUntil (30001);

        EXPECT_EQ (timesOf (h.noteOns()), (std::vector<int64_t> { 0, 6000, 12000, 18000, 24000, 30000 }));
        EXPECT_TRUE (Access::arp (h.processor).running);
    }
}

//==================================================================================================
// Sequencer

TEST (Sequencer, PatternsPlayTheirStepsGatesAndVelocities)
{
    struct Case
    {
        const char* name;
        int pattern;
        int rate;
        int velocity;
        std::vector<int64_t> onTimes;   // first bar, chord struck at 0
        std::vector<int> velocities;
        // Samples from note-on to note-off, which is the pattern's gate times the step length:
        // 6000 is half of 12000, while 5400, 3300 and 2700 are 0.9, 0.55 and 0.45 of 6000.
        int noteLength;
    };
    // clang-format off
    const Case cases[] = {
        // Offbeats at 1/8 (12000 samples): steps 2, 6, 10 and 14 only, half a step long.
        { "offbeats", 2, 0, 100, { 24000, 72000, 120000, 168000 }, { 85, 85, 85, 85 }, 6000 },
        { "straight eighths at 1/16", 0, 1, 100,
          { 0, 12000, 24000, 36000, 48000, 60000, 72000, 84000 }, { 90, 70, 85, 70, 90, 70, 85, 70 }, 3300 },
        { "charleston", 6, 1, 100, { 0, 36000 }, { 95, 85 }, 5400 },
        { "pulse sixteenths keep their factors", 7, 1, 100,
          { 0, 6000, 12000, 18000, 24000, 30000, 36000, 42000, 48000, 54000, 60000, 66000, 72000, 78000, 84000, 90000 },
          { 85, 55, 65, 55, 80, 55, 65, 55, 85, 55, 65, 55, 80, 55, 65, 55 }, 2700 },
        { "quiet chords stay audible", 6, 1, 1, { 0, 36000 }, { 1, 1 }, 5400 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineHarness h (48000.0, 512);
        useSlots (h, { { 60 } });
        h.setParam ("seqOn", 1);
        h.setParam ("seqPattern", (float) c.pattern);
        h.setParam ("seqRate", (float) c.rate);

        h.noteOn (0, 48, c.velocity);
        // A bar is 16 steps: 192000 samples at 1/8 and 96000 at 1/16.
        const int64_t bar = 16 * (c.rate == 0 ? 12000 : 6000);
        h.runUntil (bar);

        // At 1/16 the bar ends in the middle of a block, so the output can already hold the first
        // step of bar two. The cut keeps the comparison to one bar.
        const auto ons = between (h.noteOns(), 0, bar);
        EXPECT_EQ (timesOf (ons), c.onTimes);
        std::vector<int> velocities;
        for (const auto& on : ons)
            velocities.push_back (on.velocity());
        // Each velocity is the struck velocity times the step's factor, so 100 x 0.85 gives 85. A
        // chord struck at 1 has to stay at 1 after scaling, because a MIDI note-on with velocity 0
        // means note-off.
        EXPECT_EQ (velocities, c.velocities);

        std::vector<int64_t> offTimes;
        for (const auto t : c.onTimes)
            offTimes.push_back (t + c.noteLength);
        EXPECT_EQ (timesOf (between (h.noteOffs(), 0, bar)), offTimes);
    }
}

TEST (Sequencer, EveryChordNoteSoundsOnAStepAndTheNextBarRepeats)
{
    EngineHarness h (48000.0, 512);
    useSlots (h, standardSlots);
    h.setParam ("seqOn", 1);
    h.setParam ("seqPattern", 2);   // Offbeats
    h.setParam ("seqRate", 0);

    h.noteOn (0, 48);
    h.runUntil (16 * 12000 + 24000 + 1);

    const auto ons = h.noteOns();
    // Offbeats sounds on four steps of bar one and the run ends just after step 2 of bar two: five
    // steps of three notes make 15.
    ASSERT_EQ (ons.size(), 15u);
    // The window is a single sample wide, so the three notes pass only if they start together.
    EXPECT_EQ (notesOf (between (ons, 24000, 24001)), (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (notesOf (between (ons, 216000, 216001)), (std::vector<int> { 60, 64, 67 }));   // step 2 of bar two
}

TEST (Sequencer, NotesAreNeverShorterThanSixteenSamples)
{
    // 480 BPM at 1 kHz, 1/16: steps of 31 samples; Offbeats' half gate would give 15.
    EngineHarness h (1000.0, 37);
    h.playHead.bpm = 480.0;
    useSlots (h, { { 60 } });
    h.setParam ("seqOn", 1);
    h.setParam ("seqPattern", 2);
    h.setParam ("seqRate", 1);

    h.noteOn (0, 48);
    h.runUntil (222);

    // A beat is 125 samples, so a quarter of it, 31.25, is cut to 31. Free-running steps add up
    // that whole number: step 2 is at 62 and step 6 at 186, not at the 187.5 of an exact grid. The
    // note-offs follow 16 samples later.
    EXPECT_EQ (timesOf (h.noteOns()), (std::vector<int64_t> { 62, 186 }));
    EXPECT_EQ (timesOf (h.noteOffs()), (std::vector<int64_t> { 78, 202 }));
}

TEST (Sequencer, AFullNoteOffListPlaysNoFurtherNotesOfTheStep)
{
    EngineHarness h (48000.0, 512);
    useSlots (h, standardSlots);
    h.setParam ("seqOn", 1);
    h.setParam ("seqPattern", 7);

    h.noteOn (0, 48);
    h.runUntil (5632);   // the first step's notes have ended
    // This is a reference to the processor's own list, so the size check at the end of the test
    // sees what the processor has done to it since.
    auto& offs = Access::seqNoteOffs (h.processor);
    while (offs.size() < 511)
        offs.push_back ({ 128, 1, 1000000 });   // far away, and no note to send
    // Runs exactly one block, 5632 to 6144, which holds the step at 6000. A note may only start if
    // its note-off fits in the list; with 511 entries taken, 60 gets the last place while 64 and
    // 67 are dropped.
    h.runUntil (6144);

    // Room for one more note-off: the step sounds only its first note, so none is left hanging.
    EXPECT_EQ (notesOf (between (h.noteOns(), 6000, 6001)), (std::vector<int> { 60 }));
    // The note-off for 60 is not due until 6000 + 2700 = 8700. Releasing the chord has to send it
    // early and clear the filler entries too, although their time is far in the future.
    h.noteOff (6144, 48);
    h.runBlock();
    EXPECT_TRUE (h.soundingNotes().empty());
    EXPECT_EQ (offs.size(), 0);
}

TEST (Sequencer, SwitchingItOffSendsItsPendingNoteOffsAtTheNextBlock)
{
    EngineHarness h (48000.0, 512);
    useSlots (h, standardSlots);
    h.setParam ("seqOn", 1);
    h.setParam ("seqPattern", 6);   // Charleston: a long first note

    h.noteOn (0, 48);
    h.runUntil (1024);
    // The first note is 5400 samples long, so its three note-offs are still waiting here. They
    // have to go out at 1024, when the next block starts, and not at 5400.
    h.setParam ("seqOn", 0);
    h.runUntil (60000);

    EXPECT_EQ (h.noteOns().size(), 3u);
    EXPECT_EQ (timesOf (h.noteOffs()), (std::vector<int64_t> { 1024, 1024, 1024 }));
    EXPECT_FALSE (Access::seq (h.processor).active);
    EXPECT_EQ (Access::seqNoteOffs (h.processor).size(), 0);
    EXPECT_TRUE (allCountsZero (h.processor));
}

//==================================================================================================
// Host grid

TEST (HostSync, ArpeggiatorStepsFollowTheHostGrid)
{
    struct Case
    {
        const char* name;
        int64_t strike;
        std::vector<int64_t> onTimes;
    };
    const Case cases[] = {
        { "struck mid-step", 1000, { 1000, 6000, 12000 } },
        { "struck just before a step", 5999, { 5999, 6000, 12000 } },
        { "struck exactly on a step", 6000, { 6000, 12000, 18000 } },
        { "struck on a block boundary", 6144, { 6144, 12000, 18000 } },
    };

    // A chord sounds as soon as it is struck, and after that its steps follow the host grid,
    // however short the first gap is. Struck at 5999, the first note lasts one sample. Struck at
    // 6000, the strike and the grid step are the same event, so the first note must not play
    // twice. At 6144 the step at 6000 has passed and must not be caught up.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineHarness h (48000.0, 512);
        playHostFromStart (h);
        useSlots (h, standardSlots);
        h.setParam ("arpOn", 1);
        h.setParam ("arpRate", 1);

        h.noteOn (c.strike, 48);
        h.runUntil (c.onTimes.back() + 1);

        EXPECT_EQ (timesOf (h.noteOns()), c.onTimes);
        EXPECT_EQ (notesOf (h.noteOns()), (std::vector<int> { 60, 64, 67 }));
    }
}

TEST (HostSync, SequencerStartsOnTheHostsStep)
{
    // Straight 8s at 1/16: a chord struck at beat 1 starts on step 4 (0.85), then step 6 (0.7).
    EngineHarness h (48000.0, 512);
    playHostFromStart (h);
    useSlots (h, { { 60 } });
    h.setParam ("seqOn", 1);
    h.setParam ("seqPattern", 0);
    h.setParam ("seqRate", 1);

    h.noteOn (24000, 48);
    h.runUntil (48001);

    const auto ons = h.noteOns();
    EXPECT_EQ (timesOf (ons), (std::vector<int64_t> { 24000, 36000, 48000 }));
    ASSERT_EQ (ons.size(), 3u);
    // The first velocity tells which step was used: a sequence that began at step 0 would give 90
    // here. Step 4 gives 85, step 6 gives 70, and step 8 at 48000 gives 90.
    EXPECT_EQ (ons[0].velocity(), 85);
    EXPECT_EQ (ons[1].velocity(), 70);
    EXPECT_EQ (ons[2].velocity(), 90);
}

TEST (HostSync, LoopBackRestartsBothClocksFromTheLoopStart)
{
    for (const char* clock : { "arpOn", "seqOn" })
    {
        SCOPED_TRACE (clock);
        EngineHarness h (48000.0, 512);
        playHostFromStart (h);
        useSlots (h, { { 60 } });
        h.setParam (clock, 1);
        // Set in both passes, but it only matters when the sequencer is the clock under test.
        h.setParam ("seqPattern", 7);   // Pulse 16s: a note on every step

        h.noteOn (0, 48);
        // 192000 is 375 x 512, so the jump below takes effect exactly at a block start. Step 31,
        // at 186000, is the last one played before it.
        h.runUntil (192000);   // beat 8
        EXPECT_EQ (h.noteOns().back().time, 186000);

        // The host step number falls from 31 to 0. A clock that waited for a number higher than
        // the last one would stay silent until the song passed step 31 again; both clocks have to
        // play step 0 at once, at 192000.
        h.playHead.ppq = 0.0;
        h.runUntil (204001);

        EXPECT_EQ (timesOf (between (h.noteOns(), 186001, 204001)), (std::vector<int64_t> { 192000, 198000, 204000 }));
    }
}

TEST (HostSync, AJumpForwardSkipsTheStepsInBetween)
{
    EngineHarness h (48000.0, 512);
    playHostFromStart (h);
    useSlots (h, { { 60 } });
    h.setParam ("arpOn", 1);

    h.noteOn (0, 48);
    h.runUntil (7168);
    *h.playHead.ppq = 4.1;   // step 16 is 0.1 beat (2400 samples) behind
    h.runUntil (20000);

    // Step 17 starts at beat 4.25, 0.15 beat (3600 samples) into the block at 7168.
    EXPECT_EQ (timesOf (h.noteOns()), (std::vector<int64_t> { 0, 6000, 7168 + 3600, 7168 + 9600 }));
}

TEST (HostSync, HostStopHandsOverToTheFreeRunningClocks)
{
    {
        SCOPED_TRACE ("the sequencer continues from the following step");
        EngineHarness h (48000.0, 512);
        playHostFromStart (h);
        useSlots (h, { { 60 } });
        h.setParam ("seqOn", 1);
        h.setParam ("seqPattern", 7);   // Pulse 16s: step 5 is 0.55, 6 is 0.65, 7 is 0.55, 8 is 0.85

        h.noteOn (0, 48);
        // 30720 is 60 x 512, so the host stops on a block boundary, 720 samples after step 5.
        h.runUntil (30720);   // last host step: 5, at 30000
        h.playHead.playing = false;
        h.runUntil (48721);

        const auto after = between (h.noteOns(), 30000, 48721);
        // The free-running clock counts a whole step from the block in which the stop is seen:
        // 30720 + 6000 = 36720, and then every 6000 samples. The velocities below show that the
        // step number carries on with 6, 7 and 8 and does not start again from 0.
        EXPECT_EQ (timesOf (after), (std::vector<int64_t> { 30000, 36720, 42720, 48720 }));
        std::vector<int> velocities;
        for (const auto& on : after)
            velocities.push_back (on.velocity());
        EXPECT_EQ (velocities, (std::vector<int> { 55, 65, 55, 85 }));
    }
    {
        SCOPED_TRACE ("a held arpeggio continues free-running");
        EngineHarness h (48000.0, 512);
        playHostFromStart (h);
        useSlots (h, standardSlots);
        h.setParam ("arpOn", 1);
        h.setParam ("arpLatch", 1);

        h.noteOn (0, 48);
        h.runUntil (30720);
        h.playHead.playing = false;
        h.runUntil (42721);

        EXPECT_EQ (timesOf (between (h.noteOns(), 30000, 42721)), (std::vector<int64_t> { 30000, 36720, 42720 }));
    }
    {
        SCOPED_TRACE ("a latched arpeggio whose chord is released stops");
        EngineHarness h (48000.0, 512);
        playHostFromStart (h);
        useSlots (h, standardSlots);
        h.setParam ("arpOn", 1);
        h.setParam ("arpLatch", 1);

        h.noteOn (0, 48);
        h.noteOff (3000, 48);
        h.runUntil (30720);
        EXPECT_EQ (h.noteOns().back().time, 30000);   // latched: it kept going while the host played

        h.playHead.playing = false;
        h.runUntil (60000);

        EXPECT_EQ (h.noteOns().back().time, 30000);
        // The note struck at 30000 ends in the block where the stop is seen. With no key held, the
        // latch alone must not carry the arpeggio over to the free-running clock.
        EXPECT_EQ (h.noteOffs().back().time, 30720);
        EXPECT_FALSE (Access::arp (h.processor).running);
        EXPECT_TRUE (h.soundingNotes().empty());
    }
}

//==================================================================================================
// Whatever the block size

namespace
{
using RawEvent = std::tuple<int64_t, int, int, int>;   // time, status, data 1, data 2

// One set of parameters and host settings that runScenario replays with the same keys at several
// block sizes.
struct Scenario
{
    const char* name;
    std::vector<std::pair<const char*, float>> params;
    bool hostPlaying;
    double bpm;
};

// A key with its press and release in absolute samples, so the input does not depend on how the
// run is divided into blocks.
struct KeyPress
{
    int note;
    int64_t on;
    int64_t off;
};

// Overlapping chords, a melody key, and every key released before the end.
const KeyPress scenarioKeys[] = {
    { 48, 1000, 52000 },
    { 50, 30011, 71234 },
    { 64, 40000, 90000 },
    { 52, 95555, 140001 },
    { 48, 120000, 121000 },
    { 53, 150000, 181818 },
};
constexpr int64_t scenarioLength = 200000;

// Plays the fixed keys through a fresh engine, checks that nothing is left sounding, and returns
// the output as plain tuples. Two runs are equal only if time, status with channel, note, velocity
// and the order within one sample all match.
std::vector<RawEvent> runScenario (const Scenario& s, int blockSize)
{
    EngineHarness h (48000.0, blockSize);
    useSlots (h, standardSlots);
    h.setParam ("snapOn", 0);
    // Applied after the shared setup, so a scenario's own value replaces one set above.
    for (const auto& [id, value] : s.params)
        h.setParam (id, value);
    h.playHead.bpm = s.bpm;
    h.playHead.playing = s.hostPlaying;

    for (const auto& key : scenarioKeys)
    {
        h.noteOn (key.on, key.note, 90);
        h.noteOff (key.off, key.note);
    }
    h.runUntil (scenarioLength);

    EXPECT_TRUE (h.soundingNotes().empty()) << s.name << " at block size " << blockSize;
    EXPECT_TRUE (allCountsZero (h.processor)) << s.name << " at block size " << blockSize;

    std::vector<RawEvent> events;
    // The last block can end after scenarioLength, by an amount that depends on the block size:
    // 200022 for blocks of 37 and 200704 for 4096. Later events are left out so that every run
    // covers the same span.
    for (const auto& e : h.output)
        if (e.time < scenarioLength)
            events.emplace_back (e.time, e.message.getRawData()[0], e.message.getRawData()[1], e.message.getRawData()[2]);
    return events;
}
}   // namespace

TEST (ClockTiming, OutputIsTheSameWhateverTheBlockSize)
{
    // At 110 BPM a 1/16 step is 6545.45 samples long, so the grid falls between samples and the
    // rounding must come out the same wherever a block begins. Steps of 3000 and 4000 samples put
    // more than one step into some blocks of 4096.
    const Scenario scenarios[] = {
        { "arpeggiator on the host grid, 1/16T up-down", { { "arpOn", 1 }, { "arpRate", 2 }, { "arpPattern", 2 }, { "arpOctaves", 2 } }, true, 120.0 },
        { "arpeggiator free-running, 1/32", { { "arpOn", 1 }, { "arpRate", 3 }, { "arpOctaves", 3 } }, false, 120.0 },
        { "arpeggiator on a grid between samples", { { "arpOn", 1 }, { "arpRate", 1 } }, true, 110.0 },
        { "sequencer on the host grid", { { "seqOn", 1 }, { "seqPattern", 0 }, { "seqRate", 1 } }, true, 120.0 },
        { "sequencer free-running, 1/8", { { "seqOn", 1 }, { "seqPattern", 3 }, { "seqRate", 0 } }, false, 120.0 },
        { "sequencer on a grid between samples", { { "seqOn", 1 }, { "seqPattern", 7 }, { "seqRate", 1 } }, true, 110.0 },
        { "strum", { { "strumRate", 0.3f } }, false, 120.0 },
    };

    for (const auto& s : scenarios)
    {
        SCOPED_TRACE (s.name);
        // With blocks of one sample, each event can only go out at offset 0 of its own block,
        // which makes this run the reference for the larger sizes.
        const auto reference = runScenario (s, 1);
        // Keeps the comparison from passing on empty or nearly empty output.
        EXPECT_GT (reference.size(), 20u);
        for (const int blockSize : { 37, 512, 4096 })
            EXPECT_EQ (runScenario (s, blockSize), reference) << "block size " << blockSize;
    }
}

TEST (ClockTiming, AStepsNoteOffComesBeforeTheNextStepInOneLargeBlock)
{
    // Steps every 6000 samples with notes of 2700: the block from 4096 holds the first step's
    // note-off (4700) and the next step (8000), which strikes the same note.
    EngineHarness h (48000.0, 4096);
    useSlots (h, { { 60 } });
    h.setParam ("seqOn", 1);
    h.setParam ("seqPattern", 7);

    h.noteOn (2000, 48);
    h.runUntil (3 * 4096);

    // If the note-off at 4700 were written after the note-on at 8000, it would end the new note,
    // since both are note 60. The run ends at 12288, before the third step at 14000.
    EXPECT_EQ (timesOf (h.noteOns()), (std::vector<int64_t> { 2000, 8000 }));
    EXPECT_EQ (timesOf (h.noteOffs()), (std::vector<int64_t> { 4700, 10700 }));
}

//==================================================================================================
// Strum queue

TEST (StrumQueue, DelayedNotesGoOutOnTheirSample)
{
    EngineHarness h (48000.0, 512);
    // The notes are stored out of order on purpose: the strum plays them from low to high, and the
    // expected list below shows this.
    useSlots (h, { { 67, 60, 64 } });
    h.setParam ("strumRate", 0.5f);   // 2160 samples a note

    h.noteOn (300, 48);
    h.runUntil (6000);

    // The first note goes out with the key and each further one 2160 samples after the one before:
    // 300, 2460, 4620. The later two fall in other blocks than the key press, so they have to wait
    // in the queue.
    EXPECT_EQ (timesOf (h.noteOns()), (std::vector<int64_t> { 300, 2460, 4620 }));
    EXPECT_EQ (notesOf (h.noteOns()), (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (Access::strumQueue (h.processor).size(), 0);
}

//==================================================================================================
// Orbit note-offs share the cursor

TEST (RenderCursor, SendsOrbitNoteOffsOnTheirSampleAndOverdueOnesAtOnce)
{
    EngineHarness h (48000.0, 512);
    // Moves the clock on to sample 512, which makes the entry for sample 100 below overdue.
    h.runBlock();
    Access::orbitNoteOffs (h.processor).push_back ({ 70, 2, 1300 });
    // Entries hold note, channel and absolute due time. This one is added last but is overdue, so
    // it has to go out first, at the start of the next block, while 1300 keeps its exact sample.
    Access::orbitNoteOffs (h.processor).push_back ({ 71, 2, 100 });
    h.runUntil (2048);

    const auto offs = h.noteOffs();
    ASSERT_EQ (offs.size(), 2u);
    EXPECT_EQ (std::make_tuple (offs[0].time, offs[0].note(), offs[0].channel()), std::make_tuple (int64_t (512), 71, 2));
    EXPECT_EQ (std::make_tuple (offs[1].time, offs[1].note(), offs[1].channel()), std::make_tuple (int64_t (1300), 70, 2));
    EXPECT_EQ (Access::orbitNoteOffs (h.processor).size(), 0);
}

//==================================================================================================
// No stuck notes

TEST (ClockNotes, ReleasedKeysLeaveNothingSounding)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> params;
        bool hostPlaying;
    };
    const Case cases[] = {
        { "arpeggiator", { { "arpOn", 1 }, { "arpOctaves", 2 } }, false },
        { "arpeggiator on the host grid", { { "arpOn", 1 }, { "arpRate", 3 } }, true },
        { "sequencer", { { "seqOn", 1 }, { "seqPattern", 6 } }, false },
        { "sequencer on the host grid", { { "seqOn", 1 }, { "seqPattern", 7 } }, true },
        { "strum", { { "strumRate", 1.0f } }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineHarness h (48000.0, 512);
        useSlots (h, standardSlots);
        for (const auto& [id, value] : c.params)
            h.setParam (id, value);
        h.playHead.playing = c.hostPlaying;

        // Chords overlapping in every order, one released before its strum ends.
        h.noteOn (100, 48);
        h.noteOn (7000, 50);
        h.noteOff (9000, 48);
        h.noteOn (15000, 52);
        h.noteOff (16000, 52);
        h.noteOff (22222, 50);
        h.noteOn (30000, 53);
        // At strumRate 1 the notes are 4320 samples apart, so this chord's second and third notes
        // are due at 34320 and 38640, after the release. They have to be dropped with the key, or
        // they would start with no release left to end them. The same goes for the note of key 52
        // due at 19320.
        h.noteOff (30500, 53);
        h.runUntil (80000);

        EXPECT_TRUE (h.soundingNotes().empty());
        EXPECT_TRUE (allCountsZero (h.processor));
    }
}

TEST (ClockNotes, ReleasingAnEarlierChordLeavesTheMelodyNoteSounding)
{
    for (const char* clock : { "arpOn", "seqOn" })
    {
        SCOPED_TRACE (clock);
        EngineHarness h (48000.0, 512);
        useSlots (h, { { 55, 59, 62 }, { 57, 60, 64 } });   // the first chord holds the melody's note
        h.setParam ("snapOn", 0);
        h.setParam (clock, 1);
        h.setParam ("seqPattern", 7);

        h.noteOn (0, 48);
        h.noteOn (10000, 50);
        h.noteOn (20000, 62);   // melody 62
        // Key 48's chord contains 62, the note the melody key now holds. Its release may only take
        // back what that chord still has sounding.
        h.noteOff (30000, 48);
        h.runUntil (50000);

        // No step falls on 20000, whether counted from the strike at 0 or at 10000, so a note-on
        // for 62 at that sample can only come from the melody key.
        const auto melodyOn = std::find_if (h.output.begin(), h.output.end(),
                                            [] (const TimedEvent& e) { return e.isNoteOn() && e.note() == 62 && e.time == 20000; });
        // The loop below starts from this iterator, so the test has to stop if the note was never
        // found.
        ASSERT_NE (melodyOn, h.output.end());
        for (auto e = melodyOn; e != h.output.end(); ++e)
            EXPECT_FALSE (e->isNoteOff() && e->note() == 62) << "note-off for the melody note at " << e->time;
        EXPECT_EQ (h.soundingNotes().count ({ 1, 62 }), 1u);
    }
}

TEST (ClockNotes, AllNotesOffResetsTheClocks)
{
    EngineHarness h (48000.0, 512);
    useSlots (h, standardSlots);
    h.setParam ("arpOn", 1);
    h.setParam ("arpLatch", 1);
    h.noteOn (0, 48);
    // The latched arpeggio runs first so that its pool and current note hold real values;
    // otherwise the reset checks at the end could pass on a state that was never used.
    h.runUntil (7000);
    h.setParam ("arpOn", 0);
    h.setParam ("seqOn", 1);
    h.setParam ("seqPattern", 6);
    h.noteOn (7200, 50);
    // Controller 123 is MIDI's All Notes Off. The chord struck at 7200 has a first note 5400
    // samples long, so it is still sounding here, and neither key is ever released: the silence
    // checked below can only come from this message.
    h.controller (9000, 123);
    h.runUntil (40000);

    EXPECT_TRUE (h.soundingNotes().empty());
    EXPECT_TRUE (between (h.noteOns(), 9000, 40000).empty());

    const auto& arp = Access::arp (h.processor);
    EXPECT_FALSE (arp.running);
    EXPECT_EQ (arp.poolCount, 0);
    EXPECT_EQ (arp.current, -1);
    EXPECT_EQ (arp.lastHostStep, noHostStep);
    const auto& seq = Access::seq (h.processor);
    EXPECT_FALSE (seq.active);
    EXPECT_EQ (seq.count, 0);
    EXPECT_EQ (seq.step, 0);
    EXPECT_EQ (Access::seqNoteOffs (h.processor).size(), 0);
}
