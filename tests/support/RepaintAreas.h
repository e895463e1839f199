#pragma once

// Collects the areas a component asks to have repainted, as its native window would, and paints
// only those areas into an image that keeps the rest: frame by frame, what a real window shows.
// At a desktop scale other than 1 the image is in the screen's pixels and each area is widened to
// whole pixels, as JUCE's window on Linux does. Install it with
// component.setCachedComponentImage (new RepaintAreas (component)); the component owns it from then on.
#include <juce_gui_basics/juce_gui_basics.h>

struct RepaintAreas : juce::CachedComponentImage
{
    explicit RepaintAreas (juce::Component& c, float desktopScale = 1.0f) : component (c), scale (desktopScale) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (component.getLocalBounds() * scale);
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area * scale);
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
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            component.paintEntireComponent (g, true);
        }
        areas.clear();
        return pixels;
    }

    juce::Component& component;
    const float scale;
    juce::RectangleList<int> areas;
};
