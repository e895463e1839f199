#pragma once

#include "Theme.h"

#include <functional>

// A rotary knob for a 0..1 value: dragging 100 px upwards sweeps the whole range.
class OdKnob : public juce::Component
{
public:
    OdKnob() = default;

    // Assigns the caption and accent, and repaints.
    void setup (const juce::String& newLabel, juce::Colour newColour);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void (float)> onChange;
    juce::String label;
    juce::Colour colour { od::lavender };
    float value = 0.0f;       // 0..1
    float dragStart = 0.0f;   // the value when the mouse went down

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OdKnob)
};
