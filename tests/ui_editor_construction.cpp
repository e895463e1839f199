// The window's construction: its size rules, its children and views, the first-run overlay, the
// destructor's clean-up, and a window that leaves the keyboard to the host.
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
