// The audio block: its order of work, the host's play head, the notes queued from the screen, the
// reference-counted output, the all-notes-off reset, take recording and the fields published for
// the editor. Audio thread only, except the inject* producers (message thread).
#include "SonvexAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

// Everything published to the editor is a plain atomic store: it must never become a lock.
static_assert (std::atomic<double>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free
                   && std::atomic<uint16_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
               "the audio thread may not lock");

namespace
{
constexpr int NUM_CHANNELS = 16;
constexpr int NUM_NOTES = 128;
constexpr int ALL_SOUND_OFF = 120;
constexpr int ALL_NOTES_OFF = 123;
// Beyond this a double no longer resolves a sample of the host's beat grid, and grid step indexes
// would leave int64_t: such a position counts as none.
constexpr double MAX_HOST_PPQ = 1.0e12;

void addToNoteMask (uint64_t (&mask)[2], int note) noexcept
{
    if (isMidiNote (note))
        mask[note >> 6] |= uint64_t (1) << (note & 63);
}

// Replaces the destination's events with the source's, keeping the destination's storage.
// MidiBuffer::addEvents searches the destination from its start for every event it adds, which
// makes copying a busy block quadratic; a buffer keeps its events in time order, so its bytes are
// copied whole, as MidiBuffer's own copy does. Events placed before the block are late, not void
// (a dropped note-off would hang its note): they move to position 0, in their order.
void copyEvents (juce::MidiBuffer& destination, const juce::MidiBuffer& source)
{
    destination.clear();
    if (source.getFirstEventTime() >= 0)
    {
        destination.data.addArray (source.data.begin(), source.data.size());
        return;
    }

    for (const auto metadata : source)
        destination.addEvent (metadata.data, metadata.numBytes, std::max (0, metadata.samplePosition));
}
}   // namespace

//==================================================================================================
// The block, in its order of work

void SonvexAudioProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;   // restored on return
    audio.clear();

    beginBlock (audio.getNumSamples());
    block.p = readBlockParams();
    readPlayHead();
    startOutput();
    sendPendingNoteOffs();
    collectInput (midi);
    drainInjectedNotes();

    checkArpeggiatorStop();
    checkSequencerStop();
    resyncHostSteps();
    processOrbit();

    processInput();
    renderUpTo (block.numSamples);
    advanceFigures();

    recordTake();
    returnOutput (midi);
    publishSoundingNotes();
    wasPlaying = block.hostPlaying;
    sampleCounter += block.numSamples;
    publishHeldSlots();
    publishLastChord();

    renderPreviewSynth (audio);
}

void SonvexAudioProcessor::beginBlock (int numSamples)
{
    block.numSamples = numSamples;
    block.blockStart = sampleCounter;
    block.renderCursor = 0;
    block.startedNoteMask[0] = 0;
    block.startedNoteMask[1] = 0;
    block.playedChord.clear();
}

void SonvexAudioProcessor::readPlayHead()
{
    block.ppq = 0.0;
    block.hostPlaying = false;
    block.ppqValid = false;
    bool hostGivesTime = false;

    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (auto* head = getPlayHead())
        position = head->getPosition();

    // LV2 hosts may send their position only when the transport changes, and a plug-in carries
    // it on in between; JUCE's LV2 wrapper forgets it after the block that brought it.
    if (wrapperType == wrapperType_LV2)
    {
        if (position)
            lv2Position = position;
        else
            position = lv2Position;
    }

    if (position)
    {
        if (const auto bpm = position->getBpm())
        {
            hostGivesTime = true;
            if (*bpm > 1.0 && *bpm < 999.0)
                engineBpm.store (*bpm, std::memory_order_relaxed);
        }

        block.hostPlaying = position->getIsPlaying();

        if (const auto ppq = position->getPpqPosition())
        {
            hostGivesTime = true;
            block.ppqValid = std::isfinite (*ppq) && std::abs (*ppq) <= MAX_HOST_PPQ;
            block.ppq = block.ppqValid ? *ppq : 0.0;
        }
    }

    // Without a host clock only our own application keeps time by itself; a plug-in host that
    // gives none is treated as stopped.
    const bool ownApplication = wrapperType == wrapperType_Standalone || wrapperType == wrapperType_Undefined;
    block.freeRun = ! hostGivesTime && ownApplication;
    block.transportStopped = ! block.freeRun && wasPlaying && ! block.hostPlaying;
    block.hostSync = block.ppqValid && block.hostPlaying;
    block.samplesPerBeat = 60.0 / engineBpm.load (std::memory_order_relaxed) * engineSampleRate;

    if (lv2Position && block.hostPlaying && block.ppqValid)
        lv2Position->setPpqPosition (block.ppq + block.numSamples / block.samplesPerBeat);
}

void SonvexAudioProcessor::startOutput()
{
    outputBuffer.clear();
    outputEndPos = 0;
    lastEventPos = 0;
}

void SonvexAudioProcessor::sendPendingNoteOffs()
{
    for (const auto& off : pendingNoteOffs)
    {
        sendOutput (juce::MidiMessage::noteOff (off.channel, off.note, (juce::uint8) 0), 0);
        deactivateSynthVoice (off.note);
    }
    pendingNoteOffs.clear();
}

void SonvexAudioProcessor::collectInput (const juce::MidiBuffer& hostMidi)
{
    copyEvents (inputBuffer, hostMidi);
}

void SonvexAudioProcessor::processInput()
{
    const int lastSample = std::max (block.numSamples, 1) - 1;

    for (const auto metadata : inputBuffer)
    {
        const int pos = juce::jlimit (0, lastSample, metadata.samplePosition);
        renderUpTo (pos);

        const auto* bytes = metadata.data;
        const bool channelMessage = metadata.numBytes == 3;
        const int kind = channelMessage ? (bytes[0] & 0xf0) : 0;
        const int channel = channelMessage ? (bytes[0] & 0x0f) + 1 : 0;

        if (kind == 0x90 && bytes[2] > 0)
            handleNoteOn (bytes[1], channel, bytes[2], pos);
        else if (kind == 0x80 || kind == 0x90)
            handleNoteOff (bytes[1], channel, pos);
        else if (kind == 0xb0 && (bytes[1] == ALL_SOUND_OFF || bytes[1] == ALL_NOTES_OFF))
            handleAllNotesOff (juce::MidiMessage (bytes, metadata.numBytes), pos);
        else
            sendOutput (bytes, metadata.numBytes, pos);   // raw, so long messages are not copied twice
    }
}

void SonvexAudioProcessor::returnOutput (juce::MidiBuffer& hostMidi)
{
    copyEvents (hostMidi, outputBuffer);
}

//==================================================================================================
// Notes from the screen

bool SonvexAudioProcessor::injectNoteOn (int note, float)
{
    // Pads and keys play at one fixed velocity, whatever the caller passes. The 32 spare entries
    // keep room for the note-offs of notes already queued.
    return pushInjectedNote ({ note, 0.8f, true, false }, INJECTED_NOTE_ON_MIN_FREE);
}

bool SonvexAudioProcessor::injectNoteOff (int note)
{
    return pushInjectedNote ({ note, 0.0f, false, false }, 1);
}

bool SonvexAudioProcessor::injectDirectNoteOn (int note, float velocity)
{
    return pushInjectedNote ({ note, velocity, true, true }, INJECTED_NOTE_ON_MIN_FREE);
}

bool SonvexAudioProcessor::injectDirectNoteOff (int note)
{
    return pushInjectedNote ({ note, 0.0f, false, true }, 1);
}

bool SonvexAudioProcessor::pushInjectedNote (const InjectedNote& entry, int minFree)
{
    if (injectedNotes.fifo.getFreeSpace() < minFree)
        return false;

    int start1, size1, start2, size2;
    injectedNotes.fifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 == 0)
        return false;

    injectedNotes.entries[size1 > 0 ? start1 : start2] = entry;
    injectedNotes.fifo.finishedWrite (1);
    return true;
}

void SonvexAudioProcessor::drainInjectedNotes()
{
    const int ready = injectedNotes.fifo.getNumReady();
    if (ready == 0)
        return;   // most blocks: nothing from the screen

    int start1, size1, start2, size2;
    injectedNotes.fifo.prepareToRead (ready, start1, size1, start2, size2);

    for (int i = 0; i < size1; ++i)
        handleInjectedNote (injectedNotes.entries[start1 + i]);
    for (int i = 0; i < size2; ++i)
        handleInjectedNote (injectedNotes.entries[start2 + i]);

    injectedNotes.fifo.finishedRead (size1 + size2);
}

void SonvexAudioProcessor::handleInjectedNote (const InjectedNote& entry)
{
    if (! entry.direct)
    {
        // Played like a key on channel 1 at the block's start, after the host's own events there.
        const int note = ((entry.note % NUM_NOTES) + NUM_NOTES) % NUM_NOTES;
        const auto velocity = (juce::uint8) juce::jlimit (0, 127, (int) (entry.velocity * 127.0f));
        inputBuffer.addEvent (entry.isNoteOn ? juce::MidiMessage::noteOn (1, note, velocity)
                                             : juce::MidiMessage::noteOff (1, note, (juce::uint8) 0),
                              0);
        return;
    }

    if (! isMidiNote (entry.note))
        return;

    if (entry.isNoteOn)
        emitNoteOn (1, entry.note, juce::jlimit (1, 127, (int) (entry.velocity * 127.0f)), 0);
    else
        emitNoteOff (1, entry.note, 0);
}

//==================================================================================================
// Output

// MidiBuffer::addEvent searches the buffer from its start for the place of every event, which
// makes a busy block quadratic. The engine sends in time order, so a short message at or after
// the latest one is laid out alone in the scratch buffer and its bytes appended whole.
void SonvexAudioProcessor::sendOutput (const void* bytes, int numBytes, int pos)
{
    if (pos >= outputEndPos && numBytes <= 3)
    {
        outputEventScratch.clear();
        outputEventScratch.addEvent (bytes, numBytes, pos);
        outputBuffer.data.addArray (outputEventScratch.data.begin(), outputEventScratch.data.size());
    }
    else
    {
        outputBuffer.addEvent (bytes, numBytes, pos);
    }

    outputEndPos = std::max (outputEndPos, pos);
}

void SonvexAudioProcessor::sendOutput (const juce::MidiMessage& message, int pos)
{
    sendOutput (message.getRawData(), message.getRawDataSize(), pos);
}

// Every engine voice sends through these, so each sounding note gets exactly one note-off when
// its last holder lets go.

void SonvexAudioProcessor::emitNoteOn (int channel, int note, int velocity, int pos)
{
    jassert (channel >= 1 && channel <= NUM_CHANNELS && isMidiNote (note) && velocity > 0);
    if (channel < 1 || channel > NUM_CHANNELS || ! isMidiNote (note))
        return;

    const int byte = std::min (velocity, 127);
    sendOutput (juce::MidiMessage::noteOn (channel, note, (juce::uint8) byte), pos);
    lastEventPos = std::max (lastEventPos, pos);

    auto& count = noteRefCount[channel - 1][note];
    if (count < 255)
        ++count;

    activateSynthVoice (note, (float) byte / 127.0f);
    addToNoteMask (block.startedNoteMask, note);
}

void SonvexAudioProcessor::emitNoteOff (int channel, int note, int pos)
{
    jassert (channel >= 1 && channel <= NUM_CHANNELS && isMidiNote (note));
    if (channel < 1 || channel > NUM_CHANNELS || ! isMidiNote (note))
        return;

    auto& count = noteRefCount[channel - 1][note];
    if (count >= 2)
    {
        --count;   // another voice still holds it
        return;
    }

    count = 0;
    sendOutput (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0), pos);
    deactivateSynthVoice (note);
}

//==================================================================================================
// Resets

void SonvexAudioProcessor::handleAllNotesOff (const juce::MidiMessage& controller, int pos)
{
    // After every note-on already placed in this block, so no note is left sounding behind them.
    const int at = std::max (pos, lastEventPos);

    for (int channel = 1; channel <= NUM_CHANNELS; ++channel)
        for (int note = 0; note < NUM_NOTES; ++note)
            if (noteRefCount[channel - 1][note] != 0)
                sendOutput (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0), at);

    pendingNoteOffs.clear();
    clearEngineLists();
    freeAllSynthVoices();

    sendOutput (controller, at);
}

void SonvexAudioProcessor::clearEngineLists()
{
    heldChords.clear();
    melodyEntries.clear();
    orbitNoteOffs.clear();
    figures.clear();
    resetClocks();
    chordToneMask = 0;
    std::memset (noteRefCount, 0, sizeof (noteRefCount));
}

void SonvexAudioProcessor::queueNoteOffsForCountedNotes()
{
    for (int channel = 1; channel <= NUM_CHANNELS; ++channel)
        for (int note = 0; note < NUM_NOTES; ++note)
            if (noteRefCount[channel - 1][note] != 0)
                pendingNoteOffs.push_back ({ channel, note });   // a full list drops the rest
}

void SonvexAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // At a rate of 0 every step of the host grid would start at sample 0 and the clocks would
    // search it for ever; far below audio rates, steps shorter than a sample flood the output; far
    // above them, note lengths in samples overflow. Such a rate (or none) keeps the engine's.
    if (std::isfinite (sampleRate) && sampleRate >= MIN_SAMPLE_RATE && sampleRate <= MAX_SAMPLE_RATE)
        engineSampleRate = sampleRate;

    queueNoteOffsForCountedNotes();
    clearEngineLists();
    orbitClock = 0.0;
    inputBuffer.ensureSize (ENGINE_MIDI_BUFFER_BYTES);
    outputBuffer.ensureSize (ENGINE_MIDI_BUFFER_BYTES);
    freeAllSynthVoices();
}

void SonvexAudioProcessor::releaseResources()
{
    // Hosts release and prepare again whenever they reconfigure: notes still sounding downstream
    // get their note-offs at the start of the next block rather than hanging.
    queueNoteOffsForCountedNotes();
    clearEngineLists();
}

//==================================================================================================
// Take recording

void SonvexAudioProcessor::startTake() noexcept
{
    // The count is cleared while recording is still off, so the audio thread is not appending to
    // it; the audio thread then takes the request and restarts the take clock.
    takeEventCount.store (0);
    takeResetRequest.store (true);
    takeRecording.store (true);
}

void SonvexAudioProcessor::recordTake()
{
    if (! takeRecording.load())
        return;

    if (takeResetRequest.exchange (false))
    {
        // The count is zeroed here too: the editor's own reset may have raced with the append of
        // the previous block and left the old take's events in place.
        takeClock = 0.0;
        takeEventCount.store (0, std::memory_order_relaxed);
    }

    const double beatsPerSample = engineBpm.load (std::memory_order_relaxed) / (engineSampleRate * 60.0);
    int count = takeEventCount.load (std::memory_order_relaxed);

    for (const auto metadata : outputBuffer)
    {
        if (count >= TAKE_CAPACITY)
            break;

        const int kind = metadata.numBytes == 3 ? (metadata.data[0] & 0xf0) : 0;
        if (kind != 0x80 && kind != 0x90)
            continue;

        const uint8_t velocity = metadata.data[2];
        takeEvents[(size_t) count++] = { (float) (takeClock + metadata.samplePosition * beatsPerSample),
                                         (uint8_t) (kind == 0x90 && velocity > 0 ? 1 : 0),
                                         metadata.data[1],
                                         velocity };
    }

    takeEventCount.store (count, std::memory_order_release);
    takeClock += block.numSamples * beatsPerSample;
}

//==================================================================================================
// Published for the editor's timer

void SonvexAudioProcessor::publishSoundingNotes()
{
    uint64_t mask[2] = { block.startedNoteMask[0], block.startedNoteMask[1] };

    if (! heldChords.empty() && ! block.p.arpOn && ! block.p.seqOn)
    {
        for (const auto& held : heldChords)
            for (int i = 0; i < held.count; ++i)
                addToNoteMask (mask, held.notes[i]);
    }
    else if (block.p.arpOn && arp.running)
    {
        addToNoteMask (mask, arp.current);
    }

    for (const auto& off : seqNoteOffs)
        addToNoteMask (mask, off.note);
    for (const auto& off : orbitNoteOffs)
        addToNoteMask (mask, off.note);
    for (const auto& entry : melodyEntries)
    {
        addToNoteMask (mask, entry.out);
        addToNoteMask (mask, entry.harmony);
    }

    soundingNoteMask[0].store (mask[0], std::memory_order_relaxed);
    soundingNoteMask[1].store (mask[1], std::memory_order_relaxed);
}

void SonvexAudioProcessor::publishHeldSlots()
{
    uint16_t mask = 0;
    for (const auto& held : heldChords)
        if (held.slot >= 0 && held.slot < Presets::NUM_SLOTS)
            mask = (uint16_t) (mask | (1u << held.slot));

    heldSlotMask.store (mask, std::memory_order_relaxed);
}

void SonvexAudioProcessor::publishLastChord()
{
    if (block.playedChord.empty())
        return;

    LastChord chord;
    chord.count = std::min (block.playedChord.size(), (int) std::size (chord.notes));
    for (int i = 0; i < chord.count; ++i)
        chord.notes[i] = block.playedChord[i];
    chord.slot = lastSlotIndex.load (std::memory_order_relaxed);

    lastChordRt = chord;
    lastChord.write (chord);
}
