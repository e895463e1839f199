/*
 * Turns a mouse drag on the chip into an external file drag and draws the chip. A press resets the
 * gesture, a long enough drag fetches the file through it, and startDrag() raises the dragging
 * flag and hands the file to the owner's callback. The flag also blocks further starts and
 * brightens the fill until the drag's end or a mouse-up clears it.
 */
#include "DragMidiChip.h"

#include "Theme.h"

namespace od
{
namespace dragChip
{
juce::Rectangle<float> body (const juce::Component& chip)
{
    return { 1.0f, 1.0f, juce::jmax (0.0f, (float) chip.getWidth() - 2.0f),
             juce::jmax (0.0f, (float) chip.getHeight() - 2.0f) };
}

juce::Path dashedOutline (juce::Rectangle<float> body)
{
    juce::Path outline;
    outline.addRoundedRectangle (body, 9.0f);
    const float dashes[] { 4.0f, 3.0f };
    juce::Path dashed;
    // The result is the outline of the dashes as a shape, so callers fill it instead of stroking
    // it.
    juce::PathStrokeType (1.2f).createDashedStroke (dashed, outline, dashes, 2);
    return dashed;
}

juce::Path diamond (float cy)
{
    juce::Path icon;
    icon.addRoundedRectangle (14.0f, cy - 4.0f, 8.0f, 8.0f, 1.5f);
    // A 45 degree turn about the square's own centre: it spans x from 14 to 22, so the centre is
    // 18.
    icon.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi / 4.0f, 18.0f, cy));
    return icon;
}

void drawLabel (juce::Graphics& g, const juce::Component& chip, const juce::String& text)
{
    g.setFont (mono (11.0f, true).withExtraKerningFactor (0.1f));
    g.drawText (text, 30, 0, juce::jmax (0, chip.getWidth() - 36), chip.getHeight(), juce::Justification::centredLeft, true);
}

void startDrag (juce::Component& chip, bool& dragging, const juce::File& file, const ExternalFileDrag& drag)
{
    // Raised before the call, so that an end reported while drag is still running is not
    // overwritten afterwards.
    dragging = true;
    chip.repaint();
    // The flag lives in the chip: it is touched only while the chip still exists.
    juce::Component::SafePointer<juce::Component> alive (&chip);
    drag (file, chip, [alive, &dragging] (platform::DragOutEnd) {
        if (alive == nullptr)
            return;
        dragging = false;
        alive->repaint();
    });
}
}   // namespace dragChip
}   // namespace od

void DragMidiChip::mouseDown (const juce::MouseEvent&)
{
    dragGesture.restart();
}

void DragMidiChip::mouseDrag (const juce::MouseEvent& e)
{
    // These checks come before the file is asked for, so a plain click does not make the provider
    // produce one.
    if (dragging || getDragFile == nullptr || startFileDrag == nullptr
        || e.getDistanceFromDragStart() < od::dragChip::dragStartDistance)
        return;

    const auto file = dragGesture.takeFile (getDragFile);
    if (! file)
        return;

    od::dragChip::startDrag (*this, dragging, *file, startFileDrag);
}

void DragMidiChip::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    repaint();
}

void DragMidiChip::paint (juce::Graphics& g)
{
    const auto body = od::dragChip::body (*this);
    const float cy = (float) getHeight() / 2.0f;

    g.setColour (od::gold.withAlpha ((juce::uint8) (dragging ? 0x38 : 0x14)));
    g.fillRoundedRectangle (body, 9.0f);

    g.setColour (od::gold);
    g.fillPath (od::dragChip::dashedOutline (body));
    g.fillPath (od::dragChip::diamond (cy));
    od::dragChip::drawLabel (g, *this, "DRAG MIDI");
}
