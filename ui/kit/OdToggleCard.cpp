/*
 * Paints a card whose colours, subtitle and switch position all follow the on flag, and reports
 * each mouse-down through onClick. The click leaves on unchanged, so the owner must set it and
 * repaint for the switch to move.
 */
#include "OdToggleCard.h"

#include "ControlGeometry.h"

void OdToggleCard::setup (const juce::String& newTitle, const juce::String& newOffText, const juce::String& newOnText,
                          juce::Colour newColour)
{
    title = newTitle;
    offText = newOffText;
    onText = newOnText;
    colour = newColour;
    repaint();
}

void OdToggleCard::mouseDown (const juce::MouseEvent&)
{
    if (auto callback = onClick)
        callback();
}

void OdToggleCard::paint (juce::Graphics& g)
{
    const auto inner = od::innerBounds (*this);
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    g.setColour (on ? colour.withAlpha ((juce::uint8) 0x14) : od::ink (0x08));
    g.fillRoundedRectangle (inner, 11.0f);
    g.setColour (on ? colour.withAlpha ((juce::uint8) 0x54) : od::ink (0x12));
    g.drawRoundedRectangle (inner, 11.0f, 1.0f);

    // The texts keep clear of the switch.
    g.setColour (juce::Colour (0xffe7e8f5));
    g.setFont (od::grotesk (12.5f, true));
    // The text starts at 13 and is w - 70 wide, so it ends at w - 57, 6 px before the switch at w
    // - 51.
    g.drawText (title, od::textBox (13.0f, 8.0f, w - 70.0f, 16.0f), juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xff857683));
    g.setFont (od::mono (9.0f).withExtraKerningFactor (0.08f));
    g.drawText (on ? onText : offText, od::textBox (13.0f, 25.0f, w - 70.0f, 12.0f), juce::Justification::centredLeft,
                true);

    // The switch is 38 px wide, which leaves 13 px to the card's right edge, the same as the
    // text's left margin.
    const float sx = w - 51.0f;
    const float sy = (h - 22.0f) / 2.0f;
    if (on)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x59));
        g.fillRoundedRectangle (sx - 2.5f, sy - 2.5f, 43.0f, 27.0f, 13.0f);
    }
    g.setColour (on ? colour : od::ink (0x1f));
    g.fillRoundedRectangle (sx, sy, 38.0f, 22.0f, 11.0f);
    g.setColour (juce::Colours::white);
    // The 16 px thumb keeps 3 px from the track's end in both positions: off it starts at 3, on it
    // ends at 19 + 16 = 35 of 38.
    g.fillEllipse (on ? sx + 19.0f : sx + 3.0f, sy + 3.0f, 16.0f, 16.0f);
}
