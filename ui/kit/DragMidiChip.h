#pragma once

// The chip that drags the whole progression out of the window as a MIDI file.
#include "ExternalDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class DragMidiChip : public juce::Component
{
public:
    DragMidiChip() = default;

    std::function<juce::File()> getDragFile;
    od::ExternalFileDrag startFileDrag;   // asks the owner to drag the file out; no drag without it
    bool dragging = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    od::DragFileGesture dragGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragMidiChip)
};

namespace od
{
// What the two drag chips share: the drag-out distance and their drawing.
namespace dragChip
{
// The chips start a drag-out this far (rounded pixels) from the mouse-down point.
inline constexpr int dragStartDistance = 6;

// The chip's body (1, 1, w - 2, h - 2), its sizes clamped at zero.
juce::Rectangle<float> body (const juce::Component& chip);
// The body's rounded outline as dashes 4 long with gaps of 3.
juce::Path dashedOutline (juce::Rectangle<float> body);
// The icon that says "drag me": a small rounded square standing on its corner at (18, cy).
juce::Path diamond (float cy);
// The chip's text, left-aligned after the icon.
void drawLabel (juce::Graphics& g, const juce::Component& chip, const juce::String& text);
// Starts dragging the file out of the chip through drag (not empty). The dragging look (the chip's
// `dragging` flag) stays until the drag ends or the mouse comes up, whether the drag started or not.
void startDrag (juce::Component& chip, bool& dragging, const juce::File& file, const ExternalFileDrag& drag);
}   // namespace dragChip
}   // namespace od
