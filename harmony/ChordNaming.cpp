#include "Presets.h"

namespace Presets
{
std::string pitchClassName (int, bool) { return "C"; }
bool spellWithFlats (int, MusicTheory::ScaleType) noexcept { return false; }
int parsePitch (const std::string&, size_t&) { return -1; }
std::string nameChordImpl (const std::vector<int>&, int, bool) { return {}; }
std::string romanNumeral (int, int, const std::vector<int>&) { return {}; }
std::string transposeChordName (const std::string& name, int, bool) { return name; }
} // namespace Presets
