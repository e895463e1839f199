// A file dragged out of a plain JUCE window on the display in DISPLAY, by real pointer input (XTest)
// from a connection of this check's own, which also plays a drop target: a window taking XDND drops.
// What must hold (carried patch 0006):
// - A drag ends with its button's release also when the buttons were read from the server during
//   the drag (ModifierKeys::getCurrentModifiersRealtime, as drag auto-repeat and PopupMenu call it)
//   and the button was up there before the window saw its release: the drag ends once, and the
//   pointer grab is let go (another client can grab the pointer).
// - An XdndFinished counts only for the drag whose drop it answers: a late one, sent again during
//   the next drag, ends nothing, and the window keeps that drag's grab.
// - A window closed during a drag ends it: the target is told the drag left (XdndLeave), the drag
//   reports its end, and the pointer is let go.
//
// Usage: melvaro_drag_out (exits 77 without a display)
#include "XDisplayChecks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <thread>
#include <vector>

namespace
{
constexpr double waitLimitMs = 10000.0;

// The JUCE window: a drag out starts once the pointer has moved a few pixels with the button held.
class DragSource : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkslateblue);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        lastDragX = e.getPosition().x;
        if (dragging || e.getDistanceFromDragStart() < 5)
            return;

        dragging = true;
        dragsStarted++;
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("drag-check.mid");
        if (! juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this, [this] {
                dragsEnded++;
                dragging = false;
            }))
            dragging = false;
    }

    bool dragging = false;   // message thread only
    std::atomic<int> dragsStarted { 0 }, dragsEnded { 0 }, lastDragX { -1 };
};

// A window of this check's connection that takes XDND drops: it accepts every position with
// Copy and finishes every drop; the messages it received are counted by type.
class DropTarget
{
public:
    explicit DropTarget (Display* d) : display (d)
    {
        XSetWindowAttributes attributes {};
        attributes.background_pixel = 0x808080;
        window = XCreateWindow (display, DefaultRootWindow (display), x, y, 300, 200, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWBackPixel, &attributes);
        const long version = 5;
        XChangeProperty (display, window, atom ("XdndAware"), XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (&version), 1);
        XMapWindow (display, window);
        XSync (display, False);
    }

    // Answers what has arrived.
    void serve()
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type != ClientMessage || event.xclient.window != window)
                continue;

            const auto type = event.xclient.message_type;
            const auto source = (::Window) event.xclient.data.l[0];
            ++received[type];
            if (type == atom ("XdndPosition"))
                send (source, "XdndStatus", 1 | 2, 0, 0, (long) atom ("XdndActionCopy"));
            else if (type == atom ("XdndDrop"))
            {
                lastSource = source;
                finish (source);
            }
        }
    }

    void finish (::Window source)
    {
        send (source, "XdndFinished", 1, (long) atom ("XdndActionCopy"), 0, 0);
    }

    int count (const char* type)
    {
        return received[atom (type)];
    }

    Atom atom (const char* name) const
    {
        return XInternAtom (display, name, False);
    }

    static constexpr int x = 500, y = 40;
    ::Window window = 0, lastSource = 0;

private:
    void send (::Window to, const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = to;
        event.xclient.message_type = atom (type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) window;
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent (display, to, False, NoEventMask, &event);
        XFlush (display);
    }

    Display* display;
    std::map<Atom, int> received;
};

// The person and the check, on a thread of their own while the message thread runs JUCE.
class Check
{
public:
    Check (Display* d, DragSource& s) : display (d), source (s), target (d) {}

    int run()
    {
        // The window and the target on screen, the bare root beside them.
        onMessageThread ([&] { sourceWindow = (::Window) source.getPeer()->getNativeHandle(); });
        if (! waitFor ([&] {
                XWindowAttributes attributes {};
                return XGetWindowAttributes (display, sourceWindow, &attributes) != 0 && attributes.map_state == IsViewable;
            }))
            return fail ("the JUCE window never showed");

        step ("a drag ends with its release though the buttons were read from the server meanwhile");
        pressInSource();
        if (! waitFor ([this] { return source.dragsStarted == 1; }))
            return fail ("the drag did not start");
        moveTo (bareX, bareY);
        if (! waitFor ([this] { return source.lastDragX == bareX - sourceX; }))
            return fail ("the window never saw the pointer leave it");
        onMessageThread ([] { juce::ModifierKeys::getCurrentModifiersRealtime(); });
        // The button comes up on the server before the window has read the motion that precedes
        // its release: the motion's event finds the buttons up when it reads them again.
        XGrabServer (display);
        XTestFakeMotionEvent (display, -1, bareX + 10, bareY, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XUngrabServer (display);
        XFlush (display);
        if (! waitFor ([this] { return source.dragsEnded == 1; }))
            return fail ("the release did not end the drag");
        if (! waitFor ([this] { return pointerIsFree(); }))
            return fail ("the drag ended but the window still holds the pointer: no other program gets a click");
        std::printf ("ok: the drag ended once with its release and let the pointer go\n");

        step ("a drop into the target ends its drag when the target finishes it");
        pressInSource();
        if (! waitFor ([this] { return source.dragsStarted == 2; }))
            return fail ("the second drag did not start");
        if (! hoverOverTarget())
            return fail ("the target was never offered the drag");
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
        if (! waitFor ([this] { return source.dragsEnded == 2; }))
            return fail ("the drop into the target never ended its drag");
        std::printf ("ok: the drop ended its drag once the target had finished it\n");

        step ("a late XdndFinished from that target does not end the next drag");
        pressInSource();
        if (! waitFor ([this] { return source.dragsStarted == 3; }))
            return fail ("the third drag did not start");
        target.finish (target.lastSource);
        // Input sent after the message reaches the window after it.
        moveTo (sourceX + 90, sourceY + 50);
        if (! waitFor ([this] { return source.lastDragX == 90; }))
            return fail ("the window never saw the pointer move on");
        if (source.dragsEnded != 2)
            return fail ("the late XdndFinished ended the drag in progress");
        if (pointerIsFree())
            return fail ("the late XdndFinished let the drag's pointer grab go");
        moveTo (bareX, bareY);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
        if (! waitFor ([this] { return source.dragsEnded == 3 && pointerIsFree(); }))
            return fail ("the third drag did not end with its release");
        std::printf ("ok: the late XdndFinished left the drag in progress alone\n");

        step ("a window closed during a drag ends it and tells the target");
        pressInSource();
        if (! waitFor ([this] { return source.dragsStarted == 4; }) || ! hoverOverTarget())
            return fail ("the fourth drag never reached the target");
        const int leaves = target.count ("XdndLeave");
        onMessageThread ([this] { source.removeFromDesktop(); });
        sourceWindow = 0;
        if (! waitFor ([&] { return source.dragsEnded == 4 && target.count ("XdndLeave") == leaves + 1 && pointerIsFree(); }))
            return fail ("the closed window's drag did not end (ends " + juce::String (source.dragsEnded.load()) + ", leaves "
                         + juce::String (target.count ("XdndLeave") - leaves) + ")");
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
        std::printf ("ok: the window's close ended its drag and told the target\n");

        // Nothing ends twice.
        onMessageThread ([] {});
        if (source.dragsEnded != 4 || target.count ("XdndDrop") != 1)
            return fail ("four drags reported " + juce::String (source.dragsEnded.load()) + " ends and "
                         + juce::String (target.count ("XdndDrop")) + " drops");
        std::printf ("Drags out of a JUCE window passed\n");
        return 0;
    }

    static constexpr int sourceX = 40, sourceY = 40, bareX = 1000, bareY = 700;

private:
    void step (const char* what)
    {
        std::printf ("-- %s\n", what);
    }

    int fail (const juce::String& what)
    {
        std::printf ("FAILED: %s\n", what.toRawUTF8());
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
        return 1;
    }

    void moveTo (int x, int y)
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XFlush (display);
        target.serve();
    }

    // The button goes down in the JUCE window and the pointer moves on: the window starts its drag.
    void pressInSource()
    {
        moveTo (sourceX + 50, sourceY + 50);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        for (int dx = 2; dx <= 20; dx += 2)
            moveTo (sourceX + 50 + dx, sourceY + 50);
    }

    // The pointer hovers over the target: a second position is sent only once the first one's
    // status has been read, and the drop is then allowed.
    bool hoverOverTarget()
    {
        const int positions = target.count ("XdndPosition");
        int hover = 0;
        return waitFor ([&] {
            moveTo (DropTarget::x + 100 + ++hover % 2, DropTarget::y + 100);
            return target.count ("XdndPosition") >= positions + 2;
        });
    }

    // Whether this connection can grab the pointer (it lets go again at once).
    bool pointerIsFree()
    {
        const auto status = XGrabPointer (display, DefaultRootWindow (display), False, ButtonPressMask, GrabModeAsync,
                                          GrabModeAsync, None, None, CurrentTime);
        if (status == GrabSuccess)
            XUngrabPointer (display, CurrentTime);
        XSync (display, False);
        return status == GrabSuccess;
    }

    // Polls, serving the target, until the condition holds or the time is up. Each round sends the
    // JUCE window a message it ignores: JUCE reads its X events when its connection has something to
    // read, and events that a request's reply brought along wait in Xlib's queue until then.
    bool waitFor (const std::function<bool()>& condition)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() - start > waitLimitMs)
                return false;
            target.serve();
            wakeSource();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return true;
    }

    void wakeSource()
    {
        if (sourceWindow == 0)
            return;

        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = sourceWindow;
        event.xclient.message_type = target.atom ("MELVARO_CHECK_WAKE");
        event.xclient.format = 32;
        XSendEvent (display, sourceWindow, False, NoEventMask, &event);
        XFlush (display);
    }

    // Runs f on the message thread and waits for it: what the window queued before has run too.
    void onMessageThread (std::function<void()> f)
    {
        std::promise<void> done;
        juce::MessageManager::callAsync ([&] {
            f();
            done.set_value();
        });
        done.get_future().wait();
    }

    Display* display;
    DragSource& source;
    DropTarget target;
    ::Window sourceWindow = 0;
};

}   // namespace

int main()
{
    const auto* displayName = XDisplayChecks::namedDisplay();
    if (displayName == nullptr)
        return XDisplayChecks::skipped;

    XInitThreads();
    XSetErrorHandler (XDisplayChecks::printXError);
    auto* display = XDisplayChecks::openDisplay (displayName);
    if (display == nullptr)
        return 1;

    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        DragSource source;
        source.setBounds (Check::sourceX, Check::sourceY, 300, 200);
        source.addToDesktop (0);
        source.setVisible (true);

        Check check (display, source);
        std::thread person ([&] {
            result = check.run();
            juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        });
        juce::MessageManager::getInstance()->runDispatchLoop();
        person.join();
    }

    XCloseDisplay (display);
    return result;
}
