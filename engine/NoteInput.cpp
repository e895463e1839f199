// What a played key does: the Live Scale chord of its degree, the Chord Presets key map, the
// scale-locked melody with its harmony note, and how a chord is sounded (arpeggiator, sequencer,
// strum or spread) and released again. Audio thread only.
#include "SonvexAudioProcessor.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr int MELODY_LOWEST_KEY = 60;
constexpr int PRESET_KEYS_LOWEST = 48;

// Chord Presets keys 48..59 by pitch class: the slot a white key plays, or what a black key does.
enum PresetKeyAction
{
    presetPreviousKey = -1,
    presetNextKey = -2,
    replayLastChordKey = -3
};
constexpr int presetKeyActions[12] = { 0, presetPreviousKey, 1, presetNextKey, 2, 3,
                                       replayLastChordKey, 4, replayLastChordKey, 5, replayLastChordKey, 6 };

using MusicTheory::isBlackKey;
using MusicTheory::pitchClass;
using MusicTheory::pitchClassMask;

bool inMask (uint16_t mask, int note) noexcept
{
    return (mask >> pitchClass (note)) & 1;
}

// The scale tone nearest to `note`. Ties go to the lower tone, except that the tonic an octave up
// is scanned first, so a note just below the tonic goes up to it. With a non-zero preferMask a
// later tone at the same distance takes over when it is a chord tone and the best so far is not.
int nearestScaleToneWithPreference (int note, int key, int scale, uint16_t preferMask) noexcept
{
    const auto& row = MusicTheory::getScaleDef (scale);
    const int rel = pitchClass (note - key);

    int bestDistance = 12;
    int bestInterval = 0;
    bool bestUp = false;

    for (int i = 0; i < row.count; ++i)
    {
        const int interval = row.intervals[i];
        const int below = std::abs (interval - rel);
        const int above = interval + 12 - rel;
        const int distance = std::min (below, above);

        bool takesOver = distance < bestDistance;
        if (! takesOver && preferMask != 0 && distance == bestDistance)
            takesOver = inMask (preferMask, key + interval) && ! inMask (preferMask, key + bestInterval);

        if (takesOver)
        {
            bestDistance = distance;
            bestInterval = interval;
            bestUp = above < below;
        }
    }

    return note - rel + bestInterval + (bestUp ? 12 : 0);
}

// The chord tone nearest to `note` within a tritone, trying below before above at each distance;
// -1 when the mask is empty or holds none of them.
int nearestChordTone (int note, uint16_t mask) noexcept
{
    if (mask == 0)
        return -1;
    if (inMask (mask, note))
        return note;

    for (int distance = 1; distance <= 6; ++distance)
    {
        if (inMask (mask, note - distance))
            return note - distance;
        if (note + distance <= 127 && inMask (mask, note + distance))
            return note + distance;
    }
    return -1;
}

}   // namespace

//==================================================================================================
// Pure helpers

int SonvexAudioProcessor::nearestScaleTone (int note, int key, int scale) noexcept
{
    return nearestScaleToneWithPreference (note, key, scale, 0);
}

int SonvexAudioProcessor::buildLiveChord (int note, const LiveChordParams& p, int* out, int maxOut, int& degree, int& root) noexcept
{
    degree = -1;
    root = -1;

    const int scaleTone = nearestScaleTone (note, p.key, p.scale);
    if (scaleTone < 0)
        return 0;

    const auto& row = MusicTheory::getScaleDef (p.scale);
    const int index = MusicTheory::indexOfInterval (row, pitchClass (scaleTone - p.key));
    if (index < 0)
        return 0;

    int offsets[16] {};
    const int count = std::clamp (MusicTheory::buildChordIntervals (p.scale, index, p.chordType, p.chordNotes, offsets), 0, 16);

    if (p.inversion > 0 && count >= 2)
    {
        std::sort (offsets, offsets + count);
        const int raised = std::min (p.inversion, count - 1);
        for (int i = 0; i < raised; ++i)
            offsets[i] += 12;
        std::sort (offsets, offsets + count);
    }

    if (p.voicing == 1 && count >= 3)
        offsets[1] += 12;
    else if (p.voicing == 2 && count >= 2)
        offsets[count - 1] += 12;

    // The key's tonic at or below the scale tone, moved by the chord octave.
    const int base = p.key + 12 * (scaleTone / 12) + 12 * p.chordOctave - (scaleTone % 12 < p.key ? 12 : 0);

    int written = 0;
    for (int i = 0; i < count && written < maxOut; ++i)
        if (isMidiNote (base + offsets[i]))
            out[written++] = base + offsets[i];

    degree = index;
    root = scaleTone + 12 * p.chordOctave;
    return written;
}

int SonvexAudioProcessor::humanizeVelocity (int velocity)
{
    const float humanize = block.p.humanize;
    if (humanize <= 0.001f)
        return velocity;

    const float r = random.nextFloat();
    return std::clamp (velocity + (int) (humanize * (2.0f * r - 1.0f) * 18.0), 1, 127);
}

//==================================================================================================
// Note-on

void SonvexAudioProcessor::handleNoteOn (int note, int channel, int velocity, int pos)
{
    const auto& p = block.p;
    const auto chordVelocity = (uint8_t) std::clamp (velocity, 1, 127);

    if (note >= MELODY_LOWEST_KEY)
    {
        handleMelodyNoteOn (note, channel, velocity, pos);
        return;
    }

    if (p.mode != MODE_CHORD_PRESETS)
    {
        int notes[16];
        int degree = -1, root = -1;
        const int count = buildLiveChord (note, p.live, notes, 16, degree, root);
        if (degree < 0)
            return;

        ChordNotes chord;
        for (int i = 0; i < count; ++i)
            chord.push_back (notes[i]);
        playChord (chord, note, channel, chordVelocity, pos, degree < Presets::NUM_SLOTS ? degree : -1);
        return;
    }

    if (note < PRESET_KEYS_LOWEST)
    {
        emitNoteOn (channel, note, velocity, pos);
        return;
    }

    const int action = presetKeyActions[pitchClass (note)];

    if (action >= 0)
    {
        const auto& rows = slotRows.read();
        const int offset = slotOffset (p.live.key, p.live.chordOctave);

        ChordNotes chord;
        for (int i = 0; i < rows.slotNoteCountRt[action]; ++i)
            if (isMidiNote (rows.slotNotesRt[action][i] + offset))
                chord.push_back (rows.slotNotesRt[action][i] + offset);
        playChord (chord, note, channel, chordVelocity, pos, action);
    }
    else if (action == replayLastChordKey)
    {
        ChordNotes chord;
        for (int i = 0; i < lastChordRt.count; ++i)
            chord.push_back (lastChordRt.notes[i]);

        if (chord.empty())
            addSilentMelodyEntry (note, channel);
        else
            playChord (chord, note, channel, chordVelocity, pos, -1);
    }
    else
    {
        presetStepRequest.fetch_add (action == presetNextKey ? 1 : -1);
        addSilentMelodyEntry (note, channel);
    }
}

void SonvexAudioProcessor::addSilentMelodyEntry (int note, int channel)
{
    melodyEntries.push_back ({ note, -1, -1, channel });
}

void SonvexAudioProcessor::handleMelodyNoteOn (int note, int channel, int velocity, int pos)
{
    if (melodyEntries.full())
        return;

    const auto& p = block.p;
    const int key = p.live.key;
    const int scale = p.live.scale;

    if (isBlackKey (note))
    {
        if (! heldChords.empty())
            startFigure (note, channel, velocity, pos);
        addSilentMelodyEntry (note, channel);
        return;
    }

    int target = note;
    if (p.snapOn)
    {
        if (p.smartScale == 1)
        {
            target = nearestChordTone (note, chordToneMask);
            if (target < 0)
                target = nearestScaleTone (note, key, scale);
        }
        else
        {
            target = nearestScaleToneWithPreference (note, key, scale, chordToneMask);
        }
    }

    const int out = std::clamp (target + 12 * p.noteOctave, 0, 127);
    const int outVelocity = humanizeVelocity (velocity);
    emitNoteOn (channel, out, outVelocity, pos);

    int harmony = -1;
    if (p.harmonize)
    {
        // The scale tone two steps above the melody's own scale tone.
        const auto& row = MusicTheory::getScaleDef (scale);
        const int scaleTone = nearestScaleTone (out, key, scale);
        const int rel = pitchClass (scaleTone - key);
        const int third = scaleTone - rel + MusicTheory::rowStep (row, MusicTheory::indexOfInterval (row, rel) + 2);

        if (isMidiNote (third) && third != out)
        {
            emitNoteOn (channel, third, outVelocity, pos);
            harmony = third;
        }
    }

    melodyEntries.push_back ({ note, out, harmony, channel });
}

//==================================================================================================
// Note-off

void SonvexAudioProcessor::handleNoteOff (int note, int channel, int pos)
{
    for (int i = 0; i < heldChords.size(); ++i)
    {
        if (heldChords[i].trigger != note || heldChords[i].channel != channel)
            continue;

        const auto& held = heldChords[i];

        // What the chord itself sounded decides what its release silences: the same key may hold
        // a chord of its own and, pressed again, the arpeggio or sequence of another.
        if (held.soundsOwnNotes)
        {
            // Notes still waiting in the strum queue never sounded: skip one held note per waiting one.
            int unsent[16];
            int unsentCount = 0;
            for (const auto& event : strumQueue)
                if (event.trigger == note && event.channel == channel && unsentCount < 16)
                    unsent[unsentCount++] = event.note;

            for (int j = 0; j < held.count; ++j)
            {
                const int n = held.notes[j];
                if (auto* found = std::find (unsent, unsent + unsentCount, n); found != unsent + unsentCount)
                {
                    *found = unsent[--unsentCount];
                    continue;
                }
                if (isMidiNote (n))
                    emitNoteOff (channel, n, pos);
            }
        }
        else if (arp.running && arp.triggerNote == note && arp.triggerChannel == channel)
        {
            if (! block.p.arpLatch)
                stopArpeggiator (pos);
        }
        else if (seq.active && seq.triggerNote == note && seq.triggerChannel == channel)
        {
            flushSequencerNoteOffs (pos);
            seq.active = false;
            seq.count = 0;
        }
        // A chord whose arpeggio or sequence another chord has taken over started no notes of its
        // own, so it has nothing to release (its notes may now belong to other voices).

        strumQueue.removeIf ([note, channel] (const StrumEvent& e) { return e.trigger == note && e.channel == channel; });
        heldChords.removeAt (i);
        updateChordToneMaskFromHeldChords();
        return;
    }

    for (int i = 0; i < melodyEntries.size(); ++i)
    {
        const auto entry = melodyEntries[i];
        if (entry.trigger != note || entry.channel != channel)
            continue;

        if (entry.out < 0)
        {
            stopFiguresOfTrigger (note, pos);
        }
        else
        {
            if (entry.out <= 127)
                emitNoteOff (channel, entry.out, pos);
            if (isMidiNote (entry.harmony))
                emitNoteOff (channel, entry.harmony, pos);
        }
        melodyEntries.removeAt (i);
        return;
    }

    emitNoteOff (channel, note, pos);
}

void SonvexAudioProcessor::updateChordToneMaskFromHeldChords()
{
    chordToneMask = 0;
    for (const auto& held : heldChords)
        chordToneMask |= pitchClassMask (held.notes, held.count);
}

//==================================================================================================
// Chord play

void SonvexAudioProcessor::playChord (const ChordNotes& chord, int trigger, int channel, uint8_t velocity, int pos, int slot)
{
    if (chord.empty() || heldChords.full())
        return;

    const auto& p = block.p;

    block.playedChord = chord;

    orbitPool = chord;
    std::sort (orbitPool.begin(), orbitPool.end());
    orbitPoolLocked = true;

    if (slot >= 0)
        lastSlotIndex.store (slot, std::memory_order_relaxed);

    chordToneMask = pitchClassMask (chord.data(), chord.size());

    bool soundsOwnNotes = false;
    if (p.arpOn)
    {
        if (isMidiNote (arp.current))
            emitNoteOff (arp.channel, arp.current, pos);
        arp.current = -1;
        startArpeggiator (chord, channel, velocity, pos, trigger);
    }
    else if (p.seqOn)
    {
        flushSequencerNoteOffs (pos);
        startSequencer (chord, channel, velocity, pos, trigger);
    }
    else
    {
        soundsOwnNotes = true;
        if (p.strumOn && chord.size() >= 2)
            strumChord (chord, trigger, channel, velocity, pos);
        else
            spreadChord (chord, trigger, channel, velocity, pos);
    }

    HeldChord held;
    held.trigger = trigger;
    held.channel = channel;
    std::copy (chord.begin(), chord.end(), held.notes);
    held.count = chord.size();
    held.slot = slot;
    held.soundsOwnNotes = soundsOwnNotes;
    heldChords.push_back (held);
}

void SonvexAudioProcessor::strumChord (const ChordNotes& chord, int trigger, int channel, uint8_t velocity, int pos)
{
    const float humanize = block.p.humanize;
    const int noteDelay = std::max (1, getStrumNoteDelaySamples());

    ChordNotes sorted = chord;
    std::sort (sorted.begin(), sorted.end());

    if (isMidiNote (sorted[0]))
        emitNoteOn (channel, sorted[0], humanizeVelocity (velocity), pos);

    for (int i = 1; i < sorted.size(); ++i)
    {
        int jitter = 0;
        if (humanize > 0.001f)
        {
            const float r = random.nextFloat();
            jitter = (int) (humanize * (2.0f * r - 1.0f) * 15.0 * 0.001 * engineSampleRate);
        }
        const int offset = std::max (1, i * noteDelay + jitter);
        const auto noteVelocity = (uint8_t) humanizeVelocity (velocity);

        strumQueue.push_back ({ sorted[i], channel, noteVelocity, block.blockStart + pos + offset, trigger });
    }
}

void SonvexAudioProcessor::spreadChord (const ChordNotes& chord, int trigger, int channel, uint8_t velocity, int pos)
{
    const float humanize = block.p.humanize;

    if (isMidiNote (chord[0]))
        emitNoteOn (channel, chord[0], humanizeVelocity (velocity), pos);

    // Humanised, the later notes land up to 12 ms after the first, never ahead of it.
    for (int i = 1; i < chord.size(); ++i)
    {
        int delay = 0;
        if (humanize > 0.05f)
            delay = (int) (humanize * random.nextFloat() * 0.012 * engineSampleRate);

        if (delay > 0)
            strumQueue.push_back ({ chord[i], channel, (uint8_t) humanizeVelocity (velocity), block.blockStart + pos + delay, trigger });
        else if (isMidiNote (chord[i]))
            emitNoteOn (channel, chord[i], humanizeVelocity (velocity), pos);
    }
}
