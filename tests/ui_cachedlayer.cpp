// A cached layer: the pixels it copies are the pixels its component would paint, wherever the
// component falls between pixels; windows of one size share a named layer's image, and an image
// no window holds any more is let go.
#include "ui/kit/CachedLayer.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A layer of one-unit stripes and a thin diagonal: a copy off the pixel grid, resampled, turns
// their edges grey.
struct Striped : juce::Component
{
    explicit Striped (const char* sharedName = nullptr) : layer (sharedName) { setSize (60, 40); }

    void paint (juce::Graphics& g) override
    {
        const auto paintStripes = [this] (juce::Graphics& layerGraphics) {
            ++builds;
            layerGraphics.setColour (juce::Colours::white);
            for (int x = 0; x < getWidth(); x += 2)
                layerGraphics.fillRect (juce::Rectangle<float> ((float) x, 0.0f, 1.0f, (float) getHeight()));
            layerGraphics.setColour (juce::Colours::red);
            layerGraphics.drawLine (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 1.3f);
        };
        if (cached)
            layer.draw (g, *this, 0, paintStripes);
        else
            paintStripes (g);
    }

    CachedLayer layer;
    bool cached = true;
    int builds = 0;
};

// An opaque window holding the layer's component under a transform, as the plug-in window's
// children carry the design's scale and centring.
struct Window : juce::Component
{
    Window (juce::Point<int> position, juce::AffineTransform transform, int childHeight)
    {
        setOpaque (true);
        setSize (200, 400);   // whole pixels at every scale below
        addAndMakeVisible (child);
        child.setBounds (position.x, position.y, 60, childHeight);
        child.setTransform (transform);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff101830)); }

    Striped child;
};

// Pixels that differ by more than rounding: where the line crosses a stripe, the layer keeps their
// mix with partial alpha before it meets the window, and a band's clip cuts the line's edges.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    return gui::countDifferingPixels (a, b, 3);
}
}   // namespace

TEST (CachedLayer, CopiesThePixelsItsComponentWouldPaintWhereverItFallsBetweenPixels)
{
    struct Case
    {
        const char* name;
        juce::Point<int> position;
        juce::AffineTransform transform;
        float windowScale;   // the desktop's scale
        int height = 40;
    };
    const auto design = [] (float scale, float x, float y) { return juce::AffineTransform::scale (scale).translated (x, y); };

    // clang-format off
    const Case cases[] {
        { "whole pixels",                    { 10, 10 }, {},                          1.0f  },
        { "scaled and centred",              { 23, 31 }, design (0.9067f, 37.0f, 0.0f), 1.0f  },
        { "at 1.25",                         { 7, 9 },   {},                          1.25f },
        { "scaled and centred at 1.25",      { 23, 31 }, design (0.9067f, 37.0f, 0.0f), 1.25f },
        { "scaled and centred at 1.5",       { 23, 31 }, design (1.1f, 0.0f, 13.0f),    1.5f  },
        { "scaled and centred at 2",         { 23, 31 }, design (0.8f, 37.0f, 0.0f),    2.0f  },
        // Taller than the bands of rows a layer is painted in, the diagonal crossing from one to the next.
        { "tall, scaled and centred at 1.25", { 23, 31 }, design (0.9067f, 37.0f, 0.0f), 1.25f, 320 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        Window window (c.position, c.transform, c.height);
        const auto layered = gui::writeSnapshot (window, juce::String ("cachedlayer-") + c.name, c.windowScale);
        window.child.cached = false;
        const auto straight = gui::render (window, c.windowScale);
        EXPECT_EQ (differingPixels (layered, straight), 0) << c.name;
    }

    // A component that is its own window.
    Striped alone;
    const auto layered = gui::render (alone, 1.25f);
    alone.cached = false;
    EXPECT_EQ (differingPixels (layered, gui::render (alone, 1.25f)), 0);
}

// Windows of one size share a named layer's image; once the last window holding it has closed, it
// is let go, and a window opened after that builds it anew.
TEST (CachedLayer, WindowsShareANamedLayerUntilNoneHoldsIt)
{
    auto first = std::make_unique<Striped> ("shared stripes");
    auto second = std::make_unique<Striped> ("shared stripes");
    gui::render (*first);
    gui::render (*second);
    EXPECT_EQ (first->builds, 1);
    EXPECT_EQ (second->builds, 0);

    Striped wider ("shared stripes");
    wider.setSize (80, 40);
    gui::render (wider);
    EXPECT_EQ (wider.builds, 1);

    first.reset();
    {
        Striped reopened ("shared stripes");
        gui::render (reopened);
        EXPECT_EQ (reopened.builds, 0);   // the second window still holds it
    }

    second.reset();
    Striped reopened ("shared stripes");
    gui::render (reopened);
    EXPECT_EQ (reopened.builds, 1);
}

// A window that moves on to another size lets the old size's image go, unless another window still
// holds it: a window dragged through many sizes leaves none of them behind.
TEST (CachedLayer, AResizedWindowLetsTheOldSizeGoUnlessAnotherHoldsIt)
{
    Striped resized ("resized stripes"), other ("resized stripes");
    gui::render (resized);
    gui::render (other);

    resized.setSize (70, 40);
    gui::render (resized);
    {
        Striped opened ("resized stripes");
        gui::render (opened);
        EXPECT_EQ (opened.builds, 0);   // the other window holds the old size
    }

    other.setSize (70, 40);
    gui::render (other);
    EXPECT_EQ (other.builds, 0);   // the new size, from the resized window
    Striped opened ("resized stripes");
    gui::render (opened);
    EXPECT_EQ (opened.builds, 1);
}
