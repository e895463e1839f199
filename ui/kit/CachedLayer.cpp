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
}   // namespace

void CachedLayer::draw (juce::Graphics& g, const juce::Component& component, juce::int64 key, const Painter& paintLayer)
{
    const auto size = component.getLocalBounds();
    if (size.isEmpty())
        return;

    // Where the component's origin falls between pixels at this scale: from its place in its parent,
    // whose own origin lies on the grid. The image carries that offset, so that the copy is a plain
    // blit landing on the very pixels the layer would have painted.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto origin = component.getParentComponent() != nullptr ? component.getPosition().toFloat() * scale
                                                                  : juce::Point<float>();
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

    g.drawImageTransformed (image, juce::AffineTransform::translation (-wanted.offset).scaled (1.0f / scale));
}
