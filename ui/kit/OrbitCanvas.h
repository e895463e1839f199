#pragma once

#include "CachedLayer.h"
#include "Theme.h"
#include "engine/SonvexAudioProcessor.h"

#include <array>
#include <functional>

// The orbit view: a sun, six rings and up to eight planets circling in time with the orbit clock.
// A click on a ring adds a planet, a drag moves one, a double or pop-up click removes it; every
// edit goes to the processor at once. Changes made elsewhere (the editor's orbit controls, a host
// restore) arrive by polling the planets' version, and a planet flashes each time the engine plays it.
// Its 20 ms timer runs while it is visible and its owner lets it (its window on screen); each frame
// repaints only the planets' areas, where they were and where they go.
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

    // The edits of the planets, the mouse's and the window's orbit controls' alike: each changes the
    // working copy, commits it, reports the change and repaints.
    // Adds a planet on a ring at a phase, with the next degree, velocity 0.8 and octave 0, and
    // selects it; false, changing nothing, when all 8 are active.
    bool addPlanet (int ring, float phase);
    // The same at the top of a ring, where the view shows it at the beat it last drew.
    bool addPlanetAtTop (int ring);
    // Deactivate one planet or all of them and clear the selection.
    void removePlanet (int index);
    void removeAllPlanets();
    // Changes the selected planet when it is active, without a change report (the window's chips
    // show their edit themselves).
    void editSelectedPlanet (const std::function<void (Orbital::Planet&)>& change);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;

    // Lets the timer run while the canvas is visible, or stops it.
    void setAnimating (bool shouldAnimate);

    // The rounded corners' radius: inside them the canvas paints every pixel opaque.
    static constexpr float cornerSize = 14.0f;

private:
    SonvexAudioProcessor& processor;
    bool dragging = false;
    bool animating = true;
    double frameBeat = 0.0;   // the orbit position the timer's last frame repainted for
    bool hasFrameBeat = false;
    CachedLayer background { "orbit background" };   // the gradient, glow, start line, rings and sun
    // What the last paint drew of each planet: its area and its flash.
    std::array<juce::Rectangle<int>, Orbital::NUM_PLANETS> paintedAreas {};
    std::array<float, Orbital::NUM_PLANETS> paintedFlashes {};
    std::array<float, Orbital::NUM_PLANETS> flash {};
    std::array<int, Orbital::NUM_PLANETS> lastHits {};

    void timerCallback() override;
    void updateTimer();
    float drawnFlash (size_t index) const;                               // the flash's strength as painted, 0 when it is not
    juce::Rectangle<int> planetArea (size_t index, double beat) const;   // empty for an inactive planet

    // Geometry, from the current size on every use.
    juce::Point<float> centre() const;
    float ringRadius (int ring) const;
    double orbitBeat() const;
    juce::Point<float> planetCentre (const Orbital::Planet& planet) const;   // at the beat the mouse works with
    juce::Point<float> planetCentreAt (const Orbital::Planet& planet, double beat) const;
    int planetAt (juce::Point<float> point) const;
    int nearestRing (juce::Point<float> point) const;
    float phaseAt (juce::Point<float> point, int ring) const;

    bool isActivePlanet (int index) const;
    void commitRemoval();
    void writeBack();   // commits the working copy and repaints
    void notifyChange();

    void paintBackground (juce::Graphics& g);
    void paintRings (juce::Graphics& g);
    void paintSun (juce::Graphics& g);
    void paintPlanets (juce::Graphics& g);
    void paintHints (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbitCanvas)
};
