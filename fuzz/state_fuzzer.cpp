// Any bytes, as a host's saved state loaded into a new instance: a blob that is ignored changes
// nothing; one that is accepted is restored on the message thread and then played, and nothing of it
// may reach the audio thread as garbage (notes out of range, planets off their rings, NaN parameters,
// non-finite audio, a note left hanging). Whatever was accepted, the state saved next loads into
// another instance and brings back the same slots, preset position, planets and parameters.
#include "FuzzSupport.h"
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using Access = EngineTestAccess;
using P = SonvexAudioProcessor;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Whatever a blob sets up is restored and played in instances of the input's own, so nothing of
// one input can hide in the next. Most fuzzed blobs are ignored, which one long-lived instance
// finds out cheaply; it goes back to a new instance's state after every blob it accepts. The message
// thread and the user presets that a state may refer to are shared by the whole run.
struct Run
{
    juce::ScopedJuceInitialiser_GUI juce;
    P gatekeeper;
    juce::MemoryBlock freshState = saveState (gatekeeper);

    Run()
    {
        const auto folder = gatekeeper.getUserPresetsDirectory();
        FuzzSupport::require (folder.createDirectory().wasOk(), "the presets folder is created");
        writePreset (folder.getChildFile ("A.mlvpreset"),
                     "<MELVARO_PRESET name=\"Alpha\"><SLOT name=\"C\" notes=\"48 52 55\"/>"
                     "<SLOT name=\"Wide\" notes=\"1 30 64 100 127 127\"/></MELVARO_PRESET>");
        writePreset (folder.getChildFile ("B.mlvpreset"), "<MELVARO_PRESET><SLOT notes=\"60\"/>");
        writePreset (folder.getChildFile ("C.mlvpreset"),
                     "<sonvex_preset name=\"\"><slot notes=\"127 126 125 124 123 122 121 120 119 118 117 116 115 114\"/></sonvex_preset>");
    }

    static void writePreset (const juce::File& file, const char* text)
    {
        FuzzSupport::writeFile (file, reinterpret_cast<const uint8_t*> (text), std::strlen (text));
    }
};

Run& run()
{
    static Run instance;
    return instance;
}

bool sameFloat (float a, float b)
{
    return a == b || (std::isnan (a) && std::isnan (b));
}

bool samePlanets (const Orbital::Planets& a, const Orbital::Planets& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].active != b[i].active || a[i].degree != b[i].degree || a[i].ring != b[i].ring
            || ! sameFloat (a[i].phase, b[i].phase) || ! sameFloat (a[i].vel, b[i].vel) || a[i].oct != b[i].oct)
            return false;
    return true;
}

// What the audio thread reads, and what the loaders promise.
void requireSane (P& p)
{
    FuzzSupport::requireSlotsSane (p);

    const auto& rt = Access::planetsRt (p);
    for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
    {
        FuzzSupport::require (rt.ring[i] >= 0 && rt.ring[i] < Orbital::NUM_RINGS, "planet rings 0..5");
        FuzzSupport::require (rt.octSign[i] >= -1 && rt.octSign[i] <= 1, "planet octave signs");
        FuzzSupport::require (rt.phaseFrac[i] >= 0.0f && rt.phaseFrac[i] <= 1.0f, "planet phases 0..1");
        FuzzSupport::require (rt.vel[i] >= 0.05f && rt.vel[i] <= 1.0f, "planet velocities 0.05..1");
    }

    for (auto* parameter : p.getParameters())
    {
        const float value = parameter->getValue();
        FuzzSupport::require (value >= 0.0f && value <= 1.0f, "parameter values within their range");
    }

    // Only a restored custom state may carry a position outside the banks and the user list.
    const auto& banks = Presets::getFactoryBanks();
    const int bank = p.bankIndex.load();
    const int preset = p.presetIndex.load();
    if (! p.slotsCustom)
        FuzzSupport::require (bank >= 0 && bank <= (int) banks.size() && preset >= 0
                                  && preset < (bank == (int) banks.size() ? p.userPresetFiles.size()
                                                                          : (int) banks[(size_t) bank].presets.size()),
                              "a loaded preset's position");
}

void requireAudioFinite (const EngineHarness& harness)
{
    for (int channel = 0; channel < harness.lastAudio.getNumChannels(); ++channel)
        for (int i = 0; i < harness.lastAudio.getNumSamples(); ++i)
            FuzzSupport::require (std::isfinite (harness.lastAudio.getSample (channel, i)), "finite audio");
}

void runUntil (EngineHarness& harness, int64_t time)
{
    while (harness.now() < time)
    {
        harness.runBlock();
        requireAudioFinite (harness);
    }
}

// Keys of both modes: slot keys and the preset step keys of Chord Presets, melody and figure keys,
// while the host plays; then a preset step as the timer applies it, more keys, and all notes off
// (the step keys are still down then).
void play (EngineHarness& harness)
{
    auto& p = harness.processor;
    p.previewSynthEnabled.store (true);
    harness.playHead.playing = true;

    for (int note : { 48, 52, 55, 59, 60, 64, 66, 70 })
        harness.noteOn (note, note, 40 + note);
    harness.noteOn (700, 51);   // D#: next preset
    for (int note : { 52, 59, 64, 66 })
        harness.noteOff (1500 + note, note);
    runUntil (harness, 4096);

    Access::timerCallback (p);
    requireSane (p);

    for (int note : { 50, 57, 61, 63, 71 })
        harness.noteOn (4100 + note, note, 127);
    harness.noteOn (4500, 49);   // C#: previous preset
    for (int note : { 48, 50, 55, 57, 60, 61, 63, 70, 71 })
        harness.noteOff (6000 + note, note);
    runUntil (harness, 8192);
    Access::timerCallback (p);

    harness.playHead.playing = false;
    harness.controller (harness.now() + 17, 123);
    runUntil (harness, harness.now() + 2 * blockSize);

    for (const auto& event : harness.output)
        if (event.isNoteOn())
            FuzzSupport::require (event.velocity() >= 1 && event.velocity() <= 127 && event.channel() == 1,
                                  "note-ons on channel 1 with a velocity");
    FuzzSupport::require (harness.soundingNotes().empty(), "no note left sounding after all notes off");
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const int sizeInBytes = (int) std::min<size_t> (size, 1 << 30);
    auto& gatekeeper = run().gatekeeper;
    const auto& freshState = run().freshState;

    gatekeeper.setStateInformation (data, sizeInBytes);
    if (! Access::restorePending (gatekeeper))
    {
        FuzzSupport::require (saveState (gatekeeper) == freshState, "an ignored blob changes nothing");
        return 0;
    }

    gatekeeper.setStateInformation (freshState.getData(), (int) freshState.getSize());
    Access::deliverAsyncUpdate (gatekeeper);
    FuzzSupport::require (! Access::restorePending (gatekeeper), "a load triggers the restore");

    EngineHarness harness (sampleRate, blockSize);
    auto& p = harness.processor;
    Access::random (p).setSeed (1);
    p.setStateInformation (data, sizeInBytes);
    FuzzSupport::require (Access::restorePending (p), "a blob is accepted or ignored alike by every instance");
    FuzzSupport::require (p.onboardingSeen.load(), "an accepted load marks the first run as done");
    Access::deliverAsyncUpdate (p);
    FuzzSupport::require (! Access::restorePending (p), "a load triggers the restore");
    requireSane (p);
    play (harness);
    requireSane (p);

    // The state saved now loads again, into another instance, with the same content.
    const auto saved = saveState (p);
    EngineHarness again (sampleRate, blockSize);
    auto& q = again.processor;
    q.setStateInformation (saved.getData(), (int) saved.getSize());
    FuzzSupport::require (Access::restorePending (q), "the saved state is accepted");
    Access::deliverAsyncUpdate (q);
    requireSane (q);

    FuzzSupport::require (q.slots == p.slots && q.customLabel == p.customLabel && q.slotsCustom == p.slotsCustom,
                          "the saved state brings back the slots");
    FuzzSupport::require (q.bankIndex.load() == p.bankIndex.load() && q.presetIndex.load() == p.presetIndex.load(),
                          "the saved state brings back the preset position");
    FuzzSupport::require (samePlanets (q.planets, p.planets), "the saved state brings back the planets");
    FuzzSupport::require (q.getSavedEditorWidth() == p.getSavedEditorWidth(), "the saved state brings back the editor width");
    const auto& ours = p.getParameters();
    const auto& theirs = q.getParameters();
    for (int i = 0; i < ours.size(); ++i)
        FuzzSupport::require (ours[i]->getValue() == theirs[i]->getValue(), "the saved state brings back the parameters");
    FuzzSupport::require (saveState (q) == saved, "saving the restored state again gives the same blob");
    return 0;
}
