#pragma once

// What a host sees of a processor's parameters: every value change and every change gesture, in
// order, as short texts ("begin key", "key=5", "end key"), plain values as the parameter reads them.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <utility>
#include <vector>

class HostParameterLog : private juce::AudioProcessorListener
{
public:
    explicit HostParameterLog (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~HostParameterLog() override { processor.removeListener (this); }

    std::vector<juce::String> entries;

    // Takes what was logged so far and starts afresh.
    std::vector<juce::String> take() { return std::exchange (entries, {}); }

private:
    juce::String idOf (int index) const
    {
        if (auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return parameter->paramID;
        return juce::String (index);
    }

    static juce::String plainText (float plain)
    {
        if (plain == std::floor (plain))
            return juce::String ((int) plain);
        return juce::String (plain, 2).trimCharactersAtEnd ("0");
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float normalised) override
    {
        float plain = normalised;
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
            plain = ranged->convertFrom0to1 (normalised);
        entries.push_back (idOf (index) + "=" + plainText (plain));
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { entries.push_back ("begin " + idOf (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { entries.push_back ("end " + idOf (index)); }

    juce::AudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (HostParameterLog)
};
