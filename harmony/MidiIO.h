#pragma once

#include "Presets.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Standard MIDI File export of chord progressions and import of chords from any MIDI file.
namespace MidiIO
{
// The resolution of every exported file.
constexpr int exportTicksPerQuarter = 960;

// Writes one track of events (times in ticks at exportTicksPerQuarter) as a MIDI file: format 1,
// a tempo event first, note pairs linked. Returns true only when the file was written completely;
// on false no file is left behind.
bool writeTrackToFile (const juce::MidiMessageSequence& events, double bpm, const juce::File& file);

// Writes the non-empty chords one bar each (format 1, one track, 960 PPQ, tempo event). Returns
// true only when the file was written completely; on false no file is left behind.
bool exportProgressionToFile (const std::array<Presets::Chord, Presets::NUM_SLOTS>& chords,
                              double bpm,
                              const juce::File& file);

// Up to seven named chords from the note-ons of a MIDI file; empty when unreadable or chordless.
std::vector<Presets::Chord> importChordsFromFile (const juce::File& file);
}   // namespace MidiIO
