#pragma once

// Collects the areas a component asks to have repainted, as its native window would, and paints
// only those areas into an image that keeps the rest: frame by frame, what a real window shows.
// Install it with component.setCachedComponentImage (new RepaintAreas (component)); the component
// owns it from then on.
#include <juce_gui_basics/juce_gui_basics.h>

struct RepaintAreas : juce::CachedComponentImage
{
    explicit RepaintAreas (juce::Component& c) : component (c) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (component.getLocalBounds());
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}

    // Paints what was asked for since the last call into image; returns the number of pixels painted.
    int paintInto (juce::Image& image)
    {
        areas.consolidate();
        int pixels = 0;
        for (const auto& area : areas)
            pixels += area.getWidth() * area.getHeight();
        juce::Graphics g (image);
        if (g.reduceClipRegion (areas))
            component.paintEntireComponent (g, true);
        areas.clear();
        return pixels;
    }

    juce::Component& component;
    juce::RectangleList<int> areas;
};
