#include "CachedLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The images named layers built last, released when the framework shuts down (with the last
// window of a plug-in's last instance, or at the application's end).
struct SharedLayers : juce::DeletedAtShutdown
{
    struct Entry
    {
        const char* name;
        CachedLayer::Build build;
        juce::Image image;
    };

    static constexpr int perName = 2;   // the last two builds of each name; the older goes first
    std::vector<Entry> entries;

    void add (const char* name, const CachedLayer::Build& build, const juce::Image& image)
    {
        auto sameName = [name] (const Entry& entry) { return std::strcmp (entry.name, name) == 0; };
        if (std::count_if (entries.begin(), entries.end(), sameName) >= perName)
            entries.erase (std::find_if (entries.begin(), entries.end(), sameName));
        entries.push_back ({ name, build, image });
    }

    ~SharedLayers() override { clearSingletonInstance(); }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedLayers)
};

JUCE_IMPLEMENT_SINGLETON (SharedLayers)

// The component's origin in the pixels of the window it is painted in: taken through every
// position and transform between it and its top-level component, whose origin is the window's,
// then scaled as the window scales that component (the context's scale over theirs).
juce::Point<float> originInPixels (const juce::Component& component, float pixelScale)
{
    const auto& top = *component.getTopLevelComponent();
    const auto origin = top.getLocalPoint (&component, juce::Point<float>());
    const auto unit = top.getLocalPoint (&component, juce::Point<float> (1.0f, 0.0f)) - origin;
    const auto pixels = origin * (pixelScale / unit.getDistanceFromOrigin());
    // To a 256th of a pixel, the renderer's own step, so that rounding in the transforms does not
    // set a layer that lies on the grid a hair beside it.
    return { std::round (pixels.x * 256.0f) / 256.0f, std::round (pixels.y * 256.0f) / 256.0f };
}
}   // namespace

void CachedLayer::draw (juce::Graphics& g, const juce::Component& component, juce::int64 key, const Painter& paintLayer)
{
    const auto size = component.getLocalBounds();
    if (size.isEmpty())
        return;

    // The image carries the fraction of a pixel at which the component's origin falls, so that the
    // copy is a plain blit landing on the very pixels the layer would have painted.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto origin = originInPixels (component, scale);
    const Build wanted { size, scale, { origin.x - std::floor (origin.x), origin.y - std::floor (origin.y) }, key };

    if (! image.isValid() || ! (built == wanted))
    {
        built = wanted;
        image = {};

        auto* shared = name != nullptr ? SharedLayers::getInstance() : nullptr;
        if (shared != nullptr)
            for (const auto& entry : shared->entries)
                if (std::strcmp (entry.name, name) == 0 && entry.build == wanted)
                    image = entry.image;

        if (! image.isValid())
        {
            // An opaque layer whose edges fall between pixels keeps those pixels partly
            // transparent, as an edge drawn straight onto the window would be.
            const float width = (float) size.getWidth() * scale + wanted.offset.x;
            const float height = (float) size.getHeight() * scale + wanted.offset.y;
            const bool onWholePixels = wanted.offset.isOrigin() && width == std::floor (width) && height == std::floor (height);
            image = juce::Image (onWholePixels ? format : juce::Image::ARGB, (int) std::ceil (width), (int) std::ceil (height),
                                 true);
            juce::Graphics layer (image);
            layer.addTransform (juce::AffineTransform::scale (scale).translated (wanted.offset));
            paintLayer (layer);

            if (shared != nullptr)
                shared->add (name, wanted, image);
        }
    }

    // At low resampling quality the renderer rounds a translation that the transforms' rounding
    // left a hair off the grid to the nearest pixel, rather than resampling the whole image.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::translation (-wanted.offset).scaled (1.0f / scale));
}
