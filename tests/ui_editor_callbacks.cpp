// The window's controls at work: what the host sees of every sidebar control's parameter write and
// gesture, the steppers and knobs, the mode tabs and the two views, the take chip, the preset
// buttons, and the pads played through the engine.
#include "support/EditorRig.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using A = EditorTestAccess;
using Log = std::vector<juce::String>;

namespace
{
// The gestures of one change of a parameter, as the host sees them.
Log withGesture (const juce::String& id, const juce::String& value)
{
    // The order is part of the expectation, because logs are compared whole: withGesture ("key",
    // "6") gives "begin key", "key=6", "end key". A write outside its gesture, or a second write
    // inside it, therefore fails the comparison.
    return { "begin " + id, id + "=" + value, "end " + id };
}

// Chains the logs of a click that touches several parameters. The left side is taken by value, so
// appending to it leaves the caller's log alone, and its entries stay ahead of those of b.
Log operator+ (Log a, const Log& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Components that show only while the orbit view is closed. The pointers are borrowed from the
// editor and are valid only as long as it lives. Nothing here may also stand in orbitView, since
// expectView demands opposite visibility of the two lists.
std::vector<juce::Component*> normalView (SonvexAudioProcessorEditor& e)
{
    std::vector<juce::Component*> set { &A::readout (e), &A::presetButton (e), &A::prevPresetButton (e),
                                        &A::nextPresetButton (e), &A::dragChip (e), &A::melodyKeyboard (e) };
    // The loop needs a reference: the address taken must be that of the editor's own pad, not of a
    // loop copy.
    for (auto& pad : A::pads (e))
        set.push_back (&pad);
    return set;
}

// The counterpart of normalView: components that show only while the orbit view is open.
std::vector<juce::Component*> orbitView (SonvexAudioProcessorEditor& e)
{
    std::vector<juce::Component*> set { &A::orbitCanvas (e), &A::orbitCard (e), &A::addPlanetChip (e),
                                        &A::planetLabel (e), &A::freezeChip (e), &A::removeChip (e), &A::clearChip (e) };
    // The chip rows hold pointers, which go into the list as they are, while the mini pads below
    // are objects whose address is taken.
    for (auto* row : { &A::orbitSpeedChips (e), &A::degreeChips (e), &A::octaveShiftChips (e), &A::velocityChips (e) })
        for (auto* chip : *row)
            set.push_back (chip);
    for (auto& pad : A::miniPads (e))
        set.push_back (&pad);
    return set;
}

// Checks the editor's own flag and then both lists, so a switch that shows one view without hiding
// the other fails. isVisible reads a component's own flag, so this works without a window on
// screen. A component in neither list goes unchecked.
void expectView (SonvexAudioProcessorEditor& e, bool orbit)
{
    EXPECT_EQ (A::orbitView (e), orbit);
    for (auto* child : normalView (e))
        EXPECT_EQ (child->isVisible(), ! orbit) << child->getName();
    for (auto* child : orbitView (e))
        EXPECT_EQ (child->isVisible(), orbit);
    // These three belong to both views and must survive every switch.
    EXPECT_TRUE (A::takeChip (e).isVisible());
    EXPECT_TRUE (A::outputBars (e).isVisible());
    EXPECT_TRUE (A::sidebar (e).isVisible());
}

// A click on one of the mode tabs, laid out 300 wide.
void clickTab (SonvexAudioProcessorEditor& e, int tab)
{
    auto& tabs = A::modeTabs (e);
    // The size has to be set before the click, because the x below assumes tabs 100 wide: tab 0 is
    // hit at 50, tab 1 at 150 and tab 2 at 250.
    tabs.setSize (300, 30);
    gui::click (tabs, { 50.0f + 100.0f * (float) tab, 15.0f });
}

// A click on a stepper's minus (-1) or plus (+1) sign, laid out 120 wide.
void clickStepper (OdStepper& stepper, int delta)
{
    stepper.setSize (120, 30);
    // Only the sign of delta counts. Both points lie 5 pixels in from an end of the 120 wide
    // stepper.
    gui::click (stepper, { delta < 0 ? 5.0f : 115.0f, 15.0f });
}
} // namespace

//==================================================================================================
// Sidebar controls

TEST (EditorCallbacks, EveryControlWritesItsParameterAsTheHostSeesIt)
{
    EditorRig rig;
    auto& e = *rig.editor;

    struct Case
    {
        const char* what;
        std::function<void()> act;
        // The complete host log that act must cause; an empty one means that nothing may reach the
        // host.
        Log seen;
    };

    // The rows share one editor and run in order, so each starts from the state the previous ones
    // left: "latch on" expects the arp to be off, which "arp off again" sees to. A chip's position
    // is not its parameter value either: scale chip 2 writes 4 and chip 6 writes 2. The arp's
    // rate, direction and octave chips write arpOn=1 even when the arp is already on, as the
    // direction row shows.
    const Case cases[] = {
        { "key chip F#", [&] { gui::click (*A::keyChips (e)[6], {}); }, withGesture ("key", "6") },
        { "scale chip Dorian", [&] { gui::click (*A::scaleChips (e)[2], {}); }, withGesture ("scale", "4") },
        { "scale chip Harm Minor", [&] { gui::click (*A::scaleChips (e)[6], {}); }, withGesture ("scale", "2") },
        { "scale list", [&] { A::scaleCombo (e).setSelectedItemIndex (22, juce::sendNotificationSync); },
          withGesture ("scale", "22") },
        { "scale list cleared", [&] { A::scaleCombo (e).setSelectedId (0, juce::sendNotificationSync); }, {} },
        { "Triads", [&] { gui::click (*A::chordTypeChips (e)[0], {}); }, withGesture ("chordType", "0") + Log { "chordNotes=3" } },
        { "7ths", [&] { gui::click (*A::chordTypeChips (e)[1], {}); }, withGesture ("chordType", "0") + Log { "chordNotes=4" } },
        { "Sus4", [&] { gui::click (*A::chordTypeChips (e)[2], {}); }, withGesture ("chordType", "2") + Log { "chordNotes=3" } },
        { "Add9", [&] { gui::click (*A::chordTypeChips (e)[3], {}); }, withGesture ("chordType", "5") + Log { "chordNotes=4" } },
        { "Spread", [&] { gui::click (*A::voicingChips (e)[2], {}); }, withGesture ("voicing", "2") },
        { "scale snap off", [&] { gui::click (A::snapCard (e), {}); }, withGesture ("snapOn", "0") },
        { "scale snap on", [&] { gui::click (A::snapCard (e), {}); }, withGesture ("snapOn", "1") },
        { "arp on", [&] { gui::click (A::arpCard (e), {}); }, withGesture ("arpOn", "1") },
        { "arp off", [&] { gui::click (A::arpCard (e), {}); }, withGesture ("arpOn", "0") },
        { "arp rate 1/32", [&] { gui::click (*A::arpRateChips (e)[3], {}); },
          withGesture ("arpRate", "3") + withGesture ("arpOn", "1") },
        { "arp direction Down", [&] { gui::click (*A::arpDirectionChips (e)[1], {}); },
          withGesture ("arpPattern", "1") + withGesture ("arpOn", "1") },
        { "arp octaves x3", [&] { gui::click (*A::arpOctaveChips (e)[2], {}); },
          Log { "arpOctaves=3" } + withGesture ("arpOn", "1") },
        { "arp off again", [&] { gui::click (A::arpCard (e), {}); }, withGesture ("arpOn", "0") },
        { "latch on turns the arp on", [&] { gui::click (A::latchCard (e), {}); },
          withGesture ("arpLatch", "1") + withGesture ("arpOn", "1") },
        { "latch off leaves the arp", [&] { gui::click (A::latchCard (e), {}); }, withGesture ("arpLatch", "0") },
        { "seq on", [&] { gui::click (A::seqCard (e), {}); }, withGesture ("seqOn", "1") },
        { "pattern list", [&] { A::patternCombo (e).setSelectedItemIndex (5, juce::sendNotificationSync); },
          withGesture ("seqPattern", "5") },
        { "seq rate 1/8", [&] { gui::click (*A::seqRateChips (e)[0], {}); }, withGesture ("seqRate", "0") },
        { "the same chip again", [&] { gui::click (*A::seqRateChips (e)[0], {}); }, withGesture ("seqRate", "0") },
    };

    for (const auto& c : cases)
    {
        c.act();
        // Taking the log also has to empty it, or the entries of one row would turn up in the
        // next.
        EXPECT_EQ (rig.host.take(), c.seen) << c.what;
    }

    // The end state confirms the rows that wrote little: clearing the scale list left 22 in place,
    // and switching the latch off left the arp on.
    EXPECT_EQ (rig.raw ("scale"), 22.0f);
    EXPECT_EQ (rig.raw ("seqPattern"), 5.0f);
    EXPECT_EQ (rig.raw ("arpOn"), 1.0f);
    EXPECT_EQ (rig.raw ("arpLatch"), 0.0f);
}

TEST (EditorCallbacks, SoundCardFlipsThePreviewWithoutAParameter)
{
    EditorRig rig;
    // The starting state is read rather than assumed; two clicks must lead back to it.
    const bool before = rig.processor.previewSynthEnabled.load();
    gui::click (A::soundCard (*rig.editor), {});
    EXPECT_EQ (rig.processor.previewSynthEnabled.load(), ! before);
    gui::click (A::soundCard (*rig.editor), {});
    EXPECT_EQ (rig.processor.previewSynthEnabled.load(), before);
    EXPECT_TRUE (rig.host.take().empty());
}

// The steppers write without a gesture, even an unchanged value. The octave stepper covers 0..3;
// from a host-set octave outside it a step never moves against its own direction.
TEST (EditorCallbacks, SteppersStepWithinTheirRange)
{
    struct Case
    {
        const char* id;
        // The value set beforehand, the sign clicked, and the value the host must then see.
        int start, delta, written;
    };

    // From inside the range a step stops at the ends: 3 + 1 stays 3. From outside, a step towards
    // the range lands on its nearest end: -2 + 1 would be -1 and becomes 0. A step away from it
    // keeps the value: plain clamping would turn -2 - 1 into 0, a move upwards on a minus click,
    // so -2 is expected, and likewise 4 for 4 + 1.
    const Case cases[] = {
        { "inversion", 1, +1, 2 },   { "inversion", 3, +1, 3 },   { "inversion", 0, -1, 0 },
        { "inversion", 2, -1, 1 },   { "chordOctave", 1, -1, 0 }, { "chordOctave", 3, +1, 3 },
        { "chordOctave", 0, -1, 0 }, { "chordOctave", -2, +1, 0 }, { "chordOctave", -2, -1, -2 },
        { "chordOctave", 4, -1, 3 }, { "chordOctave", 4, +1, 4 },
    };

    EditorRig rig;
    for (const auto& c : cases)
    {
        rig.set (c.id, (float) c.start);
        // Throws away whatever setting the start value logged, so that only the click is compared
        // below.
        rig.host.take();

        const bool octave = juce::String (c.id) == "chordOctave";
        clickStepper (octave ? A::octaveStepper (*rig.editor) : A::inversionStepper (*rig.editor), c.delta);

        const auto what = juce::String (c.id) + " " + juce::String (c.start) + (c.delta > 0 ? " +" : " -");
        EXPECT_EQ (rig.host.take(), Log { juce::String (c.id) + "=" + juce::String (c.written) }) << what;
        EXPECT_EQ (rig.raw (c.id), (float) c.written) << what;
    }
}

// A knob writes on every drag step, without a gesture, clamped to 0..1; the parameters move in
// steps of 0.01 and read back snapped.
TEST (EditorCallbacks, KnobsWriteTheirAmountWhileDragged)
{
    EditorRig rig;
    auto& strum = A::strumKnob (*rig.editor);
    auto& human = A::humanizeKnob (*rig.editor);

    // Upwards raises the value by 0.01 a pixel: from y 200 to 180 is 20 pixels, giving 0.2, and to
    // 167 is 33 pixels, giving 0.33. Both moves must be logged, not just the last.
    gui::drag (strum, { 20.0f, 200.0f }, { { 20.0f, 180.0f }, { 20.0f, 167.0f } });
    EXPECT_EQ (rig.host.take(), (Log { "strumRate=0.2", "strumRate=0.33" }));
    EXPECT_FLOAT_EQ (rig.raw ("strumRate"), 0.33f);

    // 180 pixels up would be 1.8 and stops at 1; the 380 pixels down that follow would pass 0 and
    // stop there.
    gui::drag (human, { 20.0f, 200.0f }, { { 20.0f, 20.0f } });
    EXPECT_EQ (rig.host.take(), Log { "humanize=1" });
    gui::drag (human, { 20.0f, 20.0f }, { { 20.0f, 400.0f } });
    EXPECT_EQ (rig.host.take(), Log { "humanize=0" });

    struct Case
    {
        float v, read;
    };
    // Calling onChange directly skips the mouse handling, so values between the steps and beyond
    // the range reach the callback: 0.337 reads back as 0.34, and 1.5 as 1.
    for (const auto c : { Case { 0.337f, 0.34f }, Case { 0.001f, 0.0f }, Case { 1.5f, 1.0f }, Case { -0.2f, 0.0f } })
    {
        human.onChange (c.v);
        EXPECT_FLOAT_EQ (rig.raw ("humanize"), c.read) << c.v;
    }
    // One write for each call, including 0.001, which snaps to the 0 that was already there.
    EXPECT_EQ (rig.host.take().size(), 4u);
}

//==================================================================================================
// Mode tabs

TEST (EditorCallbacks, ModeTabsSwitchModesAndViews)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.set ("mode", 0.0f);
    rig.host.take();

    // Planets committed elsewhere show as soon as the orbit view opens.
    auto planets = rig.processor.planets;
    planets[4].active = true;
    planets[4].degree = 5;
    rig.processor.commitPlanets (planets);

    clickTab (e, 2);
    expectView (e, true);
    EXPECT_TRUE (rig.host.take().empty()) << "the orbit is a view, not a mode";
    EXPECT_EQ (rig.raw ("mode"), 0.0f);
    // No tick runs between the click and these checks, so the click itself must bring the planets
    // over, together with the version the processor holds at that moment.
    EXPECT_EQ (A::orbitCanvas (e).planets, planets);
    EXPECT_EQ (A::orbitCanvas (e).lastVersion, rig.processor.planetsVersion.load());
    gui::writeSnapshot (e, "editor-callbacks-orbit-view");

    clickTab (e, 0);
    expectView (e, false);
    // The mode was 0 throughout the orbit view, yet leaving it writes the value again with a full
    // gesture.
    EXPECT_EQ (rig.host.take(), withGesture ("mode", "0"));
    EXPECT_EQ (A::presetsModal (e), nullptr);

    clickTab (e, 1);
    expectView (e, false);
    EXPECT_EQ (rig.host.take(), withGesture ("mode", "1"));
    // An assertion rather than an expectation, because the next lines dereference the browser.
    ASSERT_NE (A::presetsModal (e), nullptr);
    // A borrowed pointer, kept to compare identity: the later clicks must leave this same object
    // in place rather than build another.
    const auto* browser = A::presetsModal (e).get();
    EXPECT_TRUE (browser->isVisible());
    EXPECT_TRUE (A::isTopmost (e, *browser));
    gui::writeSnapshot (e, "editor-callbacks-presets-tab");

    // Every click runs in full, also on the tab already showing; one browser stays open.
    clickTab (e, 1);
    EXPECT_EQ (rig.host.take(), withGesture ("mode", "1"));
    EXPECT_EQ (A::presetsModal (e).get(), browser);

    // Two clicks show that the orbit tab does not toggle: the second one leaves the view open.
    clickTab (e, 2);
    clickTab (e, 2);
    expectView (e, true);
    EXPECT_EQ (A::presetsModal (e).get(), browser) << "open panels are left alone";
    EXPECT_TRUE (rig.host.take().empty());
}

//==================================================================================================
// Header

TEST (EditorCallbacks, PresetArrowsStepThroughTheBank)
{
    EditorRig rig;
    // Starts with room on both sides, so the clicks go 3, 4, 3, 2 without meeting an end of the
    // bank, and the bank index must stay put.
    rig.processor.loadFactoryPreset (1, 3);

    gui::click (A::nextPresetButton (*rig.editor), {});
    EXPECT_EQ (rig.processor.presetIndex.load(), 4);
    gui::click (A::prevPresetButton (*rig.editor), {});
    gui::click (A::prevPresetButton (*rig.editor), {});
    EXPECT_EQ (rig.processor.presetIndex.load(), 2);
    EXPECT_EQ (rig.processor.bankIndex.load(), 1);
}

TEST (EditorCallbacks, TakeChipStartsAndStopsATake)
{
    EditorRig rig;
    auto& p = rig.processor;
    auto& chip = A::takeChip (*rig.editor);

    gui::click (chip, {});
    EXPECT_TRUE (p.takeRecording.load());
    // No block has run since the click, so the request is still pending for the engine.
    EXPECT_TRUE (p.takeResetRequest.load());
    EXPECT_EQ (p.takeEventCount.load(), 0);
    EXPECT_TRUE (chip.isRefreshTimerRunning());
    EXPECT_EQ (rig.status(), "RECORDING: PLAY, THEN CLICK AGAIN TO STOP");
    EXPECT_EQ (rig.statusMsLeft(), 2500);

    rig.engine.noteOn (rig.engine.now() + 10, 40);
    rig.engine.noteOff (rig.engine.now() + 100, 40);
    // The note-on and the note-off count as one event each, hence 2.
    rig.engine.runBlocks (2);
    EXPECT_EQ (chip.getEventCount(), 2);

    // Stopping keeps the events for the drag and says nothing.
    rig.now += 5000;
    gui::click (chip, {});
    EXPECT_FALSE (p.takeRecording.load());
    EXPECT_FALSE (chip.isRefreshTimerRunning());
    EXPECT_EQ (p.takeEventCount.load(), 2);
    // The clock moved on 5000 ms before this click, well past the 2500 ms of the first message.
    // Time left here could only come from a new message set by stopping.
    EXPECT_LE (rig.statusMsLeft(), 0);

    // The next take starts from nothing.
    gui::click (chip, {});
    EXPECT_EQ (p.takeEventCount.load(), 0);
    EXPECT_EQ (rig.statusMsLeft(), 2500);
    gui::click (chip, {});

    // Storing the count directly reaches the limit without playing that many events. One below the
    // capacity must not yet count as full.
    p.takeEventCount.store (SonvexAudioProcessor::TAKE_CAPACITY - 1);
    EXPECT_FALSE (chip.isFull());
    p.takeEventCount.store (SonvexAudioProcessor::TAKE_CAPACITY);
    EXPECT_TRUE (chip.isFull());
}

//==================================================================================================
// Pads

// A pad queues its trigger note like a played key; its release ends exactly that note, even after
// the mode changed while it was held. Pad i and mini pad i share one held note.
TEST (EditorCallbacks, PadsPlayTheirChordsThroughTheEngine)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& engine = rig.engine;
    rig.set ("mode", 1.0f);
    // The chord comes from the processor instead of being written out here, so the test does not
    // depend on which preset is loaded.
    const auto chord = rig.processor.getSlotNotes (3);
    ASSERT_FALSE (chord.empty());

    auto& pad = A::pads (e)[3];
    pad.setSize (120, 120);
    gui::mouseDown (pad, { 60.0f, 80.0f });
    // The entry records the trigger note, not the notes of the chord it sounds; -1 means that
    // nothing is held.
    EXPECT_EQ (A::heldPadNote (e)[3], 53);
    // The press only queues the note, so nothing sounds until a block has run.
    engine.runBlock();
    EXPECT_EQ (sorted (notesOf (engine.noteOns())), chord);

    gui::mouseUp (pad, { 60.0f, 80.0f }, { 60.0f, 80.0f });
    EXPECT_EQ (A::heldPadNote (e)[3], -1);
    engine.runBlock();
    EXPECT_TRUE (engine.soundingNotes().empty());
    // The output has not been cleared since the press, so this count covers the release too and
    // would reveal a chord struck twice.
    EXPECT_EQ (engine.noteOns().size(), chord.size()) << "one press, one chord";

    // The mini pad uses the same entry; a mode change while held does not strand the note.
    engine.clearOutput();
    auto& mini = A::miniPads (e)[3];
    gui::mouseDown (mini, {});
    EXPECT_EQ (A::heldPadNote (e)[3], 53);
    engine.runBlock();
    EXPECT_FALSE (engine.soundingNotes().empty());
    // The mode changes between press and release, so the release has to end the note recorded at
    // the press, not one worked out afresh for the new mode.
    rig.set ("mode", 0.0f);
    gui::mouseUp (mini, {}, {});
    engine.runBlock();
    EXPECT_TRUE (engine.soundingNotes().empty());

    // A release without a press sends nothing.
    engine.clearOutput();
    A::pads (e)[5].onRelease();
    engine.runBlock();
    EXPECT_TRUE (engine.output.empty());

    // Live Scale: the degree's trigger note (E in C major for pad 2).
    A::pads (e)[2].onPress();
    // The mode is still 0 from the change above. Press and release are both queued before the next
    // block, and even then no note may be left sounding.
    EXPECT_EQ (A::heldPadNote (e)[2], 52);
    A::pads (e)[2].onRelease();
    engine.runBlock();
    EXPECT_TRUE (engine.soundingNotes().empty());
}

TEST (EditorCallbacks, PadEditOpensTheChordEditorOnlyForPresets)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& pad = A::pads (e)[4];
    pad.setSize (120, 120);

    rig.set ("mode", 0.0f);
    // In Live Scale the edit click is refused with a message only: no editor is built and no slots
    // are stashed for undo.
    gui::click (pad, { 60.0f, 80.0f }, gui::rightButton);
    EXPECT_EQ (rig.status(), "SWITCH TO PRESETS TO EDIT PADS");
    EXPECT_EQ (rig.statusMsLeft(), 2500);
    EXPECT_EQ (A::chordEditor (e), nullptr);
    EXPECT_FALSE (rig.processor.stashedSlots.present);
    EXPECT_EQ (A::heldPadNote (e)[4], -1) << "an edit click plays nothing";

    rig.set ("mode", 1.0f);
    // Copied before the click, so the comparison at the end proves that the stash holds the slots
    // as they were when the editor opened.
    const auto slotsBefore = rig.processor.slots;
    gui::click (pad, { 60.0f, 80.0f }, gui::rightButton);
    ASSERT_NE (A::chordEditor (e), nullptr);
    EXPECT_EQ (A::chordEditor (e)->slot, 4);
    EXPECT_TRUE (rig.processor.stashedSlots.present);
    EXPECT_EQ (rig.processor.stashedSlots.chords, slotsBefore);
}
