/*
 * Expands compact constant tables into ten factory banks of ten presets each. A table entry is a
 * root note and a shape number: shape() looks the number up, makeChord adds the intervals to the
 * root and joins root name and suffix, makePreset does this for each slot, and buildFactoryBanks
 * pairs names with entries by position. getFactoryBanks runs all this once, on first use, and then
 * hands out the same constant result. Since numbers and positions are the only links between the
 * tables, reordering one of them changes what presets are called or how they sound.
 */
#include "Presets.h"

#include <iterator>
#include <utility>

namespace Presets
{
namespace
{
// In display order.
constexpr const char* bankNames[] = {
    "Lo-Fi", "Neo-Soul", "Trap / Dark", "Gospel", "Jazz", "R&B", "Pop / EDM", "Cinematic", "Drill / Grime", "House / Garage"
};

// Ten per bank, in display order.
// clang-format off
constexpr const char* presetNames[] = {
    "Dusty Keys", "Tape Warm", "Rainy Window", "Late Night", "Cassette",   // Lo-Fi
    "Coffee Shop", "VHS Dreams", "Bedroom", "Dusk", "Study Session",
    "Velvet", "Silk", "Honey Glow", "Slow Jam", "Butter",   // Neo-Soul
    "Purple", "Golden Hour", "Voodoo", "Sunday Roast", "Quiet Storm",
    "Dark Mode", "808 Nights", "Phonk", "Menace", "Villain",   // Trap / Dark
    "Graveyard", "Sicko", "Paranoid", "Twilight", "Underworld",
    "Sunday Morning", "Praise Break", "Choir Stack", "Testimony", "Hallelujah",   // Gospel
    "Organ Room", "Altar Call", "Shout Music", "Amazing", "Revival",
    "Blue Bossa", "Autumn", "Bird Changes", "Midnight Ballad", "So What",   // Jazz
    "Ballad Noir", "Bossa Sunset", "Bebop Blues", "Minor Swing", "After Hours",
    "Smooth", "Toxic", "Heartbreak", "2AM Texts", "Confessions",   // R&B
    "Weekend", "Slow Dance", "Baby Making", "Icebox", "Velour",
    "Anthem", "Festival", "Skyline", "Neon", "Radio",   // Pop / EDM
    "Stadium", "Midnight City", "Summer", "Chorus Lift", "Big Room",
    "Rising Dawn", "Dark Horizon", "Hero Theme", "Tension", "Interstellar",   // Cinematic
    "Last Stand", "Frozen Planet", "Departure", "Requiem", "New World",
    "Opps", "Cold Streets", "Balaclava", "Night Shift", "Sliding",   // Drill / Grime
    "Pressure", "Trenches", "Mask On", "Postcode", "War Ready",
    "Warehouse", "Deep End", "Piano Anthem", "2-Step", "Sunset Terrace",   // House / Garage
    "Basement", "Organ Bass", "Filter Disco", "Rooftop", "Sunrise",
};

// 100 blocks of seven root:shape entries, one block per preset, in the order of presetNames.
constexpr std::array<Entry, NUM_SLOTS> factoryEntries[] = {
    // Lo-Fi
    {{ { 48, 7 }, { 50, 12 }, { 52, 11 }, { 53, 7 }, { 55, 19 }, { 57, 12 }, { 58, 6 } }},   // Dusty Keys
    {{ { 45, 12 }, { 50, 12 }, { 52, 11 }, { 53, 6 }, { 55, 24 }, { 48, 6 }, { 47, 25 } }},   // Tape Warm
    {{ { 48, 12 }, { 53, 12 }, { 56, 6 }, { 58, 18 }, { 51, 7 }, { 55, 11 }, { 50, 25 } }},   // Rainy Window
    {{ { 52, 12 }, { 57, 12 }, { 48, 7 }, { 55, 20 }, { 53, 7 }, { 47, 11 }, { 50, 24 } }},   // Late Night
    {{ { 48, 6 }, { 45, 11 }, { 53, 6 }, { 55, 24 }, { 52, 11 }, { 50, 11 }, { 47, 25 } }},   // Cassette
    {{ { 53, 7 }, { 52, 12 }, { 45, 12 }, { 50, 12 }, { 55, 23 }, { 48, 9 }, { 47, 25 } }},   // Coffee Shop
    {{ { 45, 12 }, { 53, 10 }, { 48, 7 }, { 55, 19 }, { 50, 14 }, { 52, 11 }, { 58, 6 } }},   // VHS Dreams
    {{ { 50, 12 }, { 55, 19 }, { 48, 7 }, { 57, 12 }, { 53, 9 }, { 52, 21 }, { 58, 7 } }},   // Bedroom
    {{ { 52, 12 }, { 48, 8 }, { 45, 14 }, { 47, 11 }, { 53, 7 }, { 55, 24 }, { 50, 12 } }},   // Dusk
    {{ { 48, 9 }, { 52, 11 }, { 53, 6 }, { 57, 11 }, { 50, 11 }, { 55, 22 }, { 58, 6 } }},   // Study Session
    // Neo-Soul
    {{ { 48, 8 }, { 50, 14 }, { 52, 13 }, { 53, 10 }, { 55, 23 }, { 45, 14 }, { 47, 25 } }},   // Velvet
    {{ { 50, 13 }, { 55, 20 }, { 48, 8 }, { 45, 12 }, { 53, 7 }, { 52, 21 }, { 58, 10 } }},   // Silk
    {{ { 53, 7 }, { 52, 12 }, { 50, 12 }, { 48, 8 }, { 47, 25 }, { 57, 14 }, { 55, 23 } }},   // Honey Glow
    {{ { 45, 13 }, { 48, 9 }, { 50, 12 }, { 53, 9 }, { 52, 21 }, { 55, 19 }, { 47, 25 } }},   // Slow Jam
    {{ { 50, 13 }, { 55, 20 }, { 48, 8 }, { 53, 7 }, { 47, 25 }, { 52, 27 }, { 45, 13 } }},   // Butter
    {{ { 51, 7 }, { 48, 12 }, { 56, 7 }, { 58, 23 }, { 55, 12 }, { 53, 12 }, { 50, 27 } }},   // Purple
    {{ { 48, 8 }, { 52, 14 }, { 45, 13 }, { 50, 14 }, { 55, 23 }, { 53, 10 }, { 47, 28 } }},   // Golden Hour
    {{ { 52, 21 }, { 55, 20 }, { 45, 12 }, { 48, 19 }, { 50, 21 }, { 53, 19 }, { 47, 28 } }},   // Voodoo
    {{ { 53, 7 }, { 50, 12 }, { 58, 7 }, { 48, 23 }, { 57, 14 }, { 55, 12 }, { 52, 25 } }},   // Sunday Roast
    {{ { 45, 14 }, { 50, 12 }, { 55, 23 }, { 48, 8 }, { 53, 7 }, { 47, 14 }, { 52, 27 } }},   // Quiet Storm
    // Trap / Dark
    {{ { 48, 16 }, { 53, 1 }, { 55, 1 }, { 56, 0 }, { 58, 0 }, { 51, 0 }, { 50, 2 } }},   // Dark Mode
    {{ { 45, 16 }, { 53, 0 }, { 48, 0 }, { 55, 0 }, { 50, 1 }, { 52, 1 }, { 47, 2 } }},   // 808 Nights
    {{ { 53, 16 }, { 49, 0 }, { 56, 0 }, { 51, 0 }, { 48, 1 }, { 58, 1 }, { 55, 2 } }},   // Phonk
    {{ { 55, 16 }, { 48, 11 }, { 50, 18 }, { 51, 6 }, { 58, 0 }, { 54, 26 }, { 53, 1 } }},   // Menace
    {{ { 45, 16 }, { 50, 1 }, { 53, 0 }, { 52, 18 }, { 48, 0 }, { 47, 2 }, { 56, 26 } }},   // Villain
    {{ { 50, 16 }, { 55, 1 }, { 58, 0 }, { 57, 18 }, { 49, 26 }, { 53, 0 }, { 52, 25 } }},   // Graveyard
    {{ { 53, 16 }, { 48, 1 }, { 49, 0 }, { 51, 1 }, { 56, 1 }, { 58, 2 }, { 55, 28 } }},   // Sicko
    {{ { 52, 16 }, { 48, 0 }, { 45, 1 }, { 54, 25 }, { 55, 0 }, { 47, 18 }, { 50, 1 } }},   // Paranoid
    {{ { 47, 16 }, { 55, 0 }, { 52, 1 }, { 54, 1 }, { 57, 0 }, { 48, 29 }, { 51, 26 } }},   // Twilight
    {{ { 48, 16 }, { 51, 1 }, { 53, 1 }, { 56, 0 }, { 55, 27 }, { 58, 1 }, { 50, 2 } }},   // Underworld
    // Gospel
    {{ { 48, 9 }, { 50, 12 }, { 52, 18 }, { 53, 7 }, { 55, 23 }, { 57, 12 }, { 47, 26 } }},   // Sunday Morning
    {{ { 48, 7 }, { 53, 7 }, { 55, 20 }, { 45, 14 }, { 50, 19 }, { 52, 21 }, { 56, 26 } }},   // Praise Break
    {{ { 48, 8 }, { 52, 14 }, { 53, 8 }, { 55, 23 }, { 57, 13 }, { 50, 14 }, { 47, 25 } }},   // Choir Stack
    {{ { 53, 7 }, { 55, 12 }, { 57, 11 }, { 58, 7 }, { 48, 23 }, { 50, 12 }, { 52, 25 } }},   // Testimony
    {{ { 48, 7 }, { 52, 18 }, { 57, 12 }, { 50, 19 }, { 55, 23 }, { 53, 7 }, { 47, 26 } }},   // Hallelujah
    {{ { 48, 23 }, { 53, 9 }, { 55, 27 }, { 45, 12 }, { 50, 14 }, { 52, 21 }, { 56, 26 } }},   // Organ Room
    {{ { 53, 7 }, { 57, 18 }, { 50, 12 }, { 55, 20 }, { 48, 9 }, { 58, 7 }, { 52, 25 } }},   // Altar Call
    {{ { 48, 19 }, { 53, 19 }, { 55, 20 }, { 56, 26 }, { 57, 11 }, { 50, 19 }, { 47, 27 } }},   // Shout Music
    {{ { 55, 23 }, { 48, 8 }, { 52, 14 }, { 57, 12 }, { 53, 10 }, { 50, 19 }, { 47, 25 } }},   // Amazing
    {{ { 48, 9 }, { 51, 26 }, { 50, 12 }, { 55, 27 }, { 45, 14 }, { 53, 15 }, { 47, 28 } }},   // Revival
    // Jazz
    {{ { 48, 12 }, { 53, 12 }, { 50, 25 }, { 55, 21 }, { 51, 7 }, { 56, 10 }, { 58, 20 } }},   // Blue Bossa
    {{ { 50, 14 }, { 55, 20 }, { 48, 7 }, { 53, 10 }, { 47, 25 }, { 52, 21 }, { 45, 12 } }},   // Autumn
    {{ { 48, 9 }, { 45, 18 }, { 50, 12 }, { 55, 20 }, { 52, 11 }, { 51, 26 }, { 53, 15 } }},   // Bird Changes
    {{ { 48, 8 }, { 51, 19 }, { 45, 14 }, { 50, 21 }, { 55, 23 }, { 53, 7 }, { 47, 21 } }},   // Midnight Ballad
    {{ { 50, 14 }, { 51, 14 }, { 55, 14 }, { 45, 14 }, { 48, 9 }, { 53, 9 }, { 58, 10 } }},   // So What
    {{ { 48, 29 }, { 56, 10 }, { 53, 12 }, { 55, 27 }, { 51, 9 }, { 50, 25 }, { 47, 26 } }},   // Ballad Noir
    {{ { 53, 7 }, { 54, 26 }, { 55, 12 }, { 48, 20 }, { 57, 11 }, { 50, 27 }, { 58, 10 } }},   // Bossa Sunset
    {{ { 48, 19 }, { 53, 19 }, { 55, 20 }, { 52, 25 }, { 57, 27 }, { 50, 12 }, { 49, 28 } }},   // Bebop Blues
    {{ { 45, 15 }, { 50, 15 }, { 52, 27 }, { 57, 12 }, { 53, 6 }, { 47, 25 }, { 48, 9 } }},   // Minor Swing
    {{ { 51, 7 }, { 48, 14 }, { 53, 12 }, { 58, 20 }, { 56, 10 }, { 55, 28 }, { 50, 25 } }},   // After Hours
    // R&B
    {{ { 45, 12 }, { 50, 12 }, { 48, 7 }, { 55, 17 }, { 53, 7 }, { 52, 11 }, { 47, 25 } }},   // Smooth
    {{ { 52, 12 }, { 48, 7 }, { 55, 7 }, { 50, 17 }, { 45, 12 }, { 47, 21 }, { 54, 25 } }},   // Toxic
    {{ { 48, 12 }, { 56, 7 }, { 51, 7 }, { 58, 19 }, { 53, 12 }, { 55, 21 }, { 50, 25 } }},   // Heartbreak
    {{ { 53, 7 }, { 55, 19 }, { 52, 12 }, { 57, 12 }, { 50, 14 }, { 48, 8 }, { 58, 10 } }},   // 2AM Texts
    {{ { 48, 12 }, { 56, 7 }, { 51, 7 }, { 58, 19 }, { 53, 14 }, { 55, 21 }, { 50, 25 } }},   // Confessions
    {{ { 52, 12 }, { 55, 7 }, { 45, 14 }, { 48, 8 }, { 47, 12 }, { 50, 17 }, { 54, 25 } }},   // Weekend
    {{ { 53, 7 }, { 57, 12 }, { 50, 14 }, { 58, 7 }, { 55, 12 }, { 48, 23 }, { 52, 27 } }},   // Slow Dance
    {{ { 49, 7 }, { 58, 12 }, { 51, 14 }, { 56, 23 }, { 48, 11 }, { 53, 12 }, { 55, 28 } }},   // Baby Making
    {{ { 45, 12 }, { 52, 12 }, { 53, 7 }, { 55, 17 }, { 50, 14 }, { 48, 9 }, { 47, 27 } }},   // Icebox
    {{ { 55, 12 }, { 48, 14 }, { 51, 9 }, { 53, 23 }, { 50, 27 }, { 56, 10 }, { 58, 19 } }},   // Velour
    // Pop / EDM
    {{ { 48, 0 }, { 55, 0 }, { 57, 1 }, { 53, 0 }, { 52, 1 }, { 50, 1 }, { 55, 4 } }},   // Anthem
    {{ { 45, 1 }, { 53, 0 }, { 48, 0 }, { 55, 0 }, { 50, 1 }, { 52, 0 }, { 55, 4 } }},   // Festival
    {{ { 48, 17 }, { 55, 17 }, { 57, 16 }, { 53, 17 }, { 50, 16 }, { 52, 11 }, { 47, 4 } }},   // Skyline
    {{ { 48, 0 }, { 58, 0 }, { 53, 0 }, { 55, 1 }, { 57, 1 }, { 51, 0 }, { 48, 4 } }},   // Neon
    {{ { 48, 0 }, { 55, 0 }, { 57, 1 }, { 53, 17 }, { 50, 11 }, { 52, 11 }, { 55, 4 } }},   // Radio
    {{ { 45, 1 }, { 48, 0 }, { 55, 0 }, { 53, 0 }, { 50, 16 }, { 52, 0 }, { 58, 0 } }},   // Stadium
    {{ { 53, 17 }, { 48, 17 }, { 55, 17 }, { 57, 16 }, { 50, 16 }, { 58, 17 }, { 52, 11 } }},   // Midnight City
    {{ { 48, 17 }, { 55, 4 }, { 57, 11 }, { 53, 6 }, { 50, 3 }, { 52, 1 }, { 58, 3 } }},   // Summer
    {{ { 56, 0 }, { 58, 0 }, { 48, 1 }, { 51, 0 }, { 53, 1 }, { 55, 4 }, { 49, 6 } }},   // Chorus Lift
    {{ { 45, 16 }, { 53, 6 }, { 48, 0 }, { 55, 0 }, { 52, 1 }, { 50, 3 }, { 47, 4 } }},   // Big Room
    // Cinematic
    {{ { 48, 5 }, { 55, 5 }, { 45, 16 }, { 53, 7 }, { 52, 11 }, { 50, 3 }, { 48, 8 } }},   // Rising Dawn
    {{ { 48, 16 }, { 56, 6 }, { 51, 5 }, { 58, 3 }, { 53, 1 }, { 55, 4 }, { 50, 25 } }},   // Dark Horizon
    {{ { 48, 0 }, { 53, 0 }, { 55, 4 }, { 57, 1 }, { 58, 0 }, { 50, 1 }, { 52, 1 } }},   // Hero Theme
    {{ { 48, 5 }, { 49, 0 }, { 51, 1 }, { 47, 5 }, { 54, 2 }, { 56, 1 }, { 58, 5 } }},   // Tension
    {{ { 48, 3 }, { 55, 3 }, { 45, 16 }, { 53, 6 }, { 50, 3 }, { 52, 11 }, { 58, 3 } }},   // Interstellar
    {{ { 48, 1 }, { 56, 0 }, { 51, 0 }, { 58, 0 }, { 53, 1 }, { 55, 1 }, { 50, 5 } }},   // Last Stand
    {{ { 52, 16 }, { 48, 10 }, { 55, 8 }, { 45, 14 }, { 47, 4 }, { 50, 6 }, { 54, 25 } }},   // Frozen Planet
    {{ { 48, 8 }, { 55, 17 }, { 45, 12 }, { 53, 10 }, { 52, 12 }, { 50, 3 }, { 47, 14 } }},   // Departure
    {{ { 45, 29 }, { 48, 1 }, { 52, 27 }, { 53, 0 }, { 50, 15 }, { 56, 26 }, { 47, 5 } }},   // Requiem
    {{ { 48, 0 }, { 55, 0 }, { 57, 1 }, { 52, 1 }, { 53, 0 }, { 50, 0 }, { 58, 0 } }},   // New World
    // Drill / Grime
    {{ { 48, 16 }, { 55, 1 }, { 56, 0 }, { 58, 1 }, { 53, 1 }, { 51, 0 }, { 50, 2 } }},   // Opps
    {{ { 52, 16 }, { 48, 0 }, { 47, 27 }, { 45, 1 }, { 55, 0 }, { 54, 2 }, { 50, 1 } }},   // Cold Streets
    {{ { 53, 16 }, { 49, 0 }, { 48, 27 }, { 58, 1 }, { 56, 0 }, { 51, 1 }, { 55, 2 } }},   // Balaclava
    {{ { 55, 16 }, { 51, 0 }, { 58, 0 }, { 48, 1 }, { 50, 27 }, { 53, 1 }, { 54, 26 } }},   // Night Shift
    {{ { 45, 16 }, { 53, 0 }, { 52, 27 }, { 50, 1 }, { 48, 0 }, { 56, 26 }, { 47, 2 } }},   // Sliding
    {{ { 50, 16 }, { 58, 0 }, { 57, 27 }, { 55, 1 }, { 53, 0 }, { 49, 26 }, { 52, 25 } }},   // Pressure
    {{ { 48, 16 }, { 51, 5 }, { 56, 16 }, { 58, 5 }, { 53, 16 }, { 55, 27 }, { 50, 5 } }},   // Trenches
    {{ { 52, 16 }, { 48, 0 }, { 50, 0 }, { 47, 27 }, { 55, 0 }, { 57, 1 }, { 54, 25 } }},   // Mask On
    {{ { 47, 16 }, { 50, 0 }, { 52, 1 }, { 55, 16 }, { 54, 27 }, { 57, 0 }, { 48, 6 } }},   // Postcode
    {{ { 54, 16 }, { 50, 0 }, { 45, 0 }, { 52, 0 }, { 49, 27 }, { 47, 1 }, { 56, 2 } }},   // War Ready
    // House / Garage
    {{ { 45, 12 }, { 53, 7 }, { 48, 7 }, { 55, 19 }, { 50, 14 }, { 52, 12 }, { 47, 25 } }},   // Warehouse
    {{ { 48, 12 }, { 51, 7 }, { 53, 14 }, { 55, 12 }, { 56, 7 }, { 58, 23 }, { 50, 25 } }},   // Deep End
    {{ { 48, 17 }, { 53, 17 }, { 55, 17 }, { 57, 11 }, { 52, 11 }, { 50, 11 }, { 58, 17 } }},   // Piano Anthem
    {{ { 52, 12 }, { 55, 7 }, { 45, 14 }, { 48, 8 }, { 54, 25 }, { 47, 21 }, { 50, 19 } }},   // 2-Step
    {{ { 53, 7 }, { 55, 23 }, { 52, 12 }, { 57, 12 }, { 50, 14 }, { 48, 7 }, { 58, 7 } }},   // Sunset Terrace
    {{ { 55, 12 }, { 48, 12 }, { 51, 9 }, { 53, 23 }, { 58, 7 }, { 50, 21 }, { 57, 25 } }},   // Basement
    {{ { 45, 11 }, { 48, 6 }, { 50, 11 }, { 52, 11 }, { 55, 22 }, { 53, 6 }, { 47, 25 } }},   // Organ Bass
    {{ { 53, 9 }, { 52, 12 }, { 50, 12 }, { 48, 9 }, { 57, 12 }, { 55, 20 }, { 58, 9 } }},   // Filter Disco
    {{ { 50, 17 }, { 57, 17 }, { 47, 12 }, { 55, 7 }, { 54, 11 }, { 52, 17 }, { 49, 11 } }},   // Rooftop
    {{ { 48, 8 }, { 55, 17 }, { 45, 14 }, { 53, 9 }, { 52, 14 }, { 50, 17 }, { 58, 10 } }},   // Sunrise
};
// clang-format on

constexpr int numBanks = 10;
// Also the stride into presetNames and factoryEntries: bank b starts at b * presetsPerBank in
// both, so every bank has to have the same number of presets.
constexpr int presetsPerBank = 10;

// The arrays take their length from their initialisers, so these checks turn a forgotten or
// surplus item into a compile error before buildFactoryBanks can index past an end or leave an
// item out. They compare totals only: two swapped names still compile.
static_assert (std::size (bankNames) == numBanks);
static_assert (std::size (presetNames) == numBanks * presetsPerBank);
// Counts presets, not the entries inside one. A block with fewer than seven entries is still a
// valid initialiser whose remaining slots are filled with default entries, so count them when
// editing a block.
static_assert (std::size (factoryEntries) == numBanks * presetsPerBank);

// Turns a root and a shape number into a named chord. { 58, 6 } has root 58 % 12 = 10, A#, and
// suffix maj7, so it becomes "A#maj7" with notes 58, 62, 65, 69. The name comes from the shape's
// suffix and not from nameChordImpl, so suffix and intervals must be kept in agreement in the
// shape table.
Chord makeChord (const Entry& entry)
{
    // A reference is enough: the table is static and lives until the program ends.
    const Shape& s = shape (entry.shape);
    // The name is text that transposeChordName can take apart again: with a shift of 0 and flats,
    // "A#maj7" comes back as "Bbmaj7".
    Chord chord;
    // Stored with sharps whatever key the chord is later played in; display re-spells it.
    chord.name = pitchClassName (entry.rootNote, false) + s.suffix;
    chord.notes.reserve (s.intervals.size());

    // Every shape starts at 0 and ascends, so the root is the lowest note, the notes come out
    // sorted and the name needs no slash bass. Factory roots run from 45 to 58 and the widest
    // shapes reach 21 semitones, so factory notes stay within 45..79, inside the 0..127 that the
    // MIDI export writes.
    for (int interval : s.intervals)
        chord.notes.push_back (entry.rootNote + interval);

    return chord;
}

// Walks the tables bank by bank and is called once, by getFactoryBanks. Banks and presets keep the
// table order, so an index into the result means the same preset only as long as the tables are
// not reordered.
std::vector<Bank> buildFactoryBanks()
{
    std::vector<Bank> banks;
    banks.reserve (numBanks);

    for (int b = 0; b < numBanks; ++b)
    {
        // A fresh bank for each pass, because the previous one is moved from at the end of the
        // loop body.
        Bank bank;
        bank.name = bankNames[b];
        bank.presets.reserve (presetsPerBank);

        for (int p = 0; p < presetsPerBank; ++p)
        {
            // Bank 4 (Jazz), preset 1 gives 41: the name "Autumn" and the block starting with {
            // 50, 14 }, whose first chord is Dm11 with notes 50, 55, 60, 65, 69.
            const int index = b * presetsPerBank + p;
            bank.presets.push_back (makePreset (presetNames[index], factoryEntries[index]));
        }

        // The bank is not used again in this pass, so it can be moved rather than copied with all
        // its chords.
        banks.push_back (std::move (bank));
    }

    return banks;
}
}   // namespace

// Returns the row whose position is id. The factory tables store these positions, so a new shape
// goes at the end, with NUM_SHAPES raised to match; inserting or removing a row in the middle
// renumbers all that follow. Without row 6, for example, { 48, 6 } would turn from Cmaj7 into
// Cmaj9. The id has to be within 0..NUM_SHAPES - 1, because the array is indexed without a range
// check.
const Shape& shape (ShapeId id)
{
    // Intervals are semitones above the root at the height they sound, so a ninth is 14, while the
    // quality table in nameChordImpl folds it to 2. A suffix can occur twice: shapes 7 and 8 are
    // both maj9 with the same five pitch classes, spaced differently, so a name does not tell
    // which shape made it. The double braces are needed because std::array wraps a plain array and
    // the rows are braced lists themselves.
    static const std::array<Shape, NUM_SHAPES> shapes { {
        { "", { 0, 4, 7 } },                   // 0
        { "m", { 0, 3, 7 } },                  // 1
        { "dim", { 0, 3, 6 } },                // 2
        { "sus2", { 0, 2, 7 } },               // 3
        { "sus4", { 0, 5, 7 } },               // 4
        { "5", { 0, 7, 12 } },                 // 5
        { "maj7", { 0, 4, 7, 11 } },           // 6
        { "maj9", { 0, 4, 7, 11, 14 } },       // 7: close voicing
        { "maj9", { 0, 7, 11, 14, 16 } },      // 8: root, fifth, seventh, ninth, third an octave up
        { "6/9", { 0, 4, 7, 9, 14 } },         // 9
        { "maj7#11", { 0, 4, 11, 14, 18 } },   // 10
        { "m7", { 0, 3, 7, 10 } },             // 11
        { "m9", { 0, 3, 7, 10, 14 } },         // 12: close voicing
        { "m9", { 0, 7, 10, 14, 15 } },        // 13: root, fifth, seventh, ninth, minor third an octave up
        { "m11", { 0, 5, 10, 15, 19 } },       // 14: fourths from the root, fifth an octave up
        { "m6", { 0, 3, 7, 9 } },              // 15
        { "m(add9)", { 0, 3, 7, 14 } },        // 16
        { "add9", { 0, 4, 7, 14 } },           // 17
        { "7", { 0, 4, 7, 10 } },              // 18
        { "9", { 0, 4, 7, 10, 14 } },          // 19
        { "13", { 0, 4, 10, 14, 21 } },        // 20
        { "7#9", { 0, 4, 10, 15 } },           // 21
        { "7sus4", { 0, 5, 7, 10 } },          // 22
        { "13sus", { 0, 5, 10, 14, 21 } },     // 23
        { "6", { 0, 4, 7, 9 } },               // 24
        { "m7b5", { 0, 3, 6, 10 } },           // 25
        { "dim7", { 0, 3, 6, 9 } },            // 26
        { "7b9", { 0, 4, 10, 13 } },           // 27
        { "7#5", { 0, 4, 8, 10 } },            // 28
        { "m(maj7)", { 0, 3, 7, 11 } },        // 29
        { "m6/9", { 0, 3, 7, 9, 14 } },        // 30: no factory preset uses it
    } };

    return shapes[(size_t) id];
}

// Builds one preset by running makeChord on each entry. Like shape(), it is called further up than
// it is defined, so its declaration in Presets.h has to match this signature.
Preset makePreset (const char* name, const std::array<Entry, NUM_SLOTS>& entries)
{
    Preset preset;
    preset.name = name;

    // Slot order is table order. Roots may repeat within a preset: "Anthem" has 55 twice, as G and
    // as Gsus4, so a slot is identified by its index and not by its root.
    for (size_t i = 0; i < entries.size(); ++i)
        preset.chords[i] = makeChord (entries[i]);

    return preset;
}

// Every call returns the same banks and the reference stays valid until the program ends, so
// callers can hold on to it; whoever wants to edit a preset has to work on a copy.
const std::vector<Bank>& getFactoryBanks()
{
    // A function-local static is built when control first gets here, and other threads arriving
    // meanwhile wait for it. That first call creates 100 presets with 700 chords and allocates
    // memory, so it belongs outside the audio thread; later calls only return the finished result.
    // The tables it reads are constexpr, so they are ready even when the first call comes from the
    // initialiser of another static object.
    static const std::vector<Bank> banks = buildFactoryBanks();
    return banks;
}
}   // namespace Presets
