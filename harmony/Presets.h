#pragma once

#include "MusicTheory.h"

#include <array>
#include <string>
#include <vector>

// Chord records, the factory banks, and chord naming and spelling. Plain C++: names are UTF-8
// std::strings ("—" for no chord) and convert to juce::String at the boundary.

namespace Presets
{
constexpr int NUM_SLOTS = 7;

// One chord as shown and played: a display name (may be empty) and its MIDI notes in the order built.
struct Chord
{
    std::string name;
    std::vector<int> notes;

    bool operator== (const Chord& other) const { return name == other.name && notes == other.notes; }
    bool operator!= (const Chord& other) const { return ! (*this == other); }
};

// A named progression of exactly seven chords, one per pad.
struct Preset
{
    std::string name;
    std::array<Chord, NUM_SLOTS> chords;
};

struct Bank
{
    std::string name;
    std::vector<Preset> presets;
};

using ShapeId = int;   // 0..30, index into the shape table

// One row of the factory table: a root note and the shape stacked on it.
struct Entry
{
    int rootNote;
    ShapeId shape;
};

struct Shape
{
    const char* suffix;
    std::vector<int> intervals;   // semitones above the root, ascending
};

constexpr int NUM_SHAPES = 31;

// The shape record of `id` (the table is built on first use).
const Shape& shape (ShapeId id);

// A preset whose chord i is built from entries[i]: sharp root name + suffix, root + intervals.
Preset makePreset (const char* name, const std::array<Entry, NUM_SLOTS>& entries);

// The ten factory banks of ten presets, built once on first call.
const std::vector<Bank>& getFactoryBanks();

// ---- naming and spelling -------------------------------------------------------------------------

// The name of a pitch class (any int, taken modulo 12 as a non-negative remainder).
std::string pitchClassName (int pitchClass, bool useFlats);

// Whether keys, notes and chords in this key and scale are spelled with flats.
bool spellWithFlats (int key, MusicTheory::ScaleType scale) noexcept;

// Reads a pitch (A..G with an optional # or b) at pos; returns its pitch class and advances pos,
// or returns -1 and leaves pos when there is no pitch letter at pos.
int parsePitch (const std::string& text, size_t& pos);

// The best name for a set of notes (any order, repeats allowed). rootHint 0..11 forces that root
// when it names the notes at all; -1 for none.
std::string nameChordImpl (const std::vector<int>& notes, int rootHint, bool useFlats);

// Roman-numeral label of a chord with root pitch class `root` (-1: none) in `key`.
std::string romanNumeral (int root, int key, const std::vector<int>& notes);

// Moves a chord name (its root, and a slash bass that ends the name) by `shift` semitones.
std::string transposeChordName (const std::string& name, int shift, bool useFlats);
}   // namespace Presets
