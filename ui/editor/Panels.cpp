// STUB: replaced by the panel wiring.
#include "SonvexAudioProcessorEditor.h"

void SonvexAudioProcessorEditor::openPresetsModal() {}
void SonvexAudioProcessorEditor::openChordEditor (int) {}
void SonvexAudioProcessorEditor::finishOnboarding() {}
void SonvexAudioProcessorEditor::fillPadsFromScale() {}
