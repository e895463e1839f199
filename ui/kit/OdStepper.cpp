/*
 * Splits its width into a minus zone, a value and a plus zone, and reports a click in an outer
 * zone as a step of -1 or +1. The text is not changed here: the owner computes the new value,
 * writes it and repaints.
 */
#include "OdStepper.h"

#include "ControlGeometry.h"

void OdStepper::mouseDown (const juce::MouseEvent& e)
{
    // On a stepper narrower than both signs the minus zone wins.
    const int x = e.getPosition().x;
    // At a width of 120, x 0 to 33 gives -1, x 87 to 119 gives +1, and the value between them
    // gives 0, which is not reported.
    const int step = x < signWidth ? -1 : (x > getWidth() - signWidth ? 1 : 0);

    if (step != 0)
        if (auto callback = onStep)
            callback (step);
}

void OdStepper::paint (juce::Graphics& g)
{
    const auto inner = od::innerBounds (*this);
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float sign = (float) signWidth;

    g.setColour (od::ink (0x0a));
    g.fillRoundedRectangle (inner, 9.0f);
    g.setColour (od::ink (0x12));
    g.drawRoundedRectangle (inner, 9.0f, 1.0f);

    g.setColour (juce::Colour (0xffe4dfd4));
    g.setFont (od::grotesk (18.0f));
    g.drawText ("-", od::textBox (0.0f, 0.0f, sign, h), juce::Justification::centred, true);
    g.drawText ("+", od::textBox (w - sign, 0.0f, sign, h), juce::Justification::centred, true);

    g.setColour (juce::Colour (0xfff7f3eb));
    g.setFont (od::mono (14.0f));
    g.drawText (text, od::textBox (sign, 0.0f, w - 2.0f * sign, h), juce::Justification::centred, true);
}
