/*
 * Turns one mouse press into an onPress and onRelease pair, and draws the raised look while either
 * the mouse holds the pad or the owner has set lit.
 */
#include "MiniPad.h"

#include "ControlGeometry.h"

// Unlike the big pads, a mini pad shows its pressed look at once.
void MiniPad::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
    if (auto press = onPress)
        press();
}

void MiniPad::mouseUp (const juce::MouseEvent&)
{
    // Only a release that ends a press is reported, so onRelease is never called twice for one
    // onPress.
    if (! pressed)
        return;

    pressed = false;
    repaint();
    if (auto release = onRelease)
        release();
}

void MiniPad::paint (juce::Graphics& g)
{
    const auto inner = od::innerBounds (*this);
    const bool raised = lit || pressed;

    g.setColour (raised ? colour.withAlpha ((juce::uint8) 0x38) : od::ink (0x08));
    g.fillRoundedRectangle (inner, 9.0f);
    g.setColour (raised ? colour : od::ink (0x14));
    g.drawRoundedRectangle (inner, 9.0f, raised ? 1.3f : 1.0f);

    g.setColour (raised ? juce::Colour (0xffffffff) : od::textChip);
    g.setFont (od::grotesk (12.0f, true));
    g.drawText (label, getLocalBounds(), juce::Justification::centred, true);
}
