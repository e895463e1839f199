// The window's own surface: the format badge, the blurred ring cloud, the melody panel and its
// status line, the drop overlay above the children, snapshots of the whole window in both views
// against references, frames that repaint only what moves, and a window that cannot be seen.
#include "support/EditorTestAccess.h"
#include "support/EngineHarness.h"
#include "support/GuiTestSupport.h"
#include "support/RepaintAreas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

    // Windows of one size share their surface's image: each format still shows its own badge.
    std::vector<juce::Image> badges;
    for (const auto& [type, text] : cases)
    {
        const ScopedWrapperType wrapper (type);
        SonvexAudioProcessor processor;
        processor.onboardingSeen = true;
        SonvexAudioProcessorEditor editor (processor);

        EXPECT_EQ (A::badgeText (editor), od::utf8 (text)) << "wrapper type " << (int) type;
        const auto badge = gui::render (editor, 2.0f).getClippedImage ({ 1800, 16, 200, 80 }).createCopy();
        gui::writeImage (badge, "editor-badge-" + A::badgeText (editor).retainCharacters ("AUVSTLP23"));
        for (const auto& other : badges)
            EXPECT_FALSE (gui::sameImages (badge, other)) << "wrapper type " << (int) type;
        badges.push_back (badge);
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

TEST_F (PaintingTest, TheRingCloudFadesBeforeItsEdgeAndTheTitleSitsInTheHeader)
{
    SonvexAudioProcessorEditor editor (processor());
    gui::render (editor);
    const auto rings = A::noiseRings();
    const auto title = A::titlePath();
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

namespace
{
// The window's picture against a reference taken before its painting was last reworked. A
// reference keeps the mean of each (width / 100)-pixel square, so it stays small and still shows a
// missing line or a moved shape; the full picture goes into the build tree's snapshots.
// MELVARO_RECORD_PICTURES=1 writes the references instead.
struct PictureCase
{
    const char* name;
    int width;
    bool firstRun;
    std::function<void (SonvexAudioProcessorEditor&, EngineHarness&)> setUp;
    int height = 0;   // 0: the design's shape
    float desktopScale = 1.0f;
};

juce::Image blockMeans (const juce::Image& image, int block)
{
    juce::Image means (juce::Image::ARGB, image.getWidth() / block, image.getHeight() / block, false);
    for (int by = 0; by < means.getHeight(); ++by)
        for (int bx = 0; bx < means.getWidth(); ++bx)
        {
            int sum[4] {};
            for (int y = by * block; y < (by + 1) * block; ++y)
                for (int x = bx * block; x < (bx + 1) * block; ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    sum[0] += c.getAlpha();
                    sum[1] += c.getRed();
                    sum[2] += c.getGreen();
                    sum[3] += c.getBlue();
                }
            auto mean = [&] (int i) { return (juce::uint8) ((sum[i] + block * block / 2) / (block * block)); };
            means.setPixelAt (bx, by, juce::Colour (mean (1), mean (2), mean (3), mean (0)));
        }
    return means;
}

juce::File referencePicture (const juce::String& name)
{
    return juce::File (MELVARO_SOURCE_DIR).getChildFile ("tests/fixtures/pictures/" + name + ".png");
}

// A chord played through the engine and the readout's animation a few frames on.
void playChordAndAnimate (SonvexAudioProcessorEditor& e, EngineHarness& harness)
{
    harness.processor.injectNoteOn (harness.processor.getPadTriggerNote (2), 0.8f);
    harness.runBlock();
    A::tick (e);
    gui::tick (A::readout (e), 7);
}

// Four planets on the orbit, one selected and one flashing three frames after it played.
void orbitWithPlanets (SonvexAudioProcessorEditor& e, EngineHarness& harness)
{
    Orbital::Planets planets;
    for (int i = 0; i < 4; ++i)
        planets[(size_t) i] = { true, i * 2, i + 1, 0.2f * (float) i, 0.5f + 0.15f * (float) i, 0 };
    harness.processor.commitPlanets (planets);
    harness.processor.orbitPosition = 1.37;
    showOrbitView (e);
    auto& canvas = A::orbitCanvas (e);
    gui::tick (canvas);
    harness.processor.planetHitCounts[1].fetch_add (1);
    gui::tick (canvas, 3);
    canvas.selected = 2;
    canvas.onChange();
    A::tick (e);
}
}   // namespace

TEST (EditorPainting, ThePictureMatchesTheReferences)
{
    const bool record = juce::SystemStats::getEnvironmentVariable ("MELVARO_RECORD_PICTURES", {}) == "1";
    const auto none = [] (SonvexAudioProcessorEditor&, EngineHarness&) {};
    const auto normal = [] (SonvexAudioProcessorEditor& e, EngineHarness& h) { playChordAndAnimate (e, h); };
    const auto orbit = [] (SonvexAudioProcessorEditor& e, EngineHarness& h) { orbitWithPlanets (e, h); };
    const auto emptyFrozenOrbit = [] (SonvexAudioProcessorEditor& e, EngineHarness& h) {
        h.processor.setOrbitFrozen (true);
        showOrbitView (e);
        A::tick (e);
    };
    const auto presets = [] (SonvexAudioProcessorEditor& e, EngineHarness&) {
        gui::click (A::presetButton (e), {});
        A::tick (e);
    };
    const auto chordEditor = [] (SonvexAudioProcessorEditor& e, EngineHarness&) {
        A::pads (e)[1].onEdit();
        A::tick (e);
    };
    const auto dropOverlay = [] (SonvexAudioProcessorEditor& e, EngineHarness& h) {
        playChordAndAnimate (e, h);
        A::setDropHover (e, true);
    };
    const auto readoutAtRest = [] (SonvexAudioProcessorEditor& e, EngineHarness& h) {
        playChordAndAnimate (e, h);
        gui::tick (A::readout (e), 80);   // the chord's energy spent, its ripple gone
    };

    // clang-format off
    const PictureCase cases[] {
        { "normal-1000",             1000, false, normal },
        { "normal-2000",             2000, false, normal },
        { "orbit-1000",              1000, false, orbit },
        { "orbit-2000",              2000, false, orbit },
        { "orbit-empty-frozen-1000", 1000, false, emptyFrozenOrbit },
        { "presets-1000",            1000, false, presets },
        { "presets-2000",            2000, false, presets },
        { "chord-editor-1000",       1000, false, chordEditor },
        { "chord-editor-2000",       2000, false, chordEditor },
        { "drop-overlay-1000",       1000, false, dropOverlay },
        { "drop-overlay-2000",       2000, false, dropOverlay },
        { "readout-at-rest-1000",    1000, false, readoutAtRest },
        { "readout-at-rest-2000",    2000, false, readoutAtRest },
        { "first-run-1000",          1000, true,  none },
        { "first-run-2000",          2000, true,  none },
        // Another shape at a desktop scale of 1.25: the design centred between bands, between pixels.
        { "normal-1100x700-at-1.25",          1100, false, normal,        700, 1.25f },
        { "orbit-1100x700-at-1.25",           1100, false, orbit,         700, 1.25f },
        { "readout-at-rest-1100x700-at-1.25", 1100, false, readoutAtRest, 700, 1.25f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        EngineHarness harness;
        harness.processor.onboardingSeen = ! c.firstRun;
        SonvexAudioProcessorEditor editor (harness.processor);
        A::setClock (editor, [] { return 1000u; });
        editor.setSize (c.width, c.height > 0 ? c.height : c.width * 772 / 1000);
        A::tick (editor);
        c.setUp (editor, harness);

        const auto picture = gui::writeSnapshot (editor, juce::String ("picture-") + c.name, c.desktopScale);
        const auto means = blockMeans (picture, picture.getWidth() / 100);
        const auto file = referencePicture (c.name);
        if (record)
        {
            file.getParentDirectory().createDirectory();
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (means, out);
            continue;
        }

        const auto reference = juce::ImageFileFormat::loadFrom (file);
        ASSERT_EQ (reference.getBounds(), means.getBounds()) << c.name;
        int differing = 0;
        for (int y = 0; y < means.getHeight(); ++y)
            for (int x = 0; x < means.getWidth(); ++x)
                if (! gui::closeColours (means.getPixelAt (x, y), reference.getPixelAt (x, y), 2))
                    ++differing;
        EXPECT_EQ (differing, 0) << c.name;
    }
}

// Frame by frame, the readout and the orbit view repaint only what their animation changes; the
// picture those small repaints leave is the picture of a whole repaint: in windows of the design's
// shape, and in one of another shape at a desktop scale of 1.25, where the readout and the orbit
// canvas fall between pixels.
TEST_F (PaintingTest, AnimationFramesRepaintOnlyWhatChangesYetLeaveTheWholePicture)
{
    struct Window
    {
        int width, height;
        float desktopScale;
    };
    for (const auto& window : { Window { 1000, 772, 1.0f }, Window { 2000, 1544, 1.0f }, Window { 1100, 700, 1.25f } })
    {
        const auto name = juce::String (window.width) + " x " + juce::String (window.height) + " at "
                          + juce::String (window.desktopScale);
        EngineHarness h;
        h.processor.onboardingSeen = true;
        SonvexAudioProcessorEditor editor (h.processor);
        editor.setSize (window.width, window.height);
        editor.setVisible (true);
        A::tick (editor);
        auto picture = gui::render (editor, window.desktopScale);
        auto* painter = new RepaintAreas (editor, window.desktopScale);
        editor.setCachedComponentImage (painter);
        const float pixelsPerUnit = std::sqrt (A::designTransform (editor).getDeterminant()) * window.desktopScale;
        const auto pixelsOf = [pixelsPerUnit] (const juce::Component& c) {
            return (int) ((float) c.getWidth() * pixelsPerUnit * (float) c.getHeight() * pixelsPerUnit);
        };

        // The readout: a chord arrives, its ripple spreads and fades, the rings keep pulsing.
        h.processor.injectNoteOn (h.processor.getPadTriggerNote (3), 0.8f);
        h.runBlock();
        A::tick (editor);
        painter->paintInto (picture);
        const int readoutPixels = pixelsOf (A::readout (editor));
        for (int frame = 0; frame < 60; ++frame)
        {
            gui::tick (A::readout (editor));
            const int painted = painter->paintInto (picture);
            if (frame >= 40)   // the ripple gone: only the rings, blob and glow move
            {
                EXPECT_LT (painted, readoutPixels / 2) << name << " frame " << frame;
            }
        }
        EXPECT_EQ (gui::countDifferingPixels (picture, gui::render (editor, window.desktopScale), 1), 0) << name;

        // The orbit view: four planets moving, one of them flashing, none of them far from the last frame.
        Orbital::Planets planets;
        for (int i = 0; i < 4; ++i)
            planets[(size_t) i] = { true, i, i + 2, 0.25f * (float) i, 0.9f, 0 };
        h.processor.commitPlanets (planets);
        showOrbitView (editor);
        auto& canvas = A::orbitCanvas (editor);
        gui::tick (canvas);
        painter->paintInto (picture);
        for (int frame = 0; frame < 40; ++frame)
        {
            h.processor.orbitPosition = h.processor.orbitPosition.load() + 0.04;
            if (frame == 5)
                h.processor.planetHitCounts[2].fetch_add (1);
            gui::tick (canvas);
            const int painted = painter->paintInto (picture);
            EXPECT_LT (painted, pixelsOf (canvas) / 4) << name << " frame " << frame;
        }
        EXPECT_EQ (gui::countDifferingPixels (picture, gui::render (editor, window.desktopScale), 1), 0) << name;

        editor.setCachedComponentImage (nullptr);
    }
}

// Hidden, minimised or unmapped, the window paints nothing, not even a chord arriving; shown again,
// it is painted whole and animates.
TEST_F (PaintingTest, AWindowThatCannotBeSeenPaintsNothingUntilShownAgain)
{
    for (const bool orbit : { false, true })
    {
        SonvexAudioProcessorEditor editor (processor());
        bool showing = true;
        A::setWindowShowing (editor, [&showing] { return showing; });
        if (orbit)
            showOrbitView (editor);
        A::tick (editor);
        gui::RepaintCounter repaints (editor);
        auto animating = [&] {
            return ((juce::Timer&) A::readout (editor)).isTimerRunning()
                   || ((juce::Timer&) A::orbitCanvas (editor)).isTimerRunning();
        };
        ASSERT_TRUE (animating());

        // The window asks every tenth tick whether it can be seen.
        auto tickUntil = [&] (bool animated) {
            for (int i = 0; i < 10 && animating() != animated; ++i)
                A::tick (editor);
            return animating() == animated;
        };

        showing = false;
        ASSERT_TRUE (tickUntil (false)) << orbit;
        holdPad (4);
        repaints.reset();
        for (int i = 0; i < 5; ++i)
            A::tick (editor);
        EXPECT_EQ (repaints.count(), 0) << orbit;

        showing = true;
        ASSERT_TRUE (tickUntil (true)) << orbit;
        EXPECT_GT (repaints.count(), 0) << orbit;
        EXPECT_TRUE (A::readout (editor).hasChord) << orbit;
        harness.processor.injectNoteOff (harness.processor.getPadTriggerNote (4));
        harness.runBlock();
    }
}
