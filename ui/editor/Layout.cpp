// STUB: replaced by the layout of the window.
#include "SonvexAudioProcessorEditor.h"

void SonvexAudioProcessorEditor::resized() { applyScaleToChildren(); }
void SonvexAudioProcessorEditor::layoutSidebar() {}
void SonvexAudioProcessorEditor::layoutNormalView() {}
void SonvexAudioProcessorEditor::layoutOrbitView() {}
