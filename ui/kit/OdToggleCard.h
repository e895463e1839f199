#pragma once

#include "Theme.h"

#include <functional>

// A card with a title, a subtitle and an on/off switch; a click reports, the owner flips it.
class OdToggleCard : public juce::Component
{
public:
    OdToggleCard() = default;

    // Assigns the texts and accent, and repaints.
    void setup (const juce::String& newTitle, const juce::String& newOffText, const juce::String& newOnText,
                juce::Colour newColour);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick;
    juce::String title, offText, onText;
    juce::Colour colour { od::lavender };
    bool on = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OdToggleCard)
};
