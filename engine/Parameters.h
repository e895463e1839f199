#pragma once

// The string IDs of the 24 host parameters, by which the engine, the panels and the editor read
// and write them.
namespace ParamIDs
{
inline constexpr const char* mode = "mode";
inline constexpr const char* key = "key";
inline constexpr const char* scale = "scale";
inline constexpr const char* chordType = "chordType";
inline constexpr const char* chordNotes = "chordNotes";
inline constexpr const char* inversion = "inversion";
inline constexpr const char* harmonize = "harmonize";
inline constexpr const char* chordOctave = "chordOctave";
inline constexpr const char* noteOctave = "noteOctave";
inline constexpr const char* voicing = "voicing";
inline constexpr const char* smartScale = "smartScale";
inline constexpr const char* snapOn = "snapOn";
inline constexpr const char* humanize = "humanize";
inline constexpr const char* strumRate = "strumRate";
inline constexpr const char* arpOn = "arpOn";
inline constexpr const char* arpPattern = "arpPattern";
inline constexpr const char* arpRate = "arpRate";
inline constexpr const char* arpOctaves = "arpOctaves";
inline constexpr const char* arpLatch = "arpLatch";
inline constexpr const char* seqOn = "seqOn";
inline constexpr const char* seqPattern = "seqPattern";
inline constexpr const char* seqRate = "seqRate";
inline constexpr const char* orbitOn = "orbitOn";
inline constexpr const char* orbitRate = "orbitRate";
} // namespace ParamIDs

// Mode values of the `mode` parameter.
inline constexpr int MODE_LIVE_SCALE = 0;
inline constexpr int MODE_CHORD_PRESETS = 1;
