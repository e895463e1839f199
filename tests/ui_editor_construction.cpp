// The window's construction: its size rules, its children and views, the first-run overlay, the
// destructor's clean-up, and a window that leaves the keyboard to the host (and, in the Standalone,
// takes it).
#include "support/EditorRig.h"
#include "support/EditorTestAccess.h"
#include "support/EngineHarness.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <utility>

using A = EditorTestAccess;

TEST (EditorConstruction, BuildsAndClosesWithoutADisplay)
{
    SonvexAudioProcessor processor;
    {
        SonvexAudioProcessorEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), 1000);
        EXPECT_EQ (editor.getHeight(), 772);
        EXPECT_EQ (A::keyChips (editor).size(), 12);
        EXPECT_NE (A::onboarding (editor), nullptr);
    }
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    EXPECT_NE (dynamic_cast<SonvexAudioProcessorEditor*> (created.get()), nullptr);
}

// Keys belong to the host. A click in a plug-in window gives the keyboard to the first component
// of the window that asks for keys, and a host cannot have it back (the space bar no longer starts
// its transport): no component of the window may ask, whatever is open.
TEST (EditorConstruction, NoComponentAsksForTheKeyboard)
{
    EditorRig rig (true);
    auto& e = *rig.editor;

    const std::pair<const char*, std::function<void()>> states[] = {
        { "first-run overlay", [] {} },
        { "preset browser", [&] { gui::click (A::presetButton (e), {}); } },
        { "chord editor", [&] { A::pads (e)[1].onEdit(); } },
        { "orbit view", [&] { A::modeTabs (e).onChange (2); } },
    };
    for (const auto& [name, open] : states)
    {
        open();
        const char* state = name;   // a structured binding cannot be captured before C++20
        std::function<void (juce::Component&)> expectNoneAsks = [&] (juce::Component& c) {
            EXPECT_FALSE (c.getWantsKeyboardFocus()) << state << ": a " << typeid (c).name() << " named '" << c.getName() << "'";
            for (auto* child : c.getChildren())
                expectNoneAsks (*child);
        };
        expectNoneAsks (e);
    }
}

// The Standalone has no host to leave keys to: a click in the sidebar or in the preset browser's
// list gives them to its scroll view, which moves with the arrow and page keys, and a clicked combo
// box steps with the arrows. A click on a pad gives them to no combo box. In a plug-in's window the
// same clicks and keys change nothing.
TEST (EditorConstruction, StandaloneListsAndComboBoxesTakeTheKeys)
{
    using W = juce::AudioProcessor;
    const std::pair<W::WrapperType, bool> wrappers[] = { { W::wrapperType_Standalone, true }, { W::wrapperType_VST3, false } };
    const juce::KeyPress down (juce::KeyPress::downKey), pageDown (juce::KeyPress::pageDownKey);

    for (const auto& [wrapper, keysTaken] : wrappers)
    {
        SCOPED_TRACE (wrapper);
        ScopedWrapperType scoped (wrapper);
        EditorRig rig;
        auto& e = *rig.editor;
        rig.set ("scale", 3.0f);
        A::tick (e);   // the combo box shows the scale

        auto& sidebar = A::sidebar (e);
        auto* sidebarKeys = gui::keyboardFocusAfterClickOn (*A::keyChips (e)[0]);
        gui::pressKey (sidebarKeys, down);
        gui::pumpMessages();   // a scroll bar tells its view asynchronously
        const int afterArrow = sidebar.getViewPositionY();
        gui::pressKey (sidebarKeys, pageDown);
        gui::pumpMessages();
        EXPECT_EQ (afterArrow > 0, keysTaken) << afterArrow;
        EXPECT_EQ (sidebar.getViewPositionY() > afterArrow, keysTaken) << sidebar.getViewPositionY();

        auto* comboKeys = gui::keyboardFocusAfterClickOn (A::scaleCombo (e));
        gui::pressKey (comboKeys, down);
        gui::pumpMessages();
        EXPECT_EQ (rig.raw ("scale"), keysTaken ? 4.0f : 3.0f);

        const auto* padKeys = gui::keyboardFocusAfterClickOn (A::pads (e)[0]);
        EXPECT_EQ (padKeys, keysTaken ? static_cast<juce::Component*> (&e) : nullptr);

        gui::click (A::presetButton (e), {});
        auto& browser = *A::presetsModal (e);
        auto* listKeys = gui::keyboardFocusAfterClickOn (*browser.listContent);
        gui::pressKey (listKeys, pageDown);
        gui::pumpMessages();
        EXPECT_EQ (browser.viewport.getViewPositionY() > 0, keysTaken) << browser.viewport.getViewPositionY();
    }
}
