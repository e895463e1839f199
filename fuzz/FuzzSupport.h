#pragma once

// Shared by every fuzz target: a private HOME and scratch folder for the whole run, a scratch file
// for readers that take a file rather than bytes, and the message loop for targets that need one.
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

// Delivers every message already waiting on the calling thread's message loop (asynchronous
// updates, timer callbacks) and returns when none is left. The caller must be the message thread.
void dispatchPendingMessages();

// What every loader promises about the slots: stored notes 1..127, and the audio thread's copy
// holding the first 12 notes of each slot.
void requireSlotsSane (SonvexAudioProcessor& processor);
} // namespace FuzzSupport
