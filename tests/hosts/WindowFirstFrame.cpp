// The plug-in's window embedded in a host's window as the VST3 and LV2 wrappers embed it, on the
// display in DISPLAY: its native window made inside the host's, then mapped. Between the map and its
// first paint (which waits for the message loop), the X server must show the window's background
// colour where the window is, not what the host's window held there (painted in a colour of its own
// here, as a host's toolbar would be). Then the message loop runs until the first paint reaches the
// screen, and the time from the map to it is printed. The screen is read back through a connection
// of this program's own; both pictures land in SCREENSHOT_DIR.
//
// Usage: melvaro_window_first_frame SCREENSHOT_DIR (exits 77 without a display)
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1   // JUCE's display connection, to send the map at once
#include "engine/SonvexAudioProcessor.h"
#include "XDisplayChecks.h"
#include "XPicture.h"
#include "support/TemporaryHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using XDisplayChecks::Picture;

// What the host's window shows before the plug-in's window is mapped in it.
constexpr unsigned long hostColour = 0xff00ff;
constexpr unsigned long editorBackground = 0x0f070e;
constexpr double firstPaintLimitMs = 30000.0;

// The wrappers' component around the editor: opaque, put on the desktop inside the host's window
// while hidden, then shown (which maps it).
class WrapperComponent : public juce::Component
{
public:
    explicit WrapperComponent (juce::AudioProcessorEditor* editorToShow) : editor (editorToShow)
    {
        setOpaque (true);
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
    }

    ~WrapperComponent() override { editor->processor.editorBeingDeleted (editor.get()); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void paintOverChildren (juce::Graphics&) override { paintTimesMs.push_back (juce::Time::getMillisecondCounterHiRes()); }

    std::vector<double> paintTimesMs;   // every paint of the native window, when it ended

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Polls the screen on the message thread, between the window's own messages, until the first
// paint has reached it: the area then holds more than the background colour.
class FirstPaintWait : private juce::Timer
{
public:
    FirstPaintWait (Display* observerToUse, ::Window hostToRead, int w, int h)
        : observer (observerToUse), host (hostToRead), width (w), height (h)
    {
    }

    bool run()
    {
        startMs = juce::Time::getMillisecondCounterHiRes();
        startTimer (2);
        juce::MessageManager::getInstance()->runDispatchLoop();
        return painted;
    }

    Picture picture;
    double elapsedMs = 0.0;

private:
    void timerCallback() override
    {
        picture = Picture::of (observer, host, width, height);
        elapsedMs = juce::Time::getMillisecondCounterHiRes() - startMs;
        painted = picture.count (editorBackground) + picture.count (hostColour) < (int) picture.pixels.size() / 2;
        if (painted || elapsedMs > firstPaintLimitMs)
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    }

    Display* observer;
    ::Window host;
    int width, height;
    double startMs = 0.0;
    bool painted = false;
};

// JUCE leaves X errors to the program when it is not a JUCE application, as a plug-in's host does;
// Xlib's own handler would end the program at the first one. Without a window manager JUCE sets and
// reads properties whose atoms are missing (BadAtom, many times a second): only other errors are told.
int reportXError (Display*, XErrorEvent* error)
{
    if (error->error_code != BadAtom)
        std::printf ("X returned error %d (request %d)\n", (int) error->error_code, (int) error->request_code);
    return 0;
}

int check (Display* observer, const juce::File& screenshots)
{
    SonvexAudioProcessor processor;
    auto wrapper = std::make_unique<WrapperComponent> (processor.createEditor());
    const int width = wrapper->getWidth();
    const int height = wrapper->getHeight();

    // The host's window, shown and painted before the plug-in's window goes in.
    const auto host = XCreateSimpleWindow (observer, DefaultRootWindow (observer), 20, 20, (unsigned) width, (unsigned) height,
                                           0, 0, hostColour);
    XMapWindow (observer, host);
    for (int tries = 0; Picture::of (observer, host, width, height).count (hostColour) != width * height; ++tries)
    {
        if (tries == 1000)
        {
            std::printf ("FAILED: the host's window never showed its colour\n");
            return 1;
        }
        juce::Thread::sleep (10);
    }

    const auto attached = juce::Time::getMillisecondCounterHiRes();
    wrapper->addToDesktop (0, (void*) host);
    wrapper->setVisible (true);
    auto* pluginDisplay = juce::XWindowSystem::getInstance()->getDisplay();
    XSync (pluginDisplay, False);
    const auto mapped = juce::Time::getMillisecondCounterHiRes();

    const auto beforePaint = Picture::of (observer, host, width, height);
    beforePaint.writePng (screenshots.getChildFile ("mapped-before-first-paint.png"));
    const int hostPixels = beforePaint.count (hostColour);
    const int backgroundPixels = beforePaint.count (editorBackground);

    FirstPaintWait wait (observer, host, width, height);
    const bool painted = wait.run();
    wait.picture.writePng (screenshots.getChildFile ("first-paint.png"));
    const auto firstPaintMs = juce::Time::getMillisecondCounterHiRes() - mapped;
    juce::String paints;
    for (auto paintMs : wrapper->paintTimesMs)
        paints << (paints.isEmpty() ? "" : ", ") << juce::String (paintMs - attached, 1);

    wrapper.reset();
    XDestroyWindow (observer, host);
    XSync (observer, False);

    if (! painted)
    {
        std::printf ("FAILED: the window's first paint never reached the screen\n");
        return 1;
    }

    std::printf ("%d x %d window: mapped %.1f ms after it was put on the desktop; paints ended at %s ms;"
                 " mapped, before its next paint %d pixels show the host's window and %d the background colour;"
                 " the first paint after the map reached the screen %.1f ms after the map\n",
                 width, height, mapped - attached, paints.toRawUTF8(), hostPixels, backgroundPixels, firstPaintMs);

    if (backgroundPixels != width * height)
    {
        std::printf ("FAILED: between its map and its first paint the window must show its background colour only\n");
        return 1;
    }

    std::printf ("ok\n");
    return 0;
}
}   // namespace

int main (int argc, char** argv)
{
    const auto* displayName = XDisplayChecks::namedDisplay();
    if (displayName == nullptr)
        return XDisplayChecks::skipped;
    if (argc < 2)
    {
        std::printf ("usage: melvaro_window_first_frame SCREENSHOT_DIR\n");
        return 2;
    }

    XSetErrorHandler (reportXError);
    auto* observer = XDisplayChecks::openDisplay (displayName);
    if (observer == nullptr)
        return 1;

    TemporaryHome home;
    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        result = check (observer, juce::File (juce::String (argv[1])));
    }

    XCloseDisplay (observer);
    return result;
}
