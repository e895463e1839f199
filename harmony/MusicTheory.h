#pragma once

// Scales and chord construction. Plain C++ with constant tables only: every function here is safe
// to call from the audio thread (no allocation, no lock, no changing state).

#include <cstdint>

namespace MusicTheory
{
// Index of the `scale` parameter's choice and row of the scale table; values outside 0..26 read as 0.
using ScaleType = int;
// Index of the `chordType` parameter's choice: 0 "Stacked 3rds" .. 9 "Augmented".
using ChordType = int;

constexpr int NUM_SCALES = 27;
constexpr int NUM_CHORD_TYPES = 10;
constexpr int WHOLE_TONE_SCALE = 22;
// Largest number of values buildChordIntervals writes; callers pass buffers of 16.
constexpr int MAX_CHORD_INTERVALS = 10;

struct ScaleDef
{
    int count;          // 5..8 notes
    int intervals[8];   // semitones above the tonic, ascending from 0; entries at and past count are 0
};

// The scale's row; a value outside 0..26 returns row 0 (major).
const ScaleDef& getScaleDef (ScaleType scale) noexcept;

// 0..11 for any note, negative ones included.
constexpr int pitchClass (int note) noexcept
{
    return ((note % 12) + 12) % 12;
}

// Whether the note is a black key of a piano (C#, D#, F#, G#, A#).
constexpr bool isBlackKey (int note) noexcept
{
    return ((0b010101001010 >> pitchClass (note)) & 1) != 0;
}

// The pitch classes of the notes, as bits 0 (C) to 11 (B).
constexpr uint16_t pitchClassMask (const int* notes, int count) noexcept
{
    uint16_t mask = 0;
    for (int i = 0; i < count; ++i)
        mask = (uint16_t) (mask | (1u << pitchClass (notes[i])));
    return mask;
}

// Offset from the tonic of the note j (0 or more) steps up a scale row, wrapping into higher octaves.
constexpr int rowStep (const ScaleDef& row, int j) noexcept
{
    return (j / row.count) * 12 + row.intervals[j % row.count];
}

// Index of `interval` (0..11) in the row, -1 when it is not a tone of the scale.
constexpr int indexOfInterval (const ScaleDef& row, int interval) noexcept
{
    for (int i = 0; i < row.count; ++i)
        if (row.intervals[i] == interval)
            return i;

    return -1;
}

// The seven-note scale in which the chords of `scale` are stacked (the scale itself for most rows).
ScaleType chordScaleParent (ScaleType scale) noexcept;

// Semitones of whole-tone step i (0..6) when the whole-tone scale is stacked as if it had seven steps.
int wholeToneStep (int i) noexcept;

// Display names, in parameter choice order.
const char* getScaleName (ScaleType scale) noexcept;
const char* getChordTypeName (ChordType type) noexcept;

// Semitone offsets from the key's tonic of the chord on `degree` (0-based index into the scale's own
// intervals), strictly ascending. Writes at most MAX_CHORD_INTERVALS values and returns how many;
// returns 0 for a degree outside the scale.
int buildChordIntervals (ScaleType scale, int degree, ChordType type, int noteCount, int* out) noexcept;
}   // namespace MusicTheory
