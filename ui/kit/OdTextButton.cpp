/*
 * Paints a framed text with an optional accent dot and reports each mouse-down through onClick.
 * Code that writes the public fields directly must repaint by itself, as only setText does so.
 */
#include "OdTextButton.h"

#include "ControlGeometry.h"

void OdTextButton::setText (const juce::String& newText, float newFontSize, bool newMono)
{
    if (newText == text && newFontSize == fontSize && newMono == mono)
        return;

    text = newText;
    fontSize = newFontSize;
    mono = newMono;
    repaint();
}

void OdTextButton::mouseDown (const juce::MouseEvent&)
{
    // The owner may destroy this button inside the call (a panel's close button).
    if (auto callback = onClick)
        callback();
}

void OdTextButton::paint (juce::Graphics& g)
{
    const auto inner = od::innerBounds (*this);
    auto textArea = getLocalBounds().toFloat();

    g.setColour (od::ink (0x0a));
    g.fillRoundedRectangle (inner, 9.0f);
    g.setColour (od::ink (0x17));
    g.drawRoundedRectangle (inner, 9.0f, 1.0f);

    const bool hasAccent = accent.getARGB() != 0;
    if (hasAccent)
    {
        // The 7 px dot is centred in the height, and its 12 px halo starts 2.5 px further out on
        // each side, so both share one centre.
        const float cy = ((float) getHeight() - 7.0f) / 2.0f;
        g.setColour (accent.withAlpha ((juce::uint8) 0x66));
        g.fillEllipse (11.5f, cy - 2.5f, 12.0f, 12.0f);
        g.setColour (accent);
        g.fillEllipse (14.0f, cy, 7.0f, 7.0f);
        // The text starts at x 26, 5 px after the dot ends at 21.
        textArea.removeFromLeft (std::min (26.0f, textArea.getWidth()));
    }

    g.setColour (juce::Colour (0xffe7e8f5));
    g.setFont (mono ? od::mono (fontSize) : od::grotesk (fontSize, true));
    g.drawText (text, textArea, hasAccent ? juce::Justification::centredLeft : juce::Justification::centred, true);
}
