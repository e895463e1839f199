// Black-key figures: their shapes and timing over the held chord, replacing and releasing them
// mid-figure, the limit of 16 running figures, and that no figure leaves a note hanging.
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

using Access = EngineTestAccess;

namespace
{
constexpr double SAMPLES_PER_BEAT = 24000.0;   // 120 BPM at 48 kHz
constexpr int CHORD_CHANNEL = 1;
constexpr int FIGURE_CHANNEL = 2;
constexpr int CHORD_KEY = 48;   // slot 0 in Chord Presets mode

struct Note
{
    int note;
    double start;    // beats from the figure's start
    double length;   // beats
};

// Chord Presets mode with slot 0 holding `chord` (key C, chord octave 1: stored notes sound as they are).
void holdChord (EngineHarness& h, const std::vector<int>& chord, int64_t at = 100)
{
    Presets::Chord slot;
    slot.notes = chord;
    h.processor.setSlots (&slot, 1, "Test", true);
    h.noteOn (at, CHORD_KEY, 100, CHORD_CHANNEL);
}

// The first block boundary after `time`: figures start sounding with the block after their key.
int64_t nextBlockStart (const EngineHarness& h, int64_t time) { return (time / h.blockSize + 1) * h.blockSize; }

int64_t beatsToSamples (double beats) { return std::llround (beats * SAMPLES_PER_BEAT); }

bool channelIsSilent (const EngineHarness& h, int channel)
{
    for (const auto& [key, count] : h.soundingNotes())
        if (key.first == channel)
            return false;
    return true;
}
}   // namespace

TEST (Figures, ShapesOverTheHeldChordAtEveryBlockSize)
{
    struct Case
    {
        const char* what;
        std::vector<int> chord;   // slot notes, in stored order
        int key;
        std::vector<Note> notes;   // in playing order
    };

    const double third = 2.0 / 3.0;
    const std::vector<int> ceg { 55, 48, 52 };   // unsorted on purpose: figures sort it
    // clang-format off
    const Case cases[] = {
        { "C# up", ceg, 61, { { 48, 0, 0.6 }, { 52, third, 0.6 }, { 55, 2 * third, 0.6 } } },
        { "D# down", ceg, 63, { { 55, 0, 0.6 }, { 52, third, 0.6 }, { 48, 2 * third, 0.6 } } },
        { "F# up-down over three", ceg, 66, { { 48, 0, 0.45 }, { 52, 0.5, 0.45 }, { 55, 1.0, 0.45 }, { 52, 1.5, 0.45 } } },
        { "F# up-down over four", { 48, 52, 55, 59 }, 66,
          { { 48, 0, 0.3 }, { 52, 1 / 3.0, 0.3 }, { 55, 2 / 3.0, 0.3 }, { 59, 1.0, 0.3 }, { 55, 4 / 3.0, 0.3 }, { 52, 5 / 3.0, 0.3 } } },
        { "F# up-down over two", { 48, 55 }, 66, { { 48, 0, 0.9 }, { 55, 1.0, 0.9 } } },
        { "F# up-down over one", { 48 }, 66, { { 48, 0, 1.8 } } },
        { "G# four hits (4 mod 3 = 1)", ceg, 68, { { 48, 0, 0.4 }, { 55, 0.5, 0.4 }, { 52, 1.0, 0.4 }, { 55, 1.5, 0.4 } } },
        { "G# four hits over two", { 48, 55 }, 68, { { 48, 0, 0.4 }, { 48, 0.5, 0.4 }, { 48, 1.0, 0.4 }, { 48, 1.5, 0.4 } } },
        { "A# stabs", ceg, 70,
          { { 48, 0, 0.15 }, { 52, 0, 0.15 }, { 55, 0, 0.15 }, { 48, 0.75, 0.15 }, { 52, 0.75, 0.15 }, { 55, 0.75, 0.15 },
            { 48, 1.5, 0.15 }, { 52, 1.5, 0.15 }, { 55, 1.5, 0.15 }, { 48, 1.75, 0.15 }, { 52, 1.75, 0.15 }, { 55, 1.75, 0.15 } } },
        { "an octave higher plays the same figure", ceg, 80, { { 48, 0, 0.4 }, { 55, 0.5, 0.4 }, { 52, 1.0, 0.4 }, { 55, 1.5, 0.4 } } },
    };
    // clang-format on

    for (const int blockSize : { 1, 37, 512, 4096 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.what << ", blocks of " << blockSize);
            EngineHarness h (48000.0, blockSize);
            holdChord (h, c.chord);
            const int64_t pressed = 300;
            h.noteOn (pressed, c.key, 90, FIGURE_CHANNEL);
            h.noteOff (beatsToSamples (3.0), c.key, FIGURE_CHANNEL);
            h.runUntil (beatsToSamples (3.0) + blockSize);

            const int64_t figureStart = nextBlockStart (h, pressed);
            const auto ons = onChannel (h.noteOns(), FIGURE_CHANNEL);
            auto offs = onChannel (h.noteOffs(), FIGURE_CHANNEL);
            ASSERT_EQ (ons.size(), c.notes.size());
            ASSERT_EQ (offs.size(), c.notes.size());

            for (size_t i = 0; i < c.notes.size(); ++i)
            {
                EXPECT_EQ (ons[i].note(), c.notes[i].note) << "note " << i;
                EXPECT_EQ (ons[i].time, figureStart + beatsToSamples (c.notes[i].start)) << "note " << i;
                EXPECT_EQ (ons[i].velocity(), 90);

                // Its note-off: lengths come from float beats, so one sample either way.
                const int64_t due = figureStart + beatsToSamples (c.notes[i].start + c.notes[i].length);
                auto off = std::find_if (offs.begin(), offs.end(), [&] (const TimedEvent& e) {
                    return e.note() == c.notes[i].note && std::abs (e.time - due) <= 1;
                });
                ASSERT_NE (off, offs.end()) << "note-off of note " << i << " due at " << due;
                offs.erase (off);
            }

            EXPECT_TRUE (channelIsSilent (h, FIGURE_CHANNEL));
            EXPECT_TRUE (Access::figures (h.processor).empty()) << "a played figure is removed";
        }
    }
}

TEST (Figures, PlayOverTheMostRecentlyHeldChord)
{
    EngineHarness h;
    std::vector<Presets::Chord> slots (2);
    slots[0].notes = { 48, 52, 55 };
    slots[1].notes = { 50, 53, 57, 60 };
    h.processor.setSlots (slots.data(), 2, "Test", true);
    h.noteOn (100, 48, 100, CHORD_CHANNEL);
    h.noteOn (200, 50, 100, CHORD_CHANNEL);   // slot 1, held after slot 0
    h.noteOn (1000, 61, 100, FIGURE_CHANNEL);
    h.runUntil (beatsToSamples (2.5));

    std::vector<int> notes;
    for (const auto& e : onChannel (h.noteOns(), FIGURE_CHANNEL))
        notes.push_back (e.note());
    EXPECT_EQ (notes, (std::vector<int> { 50, 53, 57, 60 }));
}

TEST (Figures, TempoChangeBendsARunningFigure)
{
    EngineHarness h (48000.0, 512);
    holdChord (h, { 48, 52, 55 });
    h.noteOn (300, 68, 100, FIGURE_CHANNEL);   // hits at 0, 0.5, 1.0, 1.5 beats
    h.runUntil (12000);                        // the figure started at 512; half a beat has not passed yet
    h.playHead.bpm = 60.0;                     // from here one beat is 48,000 samples
    h.runUntil (200000);

    const auto ons = onChannel (h.noteOns(), FIGURE_CHANNEL);
    ASSERT_EQ (ons.size(), 4u);
    const int64_t start = 512;
    EXPECT_EQ (ons[0].time, start);
    EXPECT_EQ (ons[1].time, start + 24000);   // event times are read in the current tempo
    EXPECT_EQ (ons[2].time, start + 48000);
    EXPECT_EQ (ons[3].time, start + 72000);
    EXPECT_TRUE (channelIsSilent (h, FIGURE_CHANNEL));
}

TEST (Figures, PressingTheKeyAgainReplacesItsFigure)
{
    EngineHarness h (48000.0, 512);
    holdChord (h, { 48, 52, 55 });
    h.noteOn (300, 61, 100, FIGURE_CHANNEL);    // up: 48 at 512, 52 at 16512, 55 at 32512
    const int64_t again = 20000;                // 52 sounds (until 512 + 30000)
    h.noteOn (again, 61, 80, FIGURE_CHANNEL);   // no release between
    h.noteOff (beatsToSamples (4.0), 61, FIGURE_CHANNEL);
    h.runUntil (beatsToSamples (5.0));

    const auto ons = onChannel (h.noteOns(), FIGURE_CHANNEL);
    const auto offs = onChannel (h.noteOffs(), FIGURE_CHANNEL);

    // The first figure's sounding note goes off at the new press; its rest is dropped.
    auto off52 = std::find_if (offs.begin(), offs.end(), [] (const TimedEvent& e) { return e.note() == 52; });
    ASSERT_NE (off52, offs.end());
    EXPECT_EQ (off52->time, again);

    // The new figure starts over at the next block, at its own velocity.
    std::vector<std::tuple<int64_t, int, int>> played;
    for (const auto& e : ons)
        played.emplace_back (e.time, e.note(), e.velocity());
    const int64_t restart = nextBlockStart (h, again);
    // clang-format off
    EXPECT_EQ (played, (std::vector<std::tuple<int64_t, int, int>> {
                           { 512, 48, 100 }, { 16512, 52, 100 },
                           { restart, 48, 80 }, { restart + 16000, 52, 80 }, { restart + 32000, 55, 80 } }));
    // clang-format on
    EXPECT_TRUE (channelIsSilent (h, FIGURE_CHANNEL));
}

TEST (Figures, ReleasingTheKeyEndsTheFigure)
{
    EngineHarness h (48000.0, 512);
    holdChord (h, { 48, 52, 55 });
    h.noteOn (300, 68, 100, FIGURE_CHANNEL);   // hits at 512, 12512, 24512, 36512
    h.noteOff (15000, 68, FIGURE_CHANNEL);     // while 55 sounds
    h.runUntil (beatsToSamples (4.0));

    const auto ons = onChannel (h.noteOns(), FIGURE_CHANNEL);
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[1].note(), 55);

    const auto offs = onChannel (h.noteOffs(), FIGURE_CHANNEL);
    ASSERT_EQ (offs.size(), 2u);
    EXPECT_EQ (offs[1].note(), 55);
    EXPECT_EQ (offs[1].time, 15000);
    EXPECT_TRUE (channelIsSilent (h, FIGURE_CHANNEL));
    EXPECT_TRUE (Access::figures (h.processor).empty());
}

TEST (Figures, ReleaseDropsTheNotesAfterItAtEveryBlockSize)
{
    // G sharp over C E G: 48 at the start, 55 half a beat (12,000 samples) later. The key comes up
    // a third of a beat in: 48 ends there and 55 never sounds, also when one block holds both.
    for (const int blockSize : { 1, 512, 4096, 16384 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        EngineHarness h (48000.0, blockSize);
        holdChord (h, { 48, 52, 55 });
        h.noteOn (300, 68, 100, FIGURE_CHANNEL);
        const int64_t figureStart = nextBlockStart (h, 300);
        const int64_t released = figureStart + 8000;
        h.noteOff (released, 68, FIGURE_CHANNEL);
        h.runUntil (figureStart + beatsToSamples (3.0));

        const auto ons = onChannel (h.noteOns(), FIGURE_CHANNEL);
        ASSERT_EQ (ons.size(), 1u);
        EXPECT_EQ (std::make_tuple (ons[0].time, ons[0].note()), std::make_tuple (figureStart, 48));
        const auto offs = onChannel (h.noteOffs(), FIGURE_CHANNEL);
        ASSERT_EQ (offs.size(), 1u);
        EXPECT_EQ (std::make_tuple (offs[0].time, offs[0].note()), std::make_tuple (released, 48));
    }
}

// A figure plays the chord's own notes on the chord's channel. The chord's key comes up just before
// the last stab, in the block that also holds the stab's end: the stab is then the last holder of
// its notes, and their note-offs must go out after it, whatever the block size.
TEST (Figures, StabAfterTheChordsReleaseInTheSameBlockEnds)
{
    for (const int blockSize : { 1, 512, 4096 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        EngineHarness h (48000.0, blockSize);
        h.playHead.bpm = 480.0;   // 6,000 samples a beat: stabs at 0, 4500, 9000 and 10,500
        holdChord (h, { 48, 52, 55 });
        h.noteOn (300, 70, 100, CHORD_CHANNEL);
        const int64_t figureStart = nextBlockStart (h, 300);
        h.noteOff (figureStart + 10300, CHORD_KEY, CHORD_CHANNEL);
        h.noteOff (figureStart + 20000, 70, CHORD_CHANNEL);
        h.runUntil (figureStart + 30000);

        EXPECT_TRUE (h.soundingNotes().empty());
        EXPECT_EQ (onChannel (h.noteOns(), CHORD_CHANNEL).size(), 3u + 4u * 3u);
    }
}

TEST (Figures, AtMostSixteenRunAtOnce)
{
    EngineHarness h (48000.0, 512);
    holdChord (h, { 48, 52, 55 });

    std::vector<int> blackKeys;
    for (int k = 61; blackKeys.size() < 18; ++k)
        if (const int pc = k % 12; pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10)
            blackKeys.push_back (k);

    // 17 keys in one block, each on its own channel where one is free: the 17th starts nothing.
    for (int i = 0; i < 17; ++i)
        h.noteOn (300, blackKeys[(size_t) i], 100, 2 + i % 15);
    h.runBlock();
    auto& figures = Access::figures (h.processor);
    ASSERT_EQ (figures.size(), 16);
    for (const auto& f : figures)
        EXPECT_NE (f.trigger, blackKeys[16]);

    // A released key makes room at once for a new press in the same block.
    h.noteOff (600, blackKeys[0], 2);
    h.noteOn (700, blackKeys[17], 100, 2);
    h.runBlock();
    ASSERT_EQ (figures.size(), 16);
    EXPECT_EQ (figures.back().trigger, blackKeys[17]);

    // The 17th key's release finds no figure and sends nothing (no figure has anything due then).
    h.runUntil (1536);
    h.clearOutput();
    h.noteOff (2000, blackKeys[16], 2 + 16 % 15);
    h.runBlock();
    EXPECT_TRUE (h.output.empty());

    // Once they have played out, every channel is silent again but the chord's.
    h.runUntil (beatsToSamples (3.0));
    EXPECT_TRUE (figures.empty());
    for (int channel = 2; channel <= 16; ++channel)
        EXPECT_TRUE (channelIsSilent (h, channel)) << "channel " << channel;
}

TEST (Figures, ShareNotesWithTheChordWithoutCuttingIt)
{
    // The figure plays the held chord's own notes on the chord's channel: the chord keeps sounding
    // until its own key is released.
    EngineHarness h (48000.0, 512);
    holdChord (h, { 48, 52, 55 });
    h.noteOn (300, 70, 100, CHORD_CHANNEL);   // stabs of the whole chord
    h.runUntil (beatsToSamples (2.5));
    EXPECT_EQ (h.soundingNotes().size(), 3u);

    h.noteOff (h.now() + 10, CHORD_KEY, CHORD_CHANNEL);
    h.runBlock();
    EXPECT_TRUE (h.soundingNotes().empty());
}

TEST (Figures, AllNotesOffEndsThemAll)
{
    EngineHarness h (48000.0, 512);
    holdChord (h, { 48, 52, 55 });
    h.noteOn (300, 61, 100, FIGURE_CHANNEL);
    h.noteOn (300, 66, 100, FIGURE_CHANNEL + 1);
    h.controller (5000, 123);
    h.runUntil (beatsToSamples (3.0));

    EXPECT_TRUE (Access::figures (h.processor).empty());
    EXPECT_TRUE (h.soundingNotes().empty());
    for (const auto& e : h.noteOns())
        EXPECT_LT (e.time, 5000);
}
