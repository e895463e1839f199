/*
 * Handles one chord pad's mouse gestures: a click to edit, a press that lasts until the release,
 * and a drag that hands a file to the owner. The pressed flag links them, since both mouseUp and
 * dragEnded clear it before they call onRelease. Whichever comes first ends the chord and the
 * other finds nothing to do. The dragging flag keeps a second drag-out from starting while one
 * runs.
 */
#include "OdPad.h"

#include "PopupClick.h"

namespace
{
// A pad's drag-out starts this far (rounded pixels) from the mouse-down point.
constexpr int dragStartDistance = 8;

// The edit badge answers in integer pixels w - 44 <= x < w - 2, 4 <= y <= 25, raised or not.
bool inEditBadge (juce::Point<int> position, int width) noexcept
{
    return position.x >= width - 44 && position.x < width - 2 && position.y >= 4 && position.y <= 25;
}

// The leading digits of the pad number, 0 when it starts with none.
int numberSeed (const juce::String& number)
{
    return number.initialSectionContainingOnly ("0123456789").getIntValue();
}
}   // namespace

void OdPad::mouseDown (const juce::MouseEvent& e)
{
    dragGesture.restart();

    // An edit click returns before pressed is set, so neither onPress nor a later onRelease is
    // called for it. Without an onEdit callback, the same click plays the pad.
    if (onEdit != nullptr && (od::isPopupClick (e) || (editable && inEditBadge (e.getPosition(), getWidth()))))
    {
        // The call goes through a copy, so the function being run survives if the owner replaces
        // onEdit or destroys the pad.
        auto edit = onEdit;
        edit();
        return;
    }

    // The owner repaints the pads on its sync: the pressed look shows then.
    pressed = true;
    if (auto press = onPress)
        press();
}

void OdPad::mouseDrag (const juce::MouseEvent& e)
{
    // A distance of 7 is still a press, 8 starts the drag. Both callbacks must be set for a
    // drag-out to happen.
    if (dragging || getDragFile == nullptr || startFileDrag == nullptr || e.getDistanceFromDragStart() < dragStartDistance)
        return;

    const auto file = dragGesture.takeFile (getDragFile);
    if (! file)
        return;

    // The pad stays pressed through the drag so its chord keeps sounding.
    dragging = true;
    // The drag may end after the pad is gone, so the callback holds a SafePointer, which turns
    // null then, and not a bare this.
    juce::Component::SafePointer<OdPad> self (this);
    const bool started = startFileDrag (*file, *this, [self] (platform::DragOutEnd) {
        if (self != nullptr)
            self->dragEnded();
    });
    // After a refused start the pad is still pressed, so the mouse-up releases the chord as usual
    // and a further drag step may try again.
    if (! started && self != nullptr)
        dragging = false;
}

void OdPad::dragEnded()
{
    dragging = false;
    if (! pressed)
        return;

    pressed = false;
    juce::Component::SafePointer<OdPad> self (this);
    if (auto release = onRelease)
        release();
    // The release callback may destroy the pad, so it is checked before the repaint.
    if (self != nullptr)
        repaint();
}

void OdPad::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    if (! pressed)
        return;

    pressed = false;
    if (auto release = onRelease)
        release();
}

void OdPad::paint (juce::Graphics& g)
{
    // The number seeds the outlines, so a pad keeps its shape over repaints: "07" gives 7, hence
    // 307 for the face and 308 for the shadow.
    const int n = numberSeed (number);
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float innerW = juce::jmax (0.0f, w - 2.0f);
    const float innerH = juce::jmax (0.0f, h - 2.0f);
    const bool raised = lit || pressed;
    // The texts move up by the same 3 px as the raised face, whose top goes from y 1 to y -2.
    const int dy = raised ? -3 : 0;

    if (raised)
    {
        const juce::Rectangle<float> top (1.0f, -2.0f, innerW, innerH);
        g.setColour (colour.withAlpha ((juce::uint8) 0x38));
        // The glow reaches 3 px past the raised face on each side. Part of it lies outside the
        // pad's bounds, where JUCE clips painting by default.
        g.fillRect (-2.0f, -5.0f, w + 4.0f, h + 4.0f);
        g.setColour (colour.withAlpha ((juce::uint8) 0x24));
        g.fillRect (top);
        g.setColour (colour);
        g.strokePath (od::wobblyRect (top, n + 300, 1.2f, 14.0f), juce::PathStrokeType (1.4f));
    }
    else
    {
        const juce::Rectangle<float> face (1.0f, 1.0f, innerW, innerH);
        g.setColour (juce::Colour (0x73ef45a0));
        // The shadow outline sits 3 px right of and below the face and is drawn first, so the face
        // covers most of it.
        g.strokePath (od::wobblyRect ({ 4.0f, 4.0f, innerW, innerH }, n + 301, 1.3f, 14.0f), juce::PathStrokeType (1.6f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c1f2a), 1.0f, 1.0f, juce::Colour (0xff241a23), 1.0f,
                                                 h - 1.0f, false));
        g.fillRect (face);
        g.setColour (od::ink (0x38));
        g.strokePath (od::wobblyRect (face, n + 300, 1.2f, 14.0f), juce::PathStrokeType (1.0f));
    }

    const int wi = getWidth();
    const int hi = getHeight();
    const int textW = juce::jmax (0, wi - 8);

    g.setColour (colour);
    g.setFont (od::mono (10.0f, true));
    g.drawText (number, 10, 8 + dy, 30, 12, juce::Justification::centredLeft, true);

    if (editable)
    {
        g.setColour (od::ink (0x1a));
        // The outline is 4 px inside the left, top and right edges of the area that answers
        // clicks.
        g.drawRoundedRectangle ((float) (wi - 40), (float) (8 + dy), 34.0f, 14.0f, 5.0f, 1.0f);
        g.setColour (od::headingGrey);
        g.setFont (od::mono (8.5f).withExtraKerningFactor (0.08f));
        g.drawText ("EDIT", wi - 44, 4 + dy, 42, 22, juce::Justification::centred, true);
    }

    g.setColour (juce::Colour (0xfff7f3eb));
    g.setFont (od::display (21.0f));
    g.drawText (chordName, 4, hi / 2 - 20 + dy, textW, 26, juce::Justification::centred, true);

    g.setColour (od::gold);
    g.setFont (od::mono (12.0f));
    g.drawText (romanLabel, 4, hi / 2 + 7 + dy, textW, 14, juce::Justification::centred, true);

    g.setColour (juce::Colour (0xffa1929d));
    g.setFont (od::mono (8.5f).withExtraKerningFactor (0.04f));
    g.drawText (notesText, 4, hi - 18 + dy, textW, 12, juce::Justification::centred, true);
}
