// Two windows of the VST3 plug-in open at once in a host that hands every view the same run loop, as
// Ardour and JUCE's own hosting do. Once a view is open, the plug-in's X events, messages and timers
// are served by the host's message thread through that run loop. A click in a window must leave the
// keyboard with the host's window, so that the host keeps its shortcuts. Then one window closes (as
// when a host shows its generic controls instead), and its instance is deleted: each time the other
// window must still be served, its instance's timer applying the preset-next key and the window
// repainting. Last, a combo box's menu in that window must open, stay open until it is used, take
// its own keys (Down, Return, Escape), and leave the keyboard with the host's window once it has closed.
//
// Usage: melvaro_vst3_windows BUNDLE_DIR SCREENSHOT_DIR
// On the X display in DISPLAY (exits with 77 without one); the second window's picture after each
// step lands in SCREENSHOT_DIR.
#include "Vst3Instance.h"
#include "XDisplayChecks.h"
#include "XPicture.h"
#include "support/TemporaryHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <unordered_set>
#include <vector>

using namespace HostChecks;

namespace
{
using XDisplayChecks::Picture;

// A host's top-level window around one plug-in view, following the view's size.
class HostWindow : public juce::Component
{
public:
    HostWindow (juce::AudioProcessorEditor* view, juce::Point<int> topLeft) : editor (view)
    {
        setOpaque (true);
        addAndMakeVisible (*editor);
        setBounds (editor->getBounds().withPosition (topLeft));
        addToDesktop (0);
        setVisible (true);
    }

    ::Window nativeWindow() const { return (::Window) (juce::pointer_sized_uint) getPeer()->getNativeHandle(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void childBoundsChanged (juce::Component* child) override { setSize (child->getWidth(), child->getHeight()); }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Reads what windows show on the X server, and acts as the person in front of it.
class Screen
{
public:
    Screen() : display (XOpenDisplay (nullptr)) {}
    ~Screen()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Screen (const Screen&) = delete;
    Screen& operator= (const Screen&) = delete;

    bool isOpen() const { return display != nullptr; }

    // Empty while the window cannot be read (not mapped yet).
    Picture picture (::Window window)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            return {};

        return Picture::of (display, window, attributes.width, attributes.height);
    }

    // A plain window that takes the keyboard, as a window manager gives it to the window the user
    // activated, and listens for keys.
    ::Window openKeyboardWindow (juce::Rectangle<int> bounds)
    {
        const auto root = DefaultRootWindow (display);
        const auto window = XCreateSimpleWindow (display, root, bounds.getX(), bounds.getY(), (unsigned) bounds.getWidth(),
                                                 (unsigned) bounds.getHeight(), 0, 0, 0);
        XSelectInput (display, window, KeyPressMask);
        XMapWindow (display, window);
        XSync (display, False);
        eventually ([&] {
            XWindowAttributes attributes {};
            return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
        });
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
        XSync (display, False);
        return window;
    }

    void type (KeySym key)
    {
        const auto code = XKeysymToKeycode (display, key);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XSync (display, False);
    }

    // Types the space bar and waits for the window to receive it.
    bool typeReaches (::Window window)
    {
        type (XK_space);
        XEvent event;
        return eventually ([&] { return XCheckWindowEvent (display, window, KeyPressMask, &event) == True; });
    }

    // A pop-up on the screen: a window of its own that the window manager leaves alone, as JUCE's
    // menus are. 0 while there is none.
    ::Window popUp()
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        ::Window found = 0;
        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return 0;
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.override_redirect
                && attributes.map_state == IsViewable)
                found = children[i];
        }
        XFree (children);
        return found;
    }

    ::Window focused()
    {
        ::Window window = 0;
        int revertTo = 0;
        XGetInputFocus (display, &window, &revertTo);
        return window;
    }

    // Presses and releases the left button at a point of a window, as a real mouse does; with a
    // window to go to, the pointer then leaves for it in the same breath.
    void click (::Window window, juce::Point<int> point, ::Window thenTo = 0)
    {
        moveTo (window, point);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        if (thenTo != 0)
            moveTo (thenTo, {});
        XSync (display, False);
    }

    void moveTo (::Window window, juce::Point<int> point)
    {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), point.x, point.y, &x, &y, &child);
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XSync (display, False);
    }

private:
    Display* display;
};

// The plug-in has painted its interface into the window, not only the host its black fill.
bool showsThePlugin (const Picture& picture)
{
    const std::unordered_set<unsigned long> colours (picture.pixels.begin(), picture.pixels.end());
    return colours.size() > 16;
}

// The index of a choice parameter's current choice, as the host sees it.
int choiceIndex (const juce::AudioProcessorParameter& parameter)
{
    return juce::roundToInt (parameter.getValue() * (float) (parameter.getNumSteps() - 1));
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

// Runs a step on the host's message thread and waits for it.
void onMessageThread (const std::function<void()>& step)
{
    std::promise<void> done;
    juce::MessageManager::callAsync ([&] {
        step();
        done.set_value();
    });
    done.get_future().wait();
}

// The preset-next key reaches the instance on the audio thread and its timer applies the step on the
// message thread: the trigger key's chord changes once that thread is served.
bool appliesPresetStep (Vst3Instance& instance)
{
    const auto before = instance.playTrigger().chord;
    NoteLog ignored;
    instance.run (ignored, juce::MidiMessage::noteOn (1, presetNextNote, (juce::uint8) triggerVelocity));
    instance.run (ignored, juce::MidiMessage::noteOff (1, presetNextNote));
    return eventually ([&] { return instance.playTrigger().chord != before; });
}

// With the host's window holding the keyboard, the sidebar's scale combo box opens its menu on a real
// click, and the menu takes its own keys: Down and Return pick another scale. Opened again, it stays
// open until it is used, holding the keyboard, and Escape closes it. Each time it has closed, the
// keyboard is the host window's again.
void checkScaleMenu (Report& report, Screen& screen, ::Window window, ::Window hostKeys, Vst3Instance& instance,
                     const juce::File& screenshots)
{
    const juce::Rectangle<int> startButton { 382, 566, 236, 50 }, scaleCombo { 16, 271, 264, 28 };
    auto* scale = findParameter (instance.get(), "Scale");
    if (! report.expect (scale != nullptr, "the plug-in has a Scale parameter"))
        return;

    // The first-run overlay covers the sidebar until it is started away.
    const auto covered = screen.picture (window);
    screen.click (window, startButton.getCentre());
    if (! report.expect (eventually ([&] { return screen.picture (window).differsWithin (covered, scaleCombo); }),
                         "the first-run overlay's start button uncovers the sidebar"))
        return;

    // The menu opens over the box, under the pointer, which leaves in the same breath: JUCE takes a
    // release over a menu opened with the button down as a pick, and a busy machine may open it
    // between the press and the release.
    ::Window menu = 0;
    const auto opensWithTheKeyboard = [&] {
        screen.click (window, scaleCombo.getCentre(), hostKeys);
        return eventually ([&] { return (menu = screen.popUp()) != 0 && screen.focused() == menu; });
    };

    const auto first = choiceIndex (*scale);
    if (! report.expect (opensWithTheKeyboard(), "a click on the scale box opens its menu, with the keyboard"))
        return;

    // Each Down moves the highlight (the menu is drawn anew before the next key is typed), and Return
    // picks the item highlighted.
    for (int step = 0; step < 2; ++step)
    {
        const auto shown = screen.picture (menu);
        screen.type (XK_Down);
        if (! report.expect (eventually ([&] { return screen.picture (menu) != shown; }), "Down moves the menu's highlight"))
            return;
    }
    screen.type (XK_Return);
    report.expect (eventually ([&] { return screen.popUp() == 0 && choiceIndex (*scale) != first; }),
                   "Return picks the highlighted scale and closes the menu");
    report.expect (screen.focused() == hostKeys && screen.typeReaches (hostKeys),
                   "once the scale is picked, a key typed reaches the host's window");

    const auto picked = choiceIndex (*scale);
    if (! report.expect (opensWithTheKeyboard(), "the scale box's menu opens again"))
        return;

    std::this_thread::sleep_for (std::chrono::seconds (1));
    if (! report.expect (screen.popUp() == menu, "the menu is still open 1 s later"))
        return;
    report.expect (screen.focused() == menu, "the open menu has the keyboard");
    screen.picture (menu).writePng (screenshots.getChildFile ("scale-menu.png"));

    screen.type (XK_Escape);
    report.expect (eventually ([&] { return screen.popUp() == 0; }), "Escape closes the menu");
    report.expect (choiceIndex (*scale) == picked, "the scale is unchanged");
    report.expect (screen.focused() == hostKeys && screen.typeReaches (hostKeys),
                   "once the menu has closed, a key typed reaches the host's window");
}

// Runs on a thread of its own, the host's audio thread, while the main thread serves the messages.
// The instance still open at the end is handed back in lastInstance, for the caller to delete once
// no more messages are dispatched: JUCE 7.0.5's hosting shares one run loop between its instances and
// windows, and when the last of them goes inside a round of dispatched events, an X event callback of
// that run loop gathered earlier in the same round still runs, on the deleted run loop.
int runChecks (const juce::String& bundlePath, const juce::File& screenshots, std::unique_ptr<Vst3Instance>& lastInstance)
{
    Report report;
    Screen screen;
    if (! report.expect (screen.isOpen(), "the X display opens"))
        return report.exitCode();

    juce::VST3PluginFormat format;
    std::unique_ptr<Vst3Instance> first, second;
    std::unique_ptr<HostWindow> firstWindow, secondWindow;
    ::Window secondNative = 0, firstNative = 0;

    onMessageThread ([&] {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundlePath);
        if (! report.expect (types.size() == 1, "the bundle holds one plug-in"))
            return;

        first = Vst3Instance::create (format, *types.getFirst(), report);
        second = Vst3Instance::create (format, *types.getFirst(), report);
        if (first == nullptr || second == nullptr)
            return;

        // The second window lies above the first, wholly on the screen.
        firstWindow = std::make_unique<HostWindow> (first->get().createEditorIfNeeded(), juce::Point<int> { 0, 0 });
        secondWindow = std::make_unique<HostWindow> (second->get().createEditorIfNeeded(), juce::Point<int> { 240, 220 });
        firstNative = firstWindow->nativeWindow();
        secondNative = secondWindow->nativeWindow();
    });

    if (secondWindow != nullptr
        && report.expect (eventually ([&] { return showsThePlugin (screen.picture (firstNative)) && showsThePlugin (screen.picture (secondNative)); }),
                          "both windows show the plug-in"))
    {
        screen.picture (secondNative).writePng (screenshots.getChildFile ("both-open.png"));

        // A window of the host's own has the keyboard; the key D is clicked in the plug-in's first-run
        // overlay. (A host's window around a plug-in may hand the keyboard on to it, as JUCE's own
        // hosting does: the window taking keys here is a plain one, as a host's main window is.)
        const juce::Rectangle<int> overlayKeyD { 436, 366, 62, 36 };
        const auto hostKeys = screen.openKeyboardWindow ({ 1240, 0, 40, 40 });
        const bool hostHasKeyboard = report.expect (eventually ([&] { return screen.focused() == hostKeys; }),
                                                    "the host's window has the keyboard");
        if (hostHasKeyboard)
        {
            const auto before = screen.picture (secondNative);
            screen.click (secondNative, overlayKeyD.getCentre());
            report.expect (eventually ([&] { return screen.picture (secondNative).differsWithin (before, overlayKeyD); }),
                           "a click on a key of the second window's first-run overlay selects it");
            report.expect (screen.focused() == hostKeys, "after the click the keyboard is still the host window's");
            report.expect (screen.typeReaches (hostKeys), "a key typed after the click reaches the host's window");
            screen.picture (secondNative).writePng (screenshots.getChildFile ("key-clicked.png"));
        }
        report.expect (appliesPresetStep (*second), "with both windows open, the second instance's timer applies the preset-next key");

        struct Closing
        {
            const char* what;
            const char* screenshot;
            std::function<void()> close;
        };
        const Closing closings[] = {
            { "the first window closed", "first-window-closed.png", [&] { firstWindow.reset(); } },
            { "the first instance deleted", "first-instance-deleted.png", [&] { first.reset(); } },
        };
        for (const auto& [what, screenshot, close] : closings)
        {
            onMessageThread (close);
            const auto before = screen.picture (secondNative);
            report.expect (appliesPresetStep (*second),
                           std::string ("with ") + what + ", the second instance's timer still applies the preset-next key");
            report.expect (eventually ([&] { return screen.picture (secondNative) != before; }),
                           std::string ("with ") + what + ", the second window still repaints");
            screen.picture (secondNative).writePng (screenshots.getChildFile (screenshot));
        }

        // Last, as starting the overlay away leaves the preset-next key nothing to change.
        if (hostHasKeyboard)
            checkScaleMenu (report, screen, secondNative, hostKeys, *second, screenshots);
    }

    onMessageThread ([&] {
        firstWindow.reset();
        secondWindow.reset();
        first.reset();
    });
    lastInstance = std::move (second);
    return report.exitCode();
}
}   // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s BUNDLE_DIR SCREENSHOT_DIR\n", argv[0]);
        return 2;
    }

    if (XDisplayChecks::namedDisplay() == nullptr)
        return XDisplayChecks::skipped;

    // Hosts own the process's X set-up: JUCE installs an error handler only in its own applications,
    // and Xlib's default one ends the process at the first error (JUCE's windows cause BadAtom
    // errors on a display without a window manager): this host ignores them.
    XInitThreads();
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto bundlePath = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).getFullPathName();
    const auto screenshots = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);

    int exitCode = 1;
    std::unique_ptr<Vst3Instance> lastInstance;
    std::thread checks ([&] {
        exitCode = runChecks (bundlePath, screenshots, lastInstance);
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    checks.join();
    lastInstance.reset();
    return exitCode;
}
