// The window's construction: its size rules, its children and views, the first-run overlay, and
// the destructor's clean-up.
#include "support/EditorTestAccess.h"
#include "support/EngineHarness.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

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
