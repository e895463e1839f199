/*
 * Checks chord building and the scale table behind it through the public functions of MusicTheory.
 * The chord tests go through build(), which runs buildChordIntervals on a marked buffer and turns
 * the result into a vector, so the bounds are checked on each call. One test compares exact
 * offsets, another sweeps indices and counts from just below to just above their valid ranges, and
 * the rest check the fallback to scale 0 and the table's own consistency. The tests share only
 * constants and can run in any order.
 */
#include "harmony/MusicTheory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using namespace MusicTheory;

// Chord type numbers are written out here, so they must follow the order of the library's table;
// ScaleTable below ties power to its name there.
constexpr ChordType stacked = 0, sus2 = 1, sus4 = 2, power = 3, quartal = 4, add9 = 5, add11 = 6,
                    sixth = 7, diminished = 8, augmented = 9;

// Larger than the longest expected chord, 10 notes, so a write slightly past the end lands in
// checked space.
constexpr int bufferSize = 16;
// Marks unwritten slots; it must be a value no chord offset can take, or a stray write would go
// unnoticed.
constexpr int untouched = -999;

// Returns only the notes reported as written. The checks are EXPECT because ASSERT cannot be used
// in a function that returns a value.
std::vector<int> build (ScaleType scale, int degree, ChordType type, int noteCount)
{
    int buffer[bufferSize];
    std::fill (std::begin (buffer), std::end (buffer), untouched);
    const int written = buildChordIntervals (scale, degree, type, noteCount, buffer);

    EXPECT_GE (written, 0);
    EXPECT_LE (written, MAX_CHORD_INTERVALS);

    // A failed EXPECT does not stop the function, so a negative count is raised to 0 here before
    // it is used as an index.
    for (int i = std::max (written, 0); i < bufferSize; ++i)
        EXPECT_EQ (buffer[i], untouched) << "wrote past the returned count at " << i;

    // Clamped for the same reason: the range stays inside the buffer even when the count was out
    // of bounds.
    return { buffer, buffer + std::clamp (written, 0, bufferSize) };
}

// One call and its full result. The cases fill the fields by position, so their order matters.
struct ChordCase
{
    ScaleType scale;
    // Zero-based position in the scale's row.
    int degree;
    ChordType type;
    // The number asked for; the result can be longer or shorter, as when Add9 with 2 gives 4
    // notes.
    int noteCount;
    std::vector<int> expected;
    const char* why;
};

TEST (ChordIntervals, BuildsTheExpectedOffsets)
{
    // Offsets are semitones from the scale's root, not the chord's: degree 1 of major gives 2, 5,
    // 9. Sus2 on the major tonic stops at 7 of 10 notes because 0, 2, 7, 11, 17, 21, 28 reduce to
    // 0, 2, 7, 11, 5, 9, 4, which is the whole scale.
    const ChordCase cases[] = {
        { 0, 0, stacked, 4, { 0, 4, 7, 11 }, "major seventh on the tonic" },
        { 0, 1, stacked, 3, { 2, 5, 9 }, "minor triad on the second degree" },
        { 0, 0, stacked, 0, { 0, 4 }, "count below 2 gives 2 notes" },
        { 0, 0, stacked, 15, { 0, 4, 7, 11, 14, 17, 21, 24, 28, 31 }, "count above 10 gives 10 notes" },
        { 19, 1, stacked, 5, { 2, 5, 9, 12, 16 }, "pentatonic stacked in the major parent" },
        { 23, 1, stacked, 4, { 2, 5, 8, 12 }, "Hirajoshi stacked in natural minor" },
        { 24, 1, stacked, 3, { 1, 5, 8 }, "In Sen stacked in Phrygian" },
        { 0, 0, sus2, 10, { 0, 2, 7, 11, 17, 21, 28 }, "Sus2 candidates run out of new pitch classes" },
        { 0, 0, sus4, 10, { 0, 5, 7, 11, 14, 21, 28 }, "Sus4 skips the repeated fourth" },
        { 0, 0, sus2, 3, { 0, 2, 7 }, "plain Sus2" },
        { 0, 0, sus2, 0, { 0, 2, 7 }, "Sus keeps three notes for small counts" },
        { 0, 0, sus4, 4, { 0, 5, 7, 11 }, "Sus4 with the seventh" },
        { 0, 0, power, 10, { 0, 7, 12, 19, 24, 31, 36, 43, 48, 55 }, "power stack" },
        { 0, 0, power, 1, { 0, 7 }, "power with a count of 1" },
        { 0, 0, quartal, 10, { 0, 5, 11, 16, 21, 26, 31, 36, 41, 47 }, "quartal in major" },
        { 0, 0, quartal, 0, { 0, 5 }, "quartal with a count of 0" },
        { 22, 0, quartal, 10, { 0, 6, 12, 18, 24, 30, 36, 42, 48, 54 }, "quartal on the whole-tone row" },
        { 22, 0, stacked, 10, { 0, 4, 8, 10, 14, 18, 22, 24, 28, 32 }, "whole tone as seven steps" },
        { 22, 2, stacked, 4, { 4, 8, 12, 14 }, "whole-tone stepping counts from the root" },
        { 22, 0, sus2, 10, { 0, 2, 7, 10, 18, 28, 32 }, "whole-tone Sus2" },
        { 0, 0, add9, 2, { 0, 4, 7, 14 }, "Add9 keeps four notes" },
        { 0, 0, add9, 12, { 0, 4, 7, 14, 17, 21, 24, 28, 31, 35 }, "Add9 capped at 10" },
        { 0, 0, add11, 1, { 0, 4, 7, 17 }, "Add11 keeps four notes" },
        { 0, 0, add11, 10, { 0, 4, 7, 17, 21, 24, 28, 31, 35, 38 }, "Add11 extended" },
        { 0, 0, sixth, 2, { 0, 4, 7, 9 }, "6th keeps four notes" },
        { 0, 0, sixth, 10, { 0, 4, 7, 9, 14, 17, 21, 24, 28, 31 }, "6th repeats the sixth an octave up" },
        { 0, 0, diminished, 1, { 0, 3 }, "diminished with a count of 1" },
        { 0, 2, diminished, 4, { 4, 7, 10, 13 }, "diminished is fixed minor thirds" },
        { 0, 0, augmented, 2, { 0, 4 }, "augmented with a count of 2" },
        { 1, 2, augmented, 4, { 3, 7, 11, 15 }, "augmented is fixed major thirds" },
        { 11, 7, stacked, 10, { 11, 14, 17, 20, 25, 28, 31, 34, 37, 40 }, "bebop passing tone: diminished stack" },
        { 11, 7, sus2, 10, { 11, 13, 18, 21, 26, 29 }, "bebop passing tone: Sus2 from its own row" },
        { 11, 7, add9, 2, { 11, 14 }, "passing tone Add9 is the 2-note diminished stack" },
        { 11, 7, power, 3, { 11, 18, 23 }, "passing tone power chord unchanged" },
        { 11, 7, quartal, 3, { 11, 16, 21 }, "passing tone quartal unchanged" },
        { 21, 3, add11, 4, { 6, 9, 12, 15 }, "blue note Add11: diminished stack" },
        { 21, 3, sus4, 10, { 6, 11, 13, 22, 27 }, "blue note Sus4 from its own row" },
        { 25, 3, sixth, 4, { 6, 9, 12, 15 }, "minor blues blue note 6th: diminished stack" },
        { 26, 2, stacked, 4, { 3, 6, 9, 12 }, "major blues minor third: diminished stack" },
        { 0, 0, 10, 3, { 0, 4, 7 }, "unknown chord type builds stacked thirds" },
        { 0, 0, -1, 3, { 0, 4, 7 }, "negative chord type builds stacked thirds" },
        { 0, 7, stacked, 4, {}, "degree equal to the count" },
        { 19, 5, stacked, 4, {}, "degree past a pentatonic" },
        { 0, -1, sus2, 4, {}, "negative degree" },
        { 11, 8, stacked, 4, {}, "degree past the bebop row" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (build (c.scale, c.degree, c.type, c.noteCount), c.expected)
            << c.why << " (scale " << c.scale << ", degree " << c.degree << ", type " << c.type
            << ", count " << c.noteCount << ")";
}

TEST (ChordIntervals, EveryResultIsStrictlyAscendingAndBounded)
{
    for (ScaleType scale = -1; scale <= NUM_SCALES; ++scale)
        for (int degree = -1; degree <= 8; ++degree)
            for (ChordType type = -1; type <= NUM_CHORD_TYPES; ++type)
                for (int count = -1; count <= 12; ++count)
                {
                    const auto chord = build (scale, degree, type, count);
                    // A scale outside the table is measured by the row it falls back to, so scale
                    // -1 with degree 7 must give an empty chord.
                    const bool degreeInScale = degree >= 0 && degree < getScaleDef (scale).count;

                    ASSERT_EQ (chord.empty(), ! degreeInScale)
                        << "scale " << scale << " degree " << degree << " type " << type;

                    for (size_t i = 1; i < chord.size(); ++i)
                        ASSERT_LT (chord[i - 1], chord[i])
                            << "scale " << scale << " degree " << degree << " type " << type << " count " << count;

                    // Limited to the Sus types, since others may repeat a pitch class: a power
                    // chord holds both 0 and 12.
                    if (type == sus2 || type == sus4)
                    {
                        std::vector<int> pitchClasses;
                        for (int note : chord)
                            pitchClasses.push_back (note % 12);
                        // Sorting puts equal pitch classes side by side, which adjacent_find
                        // needs.
                        std::sort (pitchClasses.begin(), pitchClasses.end());
                        EXPECT_EQ (std::adjacent_find (pitchClasses.begin(), pitchClasses.end()), pitchClasses.end())
                            << "Sus repeats a pitch class: scale " << scale << " degree " << degree;
                    }
                }
}

TEST (ChordIntervals, ScaleOutsideTheTableBehavesAsMajor)
{
    for (ScaleType outside : { -1, NUM_SCALES, 1000 })
    {
        // Comparing addresses shows that the fallback is the very row of scale 0, not a row with
        // equal contents.
        EXPECT_EQ (&getScaleDef (outside), &getScaleDef (0));
        EXPECT_EQ (chordScaleParent (outside), 0);
        EXPECT_STREQ (getScaleName (outside), getScaleName (0));

        for (int degree = 0; degree < 7; ++degree)
            for (ChordType type = 0; type < NUM_CHORD_TYPES; ++type)
                for (int count = 0; count <= 11; ++count)
                    EXPECT_EQ (build (outside, degree, type, count), build (0, degree, type, count));
    }
}

TEST (ScaleTable, RowsAndParentsAreConsistent)
{
    for (ScaleType scale = 0; scale < NUM_SCALES; ++scale)
    {
        const ScaleDef& row = getScaleDef (scale);
        // ASSERT ends the test here, because the loops below use count as an index limit.
        ASSERT_GE (row.count, 5);
        ASSERT_LE (row.count, 8);
        EXPECT_EQ (row.intervals[0], 0) << scale;

        for (int i = 1; i < row.count; ++i)
            EXPECT_LT (row.intervals[i - 1], row.intervals[i]) << scale;
        // Slots past the count must be zero: a five-note row has zeros in slots 5 to 7.
        for (int i = row.count; i < 8; ++i)
            EXPECT_EQ (row.intervals[i], 0) << scale;

        // Chords are stacked in a seven-note scale that is its own parent (or the whole-tone row).
        const ScaleType parent = chordScaleParent (scale);
        // A parent is its own parent, so a single lookup always reaches the scale used for
        // stacking.
        EXPECT_EQ (chordScaleParent (parent), parent) << scale;
        if (scale != WHOLE_TONE_SCALE)
        {
            EXPECT_EQ (getScaleDef (parent).count, 7) << scale;
        }

        EXPECT_NE (getScaleName (scale), nullptr);
    }

    // Ties the constant to its row, so reordering the table without updating it fails here.
    EXPECT_STREQ (getScaleName (WHOLE_TONE_SCALE), "Dreamy / Floaty (Whole Tone)");
    EXPECT_STREQ (getChordTypeName (power), "Power (5th)");
    EXPECT_STREQ (getChordTypeName (NUM_CHORD_TYPES), getChordTypeName (0));
}

TEST (ScaleTable, OnlyChromaticPassingTonesFallOutsideTheirParent)
{
    // Pairs of scale and degree, in the order the loops find them, since vectors compare element
    // by element. The cases above build chords on each of these degrees.
    const std::vector<std::pair<ScaleType, int>> expected { { 11, 7 }, { 21, 3 }, { 25, 3 }, { 26, 2 } };
    std::vector<std::pair<ScaleType, int>> found;

    for (ScaleType scale = 0; scale < NUM_SCALES; ++scale)
    {
        const ScaleDef& row = getScaleDef (scale);
        const ScaleDef& parent = getScaleDef (chordScaleParent (scale));

        // find returns the end of the parent's counted notes when the offset is absent, as with
        // offset 6 at degree 3 of scale 21.
        for (int degree = 0; degree < row.count; ++degree)
            if (std::find (parent.intervals, parent.intervals + parent.count, row.intervals[degree])
                == parent.intervals + parent.count)
                found.emplace_back (scale, degree);
    }

    EXPECT_EQ (found, expected);
}
}   // namespace
