#include "MidiIO.h"

namespace MidiIO
{
bool exportProgressionToFile (const std::array<Presets::Chord, Presets::NUM_SLOTS>&, double, const juce::File&) { return false; }
std::vector<Presets::Chord> importChordsFromFile (const juce::File&) { return {}; }
} // namespace MidiIO
