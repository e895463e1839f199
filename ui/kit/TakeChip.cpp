/*
 * Turns one press into either a click or a file drag, and paints the chip from state it asks its
 * callbacks for each time. Pressing arms the click; moving past the drag distance disarms it and
 * tries to start a file drag. Unset state callbacks read as not recording and no events.
 */
#include "TakeChip.h"

#include "DragMidiChip.h"
#include "Theme.h"

bool TakeChip::recording() const
{
    return isRecording != nullptr && isRecording();
}

int TakeChip::eventCount() const
{
    return getEventCount != nullptr ? getEventCount() : 0;
}

juce::String TakeChip::label() const
{
    const int count = eventCount();
    // Recording takes precedence over the count: a take just started shows REC 0, and the same
    // count of 0 when stopped shows REC TAKE.
    if (recording())
        return isFull != nullptr && isFull() ? "TAKE FULL" : "REC " + juce::String (count);
    return count >= 1 ? "DRAG TAKE" : "REC TAKE";
}

void TakeChip::syncRefreshTimer()
{
    if (recording())
        startTimer (250);
    else
        stopTimer();
    repaint();
}

void TakeChip::timerCallback()
{
    repaint();
}

void TakeChip::mouseDown (const juce::MouseEvent&)
{
    dragGesture.restart();
    pressed = true;
}

void TakeChip::mouseDrag (const juce::MouseEvent& e)
{
    // No drag-out while recording: the gesture stays a click.
    if (dragging || getDragFile == nullptr || startFileDrag == nullptr
        || e.getDistanceFromDragStart() < od::dragChip::dragStartDistance || recording())
        return;

    // Cleared before the file is asked for, so a drag that yields no file doesn't end as a click.
    pressed = false;
    const auto file = dragGesture.takeFile (getDragFile);
    if (! file)
        return;

    od::dragChip::startDrag (*this, dragging, *file, startFileDrag);
}

void TakeChip::mouseUp (const juce::MouseEvent&)
{
    if (pressed && ! dragging)
    {
        // onClick may destroy the chip: the copied callback outlives its member, and the safe
        // pointer tells whether the fields below still exist.
        juce::Component::SafePointer<TakeChip> self (this);
        if (auto click = onClick)
            click();
        if (self == nullptr)
            return;
    }

    pressed = false;
    // A drag that never started never reports its end: the mouse-up ends its look.
    dragging = false;
    // The click may have started or stopped a take, so the timer is matched to the new state.
    syncRefreshTimer();
}

void TakeChip::paint (juce::Graphics& g)
{
    const bool rec = recording();
    const int count = eventCount();
    const auto c = rec ? od::lavender : od::gold;
    const auto body = od::dragChip::body (*this);
    const float cy = (float) getHeight() / 2.0f;

    g.setColour (c.withAlpha ((juce::uint8) (dragging ? 0x38 : (rec ? 0x29 : 0x14))));
    g.fillRoundedRectangle (body, 9.0f);

    g.setColour (c);
    g.fillPath (od::dragChip::dashedOutline (body));

    if (rec)
        g.fillRect (14.0f, cy - 4.0f, 8.0f, 8.0f);
    else if (count > 0)
        g.fillPath (od::dragChip::diamond (cy));
    else
        g.fillEllipse (14.0f, cy - 4.0f, 8.0f, 8.0f);

    od::dragChip::drawLabel (g, *this, label());
}
