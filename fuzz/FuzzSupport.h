#pragma once

// Shared by every fuzz target: a private HOME and scratch folder for the whole run, and a scratch
// file for readers that take a file rather than bytes.
//
// No target runs the message loop: they deliver a processor's asynchronous update and call its timer
// step themselves. The framework's timer thread, which the loop would start, runs on the clock and
// its coverage would be counted with whatever input happens to run, so a run with a given seed
// would not always make the same inputs. For the same reason files are written here rather than
// through the framework's temporary files, which it names at random.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

class SonvexAudioProcessor;

namespace FuzzSupport
{
// Ends the run as a crash, which libFuzzer reports with the input, when `promise` does not hold.
void require (bool promise, const char* what);

// Writes the input, byte for byte, to a file `name` in the run's scratch folder and returns it.
juce::File writeScratchFile (const char* name, const uint8_t* data, size_t size);

// Writes the input, byte for byte, to `file`; an empty input leaves an empty file (JUCE's own
// writers would delete it).
void writeFile (const juce::File& file, const uint8_t* data, size_t size);

// What every loader promises about the slots: stored notes 1..127, and the audio thread's copy
// holding the first 12 notes of each slot.
void requireSlotsSane (SonvexAudioProcessor& processor);
}   // namespace FuzzSupport
