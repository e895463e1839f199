#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <iterator>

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
}   // namespace ParamIDs

// Where each parameter's current value lives: read with relaxed loads on any thread (the host
// writes them). The engine reads its block through these.
struct ParameterRefs
{
    std::atomic<float>* mode = nullptr;
    std::atomic<float>* key = nullptr;
    std::atomic<float>* scale = nullptr;
    std::atomic<float>* chordType = nullptr;
    std::atomic<float>* chordNotes = nullptr;
    std::atomic<float>* inversion = nullptr;
    std::atomic<float>* harmonize = nullptr;
    std::atomic<float>* chordOctave = nullptr;
    std::atomic<float>* noteOctave = nullptr;
    std::atomic<float>* voicing = nullptr;
    std::atomic<float>* smartScale = nullptr;
    std::atomic<float>* snapOn = nullptr;
    std::atomic<float>* humanize = nullptr;
    std::atomic<float>* strumRate = nullptr;
    std::atomic<float>* arpOn = nullptr;
    std::atomic<float>* arpPattern = nullptr;
    std::atomic<float>* arpRate = nullptr;
    std::atomic<float>* arpOctaves = nullptr;
    std::atomic<float>* arpLatch = nullptr;
    std::atomic<float>* seqOn = nullptr;
    std::atomic<float>* seqPattern = nullptr;
    std::atomic<float>* seqRate = nullptr;
    std::atomic<float>* orbitOn = nullptr;
    std::atomic<float>* orbitRate = nullptr;
};

namespace ParamIDs
{
// Each reference beside the ID it is looked up by, so that no reference can be wired to another
// parameter, whatever the order of the lines.
struct RefByID
{
    const char* id;
    std::atomic<float>* ParameterRefs::*ref;
};

// clang-format off
inline constexpr RefByID refsByID[] = {
    { ParamIDs::mode,        &ParameterRefs::mode },
    { ParamIDs::key,         &ParameterRefs::key },
    { ParamIDs::scale,       &ParameterRefs::scale },
    { ParamIDs::chordType,   &ParameterRefs::chordType },
    { ParamIDs::chordNotes,  &ParameterRefs::chordNotes },
    { ParamIDs::inversion,   &ParameterRefs::inversion },
    { ParamIDs::harmonize,   &ParameterRefs::harmonize },
    { ParamIDs::chordOctave, &ParameterRefs::chordOctave },
    { ParamIDs::noteOctave,  &ParameterRefs::noteOctave },
    { ParamIDs::voicing,     &ParameterRefs::voicing },
    { ParamIDs::smartScale,  &ParameterRefs::smartScale },
    { ParamIDs::snapOn,      &ParameterRefs::snapOn },
    { ParamIDs::humanize,    &ParameterRefs::humanize },
    { ParamIDs::strumRate,   &ParameterRefs::strumRate },
    { ParamIDs::arpOn,       &ParameterRefs::arpOn },
    { ParamIDs::arpPattern,  &ParameterRefs::arpPattern },
    { ParamIDs::arpRate,     &ParameterRefs::arpRate },
    { ParamIDs::arpOctaves,  &ParameterRefs::arpOctaves },
    { ParamIDs::arpLatch,    &ParameterRefs::arpLatch },
    { ParamIDs::seqOn,       &ParameterRefs::seqOn },
    { ParamIDs::seqPattern,  &ParameterRefs::seqPattern },
    { ParamIDs::seqRate,     &ParameterRefs::seqRate },
    { ParamIDs::orbitOn,     &ParameterRefs::orbitOn },
    { ParamIDs::orbitRate,   &ParameterRefs::orbitRate },
};
// clang-format on

static_assert (std::size (refsByID) * sizeof (std::atomic<float>*) == sizeof (ParameterRefs),
               "every reference is looked up by an ID");

// Every reference of refsByID, looked up in the tree (which must hold all 24 parameters).
ParameterRefs lookUpRefs (const juce::AudioProcessorValueTreeState& tree);
}   // namespace ParamIDs

// Mode values of the `mode` parameter.
inline constexpr int MODE_LIVE_SCALE = 0;
inline constexpr int MODE_CHORD_PRESETS = 1;
