// The chord editor panel: layout and piano hit zones, edits stored into the slot (and the panel
// showing what the slot kept), auditions as the output plays them, texts, closing from inside its
// own callbacks, and snapshots.
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"
#include "support/GuiTestSupport.h"
#include "ui/kit/ChordEditorModal.h"
#include "ui/kit/Theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
constexpr int auditionVelocity = 95;   // 0.75 of 127
constexpr int fillerNote = 100;        // fills the note queue; heard() leaves it out

// The piano as drawn in a 1000 x 772 window: 36 white keys from C2 over 496 px.
const juce::Rectangle<int> piano { 252, 458, 496, 150 };
constexpr float keyWidth = 496.0f / 36.0f;

bool isBlack (int note)
{
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

float whiteKeysBelow (int note)
{
    int count = 0;
    for (int n = 36; n < note; ++n)
        count += isBlack (n) ? 0 : 1;
    return (float) count;
}

// A point well inside a key: low on a white key (below the black keys), high on a black one.
juce::Point<float> pointOnKey (int note)
{
    const float left = (float) piano.getX() + whiteKeysBelow (note) * keyWidth;
    if (isBlack (note))
        return { left, (float) piano.getY() + 20.0f };
    return { left + 0.5f * keyWidth, (float) piano.getY() + 120.0f };
}

struct Heard
{
    std::vector<int> on, off;
    std::vector<int> onVelocities;
};

class ChordEditor : public ::testing::Test
{
protected:
    EngineHarness harness;
    SonvexAudioProcessor& processor = harness.processor;
    std::unique_ptr<ChordEditorModal> panel;
    std::vector<std::function<void()>> releases;   // audition releases held back, in order
    int closeRequests = 0;

    // Stores a chord into a slot by its sounding notes and opens the panel on that slot, wired as
    // the window wires it: onClose destroys the panel.
    void open (int slot, const std::vector<int>& sounding)
    {
        processor.setSlotChordFromSounding (slot, sounding);
        panel = std::make_unique<ChordEditorModal> (processor, slot);
        panel->setBounds (0, 0, 1000, 772);
        panel->scheduleRelease = [this] (int delayMs, std::function<void()> release) {
            EXPECT_EQ (delayMs, 450);
            releases.push_back (std::move (release));
        };
        panel->onClose = [this] {
            ++closeRequests;
            panel.reset();
        };
    }

    std::vector<int> slotNotes() const { return sorted (processor.getSlotNotes (panel->slot)); }

    void clickKey (int note) { gui::click (*panel, pointOnKey (note)); }
    void clickQuality (int chip) { gui::clickCentre (*panel->qualityChips[chip]); }

    // What the output plays in the next block.
    Heard heard()
    {
        const auto from = harness.output.size();
        harness.runBlock();
        Heard result;
        for (auto i = from; i < harness.output.size(); ++i)
        {
            const auto& e = harness.output[i];
            if (e.note() == fillerNote)
                continue;
            EXPECT_EQ (e.channel(), 1);
            if (e.isNoteOn())
            {
                result.on.push_back (e.note());
                result.onVelocities.push_back (e.velocity());
            }
            else if (e.isNoteOff())
            {
                result.off.push_back (e.note());
            }
        }
        return result;
    }

    // Leaves `free` entries in the injected-note queue, filled with engine note-offs for a key
    // nobody holds (the engine passes them on).
    void fillQueueLeaving (int free)
    {
        for (int i = 0; i < SonvexAudioProcessor::INJECTED_QUEUE_SIZE - free; ++i)
            ASSERT_TRUE (processor.injectNoteOff (fillerNote));
    }

    void expectFollowsSlot (const char* step)
    {
        ASSERT_NE (panel, nullptr) << step;
        EXPECT_EQ (panel->notes, slotNotes()) << step;
    }
};

using Notes = std::vector<int>;
}   // namespace

//==================================================================================================
// Layout and hit zones

TEST_F (ChordEditor, CardButtonsChipsAndPianoSitWhereTheyAreDrawn)
{
    open (3, { 60, 64, 67 });

    struct Place
    {
        const char* what;
        juce::Rectangle<int> actual, expected;
    };
    const Place places[] {
        { "card", panel->cardBounds, { 230, 136, 540, 500 } },
        { "close", panel->closeButton.getBounds(), { 722, 154, 28, 28 } },
        { "hear", panel->hearButton.getBounds(), { 252, 284, 378, 46 } },
        { "flat", panel->flatButton.getBounds(), { 638, 284, 52, 46 } },
        { "sharp", panel->sharpButton.getBounds(), { 696, 284, 52, 46 } },
        { "Triads", panel->qualityChips[0]->getBounds(), { 252, 374, 119, 32 } },
        { "7ths", panel->qualityChips[1]->getBounds(), { 377, 374, 119, 32 } },
        { "Sus4", panel->qualityChips[2]->getBounds(), { 502, 374, 119, 32 } },
        { "Add9", panel->qualityChips[3]->getBounds(), { 627, 374, 119, 32 } },
        { "piano", panel->pianoBounds, piano },
    };
    for (const auto& p : places)
        EXPECT_EQ (p.actual, p.expected) << p.what;

    ASSERT_EQ (panel->qualityChips.size(), 4);
    const char* texts[] { "Triads", "7ths", "Sus4", "Add9" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (panel->qualityChips[i]->text, texts[i]);
        EXPECT_EQ (panel->qualityChips[i]->colour, od::PAD_COLOURS[3]);
        EXPECT_FALSE (panel->qualityChips[i]->selected);
        EXPECT_FALSE (panel->qualityChips[i]->big);
    }
    EXPECT_EQ (panel->hearButton.text, "HEAR IT");
    EXPECT_EQ (panel->flatButton.text, "b");
    EXPECT_EQ (panel->sharpButton.text, "#");
    EXPECT_EQ (panel->closeButton.text, "X");
    EXPECT_TRUE (panel->closeButton.mono);
    EXPECT_FALSE (panel->sharpButton.mono);
}

TEST_F (ChordEditor, PianoKeysUnderPoints)
{
    open (0, {});
    const float x = (float) piano.getX(), y = (float) piano.getY(), w = keyWidth;

    struct Case
    {
        float px, py;
        int note;
        const char* what;
    };
    const Case cases[] {
        { x + 0.5f, y, 36, "lowest C, top-left corner" },
        { x + 0.5f, y + 149.5f, 36, "lowest C, bottom" },
        { x + w - 1.0f, y + 1.0f, 37, "C# over the right of C" },
        { x + w - 1.0f, y + 90.0f, 36, "just below the C#" },
        { x + w + 1.0f, y + 89.9f, 37, "C# over the left of D" },
        { x + w + 1.0f, y + 90.0f, 38, "D below its black neighbour" },
        { x + 3.0f * w - 0.5f, y + 1.0f, 40, "E has no black key on its right" },
        { x + 3.0f * w + 0.5f, y + 1.0f, 41, "F has no black key on its left" },
        { x + 34.0f * w, y + 10.0f, 94, "highest black key" },
        { x + 35.0f * w + 1.0f, y + 100.0f, 96, "highest C" },
        { x + 496.5f, y + 100.0f, -1, "right of the piano" },
        { x - 0.5f, y + 10.0f, -1, "left of the piano" },
        { x + 10.0f, y - 0.5f, -1, "above the piano" },
        { x + 10.0f, y + 150.0f, -1, "below the piano" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (panel->noteAt ({ c.px, c.py }), c.note) << c.what;
}

//==================================================================================================
// Edits

TEST_F (ChordEditor, PianoClicksAddAndSoundOrRemoveSilently)
{
    open (0, { 60, 64, 67 });

    clickKey (62);
    EXPECT_EQ (panel->notes, (Notes { 60, 62, 64, 67 }));
    expectFollowsSlot ("add D");
    auto h = heard();
    EXPECT_EQ (h.on, Notes { 62 });
    EXPECT_EQ (h.onVelocities, Notes { auditionVelocity });

    clickKey (64);
    EXPECT_EQ (panel->notes, (Notes { 60, 62, 67 }));
    expectFollowsSlot ("remove E");
    h = heard();
    EXPECT_TRUE (h.on.empty());
    EXPECT_TRUE (h.off.empty());   // the audition of D runs on to its release

    // Where the C# overlaps the D, the black key wins.
    gui::click (*panel, { pointOnKey (61).x + 1.0f, (float) piano.getY() + 5.0f });
    EXPECT_EQ (panel->notes, (Notes { 60, 61, 62, 67 }));
    expectFollowsSlot ("add C#");
    EXPECT_EQ (heard().on, Notes { 61 });

    // Inside the card but off the piano and the controls: nothing.
    gui::click (*panel, { 500.0f, 250.0f });
    EXPECT_EQ (panel->notes, (Notes { 60, 61, 62, 67 }));
    EXPECT_EQ (closeRequests, 0);
}

TEST_F (ChordEditor, QualityChipsRebuildTheChordOnItsLowestNote)
{
    struct Case
    {
        Notes chord;
        int chip;
        Notes expected;
        const char* what;
    };
    const Case cases[] {
        { { 60, 64, 67 }, 1, { 60, 64, 67, 71 }, "C major to 7ths" },
        { { 60, 64, 67 }, 2, { 60, 65, 67 }, "C major to Sus4" },
        { { 60, 64, 67 }, 3, { 60, 64, 67, 74 }, "C major to Add9" },
        { { 60, 63, 67 }, 1, { 60, 63, 67, 70 }, "C minor to 7ths" },
        { { 60, 63, 67 }, 3, { 60, 63, 67, 74 }, "C minor to Add9" },
        { { 64, 67, 72 }, 0, { 64, 67, 71 }, "an inversion reads as E minor" },
        { { 60, 63, 64, 67 }, 0, { 60, 64, 67 }, "a minor and a major third: major" },
        { { 60, 65, 67 }, 1, { 60, 64, 67, 71 }, "no third: major" },
        { { 48, 63, 79 }, 0, { 48, 51, 55 }, "thirds counted in any octave" },
        { { 120, 124, 127 }, 3, { 120, 124, 127 }, "the ninth above 127 is left out" },
        { { 120, 124 }, 1, { 120, 124, 127 }, "the seventh above 127 is left out" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        open (0, c.chord);
        clickQuality (c.chip);
        EXPECT_EQ (panel->notes, c.expected);
        expectFollowsSlot (c.what);

        const auto h = heard();
        EXPECT_EQ (h.on, c.expected);
        EXPECT_EQ (h.onVelocities, Notes (c.expected.size(), auditionVelocity));
        panel.reset();
        releases.clear();
        harness.runBlock();
    }
}

TEST_F (ChordEditor, AQualityOnAnEmptyChordDoesNothing)
{
    open (2, {});
    for (int chip = 0; chip < 4; ++chip)
        clickQuality (chip);
    gui::clickCentre (panel->hearButton);

    EXPECT_TRUE (panel->notes.empty());
    EXPECT_TRUE (slotNotes().empty());
    const auto h = heard();
    EXPECT_TRUE (h.on.empty() && h.off.empty());
}

TEST_F (ChordEditor, FlatAndSharpMoveTheChordASemitone)
{
    // The slot stores notes 1..127 at their sounding form minus the pads' offset (key C): 12 below
    // at chordOctave 0, 60 above at -4, 36 below at +4. A move that would cost the slot or the
    // output a note is refused whole, and a saved project brings back what the slot shows.
    struct Case
    {
        int chordOctave;
        Notes chord;
        bool sharp;
        Notes expected;
        bool sounds;
        const char* what;
    };
    const Case cases[] {
        { 1, { 60, 64, 67 }, true, { 61, 65, 68 }, true, "up" },
        { 1, { 60, 64, 67 }, false, { 59, 63, 66 }, true, "down" },
        { 1, { 120, 124, 127 }, true, { 120, 124, 127 }, false, "past 127: refused" },
        { 0, { 1, 5, 8 }, false, { 0, 4, 7 }, true, "down to 0" },
        { 0, { 0, 4, 7 }, false, { 0, 4, 7 }, false, "below 0: refused" },
        { -4, { 60, 64, 67 }, true, { 60, 64, 67 }, false, "-4: G4 would be stored at 128, refused" },
        { -4, { 60, 64, 67 }, false, { 59, 63, 66 }, true, "-4: down" },
        { -4, { 0, 4, 7 }, false, { 0, 4, 7 }, false, "-4: below 0, refused" },
        { 4, { 37, 41, 44 }, false, { 37, 41, 44 }, false, "+4: C#2 would be stored at 0, refused" },
        { 4, { 37, 41, 44 }, true, { 38, 42, 45 }, true, "+4: up" },
        { 4, { 120, 124, 127 }, true, { 120, 124, 127 }, false, "+4: past 127, refused" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        harness.setParam (ParamIDs::chordOctave, (float) c.chordOctave);
        open (5, c.chord);
        ASSERT_EQ (panel->notes, c.chord);
        gui::clickCentre (c.sharp ? panel->sharpButton : panel->flatButton);
        EXPECT_EQ (panel->notes, c.expected);
        expectFollowsSlot (c.what);
        EXPECT_EQ (heard().on, c.sounds ? c.expected : Notes {});
        EXPECT_EQ (releases.size(), c.sounds ? 1u : 0u);

        SonvexAudioProcessor reopened;
        const auto saved = saveState (processor);
        reopened.setStateInformation (saved.getData(), (int) saved.getSize());
        EngineTestAccess::handleAsyncUpdate (reopened);
        EXPECT_EQ (sorted (reopened.getSlotNotes (5)), c.expected);

        panel.reset();
        releases.clear();
        harness.runBlock();
    }
}

TEST_F (ChordEditor, ATransposeLetsTheRunningAuditionGoFirst)
{
    open (0, { 60, 64, 67 });
    gui::clickCentre (panel->hearButton);
    EXPECT_EQ (heard().on, (Notes { 60, 64, 67 }));

    gui::clickCentre (panel->sharpButton);
    const auto h = heard();
    EXPECT_EQ (h.off, (Notes { 60, 64, 67 }));
    EXPECT_EQ (h.on, (Notes { 61, 65, 68 }));

    // A refused transpose leaves the audition sounding.
    open (0, { 99, 127 });
    harness.runBlock();
    gui::clickCentre (panel->hearButton);
    gui::clickCentre (panel->sharpButton);
    const auto refused = heard();
    EXPECT_EQ (refused.on, (Notes { 99, 127 }));
    EXPECT_TRUE (refused.off.empty());
}

//==================================================================================================
// The panel follows what the slot keeps

TEST_F (ChordEditor, ANoteTheSlotDoesNotKeepIsNeitherShownNorHeard)
{
    // Twelve notes fill a slot: a thirteenth above them is not kept, one below pushes the top out.
    open (0, { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 });
    clickKey (84);
    expectFollowsSlot ("thirteenth above");
    EXPECT_EQ (panel->notes.size(), 12u);
    EXPECT_TRUE (heard().on.empty());

    clickKey (48);
    expectFollowsSlot ("thirteenth below");
    EXPECT_EQ (panel->notes, (Notes { 48, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70 }));
    EXPECT_EQ (heard().on, Notes { 48 });

    gui::clickCentre (panel->hearButton);
    EXPECT_EQ (heard().on, panel->notes);
}

TEST_F (ChordEditor, EditsFollowTheSlotAtTheEdgesOfItsRange)
{
    // Key F# two octaves up: the slot stores notes 42 below their sounding form, so the lowest
    // keys have no stored form.
    harness.setParam (ParamIDs::key, 6);
    harness.setParam (ParamIDs::chordOctave, 4);
    open (1, {});

    clickKey (36);
    expectFollowsSlot ("C2 below the slot's range");
    EXPECT_TRUE (panel->notes.empty());
    EXPECT_EQ (panel->chordNameText(), od::utf8 ("\xe2\x80\x94"));
    EXPECT_TRUE (heard().on.empty());

    clickKey (60);
    expectFollowsSlot ("C4");
    EXPECT_EQ (heard().on, Notes { 60 });

    // Four octaves down the slot stores 60 above the sounding notes: it keeps nothing above G4.
    harness.setParam (ParamIDs::key, 0);
    harness.setParam (ParamIDs::chordOctave, -4);
    open (1, { 61, 65 });
    ASSERT_EQ (panel->notes, (Notes { 61, 65 }));
    EXPECT_EQ (panel->noteListText(), od::utf8 ("Db4  \xc2\xb7  F4"));
    harness.runBlock();

    clickQuality (3);   // Db F Ab Eb: only the first two fit
    expectFollowsSlot ("add9");
    EXPECT_EQ (panel->notes, (Notes { 61, 65 }));
    EXPECT_EQ (heard().on, (Notes { 61, 65 }));

    gui::clickCentre (panel->flatButton);
    expectFollowsSlot ("flat");
    EXPECT_EQ (panel->notes, (Notes { 60, 64 }));
}

// The slot changed from outside while the panel was open: the panel's next look at it (an edit,
// HEAR IT, the owner's sync) shows the new chord, an edit made on the chord shown before is not
// applied, and the next edit works on the new chord.
TEST_F (ChordEditor, ChangesOfTheSlotFromOutsideAreShownAndNeverOverwritten)
{
    struct Change
    {
        const char* what;
        std::function<void (SonvexAudioProcessor&)> apply;
    };
    const Change changes[] = {
        { "a file's chords", [] (SonvexAudioProcessor& p) {
             std::array<Presets::Chord, Presets::NUM_SLOTS> chords;
             chords[0] = { "Dm7", { 50, 53, 57, 60 } };
             p.stashCurrentSlots();
             p.setSlots (chords.data(), Presets::NUM_SLOTS, "song", true);
         } },
        { "a preset step", [] (SonvexAudioProcessor& p) { p.stepPreset (1); } },
        { "the browser's undo", [] (SonvexAudioProcessor& p) { p.swapSlotsWithStash(); } },
        { "a host's restore", [] (SonvexAudioProcessor& p) {
             SonvexAudioProcessor other;
             other.loadFactoryPreset (2, 1);
             const auto saved = saveState (other);
             p.setStateInformation (saved.getData(), (int) saved.getSize());
             EngineTestAccess::handleAsyncUpdate (p);
         } },
        { "a key change", [] (SonvexAudioProcessor& p) { setPlainParameter (p, ParamIDs::key, 3.0f); } },
    };

    struct Edit
    {
        const char* what;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        { "a piano key", [this] { clickKey (62); } },
        { "a quality chip", [this] { clickQuality (2); } },
        { "sharp", [this] { gui::clickCentre (panel->sharpButton); } },
    };

    for (const auto& change : changes)
    {
        for (const auto& edit : edits)
        {
            SCOPED_TRACE (juce::String (change.what) + ", then " + edit.what);
            harness.setParam (ParamIDs::key, 0.0f);
            processor.loadFactoryPreset (0, 0);
            processor.stashCurrentSlots();   // what the undo brings back
            open (0, { 60, 64, 67, 71 });
            const auto shown = panel->notes;

            change.apply (processor);
            const auto changed = processor.slots;
            const auto held = slotNotes();
            ASSERT_NE (held, shown);

            edit.apply();
            EXPECT_EQ (processor.slots, changed);
            EXPECT_EQ (panel->notes, held);
            EXPECT_TRUE (heard().on.empty());

            // The next edit is made on the chord now shown.
            clickKey (62);
            auto expected = held;
            const auto d = std::find (expected.begin(), expected.end(), 62);
            if (d == expected.end())
                expected.insert (std::upper_bound (expected.begin(), expected.end(), 62), 62);
            else
                expected.erase (d);
            EXPECT_EQ (slotNotes(), expected);
            expectFollowsSlot ("the next edit");
            panel.reset();
            harness.runBlock();
        }
    }

    // HEAR IT plays the slot's new chord, and the owner's sync shows it without an edit.
    open (0, { 60, 64, 67, 71 });
    processor.stepPreset (1);
    gui::clickCentre (panel->hearButton);
    EXPECT_EQ (heard().on, slotNotes());

    open (0, { 60, 64, 67, 71 });
    processor.stepPreset (1);
    EXPECT_TRUE (panel->followSlot());
    EXPECT_EQ (panel->notes, slotNotes());
    EXPECT_FALSE (panel->followSlot());
}

//==================================================================================================
// Audition

TEST_F (ChordEditor, HearItSoundsTheChordAndReleasesItLater)
{
    open (0, { 60, 64, 67 });
    gui::clickCentre (panel->hearButton);

    auto h = heard();
    EXPECT_EQ (h.on, (Notes { 60, 64, 67 }));
    EXPECT_EQ (h.onVelocities, (Notes { auditionVelocity, auditionVelocity, auditionVelocity }));
    EXPECT_TRUE (h.off.empty());
    ASSERT_EQ (releases.size(), 1u);

    releases[0]();
    h = heard();
    EXPECT_TRUE (h.on.empty());
    EXPECT_EQ (h.off, (Notes { 60, 64, 67 }));
    EXPECT_TRUE (harness.soundingNotes().empty());
}

TEST_F (ChordEditor, ASecondPulseIsCutByTheFirstPulsesRelease)
{
    open (0, { 60, 63, 67 });
    gui::clickCentre (panel->hearButton);
    EXPECT_EQ (heard().on, (Notes { 60, 63, 67 }));

    // Pressed again before the release: the first pulse stops, the second starts.
    gui::clickCentre (panel->hearButton);
    auto h = heard();
    EXPECT_EQ (h.off, (Notes { 60, 63, 67 }));
    EXPECT_EQ (h.on, (Notes { 60, 63, 67 }));
    ASSERT_EQ (releases.size(), 2u);

    // The first release lets the second pulse go; the second then finds nothing sounding.
    releases[0]();
    EXPECT_EQ (heard().off, (Notes { 60, 63, 67 }));
    releases[1]();
    h = heard();
    EXPECT_TRUE (h.on.empty() && h.off.empty());
    EXPECT_TRUE (harness.soundingNotes().empty());
}

TEST_F (ChordEditor, OnlyQueuedAuditionNotesAreReleased)
{
    open (0, { 60, 64, 67 });

    // Exactly 32 free entries: the first note-on takes one, the others find too few.
    fillQueueLeaving (SonvexAudioProcessor::INJECTED_NOTE_ON_MIN_FREE);

    gui::clickCentre (panel->hearButton);
    ASSERT_EQ (releases.size(), 1u);
    releases[0]();

    const auto h = heard();
    EXPECT_EQ (h.on, Notes { 60 });
    EXPECT_EQ (h.off, Notes { 60 });
    EXPECT_TRUE (harness.soundingNotes().empty());
}

TEST_F (ChordEditor, AReleaseOfADroppedAuditionCannotCutAnotherHoldersNote)
{
    // A pad holds C E G on channel 1 (slot 0 plays from trigger 48 in Chord Presets mode).
    harness.setParam (ParamIDs::mode, MODE_CHORD_PRESETS);
    open (0, { 60, 64, 67 });
    harness.noteOn (harness.now(), 48);
    EXPECT_EQ (heard().on, (Notes { 60, 64, 67 }));

    // The queue is full to the note-ons: HEAR IT queues nothing, and its release must send nothing.
    fillQueueLeaving (SonvexAudioProcessor::INJECTED_NOTE_ON_MIN_FREE - 1);
    gui::clickCentre (panel->hearButton);
    releases.at (0)();

    const auto h = heard();
    EXPECT_TRUE (h.on.empty());
    EXPECT_TRUE (h.off.empty());
    EXPECT_EQ (harness.soundingNotes().size(), 3u);
}

//==================================================================================================
// Texts

TEST_F (ChordEditor, TitleNamesThePadInTwoDigits)
{
    open (0, {});
    EXPECT_EQ (panel->titleText(), "EDITING PAD 01");
    open (6, {});
    EXPECT_EQ (panel->titleText(), "EDITING PAD 07");
}

TEST_F (ChordEditor, ChordNameAndNoteListAreSpelledForTheKey)
{
    struct Case
    {
        int key, scale;
        Notes chord;
        const char* name;
        const char* list;
    };
    const Case cases[] {
        { 0, 0, { 60, 64, 67 }, "C", "C4  \xc2\xb7  E4  \xc2\xb7  G4" },
        { 0, 0, { 60, 63, 67 }, "Cm", "C4  \xc2\xb7  Eb4  \xc2\xb7  G4" },
        { 0, 0, { 61, 65, 68 }, "Db", "Db4  \xc2\xb7  F4  \xc2\xb7  Ab4" },
        { 2, 0, { 61, 66, 69 }, "F#m/C#", "C#4  \xc2\xb7  F#4  \xc2\xb7  A4" },
        { 9, 1, { 58, 62, 65 }, "Bb", "Bb3  \xc2\xb7  D4  \xc2\xb7  F4" },   // A minor spells with flats
        { 0, 0, { 36 }, "C", "C2" },
        { 0, 0, { 127 }, "G", "G9" },
        { 0, 0, {}, "\xe2\x80\x94", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.list);
        harness.setParam (ParamIDs::key, (float) c.key);
        harness.setParam (ParamIDs::scale, (float) c.scale);
        open (0, c.chord);
        EXPECT_EQ (panel->chordNameText(), od::utf8 (c.name));
        EXPECT_EQ (panel->noteListText(), od::utf8 (c.list));
    }
}

//==================================================================================================
// Closing

TEST_F (ChordEditor, TheCloseButtonAndClicksOutsideTheCardClose)
{
    open (0, { 60, 64, 67 });
    gui::clickCentre (panel->closeButton);   // the owner destroys the panel inside its own click
    EXPECT_EQ (closeRequests, 1);
    EXPECT_EQ (panel, nullptr);

    struct Case
    {
        float x, y;
        bool closes;
    };
    // clang-format off
    const Case cases[] {
        { 0.0f, 0.0f, true },      { 229.0f, 300.0f, true },  { 770.0f, 300.0f, true },
        { 500.0f, 135.0f, true },  { 500.0f, 636.0f, true },  { 999.0f, 771.0f, true },
        { 230.0f, 136.0f, false }, { 769.0f, 635.0f, false }, { 500.0f, 250.0f, false },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        closeRequests = 0;
        open (0, { 60, 64, 67 });
        gui::click (*panel, { c.x, c.y });
        EXPECT_EQ (closeRequests, c.closes ? 1 : 0) << c.x << ", " << c.y;
        EXPECT_EQ (panel == nullptr, c.closes) << c.x << ", " << c.y;
    }

    // With no one listening a click outside does nothing.
    open (0, { 60, 64, 67 });
    panel->onClose = nullptr;
    gui::click (*panel, { 0.0f, 0.0f });
    EXPECT_EQ (panel->notes, (Notes { 60, 64, 67 }));
}

TEST_F (ChordEditor, ClosingDuringAnAuditionLetsItGoAtOnce)
{
    open (0, { 60, 64, 67 });
    gui::clickCentre (panel->hearButton);
    EXPECT_EQ (heard().on, (Notes { 60, 64, 67 }));

    gui::click (*panel, { 10.0f, 10.0f });
    ASSERT_EQ (panel, nullptr);
    EXPECT_EQ (heard().off, (Notes { 60, 64, 67 }));

    // Its release, still pending, finds the panel gone.
    ASSERT_EQ (releases.size(), 1u);
    releases[0]();
    const auto h = heard();
    EXPECT_TRUE (h.on.empty() && h.off.empty());
    EXPECT_TRUE (harness.soundingNotes().empty());
}

//==================================================================================================
// Snapshots

TEST_F (ChordEditor, SnapshotsShowTheCardPianoAndChord)
{
    open (0, { 60, 64, 67 });
    auto image = gui::writeSnapshot (*panel, "chordeditor-c-major");
    const auto c = od::PAD_COLOURS[0];
    const auto at = [&image] (juce::Point<float> p) { return image.getPixelAt ((int) p.x, (int) p.y); };

    EXPECT_TRUE (gui::closeColours (image.getPixelAt (5, 5), juce::Colour (0xbd0f070e)));
    EXPECT_TRUE (gui::closeColours (image.getPixelAt (630, 160), juce::Colour (0xff0f1018)));   // card, right of the title
    EXPECT_TRUE (gui::closeColours (at (pointOnKey (64)), c));                                  // E4 in the chord
    EXPECT_TRUE (gui::closeColours (at (pointOnKey (62)), juce::Colour (0xff2a2b38)));          // D4 not
    EXPECT_TRUE (gui::closeColours (at (pointOnKey (61)), juce::Colour (0xff101018)));          // C#4 not

    open (4, { 58, 63, 67, 70 });   // black keys in the chord, flats
    image = gui::writeSnapshot (*panel, "chordeditor-black-keys");
    EXPECT_TRUE (gui::closeColours (at (pointOnKey (63)), od::PAD_COLOURS[4]));
    EXPECT_TRUE (gui::closeColours (at (pointOnKey (58)), od::PAD_COLOURS[4]));
    EXPECT_TRUE (gui::closeColours (at (pointOnKey (65)), juce::Colour (0xff2a2b38)));

    open (6, {});
    gui::writeSnapshot (*panel, "chordeditor-empty");
}

TEST_F (ChordEditor, RendersAtTinySizes)
{
    open (0, { 60, 64, 67 });
    for (auto size : { juce::Point<int> (1, 1), juce::Point<int> (0, 772), juce::Point<int> (1000, 0) })
        gui::paintAtSize (*panel, size.x, size.y);
    panel->setSize (1, 1);
    gui::render (*panel);
}
