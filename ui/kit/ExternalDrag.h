#pragma once

// Dragging a file out of the window into the host or the desktop. A pad or chip asks its owner to
// drag its file through a callback; the owner holds the one drag that reaches the platform.
#include "ui/platform/FileDragOut.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace od
{
// Starts an external drag of one file from source; returns whether the drag started. onEnd runs
// on the message thread when a started drag ends.
using ExternalFileDrag = std::function<bool (const juce::File& file, juce::Component& source, platform::DragOutEnded onEnd)>;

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
