#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A layer of a component that rarely changes (a background, a frame), painted once into an image on
// the screen's pixel grid and copied pixel for pixel on later paints, until the component's size,
// the scale it is drawn at or what the layer shows (its key) changes.
class CachedLayer
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    // Draws the layer into g, painting it first with paintLayer (in the component's own
    // coordinates) when it is not built for this size, scale and key.
    void draw (juce::Graphics& g, const juce::Component& component, juce::int64 key, const Painter& paintLayer);

    bool isBuilt() const noexcept { return image.isValid(); }

private:
    juce::Image image;
    juce::Rectangle<int> builtSize;
    float builtScale = 0.0f;
    juce::Point<float> builtOffset;
    juce::int64 builtKey = 0;
};
