#pragma once

#include "CachedLayer.h"
#include "Theme.h"

#include <vector>

// The large chord display: the chord's name, a subtitle, its notes as chips and the key and scale,
// over pulsing rings, a wobbling blob and expanding ripples. Its own 33 ms timer animates it, and
// repaints only the area the animation covers, while the owner lets it (its window on screen). The
// owner writes the fields, appends a ripple and raises the energy for each new chord, and repaints.
class BraskReadout : public juce::Component,
                     private juce::Timer
{
public:
    struct Ripple
    {
        float radius;
        float alpha;
        juce::Colour colour;
    };

    BraskReadout();
    ~BraskReadout() override;

    void paint (juce::Graphics& g) override;

    // Runs or stops the animation's timer; it runs from construction on.
    void setAnimating (bool shouldAnimate);

    // The rounded corners' radius: inside them the readout paints every pixel opaque.
    static constexpr float cornerSize = 16.0f;

    juce::String chordName;
    juce::String subtitle { "press a pad" };   // drawn after the chord name
    juce::String keyScale;
    juce::StringArray noteNames;
    juce::Colour accent { od::lavender };
    bool hasChord = false;         // the chord name is drawn only when set
    std::vector<Ripple> ripples;   // oldest first
    float phase = 0.0f;
    float energy = 0.0f;   // pulse strength, decaying every tick

private:
    void timerCallback() override;
    juce::Rectangle<int> animatedArea() const;   // what the rings, blob, glow and ripples can cover

    // Opaque: drawn inside the rounded corners' clip.
    CachedLayer background { "readout background", juce::Image::RGB };
    CachedLayer backgroundAndGlow { "readout background and glow", juce::Image::RGB };
    juce::Rectangle<int> lastAnimatedArea;

    juce::Colour glowColour() const;
    bool glowAtRest() const;

    void paintRings (juce::Graphics& g, juce::Point<float> centre, float size) const;
    void paintBlob (juce::Graphics& g, juce::Point<float> centre, float size) const;
    void paintCoreGlow (juce::Graphics& g, juce::Point<float> centre, float size) const;
    void paintRipples (juce::Graphics& g, juce::Point<float> centre) const;
    void paintChordName (juce::Graphics& g) const;
    void paintNoteChips (juce::Graphics& g) const;
    void paintKeyScale (juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BraskReadout)
};
