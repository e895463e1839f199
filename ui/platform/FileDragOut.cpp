#include "FileDragOut.h"

#if JUCE_LINUX || JUCE_BSD
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#endif

namespace platform
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
// The framework lists Move, Copy, Link, Ask and Private as its window's drag actions but completes
// only a drop answered with Copy (or Private). A file manager answers Move within one file system,
// and such a drop was cancelled; with Copy alone listed every receiver copies. The list is read by
// a receiver when the drag enters it, so rewriting it right after the drag starts is in time.
void offerCopyOnly (juce::ComponentPeer& peer)
{
    const char* name = std::getenv ("DISPLAY");
    auto* display = XOpenDisplay (name != nullptr && *name != 0 ? name : ":0.0");
    if (display == nullptr)
        return;

    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    Atom copy = XInternAtom (display, "XdndActionCopy", False);
    XChangeProperty (display, window, XInternAtom (display, "XdndActionList", False), XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<unsigned char*> (&copy), 1);
    XCloseDisplay (display);   // sends the change
}

// The framework ends a drag that no window accepted while it handles the button's release, before
// the release reaches the mouse source; a drop some program accepted ends later, when that program
// reports back, after the release. So a drag ending with the button still held since the press that
// started it was dropped nowhere.
DragOutEnd endOf (juce::Time pressTime)
{
    const auto& mouse = juce::Desktop::getInstance().getMainMouseSource();
    const bool heldSincePress = mouse.isDragging() && mouse.getLastMouseDownTime() == pressTime;
    return heldSincePress ? DragOutEnd::landedNowhere : DragOutEnd::mayHaveLanded;
}
#else
DragOutEnd endOf (juce::Time)
{
    return DragOutEnd::mayHaveLanded;
}
#endif
}   // namespace

bool startFileDragOut (const juce::File& file, juce::Component& source, DragOutEnded onEnd)
{
    const auto pressTime = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime();
    const bool started = juce::DragAndDropContainer::performExternalDragDropOfFiles (
        juce::StringArray (file.getFullPathName()), false, &source, [onEnd = std::move (onEnd), pressTime] {
            // A drop on a window of this program reaches its component through a message posted
            // before the drag reports its end: the end is reported after that message.
            juce::MessageManager::callAsync ([onEnd, end = endOf (pressTime)] {
                if (onEnd != nullptr)
                    onEnd (end);
            });
        });

#if JUCE_LINUX || JUCE_BSD
    if (started)
        if (auto* peer = source.getPeer())
            offerCopyOnly (*peer);
#endif

    return started;
}
}   // namespace platform
