// The processor's shell: construction, the buses, and the host's small questions.
#include "SonvexAudioProcessor.h"

// Builds a processor that can play before the host asks anything of it: buffers are allocated,
// planets committed, and the first factory preset is loaded into the slots and the state. Only
// then does the timer start, whose ticks carry out requested preset steps. The destructor shuts
// those callbacks down first, and the remaining methods give the host fixed answers.
SonvexAudioProcessor::SonvexAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterTree (*this, nullptr, "Melvaro", createParameterLayout()),
      params (ParamIDs::lookUpRefs (parameterTree))
{
    // Plain relaxed stores are enough, as no other thread can hold this object yet.
    for (auto& word : soundingNoteMask)
        word.store (0, std::memory_order_relaxed);
    for (auto& hits : planetHitCounts)
        hits.store (0, std::memory_order_relaxed);

    takeEvents.reset (new TakeEvent[TAKE_CAPACITY]());
    inputBuffer.ensureSize (ENGINE_MIDI_BUFFER_BYTES);
    outputBuffer.ensureSize (ENGINE_MIDI_BUFFER_BYTES);
    outputEventScratch.ensureSize (16);
    random.setSeedRandomly();

    // Entries not set below stay value-initialised.
    Orbital::Planets initialPlanets {};
    initialPlanets[0] = { true, 0, 3, 0.0f, 0.9f, 0 };
    initialPlanets[1] = { true, 2, 1, 0.25f, 0.65f, 0 };
    initialPlanets[2] = { true, 1, 2, 0.5f, 0.75f, 0 };
    commitPlanets (initialPlanets);

    refreshUserPresetList();
    loadFactoryPreset (0, 0);

    if (wrapperType == wrapperType_Standalone)
    {
        standaloneMidiOpener.start();
        previewSynthEnabled.store (true);
        // A processor made as the Standalone's outside its app (a test) leaves the process alone.
        if (juce::JUCEApplicationBase::isStandaloneApp())
            standaloneSession = std::make_unique<StandaloneSession> (parameterTree);
    }

    // Every 50 ms, so trigger presses wait at most about one tick before stepPreset runs.
    startTimer (50);
}

SonvexAudioProcessor::~SonvexAudioProcessor()
{
    // No preset step or restore may run while the members go away.
    messageThreadHold.hold();
    // The timer and updater bases outlive this class's members, so their own destructors would
    // stop the callbacks too late.
    stopTimer();
    cancelPendingUpdate();
}

const juce::String SonvexAudioProcessor::getName() const { return "Melvaro"; }
// A freed preview voice stops without a release, so nothing rings on.
double SonvexAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SonvexAudioProcessor::acceptsMidi() const { return true; }
bool SonvexAudioProcessor::producesMidi() const { return true; }
bool SonvexAudioProcessor::isMidiEffect() const { return false; }

bool SonvexAudioProcessor::hasEditor() const { return true; }

// One nominal program, because some hosts mishandle zero; presets are stepped through stepPreset
// instead.
int SonvexAudioProcessor::getNumPrograms() { return 1; }
int SonvexAudioProcessor::getCurrentProgram() { return 0; }
void SonvexAudioProcessor::setCurrentProgram (int) {}
const juce::String SonvexAudioProcessor::getProgramName (int) { return {}; }
void SonvexAudioProcessor::changeProgramName (int, const juce::String&) {}

bool SonvexAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;

    // A disabled main output is an empty set and is refused here.
    const auto& out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

// Entry point for the plug-in wrappers.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SonvexAudioProcessor();
}
