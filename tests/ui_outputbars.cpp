// The output bars: one bar per output note 48..83, full height while the note sounds.
#include "support/GuiTestSupport.h"
#include "ui/kit/OutputBars.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour background { 0xff1e1520 };

od::NoteMask maskOf (std::initializer_list<int> notes)
{
    od::NoteMask mask {};
    for (int note : notes)
        mask[(std::size_t) (note >> 6)] |= uint64_t (1) << (note & 63);
    return mask;
}

// The editor's bars: 672 x 40 give bars 16.28 px wide over an area 28 px high.
struct BarsFixture : ::testing::Test
{
    BarsFixture() { bars.setSize (672, 40); }

    static constexpr float barWidth = (672.0f - 16.0f - 70.0f) / 36.0f;
    static int centreOf (int bar) { return (int) (8.0f + (float) bar * (barWidth + 2.0f) + barWidth / 2.0f); }

    // Rows of a bar's centre column in a colour, inside the rim.
    static int rowsIn (const juce::Image& image, int bar, juce::Colour colour)
    {
        int rows = 0;
        for (int y = 2; y < image.getHeight() - 2; ++y)
            rows += gui::closeColours (image.getPixelAt (centreOf (bar), y), colour, 4) ? 1 : 0;
        return rows;
    }

    OutputBars bars;
};
}   // namespace

TEST_F (BarsFixture, SoundingNotesStandAtFullHeightTheOthersAtALowerGrey)
{
    // 47 and 84 lie outside the bars; 63 and 64 straddle the mask's two words.
    bars.activeNotes = maskOf ({ 47, 48, 60, 63, 64, 83, 84 });
    bars.accent = od::pink;
    const auto image = gui::writeSnapshot (bars, "outputbars-notes");

    const auto idleBar = background.overlaidWith (od::ink (0x0f));
    for (int bar = 0; bar < 36; ++bar)
    {
        SCOPED_TRACE (bar);
        const bool sounding = bar == 0 || bar == 12 || bar == 15 || bar == 16 || bar == 35;
        if (sounding)
        {
            EXPECT_EQ (rowsIn (image, bar, od::pink), 28);   // y 6 to 34, the whole area
            EXPECT_EQ (rowsIn (image, bar, idleBar), 0);
        }
        else
        {
            EXPECT_NEAR (rowsIn (image, bar, idleBar), 0.38 * 28, 1.0);   // standing on y 34
            EXPECT_TRUE (gui::closeColours (image.getPixelAt (centreOf (bar), 33), idleBar));
            EXPECT_TRUE (gui::closeColours (image.getPixelAt (centreOf (bar), 12), background));
        }
    }

    // A glow in the accent at a third of its strength rims a sounding bar.
    const int left = (int) (8.0f + 12.0f * (barWidth + 2.0f));
    EXPECT_TRUE (gui::closeColours (image.getPixelAt (left - 1, 20), background.overlaidWith (od::pink.withAlpha ((juce::uint8) 0x59)), 4));
}

TEST_F (BarsFixture, IdleBarsAllStandLowInGrey)
{
    const auto image = gui::writeSnapshot (bars, "outputbars-idle");
    for (int bar : { 0, 17, 35 })
        EXPECT_NEAR (rowsIn (image, bar, background.overlaidWith (od::ink (0x0f))), 0.38 * 28, 1.0) << bar;

    EXPECT_TRUE (gui::closeColours (image.getPixelAt (336, 3), background));
    EXPECT_TRUE (gui::closeColours (image.getPixelAt (336, 0), background.overlaidWith (od::ink (0x0f))));   // the rim
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);                                                       // outside the rounded corner
}

TEST_F (BarsFixture, UnderEightySixPixelsNoBarIsPainted)
{
    bars.activeNotes = maskOf ({ 48, 60, 83 });
    bars.accent = od::pink;
    bars.setSize (85, 40);
    const auto image = gui::render (bars);

    // Inside the rim there is only the background: no bar, no glow.
    for (int y = 2; y < 38; ++y)
        for (int x = 12; x < 73; ++x)
            ASSERT_TRUE (gui::closeColours (image.getPixelAt (x, y), background, 1)) << x << "," << y;
}

TEST_F (BarsFixture, TinySizesPaintWithoutAssertions)
{
    bars.activeNotes = maskOf ({ 48, 60, 83 });
    for (auto [w, h] : { std::pair { 0, 40 }, { 1, 1 }, { 86, 40 }, { 87, 3 }, { 672, 0 }, { 20, 11 } })
        gui::paintAtSize (bars, w, h);
}
