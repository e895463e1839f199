#include "OdSegControl.h"

#include "ControlGeometry.h"

namespace
{
constexpr int padding = 3;
constexpr int gap = 3;
}   // namespace

void OdSegControl::mouseDown (const juce::MouseEvent& e)
{
    const int n = items.size();
    auto callback = onChange;
    if (n == 0 || ! callback)
        return;

    // The zones share the whole width equally, padding and gaps included; a captured mouse
    // outside the control lands on the nearest end.
    const int index = juce::jlimit (0, n - 1, e.getPosition().x * n / std::max (1, getWidth()));
    callback (index);
}

void OdSegControl::paint (juce::Graphics& g)
{
    g.setColour (od::ink (0x0a));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 9.0f);
    g.setColour (od::ink (0x0f));
    g.drawRoundedRectangle (od::innerBounds (*this), 9.0f, 1.0f);

    // Equal segments from the left; the remainder of the division stays empty at the right. With
    // no items one empty segment shows.
    auto area = juce::Rectangle<int> (padding, padding, std::max (0, getWidth() - 2 * padding),
                                      std::max (0, getHeight() - 2 * padding));
    const int m = std::max (1, items.size());
    const int segmentWidth = std::max (0, (area.getWidth() - (m - 1) * gap) / m);

    g.setFont (od::grotesk (11.0f, true).withExtraKerningFactor (0.14f));
    for (int i = 0; i < m; ++i)
    {
        const auto segment = area.removeFromLeft (segmentWidth).toFloat();
        if (i < m - 1)
            area.removeFromLeft (gap);

        if (i == selected)
        {
            g.setGradientFill (juce::ColourGradient (od::lavender, segment.getTopLeft(), od::gold,
                                                     segment.getBottomRight(), false));
            g.fillRoundedRectangle (segment, 7.0f);
            g.setColour (od::darkText);
        }
        else
        {
            g.setColour (juce::Colour (0xffb0a3ad));
        }
        g.drawText (items[i], segment, juce::Justification::centred, true);
    }
}
