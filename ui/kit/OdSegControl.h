#pragma once

#include "Theme.h"

#include <functional>

// A segmented control (the LIVE / PRESETS tabs): a click reports its segment, the owner selects it.
class OdSegControl : public juce::Component
{
public:
    OdSegControl() = default;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void (int)> onChange;
    juce::StringArray items { "LIVE", "PRESETS" };
    int selected = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OdSegControl)
};
