#include "support/EngineHarness.h"

#include <gtest/gtest.h>

TEST (ProcessorShell, IsNamedMelvaro)
{
    SonvexAudioProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Melvaro"));
}
