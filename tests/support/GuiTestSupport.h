#pragma once

// Drives interface widgets headless: synthetic mouse events delivered to a component's handlers,
// one tick of a widget's timer, the message queue, and rendered snapshots written as PNG files
// into the build tree for a person to look at.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace gui
{
inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys controlClick { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

// A mouse event at pos (the component's own coordinates) whose gesture started at downPos.
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> pos, juce::ModifierKeys mods,
                             juce::Point<float> downPos, int clicks = 1, bool wasDragged = false);

// The handlers of one gesture, called directly as the framework would. The gesture helpers below
// stop as soon as a step deleted the component (a panel closing itself inside its own handler).
void mouseDown (juce::Component& target, juce::Point<float> pos, juce::ModifierKeys mods = leftButton);
void mouseDrag (juce::Component& target, juce::Point<float> downPos, juce::Point<float> pos,
                juce::ModifierKeys mods = leftButton);
void mouseUp (juce::Component& target, juce::Point<float> downPos, juce::Point<float> pos,
              juce::ModifierKeys mods = leftButton);
// Mouse down then up at one point; the up is skipped when the down deleted the component.
void click (juce::Component& target, juce::Point<float> pos, juce::ModifierKeys mods = leftButton);
// Down, drag through each point in turn, up at the last.
void drag (juce::Component& target, juce::Point<float> from, std::initializer_list<juce::Point<float>> path,
           juce::ModifierKeys mods = leftButton);
void doubleClick (juce::Component& target, juce::Point<float> pos, juce::ModifierKeys mods = leftButton);
void mouseMove (juce::Component& target, juce::Point<float> pos);

// A click at the centre of a child, in the child's own coordinates.
void clickCentre (juce::Component& target, juce::ModifierKeys mods = leftButton);

// Runs one tick of a widget's timer by hand, whether the widget derives from juce::Timer publicly
// or privately (a C-style cast reaches a private base). Tests tick timers themselves so that the
// outcome never depends on the machine's speed.
template <typename Widget>
void tick (Widget& widget, int times = 1)
{
    for (int i = 0; i < times; ++i)
        ((juce::Timer&) widget).timerCallback();
}

// Delivers the messages waiting in the message queue (async calls, async updates). Real timers
// post into the same queue: tests that count ticks must not pump while such timers run.
void pumpMessages (int maxMessages = 256);

// Keys, headless (no window holds the keyboard): the component a click gives the keys to, as the
// window does it (the clicked component when it asks for keys, else the first one inside it that
// asks, else the same for its parent; none when nothing asks), and a key press delivered as the
// window delivers it (to that component, then up its parents until one uses it).
juce::Component* keyboardFocusAfterClickOn (juce::Component& clicked);
bool pressKey (juce::Component* focused, const juce::KeyPress& key);

// Renders a component and its children as they would paint, at a scale.
juce::Image render (juce::Component& component, float scale = 1.0f);
// Renders and writes <build>/snapshots/<name>.png; returns the image.
juce::Image writeSnapshot (juce::Component& component, const juce::String& name, float scale = 1.0f);
juce::File snapshotFile (const juce::String& name);
// Writes an image (a part of a render, say) as <build>/snapshots/<name>.png.
void writeImage (const juce::Image& image, const juce::String& name);
// Sets a component's size and paints it into an image of at least 1 x 1 pixels, so that sizes a
// snapshot cannot show (0 wide, 0 high) still run its paint.
juce::Image paintAtSize (juce::Component& component, int width, int height);

// Counts the repaints a component asks for (headless, there is no peer to receive them). It
// makes the component visible, since a hidden one asks for none, and while it counts the component
// paints itself without its children.
class RepaintCounter
{
public:
    explicit RepaintCounter (juce::Component& target);
    ~RepaintCounter();

    int count() const noexcept { return *repaints; }
    void reset() noexcept { *repaints = 0; }

private:
    juce::Component::SafePointer<juce::Component> target;
    std::shared_ptr<int> repaints = std::make_shared<int> (0);

    JUCE_DECLARE_NON_COPYABLE (RepaintCounter)
};

// True when the two images have the same size and the same pixels.
bool sameImages (const juce::Image& a, const juce::Image& b);

// True when each of the colour channels of a and b differs by at most tolerance.
bool closeColours (juce::Colour a, juce::Colour b, int tolerance = 3);

// How many pixels of two images of one size differ in some channel by more than tolerance.
int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance);
}   // namespace gui
