/*
 * Draws a chip from the state its owner writes and passes each mouse-down on to onClick. The click
 * does not touch selected: the owner has to set it and repaint. Setup leaves selected as it was.
 */
#include "OdChip.h"

#include "ControlGeometry.h"

void OdChip::setup (const juce::String& newText, juce::Colour newColour, bool newBig)
{
    text = newText;
    colour = newColour;
    big = newBig;
    repaint();
}

void OdChip::mouseDown (const juce::MouseEvent&)
{
    // The owner may destroy this chip inside the call.
    if (auto callback = onClick)
        callback();
}

void OdChip::paint (juce::Graphics& g)
{
    const auto inner = od::innerBounds (*this);
    const float radius = big ? 10.0f : 8.0f;

    if (selected)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x21));
        g.fillRoundedRectangle (inner, radius);
        g.setColour (colour.withAlpha ((juce::uint8) 0x4c));
        // The halo is a 2 px stroke centred 1 px outside the outline, so its radius grows by the
        // same 1 px: 8 becomes 9, or 10 becomes 11 when big.
        g.drawRoundedRectangle (inner.expanded (1.0f), radius + 1.0f, 2.0f);
        g.setColour (colour);
        g.drawRoundedRectangle (inner, radius, 1.0f);
        g.setColour (juce::Colours::white);
    }
    else
    {
        g.setColour (od::ink (0x08));
        g.fillRoundedRectangle (inner, radius);
        g.setColour (od::ink (big ? 0x1a : 0x14));
        g.drawRoundedRectangle (inner, radius, 1.0f);
        g.setColour (big ? juce::Colour (0xffe4dfd4) : od::textChip);
    }

    g.setFont (od::grotesk (big ? 13.0f : 12.0f));
    g.drawText (text, getLocalBounds().toFloat(), juce::Justification::centred, true);
}
