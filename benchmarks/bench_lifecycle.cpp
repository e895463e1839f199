// The message thread's heavier moments: creating an instance, and the host saving and restoring
// a project's state. The restore finishes on the message thread (the processor's async update);
// the benchmark calls that step directly through the engine's test access, as a message loop
// would right after setStateInformation, so both halves are timed together.
#include "engine/SonvexAudioProcessor.h"
#include "support/EngineTestAccess.h"

#include "Stopwatch.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
void setParam (SonvexAudioProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.parameterTree.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// A project as a player leaves it: own chords in every slot, eight planets, settings changed.
void makeProjectState (SonvexAudioProcessor& p)
{
    std::vector<Presets::Chord> chords;
    for (int slot = 0; slot < Presets::NUM_SLOTS; ++slot)
    {
        Presets::Chord chord;
        chord.name = "Chord " + std::to_string (slot + 1);
        for (int i = 0; i < 4 + slot % 3; ++i)
            chord.notes.push_back (48 + slot * 2 + i * 4);
        chords.push_back (chord);
    }
    p.setSlots (chords.data(), (int) chords.size(), "My progression", true);

    Orbital::Planets planets {};
    for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
        planets[(size_t) i] = { true, i, i % Orbital::NUM_RINGS, 0.125f * (float) i, 0.7f, i % 3 - 1 };
    p.commitPlanets (planets);

    setParam (p, ParamIDs::mode, MODE_LIVE_SCALE);
    setParam (p, ParamIDs::key, 9.0f);
    setParam (p, ParamIDs::scale, 5.0f);
    setParam (p, ParamIDs::arpOn, 1.0f);
    setParam (p, ParamIDs::orbitOn, 1.0f);
    setParam (p, ParamIDs::humanize, 0.4f);
}

void BM_Construct (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto processor = std::make_unique<SonvexAudioProcessor>();
        state.SetIterationTime (secondsSince (start));
        processor.reset();   // untimed
    }
}

void BM_SaveState (benchmark::State& state)
{
    SonvexAudioProcessor processor;
    makeProjectState (processor);
    juce::MemoryBlock data;

    for (auto _ : state)
    {
        data.reset();
        const auto start = Clock::now();
        processor.getStateInformation (data);
        state.SetIterationTime (secondsSince (start));
    }
    state.counters["bytes"] = (double) data.getSize();
}

void BM_RestoreState (benchmark::State& state)
{
    juce::MemoryBlock data;
    {
        SonvexAudioProcessor source;
        makeProjectState (source);
        source.getStateInformation (data);
    }

    SonvexAudioProcessor processor;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        processor.setStateInformation (data.getData(), (int) data.getSize());
        EngineTestAccess::handleAsyncUpdate (processor);
        state.SetIterationTime (secondsSince (start));
    }
    state.counters["bytes"] = (double) data.getSize();
}
}   // namespace

BENCHMARK (BM_Construct)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SaveState)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RestoreState)->UseManualTime()->Unit (benchmark::kMicrosecond);
