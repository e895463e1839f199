// STUB: replaced by the control callbacks.
#include "SonvexAudioProcessorEditor.h"

void SonvexAudioProcessorEditor::setParam (const char*, float) {}
void SonvexAudioProcessorEditor::toggleParam (const char*) {}
void SonvexAudioProcessorEditor::setParamWithoutGesture (const char*, float) {}
void SonvexAudioProcessorEditor::setNormalisedWithoutGesture (const char*, float) {}
void SonvexAudioProcessorEditor::showStatus (const juce::String&, int) {}
void SonvexAudioProcessorEditor::stepInversion (int) {}
void SonvexAudioProcessorEditor::stepChordOctave (int) {}
void SonvexAudioProcessorEditor::togglePreviewSound() {}
void SonvexAudioProcessorEditor::toggleLatch() {}
void SonvexAudioProcessorEditor::modeTabChanged (int) {}
void SonvexAudioProcessorEditor::toggleTakeRecording() {}
void SonvexAudioProcessorEditor::padPressed (int) {}
void SonvexAudioProcessorEditor::padReleased (int) {}
void SonvexAudioProcessorEditor::editPadChord (int) {}
