/*
 * Calls a component's mouse, key and paint entry points directly, so a test needs no window or
 * real input. The gesture helpers are chains of the single-step ones, with every event built by
 * mouseEvent; where a handler may delete the target between steps, a SafePointer ends the chain.
 * Images come from a component snapshot or a direct paint, and the comparisons at the end work on
 * either. RepaintCounter shares its count with a CountingImage that the component owns, so either
 * the counter or the component may go first.
 */
#include "GuiTestSupport.h"

namespace juce
{
// The Linux message loop's one-message step; JUCE exports it but declares it only internally.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}   // namespace juce

namespace gui
{
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> pos, juce::ModifierKeys mods,
                             juce::Point<float> downPos, int clicks, bool wasDragged)
{
    // One time serves as both event time and press time, so a handler that measures how long the
    // button was held reads 0 ms.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, downPos, now, clicks,
                             wasDragged);
}

void mouseDown (juce::Component& target, juce::Point<float> pos, juce::ModifierKeys mods)
{
    target.mouseDown (mouseEvent (target, pos, mods, pos));
}

void mouseDrag (juce::Component& target, juce::Point<float> downPos, juce::Point<float> pos, juce::ModifierKeys mods)
{
    target.mouseDrag (mouseEvent (target, pos, mods, downPos, 1, true));
}

// The end points alone decide whether the up reports a drag: down at (10, 10) and up at (30, 10)
// does, up at (10, 10) does not, whatever path lay between.
void mouseUp (juce::Component& target, juce::Point<float> downPos, juce::Point<float> pos, juce::ModifierKeys mods)
{
    // A mouse-up carries the buttons that were down, as the framework reports them.
    target.mouseUp (mouseEvent (target, pos, mods, downPos, 1, downPos != pos));
}

void click (juce::Component& target, juce::Point<float> pos, juce::ModifierKeys mods)
{
    juce::Component::SafePointer<juce::Component> alive (&target);
    mouseDown (target, pos, mods);
    if (alive != nullptr)
        mouseUp (target, pos, pos, mods);
}

void drag (juce::Component& target, juce::Point<float> from, std::initializer_list<juce::Point<float>> path,
           juce::ModifierKeys mods)
{
    juce::Component::SafePointer<juce::Component> alive (&target);
    mouseDown (target, from, mods);
    auto last = from;
    for (auto point : path)
    {
        if (alive == nullptr)
            return;
        // The down position stays at from for the whole path, so handlers measure distance from
        // the start, not from the previous point. An empty path leaves just a down and an up at
        // from.
        mouseDrag (target, from, point, mods);
        last = point;
    }
    if (alive != nullptr)
        mouseUp (target, from, last, mods);
}

void doubleClick (juce::Component& target, juce::Point<float> pos, juce::ModifierKeys mods)
{
    juce::Component::SafePointer<juce::Component> alive (&target);
    click (target, pos, mods);
    if (alive == nullptr)
        return;
    mouseDown (target, pos, mods);
    if (alive == nullptr)
        return;
    // Handlers see down, up, down, double-click, up; only the double-click event carries a count
    // of 2.
    target.mouseDoubleClick (mouseEvent (target, pos, mods, pos, 2));
    if (alive != nullptr)
        mouseUp (target, pos, pos, mods);
}

void mouseMove (juce::Component& target, juce::Point<float> pos)
{
    target.mouseMove (mouseEvent (target, pos, {}, pos, 0));
}

void clickCentre (juce::Component& target, juce::ModifierKeys mods)
{
    click (target, target.getLocalBounds().toFloat().getCentre(), mods);
}

juce::Component* keyboardFocusAfterClickOn (juce::Component& clicked)
{
    for (auto* c = &clicked; c != nullptr; c = c->getParentComponent())
    {
        if (c->getWantsKeyboardFocus())
            return c;
        // Once the walk reaches a parent, this search also covers the clicked component's
        // siblings, so a click on a plain label can give the keys to a field beside it.
        if (auto* inside = c->createKeyboardFocusTraverser()->getDefaultComponent (c))
            return inside;
    }
    return nullptr;
}

bool pressKey (juce::Component* focused, const juce::KeyPress& key)
{
    // A handler that returns true may delete its component, since c is not touched again; one that
    // returns false must leave it alive for the step to its parent.
    for (auto* c = focused; c != nullptr; c = c->getParentComponent())
        if (c->keyPressed (key))
            return true;
    return false;
}

void pumpMessages (int maxMessages)
{
    // The limit ends the loop even when a message keeps posting another; an empty queue ends it
    // sooner, without waiting.
    for (int i = 0; i < maxMessages && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

juce::Image render (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

juce::File snapshotFile (const juce::String& name)
{
    return juce::File (MELVARO_SNAPSHOT_DIR).getChildFile (name + ".png");
}

void writeImage (const juce::Image& image, const juce::String& name)
{
    auto file = snapshotFile (name);
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an old snapshot left here would stay in
    // front of the new data.
    file.deleteFile();

    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

juce::Image writeSnapshot (juce::Component& component, const juce::String& name, float scale)
{
    auto image = render (component, scale);
    writeImage (image, name);
    return image;
}

juce::Image paintAtSize (juce::Component& component, int width, int height)
{
    component.setSize (width, height);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    // True ignores the component's own alpha, so a faded component is still painted in full.
    component.paintEntireComponent (g, true);
    return image;
}

namespace
{
// Stands in for a component's cached image only to hear its repaint requests.
struct CountingImage : juce::CachedComponentImage
{
    CountingImage (juce::Component& c, std::shared_ptr<int> counter) : component (c), repaints (std::move (counter)) {}

    void paint (juce::Graphics& g) override
    {
        component.paint (g);
        component.paintOverChildren (g);
    }
    bool invalidateAll() override
    {
        // Returning true lets the request travel on towards the parent; false would end it here.
        ++*repaints;
        return true;
    }

    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++*repaints;
        return true;
    }

    void releaseResources() override {}

    juce::Component& component;
    std::shared_ptr<int> repaints;
};
}   // namespace

RepaintCounter::RepaintCounter (juce::Component& c) : target (&c)
{
    c.setVisible (true);
    c.setCachedComponentImage (new CountingImage (c, repaints));
    // Installing the image asks for a repaint itself, which must not be counted.
    reset();
}

RepaintCounter::~RepaintCounter()
{
    // Setting null makes the component delete the CountingImage; if the component is gone, it took
    // the image with it.
    if (target != nullptr)
        target->setCachedComponentImage (nullptr);
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

bool closeColours (juce::Colour a, juce::Colour b, int tolerance)
{
    // The limit is inclusive: at tolerance 3, 100 matches 103 but not 104.
    auto near = [tolerance] (int x, int y) { return std::abs (x - y) <= tolerance; };
    return near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen()) && near (a.getBlue(), b.getBlue())
           && near (a.getAlpha(), b.getAlpha());
}

int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    int count = 0;
    // Only a's size is walked, so extra pixels in a larger b would go uncounted.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! closeColours (a.getPixelAt (x, y), b.getPixelAt (x, y), tolerance))
                ++count;
    return count;
}
}   // namespace gui
