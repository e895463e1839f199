// The parameter layout, and how the engine reads the parameters: by raw value, truncated to ints,
// switches on above 0.5.
#include "Parameters.h"
#include "SonvexAudioProcessor.h"

#include <algorithm>

namespace
{
// Declares the host parameters and turns their raw values into the plain numbers the engine works
// with. Choice parameters travel as an index into their list of names, so the order of each list
// is tied to the code that later decodes that index. The scale, chord type and pattern lists are
// therefore built by walking their tables in order. References to the values have to be gathered
// by lookUpRefs before the two read methods can use them; readBlockParams then fills one struct
// per call, with readLiveChordParams supplying its chord part.
juce::StringArray scaleNames()
{
    juce::StringArray names;
    for (int i = 0; i < MusicTheory::NUM_SCALES; ++i)
        names.add (MusicTheory::getScaleName (i));
    return names;
}

juce::StringArray chordTypeNames()
{
    juce::StringArray names;
    for (int i = 0; i < MusicTheory::NUM_CHORD_TYPES; ++i)
        names.add (MusicTheory::getChordTypeName (i));
    return names;
}

juce::StringArray seqPatternNames()
{
    juce::StringArray names;
    for (const auto& pattern : seqPatternDefs)
        names.add (pattern.name);
    return names;
}
}   // namespace

// A choice's last argument is the index of its default: 1 for Mode selects "Chord Presets", which
// is MODE_CHORD_PRESETS. Inserting or reordering strings changes what a stored index means, so the
// decoding below must change with them.
juce::AudioProcessorValueTreeState::ParameterLayout SonvexAudioProcessor::createParameterLayout()
{
    using juce::ParameterID;
    // The 1 beside the ID is JUCE's version hint for the parameter, not a value or a default.
    auto choice = [] (const char* id, const char* name, const juce::StringArray& choices, int def) {
        return std::make_unique<juce::AudioParameterChoice> (ParameterID { id, 1 }, name, choices, def);
    };
    auto integer = [] (const char* id, const char* name, int lo, int hi, int def) {
        return std::make_unique<juce::AudioParameterInt> (ParameterID { id, 1 }, name, lo, hi, def);
    };
    auto toggle = [] (const char* id, const char* name, bool def) {
        return std::make_unique<juce::AudioParameterBool> (ParameterID { id, 1 }, name, def);
    };
    auto amount = [] (const char* id, const char* name) {
        return std::make_unique<juce::AudioParameterFloat> (ParameterID { id, 1 }, name,
                                                            juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f, 1.0f), 0.0f);
    };

    return {
        choice (ParamIDs::mode, "Mode", { "Live Scale", "Chord Presets" }, 1),
        choice (ParamIDs::key, "Key", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 0),
        choice (ParamIDs::scale, "Scale", scaleNames(), 0),
        choice (ParamIDs::chordType, "Chord Type", chordTypeNames(), 0),
        integer (ParamIDs::chordNotes, "Chord Notes", 3, 10, 4),
        integer (ParamIDs::inversion, "Inversion", 0, 3, 0),
        toggle (ParamIDs::harmonize, "Auto Harmonize", false),
        integer (ParamIDs::chordOctave, "Chord Octave Offset", -4, 4, 1),
        integer (ParamIDs::noteOctave, "Note Octave Offset", -4, 4, 0),
        choice (ParamIDs::voicing, "Voicing", { "Close", "Open", "Spread" }, 0),
        choice (ParamIDs::smartScale, "Smart Scale", { "Scale Snap", "Chord Tones" }, 0),
        toggle (ParamIDs::snapOn, "Scale Snap On", true),
        amount (ParamIDs::humanize, "Humanize"),
        amount (ParamIDs::strumRate, "Strum"),
        toggle (ParamIDs::arpOn, "Arp On", false),
        choice (ParamIDs::arpPattern, "Arp Direction", { "Up", "Down", "Up-Down", "Random" }, 0),
        choice (ParamIDs::arpRate, "Arp Rate", { "1/8", "1/16", "1/16T", "1/32" }, 1),
        integer (ParamIDs::arpOctaves, "Arp Octaves", 1, 3, 1),
        toggle (ParamIDs::arpLatch, "Arp Latch", false),
        toggle (ParamIDs::seqOn, "Sequencer On", false),
        choice (ParamIDs::seqPattern, "Seq Pattern", seqPatternNames(), 0),
        choice (ParamIDs::seqRate, "Seq Rate", { "1/8", "1/16" }, 1),
        toggle (ParamIDs::orbitOn, "Orbit On", false),
        choice (ParamIDs::orbitRate, "Orbit Speed", { "1/2x", "1x", "2x" }, 1),
    };
}

// Every ID in refsByID must also be in createParameterLayout, because the tree returns nullptr for
// an ID it does not know. The pointers refer to values owned by the tree, so they must not outlive
// it.
ParameterRefs ParamIDs::lookUpRefs (const juce::AudioProcessorValueTreeState& tree)
{
    ParameterRefs refs;
    for (const auto& entry : refsByID)
    {
        // `entry.ref` is a pointer to member, so this assigns whichever field of `refs` the table
        // pairs with the ID.
        refs.*entry.ref = tree.getRawParameterValue (entry.id);
        jassert (refs.*entry.ref != nullptr);
    }
    return refs;
}

// Only the key is clamped here; the other values pass on as read. With a key of 0..11,
// rebuildOrbitPoolFromScale gets a base note from 55 (key 7) to 66 (key 6).
SonvexAudioProcessor::LiveChordParams SonvexAudioProcessor::readLiveChordParams() const
{
    LiveChordParams p;
    p.key = std::clamp (readInt (params.key), 0, 11);
    p.scale = readInt (params.scale);
    p.chordType = readInt (params.chordType);
    p.chordNotes = readInt (params.chordNotes);
    p.inversion = readInt (params.inversion);
    p.voicing = readInt (params.voicing);
    p.chordOctave = readInt (params.chordOctave);
    return p;
}

// Indexed in the order of the "Arp Rate" choices, with a quarter note as one beat: "1/16T" is
// index 2 and lasts 1/6 beat, six steps to the beat.
double SonvexAudioProcessor::getArpStepPpq (int arpRate) noexcept
{
    static constexpr double beatsPerStep[4] = { 0.5, 0.25, 1.0 / 6.0, 0.125 };
    return beatsPerStep[std::clamp (arpRate, 0, 3)];
}

// Index 0 is "1/8"; any other value is taken as "1/16".
double SonvexAudioProcessor::seqBeatsPerStep (int seqRate) noexcept
{
    return seqRate == 0 ? 0.5 : 0.25;
}

SonvexAudioProcessor::BlockParams SonvexAudioProcessor::readBlockParams() const
{
    BlockParams b;
    b.mode = readInt (params.mode);
    b.harmonize = readSwitch (params.harmonize);
    b.snapOn = readSwitch (params.snapOn);
    b.arpLatch = readSwitch (params.arpLatch);
    b.orbitOn = readSwitch (params.orbitOn);
    b.noteOctave = readInt (params.noteOctave);
    b.smartScale = readInt (params.smartScale);
    b.arpPattern = readInt (params.arpPattern);
    b.humanize = readRaw (params.humanize);
    // The comparison is strict, so a value of exactly 0.01 still counts as off.
    b.strumOn = readRaw (params.strumRate) > 0.01f;
    b.arpOn = readSwitch (params.arpOn);
    b.seqOn = readSwitch (params.seqOn);
    b.arpOctaves = std::clamp (readInt (params.arpOctaves), 1, 3);
    b.arpBeatsPerStep = getArpStepPpq (readInt (params.arpRate));
    // Keeps the pattern index within 0..NUM_SEQ_PATTERNS - 1, whatever the raw value.
    b.seqPattern = std::clamp (readInt (params.seqPattern), 0, NUM_SEQ_PATTERNS - 1);
    b.seqBeatsPerStep = seqBeatsPerStep (readInt (params.seqRate));

    const int orbitRate = readInt (params.orbitRate);
    // Never zero, which matters because processOrbit divides by it. At 2.0 and 120 BPM, one orbit
    // beat lasts 0.25 s instead of 0.5 s.
    b.orbitRateFactor = orbitRate < 1 ? 0.5 : (orbitRate == 1 ? 1.0 : 2.0);

    b.live = readLiveChordParams();
    return b;
}
