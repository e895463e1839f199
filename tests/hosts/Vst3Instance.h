#pragma once

// One instance of the VST3 plug-in in a host on JUCE's VST3 hosting, with a rolling transport:
// the host checks play it block by block and log the MIDI it sends back.
#include "HostChecks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace HostChecks
{
class RollingPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (tempo);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setIsPlaying (true);
        info.setTimeInSamples (playedSamples);
        info.setTimeInSeconds ((double) playedSamples / sampleRate);
        info.setPpqPosition ((double) playedSamples / sampleRate * tempo / 60.0);
        return info;
    }

    void advance (int samples) { playedSamples += samples; }

private:
    juce::int64 playedSamples = 0;
};

class Vst3Instance
{
public:
    explicit Vst3Instance (std::unique_ptr<juce::AudioPluginInstance> p) : plugin (std::move (p))
    {
        plugin->setPlayHead (&playHead);
        plugin->prepareToPlay (sampleRate, blockSize);
    }

    ~Vst3Instance() { plugin->releaseResources(); }

    // Creates the instance the bundle describes, on the message thread; null (and a failure in the
    // report) when it cannot.
    static std::unique_ptr<Vst3Instance> create (juce::VST3PluginFormat& format, const juce::PluginDescription& description,
                                                 Report& report)
    {
        juce::String error;
        auto plugin = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
        if (! report.expect (plugin != nullptr, "the plug-in instantiates" + (error.isEmpty() ? "" : " (" + error.toStdString() + ")")))
            return nullptr;
        report.expect (plugin->acceptsMidi() && plugin->producesMidi(), "the plug-in takes and sends MIDI");
        return std::make_unique<Vst3Instance> (std::move (plugin));
    }

    juce::AudioPluginInstance& get() { return *plugin; }

    void run (NoteLog& log, std::optional<juce::MidiMessage> message = std::nullopt)
    {
        juce::AudioBuffer<float> audio (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()),
                                        blockSize);
        audio.clear();
        juce::MidiBuffer midi;
        if (message.has_value())
            midi.addEvent (*message, 0);

        plugin->processBlock (audio, midi);
        playHead.advance (blockSize);

        for (const auto metadata : midi)
            log.add (metadata.data, (size_t) metadata.numBytes);
    }

    // Plays the trigger key for a few blocks, then releases it for a few more.
    Played playTrigger()
    {
        NoteLog log;
        run (log, juce::MidiMessage::noteOn (1, triggerNote, (juce::uint8) triggerVelocity));
        for (int block = 1; block < blocksToSettle; ++block)
            run (log);

        const auto chord = log.takeNotesOn();

        run (log, juce::MidiMessage::noteOff (1, triggerNote));
        for (int block = 1; block < blocksToSettle; ++block)
            run (log);

        return { chord, log.stillSounding(), log.notesOffWithoutNoteOn() };
    }

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    RollingPlayHead playHead;
};
}   // namespace HostChecks
