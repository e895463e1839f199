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
            ++busySynthVoices;
            return;
        }
    }
    // All voices busy: this note is not previewed.
}

void SonvexAudioProcessor::deactivateSynthVoice (int note)
{
    // Every note-off comes here, with the preview synth on or off.
    if (busySynthVoices == 0)
        return;

    for (auto& voice : synthVoices)
    {
        if (voice.note == note)
        {
            voice = {};
            --busySynthVoices;
        }
    }
}

void SonvexAudioProcessor::freeAllSynthVoices()
{
    for (auto& voice : synthVoices)
        voice = {};
    busySynthVoices = 0;
}

void SonvexAudioProcessor::renderPreviewSynth (juce::AudioBuffer<float>& audio)
{
    if (! previewSynthEnabled.load (std::memory_order_relaxed))
        return;

    const int numSamples = audio.getNumSamples();
    const int numChannels = audio.getNumChannels();

    // Every channel carries the same sum, so the voices are mixed into the first channel alone
    // (cleared at the block's start) and the others are copied from it once.
    float* const mix = numChannels > 0 ? audio.getWritePointer (0) : nullptr;

    for (auto& voice : synthVoices)
    {
        if (voice.note < 0)
            continue;

        const double frequency = 440.0 * std::pow (2.0, (voice.note - 69) / 12.0);
        const auto increment = (float) (frequency / engineSampleRate);
        const float amplitude = voice.gain * VOICE_LEVEL;
        float phase = voice.phase;

        for (int i = 0; i < numSamples; ++i)
        {
            const float sample = std::sin (juce::MathConstants<float>::twoPi * phase) * amplitude;
            phase += increment;
            if (phase >= 1.0f)
                phase -= 1.0f;

            if (mix != nullptr)
                mix[i] += sample;
        }

        voice.phase = phase;
    }

    for (int channel = 1; channel < numChannels; ++channel)
        audio.copyFrom (channel, 0, audio, 0, 0, numSamples);

    audio.setNotClear();
}
