/*
 * Turns vertical mouse travel into a 0..1 value and paints it as a pointer and a percentage. The
 * mouse-down stores the starting value, and each drag step is computed from that start and not
 * from the previous step. The owner hears the new value through onChange before the knob stores
 * it.
 */
#include "OdKnob.h"

#include <cmath>

namespace
{
constexpr float dialSize = 64.0f;
constexpr float pixelsForFullRange = 100.0f;
constexpr float smallestRepaintedChange = 0.001f;

// Halves round away from zero: 0.125 shows "13%" (juce::roundToInt would give 12).
juce::String percentText (float value)
{
    return juce::String ((int) std::round (value * 100.0f)) + "%";
}
}   // namespace

void OdKnob::setup (const juce::String& newLabel, juce::Colour newColour)
{
    label = newLabel;
    colour = newColour;
    repaint();
}

void OdKnob::mouseDown (const juce::MouseEvent&)
{
    dragStart = value;
}

void OdKnob::mouseDrag (const juce::MouseEvent& e)
{
    const float dy = (float) e.getDistanceFromDragStartY();
    // Up is negative y, so subtracting raises the value: from 0.5, 30 px up gives dy -30 and 0.8.
    // At 70 px up the result is clamped to 1, and the mouse must come back 20 px before the value
    // falls.
    const float v = juce::jlimit (0.0f, 1.0f, dragStart - dy / pixelsForFullRange);

    // The owner hears every drag step, even one that leaves the value where it was.
    juce::Component::SafePointer<OdKnob> alive (this);
    if (auto callback = onChange)
        callback (v);
    if (alive == nullptr)
        return;

    // This compares after the callback: if the owner has already written v into value, nothing is
    // repainted here.
    if (std::abs (v - value) > smallestRepaintedChange)
    {
        value = v;
        repaint();
    }
}

void OdKnob::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float ox = (w - dialSize) / 2.0f;
    const juce::Point<float> centre (ox + dialSize / 2.0f, dialSize / 2.0f);

    g.setColour (colour.withAlpha ((juce::uint8) 0x29));
    g.fillEllipse (ox - 5.0f, -5.0f, dialSize + 10.0f, dialSize + 10.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff20222f), centre.x, 24.32f,
                                             juce::Colour (0xff111219), centre.x, dialSize, true));
    g.fillEllipse (ox, 0.0f, dialSize, dialSize);

    g.setColour (od::ink (0x14));
    g.drawEllipse (ox, 0.0f, dialSize, dialSize, 1.0f);
    g.setColour (od::ink (0x0f));
    g.drawEllipse (ox + 6.0f, 6.0f, dialSize - 12.0f, dialSize - 12.0f, 1.0f);

    // 0 points down-left, 0.5 straight up, 1 down-right.
    juce::Path pointer;
    // The pointer's lower end lies on the origin, so the rotation turns it about the dial's centre
    // once it is translated there.
    pointer.addRoundedRectangle (-1.5f, -24.0f, 3.0f, 24.0f, 1.5f);
    const float angle = juce::degreesToRadians (value * 270.0f - 135.0f);
    g.setColour (colour);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centre));

    g.setColour (juce::Colour (0xffa89aa4));
    g.setFont (od::mono (9.5f).withExtraKerningFactor (0.14f));
    g.drawText (label, juce::Rectangle<float> (0.0f, 72.0f, w, 12.0f), juce::Justification::centred, true);

    g.setColour (juce::Colour (0xfff7f3eb));
    g.setFont (od::mono (11.0f));
    g.drawText (percentText (value), juce::Rectangle<float> (0.0f, 86.0f, w, 14.0f), juce::Justification::centred, true);
}
