// The window's own surface: the format badge, the blurred ring cloud, the melody panel and its
// status line, the drop overlay above the children, and snapshots of the whole window in both views.
#include "support/EditorTestAccess.h"
#include "support/EngineHarness.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

using A = EditorTestAccess;

namespace
{
// A processor past its first run, so the window shows the instrument, not the welcome screen.
struct PaintingTest : ::testing::Test
{
    PaintingTest() { harness.processor.onboardingSeen = true; }

    SonvexAudioProcessor& processor() { return harness.processor; }

    // Plays pad i's chord through the engine and keeps it held, as a press on the pad does.
    void holdPad (int pad)
    {
        harness.processor.injectNoteOn (harness.processor.getPadTriggerNote (pad), 0.8f);
        harness.runBlock();
    }

    EngineHarness harness;
};

// The orbit view, as a click on the ORBIT tab shows it.
void showOrbitView (SonvexAudioProcessorEditor& e)
{
    A::modeTabs (e).onChange (2);
}

// Pixels of an area (design units at scale 1) within a tolerance of a colour.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (gui::closeColours (image.getPixelAt (x, y), colour, tolerance))
                ++count;
    return count;
}

const juce::Rectangle<int> statusLine { 571, 477, 400, 14 };
} // namespace

TEST (EditorPainting, TheBadgeNamesTheFormatThePlugInRunsIn)
{
    const std::pair<juce::AudioProcessor::WrapperType, const char*> cases[] {
        { juce::AudioProcessor::wrapperType_VST3, "VST3" },
        { juce::AudioProcessor::wrapperType_AudioUnit, "AU" },
        { juce::AudioProcessor::wrapperType_Standalone, "APP" },
        { juce::AudioProcessor::wrapperType_LV2, "LV2" },
        { juce::AudioProcessor::wrapperType_Undefined, "VST3 \xC2\xB7 AU" },
    };

    for (const auto& [type, text] : cases)
    {
        const ScopedWrapperType wrapper (type);
        SonvexAudioProcessor processor;
        processor.onboardingSeen = true;
        SonvexAudioProcessorEditor editor (processor);

        EXPECT_EQ (A::badgeText (editor), od::utf8 (text)) << "wrapper type " << (int) type;
        gui::writeImage (gui::render (editor, 2.0f).getClippedImage ({ 1800, 16, 200, 80 }),
                         "editor-badge-" + A::badgeText (editor).retainCharacters ("AUVSTLP23"));
    }
}

TEST (EditorPainting, TheRingCloudIsBlurredNotSmeared)
{
    // One opaque dot: a true blur spreads it evenly in every direction.
    juce::Image image (juce::Image::ARGB, 15, 15, true);
    image.setPixelAt (7, 7, juce::Colours::white);
    A::blurNoiseRings (image);

    EXPECT_LT (image.getPixelAt (7, 7).getAlpha(), 255);
    for (const auto& [a, b] : { std::pair { juce::Point (6, 7), juce::Point (8, 7) }, { { 7, 5 }, { 7, 9 } },
                                { { 5, 5 }, { 9, 9 } }, { { 4, 8 }, { 10, 6 } } })
    {
        EXPECT_GT (image.getPixelAt (a.x, a.y).getAlpha(), 0);
        EXPECT_TRUE (gui::closeColours (image.getPixelAt (a.x, a.y), image.getPixelAt (b.x, b.y), 1))
            << a.toString() << " against " << b.toString();
    }
}

TEST_F (PaintingTest, TheRingCloudAndTitleAreBuiltOnceForEverySize)
{
    SonvexAudioProcessorEditor editor (processor());
    gui::render (editor);
    const auto rings = A::noiseRingsImage (editor);
    const auto title = A::titlePath (editor);
    ASSERT_TRUE (rings.isValid());
    EXPECT_EQ (rings.getWidth(), 760);

    // The rings fade out before the edge: the border the blur leaves alone is empty.
    int borderPixelsShown = 0;
    for (int i = 0; i < 760; ++i)
        for (int d = 0; d < 3; ++d)
            for (const auto p : { juce::Point (i, d), juce::Point (i, 759 - d), juce::Point (d, i), juce::Point (759 - d, i) })
                borderPixelsShown += rings.getPixelAt (p.x, p.y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (borderPixelsShown, 0);
    ASSERT_FALSE (title.isEmpty());

    // The title sits right of the logo, inside the header.
    const auto titleBounds = title.getBounds();
    EXPECT_GT (titleBounds.getX(), 95.0f);
    EXPECT_LT (titleBounds.getBottom(), 55.0f);

    editor.setSize (650, 502);
    gui::render (editor);
    EXPECT_TRUE (A::noiseRingsImage (editor) == rings);   // the same pixels, not a rebuilt image
    EXPECT_TRUE (A::titlePath (editor) == title);
}

TEST_F (PaintingTest, TheStatusLineIsGoldWhileAMessageShowsAndPinkOtherwise)
{
    SonvexAudioProcessorEditor editor (processor());
    A::setClock (editor, [] { return 1000u; });
    A::tick (editor);

    const auto hint = gui::render (editor);
    EXPECT_GT (pixelsNear (hint, statusLine, od::pink, 40), 0);
    EXPECT_EQ (pixelsNear (hint, statusLine, od::gold, 40), 0);

    A::statusText (editor) = "Preset saved";
    A::statusExpiryMs (editor) = 3000;
    A::tick (editor);
    const auto message = gui::render (editor);
    EXPECT_GT (pixelsNear (message, statusLine, od::gold, 40), 0);
    EXPECT_EQ (pixelsNear (message, statusLine, od::pink, 40), 0);
}

TEST_F (PaintingTest, TheDropOverlayCoversTheChildren)
{
    SonvexAudioProcessorEditor editor (processor());
    A::tick (editor);
    const juce::Point<int> whiteKey { 340, 650 };   // on the melody keyboard, a child

    const auto before = gui::render (editor);
    A::setDropHover (editor, true);
    const auto hovering = gui::render (editor);

    const float keyBefore = before.getPixelAt (whiteKey.x, whiteKey.y).getPerceivedBrightness();
    const float keyHovering = hovering.getPixelAt (whiteKey.x, whiteKey.y).getPerceivedBrightness();
    EXPECT_GT (keyBefore, 0.7f);
    EXPECT_LT (keyHovering, 0.6f * keyBefore);
    EXPECT_TRUE (gui::closeColours (hovering.getPixelAt (5, 386), od::gold, 40));   // the outline's left edge
}

TEST_F (PaintingTest, TheOrbitViewHasNoMelodyPanel)
{
    SonvexAudioProcessorEditor editor (processor());
    A::tick (editor);
    const juce::Point<int> panelBody { 318, 616 };   // left of the keyboard, below the orbit canvas

    const auto normal = gui::render (editor);
    showOrbitView (editor);
    const auto orbit = gui::render (editor);

    EXPECT_TRUE (gui::closeColours (normal.getPixelAt (panelBody.x, panelBody.y), juce::Colour (0xff241a23), 6));
    EXPECT_FALSE (gui::closeColours (orbit.getPixelAt (panelBody.x, panelBody.y), juce::Colour (0xff241a23), 6));
    EXPECT_EQ (pixelsNear (orbit, statusLine, od::pink, 40), 0);
}

TEST_F (PaintingTest, SnapshotsOfTheWholeWindow)
{
    SonvexAudioProcessorEditor editor (processor());
    A::setClock (editor, [] { return 1000u; });
    A::tick (editor);
    gui::writeSnapshot (editor, "editor-normal");

    holdPad (2);
    A::tick (editor);
    A::statusText (editor) = "Saved as My Progression";
    A::statusExpiryMs (editor) = 3500;
    A::tick (editor);
    gui::writeSnapshot (editor, "editor-normal-chord-status");

    A::setDropHover (editor, true);
    gui::writeSnapshot (editor, "editor-drop-overlay");
    A::setDropHover (editor, false);

    showOrbitView (editor);
    A::orbitCanvas (editor).selected = 0;
    A::orbitCanvas (editor).onChange();
    A::tick (editor);
    gui::writeSnapshot (editor, "editor-orbit");

    editor.setSize (650, 502);
    gui::writeSnapshot (editor, "editor-orbit-650");
    editor.setSize (2000, 1544);
    gui::writeSnapshot (editor, "editor-orbit-2000");
}

TEST (EditorPainting, SnapshotOfTheFirstRun)
{
    SonvexAudioProcessor processor;
    SonvexAudioProcessorEditor editor (processor);
    A::tick (editor);
    gui::writeSnapshot (editor, "editor-first-run");
}
