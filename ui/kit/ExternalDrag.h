#pragma once

// Dragging a file out of the window into the host or the desktop. Every pad and chip starts its
// drag through a function of its own, the platform's unless its owner (or a test) sets another:
// the platform's drag needs a window on screen and, when it cannot start, never reports back.
#include "ui/platform/FileDragOut.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace od
{
// Starts an external drag of one file from source; returns whether the drag started. onEnd runs
// on the message thread when a started drag ends.
using ExternalFileDrag = std::function<bool (const juce::File& file, juce::Component& source, platform::DragOutEnded onEnd)>;

// Calls drag; false when it is empty.
bool startExternalFileDrag (const ExternalFileDrag& drag, const juce::File& file, juce::Component& source,
                            platform::DragOutEnded onEnd);

// Asks a widget's file provider at most once per mouse gesture for a usable file. Each call may
// write a new MIDI file, so once one came back (whether its drag then started or not) the provider
// rests until the next mouse-down; a provider that gave nothing may be asked again.
class DragFileGesture
{
public:
    // A mouse-down starts a new gesture.
    void restart() noexcept { fileTaken = false; }

    // The provider's file when it is an existing regular file, else nothing.
    std::optional<juce::File> takeFile (const std::function<juce::File()>& provider);

private:
    bool fileTaken = false;
};
}   // namespace od
