// The preview synth: sine voices for the output notes, only while switched on.
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Access = EngineTestAccess;

// Lists the notes in voice-index order and keeps duplicates. A negative note marks a free voice,
// so the result tells which voices were taken as well as what sounds.
std::vector<int> voiceNotes (SonvexAudioProcessor& p)
{
    std::vector<int> notes;
    for (const auto& voice : Access::synthVoices (p))
        if (voice.note >= 0)
            notes.push_back (voice.note);
    return notes;
}

float peak (const juce::AudioBuffer<float>& audio)
{
    float result = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        result = std::max (result, audio.getMagnitude (channel, 0, audio.getNumSamples()));
    return result;
}
}   // namespace

TEST (PreviewSynth, PlaysASineOfEachNoteOnEveryChannel)
{
    EngineHarness h;
    h.processor.previewSynthEnabled.store (true);
    h.processor.injectDirectNoteOn (69, 1.0f);   // A 440, velocity 127: gain 1
    h.runBlock();
    h.runBlock();   // the voice carries its phase on

    // The step is rounded to float before it is widened again, so the expected phase carries the
    // same rounding error as a step held in float. Over up to 1023 samples that error adds up.
    const double increment = (double) (float) (440.0 / 48000.0);
    for (int i = 0; i < 512; ++i)
    {
        // lastAudio holds the second block, so its sample i lies 512 + i samples after the note
        // began. For i = 0 the phase is 512 * 440 / 48000 = 4.693, which wraps to 0.693.
        const double phase = std::fmod ((512 + i) * increment, 1.0);
        const auto expected = (float) (std::sin (juce::MathConstants<double>::twoPi * phase) * 0.15);
        ASSERT_NEAR (h.lastAudio.getSample (0, i), expected, 2e-4) << "sample " << i;
        ASSERT_EQ (h.lastAudio.getSample (1, i), h.lastAudio.getSample (0, i));
    }
    EXPECT_FALSE (h.lastAudio.hasBeenCleared());
}

TEST (PreviewSynth, GainFollowsVelocityAndVoicesAddUp)
{
    EngineHarness h;
    h.processor.previewSynthEnabled.store (true);
    h.processor.injectDirectNoteOn (69, 0.51f);   // velocity 64
    h.runBlocks (20);
    // 0.51 * 127 = 64.77 is cut to velocity 64, for a peak of about 0.0756. Rounding up to 65
    // would give 0.0768, just outside the tolerance.
    EXPECT_NEAR (peak (h.lastAudio), 0.15f * 64.0f / 127.0f, 1e-3);

    h.processor.injectDirectNoteOn (69, 0.51f);   // one note may hold several voices
    h.runBlock();
    EXPECT_EQ (voiceNotes (h.processor), (std::vector<int> { 69, 69 }));
}

TEST (PreviewSynth, TwentyFourVoicesAtMost)
{
    EngineHarness h;
    h.processor.previewSynthEnabled.store (true);
    // Thirty notes compete for 24 voices: 30 to 53 get one each in order, and 54 to 59 get none,
    // because a full synth takes no voice away from a sounding note.
    for (int note = 30; note < 60; ++note)
        h.processor.injectDirectNoteOn (note, 0.8f);
    h.runBlock();

    std::vector<int> first24;
    for (int note = 30; note < 54; ++note)
        first24.push_back (note);
    EXPECT_EQ (voiceNotes (h.processor), first24);

    h.processor.injectDirectNoteOff (31);
    h.processor.injectDirectNoteOn (59, 0.8f);   // takes the freed voice, the lowest free index
    h.runBlock();
    // Note 30 + n took voice n, so the note-off for 31 freed index 1. The first attempt at 59
    // found no voice and was not queued, so only the second note-on can put it here.
    EXPECT_EQ (Access::synthVoices (h.processor)[1].note, 59);
}

TEST (PreviewSynth, OffIsSilentAndStartsNoVoice)
{
    EngineHarness h;
    h.processor.injectDirectNoteOn (69, 1.0f);
    h.runBlock();
    EXPECT_EQ (peak (h.lastAudio), 0.0f);
    EXPECT_TRUE (voiceNotes (h.processor).empty());

    // Switched on while the note sounds: only notes started afterwards are heard.
    h.processor.previewSynthEnabled.store (true);
    h.runBlock();
    EXPECT_EQ (peak (h.lastAudio), 0.0f);
    h.processor.injectDirectNoteOn (64, 1.0f);
    h.runBlock();
    EXPECT_EQ (voiceNotes (h.processor), std::vector<int> { 64 });
    EXPECT_GT (peak (h.lastAudio), 0.1f);

    // A note-off frees its voice even while the synth is off.
    h.processor.previewSynthEnabled.store (false);
    h.processor.injectDirectNoteOff (64);
    h.runBlock();
    EXPECT_TRUE (voiceNotes (h.processor).empty());
    EXPECT_EQ (peak (h.lastAudio), 0.0f);
}

TEST (PreviewSynth, ClearsWhatTheHostPassesInAndRendersInMonoOrWithoutChannels)
{
    SonvexAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.previewSynthEnabled.store (true);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> mono (1, 256);
    for (int i = 0; i < 256; ++i)
        mono.setSample (0, i, 0.5f);
    processor.processBlock (mono, midi);
    EXPECT_EQ (mono.getMagnitude (0, 0, 256), 0.0f) << "the host's input is not passed on";

    processor.injectDirectNoteOn (69, 1.0f);
    processor.processBlock (mono, midi);
    // Sample 0 is sin(0) = 0 for a voice that starts at phase zero, so sample 1 is the first one
    // that shows pitch and gain.
    EXPECT_NEAR (mono.getSample (0, 1), std::sin (juce::MathConstants<float>::twoPi * (440.0f / 48000.0f)) * 0.15f, 1e-6);

    juce::AudioBuffer<float> none (0, 100);
    processor.processBlock (none, midi);
    // The mono block advanced the voice by 256 samples and the block without channels by 100 more:
    // 356 * 440 / 48000 = 3.263, so the phase should be 0.263.
    const float phase = Access::synthVoices (processor)[0].phase;
    EXPECT_NEAR (phase, std::fmod (356.0 * 440.0 / 48000.0, 1.0), 1e-4) << "phases advance without channels";
}
