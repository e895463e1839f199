#pragma once

// A minimal host for the benchmarks: one processor at 48 kHz, a running transport, the block's
// input written straight into the MIDI buffer processBlock receives, and a stopwatch around
// processBlock alone, so preparing the input is never counted.

#include "engine/SonvexAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

// A transport the benchmark sets; while playing, the host moves it on by each block.
struct BenchPlayHead : juce::AudioPlayHead
{
    double bpm = 120.0;
    double ppq = 0.0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override;
};

class BenchHost
{
public:
    static constexpr double sampleRate = 48000.0;

    explicit BenchHost (int blockSize);

    SonvexAudioProcessor processor;
    BenchPlayHead playHead;
    const int blockSize;

    // Sets a parameter to a plain value (choice index, int, 0/1, or 0..1), as a host would.
    void setParam (const char* id, float plainValue);

    // Absolute sample time of the block about to run, and its duration in seconds.
    int64_t now() const noexcept { return blockStart; }
    double blockSeconds() const noexcept { return blockSize / sampleRate; }

    // Input of the block about to run, at a sample position inside it.
    void noteOn (int pos, int note, int velocity = 100, int channel = 1);
    void noteOff (int pos, int note, int channel = 1);
    void controller (int pos, int number, int value, int channel = 1);
    void pitchWheel (int pos, int value, int channel = 1);
    int inputEvents() const noexcept { return midi.getNumEvents(); }

    // Calls `event` with the block position of every time in this block at which
    // (t - offset) is a multiple of `period` samples.
    void forEachIn (int64_t period, int64_t offset, const std::function<void (int)>& event) const;

    // Runs the block and returns how long processBlock took, in seconds.
    double runBlock();
    // Runs untimed blocks for a while, so a scenario reaches its steady state.
    void warmUp (double seconds, const std::function<void (BenchHost&)>& script);

    int outputEvents() const noexcept { return lastOutputEvents; }

private:
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;   // the block's input, replaced by its output
    int64_t blockStart = 0;
    int lastOutputEvents = 0;
};

// A scenario's per-block input: called before every block, it writes the block's events.
using BlockScript = std::function<void (BenchHost&)>;

// Times processBlock once per benchmark iteration (manual time) and reports, besides the time per
// block, "budget%" (the block's share of its real-time budget, size / 48000 s) and the average
// MIDI events per block that went in and came out.
void runBlocks (benchmark::State& state, BenchHost& host, const BlockScript& script);
