// The sync timer, one tick at a time: what the widgets show for the processor's parameters and
// what the audio thread publishes, that an idle tick repaints nothing, the status line's expiry on
// a replaced clock, and the first-run overlay giving way to a host restore.
#include "support/EditorTestAccess.h"
#include "support/EngineHarness.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using A = EditorTestAccess;

namespace
{
// The tests compare the whole header text with these two strings. C2 B7 is the UTF-8 middle dot,
// and the space after it also ends the hex escape.
const juce::String snapOnHint = od::utf8 ("SNAP ON \xC2\xB7 no wrong notes");
const juce::String snapOffHint = od::utf8 ("SNAP OFF \xC2\xB7 free play");

// Each test gets a new fixture and so a new processor with default parameters. The editor is not
// opened by the fixture, so a test can change parameters first and see what a window opened
// afterwards shows.
struct SyncTest : ::testing::Test
{
    SonvexAudioProcessor& processor() { return harness.processor; }

    // May be called again in one test. The new editor is built before the assignment destroys the
    // old one, so both exist for a moment, and references taken from the old one are dead
    // afterwards.
    SonvexAudioProcessorEditor& openEditor()
    {
        editor = std::make_unique<SonvexAudioProcessorEditor> (harness.processor);
        // The lambda reads the fixture's counter at each call, so a test moves time just by
        // assigning to now. The clock goes in after construction, so the constructor itself does
        // not see it.
        A::setClock (*editor, [this] { return now; });
        return *editor;
    }

    // Takes the value in the parameter's own units, such as 7 for the key of G, not the 0 to 1
    // range a host uses.
    void setParam (const char* id, float plainValue) { harness.setParam (id, plainValue); }

    // Presses and releases pad i through the engine, as the pad's callbacks do.
    void playPad (int pad)
    {
        // Looked up once, so that the release carries the same note number as the press.
        const int trigger = harness.processor.getPadTriggerNote (pad);
        harness.processor.injectNoteOn (trigger, 0.8f);
        // The press gets a block of its own before the release is injected. What the block
        // publishes about the chord is then there for the test's next tick.
        harness.runBlock();
        harness.processor.injectNoteOff (trigger);
        harness.runBlock();
    }

    // Declared before the editor, so it is destroyed after it: the editor refers to the harness's
    // processor for as long as it lives.
    EngineHarness harness;
    // Unsigned 32-bit milliseconds, so sums on it wrap past 0 as the real counter does.
    juce::uint32 now = 1000;
    std::unique_ptr<SonvexAudioProcessorEditor> editor;
};

// One flag per chip in list order. Comparing the whole vector checks the number of chips too: { 1,
// 0, 0 } means exactly three, with the first selected.
std::vector<bool> selectedFlags (juce::OwnedArray<OdChip>& chips)
{
    std::vector<bool> flags;
    for (auto* chip : chips)
        flags.push_back (chip->selected);
    return flags;
}

// Full opacity can be compared exactly with 1.0f. Dimmed chips need a tolerance, because JUCE
// keeps alpha in 8 bits: 0.45 becomes 115 / 255, which reads back as about 0.451.
std::vector<float> alphas (juce::OwnedArray<OdChip>& chips)
{
    std::vector<float> values;
    for (auto* chip : chips)
        values.push_back (chip->getAlpha());
    return values;
}

// Counts the repaints of the window and of every component inside it, visible or not.
struct RepaintCounters
{
    explicit RepaintCounters (juce::Component& root)
    {
        watch (root);
        reset();   // a counter makes its component visible, which repaints the parent
    }

    // Sets the counts back to zero but keeps watching the same components.
    void reset()
    {
        for (auto& counter : counters)
            counter->reset();
    }

    // The sum over the whole tree. The tests ask just whether it is zero, since how many repaints
    // one change causes is not fixed here.
    int total() const
    {
        int sum = 0;
        for (const auto& counter : counters)
            sum += counter->count();
        return sum;
    }

    // Walks the tree depth first, adding a counter for the component before those of its children.
    // Components added to the window later are not watched.
    void watch (juce::Component& component)
    {
        counters.push_back (std::make_unique<gui::RepaintCounter> (component));
        for (auto* child : component.getChildren())
            watch (*child);
    }

    // Held by pointer so that a counter stays at its address while the vector grows during the
    // walk.
    std::vector<std::unique_ptr<gui::RepaintCounter>> counters;
};
} // namespace

TEST_F (SyncTest, AFreshProcessorShowsItsDefaults)
{
    // No parameter is touched before this, so what follows is the state of a new instance after a
    // single tick.
    auto& e = openEditor();
    A::tick (e);

    EXPECT_EQ (A::presetButton (e).text, "Dusty Keys");

    struct PadRow
    {
        const char* name;
        const char* roman;
        const char* notes;
    };
    // The roman label gives the degree and the kind of seventh but not the ninth: Cmaj9 is Imaj7
    // and Dm9 is ii7. Bb lies a semitone below the seventh degree of C major, hence bVII.
    const PadRow pads[] {
        { "Cmaj9", "Imaj7", "C E G B D" }, { "Dm9", "ii7", "D F A C E" },   { "Em7", "iii7", "E G B D" },
        { "Fmaj9", "IVmaj7", "F A C E G" }, { "G9", "V7", "G B D F A" },     { "Am9", "vi7", "A C E G B" },
        { "Bbmaj7", "bVIImaj7", "Bb D F A" },
    };
    for (int i = 0; i < 7; ++i)
    {
        const auto& pad = A::pads (e)[(size_t) i];
        // Pads are numbered from 1 with a leading zero, so index 0 shows "01" and index 6 shows
        // "07".
        EXPECT_EQ (pad.number, "0" + juce::String (i + 1));
        EXPECT_EQ (pad.chordName, pads[i].name) << "pad " << i;
        EXPECT_EQ (pad.romanLabel, pads[i].roman) << "pad " << i;
        EXPECT_EQ (pad.notesText, pads[i].notes) << "pad " << i;
        EXPECT_EQ (pad.colour, od::PAD_COLOURS[i]);
        EXPECT_TRUE (pad.editable);   // Chord Presets
        EXPECT_FALSE (pad.lit);
        // The mini pads carry the same chord names as the large ones and must stay in step with
        // them.
        EXPECT_EQ (A::miniPads (e)[(size_t) i].label, pads[i].name);
    }

    // Nothing played yet: the readout keeps its invitation.
    auto& readout = A::readout (e);
    EXPECT_EQ (readout.keyScale, "C Major");
    EXPECT_EQ (readout.subtitle, "press a pad");
    EXPECT_FALSE (readout.hasChord);
    EXPECT_TRUE (readout.ripples.empty());

    // Twelve chips, one per semitone from C, so the index of the selected chip is the key
    // parameter's value.
    EXPECT_EQ (selectedFlags (A::keyChips (e)), std::vector<bool> ({ 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (selectedFlags (A::scaleChips (e)), std::vector<bool> ({ 1, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (selectedFlags (A::chordTypeChips (e)), std::vector<bool> ({ 0, 1, 0, 0 }));   // 7ths
    EXPECT_EQ (selectedFlags (A::voicingChips (e)), std::vector<bool> ({ 1, 0, 0 }));
    // The scale shows in two places, the chips above and this box, and both must agree.
    EXPECT_EQ (A::scaleCombo (e).getSelectedItemIndex(), 0);
    EXPECT_EQ (A::patternCombo (e).getSelectedItemIndex(), 0);
    EXPECT_EQ (A::inversionStepper (e).text, "0");
    EXPECT_EQ (A::octaveStepper (e).text, "0");
    EXPECT_TRUE (A::snapCard (e).on);
    EXPECT_FALSE (A::soundCard (e).on);
    EXPECT_EQ (A::modeTabs (e).selected, 1);
    // Bit n stands for the note n semitones above C. Bits 0, 2, 4, 5, 7, 9 and 11 add up to 1 + 4
    // + 16 + 32 + 128 + 512 + 2048 = 2741, which is 0x0AB5.
    EXPECT_EQ (A::melodyKeyboard (e).scaleMask, 0x0AB5);   // C D E F G A B

    // Arpeggiator and sequencer off: nothing selected, dimmed.
    EXPECT_EQ (selectedFlags (A::arpRateChips (e)), std::vector<bool> ({ 0, 0, 0, 0 }));
    // The lists are taken by pointer because a juce::OwnedArray cannot be copied into the
    // initializer list.
    for (auto* list : { &A::arpRateChips (e), &A::arpDirectionChips (e), &A::arpOctaveChips (e), &A::seqRateChips (e) })
        for (auto* chip : *list)
            EXPECT_NEAR (chip->getAlpha(), 0.45f, 0.01f) << chip->text;
    EXPECT_NEAR (A::latchCard (e).getAlpha(), 0.45f, 0.01f);
    EXPECT_EQ (A::arpInfoLabel (e).getText(), "tap to enable");
    EXPECT_NEAR (A::patternCombo (e).getAlpha(), 0.45f, 0.01f);
    EXPECT_EQ (selectedFlags (A::seqRateChips (e)), std::vector<bool> ({ 0, 0 }));

    EXPECT_EQ (A::headerText (e), snapOnHint);
}

TEST_F (SyncTest, ParameterChangesReachTheirWidgets)
{
    auto& e = openEditor();
    // This tick shows the defaults first, so the checks below prove that an open window changes,
    // not just that it opens correctly.
    A::tick (e);

    setParam (ParamIDs::key, 1.0f);
    setParam (ParamIDs::voicing, 2.0f);
    setParam (ParamIDs::chordType, 2.0f);
    setParam (ParamIDs::chordNotes, 3.0f);
    setParam (ParamIDs::inversion, 2.0f);
    setParam (ParamIDs::strumRate, 0.5f);
    setParam (ParamIDs::arpOn, 1.0f);
    setParam (ParamIDs::arpRate, 3.0f);
    setParam (ParamIDs::arpPattern, 2.0f);
    setParam (ParamIDs::arpOctaves, 3.0f);
    setParam (ParamIDs::arpLatch, 1.0f);
    setParam (ParamIDs::seqOn, 1.0f);
    setParam (ParamIDs::seqPattern, 5.0f);
    setParam (ParamIDs::seqRate, 0.0f);
    setParam (ParamIDs::mode, MODE_LIVE_SCALE);
    setParam (ParamIDs::snapOn, 0.0f);
    // A plain member of the processor, not a parameter, so no parameter change announces it. The
    // tick has to read it for the sound card to turn on.
    processor().previewSynthEnabled = true;
    A::tick (e);

    EXPECT_EQ (A::readout (e).keyScale, "Db Major");
    EXPECT_TRUE (A::keyChips (e)[1]->selected);
    EXPECT_FALSE (A::keyChips (e)[0]->selected);
    EXPECT_EQ (selectedFlags (A::voicingChips (e)), std::vector<bool> ({ 0, 0, 1 }));
    EXPECT_EQ (selectedFlags (A::chordTypeChips (e)), std::vector<bool> ({ 0, 0, 1, 0 }));   // Sus4
    EXPECT_EQ (A::inversionStepper (e).text, "2");
    EXPECT_NEAR (A::strumKnob (e).value, 0.5f, 0.001f);
    EXPECT_TRUE (A::soundCard (e).on);
    EXPECT_FALSE (A::snapCard (e).on);
    EXPECT_EQ (A::melodyKeyboard (e).scaleMask, 0x0FFF);   // free play: every key
    EXPECT_EQ (A::modeTabs (e).selected, 0);

    EXPECT_EQ (selectedFlags (A::arpRateChips (e)), std::vector<bool> ({ 0, 0, 0, 1 }));
    EXPECT_EQ (selectedFlags (A::arpDirectionChips (e)), std::vector<bool> ({ 0, 0, 1, 0 }));
    // The octave parameter counts from 1, so 3 selects the chip at index 2. The rate and pattern
    // parameters are indices themselves: a rate of 3 selects index 3.
    EXPECT_EQ (selectedFlags (A::arpOctaveChips (e)), std::vector<bool> ({ 0, 0, 1 }));
    // Round brackets make four elements of 1.0f. Braces would make a vector of the two values 4
    // and 1.
    EXPECT_EQ (alphas (A::arpDirectionChips (e)), std::vector<float> (4, 1.0f));
    EXPECT_TRUE (A::latchCard (e).on);
    EXPECT_EQ (A::latchCard (e).getAlpha(), 1.0f);
    EXPECT_EQ (A::arpInfoLabel (e).getText(), "ON");
    EXPECT_EQ (A::patternCombo (e).getSelectedItemIndex(), 5);
    EXPECT_EQ (selectedFlags (A::seqRateChips (e)), std::vector<bool> ({ 1, 0 }));
    EXPECT_EQ (A::patternCombo (e).getAlpha(), 1.0f);

    // Live Scale: the pads show the key's degree chords, spelled for Db, and cannot be edited.
    EXPECT_FALSE (A::pads (e)[0].editable);
    EXPECT_TRUE (A::pads (e)[0].chordName.startsWith ("Db")) << A::pads (e)[0].chordName;
    EXPECT_EQ (A::headerText (e), snapOffHint);

    // The latch shows off while the arpeggiator is off, whatever the latch parameter holds.
    setParam (ParamIDs::arpOn, 0.0f);
    A::tick (e);
    EXPECT_FALSE (A::latchCard (e).on);
    // The octave parameter still holds 3 here. A section that is off hides its selection without
    // changing the stored value.
    EXPECT_EQ (selectedFlags (A::arpOctaveChips (e)), std::vector<bool> ({ 0, 0, 0 }));
}

// A pick in a combo box's menu tells the editor a message later (the box notifies asynchronously):
// a tick in between must not put the old choice back, or the pick is lost. A change of the
// parameter after the pick still moves the box.
TEST_F (SyncTest, APickInAComboBoxSurvivesATickBeforeItsChangeMessage)
{
    auto& e = openEditor();
    A::tick (e);

    struct Case
    {
        const char* paramId;
        // A reference, so each case acts on the editor's own box.
        juce::ComboBox& box;
        int picked, changedByHost;
    };
    // The host's value differs from the pick in both cases, so the last check cannot pass on a box
    // that merely stayed where it was.
    const Case cases[] = { { ParamIDs::scale, A::scaleCombo (e), 22, 3 }, { ParamIDs::seqPattern, A::patternCombo (e), 5, 2 } };

    for (const auto& c : cases)
    {
        // With no notification argument JUCE sends the change asynchronously. The box already
        // shows the pick while the parameter still has its old value.
        c.box.setSelectedItemIndex (c.picked);   // as the menu's result does
        A::tick (e);
        // Delivers the pending change message, which is what carries the pick to the parameter.
        gui::pumpMessages();
        // Were the pick lost by now, this tick would set the box back to the parameter's old
        // value.
        A::tick (e);
        EXPECT_EQ (juce::roundToInt (processor().parameterTree.getRawParameterValue (c.paramId)->load()), c.picked) << c.paramId;
        EXPECT_EQ (c.box.getSelectedItemIndex(), c.picked) << c.paramId;

        setParam (c.paramId, (float) c.changedByHost);
        A::tick (e);
        EXPECT_EQ (c.box.getSelectedItemIndex(), c.changedByHost) << c.paramId;
    }
}

TEST_F (SyncTest, KeysAreSpelledForTheirScale)
{
    struct Case
    {
        int key, scale;
        const char* keyScale;
    };
    // The same key number can be spelled in different ways: 1 is Db in major, while 3 is D# in
    // minor. The scale's name follows the key.
    const Case cases[] {
        { 1, 0, "Db Major" },  { 10, 1, "Bb Minor" }, { 6, 1, "F# Minor" },      { 3, 1, "D# Minor" },
        { 6, 0, "F# Major" },  { 0, 2, "C Harm Minor" }, { 2, 3, "D Jazz / Smooth (Melodic Minor)" }, { 9, 4, "A Dorian" },
    };

    auto& e = openEditor();
    // One editor serves all the cases, so each also checks the change from the key and scale
    // before it.
    for (const auto& c : cases)
    {
        setParam (ParamIDs::key, (float) c.key);
        setParam (ParamIDs::scale, (float) c.scale);
        A::tick (e);
        EXPECT_EQ (A::readout (e).keyScale, c.keyScale) << "key " << c.key << ", scale " << c.scale;
    }
}

TEST_F (SyncTest, TheOctaveStepperShowsTheOffsetFromTheDefaultOctave)
{
    // The text is the parameter less 1, with a plus sign for values above zero: -4 gives "-5", 1
    // gives "0" and 3 gives "+2".
    const std::pair<int, const char*> cases[] { { -4, "-5" }, { 0, "-1" }, { 1, "0" }, { 2, "+1" }, { 3, "+2" } };

    auto& e = openEditor();
    for (const auto& [chordOctave, text] : cases)
    {
        setParam (ParamIDs::chordOctave, (float) chordOctave);
        A::tick (e);
        EXPECT_EQ (A::octaveStepper (e).text, text) << "chordOctave " << chordOctave;
    }
}

TEST_F (SyncTest, AChordPlayedShowsOnceWithOneRipple)
{
    auto& e = openEditor();
    A::tick (e);
    auto& readout = A::readout (e);

    playPad (2);
    A::tick (e);
    EXPECT_TRUE (readout.hasChord);
    EXPECT_EQ (readout.chordName, "Em7");
    EXPECT_EQ (readout.subtitle, "iii7");
    EXPECT_EQ (readout.noteNames, juce::StringArray ({ "E", "G", "B", "D" }));
    EXPECT_EQ (readout.accent, od::PAD_COLOURS[2]);
    // Stops the test if there is no ripple, since the next line reads the first one.
    ASSERT_EQ (readout.ripples.size(), 1u);
    EXPECT_EQ (readout.ripples[0].colour, od::PAD_COLOURS[2]);
    EXPECT_EQ (A::orbitCanvas (e).centreLabel, "Em7");
    EXPECT_EQ (A::outputBars (e).accent, od::PAD_COLOURS[2]);

    // The same pad again, or more ticks: no new ripple.
    A::tick (e);
    playPad (2);
    A::tick (e);
    EXPECT_EQ (readout.ripples.size(), 1u);

    playPad (5);
    A::tick (e);
    EXPECT_EQ (readout.chordName, "Am9");
    // The ripple of the first chord is still in the list, so the count grows by one for the new
    // chord.
    EXPECT_EQ (readout.ripples.size(), 2u);

    // Switching scale while a chord is on record shows it again.
    setParam (ParamIDs::scale, 1.0f);
    A::tick (e);
    // No note was played here. The scale change alone made the readout show the chord again, with
    // a ripple of its own.
    EXPECT_EQ (readout.ripples.size(), 3u);
}

// Switching mode re-shows the chord on record; the pad now holds another chord, so the notes name
// themselves instead of taking the pad's name.
TEST_F (SyncTest, AChordReShownAfterAModeSwitchKeepsItsOwnName)
{
    // Set before the window opens, so the pad played below sounds the scale's chord, Cmaj7, and
    // not the preset's Cmaj9.
    setParam (ParamIDs::mode, MODE_LIVE_SCALE);
    auto& e = openEditor();
    auto& readout = A::readout (e);

    playPad (0);
    A::tick (e);
    EXPECT_EQ (readout.chordName, "Cmaj7");
    EXPECT_EQ (readout.subtitle, "Imaj7");

    setParam (ParamIDs::mode, MODE_CHORD_PRESETS);   // pad 1 of the preset is Cmaj9
    A::tick (e);
    // One ripple for the chord when it was played and one for showing it again after the switch.
    EXPECT_EQ (readout.ripples.size(), 2u);
    EXPECT_EQ (readout.chordName, "Cmaj7");
    // The roman numeral belonged to the pad's former chord, so it is left out rather than taken
    // from the chord the pad holds now.
    EXPECT_TRUE (readout.subtitle.isEmpty());
    EXPECT_EQ (readout.noteNames, juce::StringArray ({ "C", "E", "G", "B" }));
}

TEST_F (SyncTest, ManyChordsKeepAtMostFourteenRipples)
{
    auto& e = openEditor();
    for (int i = 0; i < 20; ++i)
    {
        // Going round the seven pads makes each chord differ from the one before. Repeating one
        // pad would add no ripples and never reach the limit.
        playPad (i % 7);
        A::tick (e);
        // Checked after each chord, so the list may not pass the limit even for one tick.
        EXPECT_LE (A::readout (e).ripples.size(), 14u);
        EXPECT_LE (A::readout (e).energy, 1.4f);
    }
    // Twenty chords were shown, so a count of exactly 14 means the limit was reached and held.
    EXPECT_EQ (A::readout (e).ripples.size(), 14u);
}

TEST_F (SyncTest, AChordWithoutASlotIsNamedFromItsNotes)
{
    // Live Scale in C bebop dominant: its eighth degree (B) has no pad, so no slot.
    setParam (ParamIDs::mode, MODE_LIVE_SCALE);
    setParam (ParamIDs::scale, 11.0f);
    auto& e = openEditor();

    // With 60 as C, note 59 is the B just below it, the degree this test needs.
    harness.noteOn (harness.now(), 59);
    harness.runBlock();
    // The rest of the test means something only if the engine reported no slot. With a slot, the
    // name could come from the pad.
    ASSERT_EQ (processor().lastSlotIndex.load(), -1);
    A::tick (e);

    auto& readout = A::readout (e);
    EXPECT_TRUE (readout.hasChord);
    EXPECT_TRUE (readout.chordName.startsWith ("B")) << readout.chordName;
    EXPECT_TRUE (readout.subtitle.isEmpty());
    // With no pad to take a colour from, the readout and the output bars both fall back to the
    // first pad's.
    EXPECT_EQ (readout.accent, od::PAD_COLOURS[0]);
    EXPECT_EQ (A::outputBars (e).accent, od::PAD_COLOURS[0]);
    // An index past the end of a juce::StringArray gives an empty string, so an empty list fails
    // this check instead of crashing.
    EXPECT_EQ (readout.noteNames[0], "B");
}

TEST_F (SyncTest, APadWithoutNotesShowsADash)
{
    // The first chord stays as constructed, with no name and no notes. The loop starts at 1 to
    // leave it so.
    std::vector<Presets::Chord> chords (7);
    for (int i = 1; i < 7; ++i)
        chords[(size_t) i] = { "C", { 48, 52, 55 } };
    processor().setSlots (chords.data(), 7, "Sparse", true);

    auto& e = openEditor();
    A::tick (e);
    // The three bytes are the UTF-8 form of the dash. The pad and its mini pad both show it in
    // place of a name.
    EXPECT_EQ (A::pads (e)[0].chordName, od::utf8 ("\xE2\x80\x94"));
    EXPECT_TRUE (A::pads (e)[0].notesText.isEmpty());
    EXPECT_EQ (A::miniPads (e)[0].label, od::utf8 ("\xE2\x80\x94"));
    EXPECT_EQ (A::pads (e)[1].notesText, "C E G");
}

TEST_F (SyncTest, ATickWithNothingChangedRepaintsNothing)
{
    auto& e = openEditor();
    // Leaves a chord and its ripple on the readout, so the idle ticks are tested on a window that
    // has something to show.
    playPad (3);
    A::tick (e);

    // Created after the tick that showed the chord, so those repaints are not counted.
    RepaintCounters counters (e);
    A::tick (e);
    EXPECT_EQ (counters.total(), 0);

    // A change repaints: the window (through the pad) hears it.
    setParam (ParamIDs::key, 4.0f);
    A::tick (e);
    EXPECT_GT (counters.total(), 0);
    counters.reset();
    A::tick (e);
    EXPECT_EQ (counters.total(), 0);
}

TEST_F (SyncTest, TheStatusMessageShowsUntilItsExpiryAcrossACounterWrap)
{
    // Started well inside the counter's range, and 1 s before it wraps round to 0.
    for (const juce::uint32 start : { 5000u, 0xFFFFFC18u })
    {
        // Set before the window opens, so its first tick already runs at the start time.
        now = start;
        auto& e = openEditor();
        A::tick (e);
        gui::RepaintCounter windowRepaints (e);

        A::statusText (e) = "Saved";
        // For the second start this is 0xFFFFFC18 + 2500 = 1500 after the wrap. The expiry is then
        // a smaller number than the current time, and a plain comparison would end the message at
        // once.
        A::statusExpiryMs (e) = start + 2500;   // wraps past 0 for the second start
        A::tick (e);
        EXPECT_EQ (A::headerText (e), "Saved") << start;
        EXPECT_EQ (windowRepaints.count(), 1) << start;

        // The last millisecond at which the message may still show.
        now = start + 2499;
        A::tick (e);
        EXPECT_EQ (A::headerText (e), "Saved") << start;

        windowRepaints.reset();
        // The message ends at the expiry itself, not one millisecond after it.
        now = start + 2500;
        A::tick (e);
        EXPECT_EQ (A::headerText (e), snapOnHint) << start;
        // One repaint for the return to the hint, as there was one for the message appearing.
        EXPECT_EQ (windowRepaints.count(), 1) << start;

        // Long after, the counter comes round to the old expiry again: the message stays gone.
        for (const juce::uint32 later : { start + 0x80000000u, start + 0xFFFFF000u, start + 2000u })
        {
            // The second time is 4096 ms before the start and the third is 500 ms before the old
            // expiry. Judged by time difference alone the message would count as current again, so
            // its end has to be remembered.
            now = later;
            A::tick (e);
            EXPECT_EQ (A::headerText (e), snapOnHint) << start << " at " << later;
        }
    }
}

TEST_F (SyncTest, AnEmptyMessageNeverShows)
{
    auto& e = openEditor();
    A::statusText (e) = {};
    // The expiry lies well ahead, so it is the empty text and not the time that keeps the hint in
    // place.
    A::statusExpiryMs (e) = now + 3000;
    A::tick (e);
    EXPECT_EQ (A::headerText (e), snapOnHint);
}

TEST_F (SyncTest, TheHeaderIsLeftAloneInTheOrbitView)
{
    auto& e = openEditor();
    A::tick (e);
    // Calls the tab's handler directly, as choosing the third tab would. No mode parameter is set
    // here.
    A::modeTabs (e).onChange (2);
    gui::RepaintCounter windowRepaints (e);

    setParam (ParamIDs::snapOn, 0.0f);
    A::tick (e);
    // The tick must not move the tab back to the mode parameter's value while the orbit view is
    // open.
    EXPECT_EQ (A::modeTabs (e).selected, 2);
    // Drops whatever the tick after the snap change painted. The next tick must not see the header
    // as still out of date and repaint again and again.
    windowRepaints.reset();
    A::tick (e);
    EXPECT_EQ (windowRepaints.count(), 0);

    // Back in the normal view the first tick paints the header that changed meanwhile.
    A::modeTabs (e).onChange (MODE_LIVE_SCALE);
    A::tick (e);
    EXPECT_GT (windowRepaints.count(), 0);
}

TEST_F (SyncTest, OrbitControlsMirrorTheSelectedPlanet)
{
    auto& e = openEditor();
    auto& canvas = A::orbitCanvas (e);

    struct Case
    {
        float velocity;
        std::vector<bool> velocityChips;
    };
    // The chips match exact velocities. 0.625 is close to 0.6 but selects nothing, so the nearest
    // chip is not chosen for it.
    const Case cases[] { { 0.8f, { 0, 1, 0 } }, { 0.6f, { 1, 0, 0 } }, { 0.625f, { 0, 0, 0 } }, { 1.0f, { 0, 0, 1 } } };

    for (const auto& c : cases)
    {
        canvas.planets[2] = { true, 4, 3, 0.0f, c.velocity, 1 };
        canvas.selected = 2;
        // The planet was written straight into the canvas, so its callback is called by hand. The
        // controls are refreshed from there, with no tick in this test.
        canvas.onChange();

        // The label counts from 1 and the selection from 0.
        EXPECT_EQ (A::planetLabel (e).getText(), "PLANET 3");
        EXPECT_EQ (selectedFlags (A::degreeChips (e)), std::vector<bool> ({ 0, 0, 0, 0, 1, 0, 0 }));
        EXPECT_EQ (selectedFlags (A::octaveShiftChips (e)), std::vector<bool> ({ 0, 0, 1 }));
        EXPECT_EQ (selectedFlags (A::velocityChips (e)), c.velocityChips) << "velocity " << c.velocity;
        EXPECT_EQ (alphas (A::degreeChips (e)), std::vector<float> (7, 1.0f));
        EXPECT_EQ (A::removeChip (e).getAlpha(), 1.0f);
    }

    // -1 means that no planet is selected. The chips lose their selection and dim, but the planets
    // themselves stay.
    canvas.selected = -1;
    canvas.onChange();
    EXPECT_EQ (A::planetLabel (e).getText(), "SELECT A PLANET");
    EXPECT_EQ (selectedFlags (A::velocityChips (e)), std::vector<bool> ({ 0, 0, 0 }));
    EXPECT_NEAR (A::removeChip (e).getAlpha(), 0.35f, 0.01f);
    EXPECT_NEAR (A::octaveShiftChips (e)[0]->getAlpha(), 0.35f, 0.01f);
    EXPECT_EQ (A::clearChip (e).getAlpha(), 1.0f);   // planets remain

    // With no active planet left there is nothing to clear, so the clear chip dims as well.
    for (auto& planet : canvas.planets)
        planet.active = false;
    canvas.onChange();
    EXPECT_NEAR (A::clearChip (e).getAlpha(), 0.35f, 0.01f);
}

TEST_F (SyncTest, OrbitSwitchesSpeedAndFreezeShowInTheOrbitView)
{
    auto& e = openEditor();
    A::modeTabs (e).onChange (2);
    setParam (ParamIDs::orbitOn, 1.0f);
    setParam (ParamIDs::orbitRate, 2.0f);
    // Freezing is a flag on the processor and not a parameter, so the tick has to read it
    // separately.
    processor().orbitFrozen = true;
    A::tick (e);

    EXPECT_TRUE (A::orbitCard (e).on);
    EXPECT_EQ (selectedFlags (A::orbitSpeedChips (e)), std::vector<bool> ({ 0, 0, 1 }));
    EXPECT_TRUE (A::freezeChip (e).selected);
    EXPECT_EQ (A::freezeChip (e).text, "RESUME");

    processor().orbitFrozen = false;
    A::tick (e);
    EXPECT_EQ (A::freezeChip (e).text, "FREEZE");
}

TEST_F (SyncTest, TheFirstRunOverlayFollowsTheKeyAndGivesWayToAHostRestore)
{
    auto& e = openEditor();
    auto& overlay = *A::onboarding (e);
    // The overlay must be showing at first, or its being hidden later would prove nothing.
    ASSERT_TRUE (overlay.isVisible());

    setParam (ParamIDs::key, 7.0f);
    setParam (ParamIDs::scale, 6.0f);   // Lydian
    A::tick (e);
    EXPECT_TRUE (overlay.keyChips[7]->selected);
    // The mood chips have an order of their own: scale 6 is the chip at index 4, unlike the key
    // chips, whose index is the key.
    EXPECT_TRUE (overlay.moodChips[4]->selected);

    // The host restores a project saved in Chord Presets with the key of D.
    SonvexAudioProcessor saved;
    setPlainParameter (saved, ParamIDs::mode, MODE_CHORD_PRESETS);
    setPlainParameter (saved, ParamIDs::key, 2.0f);
    const auto blob = saveState (saved);
    processor().setStateInformation (blob.getData(), (int) blob.getSize());

    struct Writes : juce::AudioProcessorParameter::Listener
    {
        // Counts value changes and ignores gestures, so any write to a parameter shows, even one
        // that the host would see as no edit.
        void parameterValueChanged (int, float) override { ++count; }
        void parameterGestureChanged (int, bool) override {}
        int count = 0;
    } writes;
    // Added after the restore, so the values it sets are not counted, just those written by the
    // tick below.
    for (auto* parameter : processor().getParameters())
        parameter->addListener (&writes);

    A::tick (e);
    EXPECT_FALSE (overlay.isVisible());
    // Finishing the overlay with its start button sets the mode to Live Scale. Hiding it after a
    // restore must not go that way, or the restored mode would be overwritten.
    EXPECT_EQ (writes.count, 0);
    EXPECT_EQ ((int) processor().parameterTree.getRawParameterValue (ParamIDs::mode)->load(), MODE_CHORD_PRESETS);
    EXPECT_EQ (A::modeTabs (e).selected, MODE_CHORD_PRESETS);

    // The listener is a local and dies before the fixture's processor, which would otherwise keep
    // pointers to it.
    for (auto* parameter : processor().getParameters())
        parameter->removeListener (&writes);
}
