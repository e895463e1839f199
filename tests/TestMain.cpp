// Test entry point for everything built on JUCE: a message thread, and a private HOME so that
// user presets and exports land in a temporary folder, never in the real one.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TemporaryHome.h"

int main (int argc, char** argv)
{
    TemporaryHome home;
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
