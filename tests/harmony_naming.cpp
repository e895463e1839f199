#include "harmony/Presets.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
using namespace Presets;

TEST (ChordNaming, NamesChordsByBestRootAndQuality)
{
    struct Case
    {
        std::vector<int> notes;
        int rootHint;
        bool useFlats;
        std::string expected;
    };

    const Case cases[] = {
        { {}, -1, false, "—" },
        { { 60 }, -1, false, "C" },
        { { 61 }, 5, true, "Db" },        // one note: the hint is ignored
        { { 60, 72 }, -1, false, "C" },   // one pitch class: nothing matches
        { { 60, 64 }, -1, false, "C" },   // a third alone matches nothing
        { { 60, 61 }, -1, false, "C" },
        { { 60, 67 }, -1, false, "C5" },
        { { 60, 64, 67 }, -1, false, "C" },
        { { 67, 60, 64, 60 }, -1, false, "C" },   // order and repeats do not matter
        { { 64, 67, 72 }, -1, false, "C/E" },
        { { 60, 64, 67, 71 }, -1, false, "Cmaj7" },
        { { 57, 60, 64, 67 }, -1, false, "Am7" },   // the bass bonus beats C6
        { { 57, 60, 64, 67 }, 0, false, "C6/A" },
        { { 57, 60, 64, 67 }, 2, false, "Am7" },   // D is not among the notes: hint dropped
        { { 60, 61 }, 1, false, "C" },             // hinted root matches nothing: hint dropped
        { { 53, 57, 60, 62 }, -1, false, "F6" },
        { { 64, 67, 71, 72 }, -1, false, "Cmaj7/E" },   // one more note explained beats the bass root
        { { 64, 69, 72, 79 }, -1, false, "Am7/E" },     // tie between Am7 and C6: earlier root wins
        { { 60, 63, 66, 69 }, -1, false, "Cdim7" },
        { { 60, 64, 68 }, -1, false, "Caug" },
        { { 60, 62, 64, 67 }, -1, false, "Cadd9" },
        { { 60, 62, 67 }, -1, false, "Csus2" },
        { { 60, 65, 67 }, -1, false, "Csus4" },
        { { 59, 62, 65, 69 }, -1, false, "Bm7b5" },
        { { 48, 55, 62, 64, 71 }, -1, false, "Cmaj9" },
        { { 55, 59, 62, 65, 69, 72, 76 }, -1, false, "G13" },
        { { 60, 64, 67, 70, 74, 81 }, -1, false, "C13" },
        { { 61, 65, 68 }, -1, true, "Db" },
        { { 61, 65, 68 }, -1, false, "C#" },
        { { 66, 70, 73, 75 }, -1, true, "Gb6" },
        { { 58, 61, 66 }, -1, true, "Gb/Bb" },   // root and slash bass both spelled with flats
        { { -2, 2, 5 }, -1, false, "A#" },       // negative notes take the non-negative remainder
    };

    for (const auto& c : cases)
    {
        std::string notes;
        for (int n : c.notes)
            notes += std::to_string (n) + " ";

        EXPECT_EQ (nameChordImpl (c.notes, c.rootHint, c.useFlats), c.expected)
            << "notes " << notes << "hint " << c.rootHint << (c.useFlats ? " flats" : "");
    }
}

TEST (ChordNaming, RomanNumeralsInC)
{
    struct Case
    {
        int root;
        std::vector<int> notes;
        std::string expected;
    };

    const Case cases[] = {
        { 0, { 60, 64, 67 }, "I" },
        { 9, { 57, 60, 64, 67 }, "vi7" },
        { 11, { 59, 62, 65, 69 }, "viiø7" },
        { 7, { 55, 59, 62, 65 }, "V7" },
        { 0, { 60, 64, 67, 71 }, "Imaj7" },
        { 10, { 58, 62, 65 }, "bVII" },
        { 3, { 63, 67, 70 }, "bIII" },
        { 6, { 54, 57, 60 }, "#iv°" },
        { 0, { 60, 63, 66, 69 }, "i°7" },
        { 0, { 60, 64, 68, 70 }, "I+7" },
        { 0, { 60, 64, 68 }, "I+" },
        { 0, { 60, 63, 67, 71 }, "imaj7" },
        { 0, { 60, 65, 67 }, "Isus4" },
        { 0, { 60, 62, 67 }, "Isus2" },
        { 0, { 60, 67 }, "I5" },
        { 0, { 60 }, "I" },
        { 0, {}, "" },
        { -1, { 60, 64, 67 }, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (romanNumeral (c.root, 0, c.notes), c.expected) << "root " << c.root;
}

TEST (ChordNaming, RomanNumeralsCountFromTheKey)
{
    EXPECT_EQ (romanNumeral (7, 7, { 55, 59, 62 }), "I");        // G in G
    EXPECT_EQ (romanNumeral (2, 7, { 62, 66, 69, 72 }), "V7");   // D7 in G
    EXPECT_EQ (romanNumeral (4, 9, { 64, 67, 71 }), "v");        // Em in A: wraps below the key
}

TEST (ChordNaming, TransposesRootAndSlashBass)
{
    struct Case
    {
        std::string name;
        int shift;
        bool useFlats;
        std::string expected;
    };

    const Case cases[] = {
        { "Am7", 3, false, "Cm7" },
        { "C/E", 2, false, "D/F#" },
        { "C/E", 1, true, "Db/F" },
        { "Bb7", 2, false, "C7" },
        { "Cb", 0, false, "B" },
        { "Fmaj7/A7", 2, false, "Gmaj7/A7" },   // text after the bass: bass kept
        { "Dm/", 2, false, "Em/" },             // nothing after the slash
        { "C6/9", 2, false, "D6/9" },           // not a bass after the slash
        { "F#m7b5", -1, false, "Fm7b5" },
        { "G/Bb", -14, true, "F/Ab" },
        { "E", INT_MIN, false, "G#" },   // extreme shifts wrap without overflow
        { "A", INT_MAX, false, "E" },
        { "—", 5, false, "—" },   // not a letter: unchanged
        { "x7", 5, false, "x7" },
        { "", 5, false, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (transposeChordName (c.name, c.shift, c.useFlats), c.expected)
            << c.name << " by " << c.shift;
}

TEST (ChordNaming, ParsesPitchesAndLeavesThePositionOnFailure)
{
    struct Case
    {
        std::string text;
        size_t start;
        int expectedPitchClass;
        size_t expectedEnd;
    };

    const Case cases[] = {
        { "C", 0, 0, 1 },
        { "C#m", 0, 1, 2 },
        { "Bbmaj7", 0, 10, 2 },
        { "Cb", 0, 11, 2 },
        { "B#", 0, 0, 2 },
        { "Am", 0, 9, 1 },
        { "Dm/F#", 3, 6, 5 },
        { "H", 0, -1, 0 },
        { "c", 0, -1, 0 },
        { "C", 1, -1, 1 },
        { "", 0, -1, 0 },
    };

    for (const auto& c : cases)
    {
        size_t pos = c.start;
        EXPECT_EQ (parsePitch (c.text, pos), c.expectedPitchClass) << c.text;
        EXPECT_EQ (pos, c.expectedEnd) << c.text;
    }
}

TEST (ChordNaming, PitchClassNamesWrapAndFollowTheSpelling)
{
    EXPECT_EQ (pitchClassName (1, false), "C#");
    EXPECT_EQ (pitchClassName (1, true), "Db");
    EXPECT_EQ (pitchClassName (-1, false), "B");
    EXPECT_EQ (pitchClassName (-2, true), "Bb");
    EXPECT_EQ (pitchClassName (70, false), "A#");
    EXPECT_EQ (pitchClassName (INT_MIN, false), "E");
}

TEST (ChordNaming, FlatsFollowTheKeyOrItsRelativeMajor)
{
    struct Case
    {
        int key;
        MusicTheory::ScaleType scale;
        bool expected;
    };

    const Case cases[] = {
        { 0, 0, true },    // C major
        { 9, 1, true },    // A natural minor: relative C
        { 2, 0, false },   // D major
        { 3, 1, false },   // D# minor: relative F#
        { 10, 0, true },   // Bb major
        { 5, 1, true },    // F minor: relative Ab
        { 2, 1, true },    // D minor: relative F
        { 4, 1, false },   // E minor: relative G
        { 7, 20, true },   // G minor pentatonic: relative Bb
        { 1, 19, true },   // Db major pentatonic
        { 1, 22, true },   // whole tone has a major third
        { 0, 27, true },   // outside the table reads as major
        { 6, -1, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (spellWithFlats (c.key, c.scale), c.expected) << "key " << c.key << " scale " << c.scale;

    // Keys with a major third use flats exactly on C, Db, Eb, F, Ab and Bb.
    const bool majorFlats[12] = { true, true, false, true, false, true, false, false, true, false, true, false };
    for (int key = 0; key < 12; ++key)
        EXPECT_EQ (spellWithFlats (key, 0), majorFlats[key]) << key;
}
}   // namespace
