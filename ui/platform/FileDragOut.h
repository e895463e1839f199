#pragma once

// Dragging one file out of the window to another program, with what the framework leaves out on
// Linux: the receiver is told it may only copy the file, and the sender learns from the drag
// protocol when a drag ended where nothing took it.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace platform
{
// How a drag out of the window ended, as far as the platform can tell.
enum class DragOutEnd
{
    mayHaveLanded,   // a receiver took the drop, or the platform cannot tell
    landedNowhere    // no drop was sent, or it was sent to the window the drag started from
};

using DragOutEnded = std::function<void (DragOutEnd)>;

// Starts dragging the file out of source's window, offered for copying only; returns whether the
// drag started. onEnd runs once on the message thread when a started drag ends, after a drop it
// made on a window of this program has reached that window's component.
bool startFileDragOut (const juce::File& file, juce::Component& source, DragOutEnded onEnd);

// How the latest drag out of source's window stands now, before its end is reported: landedNowhere
// while no drop has been sent (or one only to this window), for a window closing during its drag.
DragOutEnd dragOutSoFar (juce::Component& source);
}   // namespace platform
