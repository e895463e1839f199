// STUB: replaced by the sync timer.
#include "SonvexAudioProcessorEditor.h"

void SonvexAudioProcessorEditor::timerCallback() {}
void SonvexAudioProcessorEditor::syncSidebarChips() {}
void SonvexAudioProcessorEditor::syncSteppersAndKnobs() {}
void SonvexAudioProcessorEditor::syncCards() {}
void SonvexAudioProcessorEditor::syncArpeggiatorControls() {}
void SonvexAudioProcessorEditor::syncSequencerControls() {}
void SonvexAudioProcessorEditor::syncModeTabs() {}
void SonvexAudioProcessorEditor::syncPresetButton() {}
void SonvexAudioProcessorEditor::syncKeyboardScale() {}
void SonvexAudioProcessorEditor::syncReadoutKeyScale() {}
void SonvexAudioProcessorEditor::syncPads() {}
void SonvexAudioProcessorEditor::syncReadoutChord() {}
void SonvexAudioProcessorEditor::syncNoteMasks() {}
void SonvexAudioProcessorEditor::syncOnboardingChips() {}
void SonvexAudioProcessorEditor::syncHeader() {}
void SonvexAudioProcessorEditor::syncOrbitControls() {}
juce::String SonvexAudioProcessorEditor::readoutHeaderText() const { return {}; }
bool SonvexAudioProcessorEditor::statusShowing() const { return false; }
void SonvexAudioProcessorEditor::repaintMainArea() {}
