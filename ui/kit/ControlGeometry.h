#pragma once

// Rectangles shared by the self-painted controls.
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace od
{
// A control's outline sits half a pixel in, so that its 1 px stroke covers whole pixels.
inline juce::Rectangle<float> innerBounds (const juce::Component& control)
{
    return { 0.5f, 0.5f, std::max (0.0f, (float) control.getWidth() - 1.0f),
             std::max (0.0f, (float) control.getHeight() - 1.0f) };
}

// A text box whose size may come out negative on a narrow control: Graphics asserts on those.
inline juce::Rectangle<float> textBox (float x, float y, float width, float height)
{
    return { x, y, std::max (0.0f, width), std::max (0.0f, height) };
}
}   // namespace od
