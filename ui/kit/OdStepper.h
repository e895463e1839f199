#pragma once

#include "Theme.h"

#include <functional>

// A minus / value / plus stepper: a click on a sign reports a step, the owner shows the new value.
class OdStepper : public juce::Component
{
public:
    OdStepper() = default;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void (int)> onStep;   // -1 or +1
    juce::String text { "0" };

private:
    static constexpr int signWidth = 34;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OdStepper)
};
