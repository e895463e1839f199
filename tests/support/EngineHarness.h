#pragma once

// Drives SonvexAudioProcessor the way a host does: blocks of a chosen size, MIDI input at absolute
// sample times, a play head the test controls, and the output collected at absolute sample times.

#include "engine/SonvexAudioProcessor.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// A play head whose tempo, position and playing flag the test sets. While playing, the harness
// advances the position by each block's length.
struct TestPlayHead : juce::AudioPlayHead
{
    bool present = true;   // false: getPosition() returns nothing
    std::optional<double> bpm = 120.0;
    std::optional<double> ppq = 0.0;
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override;
};

// Processors constructed while this object lives believe they run inside the given wrapper, as
// the framework's wrappers arrange (tests otherwise run as wrapperType_Undefined).
struct ScopedWrapperType
{
    explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type)
        : previous (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    }

    ~ScopedWrapperType()
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    ScopedWrapperType (const ScopedWrapperType&) = delete;
    ScopedWrapperType& operator= (const ScopedWrapperType&) = delete;

    juce::AudioProcessor::WrapperType previous;
};

// One MIDI event with its absolute sample time (block start + position).
struct TimedEvent
{
    int64_t time = 0;
    juce::MidiMessage message;

    bool isNoteOn() const { return message.isNoteOn(); }          // velocity above 0
    bool isNoteOff() const { return message.isNoteOff (true); }   // 0x80 or note-on velocity 0
    int note() const { return message.getNoteNumber(); }
    int channel() const { return message.getChannel(); }
    int velocity() const { return message.getVelocity(); }
};

// Sets a parameter to a plain value (choice index, int, 0/1, or 0..1) as the editor or a host would.
void setPlainParameter (SonvexAudioProcessor& processor, const char* id, float plainValue);
// The host's save.
juce::MemoryBlock saveState (SonvexAudioProcessor& processor);

// Small views of collected output.
std::vector<int> notesOf (const std::vector<TimedEvent>& events);
std::vector<int64_t> timesOf (const std::vector<TimedEvent>& events);
// The events at times from..to-1.
std::vector<TimedEvent> between (const std::vector<TimedEvent>& events, int64_t from,
                                 int64_t to = std::numeric_limits<int64_t>::max());
std::vector<TimedEvent> onChannel (const std::vector<TimedEvent>& events, int channel);
std::vector<int> sorted (std::vector<int> notes);

class EngineHarness
{
public:
    explicit EngineHarness (double sampleRate = 48000.0, int blockSize = 512, bool withPlayHead = true);

    SonvexAudioProcessor processor;
    TestPlayHead playHead;
    double sampleRate;
    int blockSize;

    // Sets a parameter to a plain value (choice index, int, 0/1, or 0..1) as the editor or a host would.
    void setParam (const char* id, float plainValue);

    // Queue host input at an absolute sample time; delivered in the block that contains it.
    void noteOn (int64_t time, int note, int velocity = 100, int channel = 1);
    void noteOff (int64_t time, int note, int channel = 1);
    void controller (int64_t time, int number, int value = 0, int channel = 1);
    void midi (int64_t time, const juce::MidiMessage& message);

    // Runs blocks until the engine's clock has reached at least `time` samples.
    void runUntil (int64_t time);
    // Runs exactly one block of `numSamples` (the block size when 0).
    void runBlock (int numSamples = 0);
    void runBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
            runBlock();
    }

    int64_t now() const { return clock; }

    // Called right before and right after each processBlock call, empty by default (for instance
    // to watch what happens on the audio thread and nowhere else).
    std::function<void()> beforeProcess, afterProcess;

    // Everything the engine sent so far, in order, at absolute sample times.
    std::vector<TimedEvent> output;
    // Audio of the last block.
    juce::AudioBuffer<float> lastAudio;

    std::vector<TimedEvent> noteOns() const;
    std::vector<TimedEvent> noteOffs() const;
    void clearOutput() { output.clear(); }

    // What a downstream instrument would hear: (channel, note) -> note-ons not yet matched by a
    // note-off. A note-off for a silent note is ignored, as an instrument would.
    std::map<std::pair<int, int>, int> soundingNotes() const;

private:
    std::vector<TimedEvent> pendingInput;   // sorted by time
    juce::MidiBuffer hostMidi;              // reused, with room reserved, as a host does
    int64_t clock = 0;
};
