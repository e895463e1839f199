#pragma once

#include "Theme.h"
#include "engine/SonvexAudioProcessor.h"

#include <array>
#include <functional>

// The orbit view: a sun, six rings and up to eight planets circling in time with the orbit clock.
// A click on a ring adds a planet, a drag moves one, a double or pop-up click removes it; every
// edit goes to the processor at once. Changes made elsewhere (the editor's orbit controls, a host
// restore) arrive by polling the planets' version, and a planet flashes each time the engine plays it.
class OrbitCanvas : public juce::Component,
                    private juce::Timer
{
public:
    explicit OrbitCanvas (SonvexAudioProcessor& processor);
    ~OrbitCanvas() override = default;

    // After a change of planets or selection by the mouse, and after a reload of a change made elsewhere.
    std::function<void()> onChange;

    Orbital::Planets planets;   // the view's working copy; written to the processor by commitPlanets
    int selected = -1;          // planet index, -1 none
    int hovered = -1;           // planet index, -1 none
    int lastVersion = 0;        // the processor's planetsVersion last seen
    double paintBeat = 0.0;     // the orbit position the last paint drew
    bool hasPaintBeat = false;
    juce::String centreLabel { "-" };
    juce::Colour accent { od::hotPink };

    // Copies the processor's planets (after a change made elsewhere).
    void reloadFromProcessor();
    // Hands all 8 planets to the processor and remembers the version, so the view never reloads
    // its own change.
    void commitPlanets();

    // Deactivate one planet or all of them, clear the selection, commit, report the change and
    // repaint: what a delete by the mouse does, and what the window's REMOVE and CLEAR do.
    void removePlanet (int index);
    void removeAllPlanets();

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;

private:
    SonvexAudioProcessor& processor;
    bool dragging = false;
    std::array<float, Orbital::NUM_PLANETS> flash {};
    std::array<int, Orbital::NUM_PLANETS> lastHits {};

    void timerCallback() override;

    // Geometry, from the current size on every use.
    juce::Point<float> centre() const;
    float ringRadius (int ring) const;
    double orbitBeat() const;
    juce::Point<float> planetCentre (const Orbital::Planet& planet) const;
    int planetAt (juce::Point<float> point) const;
    int nearestRing (juce::Point<float> point) const;
    float phaseAt (juce::Point<float> point, int ring) const;

    bool isActivePlanet (int index) const;
    void addPlanetAt (juce::Point<float> point, int ring);
    void commitRemoval();
    void notifyChange();

    void paintRings (juce::Graphics& g);
    void paintSun (juce::Graphics& g);
    void paintPlanets (juce::Graphics& g);
    void paintHints (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbitCanvas)
};
