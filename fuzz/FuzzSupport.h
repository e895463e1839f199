#pragma once

// Shared by every fuzz target: a private HOME and scratch folder for the whole run, and a scratch
// file for readers that take a file rather than bytes.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace FuzzSupport
{
// Ends the run as a crash, which libFuzzer reports with the input, when `promise` does not hold.
void require (bool promise, const char* what);

// Writes the input, byte for byte, to a file `name` in the run's scratch folder and returns it.
juce::File writeScratchFile (const char* name, const uint8_t* data, size_t size);
} // namespace FuzzSupport
