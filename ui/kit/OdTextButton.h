#pragma once

#include "Theme.h"

#include <functional>

// A text button, with an accent dot before the text when it has an accent.
class OdTextButton : public juce::Component
{
public:
    OdTextButton() = default;

    // Assigns text, size and face together; repaints only when one of them changed.
    void setText (const juce::String& newText, float newFontSize, bool newMono);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick;
    juce::String text;
    float fontSize = 13.0f;
    bool mono = false;                        // mono regular face instead of the bold condensed sans
    juce::Colour accent { juce::Colour() };   // the all-zero colour: no dot

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OdTextButton)
};
