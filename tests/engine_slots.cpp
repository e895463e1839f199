// The seven slots: stored and sounding forms, the audio thread's rows, edits and their label,
// the stash, and the pads' queries in both modes.
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <vector>

using Access = EngineTestAccess;

namespace
{
// These are positions in the choice list of the "scale" parameter, so they have to follow that
// list if its order changes.
constexpr int majorScale = 0;
constexpr int naturalMinor = 1;
constexpr int pentaMajor = 19;

// The engine harness with a known slot state and short ways to set what the slot and pad queries
// depend on. Tests build a new one per case where an earlier edit could change the outcome.
struct SlotsHarness : EngineHarness
{
    // Starts from seven empty slots with no label, not the factory preset a new instance loads.
    SlotsHarness (int mode = MODE_CHORD_PRESETS)
    {
        setParam ("mode", (float) mode);
        // A null source is allowed with a count of 0: nothing is read from it and the seven slots
        // are emptied.
        processor.setSlots (nullptr, 0, {}, false);
    }

    // Writes the three parameters on every call, so an argument left out returns to its default.
    // With key C and chord octave 1 there is no shift, and slots sound exactly as stored.
    void setKey (int key, int chordOctave = 1, int scale = majorScale)
    {
        setParam ("key", (float) key);
        setParam ("chordOctave", (float) chordOctave);
        setParam ("scale", (float) scale);
    }

    // setSlots empties what it is not given, so the other slots are copied and passed back along
    // with the changed one. As a side effect the label becomes "Test" and the slots count as not
    // custom.
    void setSlot (int slot, const std::string& name, const std::vector<int>& notes)
    {
        auto chords = processor.slots;
        chords[(size_t) slot] = { name, notes };
        processor.setSlots (chords.data(), Presets::NUM_SLOTS, "Test", false);
    }

    // Reads the fixed-size row of a slot. Only the first slotNoteCountRt entries belong to the
    // chord; what lies behind them is left out.
    std::vector<int> row (int slot)
    {
        const auto& rows = Access::slotRows (processor);
        // Two int pointers in braces select the vector's range constructor, because a pointer does
        // not convert to an int element.
        return { rows.slotNotesRt[slot], rows.slotNotesRt[slot] + rows.slotNoteCountRt[slot] };
    }
};

// Both ends are included: range (40, 54) has 15 notes. The result is empty when to is below from.
std::vector<int> range (int from, int to)
{
    std::vector<int> notes;
    for (int n = from; n <= to; ++n)
        notes.push_back (n);
    return notes;
}
}   // namespace

TEST (Slots, SetSlotsEmptiesTheRestAndRowsKeepTwelveNotes)
{
    SlotsHarness h;
    const std::vector<Presets::Chord> chords = { { "C", { 60, 64, 67 } }, { "Wide", range (40, 54) }, { "Dm", { 62, 65, 69 } } };
    h.processor.setSlots (chords.data(), 3, "Three", true);

    EXPECT_EQ (h.processor.slots[1].notes.size(), 15u);
    // The slot keeps its 15 notes while its row takes the first twelve, 40 to 51, so the two forms
    // of a long chord differ in length.
    EXPECT_EQ (h.row (1), range (40, 51));
    EXPECT_EQ (h.row (2), (std::vector<int> { 62, 65, 69 }));
    for (int slot = 3; slot < Presets::NUM_SLOTS; ++slot)
    {
        EXPECT_EQ (h.processor.slots[(size_t) slot], Presets::Chord {});
        EXPECT_TRUE (h.row (slot).empty());
    }
    EXPECT_EQ (h.processor.customLabel, "Three");
    EXPECT_TRUE (h.processor.slotsCustom);

    // The slots array itself as the source: the slots stay as they are.
    h.processor.setSlots (h.processor.slots.data(), 2, "Two", false);
    // Source and target are the same memory here. Emptying the slots before copying would lose the
    // chords, yet slot 2, beyond the count of 2, must still be emptied.
    EXPECT_EQ (h.processor.slots[1].notes, range (40, 54));
    EXPECT_TRUE (h.processor.slots[2].notes.empty());
}

TEST (Slots, GetSlotNotesSoundsEveryStoredNoteInRange)
{
    SlotsHarness h;
    h.setSlot (0, "Wide", range (40, 54));
    h.setSlot (1, "Hi", { 60, 120, 127 });

    EXPECT_EQ (h.processor.getSlotNotes (0), range (40, 54));   // all of them, not only 12
    h.setKey (2, 1);
    // Key D raises the stored notes by 2: 60 and 120 become 62 and 122, while 127 would become 129
    // and is dropped, not folded down an octave.
    EXPECT_EQ (h.processor.getSlotNotes (1), (std::vector<int> { 62, 122 }));
    h.setKey (7, 1);
    // Key G goes down 5 semitones instead of up 7, so 127 becomes 122 and stays in range.
    EXPECT_EQ (h.processor.getSlotNotes (1), (std::vector<int> { 55, 115, 122 }));
    EXPECT_TRUE (h.processor.getSlotNotes (7).empty());
    EXPECT_TRUE (h.processor.getSlotNotes (-1).empty());
}

TEST (Slots, ChordFromSoundingIsStoredInTheKeyOfC)
{
    // Storing reverses what playing adds: the key shift and 12 semitones for each chord octave
    // above 1 are subtracted. In key D, 60 is stored as 58. At chord octave 4 the shift is 36, so
    // 60 becomes 24 and 20 falls below zero. At -4 it is -60, so 30 becomes 90 and 90 would be
    // 150.
    struct Case
    {
        const char* what;
        int key, chordOctave;
        std::vector<int> sounding, stored;
    };

    const Case cases[] = {
        { "key C", 0, 1, { 64, 60, 67, 60 }, { 60, 64, 67 } },
        { "key D", 2, 1, { 64, 60, 67, 60 }, { 58, 62, 65 } },
        { "key G moves up", 7, 1, { 64, 60, 67 }, { 69, 65, 72 } },
        { "below 0 dropped", 0, 4, { 20, 60 }, { 24 } },
        { "above 127 dropped", 0, -4, { 30, 90 }, { 90 } },
        { "lowest twelve kept", 0, 1, range (60, 74), range (60, 71) },
    };

    for (const auto& c : cases)
    {
        SlotsHarness h;
        h.setKey (c.key, c.chordOctave);
        h.processor.setSlotChordFromSounding (2, c.sounding);

        // The table lists some stored notes in the order they were played, while the slot holds
        // them sorted and without duplicates.
        auto expected = c.stored;
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (h.processor.slots[2].notes, expected) << c.what;
        // The name comes from the stored notes, not the sounding ones, so it is in the key of C
        // like the notes and can be moved with them when the key changes.
        EXPECT_EQ (h.processor.slots[2].name, Presets::nameChordImpl (expected, -1, false)) << c.what;
        EXPECT_EQ (h.row (2), expected) << c.what;
        EXPECT_TRUE (h.processor.slotsCustom) << c.what;
    }

    SlotsHarness h;
    h.processor.setSlotChordFromSounding (0, { 64, 60, 67 });
    EXPECT_EQ (h.processor.slots[0].name, "C");

    // An index just outside either end must be ignored completely: no custom flag and no "Edited"
    // label, not merely no chord.
    for (int slot : { -1, 7 })
    {
        SlotsHarness untouched;
        untouched.processor.setSlotChordFromSounding (slot, { 60, 64, 67 });
        EXPECT_FALSE (untouched.processor.slotsCustom);
        EXPECT_TRUE (untouched.processor.customLabel.isEmpty());
    }
}

// A slot keeps only the stored notes the saved state and preset files read back (1..127): what the
// pads play before a save, they play after the next load.
TEST (Slots, KeepOnlyNotesTheSavedStateReadsBack)
{
    SlotsHarness h;
    const std::vector<Presets::Chord> chords = { { "Low", { 0, 12, 127 } }, { "Wild", { -5, 60, 128 } } };
    h.processor.setSlots (chords.data(), 2, "Dropped", true);
    h.processor.setSlotChordFromSounding (2, { 0, 4, 7 });   // key C, octave 1: stored as they sound

    EXPECT_EQ (h.processor.slots[0].notes, (std::vector<int> { 12, 127 }));
    EXPECT_EQ (h.processor.slots[1].notes, (std::vector<int> { 60 }));
    EXPECT_EQ (h.processor.slots[2].notes, (std::vector<int> { 4, 7 }));
    // Named after the 0 was dropped, so the name describes the two notes that remain and not the
    // chord that was played.
    EXPECT_EQ (h.processor.slots[2].name, Presets::nameChordImpl ({ 4, 7 }, -1, false));
    EXPECT_EQ (h.row (0), (std::vector<int> { 12, 127 }));

    SonvexAudioProcessor reloaded;
    const auto saved = saveState (h.processor);
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    // Runs the pending update by hand, so the test need not wait for the message thread before it
    // reads the restored slots.
    Access::handleAsyncUpdate (reloaded);
    for (size_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ (reloaded.slots[slot].notes, h.processor.slots[slot].notes) << slot;
}

TEST (Slots, AnEditLabelsTheSlotsEditedOnce)
{
    {
        SlotsHarness h;
        h.setSlot (0, "C", { 60, 64, 67 });
        // Passes the slots back unchanged to give them a preset-like label with the custom flag
        // off, the state in which a first edit wraps the label.
        h.processor.setSlots (h.processor.slots.data(), 7, "Neo Soul", false);

        h.processor.setSlotChordFromSounding (1, { 62, 65, 69 });
        EXPECT_EQ (h.processor.customLabel, "Edited (Neo Soul)");
        EXPECT_EQ (h.processor.getActivePresetLabel(), "Edited (Neo Soul)");

        // The slots are already custom at this point, so the label is kept. Wrapping it again
        // would give "Edited (Edited (Neo Soul))".
        h.processor.setSlotChordFromSounding (2, { 64, 67, 71 });
        EXPECT_EQ (h.processor.customLabel, "Edited (Neo Soul)");
    }
    {
        SlotsHarness h;
        h.processor.setSlotChordFromSounding (1, { 62, 65, 69 });
        // With an empty label there is nothing to wrap, and "Custom" takes its place.
        EXPECT_EQ (h.processor.customLabel, "Edited (Custom)");
    }
    {
        SlotsHarness h (MODE_LIVE_SCALE);
        // In live mode the edit is named after the live key instead of the slots' own label, which
        // is empty here as well.
        h.setKey (10);
        h.processor.setSlotChordFromSounding (1, { 62, 65, 69 });
        EXPECT_EQ (h.processor.customLabel, "Edited (Live Bb)");
    }
}

TEST (Slots, StashKeepsOneCopyOfTheSlotSource)
{
    SlotsHarness h;
    EXPECT_FALSE (h.processor.stashedSlots.present);

    h.setSlot (3, "F", { 65, 69, 72 });
    h.processor.bankIndex = 2;
    h.processor.presetIndex = 5;
    h.processor.stashCurrentSlots();

    // The slot and the bank change only after stashing, so the checks below would fail if the
    // stash referred to the live values instead of holding a copy.
    h.processor.setSlotChordFromSounding (3, { 60, 63, 67 });
    h.processor.bankIndex = 0;

    const auto& stash = h.processor.stashedSlots;
    EXPECT_TRUE (stash.present);
    EXPECT_EQ (stash.chords[3], (Presets::Chord { "F", { 65, 69, 72 } }));
    EXPECT_EQ (stash.label, "Test");
    EXPECT_FALSE (stash.custom);
    EXPECT_EQ (stash.bankIndex, 2);
    EXPECT_EQ (stash.presetIndex, 5);
}

TEST (Slots, ActivePresetLabel)
{
    {
        SlotsHarness h (MODE_LIVE_SCALE);
        // Whether a key is spelled with a flat or a sharp depends on the scale as well: key 3 is
        // Eb in major but D# in natural minor.
        struct Case
        {
            int key, scale;
            const char* label;
        };
        const Case cases[] = {
            { 10, majorScale, "Live Bb" },
            { 8, naturalMinor, "Live G#" },
            { 2, majorScale, "Live D" },
            { 3, majorScale, "Live Eb" },
            { 3, naturalMinor, "Live D#" },
        };
        for (const auto& c : cases)
        {
            h.setKey (c.key, 1, c.scale);
            EXPECT_EQ (h.processor.getActivePresetLabel(), c.label);
        }
    }

    SlotsHarness h;
    const int userBank = (int) Presets::getFactoryBanks().size();   // the bank after the factory banks
    h.processor.userPresetNames = { "Mine" };
    h.processor.bankIndex = userBank;
    h.processor.presetIndex = 0;
    EXPECT_EQ (h.processor.getActivePresetLabel(), "Mine");
    // The user bank has a single name, so index 1 is past its end and the general word is used.
    h.processor.presetIndex = 1;
    EXPECT_EQ (h.processor.getActivePresetLabel(), "Preset");
    // A negative bank is treated like the user bank, not as an error, so preset 0 gives "Mine"
    // again.
    h.processor.bankIndex = -1;
    h.processor.presetIndex = 0;
    EXPECT_EQ (h.processor.getActivePresetLabel(), "Mine");

    // The custom flag wins over bank and preset, which still point at "Mine" here.
    h.processor.slotsCustom = true;
    h.processor.customLabel = "Imported";
    EXPECT_EQ (h.processor.getActivePresetLabel(), "Imported");
    h.processor.customLabel = {};
    EXPECT_EQ (h.processor.getActivePresetLabel(), "Custom");
}

TEST (Slots, ActivePresetLabelNamesTheFactoryPreset)
{
    SlotsHarness h;
    const auto& banks = Presets::getFactoryBanks();
    // The test indexes bank 1 and preset 2 directly, so their presence must be certain first.
    ASSERT_GE (banks.size(), 2u);
    ASSERT_GE (banks[1].presets.size(), 3u);

    h.processor.slotsCustom = false;
    h.processor.bankIndex = 1;
    h.processor.presetIndex = 2;
    EXPECT_EQ (h.processor.getActivePresetLabel(), juce::String::fromUTF8 (banks[1].presets[2].name.c_str()));
    h.processor.presetIndex = 99;
    EXPECT_EQ (h.processor.getActivePresetLabel(), "Preset");
    h.processor.presetIndex = -1;
    EXPECT_EQ (h.processor.getActivePresetLabel(), "Preset");
}

TEST (Pads, TriggerNotes)
{
    // In chord mode the pads are the white keys from 48 whatever the key, and a pad outside 0 to 6
    // is clamped to the nearest end. In live mode the pad wraps round the scale and the pitch is
    // folded into 48 to 59: pad 6 in D is 2 + 11 = 13 semitones above 48, which folds to 49.
    struct Case
    {
        int mode, key, scale, pad, note;
    };
    const Case cases[] = {
        { MODE_CHORD_PRESETS, 5, majorScale, 0, 48 },
        { MODE_CHORD_PRESETS, 5, majorScale, 3, 53 },
        { MODE_CHORD_PRESETS, 5, majorScale, 6, 59 },
        { MODE_CHORD_PRESETS, 5, majorScale, 9, 59 },
        { MODE_CHORD_PRESETS, 5, majorScale, -1, 48 },
        { MODE_LIVE_SCALE, 0, majorScale, 0, 48 },
        { MODE_LIVE_SCALE, 0, majorScale, 6, 59 },
        { MODE_LIVE_SCALE, 0, majorScale, -1, 59 },   // wraps to the last degree
        { MODE_LIVE_SCALE, 0, majorScale, 7, 48 },
        { MODE_LIVE_SCALE, 2, majorScale, 6, 49 },   // C# of D major, folded into 48..59
        { MODE_LIVE_SCALE, 9, naturalMinor, 2, 48 },
        { MODE_LIVE_SCALE, 0, pentaMajor, 5, 48 },   // five degrees: pads 5 and 6 repeat 0 and 1
        { MODE_LIVE_SCALE, 0, pentaMajor, 6, 50 },
    };

    for (const auto& c : cases)
    {
        SlotsHarness h (c.mode);
        h.setKey (c.key, 1, c.scale);
        EXPECT_EQ (h.processor.getPadTriggerNote (c.pad), c.note) << "mode " << c.mode << " key " << c.key << " pad " << c.pad;
    }
}

TEST (Pads, InfoInChordPresetsMode)
{
    // The stored chord is in C and the key moves it. The roman numeral depends on the chord's
    // place in the key, so it survives the move: stored D# is "bIII" in C, F and G alike, though
    // its spelling changes.
    struct Case
    {
        const char* what;
        std::string storedName;
        std::vector<int> stored;
        int key;
        std::vector<int> notes;
        const char* name;
        // Written as UTF-8 bytes. Where a 7 follows, the literal is split, because the digit would
        // otherwise be read as part of the hex escape.
        const char* roman;
    };

    // clang-format off
    const Case cases[] = {
        { "stored name kept", "C", { 60, 64, 67 }, 0, { 60, 64, 67 }, "C", "I" },
        { "moved down into G", "C", { 60, 64, 67 }, 7, { 55, 59, 62 }, "G", "I" },
        { "slash bass moved too", "C/G", { 55, 60, 64, 67 }, 2, { 57, 62, 66, 69 }, "D/A", "I" },
        { "respelled with flats", "D#", { 51, 55, 58 }, 5, { 56, 60, 63 }, "Ab", "bIII" },
        { "flats in C", "D#", { 51, 55, 58 }, 0, { 51, 55, 58 }, "Eb", "bIII" },
        { "sharps in G", "D#", { 51, 55, 58 }, 7, { 46, 50, 53 }, "A#", "bIII" },
        { "half-diminished", "Bm7b5", { 59, 62, 65, 69 }, 0, { 59, 62, 65, 69 }, "Bm7b5", "vii\xc3\xb8" "7" },
        { "root not among the notes: namer", "C", { 50, 53, 57 }, 0, { 50, 53, 57 }, "Dm", "ii" },
        { "no name: namer", "", { 64, 67, 71 }, 0, { 64, 67, 71 }, "Em", "iii" },
        { "unsorted slot", "C", { 67, 60, 64 }, 0, { 60, 64, 67 }, "C", "I" },
        { "a word, not a chord: namer", "Custom", { 60, 64, 67 }, 3, { 63, 67, 70 }, "Eb", "I" },
        { "another word", "Chord", { 62, 65, 69 }, 0, { 62, 65, 69 }, "Dm", "ii" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SlotsHarness h;
        h.setKey (c.key);
        // Slot 4 holds chords that are not on the fifth degree, which shows that the numeral is
        // worked out from the chord and not from the pad's position.
        h.setSlot (4, c.storedName, c.stored);

        const auto info = h.processor.getPadInfo (4);
        EXPECT_EQ (info.notes, c.notes) << c.what;
        EXPECT_EQ (info.name, juce::String::fromUTF8 (c.name)) << c.what;
        EXPECT_EQ (info.roman, juce::String::fromUTF8 (c.roman)) << c.what;
    }
}

TEST (Pads, InfoInLiveScaleMode)
{
    // Expected triads for live pads. Key 10 lies below middle C, so its root is 58 and pad 3
    // starts at 58 + 5 = 63. The first inversion of C lifts 60 to 72, which changes the name to
    // "C/E" but not the numeral.
    struct Case
    {
        int key, pad, inversion;
        std::vector<int> notes;
        const char* name;
        const char* roman;
    };
    const Case cases[] = {
        { 0, 1, 0, { 62, 65, 69 }, "Dm", "ii" },
        { 0, 6, 0, { 71, 74, 77 }, "Bdim", "vii\xc2\xb0" },
        { 10, 3, 0, { 63, 67, 70 }, "Eb", "IV" },
        { 0, 0, 1, { 64, 67, 72 }, "C/E", "I" },
    };

    for (const auto& c : cases)
    {
        SlotsHarness h (MODE_LIVE_SCALE);
        h.setKey (c.key);
        // The default is four notes; three keep the expected chords to plain triads.
        h.setParam ("chordNotes", 3);
        h.setParam ("inversion", (float) c.inversion);

        const auto info = h.processor.getPadInfo (c.pad);
        EXPECT_EQ (info.notes, c.notes) << "pad " << c.pad;
        EXPECT_EQ (info.name, juce::String::fromUTF8 (c.name)) << "pad " << c.pad;
        EXPECT_EQ (info.roman, juce::String::fromUTF8 (c.roman)) << "pad " << c.pad;
    }
}

TEST (Pads, InfoOutsideThePadsOrForAnEmptySlotIsEmpty)
{
    SlotsHarness h;
    for (int pad : { -1, 7, 4 })   // slot 4 is empty
    {
        const auto info = h.processor.getPadInfo (pad);
        EXPECT_TRUE (info.notes.empty());
        EXPECT_TRUE (info.name.isEmpty());
        EXPECT_TRUE (info.roman.isEmpty());
    }

    // Live mode could build a chord for any number by wrapping, so the limits of the pad query
    // need a check of their own there.
    SlotsHarness live (MODE_LIVE_SCALE);
    EXPECT_TRUE (live.processor.getPadInfo (7).notes.empty());
    EXPECT_TRUE (live.processor.getPadInfo (-1).name.isEmpty());
}

TEST (Pads, LiveChordForAnyDegreeWrapsIntoTheScale)
{
    SlotsHarness h (MODE_LIVE_SCALE);
    h.setParam ("chordNotes", 3);
    h.setParam ("voicing", 1);   // open: built unsorted, stored sorted

    const auto tonic = h.processor.makeLiveChordForDegree (0);
    // Open voicing lifts the third from 64 to 76, so the notes are built as 60, 76, 67 and appear
    // here sorted.
    EXPECT_EQ (tonic.notes, (std::vector<int> { 60, 67, 76 }));
    EXPECT_EQ (tonic.name, "C");
    EXPECT_EQ (h.processor.makeLiveChordForDegree (7), tonic);
    // Negative degrees wrap as well, where the plain % operator would leave -1 negative: -7 gives
    // 0 and -1 gives 6. The octave does not move with the wrap, so the chords are equal note for
    // note.
    EXPECT_EQ (h.processor.makeLiveChordForDegree (-7), tonic);
    EXPECT_EQ (h.processor.makeLiveChordForDegree (-1), h.processor.makeLiveChordForDegree (6));
    EXPECT_EQ (h.processor.makeLiveChordForDegree (6).name, "Bdim");

    h.setKey (0, 1, pentaMajor);
    // The wrap follows the length of the scale, five degrees here, and not a fixed seven.
    EXPECT_EQ (h.processor.makeLiveChordForDegree (5), h.processor.makeLiveChordForDegree (0));
}

TEST (Slots, SwappingWithTheStashTradesSlotsLabelAndPositionBothWays)
{
    SlotsHarness h;
    auto& p = h.processor;
    EXPECT_FALSE (p.swapSlotsWithStash());   // nothing stashed: nothing changes
    EXPECT_EQ (p.slots[0], Presets::Chord {});

    p.loadFactoryPreset (2, 5);
    const auto preset = p.slots;
    p.stashCurrentSlots();
    const Presets::Chord imported[] = { { "Dm", { 50, 53, 57 } } };
    // Only one chord is passed, so the other six slots are emptied and differ from the preset
    // wherever it has chords.
    p.setSlots (imported, 1, "Imported", true);

    ASSERT_TRUE (p.swapSlotsWithStash());
    EXPECT_EQ (p.slots, preset);
    // The flag travels with the slots. Since it is false again, the label comes from bank 2,
    // preset 5 and not from the text "Imported".
    EXPECT_FALSE (p.slotsCustom);
    EXPECT_EQ (p.getActivePresetLabel(), juce::String (Presets::getFactoryBanks()[2].presets[5].name));
    EXPECT_EQ (p.bankIndex.load(), 2);
    EXPECT_EQ (p.presetIndex.load(), 5);
    // Besides the stored chords, a swap has to refresh the rows and the saved state. Otherwise the
    // pads would keep playing the imported chord, or a save would write it out.
    EXPECT_EQ (Access::slotRows (p).slotNoteCountRt[0], (int) preset[0].notes.size());
    EXPECT_EQ (p.parameterTree.copyState().getChildWithName ("SLOTS").getChild (0).getProperty ("notes").toString(),
               SonvexAudioProcessor::formatStoredNotes (preset[0].notes));

    // A second swap brings the imported slots back.
    ASSERT_TRUE (p.swapSlotsWithStash());
    EXPECT_EQ (p.slots[0], imported[0]);
    EXPECT_EQ (p.slots[1], Presets::Chord {});
    EXPECT_EQ (p.customLabel, "Imported");
    EXPECT_TRUE (p.slotsCustom);
    EXPECT_TRUE ((bool) p.parameterTree.copyState().getProperty ("slotsCustom"));
    EXPECT_TRUE (p.stashedSlots.present);
    // Swapping does not use up the stash: after two swaps it holds the preset again, ready for a
    // third.
    EXPECT_EQ (p.stashedSlots.chords, preset);
}
