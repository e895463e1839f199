#pragma once

#include "Theme.h"

#include <functional>

// A rounded chip that reports a click; its owner decides whether it is selected.
class OdChip : public juce::Component
{
public:
    OdChip() = default;

    // Assigns the label, accent and size, and repaints.
    void setup (const juce::String& newText, juce::Colour newColour, bool newBig = false);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick;
    juce::String text;
    juce::Colour colour { od::lavender };
    bool selected = false;
    bool big = false;   // the larger look of the first-run overlay

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OdChip)
};
