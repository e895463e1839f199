// The orbit view's controls: freeze, add, edit, remove and clear planets. They edit the planets
// through the canvas, which hands the whole set to the processor; syncOrbitControls shows the result.
#include "SonvexAudioProcessorEditor.h"

#include <algorithm>

void SonvexAudioProcessorEditor::toggleOrbitFreeze()
{
    const bool frozen = ! processorRef.orbitFrozen.load();
    processorRef.setOrbitFrozen (frozen);

    syncOrbitControls();   // the chip shows the switch at once, not a tick later
    showStatus (frozen ? "ORBIT FROZEN: EDIT PLANETS FREELY" : "ORBIT RUNNING", orbitStatusMs);
    orbitCanvas.repaint();   // its frozen badge
}

void SonvexAudioProcessorEditor::addPlanet()
{
    // On the quarter-note ring, where it is seen at once.
    orbitCanvas.addPlanetAtTop (3);
}

void SonvexAudioProcessorEditor::editSelectedPlanet (const std::function<void (Orbital::Planet&)>& change)
{
    orbitCanvas.editSelectedPlanet (change);
    syncOrbitControls();
}

void SonvexAudioProcessorEditor::removeSelectedPlanet()
{
    const int selected = orbitCanvas.selected;
    if (! juce::isPositiveAndBelow (selected, Orbital::NUM_PLANETS))
    {
        showStatus ("SELECT A PLANET FIRST: CLICK ONE", orbitStatusMs);
        return;
    }

    orbitCanvas.removePlanet (selected);
}

void SonvexAudioProcessorEditor::clearPlanets()
{
    auto& planets = orbitCanvas.planets;
    if (std::none_of (planets.begin(), planets.end(), [] (const auto& p) { return p.active; }))
        return;

    orbitCanvas.removeAllPlanets();
    showStatus ("ALL PLANETS CLEARED", planetsClearedStatusMs);
}
