// Talks to the X server through the display connection and the library JUCE already holds.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "FileDragOut.h"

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
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem->getDisplay();
    if (display == nullptr)
        return;

    const auto& atoms = windowSystem->getAtoms();
    const auto copy = atoms.XdndActionCopy;
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    x11->xChangeProperty (display, (::Window) peer.getNativeHandle(), atoms.XdndActionList, XA_ATOM, 32,
                          PropModeReplace, reinterpret_cast<const unsigned char*> (&copy), 1);
    x11->xFlush (display);
}

// What the drag protocol did: no drop sent means no program was offered the file; a drop on the
// window the drag started from is the window's own. A peer gone since the start tells nothing.
DragOutEnd endOf (juce::ComponentPeer* peer)
{
    if (! juce::ComponentPeer::isValidPeer (peer))
        return DragOutEnd::mayHaveLanded;

    const auto target = juce::XWindowSystem::getInstance()->getExternalDragDropTarget (peer);
    const bool ownWindow = target == (::Window) peer->getNativeHandle();
    return target == None || ownWindow ? DragOutEnd::landedNowhere : DragOutEnd::mayHaveLanded;
}
#else
DragOutEnd endOf (juce::ComponentPeer*)
{
    return DragOutEnd::mayHaveLanded;
}
#endif
}   // namespace

bool startFileDragOut (const juce::File& file, juce::Component& source, DragOutEnded onEnd)
{
    auto* peer = source.getPeer();
    const bool started = juce::DragAndDropContainer::performExternalDragDropOfFiles (
        juce::StringArray (file.getFullPathName()), false, &source, [onEnd = std::move (onEnd), peer] {
            // A drop on a window of this program reaches its component through a message posted
            // before the drag reports its end: the end is reported after that message.
            juce::MessageManager::callAsync ([onEnd, end = endOf (peer)] {
                if (onEnd != nullptr)
                    onEnd (end);
            });
        });

#if JUCE_LINUX || JUCE_BSD
    if (started && peer != nullptr)
        offerCopyOnly (*peer);
#endif

    return started;
}

DragOutEnd dragOutSoFar (juce::Component& source)
{
    return endOf (source.getPeer());
}
}   // namespace platform
