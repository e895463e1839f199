// The chord pads, the mini pads and the two drag chips: where a click presses or edits, when a
// drag-out starts and what it offers, the take chip's texts and refresh timer, and how each looks.
// The owner's drag, which the widgets ask for, is a stand-in here.
#include "support/GuiTestSupport.h"
#include "ui/kit/DragMidiChip.h"
#include "ui/kit/ExternalDrag.h"
#include "ui/kit/MiniPad.h"
#include "ui/kit/OdPad.h"
#include "ui/kit/TakeChip.h"
#include "ui/kit/Theme.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for the owner's drag of the widgets it is set on: records every drag and answers
// startResult.
struct FakeDrag
{
    // One call of the start callback, with its arguments. The source pointer owns nothing and
    // dangles once the widget is destroyed, so compare it just while the widget lives.
    struct Drag
    {
        juce::File file;
        juce::Component* source;
        platform::DragOutEnded onEnd;
    };

    // The drag to set on a widget.
    od::ExternalFileDrag start()
    {
        // The returned function holds this, so the FakeDrag must stay at its address for as long
        // as a widget may start a drag.
        return [this] (const juce::File& file, juce::Component& source, platform::DragOutEnded onEnd) {
            // The call is logged before startResult is answered, so a refused start also counts as
            // one entry in drags.
            drags.push_back ({ file, &source, std::move (onEnd) });
            return startResult;
        };
    }

    // Ends the last drag as the platform would, later and on the message thread.
    void endLastDrag()
    {
        // A failed assertion returns from this function but not from the test that called it.
        ASSERT_FALSE (drags.empty());
        // Runs a copy, so the function stays alive even if the code it reaches changes drags. The
        // entry itself stays in the list, and later size checks still count it.
        auto onEnd = drags.back().onEnd;
        onEnd (platform::DragOutEnd::mayHaveLanded);
    }

    // False makes start() tell the widget that the drag could not begin. It is read at call time,
    // so a test can change it between gestures.
    bool startResult = true;
    std::vector<Drag> drags;
};

// A file provider that counts its calls and gives whatever file the test chose.
struct Provider
{
    std::function<juce::File()> callback()
    {
        // The file is read when the widget asks, not when the callback is wired, so a test may
        // swap file afterwards. The captured this means the Provider has to outlive the widget's
        // use of it.
        return [this] {
            ++calls;
            return file;
        };
    }

    int calls = 0;
    juce::File file;
};

juce::File existingMidiFile()
{
    // The file has to exist on disk because the widgets start no drag for a missing path. Its
    // content is just four bytes, which is enough as the tests compare the path and never parse
    // the data. Repeated calls overwrite the same file.
    auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("pad-chord.mid");
    file.replaceWithText ("MThd");
    return file;
}

// Drags from the mouse-down point through each offset in turn, without the mouse-up.
void dragThrough (juce::Component& widget, juce::Point<float> from, std::initializer_list<juce::Point<float>> offsets)
{
    gui::mouseDown (widget, from);
    // Offsets are measured from the mouse-down point, not from the previous offset: { 6, 0 } then
    // { 50, 0 } ends 50 pixels away, not 56. The gesture stays open, so the caller can check the
    // state in mid-drag.
    for (auto offset : offsets)
        gui::mouseDrag (widget, from, from + offset);
}

// Assigning {} to a wired PadCounts resets it in place, and the callbacks, which hold references
// to it, go on counting from zero.
struct PadCounts
{
    int presses = 0, releases = 0, edits = 0;
};

// With withEdit false onEdit stays empty, which is how the tests reach the cases where an edit
// click falls back to a press.
void countInto (OdPad& pad, PadCounts& counts, bool withEdit = true)
{
    pad.onPress = [&counts] { ++counts.presses; };
    pad.onRelease = [&counts] { ++counts.releases; };
    if (withEdit)
        pad.onEdit = [&counts] { ++counts.edits; };
}

// The window's background behind a widget, with a margin, as a person sees it in the window.
struct Backdrop : juce::Component
{
    static constexpr int margin = 6;
    static inline const juce::Colour colour { 0xff1c1019 };

    // The size is taken from the widget here, so the widget must have its size first: a 128 by 34
    // chip gives a 140 by 46 backdrop. The widget is not owned and stays free to change state
    // between snapshots.
    explicit Backdrop (juce::Component& widget)
    {
        addAndMakeVisible (widget);
        widget.setTopLeftPosition (margin, margin);
        setSize (widget.getWidth() + 2 * margin, widget.getHeight() + 2 * margin);
    }

    void paint (juce::Graphics& g) override { g.fillAll (colour); }
};

// Snapshots are written at twice the size for a person to look at; points are given in the
// widget's own coordinates.
constexpr float snapshotScale = 2.0f;

juce::Colour widgetPixel (const juce::Image& image, float x, float y)
{
    // Shifts by the margin, scales, then cuts to whole pixels: (20, 35) reads image pixel (52,
    // 82). Negative coordinates down to -6 reach the margin around the widget.
    return image.getPixelAt ((int) ((x + Backdrop::margin) * snapshotScale), (int) ((y + Backdrop::margin) * snapshotScale));
}

juce::Colour over (juce::Colour fill)
{
    // Gives the colour a translucent fill should show when nothing but the backdrop lies beneath
    // it.
    return Backdrop::colour.overlaidWith (fill);
}

juce::Colour withAlpha (juce::Colour colour, int alpha)
{
    // The cast picks JUCE's overload that takes alpha as 0 to 255. The other overload takes a
    // float from 0 to 1, and a plain int would be ambiguous between them.
    return colour.withAlpha ((juce::uint8) alpha);
}

// True when two renders agree everywhere except inside the given area.
bool sameOutside (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> except)
{
    // The bounds come from a, so both images should have the same size. Pixels outside the
    // excepted area are compared with a tolerance of 0.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! except.contains (x, y) && ! gui::closeColours (a.getPixelAt (x, y), b.getPixelAt (x, y), 0))
                return false;
    return true;
}

// The rows and columns where two renders of one size differ.
juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
{
    // Builds the bounding box of the differences, including equal pixels between them. Differences
    // at (3, 5) and (10, 7) give x 3, y 5, width 8, height 3. Equal images leave the rectangle
    // empty.
    juce::Rectangle<int> area;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}
}   // namespace

//==================================================================================================
// The owner's drag

namespace
{
// A widget drags only through its owner: with no drag callback set, dragging it far writes no
// file (its provider is never asked) and starts nothing.
template <typename Widget>
int providerCallsWithoutADragCallback()
{
    Provider provider;
    // The file is a real one, so the absent drag callback is the one thing left to stop the drag.
    provider.file = existingMidiFile();
    Widget widget;
    widget.setSize (128, 90);
    widget.getDragFile = provider.callback();
    // Both offsets are well past the start distances of 8 pixels for the pad and 6 for the chips.
    dragThrough (widget, { 60, 40 }, { { 20, 0 }, { 40, 0 } });
    EXPECT_FALSE (widget.dragging);
    return provider.calls;
}
}   // namespace

TEST (ExternalDrag, WidgetsDragOnlyThroughTheirOwner)
{
    EXPECT_EQ (providerCallsWithoutADragCallback<OdPad>(), 0);
    EXPECT_EQ (providerCallsWithoutADragCallback<DragMidiChip>(), 0);
    EXPECT_EQ (providerCallsWithoutADragCallback<TakeChip>(), 0);
}

//==================================================================================================
// OdPad

TEST (OdPad, ClicksPressOrEditByZone)
{
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        juce::ModifierKeys mods;
        // The first three set the pad up and edits is the expected outcome. An edit and a press
        // exclude each other, so one flag settles both counts.
        bool editable, withEdit, lit, edits;
    };
    // Positions are rounded before the zone test: (115.6, 25.4) becomes (116, 25), inside the
    // badge, while x 115.4 becomes 115, just left of it. A lit pad draws its texts higher, yet the
    // zone keeps the same rows. A right or control click edits anywhere on the pad, even with the
    // badge hidden, as long as onEdit is set.
    const auto left = gui::leftButton;
    const auto right = gui::rightButton;
    // A pad 160 wide: the badge answers at 116 <= x < 158, 4 <= y <= 25.
    const Case cases[] {
        { "badge, top left corner", { 116, 4 }, left, true, true, false, true },
        { "badge, bottom right corner", { 157, 25 }, left, true, true, false, true },
        { "right of the badge", { 158, 10 }, left, true, true, false, false },
        { "below the badge", { 120, 26 }, left, true, true, false, false },
        { "left of the badge", { 115, 10 }, left, true, true, false, false },
        { "above the badge", { 130, 3 }, left, true, true, false, false },
        { "rounds into the badge", { 115.6f, 25.4f }, left, true, true, false, true },
        { "rounds out of the badge", { 115.4f, 10 }, left, true, true, false, false },
        { "lit: the badge stays put", { 116, 4 }, left, true, true, true, true },
        { "lit: below the badge", { 120, 26 }, left, true, true, true, false },
        { "badge hidden", { 116, 4 }, left, false, true, false, false },
        { "badge without onEdit", { 116, 4 }, left, true, false, false, false },
        { "right click", { 40, 80 }, right, false, true, false, true },
        { "control click", { 40, 80 }, gui::controlClick, false, true, false, true },
        { "right click without onEdit", { 40, 80 }, right, true, false, false, false },
        { "plain click", { 40, 80 }, left, true, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OdPad pad;
        pad.setSize (160, 120);
        pad.editable = c.editable;
        pad.lit = c.lit;
        PadCounts counts;
        countInto (pad, counts, c.withEdit);

        // Mouse-down alone decides between edit and press. An edit leaves pressed false, which is
        // why the mouse-up below then has nothing to release.
        gui::mouseDown (pad, c.at, c.mods);
        EXPECT_EQ (counts.edits, c.edits ? 1 : 0);
        EXPECT_EQ (counts.presses, c.edits ? 0 : 1);
        EXPECT_EQ (pad.pressed, ! c.edits);

        gui::mouseUp (pad, c.at, c.at, c.mods);
        EXPECT_EQ (counts.releases, c.edits ? 0 : 1);
        EXPECT_FALSE (pad.pressed);
    }
}

TEST (OdPad, PressedLookWaitsForTheOwnersRepaint)
{
    OdPad pad;
    pad.setSize (88, 150);
    PadCounts counts;
    countInto (pad, counts);
    // Created after the setup, so it counts just the repaints that the click causes.
    gui::RepaintCounter repaints (pad);

    gui::click (pad, { 40, 80 });
    EXPECT_EQ (counts.presses, 1);
    EXPECT_EQ (counts.releases, 1);
    // The pad changes its pressed flag without repainting itself; showing it is left to the owner.
    // MiniPad behaves the other way and repaints at once.
    EXPECT_EQ (repaints.count(), 0);

    // A second mouse-up releases nothing.
    gui::mouseUp (pad, { 40, 80 }, { 40, 80 });
    EXPECT_EQ (counts.releases, 1);
}

// Wires a pad for drag-outs with a real file and a start that succeeds unless a test changes that.
// The fake and the provider are declared before the pad and so outlive it, which matters because
// the pad's callbacks point into them.
class PadDrag : public ::testing::Test
{
protected:
    PadDrag()
    {
        pad.setSize (88, 150);
        countInto (pad, counts);
        provider.file = existingMidiFile();
        pad.getDragFile = provider.callback();
        pad.startFileDrag = fake.start();
    }

    FakeDrag fake;
    Provider provider;
    OdPad pad;
    PadCounts counts;
    // Lies below the badge's rows, so a left mouse-down here presses the pad and can grow into a
    // drag.
    const juce::Point<float> from { 40, 80 };
};

// The straight-line distance counts, not the larger axis: (5, 5) is 7.07 long and rounds to 7, too
// short, while (-6, 6) is 8.49 and rounds to 8, which starts. Likewise 7.4 rounds down to 7 and
// 7.5 up to 8.
TEST_F (PadDrag, StartsAtEightPixels)
{
    struct Case
    {
        juce::Point<float> offset;
        bool starts;
    };
    // The distance is rounded to the nearest pixel.
    const Case cases[] {
        { { 7, 0 }, false },
        { { 0, -8 }, true },
        { { 7.4f, 0 }, false },
        { { 7.5f, 0 }, true },
        { { 5, 5 }, false },
        { { -6, 6 }, true },
        { { 40, 0 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.offset.toString());
        // The fixture's pad, log and counter serve the whole table, so the records of the previous
        // case are cleared first.
        fake.drags.clear();
        provider.calls = 0;

        dragThrough (pad, from, { c.offset });
        EXPECT_EQ (provider.calls, c.starts ? 1 : 0);
        // An assertion rather than an expectation, because the lines below index the first entry.
        ASSERT_EQ (fake.drags.size(), c.starts ? 1u : 0u);
        if (c.starts)
        {
            EXPECT_EQ (fake.drags[0].file, provider.file);
            EXPECT_EQ (fake.drags[0].source, &pad);
        }
        // Ends the gesture so the next case starts fresh. For a started drag this also ends the
        // dragging state, so its completion need not run here.
        gui::mouseUp (pad, from, from + c.offset);
    }
}

TEST_F (PadDrag, ProviderWithoutAFileIsAskedOnEveryDragEvent)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The three kinds of unusable answer: an empty path, a path where nothing exists, and a
    // directory, which exists but is not a file.
    for (const auto& file : { juce::File(), home.getChildFile ("missing.mid"), home })
    {
        SCOPED_TRACE (file.getFullPathName());
        provider.file = file;
        provider.calls = 0;
        counts = {};

        dragThrough (pad, from, { { 8, 0 }, { 9, 0 }, { 10, 0 } });
        // An unusable answer does not use up the gesture: the three moves past the threshold ask
        // three times. A refused start differs, as it stops further questions until the mouse
        // comes up.
        EXPECT_EQ (provider.calls, 3);
        EXPECT_TRUE (fake.drags.empty());
        EXPECT_FALSE (pad.dragging);

        // The chord keeps sounding until the mouse comes up.
        EXPECT_TRUE (pad.pressed);
        EXPECT_EQ (counts.releases, 0);
        gui::mouseUp (pad, from, from + juce::Point<float> (10, 0));
        EXPECT_EQ (counts.releases, 1);
    }
}

// Each provider call writes a MIDI file: a drag that cannot start must not write one per mouse move.
TEST_F (PadDrag, FailedStartAsksTheProviderOncePerGesture)
{
    fake.startResult = false;

    dragThrough (pad, from, { { 8, 0 }, { 20, 0 }, { 30, 5 } });
    EXPECT_EQ (provider.calls, 1);
    // The one entry is the refused attempt. The moves to 20 and 30 pixels add none, since the pad
    // remembers the failure until the gesture ends.
    EXPECT_EQ (fake.drags.size(), 1u);
    // After a refusal the pad returns to a plain press, so the release comes from the mouse-up as
    // for a click. The chips instead keep dragging set until then.
    EXPECT_FALSE (pad.dragging);
    EXPECT_TRUE (pad.pressed);
    EXPECT_EQ (counts.releases, 0);

    gui::mouseUp (pad, from, from + juce::Point<float> (30, 5));
    EXPECT_EQ (counts.releases, 1);

    // The next gesture asks again.
    dragThrough (pad, from, { { 8, 0 } });
    EXPECT_EQ (provider.calls, 2);
}

TEST_F (PadDrag, ChordSoundsUntilTheDragEnds)
{
    gui::RepaintCounter repaints (pad);
    // The first offset starts the drag; the two longer ones arrive while it runs and must not ask
    // the provider again.
    dragThrough (pad, from, { { 8, 0 }, { 60, 0 }, { 200, 40 } });
    EXPECT_EQ (provider.calls, 1);
    EXPECT_EQ (fake.drags.size(), 1u);
    EXPECT_TRUE (pad.dragging);
    EXPECT_TRUE (pad.pressed);
    EXPECT_EQ (counts.releases, 0);

    // The completion does the work of the missing mouse-up: it clears both flags, releases the
    // chord once and repaints.
    fake.endLastDrag();
    EXPECT_FALSE (pad.dragging);
    EXPECT_FALSE (pad.pressed);
    EXPECT_EQ (counts.releases, 1);
    // Any positive count will do, because the rule is that the look is refreshed, not how many
    // times.
    EXPECT_GT (repaints.count(), 0);

    // Moves after the drag ended start nothing more, and the late mouse-up releases nothing.
    gui::mouseDrag (pad, from, from + juce::Point<float> (30, 0));
    EXPECT_EQ (provider.calls, 1);
    gui::mouseUp (pad, from, from + juce::Point<float> (30, 0));
    EXPECT_EQ (counts.releases, 1);
    EXPECT_EQ (counts.presses, 1);
}

TEST_F (PadDrag, MouseUpBeforeTheDragEndsReleasesOnce)
{
    dragThrough (pad, from, { { 12, 0 } });
    // Here the mouse-up comes first and takes over the release, ending the dragging state as well.
    gui::mouseUp (pad, from, from + juce::Point<float> (12, 0));
    EXPECT_FALSE (pad.dragging);
    EXPECT_FALSE (pad.pressed);
    EXPECT_EQ (counts.releases, 1);

    // The late completion must find the press already released; a second release would upset an
    // owner that pairs releases with presses.
    fake.endLastDrag();
    EXPECT_EQ (counts.releases, 1);
}

namespace
{
// The flat pad as its outline seed should draw it, without texts.
juce::Image flatPadBySeed (int seed, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    // The face is two pixels smaller than the pad each way: an 88 by 150 pad has an 86 by 148 face
    // at (1, 1).
    const float fw = (float) w - 2.0f, fh = (float) h - 2.0f;
    g.setColour (juce::Colour (0x73ef45a0));
    // This first outline uses the next seed and sits three pixels right and down. It has to be
    // drawn before the face, whose opaque fill then hides the part lying beneath it.
    g.strokePath (od::wobblyRect ({ 4.0f, 4.0f, fw, fh }, seed + 1, 1.3f, 14.0f), juce::PathStrokeType (1.6f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c1f2a), 1.0f, 1.0f, juce::Colour (0xff241a23), 1.0f,
                                             (float) h - 1.0f, false));
    g.fillRect (1.0f, 1.0f, fw, fh);
    g.setColour (juce::Colour (0x38f7f3eb));
    // Drawn last so the face does not cover it. It uses the seed itself, so an error of one in the
    // pad's seed changes this outline too.
    g.strokePath (od::wobblyRect ({ 1.0f, 1.0f, fw, fh }, seed, 1.2f, 14.0f), juce::PathStrokeType (1.0f));
    return image;
}
}   // namespace

// The seed is 300 plus the number's leading digits: "03" gives 303 and "7b" gives 307. Text with
// no leading digit, such as "x5" or an empty string, counts as 0 and gives 300.
TEST (OdPadLook, NumbersLeadingDigitsSeedTheOutline)
{
    const std::pair<const char*, int> cases[] { { "03", 303 }, { "", 300 }, { "7b", 307 }, { "x5", 300 }, { "12", 312 } };
    // Leaves x 8 to 43 and y 6 to 21 out of the comparison, since the pad draws its number there
    // and the expected image has no text.
    const juce::Rectangle<int> numberBox (8, 6, 36, 16);

    for (auto [number, seed] : cases)
    {
        SCOPED_TRACE (number);
        OdPad pad;
        pad.setSize (88, 150);
        pad.number = number;
        EXPECT_TRUE (sameOutside (gui::render (pad), flatPadBySeed (seed, 88, 150), numberBox));
    }

    // A neighbouring seed draws another outline.
    OdPad pad;
    pad.setSize (88, 150);
    // This number seeds 304, compared with an image for 303. The mismatch proves that the
    // comparison notices the outline and that the passes above mean something.
    pad.number = "04";
    EXPECT_FALSE (sameOutside (gui::render (pad), flatPadBySeed (303, 88, 150), numberBox));
}

TEST (OdPadLook, RaisedPadDrawsEveryTextThreePixelsHigher)
{
    // Where two pads that differ only by what `change` writes differ on screen, flat or raised.
    auto changedArea = [] (bool lit, std::function<void (OdPad&)> change) {
        // Both pads get the same size, state and number, so the face and outline cancel out and
        // the difference shows just what the change draws.
        OdPad before, after;
        for (auto* pad : { &before, &after })
        {
            pad->setSize (88, 150);
            pad->lit = lit;
            pad->number = "01";
        }
        change (after);
        return differingArea (gui::render (after), gui::render (before));
    };

    const std::pair<const char*, std::function<void (OdPad&)>> changes[] {
        { "texts", [] (OdPad& pad) {
             pad.chordName = "Cmaj7";
             pad.romanLabel = "I";
             pad.notesText = "C E G B";
         } },
        { "number", [] (OdPad& pad) { pad.number = "1"; } },   // the same seed, another text
        { "edit badge", [] (OdPad& pad) { pad.editable = true; } },
    };

    for (const auto& [what, change] : changes)
    {
        SCOPED_TRACE (what);
        const auto flat = changedArea (false, change);
        // An empty area would mean the change drew nothing, and comparing two empty areas would
        // prove nothing about the shift.
        ASSERT_FALSE (flat.isEmpty());
        // Lighting the pad must move the drawn area up by exactly three pixels and leave its size
        // and horizontal place alone.
        EXPECT_EQ (changedArea (true, change), flat.translated (0, -3));
    }
}

//==================================================================================================
// MiniPad

TEST (MiniPad, PressAndReleaseShowAtOnce)
{
    MiniPad pad;
    pad.setSize (90, 40);
    int presses = 0, releases = 0;
    pad.onPress = [&] { ++presses; };
    pad.onRelease = [&] { ++releases; };
    gui::RepaintCounter repaints (pad);

    gui::mouseDown (pad, { 45, 20 });
    EXPECT_TRUE (pad.pressed);
    EXPECT_EQ (presses, 1);
    // The press repaints exactly once, and the release below brings the total to two: this pad
    // shows its own state without waiting for the owner.
    EXPECT_EQ (repaints.count(), 1);

    gui::mouseUp (pad, { 45, 20 }, { 45, 20 });
    EXPECT_FALSE (pad.pressed);
    EXPECT_EQ (releases, 1);
    EXPECT_EQ (repaints.count(), 2);

    // A stray mouse-up neither releases nor repaints.
    gui::mouseUp (pad, { 45, 20 }, { 45, 20 });
    EXPECT_EQ (releases, 1);
    EXPECT_EQ (repaints.count(), 2);

    // Without callbacks a click only changes the look.
    MiniPad bare;
    bare.setSize (90, 40);
    gui::click (bare, { 45, 20 });
    EXPECT_FALSE (bare.pressed);
}

//==================================================================================================
// The drag chips

namespace
{
// How many provider calls and drags one gesture of a chip makes when dragged by offset.
template <typename Chip>
std::pair<int, size_t> chipDragFor (juce::Point<float> offset)
{
    // The chip is declared last and destroyed first, so the fake and the provider its callbacks
    // point to are still there when it goes.
    FakeDrag fake;
    Provider provider;
    provider.file = existingMidiFile();
    Chip chip;
    chip.setSize (128, 34);
    chip.getDragFile = provider.callback();
    chip.startFileDrag = fake.start();
    // One move and no mouse-up: the chip is thrown away in mid-gesture, and the counts are
    // returned by value.
    dragThrough (chip, { 60, 17 }, { offset });
    return { provider.calls, fake.drags.size() };
}
}   // namespace

// The chips start two pixels sooner than the pad, with the same rounding of the straight-line
// distance: (3.5, 3.5) is 4.95 and rounds to 5, too short, while (-4, 4) is 5.66 and rounds to 6,
// which starts.
TEST (DragChips, StartAtSixPixels)
{
    struct Case
    {
        juce::Point<float> offset;
        bool starts;
    };
    const Case cases[] {
        { { 5, 0 }, false },
        { { 0, 6 }, true },
        { { 5.4f, 0 }, false },
        { { 5.5f, 0 }, true },
        { { 3.5f, 3.5f }, false },
        { { -4, 4 }, true },
        { { 0, -30 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.offset.toString());
        // Asking the provider and starting the drag go together: below the threshold neither
        // happens, so no file is asked for in vain.
        const std::pair<int, size_t> expected { c.starts ? 1 : 0, c.starts ? 1u : 0u };
        EXPECT_EQ (chipDragFor<DragMidiChip> (c.offset), expected);
        // No isRecording is wired here, so the take chip counts as idle and may drag; while
        // recording it would not.
        EXPECT_EQ (chipDragFor<TakeChip> (c.offset), expected);
    }
}

// The chip's counterpart of PadDrag, with the same member order so that the chip is destroyed
// before the objects its callbacks point to.
class ChipDrag : public ::testing::Test
{
protected:
    ChipDrag()
    {
        provider.file = existingMidiFile();
        chip.setSize (128, 34);
        chip.getDragFile = provider.callback();
        chip.startFileDrag = fake.start();
    }

    FakeDrag fake;
    Provider provider;
    DragMidiChip chip;
    const juce::Point<float> from { 60, 17 };
};

TEST_F (ChipDrag, DraggingLookLastsUntilTheDragEnds)
{
    gui::RepaintCounter repaints (chip);
    dragThrough (chip, from, { { 6, 0 }, { 50, 0 } });
    ASSERT_EQ (fake.drags.size(), 1u);
    EXPECT_EQ (fake.drags[0].file, provider.file);
    EXPECT_EQ (fake.drags[0].source, &chip);
    EXPECT_TRUE (chip.dragging);
    // The start of the drag repaints once, and the further move to 50 pixels adds nothing.
    EXPECT_EQ (repaints.count(), 1);

    fake.endLastDrag();
    EXPECT_FALSE (chip.dragging);
    EXPECT_EQ (repaints.count(), 2);
    // The mouse-up arrives after the drag has ended and must not ask for another file.
    gui::mouseUp (chip, from, from + juce::Point<float> (50, 0));
    EXPECT_EQ (provider.calls, 1);
}

TEST_F (ChipDrag, FailedStartKeepsTheLookUntilMouseUpAndAsksOnce)
{
    fake.startResult = false;
    dragThrough (chip, from, { { 6, 0 }, { 50, 0 }, { 80, 0 } });
    // The chip keeps its dragging state although the start was refused. No completion will come to
    // clear it, so the mouse-up below has to.
    EXPECT_TRUE (chip.dragging);
    EXPECT_EQ (provider.calls, 1);

    gui::mouseUp (chip, from, from + juce::Point<float> (80, 0));
    EXPECT_FALSE (chip.dragging);

    // The mouse-up also lifts the block on asking, so a new gesture makes the second provider
    // call.
    dragThrough (chip, from, { { 6, 0 } });
    EXPECT_EQ (provider.calls, 2);
}

TEST_F (ChipDrag, ProviderWithoutAFileStartsNothing)
{
    provider.file = juce::File();
    dragThrough (chip, from, { { 6, 0 }, { 7, 0 } });
    // With no file to offer, both moves past six pixels ask again, and the chip never enters its
    // dragging state.
    EXPECT_EQ (provider.calls, 2);
    EXPECT_TRUE (fake.drags.empty());
    EXPECT_FALSE (chip.dragging);
}

//==================================================================================================
// TakeChip

namespace
{
// The processor's side of a take, as the window wires it.
struct Take
{
    // The callbacks hold this, so the Take must not move or go away while the chip can still ask.
    // They read the fields at each call, so a test can change the take directly and the chip
    // follows.
    void wire (TakeChip& chip)
    {
        chip.onClick = [this] {
            ++clicks;
            recording = ! recording;
        };
        chip.isRecording = [this] { return recording; };
        chip.getEventCount = [this] { return events; };
        // The limit of 65536 events lives on this side; the chip is told just whether the take is
        // full.
        chip.isFull = [this] { return events >= 65536; };
    }

    // The order of these fields matters, since tests initialise a Take by position, as in { true,
    // 9 } for a running take with nine events.
    bool recording = false;
    int events = 0;
    int clicks = 0;
};

// The take chip's text area as it should read: the body fill with the text over it, in the chip's colour.
juce::Image expectedTakeText (const juce::String& text, juce::Colour colour, int fillAlpha)
{
    juce::Image image (juce::Image::ARGB, 128, 34, true);
    juce::Graphics g (image);
    g.setColour (withAlpha (colour, fillAlpha));
    // The fill reaches past the compared area on each side: it spans x 20 to 123 and y 4 to 29,
    // while the test reads x 24 to 121 and y 5 to 28. The chip's border and icon therefore need
    // not be drawn here.
    g.fillRect (20, 4, 104, 26);
    g.setColour (colour);
    g.setFont (od::mono (11.0f, true).withExtraKerningFactor (0.1f));
    g.drawText (text, 30, 0, 92, 34, juce::Justification::centredLeft, true);
    return image;
}

// Allows a small tolerance of 2 per comparison. The area must lie within both images.
bool sameInside (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! gui::closeColours (a.getPixelAt (x, y), b.getPixelAt (x, y), 2))
                return false;
    return true;
}
}   // namespace

// Recording picks the colour and the wording, and the event count refines it. Idle reads as an
// offer to record at 0 events and to drag from 1 on. The full text appears just while recording:
// the same 65536 events read "DRAG TAKE" once recording has stopped.
TEST (TakeChip, TextAndColourFollowTheTake)
{
    struct Case
    {
        bool recording;
        int events;
        const char* text;
        juce::Colour colour;
        int fillAlpha;
    };
    // clang-format off
    const Case cases[] {
        { false, 0, "REC TAKE", od::gold, 0x14 },          { false, 1, "DRAG TAKE", od::gold, 0x14 },
        { true, 42, "REC 42", od::lavender, 0x29 },        { true, 0, "REC 0", od::lavender, 0x29 },
        { true, 65536, "TAKE FULL", od::lavender, 0x29 },  { false, 65536, "DRAG TAKE", od::gold, 0x14 },
    };
    // clang-format on

    const juce::Rectangle<int> textArea (24, 5, 98, 24);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        TakeChip chip;
        chip.setSize (128, 34);
        Take take { c.recording, c.events };
        take.wire (chip);
        const auto image = gui::render (chip);
        EXPECT_TRUE (sameInside (image, expectedTakeText (c.text, c.colour, c.fillAlpha), textArea));
        // A wrong text must not pass.
        EXPECT_FALSE (sameInside (image, expectedTakeText (juce::String (c.text) + "1", c.colour, c.fillAlpha), textArea));
    }

    // With nothing wired the chip reads as an empty take.
    TakeChip bare;
    bare.setSize (128, 34);
    EXPECT_TRUE (sameInside (gui::render (bare), expectedTakeText ("REC TAKE", od::gold, 0x14), textArea));
}

TEST (TakeChip, RefreshTimerRunsWhileRecording)
{
    TakeChip chip;
    chip.setSize (128, 34);
    Take take;
    take.wire (chip);

    // Bringing the timer in line with an idle take must leave it stopped.
    chip.syncRefreshTimer();
    EXPECT_FALSE (chip.isRefreshTimerRunning());

    gui::click (chip, { 60, 17 });
    EXPECT_TRUE (take.recording);
    // The click's callback flips the take, and the timer follows the new state, so the chip has to
    // ask isRecording after onClick has run.
    EXPECT_TRUE (chip.isRefreshTimerRunning());

    // Each tick repaints so the count grows on screen.
    {
        gui::RepaintCounter repaints (chip);
        gui::tick (chip, 3);
        EXPECT_EQ (repaints.count(), 3);
    }
    EXPECT_TRUE (chip.isRefreshTimerRunning());

    gui::click (chip, { 60, 17 });
    EXPECT_FALSE (take.recording);
    EXPECT_FALSE (chip.isRefreshTimerRunning());
    EXPECT_EQ (take.clicks, 2);

    // A take still running when the window opens: the owner brings the timer in line.
    TakeChip reopened;
    Take running { true, 9 };
    running.wire (reopened);
    // Wiring the callbacks does not start the timer by itself, even for a running take; the
    // explicit sync call does.
    EXPECT_FALSE (reopened.isRefreshTimerRunning());
    reopened.syncRefreshTimer();
    EXPECT_TRUE (reopened.isRefreshTimerRunning());

    // Recording stopped elsewhere: the next mouse-up stops the timer even without a click.
    running.recording = false;
    // With no click handler nothing toggles the take, so the timer can stop just because the
    // mouse-up checks the recording state again.
    reopened.onClick = nullptr;
    gui::click (reopened, { 60, 17 });
    EXPECT_FALSE (reopened.isRefreshTimerRunning());
}

TEST (TakeChip, WobblyClickTogglesOnlyWhileRecording)
{
    FakeDrag fake;
    Provider provider;
    provider.file = existingMidiFile();

    struct Case
    {
        // The recording flag and the wobble are the input. The remaining fields are the expected
        // numbers of clicks, provider calls and drags.
        bool recording;
        juce::Point<float> wobble;
        int clicks, providerCalls;
        size_t drags;
    };
    const Case cases[] {
        { false, { 10, 0 }, 0, 1, 1 },   // a drag-out, not a click
        { true, { 10, 0 }, 1, 0, 0 },    // no drag-out while recording: still a click
        { false, { 5, 0 }, 1, 0, 0 },    // too small to be a drag
        { true, { 60, 0 }, 1, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.recording ? "recording, " : "idle, ") + c.wobble.toString());
        TakeChip chip;
        chip.setSize (128, 34);
        Take take { c.recording };
        take.wire (chip);
        chip.getDragFile = provider.callback();
        chip.startFileDrag = fake.start();
        // The provider and the fake are shared by the whole table, while the chip and the take are
        // new for each case.
        provider.calls = 0;
        fake.drags.clear();

        // These points are absolute, unlike the offsets of dragThrough. The first move is one
        // pixel down, too small to matter, and the second applies the wobble: { 10, 0 } ends at
        // (70, 17).
        gui::drag (chip, { 60, 17 }, { { 60, 17 + 1 }, juce::Point<float> (60, 17) + c.wobble });
        EXPECT_EQ (take.clicks, c.clicks);
        EXPECT_EQ (provider.calls, c.providerCalls);
        EXPECT_EQ (fake.drags.size(), c.drags);
        EXPECT_FALSE (chip.pressed);
    }

    // A drag that yields no file still cancels the click.
    TakeChip chip;
    chip.setSize (128, 34);
    Take take;
    take.wire (chip);
    Provider empty;
    chip.getDragFile = empty.callback();
    chip.startFileDrag = fake.start();
    // Moves 15 pixels, past the threshold. Crossing it already rules out a click, even though the
    // provider's empty path stops the drag itself.
    gui::drag (chip, { 60, 17 }, { { 75, 17 } });
    EXPECT_EQ (empty.calls, 1);
    EXPECT_EQ (take.clicks, 0);
}

// The system never reports the end of a drag that did not start: the chip must not stay stuck in
// its dragging look, where clicks no longer toggle recording.
TEST (TakeChip, DragThatCannotStartEndsAtMouseUp)
{
    FakeDrag fake;
    fake.startResult = false;
    Provider provider;
    provider.file = existingMidiFile();
    TakeChip chip;
    chip.setSize (128, 34);
    Take take { false, 12 };
    take.wire (chip);
    chip.getDragFile = provider.callback();
    chip.startFileDrag = fake.start();

    dragThrough (chip, { 60, 17 }, { { 8, 0 }, { 30, 0 }, { 50, 0 } });
    EXPECT_TRUE (chip.dragging);
    EXPECT_EQ (provider.calls, 1);
    // The point matches the last offset, 60 + 50 = 110. This mouse-up clears the dragging state
    // but does not count as a click.
    gui::mouseUp (chip, { 60, 17 }, { 110, 17 });
    EXPECT_FALSE (chip.dragging);
    EXPECT_EQ (take.clicks, 0);

    // The next gesture is an ordinary click again, which shows that nothing of the refused drag is
    // left over.
    gui::click (chip, { 60, 17 });
    EXPECT_EQ (take.clicks, 1);
    EXPECT_TRUE (take.recording);

    // A drag that started ends through its completion.
    fake.startResult = true;
    // The click above turned recording on, and a recording take chip does not drag out, so the
    // take is set idle before the next drag.
    take.recording = false;
    dragThrough (chip, { 60, 17 }, { { 8, 0 } });
    EXPECT_TRUE (chip.dragging);
    fake.endLastDrag();
    EXPECT_FALSE (chip.dragging);
}

//==================================================================================================
// All four

TEST (PadsAndChips, DragEndingAfterTheWidgetIsGoneDoesNothing)
{
    // Lives outside the scopes below, so the stored completions are still there after the widgets
    // are gone.
    FakeDrag fake;
    Provider provider;
    provider.file = existingMidiFile();
    int releases = 0;

    {
        auto pad = std::make_unique<OdPad>();
        pad->setSize (88, 150);
        pad->onRelease = [&releases] { ++releases; };
        pad->getDragFile = provider.callback();
        pad->startFileDrag = fake.start();
        // The drag is running when the scope ends, so the pad is destroyed with neither a mouse-up
        // nor a completion.
        dragThrough (*pad, { 40, 80 }, { { 20, 0 } });
    }
    {
        auto chip = std::make_unique<DragMidiChip>();
        chip->setSize (128, 34);
        chip->getDragFile = provider.callback();
        chip->startFileDrag = fake.start();
        dragThrough (*chip, { 60, 17 }, { { 20, 0 } });
    }
    {
        auto chip = std::make_unique<TakeChip>();
        chip->setSize (128, 34);
        chip->getDragFile = provider.callback();
        chip->startFileDrag = fake.start();
        dragThrough (*chip, { 60, 17 }, { { 20, 0 } });
    }

    ASSERT_EQ (fake.drags.size(), 3u);
    // Each completion now refers to a destroyed widget and has to notice that before touching it.
    // The stored source pointers dangle and are not read.
    for (auto& drag : fake.drags)
        drag.onEnd (platform::DragOutEnd::landedNowhere);
    // Covers both ways a release could slip in: from the pad's destruction and from the late
    // completion.
    EXPECT_EQ (releases, 0);
}

// The window may close a panel or rebuild its pads inside a callback: the widget must not touch
// itself, nor the callback being run, once that returns.
TEST (PadsAndChips, CallbacksMayDeleteTheirWidget)
{
    // At 64 characters the text is too long for the small-string buffers of the common standard
    // libraries, so each callback's copy lives on the heap. Reading it after its callback was
    // destroyed would then touch freed memory, which a memory checker can report.
    const std::string tag (64, 'x');
    std::string seen;

    auto deleting = [&] (auto& owner) {
        return [&owner, &seen, tag] {
            // Destroys the widget from inside its own callback. The next line still reads the
            // captured tag, so the widget must run a copy or otherwise keep the function alive,
            // not call its own member in place.
            owner.reset();
            seen = tag;
        };
    };
    auto check = [&] (bool deleted) {
        EXPECT_TRUE (deleted);
        // Shows that the callback ran to its end with its captured data intact. Clearing seen
        // afterwards keeps one block's result from passing for the next.
        EXPECT_EQ (seen, tag);
        seen.clear();
    };

    {
        auto pad = std::make_unique<OdPad>();
        pad->onPress = deleting (pad);
        gui::mouseDown (*pad, { 40, 80 });
        check (pad == nullptr);
    }
    {
        auto pad = std::make_unique<OdPad>();
        pad->onEdit = deleting (pad);
        // A right click takes the edit path anywhere on the pad, so neither a size nor a visible
        // badge is needed.
        gui::mouseDown (*pad, { 40, 80 }, gui::rightButton);
        check (pad == nullptr);
    }
    {
        auto pad = std::make_unique<OdPad>();
        pad->onRelease = deleting (pad);
        // The deletion happens in the mouse-up half of the click, so the pad must have finished
        // with its own state before it calls onRelease.
        gui::click (*pad, { 40, 80 });
        check (pad == nullptr);
    }
    {
        FakeDrag fake;
        Provider provider;
        provider.file = existingMidiFile();
        auto pad = std::make_unique<OdPad>();
        pad->onRelease = deleting (pad);
        pad->getDragFile = provider.callback();
        pad->startFileDrag = fake.start();
        dragThrough (*pad, { 40, 80 }, { { 20, 0 } });
        // Here the deletion comes through the drag's completion, so that code too must leave the
        // pad alone once onRelease returns.
        fake.endLastDrag();
        check (pad == nullptr);
    }
    {
        auto pad = std::make_unique<MiniPad>();
        pad->onPress = deleting (pad);
        gui::mouseDown (*pad, { 40, 20 });
        check (pad == nullptr);
    }
    {
        auto pad = std::make_unique<MiniPad>();
        pad->onRelease = deleting (pad);
        gui::click (*pad, { 40, 20 });
        check (pad == nullptr);
    }
    {
        auto chip = std::make_unique<TakeChip>();
        chip->onClick = deleting (chip);
        // After onClick the chip normally brings its refresh timer in line; that step has to be
        // skipped when the callback has deleted the chip.
        gui::click (*chip, { 40, 17 });
        check (chip == nullptr);
    }
}

TEST (PadsAndChips, TinySizesPaintWithoutComplaint)
{
    OdPad pad;
    MiniPad miniPad;
    DragMidiChip dragChip;
    TakeChip takeChip;
    pad.number = "01";
    pad.chordName = "Cmaj7";
    pad.romanLabel = "I";
    pad.notesText = "C E G B";
    pad.editable = true;
    miniPad.label = "I";
    Take take { true, 3 };
    take.wire (takeChip);

    // The sizes include zero width, zero area and widgets smaller than their own insets. A 1 by 1
    // pad less its two-pixel inset leaves a face of -1 by -1, which painting must cope with.
    for (auto [w, h] : { std::pair { 1, 1 }, { 0, 34 }, { 0, 0 }, { 3, 2 }, { 20, 8 } })
        for (bool raised : { false, true })
        {
            // One flag switches every widget to its other look, with the take's recording flag
            // below doing so for the take chip, so both paint paths run at each size.
            pad.lit = miniPad.lit = dragChip.dragging = raised;
            take.recording = raised;
            // The casts give the list a single element type, without which the compiler could not
            // deduce it from four different widget pointers.
            for (juce::Component* widget : { (juce::Component*) &pad, (juce::Component*) &miniPad,
                                             (juce::Component*) &dragChip, (juce::Component*) &takeChip })
                gui::paintAtSize (*widget, w, h);
        }
}

//==================================================================================================
// Snapshots: each widget in its main states, at its size in the window

TEST (PadsAndChipsLook, PadSnapshots)
{
    OdPad pad;
    pad.setSize (88, 150);
    pad.number = "01";
    pad.chordName = "Cmaj7";
    pad.romanLabel = "I";
    pad.notesText = "C E G B";
    pad.colour = od::padColour (0);
    Backdrop backdrop (pad);

    // Flat: the dark face, darker towards the bottom; the window shows around it.
    const auto flat = gui::writeSnapshot (backdrop, "pad-flat", snapshotScale);
    // The gradient runs from y 1 to y 149, so at y 35 it has covered 34 of 148 pixels, about 0.23
    // of the way.
    const auto faceAt35 = juce::Colour (0xff2c1f2a).interpolatedWith (juce::Colour (0xff241a23), 0.23f);
    EXPECT_TRUE (gui::closeColours (widgetPixel (flat, 20, 35), faceAt35));
    // At y 140 the gradient is about 94 percent through, close enough to its end colour for a
    // tolerance of 4.
    EXPECT_TRUE (gui::closeColours (widgetPixel (flat, 8, 140), juce::Colour (0xff241a23), 4));
    // Four pixels left of the pad lies in the margin, where nothing of the pad may be drawn.
    EXPECT_TRUE (gui::closeColours (widgetPixel (flat, -4, 40), Backdrop::colour));

    // Lit: the accent glows through two veils.
    pad.lit = true;
    const auto lit = gui::writeSnapshot (backdrop, "pad-lit", snapshotScale);
    // The expected lit colours build on the backdrop, not on the dark face: a lit pad lets the
    // window show through. Near the bottom edge, at y 148, just this outer veil applies, while
    // further in the second one lies over it.
    const auto outerVeil = over (withAlpha (pad.colour, 0x38));
    EXPECT_TRUE (gui::closeColours (widgetPixel (lit, 20, 35), outerVeil.overlaidWith (withAlpha (pad.colour, 0x24))));
    EXPECT_TRUE (gui::closeColours (widgetPixel (lit, 20, 148), outerVeil));

    // Editable: the badge's hairline on the face.
    pad.lit = false;
    pad.editable = true;
    pad.number = "04";
    pad.chordName = "Fmaj7";
    pad.romanLabel = "IV";
    pad.notesText = "F A C E";
    pad.colour = od::padColour (3);
    const auto editable = gui::writeSnapshot (backdrop, "pad-editable", snapshotScale);
    // The face colour is sampled below the badge in the same render, so the check of the hairline
    // does not depend on the exact gradient.
    const auto face = widgetPixel (editable, 60, 30);
    EXPECT_TRUE (gui::closeColours (widgetPixel (editable, 65, 8), face.overlaidWith (od::ink (0x1a)), 4));
    // The hairline is faint, with an alpha of 26 out of 255, so this check makes sure that a bare
    // face would not pass for it.
    EXPECT_FALSE (gui::closeColours (widgetPixel (editable, 65, 8), face, 2));
}

TEST (PadsAndChipsLook, MiniPadSnapshots)
{
    MiniPad pad;
    pad.setSize (90, 40);
    pad.label = "IV";
    Backdrop backdrop (pad);

    const auto idle = gui::writeSnapshot (backdrop, "minipad-idle", snapshotScale);
    EXPECT_TRUE (gui::closeColours (widgetPixel (idle, 12, 20), over (od::ink (0x08))));
    // Half a pixel down at double scale is image row 13, the second of the two rows of the
    // widget's top pixel. The border is translucent and lies over the fill there, so two layers
    // are expected.
    EXPECT_TRUE (gui::closeColours (widgetPixel (idle, 45, 0.5f), over (od::ink (0x08)).overlaidWith (od::ink (0x14))));

    pad.lit = true;
    const auto lit = gui::writeSnapshot (backdrop, "minipad-lit", snapshotScale);
    EXPECT_TRUE (gui::closeColours (widgetPixel (lit, 12, 20), over (withAlpha (od::hotPink, 0x38))));
    // Unlike the idle border, the lit one is opaque, so the expected colour is the pink itself
    // with no backdrop mixed in.
    EXPECT_TRUE (gui::closeColours (widgetPixel (lit, 45, 0.5f), od::hotPink, 4));
}

TEST (PadsAndChipsLook, DragChipSnapshots)
{
    DragMidiChip chip;
    chip.setSize (128, 34);
    Backdrop backdrop (chip);

    const auto idle = gui::writeSnapshot (backdrop, "dragchip-idle", snapshotScale);
    EXPECT_TRUE (gui::closeColours (widgetPixel (idle, 8, 17), over (withAlpha (od::gold, 0x14))));
    EXPECT_TRUE (gui::closeColours (widgetPixel (idle, 18, 17), od::gold));

    chip.dragging = true;
    const auto dragging = gui::writeSnapshot (backdrop, "dragchip-dragging", snapshotScale);
    // Dragging raises the fill's alpha from 0x14 to 0x38, while the icon pixel checked next keeps
    // its solid gold.
    EXPECT_TRUE (gui::closeColours (widgetPixel (dragging, 8, 17), over (withAlpha (od::gold, 0x38))));
    EXPECT_TRUE (gui::closeColours (widgetPixel (dragging, 18, 17), od::gold));
}

TEST (PadsAndChipsLook, TakeChipSnapshots)
{
    TakeChip chip;
    chip.setSize (128, 34);
    Take take;
    take.wire (chip);
    Backdrop backdrop (chip);

    // The icon tells the state apart: a dot, a square while recording, a diamond once there is a take.
    const juce::Point<float> squareCorner (14.4f, 13.4f), diamondTip (18.2f, 12.6f), centre (18.2f, 17.2f);
    struct State
    {
        const char* name;
        bool recording;
        int events;
        juce::Colour colour;
        int fillAlpha;
        // Tell whether the icon covers the square's corner point and the diamond's tip point. The
        // dot covers neither, the square just the corner and the diamond just the tip, so the pair
        // identifies the icon.
        bool square, diamond;
    };
    const State states[] {
        { "takechip-idle", false, 0, od::gold, 0x14, false, false },
        { "takechip-recording", true, 42, od::lavender, 0x29, true, false },
        { "takechip-take", false, 12, od::gold, 0x14, false, true },
    };

    for (const auto& s : states)
    {
        SCOPED_TRACE (s.name);
        // The wired take is changed in place between renders, and the chip picks it up because it
        // asks its callbacks when it paints.
        take.recording = s.recording;
        take.events = s.events;
        const auto image = gui::writeSnapshot (backdrop, s.name, snapshotScale);
        EXPECT_TRUE (gui::closeColours (widgetPixel (image, 8, 17), over (withAlpha (s.colour, s.fillAlpha))));
        EXPECT_TRUE (gui::closeColours (widgetPixel (image, centre.x, centre.y), s.colour));
        // Compares the match itself with the expected flag, so an icon that covers a point it
        // should leave free fails as well.
        EXPECT_EQ (gui::closeColours (widgetPixel (image, squareCorner.x, squareCorner.y), s.colour, 8), s.square);
        EXPECT_EQ (gui::closeColours (widgetPixel (image, diamondTip.x, diamondTip.y), s.colour, 8), s.diamond);
    }
}
