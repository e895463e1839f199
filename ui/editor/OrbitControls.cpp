// STUB: replaced by the orbit view's controls.
#include "SonvexAudioProcessorEditor.h"

void SonvexAudioProcessorEditor::toggleOrbitFreeze() {}
void SonvexAudioProcessorEditor::addPlanet() {}
void SonvexAudioProcessorEditor::editSelectedPlanet (const std::function<void (Orbital::Planet&)>&) {}
void SonvexAudioProcessorEditor::removeSelectedPlanet() {}
void SonvexAudioProcessorEditor::clearPlanets() {}
