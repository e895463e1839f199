// JUCE's questions about windows other programs own must never reach the process's X error handler
// when such a window vanishes: in a plug-in that handler is the host's, and GDK's ends the host on
// any error it did not trap (Ardour quit now and then as a VST3 window closed, the window manager's
// frame holding the focus destroyed while JUCE walked up the tree from it). This program installs
// a handler that ends it the same way, opens a JUCE window inside a window of its own (the "host"),
// as a plug-in's is, and destroys the window holding the keyboard focus as soon as the X server has
// named it to JUCE, between JUCE's question for the focus and its walk from there:
//  - when asked by the window's peer whether it has the focus,
//  - when an XEMBED focus-in and a focus-out message arrive, as a host sends them at a close.
// A file dragged out of the JUCE window by real pointer input (XTest) over a drop target of the
// host's, destroyed while the drag is over it: before the drag leaves it, as JUCE looks at the
// pointer to send it a position, and before the drop. Each drag must still end (its completion
// called, the pointer let go). And replies to selection requests, the drag's data and the clipboard,
// whose requestor window is gone by the time JUCE answers. And an XSETTINGS owner of the host's that
// changes its settings and exits before JUCE reads them.
// The "host" side talks through a display connection of this program's own.
//
// Usage: melvaro_foreign_window_errors (exits 77 without a display)

// JUCE's X11 declarations: its connection, its lock and the table of libX11's functions it calls.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XDisplayChecks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr double eventDeadlineMs = 20000.0;
constexpr long xembedFocusIn = 4;
constexpr long xembedFocusOut = 5;

Display* host = nullptr;
::Window focusWindowToDestroy = 0;
bool focusWindowDestroyed = false;
juce::X11Symbols::XGetInputFocus realGetInputFocus = nullptr;
::Window pointerQueryDestroys = 0;
juce::X11Symbols::XQueryPointer realQueryPointer = nullptr;
::Window windowToWake = 0;

// As GDK's handler: any error the program did not trap ends it.
int endOnXError (Display*, XErrorEvent* error)
{
    std::printf ("FAILED: X error %d (request %d, resource 0x%lx) reached the process's error handler\n",
                 (int) error->error_code, (int) error->request_code, error->resourceid);
    std::fflush (stdout);
    std::_Exit (1);
}

// JUCE's own question for the focus, answered; the window it names is then destroyed at once, as a
// window manager destroys a closing window's frame while JUCE's next request is on its way.
void getInputFocusThenDestroyIt (::Display* display, ::Window* focus, int* revertTo)
{
    realGetInputFocus (display, focus, revertTo);

    if (focusWindowToDestroy != 0 && *focus == focusWindowToDestroy)
    {
        XDestroyWindow (host, focusWindowToDestroy);
        XSync (host, False);
        focusWindowToDestroy = 0;
        focusWindowDestroyed = true;
    }
}

// JUCE's look at the pointer, answered; the armed window is then destroyed, as a target closes
// while the drag's next message to it is on its way.
Bool queryPointerThenDestroyWindow (::Display* display, ::Window window, ::Window* root, ::Window* child, int* rootX,
                                    int* rootY, int* x, int* y, unsigned int* mask)
{
    const auto result = realQueryPointer (display, window, root, child, rootX, rootY, x, y, mask);

    if (pointerQueryDestroys != 0)
    {
        XDestroyWindow (host, std::exchange (pointerQueryDestroys, (::Window) 0));
        XSync (host, False);
    }

    return result;
}

// A mapped top-level window of the host's holding the keyboard focus, to be destroyed as soon as
// JUCE asks for the focus.
void giveFocusToWindowDestroyedOnQuestion()
{
    const auto window = XCreateSimpleWindow (host, DefaultRootWindow (host), 400, 40, 60, 60, 0, 0, 0);
    XMapWindow (host, window);
    XSync (host, False);
    XSetInputFocus (host, window, RevertToParent, CurrentTime);
    XSync (host, False);
    focusWindowToDestroy = window;
    focusWindowDestroyed = false;
}

void sendXEmbedMessage (::Window window, long message)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (host, "_XEMBED", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = message;
    XSendEvent (host, window, False, NoEventMask, &event);
    XSync (host, False);
}

// JUCE reads its X events when its connection has something to read: events a reply brought along
// wait in Xlib's queue until then. A message the window ignores wakes it.
void wakeJuceWindow()
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = windowToWake;
    event.xclient.message_type = XInternAtom (host, "MELVARO_CHECK_WAKE", False);
    event.xclient.format = 32;
    XSendEvent (host, windowToWake, False, NoEventMask, &event);
    XFlush (host);
}

// Serves JUCE's messages and X events until the condition holds; false when it never does.
bool waitFor (const std::function<bool()>& condition)
{
    const auto startMs = juce::Time::getMillisecondCounterHiRes();

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() - startMs > eventDeadlineMs)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
        {
            wakeJuceWindow();
            juce::Thread::sleep (1);
        }
    }

    return true;
}

Atom atom (const char* name)
{
    return XInternAtom (host, name, False);
}

// The plug-in's window: a file drag out starts once the pointer has moved a few pixels with the
// button held.
class DragSource : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkslateblue);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        lastDragScreenPosition = e.getScreenPosition();
        if (dragging || e.getDistanceFromDragStart() < 5)
            return;

        dragging = true;
        ++dragsStarted;
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("drag-check.mid");
        if (! juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this, [this] {
                ++dragsEnded;
                dragging = false;
            }))
            dragging = false;
    }

    bool dragging = false;
    int dragsStarted = 0, dragsEnded = 0;
    juce::Point<int> lastDragScreenPosition;
};

// A top-level window of the host's taking XDND drops: it accepts every position with Copy.
class DropTarget
{
public:
    static constexpr int x = 500, y = 40;

    DropTarget()
    {
        window = XCreateSimpleWindow (host, DefaultRootWindow (host), x, y, 300, 200, 0, 0, 0x808080);
        const long version = 5;
        XChangeProperty (host, window, atom ("XdndAware"), XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (&version), 1);
        XMapWindow (host, window);
        XSync (host, False);
    }

    ~DropTarget()
    {
        destroy();
    }

    void destroy()
    {
        if (window != 0)
            XDestroyWindow (host, std::exchange (window, (::Window) 0));
        XSync (host, False);
    }

    // Answers the positions that have arrived; returns how many there were.
    int serve()
    {
        int positions = 0;

        while (XPending (host) > 0)
        {
            XEvent event;
            XNextEvent (host, &event);
            if (event.type != ClientMessage || event.xclient.message_type != atom ("XdndPosition"))
                continue;

            ++positions;
            const auto source = (::Window) event.xclient.data.l[0];
            XEvent status {};
            status.xclient.type = ClientMessage;
            status.xclient.window = source;
            status.xclient.message_type = atom ("XdndStatus");
            status.xclient.format = 32;
            status.xclient.data.l[0] = (long) event.xclient.window;
            status.xclient.data.l[1] = 1 | 2;
            status.xclient.data.l[4] = (long) atom ("XdndActionCopy");
            XSendEvent (host, source, False, NoEventMask, &status);
            XFlush (host);
        }

        return positions;
    }

    ::Window window = 0;
};

void moveTo (int x, int y)
{
    XTestFakeMotionEvent (host, -1, x, y, CurrentTime);
    XFlush (host);
}

void setButton (bool down)
{
    XTestFakeButtonEvent (host, 1, down ? True : False, CurrentTime);
    XFlush (host);
}

// Whether another client can grab the pointer (it lets go again at once).
bool pointerIsFree()
{
    const auto status = XGrabPointer (host, DefaultRootWindow (host), False, ButtonPressMask, GrabModeAsync,
                                      GrabModeAsync, None, None, CurrentTime);
    if (status == GrabSuccess)
        XUngrabPointer (host, CurrentTime);
    XSync (host, False);
    return status == GrabSuccess;
}

// A requestor window asks for the selection and is gone before the owner answers; a second one,
// asking after it, must get the data: the owner answered the first one by then.
bool selectionReplyToVanishedRequestorIsDropped (const char* selection, const char* type, const char* expected)
{
    const auto property = atom ("MELVARO_CHECK_SELECTION");
    const auto askFrom = [&] (::Window requestor) {
        XConvertSelection (host, atom (selection), atom (type), property, requestor, CurrentTime);
    };

    const auto vanished = XCreateSimpleWindow (host, DefaultRootWindow (host), 0, 0, 1, 1, 0, 0, 0);
    const auto requestor = XCreateSimpleWindow (host, DefaultRootWindow (host), 0, 0, 1, 1, 0, 0, 0);
    askFrom (vanished);
    XDestroyWindow (host, vanished);
    askFrom (requestor);
    XSync (host, False);

    bool answered = false;
    juce::String received;
    const auto arrived = waitFor ([&] {
        XEvent event;
        while (XCheckTypedWindowEvent (host, requestor, SelectionNotify, &event))
        {
            answered = true;
            if (event.xselection.property != property)
                continue;

            Atom actualType = None;
            int format = 0;
            unsigned long items = 0, left = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty (host, requestor, property, 0, 65536, False, AnyPropertyType, &actualType, &format,
                                &items, &left, &data);
            received = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) items);
            XFree (data);
        }
        return answered;
    });
    XDestroyWindow (host, requestor);
    XSync (host, False);

    if (! arrived || ! received.contains (expected))
    {
        std::printf ("FAILED: the %s request after the vanished one got %s\n", selection,
                     arrived ? ("\"" + received + "\"").toRawUTF8() : "no answer");
        return false;
    }

    std::printf ("ok: %s reply, its requestor vanished\n", selection);
    return true;
}

// The drag over a target destroyed at some point; the drag must end with the button's release,
// letting the pointer go.
bool dragOverVanishingTarget (DragSource& source, const char* what,
                              const std::function<bool (DropTarget&)>& destroyTargetAndDrop)
{
    constexpr int pressX = 100, pressY = 100;
    const auto started = source.dragsStarted;
    moveTo (pressX, pressY);
    setButton (true);
    for (int dx = 2; dx <= 20; dx += 2)
        moveTo (pressX + dx, pressY);
    if (! waitFor ([&] { return source.dragsStarted == started + 1; }))
    {
        std::printf ("FAILED: the drag %s never started\n", what);
        setButton (false);
        return false;
    }

    // A second position is sent only once the first one's status was read: the drop is allowed.
    DropTarget target;
    int positions = 0, hover = 0;
    if (! waitFor ([&] {
            moveTo (DropTarget::x + 100 + ++hover % 2, DropTarget::y + 100);
            positions += target.serve();
            return positions >= 2;
        }))
    {
        std::printf ("FAILED: the target was never offered the drag %s\n", what);
        setButton (false);
        return false;
    }

    // The window has handled every motion so far: none over the target is left to come after it vanished.
    const juce::Point<int> resting { DropTarget::x + 120, DropTarget::y + 120 };
    moveTo (resting.x, resting.y);
    if (! waitFor ([&] {
            target.serve();
            return source.lastDragScreenPosition == resting;
        }))
    {
        std::printf ("FAILED: the window never saw the pointer rest over the target during the drag %s\n", what);
        setButton (false);
        return false;
    }

    if (! destroyTargetAndDrop (target))
    {
        std::printf ("FAILED: the target of the drag %s was not destroyed in time\n", what);
        setButton (false);
        return false;
    }

    if (! waitFor ([&] { return source.dragsEnded == started + 1 && pointerIsFree(); }))
    {
        std::printf ("FAILED: the drag %s did not end (%d of %d drags ended, pointer %s)\n", what, source.dragsEnded,
                     source.dragsStarted, pointerIsFree() ? "free" : "still grabbed");
        return false;
    }

    std::printf ("ok: the drag %s ended\n", what);
    return true;
}

bool dragsOverVanishingTargets (DragSource& source)
{
    constexpr int bareX = 1000, bareY = 700;

    const auto beforeItLeft = [] (DropTarget& target) {
        // The drag's data, asked for by a requestor gone meanwhile.
        if (! selectionReplyToVanishedRequestorIsDropped ("XdndSelection", "text/uri-list", "drag-check.mid"))
            return false;
        target.destroy();
        moveTo (bareX, bareY);
        setButton (false);
        return true;
    };

    const auto beforeAPosition = [] (DropTarget& target) {
        pointerQueryDestroys = target.window;
        int hover = 0;
        const auto destroyed = waitFor ([&] {
            moveTo (DropTarget::x + 150 + ++hover % 2, DropTarget::y + 100);
            target.serve();
            return pointerQueryDestroys == 0;
        });
        pointerQueryDestroys = 0;
        if (! destroyed)
            return false;
        target.window = 0;
        moveTo (bareX, bareY);
        setButton (false);
        return true;
    };

    const auto beforeTheDrop = [] (DropTarget& target) {
        target.destroy();
        setButton (false);
        return true;
    };

    return dragOverVanishingTarget (source, "whose target vanished before it left", beforeItLeft)
           && dragOverVanishingTarget (source, "whose target vanished before a position", beforeAPosition)
           && dragOverVanishingTarget (source, "whose target vanished before the drop", beforeTheDrop);
}

void changeSettings (::Window owner, uint32_t serial)
{
    const unsigned char noSettings[12] { LSBFirst, 0, 0, 0, (unsigned char) serial, 0, 0, 0, 0, 0, 0, 0 };
    XChangeProperty (host, owner, atom ("_XSETTINGS_SETTINGS"), atom ("_XSETTINGS_SETTINGS"), 8, PropModeReplace,
                     noSettings, (int) sizeof (noSettings));
}

// The XSETTINGS owner, as a settings daemon: it owns the selection for screen 0 and keeps the
// settings (none) in a property of its window.
::Window makeSettingsOwner()
{
    const auto window = XCreateSimpleWindow (host, DefaultRootWindow (host), 0, 0, 1, 1, 0, 0, 0);
    changeSettings (window, 1);
    XSetSelectionOwner (host, atom ("_XSETTINGS_S0"), window, CurrentTime);
    XSync (host, False);
    return window;
}

int runChecks (DragSource& window, ::Window settingsOwner)
{
    auto* peer = window.getPeer();
    const auto nativeWindow = (::Window) peer->getNativeHandle();
    auto* juceDisplay = juce::XWindowSystem::getInstance()->getDisplay();

    // Whatever the walk sent on JUCE's connection has been answered once this returns.
    const auto syncJuceConnection = [juceDisplay] {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync (juceDisplay, False);
    };

    giveFocusToWindowDestroyedOnQuestion();
    const auto focused = peer->isFocused();
    syncJuceConnection();
    if (! focusWindowDestroyed)
    {
        std::printf ("FAILED: the peer never asked the X server for the focus\n");
        return 1;
    }
    if (focused)
    {
        std::printf ("FAILED: the window claims the focus a vanished window of another program held\n");
        return 1;
    }
    std::printf ("ok: the peer's focus question, its focus window vanished\n");

    for (const auto& [message, name] : { std::pair { xembedFocusIn, "XEMBED focus in" },
                                         std::pair { xembedFocusOut, "XEMBED focus out" } })
    {
        giveFocusToWindowDestroyedOnQuestion();
        sendXEmbedMessage (nativeWindow, message);
        if (! waitFor ([] { return focusWindowDestroyed; }))
        {
            std::printf ("FAILED: %s never made the window ask for the focus\n", name);
            return 1;
        }
        syncJuceConnection();
        std::printf ("ok: %s, its focus window vanished\n", name);
    }

    const auto passed = dragsOverVanishingTargets (window);
    syncJuceConnection();
    if (! passed)
        return 1;

    juce::SystemClipboard::copyTextToClipboard ("chord clipboard");
    syncJuceConnection();
    if (! selectionReplyToVanishedRequestorIsDropped ("CLIPBOARD", "UTF8_STRING", "chord clipboard"))
        return 1;
    syncJuceConnection();

    // JUCE reads the settings on the change's notice, and forgets the owner on its end's.
    changeSettings (settingsOwner, 2);
    XDestroyWindow (host, settingsOwner);
    XSync (host, False);
    if (! waitFor ([] { return juce::XWindowSystem::getInstance()->getXSettings() == nullptr; }))
    {
        std::printf ("FAILED: the window never noticed the XSETTINGS owner's end\n");
        return 1;
    }
    syncJuceConnection();
    std::printf ("ok: XSETTINGS changed, its owner vanished\n");

    return 0;
}
}   // namespace

int main()
{
    const auto* displayName = XDisplayChecks::namedDisplay();
    if (displayName == nullptr)
        return XDisplayChecks::skipped;

    XSetErrorHandler (endOnXError);
    host = XDisplayChecks::openDisplay (displayName);
    if (host == nullptr)
        return 1;

    // The atoms a window manager would have made: JUCE uses them only when they exist and sends
    // None in their place otherwise, which the X server refuses.
    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_STATE", "WM_CHANGE_STATE",
                              "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE", "_NET_WM_PING" })
        XInternAtom (host, name, False);

    // The host's window the plug-in's window lives in.
    const auto hostWindow = XCreateSimpleWindow (host, DefaultRootWindow (host), 40, 40, 320, 240, 0, 0, 0);
    XMapWindow (host, hostWindow);
    XSync (host, False);

    const auto settingsOwner = makeSettingsOwner();

    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        DragSource window;
        window.setOpaque (true);
        window.setBounds (0, 0, 240, 160);
        window.addToDesktop (0, (void*) hostWindow);
        window.setVisible (true);
        windowToWake = (::Window) window.getPeer()->getNativeHandle();

        auto& symbols = *juce::X11Symbols::getInstance();
        realGetInputFocus = symbols.xGetInputFocus;
        realQueryPointer = symbols.xQueryPointer;
        symbols.xGetInputFocus = getInputFocusThenDestroyIt;
        symbols.xQueryPointer = queryPointerThenDestroyWindow;
        result = runChecks (window, settingsOwner);
        symbols.xGetInputFocus = realGetInputFocus;
        symbols.xQueryPointer = realQueryPointer;
    }

    XDestroyWindow (host, hostWindow);
    XCloseDisplay (host);
    return result;
}
