#include "SonvexAudioProcessor.h"

void SonvexAudioProcessor::writeSlotsToState() {}
void SonvexAudioProcessor::writePlanetsToState() {}
int SonvexAudioProcessor::getSavedEditorWidth() const { return 0; }
void SonvexAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void SonvexAudioProcessor::setStateInformation (const void*, int) {}
void SonvexAudioProcessor::handleAsyncUpdate() {}
