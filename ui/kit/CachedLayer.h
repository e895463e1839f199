#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A layer of a component that rarely changes (a background, a frame), painted once into an image on
// the screen's pixel grid and copied pixel for pixel on later paints, until the component's size,
// the scale it is drawn at, its place between pixels or what the layer shows (its key) changes. A
// layer given a name shares its images with the layers of that name in every other window of the
// process: a window opened beside another of the same size copies the image already built. An
// image no window holds any more is let go, when the last window holding it closes or moves on to
// another size.
class CachedLayer
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    // An opaque layer (RGB) is copied rather than blended, which costs about half as much; what
    // should not show of it (rounded corners) the component clips away as it draws it. Placed
    // between pixels (a fractional scale), it is kept with transparency all the same.
    explicit CachedLayer (const char* sharedName = nullptr, juce::Image::PixelFormat pixelFormat = juce::Image::ARGB)
        : name (sharedName), format (pixelFormat)
    {
    }

    ~CachedLayer();

    // Draws the layer into g, painting it first with paintLayer (in the component's own
    // coordinates) when it is not built for this size, scale, place and key.
    void draw (juce::Graphics& g, const juce::Component& component, juce::int64 key, const Painter& paintLayer);

    // What an image was built for.
    struct Build
    {
        juce::Rectangle<int> size;
        float scale = 0.0f;
        juce::Point<float> offset;   // where the component's origin falls between pixels
        juce::int64 key = 0;

        bool operator== (const Build& other) const
        {
            return size == other.size && scale == other.scale && offset == other.offset && key == other.key;
        }
    };

private:
    juce::Image buildImage (const Build& wanted, const Painter& paintLayer) const;

    const char* name;
    juce::Image::PixelFormat format;
    juce::Image image;
    Build built;
};
