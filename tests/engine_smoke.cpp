/*
 * Builds the processor once and checks the name it reports.
 */
#include "engine/SonvexAudioProcessor.h"
#include <gtest/gtest.h>
TEST (Smoke, Constructs) { SonvexAudioProcessor p; EXPECT_EQ (p.getName(), juce::String ("Melvaro")); }
