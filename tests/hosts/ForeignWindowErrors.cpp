// JUCE's questions about windows other programs own must never reach the process's X error handler
// when such a window vanishes: in a plug-in that handler is the host's, and GDK's ends the host on
// any error it did not trap (Ardour quit now and then as a VST3 window closed, the window manager's
// frame holding the focus destroyed while JUCE walked up the tree from it). This program installs
// a handler that ends it the same way, opens a JUCE window inside a window of its own (the "host"),
// as a plug-in's is, and destroys the window holding the keyboard focus as soon as the X server has
// named it to JUCE, between JUCE's question for the focus and its walk from there:
//  - when asked by the window's peer whether it has the focus,
//  - when an XEMBED focus-in and a focus-out message arrive, as a host sends them at a close.
// The "host" side talks through a display connection of this program's own.
//
// Usage: melvaro_foreign_window_errors (exits 77 without a display)

// JUCE's X11 declarations: its connection, its lock and the table of libX11's functions it calls.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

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

// Serves JUCE's messages and X events until the condition holds; false when it never does.
bool waitFor (const std::function<bool()>& condition)
{
    const auto startMs = juce::Time::getMillisecondCounterHiRes();

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() - startMs > eventDeadlineMs)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

int runChecks (juce::Component& window)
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

    return 0;
}
}   // namespace

int main()
{
    const auto* displayName = std::getenv ("DISPLAY");
    if (displayName == nullptr || *displayName == 0)
    {
        std::printf ("No display: this test runs under scripts/test.sh, which starts Xvfb (or set DISPLAY).\n");
        return 77;
    }

    XSetErrorHandler (endOnXError);
    host = XOpenDisplay (nullptr);
    if (host == nullptr)
    {
        std::printf ("FAILED: could not open the display %s\n", displayName);
        return 1;
    }

    // The atoms a window manager would have made: JUCE uses them only when they exist and sends
    // None in their place otherwise, which the X server refuses.
    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_STATE", "WM_CHANGE_STATE",
                              "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE", "_NET_WM_PING" })
        XInternAtom (host, name, False);

    // The host's window the plug-in's window lives in.
    const auto hostWindow = XCreateSimpleWindow (host, DefaultRootWindow (host), 40, 40, 320, 240, 0, 0, 0);
    XMapWindow (host, hostWindow);
    XSync (host, False);

    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        juce::Component window;
        window.setOpaque (true);
        window.setBounds (0, 0, 240, 160);
        window.addToDesktop (0, (void*) hostWindow);
        window.setVisible (true);

        auto& symbols = *juce::X11Symbols::getInstance();
        realGetInputFocus = symbols.xGetInputFocus;
        symbols.xGetInputFocus = getInputFocusThenDestroyIt;
        result = runChecks (window);
        symbols.xGetInputFocus = realGetInputFocus;
    }

    XDestroyWindow (host, hostWindow);
    XCloseDisplay (host);
    return result;
}
