#pragma once

// The small pad of the orbit view: pressing plays pad i's chord, releasing stops it.
#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MiniPad : public juce::Component
{
public:
    MiniPad() = default;

    std::function<void()> onPress;
    std::function<void()> onRelease;

    juce::String label;
    juce::Colour colour = od::hotPink;
    bool lit = false;       // written by the owner
    bool pressed = false;   // the mouse holds the pad

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniPad)
};
