#include "CachedLayer.h"

#include <cmath>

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
    const juce::Point<float> offset (origin.x - std::floor (origin.x), origin.y - std::floor (origin.y));

    if (! image.isValid() || size != builtSize || scale != builtScale || offset != builtOffset || key != builtKey)
    {
        image = juce::Image (juce::Image::ARGB, (int) std::ceil ((float) size.getWidth() * scale + offset.x),
                             (int) std::ceil ((float) size.getHeight() * scale + offset.y), true);
        juce::Graphics layer (image);
        layer.addTransform (juce::AffineTransform::scale (scale).translated (offset));
        paintLayer (layer);

        builtSize = size;
        builtScale = scale;
        builtOffset = offset;
        builtKey = key;
    }

    g.drawImageTransformed (image, juce::AffineTransform::translation (-offset).scaled (1.0f / scale));
}
