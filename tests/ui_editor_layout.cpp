// The window's layout: every child's bounds in design units in both views and in the sidebar, the
// same at every window size under one transform that shows the whole design, and the saved width.
#include "support/EditorRig.h"
#include "support/EditorTestAccess.h"
#include "support/EngineHarness.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

using A = EditorTestAccess;
using Rect = juce::Rectangle<int>;

namespace
{
struct Placement
{
    juce::Component* child;
    Rect bounds;
    juce::String name;
};

void appendRow (std::vector<Placement>& table, juce::OwnedArray<OdChip>& chips, const juce::String& name,
                std::vector<Rect> bounds)
{
    ASSERT_EQ ((size_t) chips.size(), bounds.size()) << name;
    for (size_t i = 0; i < bounds.size(); ++i)
        table.push_back ({ chips[(int) i], bounds[i], name + " " + juce::String ((int) i) });
}

std::vector<Placement> normalView (SonvexAudioProcessorEditor& e)
{
    std::vector<Placement> table {
        { &A::sidebar (e), { 0, 56, 296, 716 }, "sidebar" },
        { &A::modeTabs (e), { 718, 12, 190, 32 }, "modeTabs" },
        { &A::readout (e), { 312, 72, 672, 172 }, "readout" },
        { &A::presetButton (e), { 312, 257, 172, 34 }, "presetButton" },
        { &A::prevPresetButton (e), { 492, 257, 34, 34 }, "prevPresetButton" },
        { &A::nextPresetButton (e), { 530, 257, 34, 34 }, "nextPresetButton" },
        { &A::dragChip (e), { 856, 257, 128, 34 }, "dragChip" },
        { &A::takeChip (e), { 720, 257, 128, 34 }, "takeChip" },
        { &A::outputBars (e), { 312, 716, 672, 40 }, "outputBars" },
        { &A::melodyKeyboard (e), { 325, 500, 646, 192 }, "melodyKeyboard" },
    };
    const int padX[] { 312, 409, 506, 603, 700, 797, 894 };
    for (int i = 0; i < 7; ++i)
        table.push_back ({ &A::pads (e)[(size_t) i], { padX[i], 304, 88, 150 }, "pad " + juce::String (i) });
    return table;
}

std::vector<Placement> orbitView (SonvexAudioProcessorEditor& e)
{
    std::vector<Placement> table {
        { &A::sidebar (e), { 0, 56, 296, 716 }, "sidebar" },
        { &A::modeTabs (e), { 718, 12, 190, 32 }, "modeTabs" },
        { &A::orbitCard (e), { 312, 72, 206, 46 }, "orbitCard" },
        { &A::freezeChip (e), { 718, 79, 86, 32 }, "freezeChip" },
        { &A::clearChip (e), { 810, 79, 64, 32 }, "clearChip" },
        { &A::addPlanetChip (e), { 880, 79, 104, 32 }, "addPlanetChip" },
        { &A::outputBars (e), { 312, 716, 672, 40 }, "outputBars" },
        { &A::planetLabel (e), { 312, 682, 86, 14 }, "planetLabel" },
        { &A::removeChip (e), { 910, 674, 74, 30 }, "removeChip" },
        { &A::orbitCanvas (e), { 312, 128, 672, 484 }, "orbitCanvas" },
        // Not part of the orbit layout: it keeps its place beneath the canvas.
        { &A::takeChip (e), { 720, 257, 128, 34 }, "takeChip" },
    };
    appendRow (table, A::orbitSpeedChips (e), "speed", { { 528, 79, 52, 32 }, { 584, 79, 52, 32 }, { 640, 79, 52, 32 } });
    appendRow (table, A::degreeChips (e), "degree",
               { { 398, 674, 30, 30 }, { 431, 674, 30, 30 }, { 464, 674, 30, 30 }, { 497, 674, 30, 30 },
                 { 530, 674, 30, 30 }, { 563, 674, 30, 30 }, { 596, 674, 30, 30 } });
    appendRow (table, A::octaveShiftChips (e), "octave", { { 636, 674, 38, 30 }, { 677, 674, 38, 30 }, { 718, 674, 38, 30 } });
    appendRow (table, A::velocityChips (e), "velocity", { { 766, 674, 40, 30 }, { 809, 674, 40, 30 }, { 852, 674, 40, 30 } });
    for (int i = 0; i < 7; ++i)
        table.push_back ({ &A::miniPads (e)[(size_t) i], { 312 + 96 * i, 622, 90, 40 }, "miniPad " + juce::String (i) });
    return table;
}

std::vector<Placement> sidebarContent (SonvexAudioProcessorEditor& e)
{
    auto& labels = A::sectionLabels (e);
    std::vector<Placement> table {
        { labels[0], { 16, 16, 264, 14 }, "KEY" },
        { labels[1], { 16, 121, 264, 14 }, "SCALE" },
        { &A::scaleCombo (e), { 16, 215, 264, 28 }, "scaleCombo" },
        { labels[2], { 16, 254, 264, 14 }, "CHORD TYPE" },
        { labels[3], { 16, 317, 264, 14 }, "VOICING" },
        { labels[4], { 16, 382, 127, 12 }, "INVERSION" },
        { labels[5], { 153, 382, 127, 12 }, "OCTAVE" },
        { &A::inversionStepper (e), { 16, 400, 127, 34 }, "inversionStepper" },
        { &A::octaveStepper (e), { 153, 400, 127, 34 }, "octaveStepper" },
        { &A::strumKnob (e), { 16, 449, 132, 102 }, "strumKnob" },
        { &A::humanizeKnob (e), { 148, 449, 132, 102 }, "humanizeKnob" },
        { &A::snapCard (e), { 16, 565, 264, 46 }, "snapCard" },
        { &A::soundCard (e), { 16, 620, 264, 46 }, "soundCard" },
        { &A::arpCard (e), { 16, 675, 264, 46 }, "arpCard" },
        { labels[6], { 16, 736, 120, 14 }, "ARP RATE" },
        { &A::arpInfoLabel (e), { 136, 736, 144, 14 }, "arpInfoLabel" },
        { labels[7], { 16, 800, 264, 14 }, "DIRECTION" },
        { labels[8], { 16, 864, 264, 14 }, "OCTAVES" },
        { &A::latchCard (e), { 16, 926, 264, 42 }, "latchCard" },
        { &A::seqCard (e), { 16, 983, 264, 46 }, "seqCard" },
        { labels[9], { 16, 1038, 264, 14 }, "PATTERN" },
        { &A::patternCombo (e), { 16, 1058, 264, 28 }, "patternCombo" },
        { labels[10], { 16, 1095, 264, 14 }, "RATE" },
    };
    std::vector<Rect> keys;
    for (int i = 0; i < 12; ++i)
        keys.push_back ({ 16 + 44 * (i % 6), i < 6 ? 36 : 73, 39, 32 });
    appendRow (table, A::keyChips (e), "key", keys);
    appendRow (table, A::scaleChips (e), "scale",
               { { 16, 141, 62, 32 }, { 83, 141, 62, 32 }, { 150, 141, 62, 32 }, { 217, 141, 62, 32 },
                 { 16, 178, 84, 32 }, { 105, 178, 84, 32 }, { 194, 178, 84, 32 } });
    const std::vector<Rect> fourAt274 { { 16, 274, 62, 32 }, { 83, 274, 62, 32 }, { 150, 274, 62, 32 }, { 217, 274, 62, 32 } };
    appendRow (table, A::chordTypeChips (e), "chordType", fourAt274);
    appendRow (table, A::voicingChips (e), "voicing", { { 16, 337, 84, 32 }, { 105, 337, 84, 32 }, { 194, 337, 84, 32 } });
    appendRow (table, A::arpRateChips (e), "arpRate",
               { { 16, 756, 62, 32 }, { 83, 756, 62, 32 }, { 150, 756, 62, 32 }, { 217, 756, 62, 32 } });
    appendRow (table, A::arpDirectionChips (e), "arpDirection",
               { { 16, 820, 62, 32 }, { 83, 820, 62, 32 }, { 150, 820, 62, 32 }, { 217, 820, 62, 32 } });
    appendRow (table, A::arpOctaveChips (e), "arpOctave", { { 16, 884, 84, 32 }, { 105, 884, 84, 32 }, { 194, 884, 84, 32 } });
    appendRow (table, A::seqRateChips (e), "seqRate", { { 16, 1115, 129, 32 }, { 150, 1115, 129, 32 } });
    return table;
}

void expectPlacements (const std::vector<Placement>& table, const juce::String& context)
{
    for (const auto& row : table)
        EXPECT_EQ (row.child->getBounds(), row.bounds) << row.name << " (" << context << ")";
}

// The width a project saved now reopens the window at: the host's save, restored elsewhere.
int savedWidth (SonvexAudioProcessor& p)
{
    const auto project = saveState (p);
    SonvexAudioProcessor reopened;
    reopened.setStateInformation (project.getData(), (int) project.getSize());
    return reopened.getSavedEditorWidth();
}

struct WidthChanges : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        if (property == juce::Identifier ("editorWidth"))
            ++count;
    }
    int count = 0;
};
} // namespace

TEST (EditorLayout, EveryChildInDesignUnitsAtEveryWidth)
{
    SonvexAudioProcessor processor;
    SonvexAudioProcessorEditor editor (processor);

    for (const int width : { 650, 1000, 1300 })
    {
        editor.setSize (width, width * 772 / 1000);
        const auto context = "width " + juce::String (width);
        const auto scale = juce::AffineTransform::scale ((float) width / 1000.0f);

        expectPlacements (normalView (editor), "normal, " + context);
        expectPlacements (sidebarContent (editor), "sidebar, " + context);

        A::modeTabs (editor).onChange (2);
        expectPlacements (orbitView (editor), "orbit, " + context);
        // The normal widgets stay where the normal view put them.
        expectPlacements (normalView (editor), "normal kept in orbit, " + context);
        A::modeTabs (editor).onChange (MODE_LIVE_SCALE);

        for (auto* child : editor.getChildren())
        {
            // The resize corner keeps its native size.
            const bool isResizeCorner = dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr;
            EXPECT_EQ (child->getTransform(), isResizeCorner ? juce::AffineTransform() : scale) << context;
        }
        EXPECT_EQ (A::onboarding (editor)->getBounds(), Rect (0, 0, 1000, 772)) << context;
        EXPECT_EQ (A::sidebarContent (editor).getBounds(), Rect (0, 0, 286, 1169)) << context;
    }
}

TEST (EditorLayout, TheSidebarScrollsVerticallyOnly)
{
    SonvexAudioProcessor processor;
    SonvexAudioProcessorEditor editor (processor);
    auto& sidebar = A::sidebar (editor);

    EXPECT_TRUE (sidebar.canScrollVertically());
    EXPECT_FALSE (sidebar.canScrollHorizontally());
    EXPECT_FALSE (sidebar.getHorizontalScrollBar().isVisible());
}

TEST (EditorLayout, At650WideTheDesignSpaceScalesDownInPixels)
{
    SonvexAudioProcessor processor;
    processor.setSavedEditorWidth (650);
    SonvexAudioProcessorEditor editor (processor);
    ASSERT_EQ (editor.getWidth(), 650);

    auto pixels = [&editor] (juce::Component& child) {
        return editor.getLocalArea (&child, child.getLocalBounds().toFloat());
    };
    const auto sidebar = pixels (A::sidebar (editor));
    EXPECT_NEAR (sidebar.getY(), 36.4f, 0.01f);
    EXPECT_NEAR (sidebar.getWidth(), 192.4f, 0.01f);
    EXPECT_NEAR (sidebar.getHeight(), 465.4f, 0.01f);
    const auto tabs = pixels (A::modeTabs (editor));
    EXPECT_NEAR (tabs.getX(), 466.7f, 0.01f);
    EXPECT_NEAR (tabs.getY(), 7.8f, 0.01f);
    EXPECT_NEAR (tabs.getWidth(), 123.5f, 0.01f);
    EXPECT_NEAR (tabs.getHeight(), 20.8f, 0.01f);
}

TEST (EditorLayout, OpensAtTheSavedWidthAndSavesItBack)
{
    struct Case
    {
        int saved, width, height;
    };
    const Case cases[] { { 0, 1000, 772 }, { 500, 650, 502 }, { 5000, 2000, 1544 }, { 1125, 1125, 868 }, { 875, 875, 676 } };

    for (const auto& c : cases)
    {
        SonvexAudioProcessor processor;
        if (c.saved != 0)
            processor.setSavedEditorWidth (c.saved);

        SonvexAudioProcessorEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), c.width) << "saved " << c.saved;
        EXPECT_EQ (editor.getHeight(), c.height) << "saved " << c.saved;
        EXPECT_EQ (savedWidth (processor), c.width) << "saved " << c.saved;
    }
}

TEST (EditorLayout, ResizesAreSavedAndTheSavedWidthIsNotWrittenAgain)
{
    SonvexAudioProcessor processor;
    processor.setSavedEditorWidth (1000);
    WidthChanges changes;
    processor.parameterTree.state.addListener (&changes);

    {
        SonvexAudioProcessorEditor editor (processor);
        EXPECT_EQ (changes.count, 0);   // opened at the saved width

        editor.setSize (1100, 850);
        editor.setSize (1200, 926);
        EXPECT_EQ (savedWidth (processor), 1200);
        EXPECT_EQ (changes.count, 2);   // every width resized() sees

        editor.setSize (1200, 926);
        A::modeTabs (editor).onChange (2);   // a view switch lays out again at the same width
        EXPECT_EQ (changes.count, 2);
    }
    EXPECT_EQ (savedWidth (processor), 1200);   // closing saves nothing more
    EXPECT_EQ (changes.count, 2);
    processor.parameterTree.state.removeListener (&changes);
}

// A host's window of any shape shows the whole design: scaled by the smaller of width / 1000 and
// height / 772, centred on whole pixels, the rest of the window in the background colour, and a
// click at a widget's place on screen reaches that widget.
TEST (EditorLayout, AWindowOfAnyShapeShowsTheWholeDesignCentred)
{
    struct Case
    {
        int width, height;
        float scale;
        int offsetX, offsetY;
        int savedWidth;
    };
    // clang-format off
    const Case cases[] {
        { 1000,  772, 1.0f,                0,   0, 1000 },
        { 1125,  868, 1.125f,              0,   0, 1125 },   // the design's shape, height rounded
        {  650,  501, 0.65f,               0,   0,  650 },   // ... or cut
        { 1300,  900, 900.0f / 772.0f,    67,   0, 1166 },   // wider: bands left and right
        { 1100, 1100, 1.1f,                0, 125, 1100 },   // taller: bands above and below
        {  650, 1000, 0.65f,               0, 249,  650 },
        { 2000,  772, 1.0f,              500,   0, 1000 },
    };
    // clang-format on
    const juce::Colour background { 0xff0f070e };

    for (const auto& c : cases)
    {
        EditorRig rig;
        auto& e = *rig.editor;
        e.setVisible (true);   // as a host shows it: hit tests find only visible components
        e.setSize (c.width, c.height);
        const auto context = juce::String (c.width) + " x " + juce::String (c.height);

        // Every child but the resize corner carries the one transform: scale, then the centring.
        const auto design = juce::Rectangle<float> (1000.0f, 772.0f).transformedBy (A::designTransform (e));
        EXPECT_NEAR (design.getX(), (float) c.offsetX, 0.001f) << context;
        EXPECT_NEAR (design.getY(), (float) c.offsetY, 0.001f) << context;
        EXPECT_NEAR (design.getWidth(), 1000.0f * c.scale, 0.01f) << context;
        EXPECT_NEAR (design.getHeight(), 772.0f * c.scale, 0.01f) << context;
        EXPECT_LE (design.getRight(), (float) c.width + 1.0f) << context;
        EXPECT_LE (design.getBottom(), (float) c.height + 1.0f) << context;
        for (auto* child : e.getChildren())
        {
            if (dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr)
            {
                EXPECT_EQ (child->getTransform(), A::designTransform (e)) << context;
            }
        }

        // A click at the first pad's centre on screen presses that pad.
        const auto padCentre = A::pads (e)[0].getBounds().getCentre().toFloat();
        const auto onScreen = padCentre.transformedBy (A::designTransform (e)).roundToInt();
        auto* hit = e.getComponentAt (onScreen);
        ASSERT_EQ (hit, &A::pads (e)[0]) << context;
        const auto local = hit->getLocalPoint (&e, onScreen.toFloat());
        gui::mouseDown (*hit, local);
        EXPECT_GE (A::heldPadNote (e)[0], 0) << context;
        gui::mouseUp (*hit, local, local);

        // The bands hold no widget and show the background.
        const auto image = gui::render (e);
        std::vector<juce::Point<int>> bands;
        if (c.offsetX > 0)
            bands.push_back ({ c.offsetX / 2, c.height / 2 });
        if (c.offsetY > 0)
            bands.push_back ({ c.width / 2, c.offsetY / 2 });
        for (const auto band : bands)
        {
            EXPECT_EQ (e.getComponentAt (band), &e) << context;
            EXPECT_EQ (image.getPixelAt (band.x, band.y), background) << context;
        }
        gui::writeImage (image, "editor_shape_" + juce::String (c.width) + "x" + juce::String (c.height));

        // The saved width is the width the design is drawn at.
        EXPECT_EQ (rig.processor.getSavedEditorWidth(), c.savedWidth) << context;
    }
}

// Everything the window paints moves with the design: at scale 1 in a window wider than the design,
// the design's area shows the very picture of a window of the design's own size.
TEST (EditorLayout, AWiderWindowShowsTheDesignsOwnPictureInItsMiddle)
{
    const auto picture = [] (int width) {
        EditorRig rig;
        auto& e = *rig.editor;
        e.setVisible (true);
        e.setSize (width, 772);
        rig.processor.injectNoteOn (rig.processor.getPadTriggerNote (2), 0.8f);
        rig.engine.runBlock();
        A::tick (e);
        return gui::render (e);
    };
    const auto own = picture (1000);
    const auto wide = picture (1400);

    // The antialiased edges of three small shapes come out a little lighter or darker 200 px to
    // the right (by up to about 24 in a channel): the logo's diamond, the preset row's dot and the
    // dot on the held piano key. Everywhere else only rounding may differ, so that even a faint
    // line drawn a pixel away shows.
    const juce::Rectangle<int> knownEdges[] { { 66, 18, 22, 8 }, { 324, 269, 11, 10 }, { 897, 677, 7, 10 } };
    const juce::Rectangle<int> resizeCorner { 980, 752, 20, 20 };   // stays in the window's own corner

    int differing = 0;
    for (int y = 0; y < 772; ++y)
        for (int x = 0; x < 1000; ++x)
        {
            const bool onKnownEdge = std::any_of (std::begin (knownEdges), std::end (knownEdges),
                                                  [x, y] (const auto& area) { return area.contains (x, y); });
            const int tolerance = onKnownEdge ? 32 : 2;
            if (! resizeCorner.contains (x, y) && ! gui::closeColours (own.getPixelAt (x, y), wide.getPixelAt (x + 200, y), tolerance))
                ++differing;
        }
    EXPECT_EQ (differing, 0);
}
