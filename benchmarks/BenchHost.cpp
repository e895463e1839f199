/*
 * Drives one processor block by block and turns the timings into benchmark figures. A script
 * queues events in the shared MIDI buffer, then runBlock processes them, clears the buffer and
 * advances the sample clock and transport. Queue events before the runBlock call they belong to,
 * at positions relative to the block's start.
 */
#include "BenchHost.h"

#include <chrono>

juce::Optional<juce::AudioPlayHead::PositionInfo> BenchPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm);
    info.setPpqPosition (ppq);
    info.setIsPlaying (playing);
    return info;
}

BenchHost::BenchHost (int size)
    : blockSize (size), audio (2, size)
{
    midi.ensureSize (SonvexAudioProcessor::ENGINE_MIDI_BUFFER_BYTES);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.setPlayHead (&playHead);
}

void BenchHost::setParam (const char* id, float plainValue)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    jassert (parameter != nullptr);
    // The host-facing setter takes a normalised value, hence the conversion from plain units.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void BenchHost::noteOn (int pos, int note, int velocity, int channel)
{
    midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), pos);
}

void BenchHost::noteOff (int pos, int note, int channel)
{
    midi.addEvent (juce::MidiMessage::noteOff (channel, note), pos);
}

void BenchHost::controller (int pos, int number, int value, int channel)
{
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), pos);
}

void BenchHost::pitchWheel (int pos, int value, int channel)
{
    midi.addEvent (juce::MidiMessage::pitchWheel (channel, value), pos);
}

void BenchHost::forEachIn (int64_t period, int64_t offset, const std::function<void (int)>& event) const
{
    // First k with offset + k * period >= blockStart (floor division that also works below 0).
    const int64_t from = blockStart - offset;
    // Rounds up to the first hit. With blockStart 512, period 240 and offset 7, k is 744 / 240 =
    // 3, so t is 727 and the event gets position 215.
    int64_t k = from >= 0 ? (from + period - 1) / period : -((-from) / period);
    for (int64_t t = offset + k * period; t < blockStart + blockSize; t += period)
        event ((int) (t - blockStart));
}

double BenchHost::runBlock()
{
    const auto start = std::chrono::steady_clock::now();
    processor.processBlock (audio, midi);
    const auto end = std::chrono::steady_clock::now();

    // Count before clearing: the buffer now holds the output, which must not become the next
    // block's input.
    lastOutputEvents = midi.getNumEvents();
    midi.clear();
    blockStart += blockSize;
    if (playHead.playing)
        playHead.ppq += blockSize / (60.0 / playHead.bpm * sampleRate);

    return std::chrono::duration<double> (end - start).count();
}

void BenchHost::warmUp (double seconds, const std::function<void (BenchHost&)>& script)
{
    // Whole blocks only, so it can overshoot: 2 s at 2048 samples takes 47 blocks.
    const auto until = blockStart + (int64_t) (seconds * sampleRate);
    while (blockStart < until)
    {
        script (*this);
        runBlock();
    }
}

void runBlocks (benchmark::State& state, BenchHost& host, const BlockScript& script)
{
    double busySeconds = 0.0;
    int64_t eventsIn = 0, eventsOut = 0;

    for (auto _ : state)
    {
        script (host);
        // Must precede runBlock, which empties the buffer.
        eventsIn += host.inputEvents();
        const double seconds = host.runBlock();
        eventsOut += host.outputEvents();
        busySeconds += seconds;
        state.SetIterationTime (seconds);
    }

    const auto blocks = (double) state.iterations();
    if (blocks > 0)
    {
        state.counters["budget%"] = 100.0 * busySeconds / (blocks * host.blockSeconds());
        state.counters["in/blk"] = (double) eventsIn / blocks;
        state.counters["out/blk"] = (double) eventsOut / blocks;
    }
}
