#include "SonvexAudioProcessor.h"

juce::File SonvexAudioProcessor::makeUniqueExportFile (const juce::String&, const juce::String&) { return {}; }
