// The chord readout: its animation tick by tick and what it shows fresh and with a chord.
#include "support/GuiTestSupport.h"
#include "ui/kit/BraskReadout.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (BraskReadout, ItsTimerRunsFromConstructionHiddenOrNot)
{
    BraskReadout readout;
    EXPECT_FALSE (readout.isVisible());
    auto& timer = (juce::Timer&) readout;
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 33);
}

TEST (BraskReadout, EachTickAdvancesThePhaseAndDecaysTheEnergy)
{
    BraskReadout readout;
    readout.energy = 1.4f;   // the most a run of chords gives

    float expected = 1.4f;
    for (int tick = 1; tick <= 60; ++tick)
    {
        gui::tick (readout);
        expected *= 0.91f;
        ASSERT_FLOAT_EQ (readout.energy, expected) << tick;
        ASSERT_NEAR (readout.phase, 0.06f * (float) tick, 1.0e-4f) << tick;
        // About 1.75 s after a chord the pulse has died away.
        ASSERT_EQ (readout.energy < 0.01f, tick >= 53) << tick;
    }
}

TEST (BraskReadout, ARippleGrowsAndFadesUntilItsThirtySeventhTick)
{
    BraskReadout readout;
    readout.ripples.push_back ({ 8.0f, 0.9f, od::pink });

    for (int tick = 1; tick <= 36; ++tick)
    {
        gui::tick (readout);
        ASSERT_EQ (readout.ripples.size(), 1u) << tick;
        EXPECT_NEAR (readout.ripples[0].radius, 8.0f + 6.8f * (float) tick, 1.0e-3f) << tick;
        EXPECT_NEAR (readout.ripples[0].alpha, 0.9f * std::pow (0.91f, (float) tick), 1.0e-5f) << tick;
        EXPECT_EQ (readout.ripples[0].colour, od::pink);
    }
    gui::tick (readout);
    EXPECT_TRUE (readout.ripples.empty());
}

TEST (BraskReadout, FadedRipplesLeaveAndTheRestKeepTheirOrder)
{
    BraskReadout readout;
    readout.ripples = { { 100.0f, 0.9f, od::PAD_COLOURS[0] },
                        { 90.0f, 0.032f, od::PAD_COLOURS[1] },   // 0.029 after one tick: gone
                        { 80.0f, 0.033f, od::PAD_COLOURS[2] },   // 0.030 after one tick: stays
                        { 8.0f, 0.5f, od::PAD_COLOURS[3] } };
    gui::tick (readout);

    ASSERT_EQ (readout.ripples.size(), 3u);
    EXPECT_EQ (readout.ripples[0].colour, od::PAD_COLOURS[0]);
    EXPECT_EQ (readout.ripples[1].colour, od::PAD_COLOURS[2]);
    EXPECT_EQ (readout.ripples[2].colour, od::PAD_COLOURS[3]);
    EXPECT_FLOAT_EQ (readout.ripples[2].radius, 14.8f);
}

//==================================================================================================
// Painting

namespace
{
// The editor's readout: 672 x 172, so the pulse is centred at (201.6, 86) and sized 106.64.
struct ReadoutFixture : ::testing::Test
{
    ReadoutFixture() { readout.setSize (672, 172); }

    void showChord (const juce::String& name)
    {
        readout.chordName = name;
        readout.subtitle = "IV";
        readout.noteNames = { "F", "A", "C", "E" };
        readout.accent = od::pink;
        readout.keyScale = "C Major";
        readout.hasChord = true;
    }

    BraskReadout readout;
};

bool isWhite (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; }
bool isGold (juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 100 && c.getBlue() < 120; }

// The leftmost and rightmost columns with a pixel of a kind between two rows (-1 when none).
template <typename Kind>
std::pair<int, int> columnsOf (const juce::Image& image, int top, int bottom, Kind kind)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = top; y < bottom; ++y)
            if (kind (image.getPixelAt (x, y)))
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return { first, last };
}

constexpr int nameTop = 47, nameBottom = 105, subtitleTop = 74, subtitleBottom = 94;
}   // namespace

TEST_F (ReadoutFixture, FreshItAsksForAPadAndShowsNoChord)
{
    readout.chordName = "Am";   // not shown until hasChord is set
    const auto image = gui::writeSnapshot (readout, "readout-fresh");

    EXPECT_EQ (columnsOf (image, nameTop, nameBottom, isWhite).first, -1);
    const int subtitleStart = columnsOf (image, subtitleTop, subtitleBottom, isGold).first;
    EXPECT_GE (subtitleStart, 39);
    EXPECT_LE (subtitleStart, 42);

    EXPECT_TRUE (gui::closeColours (image.getPixelAt (600, 150), juce::Colour (0xff0a0b11)));   // the rim of the glow
    EXPECT_TRUE (gui::closeColours (image.getPixelAt (336, 0), juce::Colour (0xff0a0b11).overlaidWith (od::ink (0x0f))));
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);   // outside the rounded corners
    EXPECT_EQ (image.getPixelAt (670, 170).getAlpha(), 0);
}

TEST_F (ReadoutFixture, TheSubtitleFollowsTheChordNameByFourteenPixels)
{
    std::vector<int> gaps;
    for (auto name : { "C", "Cmaj7#11" })
    {
        showChord (name);
        readout.keyScale = {};   // its white text shares the name's rows
        const auto image = gui::render (readout);
        const auto nameColumns = columnsOf (image, nameTop, nameBottom, isWhite);
        const auto subtitleColumns = columnsOf (image, subtitleTop, subtitleBottom, isGold);
        SCOPED_TRACE (name);
        EXPECT_GE (nameColumns.first, 25);
        EXPECT_LE (nameColumns.first, 29);
        gaps.push_back (subtitleColumns.first - nameColumns.second);
    }

    // The letters' own margins aside, the gap does not depend on the name.
    EXPECT_NEAR (gaps[0], gaps[1], 2);
    EXPECT_GE (gaps[0], 13);
    EXPECT_LE (gaps[0], 20);
}

TEST_F (ReadoutFixture, AChordShowsItsNotesRipplesAndPulse)
{
    const auto fresh = gui::render (readout);

    showChord ("Fmaj7");
    readout.energy = 1.4f;
    readout.ripples = { { 60.0f, 0.5f, od::PAD_COLOURS[3] }, { 150.0f, 0.9f, od::pink } };
    const auto image = gui::writeSnapshot (readout, "readout-chord");

    // The first note chip, left of its letter: ink over the background.
    EXPECT_TRUE (gui::closeColours (image.getPixelAt (29, 143), fresh.getPixelAt (29, 143).overlaidWith (od::ink (0x0f)), 2));
    // Four chips, 6 px apart: each mono letter is as wide as the others.
    const auto chips = columnsOf (image, 135, 150, [] (juce::Colour c) { return c.getBlue() > 150; });
    const int chipStep = (chips.second - chips.first) / 3;
    EXPECT_GT (chipStep, 22);
    EXPECT_LT (chipStep, 36);

    // The newest ripple, 150 px right of the centre, in its colour at 0.9 x 0.55.
    EXPECT_TRUE (gui::closeColours (image.getPixelAt (351, 86), fresh.getPixelAt (351, 86).overlaidWith (od::pink.withAlpha (0.495f)), 6));
    EXPECT_TRUE (gui::closeColours (image.getPixelAt (341, 86), fresh.getPixelAt (341, 86), 2));

    // The core glows in the accent, stronger with the energy.
    const auto core = image.getPixelAt (201, 86), freshCore = fresh.getPixelAt (201, 86);
    EXPECT_GT (core.getRed() - core.getGreen(), freshCore.getRed() - freshCore.getGreen() + 40);
}

TEST_F (ReadoutFixture, AKeyScaleTooLongForItsBoxEndsInAnEllipsis)
{
    // The column right of the pulse: x 426..646 at this width, the text's rows 72..96.
    constexpr int left = 672 - 246, right = left + 220, top = 72, bottom = 96;
    auto isInk = [] (juce::Colour c) { return c.getRed() > 120 && c.getGreen() > 120 && c.getBlue() > 120; };

    struct Case
    {
        const char* keyScale;
        bool cut;
    };
    const Case cases[] {
        { "C Major", false },
        { "Db Phrygian", false },
        { "C# Arabic / Byzantine (Dbl Harmonic)", true },   // the longest key and scale
        { "Ab Classical Dark (Neapolitan Min)", true },
    };

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.keyScale);
        readout.keyScale = c.keyScale;
        const auto image = gui::writeSnapshot (readout, "readout-keyscale-" + juce::String (i));

        // Runs of columns holding ink, and the rows each run spans.
        struct Run
        {
            int first, last, top, bottom;
        };
        std::vector<Run> runs;
        for (int x = left - 20; x < 672; ++x)
        {
            int inkTop = -1, inkBottom = -1;
            for (int y = top; y < bottom; ++y)
                if (isInk (image.getPixelAt (x, y)))
                {
                    inkTop = inkTop < 0 ? y : inkTop;
                    inkBottom = y;
                }
            if (inkTop < 0)
                continue;
            if (! runs.empty() && runs.back().last == x - 1)
                runs.back() = { runs.back().first, x, std::min (runs.back().top, inkTop), std::max (runs.back().bottom, inkBottom) };
            else
                runs.push_back ({ x, x, inkTop, inkBottom });
        }

        ASSERT_GE (runs.size(), 3u);
        EXPECT_GE (runs.front().first, left);
        EXPECT_LE (runs.back().last, right);

        // An ellipsis: the last three marks are dots on one line, low in the text; a letter is taller.
        bool endsInDots = true;
        for (auto run = runs.end() - 3; run != runs.end(); ++run)
            endsInDots = endsInDots && run->bottom - run->top <= 4 && run->top == runs.back().top;
        EXPECT_EQ (endsInDots, c.cut);
    }
}

TEST_F (ReadoutFixture, TinySizesPaintWithoutAssertions)
{
    showChord ("Cmaj7");
    readout.energy = 1.4f;
    readout.ripples = { { 8.0f, 0.9f, od::pink }, { -20.0f, 0.9f, od::pink } };
    for (auto [w, h] : { std::pair { 0, 172 }, { 1, 1 }, { 30, 2 }, { 672, 0 }, { 246, 20 } })
        gui::paintAtSize (readout, w, h);
}
