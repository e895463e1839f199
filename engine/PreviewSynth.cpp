// The preview synth: plain sine voices that let a player hear the output notes without an
// instrument behind the plug-in. No envelope: a voice starts at phase 0 and stops when freed.
#include "SonvexAudioProcessor.h"

#include <cmath>

namespace
{
constexpr float VOICE_LEVEL = 0.15f;
}

void SonvexAudioProcessor::activateSynthVoice (int note, float gain)
{
    if (! previewSynthEnabled.load (std::memory_order_relaxed))
        return;

    for (auto& voice : synthVoices)
    {
        if (voice.note < 0)
        {
            voice = { note, 0.0f, gain };
            return;
        }
    }
    // All voices busy: this note is not previewed.
}

void SonvexAudioProcessor::deactivateSynthVoice (int note)
{
    for (auto& voice : synthVoices)
        if (voice.note == note)
            voice = {};
}

void SonvexAudioProcessor::freeAllSynthVoices()
{
    for (auto& voice : synthVoices)
        voice = {};
}

void SonvexAudioProcessor::renderPreviewSynth (juce::AudioBuffer<float>& audio)
{
    if (! previewSynthEnabled.load (std::memory_order_relaxed))
        return;

    const int numSamples = audio.getNumSamples();
    const int numChannels = audio.getNumChannels();

    for (auto& voice : synthVoices)
    {
        if (voice.note < 0)
            continue;

        const double frequency = 440.0 * std::pow (2.0, (voice.note - 69) / 12.0);
        const auto increment = (float) (frequency / engineSampleRate);
        const float amplitude = voice.gain * VOICE_LEVEL;

        for (int i = 0; i < numSamples; ++i)
        {
            const float sample = std::sin (juce::MathConstants<float>::twoPi * voice.phase) * amplitude;
            voice.phase += increment;
            if (voice.phase >= 1.0f)
                voice.phase -= 1.0f;

            for (int channel = 0; channel < numChannels; ++channel)
                audio.addSample (channel, i, sample);
        }
    }

    audio.setNotClear();
}
