// A plain JUCE window on the display in DISPLAY, painted in one colour, then repainted once in
// another and left alone: the new frame must reach the X server by itself. The screen is read back
// through a connection of this program's own (XGetImage on the root window), so nothing the check
// does sends anything on JUCE's connection, and no event arrives there to carry the frame along. The
// repaint timer rests once the frame is painted (carried patch 0003), so whatever the frame's paint
// leaves in Xlib's buffer stays there.
//
// Usage: melvaro_window_frame (exits 77 without a display)
#include "XDisplayChecks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

namespace
{
const juce::Colour firstColour { 0xff2040a0 };
const juce::Colour repaintedColour { 0xffe0a020 };

// Far below the 3.1 s after which the resting timer wakes once (to release its image) and would
// carry a frame stuck in the buffer along; a frame that is sent arrives within milliseconds.
constexpr double frameArrivalLimitMs = 2000.0;
constexpr double firstPaintLimitMs = 30000.0;

class SolidWindow : public juce::Component
{
public:
    SolidWindow()
    {
        setOpaque (true);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (colour);
        lastPaintedColour = colour;
        lastPaintMs = juce::Time::getMillisecondCounterHiRes();
    }

    juce::Colour colour = firstColour;
    juce::Colour lastPaintedColour;
    double lastPaintMs = 0.0;
};

// Polls the screen on the message thread, between the window's own messages, and steps through
// the check: the first colour on the screen, one repaint, the second colour on the screen.
class FrameCheck : private juce::Timer
{
public:
    FrameCheck (Display* observerToUse, SolidWindow& windowToCheck) : observer (observerToUse), window (windowToCheck)
    {
    }

    int run()
    {
        startMs = juce::Time::getMillisecondCounterHiRes();
        startTimer (5);
        juce::MessageManager::getInstance()->runDispatchLoop();
        return result;
    }

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (! repainted)
        {
            if (screenShows (firstColour))
            {
                window.colour = repaintedColour;
                window.repaint();
                repainted = true;
            }
            else if (now - startMs > firstPaintLimitMs)
            {
                finish (1, "FAILED: the window's first frame never reached the screen");
            }
            return;
        }

        if (window.lastPaintedColour != repaintedColour)
        {
            if (now - startMs > firstPaintLimitMs)
                finish (1, "FAILED: the window never painted its repaint");
            return;
        }

        const auto sincePaintMs = now - window.lastPaintMs;

        if (screenShows (repaintedColour))
            finish (0, "ok: the repainted frame reached the screen " + juce::String (sincePaintMs, 1)
                           + " ms after its paint, with no other event");
        else if (sincePaintMs > frameArrivalLimitMs)
            finish (1, "FAILED: the repainted frame was painted " + juce::String (juce::roundToInt (sincePaintMs))
                           + " ms ago but the screen still shows the frame before it (it waits in the"
                             " window's X connection for other traffic to send it)");
    }

    // Whether the pixel at the window's centre shows the colour, as the X server has it.
    bool screenShows (juce::Colour colour) const
    {
        const auto root = DefaultRootWindow (observer);
        int x = 0, y = 0;
        ::Window child = 0;
        const auto nativeWindow = (::Window) window.getPeer()->getNativeHandle();
        if (! XTranslateCoordinates (observer, nativeWindow, root, window.getWidth() / 2, window.getHeight() / 2, &x, &y,
                                     &child))
            return false;

        auto* image = XGetImage (observer, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        const auto pixel = XGetPixel (image, 0, 0);
        XDestroyImage (image);
        return (pixel & 0xffffff) == (colour.getARGB() & 0xffffff);
    }

    void finish (int code, const juce::String& message)
    {
        std::printf ("%s\n", message.toRawUTF8());
        result = code;
        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    Display* observer;
    SolidWindow& window;
    double startMs = 0.0;
    bool repainted = false;
    int result = 1;
};

}   // namespace

int main()
{
    const auto* displayName = XDisplayChecks::namedDisplay();
    if (displayName == nullptr)
        return XDisplayChecks::skipped;

    XSetErrorHandler (XDisplayChecks::printXError);
    auto* observer = XDisplayChecks::openDisplay (displayName);
    if (observer == nullptr)
        return 1;

    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        SolidWindow window;
        window.setBounds (60, 60, 240, 160);
        window.addToDesktop (0);
        window.setVisible (true);
        FrameCheck check (observer, window);
        result = check.run();
    }

    XCloseDisplay (observer);
    return result;
}
