/*
 * Pins the factory chord banks to literal tables and checks the chord shapes they can be built
 * from. The tables hold bank names, preset and chord names, and the exact notes of a few presets;
 * the FactoryBanks tests walk the shared bank list and compare it with them by position, so the
 * order of the rows matters as much as their text. Two further walks need no table: they check the
 * form of each chord's notes and ask the namer to derive the stored name again. The ChordShapes
 * tests go one level down, to makePreset and the interval lists. The tests change no shared state
 * and can run in any order.
 */
#include "harmony/Presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// One row of the name table. It carries no bank or preset number: its place in the table is its
// identity, so a row inserted or moved shifts what all later rows are compared with.
struct ExpectedPreset
{
    const char* name;
    // Names in slot order. A row with too many names does not compile, but one with too few does,
    // and the slots left over hold null pointers, so each row must be written out in full.
    std::array<const char*, Presets::NUM_SLOTS> chordNames;
};

// The position is the bank index, and the length of this list is also the number of banks the
// first test requires. A new bank needs its name here and ten rows at the same place in
// expectedPresets.
const char* const expectedBankNames[] = {
    "Lo-Fi", "Neo-Soul", "Trap / Dark", "Gospel", "Jazz", "R&B", "Pop / EDM", "Cinematic", "Drill / Grime", "House / Garage"
};

// Every factory preset in bank and display order, with the chord names it must show.
const ExpectedPreset expectedPresets[] = {
    // Lo-Fi
    { "Dusty Keys", { "Cmaj9", "Dm9", "Em7", "Fmaj9", "G9", "Am9", "A#maj7" } },
    { "Tape Warm", { "Am9", "Dm9", "Em7", "Fmaj7", "G6", "Cmaj7", "Bm7b5" } },
    { "Rainy Window", { "Cm9", "Fm9", "G#maj7", "A#7", "D#maj9", "Gm7", "Dm7b5" } },
    { "Late Night", { "Em9", "Am9", "Cmaj9", "G13", "Fmaj9", "Bm7", "D6" } },
    { "Cassette", { "Cmaj7", "Am7", "Fmaj7", "G6", "Em7", "Dm7", "Bm7b5" } },
    { "Coffee Shop", { "Fmaj9", "Em9", "Am9", "Dm9", "G13sus", "C6/9", "Bm7b5" } },
    { "VHS Dreams", { "Am9", "Fmaj7#11", "Cmaj9", "G9", "Dm11", "Em7", "A#maj7" } },
    { "Bedroom", { "Dm9", "G9", "Cmaj9", "Am9", "F6/9", "E7#9", "A#maj9" } },
    { "Dusk", { "Em9", "Cmaj9", "Am11", "Bm7", "Fmaj9", "G6", "Dm9" } },
    { "Study Session", { "C6/9", "Em7", "Fmaj7", "Am7", "Dm7", "G7sus4", "A#maj7" } },
    // Neo-Soul
    { "Velvet", { "Cmaj9", "Dm11", "Em9", "Fmaj7#11", "G13sus", "Am11", "Bm7b5" } },
    { "Silk", { "Dm9", "G13", "Cmaj9", "Am9", "Fmaj9", "E7#9", "A#maj7#11" } },
    { "Honey Glow", { "Fmaj9", "Em9", "Dm9", "Cmaj9", "Bm7b5", "Am11", "G13sus" } },
    { "Slow Jam", { "Am9", "C6/9", "Dm9", "F6/9", "E7#9", "G9", "Bm7b5" } },
    { "Butter", { "Dm9", "G13", "Cmaj9", "Fmaj9", "Bm7b5", "E7b9", "Am9" } },
    { "Purple", { "D#maj9", "Cm9", "G#maj9", "A#13sus", "Gm9", "Fm9", "D7b9" } },
    { "Golden Hour", { "Cmaj9", "Em11", "Am9", "Dm11", "G13sus", "Fmaj7#11", "B7#5" } },
    { "Voodoo", { "E7#9", "G13", "Am9", "C9", "D7#9", "F9", "B7#5" } },
    { "Sunday Roast", { "Fmaj9", "Dm9", "A#maj9", "C13sus", "Am11", "Gm9", "Em7b5" } },
    { "Quiet Storm", { "Am11", "Dm9", "G13sus", "Cmaj9", "Fmaj9", "Bm11", "E7b9" } },
    // Trap / Dark
    { "Dark Mode", { "Cm(add9)", "Fm", "Gm", "G#", "A#", "D#", "Ddim" } },
    { "808 Nights", { "Am(add9)", "F", "C", "G", "Dm", "Em", "Bdim" } },
    { "Phonk", { "Fm(add9)", "C#", "G#", "D#", "Cm", "A#m", "Gdim" } },
    { "Menace", { "Gm(add9)", "Cm7", "D7", "D#maj7", "A#", "F#dim7", "Fm" } },
    { "Villain", { "Am(add9)", "Dm", "F", "E7", "C", "Bdim", "G#dim7" } },
    { "Graveyard", { "Dm(add9)", "Gm", "A#", "A7", "C#dim7", "F", "Em7b5" } },
    { "Sicko", { "Fm(add9)", "Cm", "C#", "D#m", "G#m", "A#dim", "G7#5" } },
    { "Paranoid", { "Em(add9)", "C", "Am", "F#m7b5", "G", "B7", "Dm" } },
    { "Twilight", { "Bm(add9)", "G", "Em", "F#m", "A", "Cm(maj7)", "D#dim7" } },
    { "Underworld", { "Cm(add9)", "D#m", "Fm", "G#", "G7b9", "A#m", "Ddim" } },
    // Gospel
    { "Sunday Morning", { "C6/9", "Dm9", "E7", "Fmaj9", "G13sus", "Am9", "Bdim7" } },
    { "Praise Break", { "Cmaj9", "Fmaj9", "G13", "Am11", "D9", "E7#9", "G#dim7" } },
    { "Choir Stack", { "Cmaj9", "Em11", "Fmaj9", "G13sus", "Am9", "Dm11", "Bm7b5" } },
    { "Testimony", { "Fmaj9", "Gm9", "Am7", "A#maj9", "C13sus", "Dm9", "Em7b5" } },
    { "Hallelujah", { "Cmaj9", "E7", "Am9", "D9", "G13sus", "Fmaj9", "Bdim7" } },
    { "Organ Room", { "C13sus", "F6/9", "G7b9", "Am9", "Dm11", "E7#9", "G#dim7" } },
    { "Altar Call", { "Fmaj9", "A7", "Dm9", "G13", "C6/9", "A#maj9", "Em7b5" } },
    { "Shout Music", { "C9", "F9", "G13", "G#dim7", "Am7", "D9", "B7b9" } },
    { "Amazing", { "G13sus", "Cmaj9", "Em11", "Am9", "Fmaj7#11", "D9", "Bm7b5" } },
    { "Revival", { "C6/9", "D#dim7", "Dm9", "G7b9", "Am11", "Fm6", "B7#5" } },
    // Jazz
    { "Blue Bossa", { "Cm9", "Fm9", "Dm7b5", "G7#9", "D#maj9", "G#maj7#11", "A#13" } },
    { "Autumn", { "Dm11", "G13", "Cmaj9", "Fmaj7#11", "Bm7b5", "E7#9", "Am9" } },
    { "Bird Changes", { "C6/9", "A7", "Dm9", "G13", "Em7", "D#dim7", "Fm6" } },
    { "Midnight Ballad", { "Cmaj9", "D#9", "Am11", "D7#9", "G13sus", "Fmaj9", "B7#9" } },
    { "So What", { "Dm11", "D#m11", "Gm11", "Am11", "C6/9", "F6/9", "A#maj7#11" } },
    { "Ballad Noir", { "Cm(maj7)", "G#maj7#11", "Fm9", "G7b9", "D#6/9", "Dm7b5", "Bdim7" } },
    { "Bossa Sunset", { "Fmaj9", "F#dim7", "Gm9", "C13", "Am7", "D7b9", "A#maj7#11" } },
    { "Bebop Blues", { "C9", "F9", "G13", "Em7b5", "A7b9", "Dm9", "C#7#5" } },
    { "Minor Swing", { "Am6", "Dm6", "E7b9", "Am9", "Fmaj7", "Bm7b5", "C6/9" } },
    { "After Hours", { "D#maj9", "Cm11", "Fm9", "A#13", "G#maj7#11", "G7#5", "Dm7b5" } },
    // R&B
    { "Smooth", { "Am9", "Dm9", "Cmaj9", "Gadd9", "Fmaj9", "Em7", "Bm7b5" } },
    { "Toxic", { "Em9", "Cmaj9", "Gmaj9", "Dadd9", "Am9", "B7#9", "F#m7b5" } },
    { "Heartbreak", { "Cm9", "G#maj9", "D#maj9", "A#9", "Fm9", "G7#9", "Dm7b5" } },
    { "2AM Texts", { "Fmaj9", "G9", "Em9", "Am9", "Dm11", "Cmaj9", "A#maj7#11" } },
    { "Confessions", { "Cm9", "G#maj9", "D#maj9", "A#9", "Fm11", "G7#9", "Dm7b5" } },
    { "Weekend", { "Em9", "Gmaj9", "Am11", "Cmaj9", "Bm9", "Dadd9", "F#m7b5" } },
    { "Slow Dance", { "Fmaj9", "Am9", "Dm11", "A#maj9", "Gm9", "C13sus", "E7b9" } },
    { "Baby Making", { "C#maj9", "A#m9", "D#m11", "G#13sus", "Cm7", "Fm9", "G7#5" } },
    { "Icebox", { "Am9", "Em9", "Fmaj9", "Gadd9", "Dm11", "C6/9", "B7b9" } },
    { "Velour", { "Gm9", "Cm11", "D#6/9", "F13sus", "D7b9", "G#maj7#11", "A#9" } },
    // Pop / EDM
    { "Anthem", { "C", "G", "Am", "F", "Em", "Dm", "Gsus4" } },
    { "Festival", { "Am", "F", "C", "G", "Dm", "E", "Gsus4" } },
    { "Skyline", { "Cadd9", "Gadd9", "Am(add9)", "Fadd9", "Dm(add9)", "Em7", "Bsus4" } },
    { "Neon", { "C", "A#", "F", "Gm", "Am", "D#", "Csus4" } },
    { "Radio", { "C", "G", "Am", "Fadd9", "Dm7", "Em7", "Gsus4" } },
    { "Stadium", { "Am", "C", "G", "F", "Dm(add9)", "E", "A#" } },
    { "Midnight City", { "Fadd9", "Cadd9", "Gadd9", "Am(add9)", "Dm(add9)", "A#add9", "Em7" } },
    { "Summer", { "Cadd9", "Gsus4", "Am7", "Fmaj7", "Dsus2", "Em", "A#sus2" } },
    { "Chorus Lift", { "G#", "A#", "Cm", "D#", "Fm", "Gsus4", "C#maj7" } },
    { "Big Room", { "Am(add9)", "Fmaj7", "C", "G", "Em", "Dsus2", "Bsus4" } },
    // Cinematic
    { "Rising Dawn", { "C5", "G5", "Am(add9)", "Fmaj9", "Em7", "Dsus2", "Cmaj9" } },
    { "Dark Horizon", { "Cm(add9)", "G#maj7", "D#5", "A#sus2", "Fm", "Gsus4", "Dm7b5" } },
    { "Hero Theme", { "C", "F", "Gsus4", "Am", "A#", "Dm", "Em" } },
    { "Tension", { "C5", "C#", "D#m", "B5", "F#dim", "G#m", "A#5" } },
    { "Interstellar", { "Csus2", "Gsus2", "Am(add9)", "Fmaj7", "Dsus2", "Em7", "A#sus2" } },
    { "Last Stand", { "Cm", "G#", "D#", "A#", "Fm", "Gm", "D5" } },
    { "Frozen Planet", { "Em(add9)", "Cmaj7#11", "Gmaj9", "Am11", "Bsus4", "Dmaj7", "F#m7b5" } },
    { "Departure", { "Cmaj9", "Gadd9", "Am9", "Fmaj7#11", "Em9", "Dsus2", "Bm11" } },
    { "Requiem", { "Am(maj7)", "Cm", "E7b9", "F", "Dm6", "G#dim7", "B5" } },
    { "New World", { "C", "G", "Am", "Em", "F", "D", "A#" } },
    // Drill / Grime
    { "Opps", { "Cm(add9)", "Gm", "G#", "A#m", "Fm", "D#", "Ddim" } },
    { "Cold Streets", { "Em(add9)", "C", "B7b9", "Am", "G", "F#dim", "Dm" } },
    { "Balaclava", { "Fm(add9)", "C#", "C7b9", "A#m", "G#", "D#m", "Gdim" } },
    { "Night Shift", { "Gm(add9)", "D#", "A#", "Cm", "D7b9", "Fm", "F#dim7" } },
    { "Sliding", { "Am(add9)", "F", "E7b9", "Dm", "C", "G#dim7", "Bdim" } },
    { "Pressure", { "Dm(add9)", "A#", "A7b9", "Gm", "F", "C#dim7", "Em7b5" } },
    { "Trenches", { "Cm(add9)", "D#5", "G#m(add9)", "A#5", "Fm(add9)", "G7b9", "D5" } },
    { "Mask On", { "Em(add9)", "C", "D", "B7b9", "G", "Am", "F#m7b5" } },
    { "Postcode", { "Bm(add9)", "D", "Em", "Gm(add9)", "F#7b9", "A", "Cmaj7" } },
    { "War Ready", { "F#m(add9)", "D", "A", "E", "C#7b9", "Bm", "G#dim" } },
    // House / Garage
    { "Warehouse", { "Am9", "Fmaj9", "Cmaj9", "G9", "Dm11", "Em9", "Bm7b5" } },
    { "Deep End", { "Cm9", "D#maj9", "Fm11", "Gm9", "G#maj9", "A#13sus", "Dm7b5" } },
    { "Piano Anthem", { "Cadd9", "Fadd9", "Gadd9", "Am7", "Em7", "Dm7", "A#add9" } },
    { "2-Step", { "Em9", "Gmaj9", "Am11", "Cmaj9", "F#m7b5", "B7#9", "D9" } },
    { "Sunset Terrace", { "Fmaj9", "G13sus", "Em9", "Am9", "Dm11", "Cmaj9", "A#maj9" } },
    { "Basement", { "Gm9", "Cm9", "D#6/9", "F13sus", "A#maj9", "D7#9", "Am7b5" } },
    { "Organ Bass", { "Am7", "Cmaj7", "Dm7", "Em7", "G7sus4", "Fmaj7", "Bm7b5" } },
    { "Filter Disco", { "F6/9", "Em9", "Dm9", "C6/9", "Am9", "G13", "A#6/9" } },
    { "Rooftop", { "Dadd9", "Aadd9", "Bm9", "Gmaj9", "F#m7", "Eadd9", "C#m7" } },
    { "Sunrise", { "Cmaj9", "Gadd9", "Am11", "F6/9", "Em11", "Dadd9", "A#maj7#11" } },
};

// Exact notes for one preset, found by index and not by name. Bank 7, preset 8 is Requiem, row 78
// of expectedPresets; if presets are reordered, these two numbers must follow.
struct ExpectedNotes
{
    int bank;
    int preset;
    // MIDI notes, one list per slot, lowest first. The comparison is exact, so the order of the
    // notes inside a list counts too. A slot left out would be an empty list and fail against a
    // chord that has notes.
    std::array<std::vector<int>, Presets::NUM_SLOTS> notes;
};

// Presets whose voicings cover the close, spread, fourths and altered shapes.
// clang-format off
const ExpectedNotes expectedNotes[] = {
    { 0, 0, {{ { 48, 52, 55, 59, 62 }, { 50, 53, 57, 60, 64 }, { 52, 55, 59, 62 }, { 53, 57, 60, 64, 67 },
               { 55, 59, 62, 65, 69 }, { 57, 60, 64, 67, 71 }, { 58, 62, 65, 69 } }} },          // Dusty Keys
    { 1, 0, {{ { 48, 55, 59, 62, 64 }, { 50, 55, 60, 65, 69 }, { 52, 59, 62, 66, 67 }, { 53, 57, 64, 67, 71 },
               { 55, 60, 65, 69, 76 }, { 45, 50, 55, 60, 64 }, { 47, 50, 53, 57 } }} },          // Velvet
    { 1, 1, {{ { 50, 57, 60, 64, 65 }, { 55, 59, 65, 69, 76 }, { 48, 55, 59, 62, 64 }, { 45, 48, 52, 55, 59 },
               { 53, 57, 60, 64, 67 }, { 52, 56, 62, 67 }, { 58, 62, 69, 72, 76 } }} },          // Silk
    { 7, 8, {{ { 45, 48, 52, 56 }, { 48, 51, 55 }, { 52, 56, 62, 65 }, { 53, 57, 60 },
               { 50, 53, 57, 59 }, { 56, 59, 62, 65 }, { 47, 54, 59 } }} },                      // Requiem
};
// clang-format on
}   // namespace

// Compares by position in three nested steps: bank, preset, slot. The two size checks are
// assertions that end the test, because the loops below use the same indices to read the expected
// tables; the name checks only record a failure and go on, so one run lists all the names that
// differ.
TEST (FactoryBanks, BanksPresetsAndChordNamesInOrder)
{
    const auto& banks = Presets::getFactoryBanks();
    ASSERT_EQ (banks.size(), std::size (expectedBankNames));

    for (size_t b = 0; b < banks.size(); ++b)
    {
        SCOPED_TRACE (expectedBankNames[b]);
        EXPECT_EQ (banks[b].name, expectedBankNames[b]);
        // The flat table gives each bank exactly ten rows. With eleven presets in a bank, the last
        // would be compared with the first row of the next bank, and in the last bank it would
        // read past the table.
        ASSERT_EQ (banks[b].presets.size(), 10u);

        for (size_t p = 0; p < banks[b].presets.size(); ++p)
        {
            const auto& preset = banks[b].presets[p];
            // Bank 3, preset 2 gives row 3 * 10 + 2 = 32, which is Choir Stack.
            const auto& expected = expectedPresets[b * 10 + p];
            SCOPED_TRACE (expected.name);
            EXPECT_EQ (preset.name, expected.name);

            for (int i = 0; i < Presets::NUM_SLOTS; ++i)
            {
                EXPECT_EQ (preset.chords[(size_t) i].name, expected.chordNames[(size_t) i]) << "pad " << i;
                EXPECT_FALSE (preset.chords[(size_t) i].notes.empty()) << "pad " << i;
            }
        }
    }
}

// Compares addresses, not contents: both calls must return a reference to the same object. A list
// rebuilt elsewhere on each call could hold equal banks and still fail here.
TEST (FactoryBanks, BuiltOnceAndShared)
{
    EXPECT_EQ (&Presets::getFactoryBanks(), &Presets::getFactoryBanks());
}

// Names alone do not fix a voicing. Cmaj9 is 48 52 55 59 62 in Dusty Keys but 48 55 59 62 64 in
// Velvet, and both bear the same name, so a change from one to the other shows up only in a
// comparison of notes.
TEST (FactoryBanks, SampleNotes)
{
    const auto& banks = Presets::getFactoryBanks();

    for (const auto& expected : expectedNotes)
    {
        const auto& preset = banks[(size_t) expected.bank].presets[(size_t) expected.preset];
        SCOPED_TRACE (preset.name);

        for (size_t i = 0; i < expected.notes.size(); ++i)
            EXPECT_EQ (preset.chords[i].notes, expected.notes[i]) << "pad " << i;
    }
}

// Covers the whole bank list, including presets with no row in expectedNotes. A chord with too few
// notes ends the test at once, so chords after it are not looked at in that run; the other checks
// carry on.
TEST (FactoryBanks, NotesAscendingWithTheRootInTheBass)
{
    for (const auto& bank : Presets::getFactoryBanks())
        for (const auto& preset : bank.presets)
            for (const auto& chord : preset.chords)
            {
                SCOPED_TRACE (preset.name + " " + chord.name);
                // Power chords meet this minimum by doubling the root: B5 in Requiem is 47 54 59.
                // Stopping here also keeps front() below from being called on an empty list.
                ASSERT_GE (chord.notes.size(), 3u);
                EXPECT_TRUE (std::is_sorted (chord.notes.begin(), chord.notes.end()));
                // is_sorted accepts equal neighbours, so 48 52 52 would pass the line above and
                // fail here. Together the two checks demand strictly rising notes; looking at
                // neighbours is enough, since sorting puts duplicates side by side.
                EXPECT_EQ (std::adjacent_find (chord.notes.begin(), chord.notes.end()), chord.notes.end());
                // Both limits are in use: Requiem's Am(maj7) starts on 45 and the A#maj7 of Dusty
                // Keys on 58. A preset with a lower or higher bass needs the range changed along
                // with it.
                EXPECT_GE (chord.notes.front(), 45);
                EXPECT_LE (chord.notes.front(), 58);
            }
}

// The stored names must agree with what the namer reads from the notes, or a pad would show one
// name and the readout another once the chord is played.
TEST (FactoryBanks, EveryChordNameConsistentWithItsNotes)
{
    // The namer is given the notes and the same two fixed arguments each time, never the stored
    // name. Different voicings of one chord must therefore come back alike: 52 55 59 62 66 and 52
    // 59 62 66 67 are both Em9.
    for (const auto& bank : Presets::getFactoryBanks())
        for (const auto& preset : bank.presets)
            for (const auto& chord : preset.chords)
                EXPECT_EQ (Presets::nameChordImpl (chord.notes, -1, false), chord.name) << preset.name;
}

// Each entry is a root note and a shape id, and the notes are the root plus the shape's intervals.
// Shape 7 on 48 adds 0 4 7 11 14; shape 8 keeps the name but lifts the third an octave, from 52 to
// 64, which puts it on top. Shapes 12 and 13 do the same for the minor ninth on 50.
TEST (ChordShapes, MakePresetBuildsEachEntry)
{
    // The ids are positions in the shape list, so a shape inserted before one of them changes what
    // these entries build.
    const auto preset = Presets::makePreset ("x", { { { 48, 7 }, { 48, 8 }, { 50, 12 }, { 50, 13 }, { 47, 0 }, { 57, 30 }, { -1, 0 } } });

    EXPECT_EQ (preset.name, "x");
    EXPECT_EQ (preset.chords[0], (Presets::Chord { "Cmaj9", { 48, 52, 55, 59, 62 } }));
    EXPECT_EQ (preset.chords[1], (Presets::Chord { "Cmaj9", { 48, 55, 59, 62, 64 } }));
    EXPECT_EQ (preset.chords[2], (Presets::Chord { "Dm9", { 50, 53, 57, 60, 64 } }));
    EXPECT_EQ (preset.chords[3], (Presets::Chord { "Dm9", { 50, 57, 60, 64, 65 } }));
    EXPECT_EQ (preset.chords[4], (Presets::Chord { "B", { 47, 51, 54 } }));
    EXPECT_EQ (preset.chords[5], (Presets::Chord { "Am6/9", { 57, 60, 64, 66, 71 } }));
    // Below note 0 the root is still named by its non-negative pitch class.
    EXPECT_EQ (preset.chords[6].name, "B");
}

// Intervals that start at 0 and rise strictly give, on any root, notes with the root lowest and no
// duplicates, the form the factory chords are also checked for. Ids run from 0 to NUM_SHAPES - 1
// without gaps.
TEST (ChordShapes, IntervalsStartAtTheRootAndAscend)
{
    for (int id = 0; id < Presets::NUM_SHAPES; ++id)
    {
        const auto& intervals = Presets::shape (id).intervals;
        SCOPED_TRACE (id);
        ASSERT_FALSE (intervals.empty());
        EXPECT_EQ (intervals.front(), 0);
        // The predicate matches a neighbour that fails to rise, so reaching the end means strictly
        // ascending: 0 4 4 is caught at its second pair, while steps past the octave, such as 11
        // to 14, are fine.
        EXPECT_TRUE (std::adjacent_find (intervals.begin(), intervals.end(), [] (int a, int b) { return a >= b; }) == intervals.end());
    }
}
