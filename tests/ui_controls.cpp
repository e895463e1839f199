// The basic controls: their hit zones and reported values, the knob's drag and percentage, the
// setters' repaints, narrow sizes, and a snapshot of each in its main states.
#include "support/GuiTestSupport.h"
#include "ui/kit/OdChip.h"
#include "ui/kit/OdGradientButton.h"
#include "ui/kit/OdKnob.h"
#include "ui/kit/OdSegControl.h"
#include "ui/kit/OdStepper.h"
#include "ui/kit/OdTextButton.h"
#include "ui/kit/OdToggleCard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Opaque, so laying a translucent colour over it gives the exact opaque colour that a render
// should show.
const juce::Colour windowColour { 0xff0f070e };
constexpr int margin = 10;

// A widget on the window's dark surface, as a snapshot for a person to look at. Pixel checks
// read widget coordinates through at().
struct Backdrop : juce::Component
{
    // The widget is only attached, not owned: it stays the caller's object and has to be alive
    // whenever the backdrop is rendered.
    Backdrop (juce::Component& widget, int width, int height)
    {
        addAndMakeVisible (widget);
        widget.setBounds (margin, margin, width, height);
        // The margin goes on both sides, so an 80 x 30 widget gets a 100 x 50 backdrop. The strip
        // around the widget shows whether anything is painted outside its bounds.
        setSize (width + 2 * margin, height + 2 * margin);
    }

    void paint (juce::Graphics& g) override { g.fillAll (windowColour); }
};

// Writes the snapshot at twice the size, for a person to read, and returns a render at the
// design size for the pixel checks.
juce::Image snapshot (Backdrop& backdrop, const juce::String& name)
{
    gui::writeSnapshot (backdrop, name, 2.0f);
    return gui::render (backdrop);
}

// Works only on an image at the design size, since the margin is added unscaled. Coordinates from
// -10 up to 0 read the window beside the widget: (118, -2) is image pixel (128, 8).
juce::Colour at (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x + margin, y + margin);
}

// The expected colour where a control paints a translucent fill straight onto the window. For two
// stacked fills, overlay the second on this result, in painting order.
juce::Colour onWindow (juce::Colour colour)
{
    return windowColour.overlaidWith (colour);
}

// The click positions of a table, each with what the control reported (or nothing).
template <typename Widget>
std::vector<int> reportedSteps (Widget& widget, std::initializer_list<int> xs, juce::ModifierKeys mods = gui::leftButton)
{
    std::vector<int> reported;
    for (int x : xs)
    {
        int value = 0;
        // Installed anew for each click, because the callback refers to a variable that lives for
        // one pass only. A value still at 0 afterwards means that the control stayed silent.
        widget.onStep = [&value] (int step) { value = step; };
        gui::click (widget, { (float) x, 10.0f }, mods);
        reported.push_back (value);
    }
    return reported;
}
}   // namespace

//==================================================================================================

TEST (Controls, ChipReportsEveryClickAndLeavesSelectionToItsOwner)
{
    OdChip chip;
    chip.setSize (80, 30);
    int clicks = 0;
    chip.onClick = [&clicks] { ++clicks; };

    for (auto mods : { gui::leftButton, gui::rightButton, gui::controlClick })
        gui::click (chip, { 40.0f, 15.0f }, mods);

    // The odd number of clicks matters: a chip that flipped its own selection would end up
    // selected after three, and the next check would fail.
    EXPECT_EQ (clicks, 3);
    EXPECT_FALSE (chip.selected);

    OdChip silent;   // no callback: nothing happens
    silent.setSize (80, 30);
    gui::click (silent, { 40.0f, 15.0f });
}

TEST (Controls, SetupAssignsAndRepaints)
{
    OdChip chip;
    chip.setSize (80, 30);
    // Attached after setSize, so that a repaint caused by the resize can't enter the count.
    gui::RepaintCounter chipRepaints (chip);
    chip.setup ("Dorian", od::gold, true);
    EXPECT_EQ (chip.text, "Dorian");
    EXPECT_EQ (chip.colour, od::gold);
    EXPECT_TRUE (chip.big);
    EXPECT_EQ (chipRepaints.count(), 1);
    // The omitted flag falls back to false, and setup writes it every time: a chip that was big
    // becomes small again instead of keeping its earlier size.
    chip.setup ("Lydian", od::pink);
    EXPECT_FALSE (chip.big);

    OdToggleCard card;
    card.setSize (200, 46);
    gui::RepaintCounter cardRepaints (card);
    card.setup ("ARP", "OFF", "UP 1/8", od::pink);
    EXPECT_EQ (card.title, "ARP");
    EXPECT_EQ (card.offText, "OFF");
    EXPECT_EQ (card.onText, "UP 1/8");
    EXPECT_EQ (card.colour, od::pink);
    EXPECT_EQ (cardRepaints.count(), 1);

    OdKnob knob;
    knob.setSize (80, 100);
    gui::RepaintCounter knobRepaints (knob);
    knob.setup ("HUMANIZE", od::gold);
    EXPECT_EQ (knob.label, "HUMANIZE");
    EXPECT_EQ (knob.colour, od::gold);
    EXPECT_EQ (knobRepaints.count(), 1);
}

// The minus zone covers x 0 to 33, and the plus zone starts above width - 34. At 120 wide, 120 -
// 34 = 86 still reports nothing and 87 reports +1.
TEST (Controls, StepperStepsOnItsSignZonesOnly)
{
    OdStepper stepper;

    stepper.setSize (120, 36);
    EXPECT_EQ (reportedSteps (stepper, { 0, 33, 34, 60, 86, 87, 119 }), (std::vector<int> { -1, -1, 0, 0, 0, 1, 1 }));
    EXPECT_EQ (reportedSteps (stepper, { 10, 110 }, gui::rightButton), (std::vector<int> { -1, 1 }));

    // Narrower than both signs: where the zones overlap, minus wins.
    stepper.setSize (50, 36);
    // Here the plus zone would start above 50 - 34 = 16, while minus still reaches 33. So 17 to 33
    // belong to both and report -1, and plus is left with 34 to 49.
    EXPECT_EQ (reportedSteps (stepper, { 0, 16, 17, 33, 34, 49 }), (std::vector<int> { -1, -1, -1, -1, 1, 1 }));

    // Stepping never touched the text: the control only reports a direction, and its owner works
    // out and sets the new value.
    EXPECT_EQ (stepper.text, "0");
}

TEST (Controls, KnobDragsOneHundredPixelsForTheWholeRange)
{
    struct Case
    {
        float start;
        // One entry for each drag event. The reported list needs the same length, as the knob
        // calls onChange once per event.
        std::vector<float> dragYs;   // relative to the mouse-down point, negative upwards
        std::vector<float> reported;
        float finalValue;
    };
    // Each report is start - dragY / 100, held to 0..1. From 0.5, -30 gives 0.8, while -80 would
    // give 1.3 and stops at 1. In the last row +20 is held at 0, yet -150 still counts from the
    // start value 0 and reaches 1: clamping doesn't move the reference.
    const Case cases[] {
        { 0.5f, { -30.0f }, { 0.8f }, 0.8f },
        { 0.5f, { -80.0f }, { 1.0f }, 1.0f },
        { 0.5f, { 70.0f }, { 0.0f }, 0.0f },
        { 0.2f, { -10.0f, -30.0f, 5.0f }, { 0.3f, 0.5f, 0.15f }, 0.15f },   // from the mouse-down, not the last step
        { 0.0f, { 20.0f, -150.0f }, { 0.0f, 1.0f }, 1.0f },
    };

    for (const auto& c : cases)
    {
        OdKnob knob;
        knob.setSize (80, 100);
        knob.value = c.start;
        std::vector<float> reported;
        knob.onChange = [&reported] (float v) { reported.push_back (v); };

        const juce::Point<float> down (40.0f, 50.0f);
        gui::mouseDown (knob, down);
        // The mouse-down stores the value that the whole drag is measured from. Without it, each
        // event would add to the one before, and the fourth case would drift.
        EXPECT_FLOAT_EQ (knob.dragStart, c.start);
        // The 3 px sideways shift must leave the result alone, since only vertical movement
        // counts.
        for (float dy : c.dragYs)
            gui::mouseDrag (knob, down, down.translated (3.0f, dy));
        gui::mouseUp (knob, down, down.translated (0.0f, c.dragYs.back()));

        // An ASSERT, because the loop below indexes the expected list by the number of reports.
        // Going on after a mismatch could read past its end.
        ASSERT_EQ (reported.size(), c.reported.size());
        for (size_t i = 0; i < reported.size(); ++i)
            EXPECT_NEAR (reported[i], c.reported[i], 1.0e-5f) << "start " << c.start << " step " << i;
        EXPECT_NEAR (knob.value, c.finalValue, 1.0e-5f);
        EXPECT_FLOAT_EQ (knob.dragStart, c.start);   // kept until the next mouse-down
    }
}

// Reporting and repainting are separate decisions: onChange runs on every drag event, even when
// the value stays the same, while a repaint needs a changed value.
TEST (Controls, KnobReportsASteadyDragWithoutRepainting)
{
    OdKnob knob;
    knob.setSize (80, 100);
    knob.value = 0.5f;
    gui::RepaintCounter repaints (knob);
    int changes = 0;
    knob.onChange = [&changes] (float) { ++changes; };

    // Both points keep the mouse-down's y of 50, so the value stays at 0.5 through two reports.
    gui::drag (knob, { 40.0f, 50.0f }, { { 45.0f, 50.0f }, { 30.0f, 50.0f } });
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (repaints.count(), 0);
    EXPECT_FLOAT_EQ (knob.value, 0.5f);

    // One pixel up is a hundredth of the range, 0.5 + 0.01 = 0.51. The counters carry on from the
    // first drag, hence 3 changes but a single repaint.
    gui::drag (knob, { 40.0f, 50.0f }, { { 40.0f, 49.0f } });
    EXPECT_EQ (changes, 3);
    EXPECT_EQ (repaints.count(), 1);
    EXPECT_NEAR (knob.value, 0.51f, 1.0e-5f);
}

namespace
{
// The band of a knob image that holds the percentage.
juce::Image percentBand (const juce::Image& image)
{
    // Rows 86 to 99 of the 100 px high knob. Cutting them out keeps the dial and the label from
    // affecting the comparison. The rows must match the text box in expectedPercent.
    return image.getClippedImage ({ 0, 86, image.getWidth(), 14 });
}

// The percentage as the knob draws it: mono 11 in full ink, centred in its box.
juce::Image expectedPercent (const juce::String& text, int width)
{
    // Starts out transparent, not in the window colour, because the knob compared with it is
    // rendered without a Backdrop. It has the knob's full height, so the text is laid out at the
    // same position before the band is cut out.
    juce::Image image (juce::Image::ARGB, width, 100, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xfff7f3eb));
    g.setFont (od::mono (11.0f));
    g.drawText (text, juce::Rectangle<float> (0.0f, 86.0f, (float) width, 14.0f), juce::Justification::centred, true);
    return percentBand (image);
}

}   // namespace

TEST (Controls, KnobShowsItsPercentageRoundingHalvesAwayFromZero)
{
    // The halves tell the rounding rules apart: 0.125 is 12.5 percent and must show 13, where
    // rounding to the even neighbour would give 12. In the same way 0.005 gives 1 and not 0. At
    // 0.994 the 99.4 percent rounds down, so 100% isn't shown too early.
    const std::pair<float, const char*> cases[] {
        { 0.125f, "13%" }, { 0.0f, "0%" }, { 0.005f, "1%" }, { 0.5f, "50%" }, { 0.994f, "99%" }, { 1.0f, "100%" }
    };

    for (auto [value, text] : cases)
    {
        OdKnob knob;
        knob.setSize (80, 100);
        knob.value = value;
        EXPECT_TRUE (gui::sameImages (percentBand (gui::render (knob)), expectedPercent (text, 80))) << value << " " << text;
    }
}

TEST (Controls, ToggleCardReportsAndLeavesItsSwitchToItsOwner)
{
    OdToggleCard card;
    card.setSize (200, 46);
    int clicks = 0;
    card.onClick = [&clicks] { ++clicks; };

    gui::click (card, { 20.0f, 20.0f });
    // This point lies on the drawn switch, which starts at x 149, and the first click lay far to
    // its left. Both call the same onClick, so the switch has no hit zone of its own.
    gui::click (card, { 170.0f, 23.0f }, gui::rightButton);
    EXPECT_EQ (clicks, 2);
    EXPECT_FALSE (card.on);
}

TEST (Controls, TextButtonSetterRepaintsOnlyOnAChange)
{
    OdTextButton button;
    button.setSize (120, 30);
    gui::RepaintCounter repaints (button);

    button.setText ("SAVE", 13.0f, false);
    EXPECT_EQ (repaints.count(), 1);
    // The same three arguments again: the setter compares before it assigns, so the count stays at
    // 1.
    button.setText ("SAVE", 13.0f, false);
    EXPECT_EQ (repaints.count(), 1);

    // Each row differs from the state before it in exactly one argument: text, then size, then
    // mono. A setter that left one of them out of its comparison would miss a repaint here.
    const std::tuple<const char*, float, bool> changes[] { { "UNDO", 13.0f, false }, { "UNDO", 11.0f, false }, { "UNDO", 11.0f, true } };
    int expected = 1;
    for (auto [text, size, mono] : changes)
    {
        button.setText (text, size, mono);
        // The count is never reset, so the expected total climbs from 1 to 2, 3 and 4.
        EXPECT_EQ (repaints.count(), ++expected) << text << " " << size << " " << mono;
        EXPECT_EQ (button.text, text);
        EXPECT_EQ (button.fontSize, size);
        EXPECT_EQ (button.mono, mono);
    }

    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    gui::click (button, { 5.0f, 5.0f }, gui::controlClick);
    EXPECT_EQ (clicks, 1);
}

TEST (Controls, GradientButtonPressesBeforeItClicksAndReleasesOnMouseUp)
{
    OdGradientButton button;
    button.setSize (200, 44);
    std::vector<std::string> calls;
    button.onPress = [&calls] { calls.push_back ("press"); };
    button.onClick = [&calls] { calls.push_back ("click"); };
    button.onRelease = [&calls] { calls.push_back ("release"); };

    gui::mouseDown (button, { 100.0f, 20.0f });
    // Checked between mouse-down and mouse-up, which shows that the click belongs to the press.
    // Only the release waits for the button to come up.
    EXPECT_EQ (calls, (std::vector<std::string> { "press", "click" }));
    gui::mouseUp (button, { 100.0f, 20.0f }, { 100.0f, 20.0f });
    EXPECT_EQ (calls, (std::vector<std::string> { "press", "click", "release" }));
}

TEST (Controls, ButtonsMayBeDestroyedByTheirOwnCallbacks)
{
    // A press that closes the panel holding the button: no click follows, nothing is touched.
    {
        auto button = std::make_unique<OdGradientButton>();
        button->setSize (200, 44);
        int clicks = 0;
        // The lambda captures the unique_ptr by reference, and that pointer outlives the button,
        // so resetting it from inside the callback is possible and can be checked afterwards. The
        // running callback dies with the button, so the button has to stop using its members as
        // soon as the call returns.
        button->onPress = [&button] { button.reset(); };
        button->onClick = [&clicks] { ++clicks; };
        gui::click (*button, { 100.0f, 20.0f });
        EXPECT_EQ (button, nullptr);
        EXPECT_EQ (clicks, 0);
    }
    {
        auto button = std::make_unique<OdGradientButton>();
        button->setSize (200, 44);
        // Here the press has no handler and the button goes during the click, so this covers the
        // second callback of the same mouse-down.
        button->onClick = [&button] { button.reset(); };
        gui::click (*button, { 100.0f, 20.0f });
        EXPECT_EQ (button, nullptr);
    }
    {
        auto chip = std::make_unique<OdChip>();
        chip->setSize (60, 30);
        chip->onClick = [&chip] { chip.reset(); };
        gui::click (*chip, { 30.0f, 15.0f });
        EXPECT_EQ (chip, nullptr);
    }
    {
        auto button = std::make_unique<OdTextButton>();
        button->setSize (60, 30);
        button->onClick = [&button] { button.reset(); };
        gui::click (*button, { 30.0f, 15.0f });
        EXPECT_EQ (button, nullptr);
    }
    {
        auto knob = std::make_unique<OdKnob>();
        knob->setSize (80, 100);
        // The knob disappears in the middle of a drag. Whatever it does about its value and
        // repaint must be done before onChange is called, or must not touch the knob afterwards.
        knob->onChange = [&knob] (float) { knob.reset(); };
        gui::drag (*knob, { 40.0f, 50.0f }, { { 40.0f, 10.0f } });
        EXPECT_EQ (knob, nullptr);
    }
}

TEST (Controls, SegmentedControlSharesItsWholeWidthBetweenItsSegments)
{
    struct Case
    {
        juce::StringArray items;
        int width;
        std::vector<std::pair<int, int>> clicks;   // x, reported segment
    };
    // The expected segment is x * count / width, rounded down and held to the existing segments.
    // For three items over 100 px, 33 * 3 / 100 gives 0, 34 gives 1, 66 gives 1 and 67 gives 2.
    // Positions outside, such as 250 or -10, go to the nearest end segment.
    const Case cases[] {
        { { "LIVE", "PRESETS" }, 200, { { 0, 0 }, { 99, 0 }, { 100, 1 }, { 199, 1 }, { 250, 1 }, { -10, 0 } } },
        { { "A", "B", "C" }, 100, { { 33, 0 }, { 34, 1 }, { 66, 1 }, { 67, 2 }, { 99, 2 } } },
        { { "ONLY" }, 50, { { 0, 0 }, { 49, 0 }, { 80, 0 } } },
        { { "A", "B" }, 0, { { 0, 0 }, { 1, 1 }, { 5, 1 } } },   // no width: one pixel shares out
    };

    for (const auto& c : cases)
    {
        OdSegControl seg;
        seg.items = c.items;
        seg.setSize (c.width, 32);
        for (auto [x, expected] : c.clicks)
        {
            // Starts at -1 because 0 is a real segment, so a missing report can't pass for a click
            // on the first one.
            int reported = -1;
            seg.onChange = [&reported] (int index) { reported = index; };
            // Even positions use the left button and odd ones the right, which covers both without
            // a second table.
            gui::click (seg, { (float) x, 16.0f }, x % 2 == 0 ? gui::leftButton : gui::rightButton);
            EXPECT_EQ (reported, expected) << c.items.joinIntoString ("/") << " width " << c.width << " x " << x;
        }
        EXPECT_EQ (seg.selected, 0);   // the owner selects
    }

    OdSegControl empty;
    // A new control already has items, so the empty case has to remove them. With no segment to
    // name, a click must report nothing at all.
    empty.items.clear();
    empty.setSize (200, 32);
    int calls = 0;
    empty.onChange = [&calls] (int) { ++calls; };
    gui::click (empty, { 50.0f, 16.0f });
    EXPECT_EQ (calls, 0);
}

namespace
{
// Whether segment i's top-left corner shows the highlight (away from its centred label).
bool highlighted (const juce::Image& image, int i)
{
    // 200 wide: segments of 95 from x 3 with a 3 px gap.
    const auto pixel = at (image, 3 + 98 * i + 12, 9);
    // Samples (15, 9) for segment 0 and (113, 9) for segment 1. These positions hold only for a
    // 200 px wide control with two segments, or for segment 0 when one segment fills the width.
    return gui::closeColours (pixel, juce::Colour (0xffaa77d9), 30);
}
}   // namespace

TEST (Controls, SegmentedControlHighlightsOnlyAnExistingSelection)
{
    OdSegControl seg;
    Backdrop backdrop (seg, 200, 32);

    // The selections 2 and -1 lie just past either end of the two segments. They must highlight
    // nothing, rather than being pulled to the nearest segment as a click would be.
    for (auto [selected, first, second] : { std::tuple { 0, true, false }, { 1, false, true }, { 2, false, false }, { -1, false, false } })
    {
        seg.selected = selected;
        const auto image = gui::render (backdrop);
        EXPECT_EQ (highlighted (image, 0), first) << selected;
        EXPECT_EQ (highlighted (image, 1), second) << selected;
    }

    // No items: one empty segment across the whole area, highlighted at 0.
    seg.items.clear();
    seg.selected = 0;
    const auto image = gui::render (backdrop);
    EXPECT_TRUE (highlighted (image, 0));
    // Gold near the far right end shows that the highlight spans the full width, not just the left
    // half.
    EXPECT_TRUE (gui::closeColours (at (image, 190, 26), od::gold, 30));
}

//==================================================================================================
// Narrow sizes: every text box and outline clamps at zero (Graphics asserts on negative sizes).

TEST (Controls, EveryControlPaintsAtTinySizes)
{
    OdChip chip, selectedChip;
    selectedChip.selected = true;
    selectedChip.text = "Cinematic";
    OdStepper stepper;
    OdKnob knob;
    knob.label = "STRUM";
    OdToggleCard card, onCard;
    onCard.on = true;
    onCard.title = "ARP";
    OdTextButton button, accented;
    accented.accent = od::pink;
    accented.text = "SAVE";
    OdGradientButton gradient;
    gradient.text = "GO";
    OdSegControl seg, manySegments;
    // Six segments have five gaps of 3 px, 15 px in all, so at a width of 5 nothing is left for
    // the segments and their width would turn negative without a clamp.
    manySegments.items = { "A", "B", "C", "D", "E", "F" };

    juce::Component* controls[] { &chip, &selectedChip, &stepper, &knob, &card, &onCard, &button, &accented,
                                  &gradient, &seg, &manySegments };
    // Width and height reach zero separately as well as together, so a clamp missing on just one
    // axis is still exercised.
    for (auto [w, h] : { std::pair { 1, 1 }, { 0, 30 }, { 30, 0 }, { 0, 0 }, { 5, 5 }, { 20, 12 } })
        for (auto* control : controls)
            gui::paintAtSize (*control, w, h);
}

//==================================================================================================
// Snapshots: <build>/snapshots/*.png

TEST (Controls, ChipSnapshots)
{
    OdChip chip;
    chip.text = "Dorian";
    Backdrop backdrop (chip, 80, 30);

    auto idle = snapshot (backdrop, "chip");
    // Both samples sit halfway down, clear of the corners: x 4 is in the fill left of the label,
    // and x 0 is on the outline.
    EXPECT_TRUE (gui::closeColours (at (idle, 4, 15), onWindow (od::ink (0x08))));
    EXPECT_TRUE (gui::closeColours (at (idle, 0, 15), onWindow (od::ink (0x14)), 4));

    chip.selected = true;
    chip.colour = od::gold;
    auto selected = snapshot (backdrop, "chip-selected");
    // Selection tints the fill with the chip's own colour at low alpha and draws the outline in
    // that colour at full strength.
    EXPECT_TRUE (gui::closeColours (at (selected, 4, 15), onWindow (od::gold.withAlpha ((juce::uint8) 0x21))));
    EXPECT_TRUE (gui::closeColours (at (selected, 0, 15), od::gold, 6));

    OdChip big;
    big.setup ("Cinematic", od::lavender, true);
    Backdrop bigBackdrop (big, 92, 38);
    auto bigIdle = snapshot (bigBackdrop, "chip-big");
    // An idle big chip has a slightly stronger outline than a normal one, alpha 0x1a against 0x14.
    EXPECT_TRUE (gui::closeColours (at (bigIdle, 0, 19), onWindow (od::ink (0x1a)), 4));
    big.selected = true;
    auto bigSelected = snapshot (bigBackdrop, "chip-big-selected");
    EXPECT_TRUE (gui::closeColours (at (bigSelected, 5, 19), onWindow (od::lavender.withAlpha ((juce::uint8) 0x21))));
}

TEST (Controls, StepperSnapshot)
{
    OdStepper stepper;
    stepper.text = "-2";
    Backdrop backdrop (stepper, 120, 36);
    auto image = snapshot (backdrop, "stepper");
    // This point is between the two sign zones and above the text, so it shows the bare fill.
    EXPECT_TRUE (gui::closeColours (at (image, 40, 4), onWindow (od::ink (0x0a))));
    EXPECT_TRUE (gui::closeColours (at (image, 60, 0), onWindow (od::ink (0x12)), 4));
    // Four pixels below the 36 px high control, in the margin: nothing may be painted there.
    EXPECT_TRUE (gui::closeColours (at (image, 60, 40), windowColour));
}

TEST (Controls, KnobSnapshots)
{
    OdKnob knob;
    knob.setup ("HUMANIZE", od::pink);
    knob.value = 0.125f;
    Backdrop backdrop (knob, 80, 100);
    auto low = snapshot (backdrop, "knob");

    // The halo rings the dial in the accent; the pointer at 0.125 leans down-left, not up.
    for (auto [x, y] : { std::pair { 40, 66 }, { 5, 32 } })
        EXPECT_TRUE (gui::closeColours (at (low, x, y), onWindow (od::pink.withAlpha ((juce::uint8) 0x29)), 4)) << x;
    // The dial's centre is (40, 32). The pointer is straight up at 0.5, so it crosses (40, 14),
    // and at 1.0 it has turned 135 degrees clockwise to the lower right. The wide tolerance of 40
    // allows for the soft edges of a thin line.
    auto pointerShows = [] (const juce::Image& image, int x, int y) {
        return gui::closeColours (at (image, x, y), od::pink, 40);
    };
    EXPECT_FALSE (pointerShows (low, 40, 14));

    knob.value = 0.5f;
    auto middle = snapshot (backdrop, "knob-half");
    EXPECT_TRUE (pointerShows (middle, 40, 14));

    knob.value = 1.0f;
    auto full = snapshot (backdrop, "knob-full");
    EXPECT_TRUE (pointerShows (full, 40 + 12, 32 + 12));
    // The mirrored point on the left must stay clear, which fixes the direction of the sweep.
    EXPECT_FALSE (pointerShows (full, 40 - 12, 32 + 12));
}

TEST (Controls, ToggleCardSnapshots)
{
    OdToggleCard card;
    card.setup ("ARPEGGIATOR", "OFF", "UP 1/8", od::gold);
    Backdrop backdrop (card, 200, 46);

    // The switch's knob: at its left end when off, its right end when on.
    const int sx = 200 - 51, sy = (46 - 22) / 2;
    auto off = snapshot (backdrop, "card");
    EXPECT_TRUE (gui::closeColours (at (off, sx + 11, sy + 11), juce::Colours::white));
    // The track is translucent and lies on the card's own fill, which lies on the window, so the
    // expected colour takes two overlays in that order.
    EXPECT_TRUE (gui::closeColours (at (off, sx + 27, sy + 11), onWindow (od::ink (0x08)).overlaidWith (od::ink (0x1f)), 4));
    EXPECT_TRUE (gui::closeColours (at (off, 6, 40), onWindow (od::ink (0x08))));

    card.on = true;
    auto on = snapshot (backdrop, "card-on");
    EXPECT_TRUE (gui::closeColours (at (on, sx + 27, sy + 11), juce::Colours::white));
    // With the knob at the right end, its former place shows the track, now in the card's colour.
    EXPECT_TRUE (gui::closeColours (at (on, sx + 8, sy + 11), od::gold, 4));
    EXPECT_TRUE (gui::closeColours (at (on, 6, 40), onWindow (od::gold.withAlpha ((juce::uint8) 0x14))));
}

TEST (Controls, TextButtonSnapshots)
{
    OdTextButton button;
    button.setText ("SAVE PRESET", 13.0f, false);
    Backdrop backdrop (button, 140, 32);
    auto plain = snapshot (backdrop, "textbutton");
    EXPECT_TRUE (gui::closeColours (at (plain, 6, 16), onWindow (od::ink (0x0a))));

    button.accent = od::pink;
    auto accented = snapshot (backdrop, "textbutton-accent");
    // Top edge of a 7 px high mark centred in the 32 px button: 12.5. Cut to 12 and moved down 3,
    // the sample is at row 15, well inside the mark.
    const float cy = (32.0f - 7.0f) / 2.0f;
    EXPECT_TRUE (gui::closeColours (at (accented, 17, (int) cy + 3), od::pink, 6));

    OdTextButton monoButton;
    monoButton.setText ("1/16", 11.0f, true);
    Backdrop monoBackdrop (monoButton, 60, 28);
    // Written for viewing only; the returned image isn't checked.
    snapshot (monoBackdrop, "textbutton-mono");
}

TEST (Controls, GradientButtonSnapshot)
{
    OdGradientButton button;
    button.text = "START BRASKING >";
    button.fontSize = 15.0f;
    Backdrop backdrop (button, 236, 50);
    auto image = snapshot (backdrop, "gradientbutton");

    // Lavender at the top-left, gold at the bottom-right, away from the text.
    EXPECT_TRUE (gui::closeColours (at (image, 12, 6), od::lavender, 20));
    // This point mirrors the first one, 12 px from the right and 6 px from the bottom. Both lie a
    // little inside the gradient's ends, hence the tolerance of 20.
    EXPECT_TRUE (gui::closeColours (at (image, 224, 44), od::gold, 20));
    EXPECT_TRUE (gui::closeColours (at (image, 118, -2), windowColour));   // the glow stays inside the bounds
}

TEST (Controls, SegmentedControlSnapshots)
{
    OdSegControl seg;
    Backdrop backdrop (seg, 200, 32);
    snapshot (backdrop, "segcontrol");
    seg.selected = 1;
    auto second = snapshot (backdrop, "segcontrol-presets");
    // The outline is drawn over the control's fill, so the fill is laid on the window first and
    // the outline's colour on top of that.
    EXPECT_TRUE (gui::closeColours (at (second, 0, 16), onWindow (od::ink (0x0a)).overlaidWith (od::ink (0x0f)), 4));

    OdSegControl three;
    three.items = { "UP", "DOWN", "RANDOM" };
    three.selected = 2;
    Backdrop threeBackdrop (three, 240, 30);
    snapshot (threeBackdrop, "segcontrol-three");
}
