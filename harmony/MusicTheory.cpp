#include "MusicTheory.h"

namespace MusicTheory
{
const ScaleDef& getScaleDef (ScaleType) noexcept { static const ScaleDef major { 7, { 0, 2, 4, 5, 7, 9, 11, 0 } }; return major; }
ScaleType chordScaleParent (ScaleType scale) noexcept { return scale; }
int wholeToneStep (int) noexcept { return 0; }
const char* getScaleName (ScaleType) noexcept { return "Pop / Bright (Major)"; }
const char* getChordTypeName (ChordType) noexcept { return "Stacked 3rds"; }
int buildChordIntervals (ScaleType, int, ChordType, int, int*) noexcept { return 0; }
} // namespace MusicTheory
