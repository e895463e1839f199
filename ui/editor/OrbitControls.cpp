// The orbit view's controls: freeze, add, edit, remove and clear planets. They edit the canvas's
// copy of the planets and hand the whole set to the processor; syncOrbitControls shows the result.
#include "SonvexAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int orbitStatusMs = 2200;
constexpr int clearedStatusMs = 2000;
} // namespace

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
    auto& planets = orbitCanvas.planets;
    const auto free = std::find_if (planets.begin(), planets.end(), [] (const auto& p) { return ! p.active; });
    if (free == planets.end())
        return;

    const auto activeCount = std::count_if (planets.begin(), planets.end(), [] (const auto& p) { return p.active; });

    // Ring 3 turns once a beat: this phase puts the new planet at the top of its ring at the beat
    // the canvas shows.
    const double beat = orbitCanvas.hasPaintBeat ? orbitCanvas.paintBeat : processorRef.orbitPosition.load();
    const auto turn = (float) (std::floor (beat) - beat + 0.75);

    Orbital::Planet planet;
    planet.active = true;
    planet.degree = (int) (activeCount % 7);
    planet.ring = 3;
    planet.vel = 0.8f;
    planet.oct = 0;
    planet.phase = turn - std::floor (turn);
    *free = planet;

    orbitCanvas.selected = (int) std::distance (planets.begin(), free);
    orbitCanvas.commitPlanets();
    if (orbitCanvas.onChange)
        orbitCanvas.onChange();
    orbitCanvas.repaint();
}

void SonvexAudioProcessorEditor::editSelectedPlanet (const std::function<void (Orbital::Planet&)>& change)
{
    const int selected = orbitCanvas.selected;
    if (juce::isPositiveAndBelow (selected, Orbital::NUM_PLANETS) && orbitCanvas.planets[(size_t) selected].active)
    {
        change (orbitCanvas.planets[(size_t) selected]);
        orbitCanvas.commitPlanets();
        orbitCanvas.repaint();
    }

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
    showStatus ("ALL PLANETS CLEARED", clearedStatusMs);
}
