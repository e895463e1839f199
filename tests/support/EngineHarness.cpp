/*
 * Runs the engine one block at a time against a sample clock that starts at 0. Input waits in a
 * queue sorted by absolute time until the block that contains it, where it becomes an offset into
 * the MIDI buffer. The processor reads and rewrites that same buffer, and what it leaves there is
 * collected with the block start added back. Only then do the clock and the play head move on. The
 * remaining functions filter or reduce the collected events without changing them.
 */
#include "EngineHarness.h"

#include <algorithm>

juce::Optional<juce::AudioPlayHead::PositionInfo> TestPlayHead::getPosition() const
{
    // A play head that answers with no position is a different case from having no play head at
    // all, which the harness constructor offers through withPlayHead.
    if (! present)
        return {};

    PositionInfo info;
    // An empty tempo or position stays unset in the result, so the engine can be tested against a
    // host that reports only one of them.
    if (bpm)
        info.setBpm (*bpm);
    if (ppq)
        info.setPpqPosition (*ppq);
    info.setIsPlaying (playing);
    return info;
}

EngineHarness::EngineHarness (double rate, int size, bool withPlayHead)
    : sampleRate (rate), blockSize (size)
{
    // Reserved once because clear() keeps the storage, so adding events in each block need not
    // allocate.
    hostMidi.ensureSize (SonvexAudioProcessor::ENGINE_MIDI_BUFFER_BYTES);
    // prepareToPlay does not store its arguments in the JUCE base class. Without this call
    // getSampleRate() and getBlockSize() would not match them.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    if (withPlayHead)
        processor.setPlayHead (&playHead);
}

void setPlainParameter (SonvexAudioProcessor& processor, const char* id, float plainValue)
{
    // The id must name an existing parameter, since an unknown one yields null.
    auto* parameter = processor.parameterTree.getParameter (id);
    jassert (parameter != nullptr);
    // Hosts exchange values from 0 to 1, so the plain value is converted first: on a linear range
    // of 0 to 10, 5 becomes 0.5. Listeners are notified as well.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

juce::MemoryBlock saveState (SonvexAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void EngineHarness::setParam (const char* id, float plainValue)
{
    setPlainParameter (processor, id, plainValue);
}

void EngineHarness::midi (int64_t time, const juce::MidiMessage& message)
{
    TimedEvent event { time, message };
    // upper_bound inserts after events of equal time, so a note-off and then a note-on queued for
    // sample 480 arrive in that order. Different times may be queued in any order.
    auto at = std::upper_bound (pendingInput.begin(), pendingInput.end(), event,
                                [] (const TimedEvent& a, const TimedEvent& b) { return a.time < b.time; });
    pendingInput.insert (at, event);
}

void EngineHarness::noteOn (int64_t time, int note, int velocity, int channel)
{
    midi (time, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity));
}

void EngineHarness::noteOff (int64_t time, int note, int channel)
{
    midi (time, juce::MidiMessage::noteOff (channel, note));
}

void EngineHarness::controller (int64_t time, int number, int value, int channel)
{
    midi (time, juce::MidiMessage::controllerEvent (channel, number, value));
}

void EngineHarness::runBlock (int numSamples)
{
    const int n = numSamples > 0 ? numSamples : blockSize;

    hostMidi.clear();
    // Finds the first event at or past the block's end. With the clock at 512 and 512 samples, an
    // event at 1023 is due and one at 1024 waits.
    auto due = std::find_if (pendingInput.begin(), pendingInput.end(),
                             [this, n] (const TimedEvent& e) { return e.time >= clock + n; });
    // With the clock at 512, time 600 becomes offset 88. An event queued for a time already past
    // is delivered at offset 0.
    for (auto it = pendingInput.begin(); it != due; ++it)
        hostMidi.addEvent (it->message, (int) std::max<int64_t> (0, it->time - clock));
    pendingInput.erase (pendingInput.begin(), due);

    // The flags neither preserve nor clear samples, so processBlock may receive earlier audio. The
    // last one avoids reallocating for a shorter block.
    lastAudio.setSize (2, n, false, false, true);
    if (beforeProcess)
        beforeProcess();
    processor.processBlock (lastAudio, hostMidi);
    if (afterProcess)
        afterProcess();

    // The clock must still hold the block's start here, or each output time would be one block
    // late.
    for (const auto metadata : hostMidi)
        output.push_back ({ clock + metadata.samplePosition, metadata.getMessage() });

    clock += n;
    // At 120 bpm and 48000 Hz a quarter note lasts 24000 samples, so 512 samples add about 0.0213.
    // An empty tempo or position stops the advance.
    if (playHead.playing && playHead.ppq && playHead.bpm)
        *playHead.ppq += n / (60.0 / *playHead.bpm * sampleRate);
}

void EngineHarness::runUntil (int64_t time)
{
    // Whole blocks are run, so the clock can pass the target: from 0 with blocks of 512, a target
    // of 1000 ends at 1024. A time already reached runs nothing.
    while (clock < time)
        runBlock();
}

std::vector<TimedEvent> EngineHarness::noteOns() const
{
    std::vector<TimedEvent> result;
    std::copy_if (output.begin(), output.end(), std::back_inserter (result), [] (const TimedEvent& e) { return e.isNoteOn(); });
    return result;
}

std::vector<TimedEvent> EngineHarness::noteOffs() const
{
    std::vector<TimedEvent> result;
    std::copy_if (output.begin(), output.end(), std::back_inserter (result), [] (const TimedEvent& e) { return e.isNoteOff(); });
    return result;
}

std::map<std::pair<int, int>, int> EngineHarness::soundingNotes() const
{
    std::map<std::pair<int, int>, int> sounding;
    for (const auto& e : output)
    {
        // Keyed by channel as well, so the same note on two channels is tracked separately.
        const auto key = std::make_pair (e.channel(), e.note());
        if (e.isNoteOn())
            ++sounding[key];
        else if (e.isNoteOff())
            sounding.erase (key);   // one note-off silences the note, however often it was struck
    }
    return sounding;
}

std::vector<int> notesOf (const std::vector<TimedEvent>& events)
{
    std::vector<int> notes;
    for (const auto& e : events)
        notes.push_back (e.note());
    return notes;
}

std::vector<int64_t> timesOf (const std::vector<TimedEvent>& events)
{
    std::vector<int64_t> times;
    for (const auto& e : events)
        times.push_back (e.time);
    return times;
}

// The end is exclusive, so adjoining ranges share no event.
std::vector<TimedEvent> between (const std::vector<TimedEvent>& events, int64_t from, int64_t to)
{
    std::vector<TimedEvent> result;
    for (const auto& e : events)
        if (e.time >= from && e.time < to)
            result.push_back (e);
    return result;
}

std::vector<TimedEvent> onChannel (const std::vector<TimedEvent>& events, int channel)
{
    std::vector<TimedEvent> result;
    for (const auto& e : events)
        if (e.channel() == channel)
            result.push_back (e);
    return result;
}

// Works on its own copy, which lets a test compare chords regardless of the order their notes were
// sent in.
std::vector<int> sorted (std::vector<int> notes)
{
    std::sort (notes.begin(), notes.end());
    return notes;
}
