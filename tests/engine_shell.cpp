// The processor as a host sees it: its parameters, programs, buses and start values.
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

namespace
{
// Picks the JUCE parameter class a row is checked against, and with it which of the row's fields
// count.
enum class Kind
{
    choice,
    integer,
    toggle,
    amount
};

// What a host should see for one parameter. Fields that do not apply to the row's kind are left
// empty or zero and are not compared.
struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    std::vector<std::string> choices;   // choices only
    int min, max;                       // ints only
    // In the parameter's own units, not the host's 0 to 1: the index for a choice, 0 or 1 for a
    // toggle. The 1 for "mode" therefore means "Chord Presets".
    float defaultValue;                 // plain value
};

// The raw value of "scale" is a position in this list, so moving or inserting a name changes what
// an existing value selects; 19, for instance, is "Happy / Bright (Penta Maj)". The list must also
// stay above parameterTable, which copies it during static initialisation, and that runs in order
// of definition.
const std::vector<std::string> scaleNames {
    "Pop / Bright (Major)", "Sad Pop (Natural Minor)", "Dark Jazz (Harmonic Minor)",
    "Jazz / Smooth (Melodic Minor)", "R&B / Neo-Soul (Dorian)", "Metal / Dark (Phrygian)",
    "Gospel / Uplifting (Lydian)", "Funk / Dominant (Mixolydian)", "Grunge / Doom (Locrian)",
    "Latin / Flamenco (Phrygian Dom)", "Exotic / Gypsy (Hungarian Min)", "Bebop / Swing (Bebop Dom)",
    "Arabic / Byzantine (Dbl Harmonic)", "Mysterious / Film (Enigmatic)", "Fusion / Prog (Lydian Dom)",
    "Tension / Outside (Altered)", "Classical Dark (Neapolitan Min)", "Cinematic (Neapolitan Maj)",
    "Persian / Eastern", "Happy / Bright (Penta Maj)", "Lo-Fi / Chill (Penta Min)", "Blues / Gritty",
    "Dreamy / Floaty (Whole Tone)", "Japanese / Zen (Hirajoshi)", "Japanese / Dark (In Sen)",
    "Deep Blues / Moody (Min Blues)", "Gospel Blues (Maj Blues)"
};

const std::vector<std::string> chordTypeNames { "Stacked 3rds", "Sus2", "Sus4", "Power (5th)", "Quartal (4ths)",
                                                "Add9", "Add11", "6th", "Diminished", "Augmented" };

// Eight names, so the last valid index is 7. BlockReadsRawParameterValues counts on this when it
// expects a raw 9 to be clamped to 7.
const std::vector<std::string> seqPatternNames { "Straight 8s", "Four Floor", "Offbeats", "Trap Bounce",
                                                 "Dembow", "Gospel Bounce", "Charleston", "Pulse 16s" };

// The 24 parameters in the order the host sees them.
const std::vector<ParameterRow> parameterTable {
    { "mode", "Mode", Kind::choice, { "Live Scale", "Chord Presets" }, 0, 0, 1 },
    { "key", "Key", Kind::choice, { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 0, 0, 0 },
    { "scale", "Scale", Kind::choice, scaleNames, 0, 0, 0 },
    { "chordType", "Chord Type", Kind::choice, chordTypeNames, 0, 0, 0 },
    { "chordNotes", "Chord Notes", Kind::integer, {}, 3, 10, 4 },
    { "inversion", "Inversion", Kind::integer, {}, 0, 3, 0 },
    { "harmonize", "Auto Harmonize", Kind::toggle, {}, 0, 0, 0 },
    { "chordOctave", "Chord Octave Offset", Kind::integer, {}, -4, 4, 1 },
    { "noteOctave", "Note Octave Offset", Kind::integer, {}, -4, 4, 0 },
    { "voicing", "Voicing", Kind::choice, { "Close", "Open", "Spread" }, 0, 0, 0 },
    { "smartScale", "Smart Scale", Kind::choice, { "Scale Snap", "Chord Tones" }, 0, 0, 0 },
    { "snapOn", "Scale Snap On", Kind::toggle, {}, 0, 0, 1 },
    { "humanize", "Humanize", Kind::amount, {}, 0, 0, 0 },
    { "strumRate", "Strum", Kind::amount, {}, 0, 0, 0 },
    { "arpOn", "Arp On", Kind::toggle, {}, 0, 0, 0 },
    { "arpPattern", "Arp Direction", Kind::choice, { "Up", "Down", "Up-Down", "Random" }, 0, 0, 0 },
    { "arpRate", "Arp Rate", Kind::choice, { "1/8", "1/16", "1/16T", "1/32" }, 0, 0, 1 },
    { "arpOctaves", "Arp Octaves", Kind::integer, {}, 1, 3, 1 },
    { "arpLatch", "Arp Latch", Kind::toggle, {}, 0, 0, 0 },
    { "seqOn", "Sequencer On", Kind::toggle, {}, 0, 0, 0 },
    { "seqPattern", "Seq Pattern", Kind::choice, seqPatternNames, 0, 0, 0 },
    { "seqRate", "Seq Rate", Kind::choice, { "1/8", "1/16" }, 0, 0, 1 },
    { "orbitOn", "Orbit On", Kind::toggle, {}, 0, 0, 0 },
    { "orbitRate", "Orbit Speed", Kind::choice, { "1/2x", "1x", "2x" }, 0, 0, 1 },
};

// Turns JUCE's string list into standard strings, so it can be compared with the tables as a whole
// and gtest can print both sides on a mismatch.
std::vector<std::string> toStrings (const juce::StringArray& names)
{
    std::vector<std::string> result;
    for (const auto& name : names)
        result.push_back (name.toStdString());
    return result;
}

}   // namespace

TEST (ProcessorShell, ParametersFollowTheTableInHostOrder)
{
    SonvexAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Stops the test if the counts differ, because the loop below uses one index for both lists. A
    // parameter added to the processor needs a row at the same position.
    ASSERT_EQ (parameters.size(), (int) parameterTable.size());

    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);
        // The host's list holds the general parameter type, while the ID and the conversion to
        // plain values need the ranged one. The cast gives null for another type, so the assertion
        // must come before the first use.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), juce::String (row.id));
        // 100 is the greatest length asked for, far longer than the names in the table, so no name
        // is shortened before the comparison.
        EXPECT_EQ (parameter->getName (100), juce::String (row.name));
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_TRUE (parameter->getLabel().isEmpty());
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);

        switch (row.kind)
        {
            case Kind::choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
                ASSERT_NE (choice, nullptr);
                // For these two lists only the number of names is compared here, so a renamed
                // scale is reported once, by ScaleAndChordTypeChoicesAreTheHarmonyNames, and not
                // twice.
                if (row.choices != scaleNames && row.choices != chordTypeNames)   // checked on their own below
                {
                    EXPECT_EQ (toStrings (choice->choices), row.choices);
                }
                EXPECT_EQ (choice->choices.size(), (int) row.choices.size());
                break;
            }
            case Kind::integer:
            {
                auto* integer = dynamic_cast<juce::AudioParameterInt*> (parameter);
                ASSERT_NE (integer, nullptr);
                EXPECT_EQ (integer->getRange().getStart(), row.min);
                EXPECT_EQ (integer->getRange().getEnd(), row.max);
                // Both ends count as steps: "chordNotes" runs from 3 to 10 and so has 8.
                EXPECT_EQ (parameter->getNumSteps(), row.max - row.min + 1);
                break;
            }
            case Kind::toggle:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
                break;
            case Kind::amount:
            {
                auto* amount = dynamic_cast<juce::AudioParameterFloat*> (parameter);
                ASSERT_NE (amount, nullptr);
                EXPECT_EQ (amount->range.start, 0.0f);
                EXPECT_EQ (amount->range.end, 1.0f);
                EXPECT_FLOAT_EQ (amount->range.interval, 0.01f);
                // A skew of 1 keeps the range linear, so the host's 0.5 is also a plain 0.5.
                EXPECT_EQ (amount->range.skew, 1.0f);
                break;
            }
        }

        // getDefaultValue answers in the host's 0 to 1 scale and has to be converted back first.
        // For "chordOctave", from -4 to 4 with default 1, it is 5 / 8 = 0.625, which converts back
        // to 1.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);
        // The raw value is the plain value the engine reads, held apart from the default, so it
        // needs its own check.
        EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue (row.id)->load(), row.defaultValue)
            << "a fresh instance starts at the default";
    }
}

TEST (ProcessorShell, ScaleAndChordTypeChoicesAreTheHarmonyNames)
{
    SonvexAudioProcessor processor;
    // Takes only the ID of a choice parameter: for another kind the cast gives null, and the
    // result is dereferenced at once.
    auto choicesOf = [&processor] (const char* id) {
        return toStrings (dynamic_cast<juce::AudioParameterChoice*> (processor.parameterTree.getParameter (id))->choices);
    };
    EXPECT_EQ (choicesOf ("scale"), scaleNames);
    EXPECT_EQ (choicesOf ("chordType"), chordTypeNames);
}

// The engine's (and the editor's) references: one per parameter, each the value of its own ID.
TEST (ProcessorShell, EveryParameterHasOneReferenceLookedUpByItsID)
{
    SonvexAudioProcessor processor;
    const auto refs = ParamIDs::lookUpRefs (processor.parameterTree);

    // Sets drop duplicates, so their sizes reveal what the loop alone would miss. A parameter
    // without an entry leaves ids too small, and two entries that yield the same value pointer
    // leave values smaller than ids.
    std::set<std::string> ids;
    std::set<const std::atomic<float>*> values;
    for (const auto& entry : ParamIDs::refsByID)
    {
        // entry.ref is a pointer to a member of the refs struct, so this reads the very field that
        // the lookup filled for the entry. Pointers are compared, not values, since many
        // parameters share the value 0.
        EXPECT_EQ (refs.*entry.ref, processor.parameterTree.getRawParameterValue (entry.id)) << entry.id;
        ids.insert (entry.id);
        values.insert (refs.*entry.ref);
    }
    EXPECT_EQ ((int) ids.size(), processor.getParameters().size()) << "every parameter once";
    EXPECT_EQ (values.size(), ids.size()) << "no reference filled twice";
}

// How a block reads raw values: ints truncate, switches need more than 0.5, strumming more than
// 0.01, and the step and rate tables clamp their index.
TEST (ProcessorShell, BlockReadsRawParameterValues)
{
    SonvexAudioProcessor processor;
    // Writes straight into the atomic value and so skips the snapping and range limits of a normal
    // parameter change. That is how fractions and indexes beyond the last choice reach the code
    // that reads them.
    auto set = [&processor] (const char* id, float raw) { processor.parameterTree.getRawParameterValue (id)->store (raw); };
    auto read = [&processor] { return EngineTestAccess::readBlockParams (processor); };

    // Exactly on the threshold still counts as off; the second round goes just above it.
    // "harmonize" and "arpOn" stand for the toggles here.
    set ("harmonize", 0.5f);
    set ("arpOn", 0.5f);
    set ("strumRate", 0.01f);
    EXPECT_FALSE (read().harmonize);
    EXPECT_FALSE (read().arpOn);
    EXPECT_FALSE (read().strumOn);

    set ("harmonize", 0.51f);
    set ("arpOn", 0.51f);
    set ("strumRate", 0.02f);
    EXPECT_TRUE (read().harmonize);
    EXPECT_TRUE (read().arpOn);
    EXPECT_TRUE (read().strumOn);

    // One raw value and what a block should make of it. Results are compared as double, so integer
    // fields and step lengths fit in one table.
    struct RateCase
    {
        const char* id;
        float raw;
        double expected;
        // A plain function pointer is enough because the lambdas below capture nothing and convert
        // to it. Integer fields are widened to double on the way out.
        double (*field) (const EngineTestAccess::BlockParams&);
    };
    // Lengths are in quarter-note beats: "1/8" is 0.5, "1/16" is 0.25, and "1/16T" fits six steps
    // into a beat, hence 1/6.
    const auto arpStep = [] (const EngineTestAccess::BlockParams& b) { return b.arpBeatsPerStep; };
    const auto seqStep = [] (const EngineTestAccess::BlockParams& b) { return b.seqBeatsPerStep; };
    const auto orbit = [] (const EngineTestAccess::BlockParams& b) { return b.orbitRateFactor; };
    const auto octaves = [] (const EngineTestAccess::BlockParams& b) { return (double) b.arpOctaves; };
    const auto pattern = [] (const EngineTestAccess::BlockParams& b) { return (double) b.seqPattern; };
    // Separates truncation from rounding down: -1.9 must become -1, while a floor would give -2.
    // "chordOctave" at -2.5 makes the same point with -2.
    const auto noteOctave = [] (const EngineTestAccess::BlockParams& b) { return (double) b.noteOctave; };
    const auto key = [] (const EngineTestAccess::BlockParams& b) { return (double) b.live.key; };
    const auto chordOctave = [] (const EngineTestAccess::BlockParams& b) { return (double) b.live.chordOctave; };

    // clang-format off
    const RateCase cases[] = {
        { "arpRate", 0.0f, 0.5, arpStep },        { "arpRate", 1.0f, 0.25, arpStep },
        { "arpRate", 2.0f, 1.0 / 6.0, arpStep },  { "arpRate", 3.0f, 0.125, arpStep },
        { "arpRate", 9.0f, 0.125, arpStep },      { "seqRate", 0.0f, 0.5, seqStep },
        { "seqRate", 1.0f, 0.25, seqStep },       { "seqRate", 5.0f, 0.25, seqStep },
        { "orbitRate", 0.0f, 0.5, orbit },        { "orbitRate", 1.0f, 1.0, orbit },
        { "orbitRate", 2.0f, 2.0, orbit },        { "orbitRate", 7.0f, 2.0, orbit },
        { "arpOctaves", 0.0f, 1.0, octaves },     { "arpOctaves", 5.0f, 3.0, octaves },
        { "seqPattern", 9.0f, 7.0, pattern },     { "noteOctave", -1.9f, -1.0, noteOctave },
        { "key", 13.0f, 11.0, key },              { "key", 3.9f, 3.0, key },
        { "chordOctave", -2.5f, -2.0, chordOctave },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // One processor serves the whole table and a raw value stays until another case overwrites
        // it, so a case may look only at the field its own parameter feeds.
        set (c.id, c.raw);
        EXPECT_DOUBLE_EQ (c.field (read()), c.expected) << c.id << " at " << c.raw;
    }
}

TEST (ProcessorShell, FreshInstanceStartValues)
{
    SonvexAudioProcessor processor;

    EXPECT_EQ (processor.planetsVersion.load(), 1);
    // clang-format off
    const Orbital::Planet expectedPlanets[] = {
        { true, 0, 3, 0.0f, 0.9f, 0 },   { true, 2, 1, 0.25f, 0.65f, 0 }, { true, 1, 2, 0.5f, 0.75f, 0 },
        { false, 0, 3, 0.0f, 0.8f, 0 },  { false, 0, 3, 0.0f, 0.8f, 0 },  { false, 0, 3, 0.0f, 0.8f, 0 },
        { false, 0, 3, 0.0f, 0.8f, 0 },  { false, 0, 3, 0.0f, 0.8f, 0 },
    };
    // clang-format on
    for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
    {
        EXPECT_EQ (processor.planets[(size_t) i], expectedPlanets[i]) << "planet " << i;
        // The active flags in planetsRt are kept apart from the planets array and have to agree
        // with it from the start: the first three planets are on, the other five off.
        EXPECT_EQ (EngineTestAccess::planetsRt (processor).active[i], i < 3 ? 1 : 0) << "planet " << i;
        EXPECT_EQ (processor.planetHitCounts[i].load(), 0);
    }

    // -1 means no slot yet, because 0 is already a real slot. The notes of the last chord below
    // use -1 for the same reason, as 0 is a valid MIDI note.
    EXPECT_EQ (processor.lastSlotIndex.load(), -1);
    EXPECT_EQ (processor.bankIndex.load(), 0);
    EXPECT_EQ (processor.presetIndex.load(), 0);
    EXPECT_FALSE (processor.slotsCustom);
    EXPECT_EQ (processor.presetStepRequest.load(), 0);
    EXPECT_FALSE (processor.onboardingSeen.load());
    EXPECT_FALSE (processor.orbitFrozen.load());

    const auto lastChord = processor.readLastChord();
    for (const int note : lastChord.notes)
        EXPECT_EQ (note, -1);
    EXPECT_EQ (lastChord.count, 0);
    EXPECT_EQ (processor.soundingNoteMask[0].load(), 0u);
    EXPECT_EQ (processor.soundingNoteMask[1].load(), 0u);
    EXPECT_EQ (processor.heldSlotMask.load(), 0);
    EXPECT_EQ (processor.engineBpm.load(), 120.0);
    // The rate before prepareToPlay has been called. It must already be usable, since step lengths
    // in samples depend on it.
    EXPECT_EQ (EngineTestAccess::engineSampleRate (processor), 44100.0);

    EXPECT_EQ (processor.takeEventCount.load(), 0);
    EXPECT_FALSE (processor.takeRecording.load());
    EXPECT_FALSE (processor.takeResetRequest.load());
    ASSERT_NE (processor.getTakeEvents(), nullptr);
    // Reads the last entry to show that the take buffer has its full capacity from construction,
    // before a recording is asked for. The assertion above keeps a null buffer from being indexed.
    EXPECT_EQ (processor.getTakeEvents()[SonvexAudioProcessor::TAKE_CAPACITY - 1].note, 0);

    for (const auto& voice : EngineTestAccess::synthVoices (processor))
        EXPECT_EQ (voice.note, -1);
}

TEST (ProcessorShell, FreshInstanceHoldsTheFirstFactoryPreset)
{
    SonvexAudioProcessor processor;
    const auto& banks = Presets::getFactoryBanks();
    // Both levels must hold something before the first preset is taken, as indexing an empty
    // vector is undefined.
    ASSERT_FALSE (banks.empty());
    ASSERT_FALSE (banks[0].presets.empty());

    const auto& preset = banks[0].presets[0];
    for (int slot = 0; slot < Presets::NUM_SLOTS; ++slot)
        EXPECT_EQ (processor.slots[(size_t) slot], preset.chords[(size_t) slot]) << "slot " << slot;
    // The label is filled even though slotsCustom is false in a fresh instance, so a label alone
    // does not mean that the slots were edited.
    EXPECT_EQ (processor.customLabel, juce::String (preset.name));
}

// The preview synth and the idle MIDI timer belong to our own application only.
TEST (ProcessorShell, PreviewSynthStartsOnOnlyInTheStandaloneApplication)
{
    const std::pair<juce::AudioProcessor::WrapperType, bool> cases[] = {
        { juce::AudioProcessor::wrapperType_Standalone, true },
        { juce::AudioProcessor::wrapperType_VST3, false },
        { juce::AudioProcessor::wrapperType_AudioUnit, false },
        { juce::AudioProcessor::wrapperType_Undefined, false },
    };

    for (const auto& [wrapper, standalone] : cases)
    {
        // Has to come before the processor, because JUCE fixes the wrapper type while the
        // processor is being constructed. Being declared first, it is also destroyed last, after
        // the processor is gone.
        ScopedWrapperType scoped (wrapper);
        SonvexAudioProcessor processor;
        EXPECT_EQ (processor.previewSynthEnabled.load(), standalone) << wrapper;
        EXPECT_EQ (EngineTestAccess::standaloneMidiOpenerRunning (processor), standalone) << wrapper;
    }
}

// The quit signals are the host's: a plug-in, and the Standalone's processor made outside its own
// app, leave their handlers as they found them.
TEST (ProcessorShell, LeavesTheQuitSignalsToTheProgram)
{
    // With a null new action, sigaction only reports the current one, so taking the snapshot
    // changes nothing. The signals keep a fixed order, which lets two snapshots be compared as
    // vectors.
    const auto handlers = [] {
        std::vector<void (*) (int)> current;
        for (int signal : { SIGTERM, SIGINT, SIGHUP })
        {
            // The word struct is needed here, because the function of the same name hides the
            // type.
            struct sigaction action = {};
            sigaction (signal, nullptr, &action);
            current.push_back (action.sa_handler);
        }
        return current;
    };

    // The yardstick is whatever the test program had installed, not the system default, since a
    // test runner may set handlers of its own.
    const auto before = handlers();
    for (auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2,
                          juce::AudioProcessor::wrapperType_Standalone })
    {
        ScopedWrapperType scoped (wrapper);
        SonvexAudioProcessor processor;
        // Checked while the processor is alive. A handler left behind by its destructor would show
        // up in the next round of the loop.
        EXPECT_EQ (handlers(), before) << wrapper;
    }
}

TEST (ProcessorShell, AnswersTheHostsQuestions)
{
    SonvexAudioProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Melvaro"));
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    // False although MIDI goes in and out: a MIDI effect has no audio of its own, while this
    // processor has an output bus for the preview synth.
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    EXPECT_EQ (processor.getBusCount (true), 0);
    // getBus returns null when there is no such bus, so the lines below depend on this assertion.
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
}

TEST (ProcessorShell, OneUnnamedProgramThatNothingChanges)
{
    SonvexAudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());

    processor.setCurrentProgram (0);
    processor.changeProgramName (0, "Renamed");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    // Neither call may touch the sound settings, so the whole table is walked again for values
    // that moved.
    for (const auto& row : parameterTable)
        EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue (row.id)->load(), row.defaultValue) << row.id;
}

TEST (ProcessorShell, OutputMayBeMonoOrStereoOnly)
{
    SonvexAudioProcessor processor;
    // Adds one bus per channel set listed. Inputs default to none, and an empty output list gives
    // a layout without an output bus, which is a different case from a bus that is disabled.
    auto layoutWith = [] (std::initializer_list<juce::AudioChannelSet> outputs, std::initializer_list<juce::AudioChannelSet> inputs = {}) {
        juce::AudioProcessor::BusesLayout layout;
        for (const auto& set : outputs)
            layout.outputBuses.add (set);
        for (const auto& set : inputs)
            layout.inputBuses.add (set);
        return layout;
    };

    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith ({ juce::AudioChannelSet::mono() })));
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith ({ juce::AudioChannelSet::stereo() })));
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith ({ juce::AudioChannelSet::stereo() },
                                                               { juce::AudioChannelSet::create5point1() })))
        << "inputs are not looked at";
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith ({ juce::AudioChannelSet::create5point1() })));
    // A disabled bus has zero channels and is refused as a layout, even though processBlock itself
    // can handle a buffer without channels.
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith ({ juce::AudioChannelSet::disabled() })));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith ({})));

    // Through the host's own path as well.
    EXPECT_TRUE (processor.setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::mono()));
    // A refused request must leave the bus as it was, so the mono layout set just before is still
    // there afterwards.
    EXPECT_FALSE (processor.setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::create5point1()));
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::mono());
}
