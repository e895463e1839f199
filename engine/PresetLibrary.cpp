#include "SonvexAudioProcessor.h"

juce::File SonvexAudioProcessor::getUserPresetsDirectory() const { return {}; }
void SonvexAudioProcessor::refreshUserPresetList() {}
void SonvexAudioProcessor::loadFactoryPreset (int, int) {}
void SonvexAudioProcessor::loadUserPreset (int) {}
void SonvexAudioProcessor::stepPreset (int) {}
void SonvexAudioProcessor::timerCallback() {}
