// STUB: replaced by the window's painting.
#include "SonvexAudioProcessorEditor.h"

void SonvexAudioProcessorEditor::paint (juce::Graphics&) {}
void SonvexAudioProcessorEditor::paintOverChildren (juce::Graphics&) {}
void SonvexAudioProcessorEditor::buildNoiseRingsImage() {}
void SonvexAudioProcessorEditor::buildTitlePath() {}
