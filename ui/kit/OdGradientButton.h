#pragma once

#include "Theme.h"

#include <functional>

// The lavender-to-gold call-to-action button. It reports the press and the release as well as the
// click, so that an owner can hold something for as long as the button is down.
class OdGradientButton : public juce::Component
{
public:
    OdGradientButton() = default;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick;
    std::function<void()> onPress;
    std::function<void()> onRelease;
    juce::String text;
    float fontSize = 13.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OdGradientButton)
};
