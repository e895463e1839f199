// The strum queue, the arpeggiator and the step sequencer: the voices that play a chord over time,
// advanced sample-exactly by the render cursor of the block loop. Arpeggiator and sequencer follow
// the host's beat grid while it plays and run on their own sample clocks otherwise.
#include "SonvexAudioProcessor.h"

#include <algorithm>
#include <iterator>
#include <cmath>

// clang-format off
const SeqPatternDef seqPatternDefs[NUM_SEQ_PATTERNS] = {
    { "Straight 8s",   { .9f, 0, .7f, 0, .85f, 0, .7f, 0, .9f, 0, .7f, 0, .85f, 0, .7f, 0 }, 0.55f },
    { "Four Floor",    { .95f, 0, 0, 0, .9f, 0, 0, 0, .95f, 0, 0, 0, .9f, 0, 0, 0 }, 0.6f },
    { "Offbeats",      { 0, 0, .85f, 0, 0, 0, .85f, 0, 0, 0, .85f, 0, 0, 0, .85f, 0 }, 0.5f },
    { "Trap Bounce",   { .95f, 0, 0, .7f, 0, 0, .85f, 0, 0, 0, .7f, 0, .9f, 0, 0, .6f }, 0.45f },
    { "Dembow",        { .95f, 0, 0, .8f, 0, 0, .9f, 0, .8f, 0, 0, .9f, 0, 0, .8f, 0 }, 0.5f },
    { "Gospel Bounce", { .9f, 0, .6f, .8f, 0, 0, .7f, 0, .9f, 0, .6f, .8f, 0, 0, .7f, 0 }, 0.5f },
    { "Charleston",    { .95f, 0, 0, 0, 0, 0, .85f, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 0.9f },
    { "Pulse 16s",     { .85f, .55f, .65f, .55f, .8f, .55f, .65f, .55f, .85f, .55f, .65f, .55f, .8f, .55f, .65f, .55f }, 0.45f },
};
// clang-format on

namespace
{
// Keeps step indexes from ulp noise in ppq: a position a hair before a grid line counts as on it.
constexpr double gridEpsilon = 1e-9;

constexpr int arpUp = 0, arpDown = 1, arpUpDown = 2, arpRandom = 3;

int wrapStep (int64_t step) noexcept { return (int) (((step % 16) + 16) % 16); }

int stepSamples (double bpm, double beatsPerStep, double sampleRate) noexcept
{
    return std::max (1, (int) (60.0 / bpm * beatsPerStep * sampleRate));
}

// Where the arpeggiator or the sequencer stands inside one render window.
struct StepClock
{
    bool hostSynced = false;
    double stepBeats = 0.0;
    int64_t hostStep = 0;   // host-synced: the grid step to look at next
    int length = 0;         // free-running: step length in samples
    int next = 0;           // sample of the next step; the window's end when none falls in it
};

// The earliest sample in pos..end at which an entry of a timed list is due (overdue ones at pos).
template <typename List>
int earliestDue (const List& list, int64_t blockStart, int pos, int end) noexcept
{
    int64_t earliest = end;
    for (const auto& entry : list)
        earliest = std::min (earliest, entry.time - blockStart);
    return (int) std::clamp<int64_t> (earliest, pos, end);
}
}   // namespace

//==================================================================================================
// Step lengths, read when called so a rate change takes effect at the next step.

int SonvexAudioProcessor::getStrumNoteDelaySamples() const
{
    return (int) (readRaw (params.strumRate) * 0.09 * engineSampleRate);
}

int SonvexAudioProcessor::getArpStepSamples() const
{
    return stepSamples (engineBpm.load (std::memory_order_relaxed), getArpStepPpq (readInt (params.arpRate)), engineSampleRate);
}

int SonvexAudioProcessor::getSeqStepSamples() const
{
    return stepSamples (engineBpm.load (std::memory_order_relaxed), seqBeatsPerStep (readInt (params.seqRate)), engineSampleRate);
}

//==================================================================================================
// The host's beat grid

int64_t SonvexAudioProcessor::hostStepContaining (int pos, double stepBeats) const
{
    const double beat = pos / block.samplesPerBeat + block.ppq;
    return (int64_t) std::floor (beat / stepBeats + gridEpsilon);
}

int64_t SonvexAudioProcessor::firstHostStepAtOrAfter (int pos, double stepBeats) const
{
    const double beat = pos / block.samplesPerBeat + block.ppq;
    return (int64_t) std::ceil (beat / stepBeats - gridEpsilon);
}

int SonvexAudioProcessor::hostStepStartSample (int64_t step, double stepBeats) const
{
    return juce::roundToInt (((double) step * stepBeats - block.ppq) * block.samplesPerBeat);
}

//==================================================================================================
// The render cursor

void SonvexAudioProcessor::renderUpTo (int target)
{
    const int cursor = block.renderCursor;
    const int end = std::clamp (target, cursor, std::max (cursor, block.numSamples));
    if (end <= cursor)
        return;

    // A grid step belongs to the window that holds its rounded start sample, so it lands on the
    // same sample however the host cuts its blocks.
    auto findHostStep = [this, end] (StepClock& clock, int from) {
        for (;; ++clock.hostStep)
        {
            const double start = ((double) clock.hostStep * clock.stepBeats - block.ppq) * block.samplesPerBeat;
            const int sample = start < (double) end ? hostStepStartSample (clock.hostStep, clock.stepBeats) : end;
            if (sample >= end)
            {
                clock.next = end;
                return;
            }
            if (sample >= from)
            {
                clock.next = sample;
                return;
            }
        }
    };

    auto startClock = [&] (bool running, double stepBeats, int64_t lastHostStep, int elapsed, int freeLength) {
        StepClock clock;
        clock.hostSynced = block.hostSync;
        clock.stepBeats = stepBeats;
        clock.next = end;
        if (! running)
            return clock;

        if (clock.hostSynced)
        {
            // The step just before the cursor may still round onto it.
            clock.hostStep = std::max (lastHostStep + 1, firstHostStepAtOrAfter (cursor, stepBeats) - 1);
            findHostStep (clock, cursor);
        }
        else
        {
            clock.length = freeLength;
            clock.next = cursor + freeLength - std::clamp (elapsed, 0, freeLength);
        }
        return clock;
    };

    // Moves a clock past the step it just played.
    auto advance = [&] (StepClock& clock) {
        if (clock.hostSynced)
        {
            ++clock.hostStep;
            findHostStep (clock, clock.next + 1);
        }
        else
        {
            clock.next += clock.length;
        }
    };

    const bool arpPlays = block.p.arpOn && arp.running && arp.poolCount > 0;
    const bool seqPlays = block.p.seqOn && seq.active && seq.count > 0;
    StepClock arpClock = startClock (arpPlays, block.p.arpBeatsPerStep, arp.lastHostStep, arp.elapsed,
                                     arpPlays && ! block.hostSync ? getArpStepSamples() : 0);
    StepClock seqClock = startClock (seqPlays, block.p.seqBeatsPerStep, seq.lastHostStep, seq.elapsed,
                                     seqPlays && ! block.hostSync ? getSeqStepSamples() : 0);

    auto sendDueNoteOffs = [this] (auto& list, int at) {
        list.removeIf ([this, at] (const ScheduledNoteOff& off) {
            if (off.time - block.blockStart > at)
                return false;
            if (isMidiNote (off.note))
                emitNoteOff (off.channel, off.note, at);
            return true;
        });
    };

    // Everything in the window goes out in time order; at one sample the order is figures, strum
    // notes, arpeggiator, sequencer, sequencer note-offs, orbit note-offs. Handling one list after
    // another over a whole window would let a later note-on raise a note's count before an earlier
    // note-off of the same note, which then never went out, and only in large blocks.
    for (int pos = cursor;;)
    {
        const int at = std::min ({ arpClock.next, seqClock.next,
                                   nextFigureNoteDue (pos, end),
                                   earliestDue (strumQueue, block.blockStart, pos, end),
                                   earliestDue (seqNoteOffs, block.blockStart, pos, end),
                                   earliestDue (orbitNoteOffs, block.blockStart, pos, end) });
        if (at >= end)
            break;

        renderFiguresAt (at);

        strumQueue.removeIf ([this, at] (const StrumEvent& event) {
            if (event.time - block.blockStart > at)
                return false;
            if (isMidiNote (event.note))
                emitNoteOn (event.channel, event.note, event.velocity, at);
            return true;
        });

        if (arpClock.next == at)
        {
            if (arpClock.hostSynced)
                arp.lastHostStep = arpClock.hostStep;
            arpeggiatorStep (at);
            advance (arpClock);
        }

        if (seqClock.next == at)
        {
            if (seqClock.hostSynced)
            {
                seq.lastHostStep = seqClock.hostStep;
                sequencerStep (wrapStep (seqClock.hostStep), at);
            }
            else
            {
                sequencerStep (seq.step, at);
                seq.step = (seq.step + 1) % 16;
            }
            advance (seqClock);
        }

        sendDueNoteOffs (seqNoteOffs, at);
        sendDueNoteOffs (orbitNoteOffs, at);
        pos = at + 1;
    }

    // Free-running clocks carry the samples since their last step into the next window.
    if (arpPlays)
        arp.elapsed = arpClock.hostSynced ? 0 : arpClock.length + end - arpClock.next;
    if (seqPlays)
        seq.elapsed = seqClock.hostSynced ? 0 : seqClock.length + end - seqClock.next;

    block.renderCursor = end;
}

//==================================================================================================
// Arpeggiator

void SonvexAudioProcessor::arpeggiatorStep (int pos)
{
    if (isMidiNote (arp.current))
        emitNoteOff (arp.channel, arp.current, pos);

    const int n = arp.poolCount;
    switch (block.p.arpPattern)
    {
        case arpUp:
            arp.index = (arp.index + 1) % n;
            break;
        case arpDown:
            arp.index = (arp.index + n - 1) % n;
            break;
        case arpUpDown:
            // Bounces without repeating the top or bottom note; a single note stays put.
            if (n >= 2)
            {
                arp.index += arp.direction;
                if (arp.index >= n)
                {
                    arp.index = n - 2;
                    arp.direction = -1;
                }
                else if (arp.index < 0)
                {
                    arp.index = 1;
                    arp.direction = 1;
                }
            }
            break;
        case arpRandom:
            arp.index = random.nextInt (n);
            break;
        default:
            break;
    }

    const int note = arp.pool[std::clamp (arp.index, 0, n - 1)];
    const int velocity = humanizeVelocity (arp.velocity);
    if (isMidiNote (note))
        emitNoteOn (arp.channel, note, velocity, pos);
    arp.current = note;
}

void SonvexAudioProcessor::startArpeggiator (const ChordNotes& chord, int channel, uint8_t velocity, int pos, int trigger)
{
    arp.poolCount = 0;
    for (int octave = 0; octave < block.p.arpOctaves; ++octave)
        for (const int note : chord)
            if (note + 12 * octave <= 127 && arp.poolCount < (int) std::size (arp.pool))
                arp.pool[arp.poolCount++] = note + 12 * octave;

    std::sort (arp.pool, arp.pool + arp.poolCount);

    arp.channel = channel;
    arp.velocity = velocity;
    arp.running = true;
    arp.triggerNote = trigger;
    arp.triggerChannel = channel;
    arp.direction = 1;
    arp.elapsed = 0;
    arp.lastHostStep = block.hostSync ? hostStepContaining (pos, block.p.arpBeatsPerStep) : noHostStep;
    arp.index = block.p.arpPattern == arpDown ? arp.poolCount - 1 : 0;

    // The first note sounds at once, with the chord's own velocity.
    if (arp.poolCount > 0)
    {
        const int note = arp.pool[arp.index];
        if (isMidiNote (note))
            emitNoteOn (channel, note, velocity, pos);
        arp.current = note;
    }
}

void SonvexAudioProcessor::stopArpeggiator (int pos)
{
    if (isMidiNote (arp.current))
        emitNoteOff (arp.channel, arp.current, pos);
    arp = ArpState {};
}

void SonvexAudioProcessor::checkArpeggiatorStop()
{
    if (! arp.running)
        return;

    const bool triggerHeld = std::any_of (heldChords.begin(), heldChords.end(), [this] (const HeldChord& held) {
        return held.trigger == arp.triggerNote && held.channel == arp.triggerChannel;
    });

    // With latch on, a released arpeggio keeps running until the host stops or it is switched off.
    if (! block.p.arpOn || (! block.p.arpLatch && ! triggerHeld) || (block.transportStopped && ! triggerHeld))
        stopArpeggiator (0);
}

//==================================================================================================
// Sequencer

void SonvexAudioProcessor::sequencerStep (int step, int pos)
{
    const auto& pattern = seqPatternDefs[std::clamp (block.p.seqPattern, 0, NUM_SEQ_PATTERNS - 1)];
    const float factor = pattern.steps[wrapStep (step)];
    if (factor <= 0.0f)
        return;

    const int stepLength = getSeqStepSamples();
    if (seq.count == 0)
        return;

    const int length = std::max (16, (int) ((float) stepLength * pattern.gate));
    const int velocity = std::clamp ((int) ((float) seq.velocity * factor), 1, 127);

    for (int i = 0; i < seq.count; ++i)
    {
        const int note = seq.chord[i];
        if (! seqNoteOffs.push_back ({ note, seq.channel, block.blockStart + pos + length }))
            return;   // a full note-off list plays no further notes of this step

        const int humanized = humanizeVelocity (velocity);
        if (isMidiNote (note))
            emitNoteOn (seq.channel, note, humanized, pos);
    }
}

void SonvexAudioProcessor::startSequencer (const ChordNotes& chord, int channel, uint8_t velocity, int pos, int trigger)
{
    seq.count = 0;
    for (const int note : chord)
        seq.chord[seq.count++] = note;

    seq.channel = channel;
    seq.velocity = velocity;
    seq.active = true;
    seq.triggerNote = trigger;
    seq.triggerChannel = channel;
    seq.elapsed = 0;
    seq.step = 0;
    seq.lastHostStep = noHostStep;

    if (block.hostSync)
    {
        // Starts on the host's step, so the pattern stays aligned with the timeline.
        const int64_t step = hostStepContaining (pos, block.p.seqBeatsPerStep);
        seq.lastHostStep = step;
        sequencerStep (wrapStep (step), pos);
    }
    else
    {
        // Free-running, a sequence starts on its first step.
        const int first = seq.step;
        seq.step = (first + 1) % 16;
        sequencerStep (first, pos);
    }
}

void SonvexAudioProcessor::flushSequencerNoteOffs (int pos)
{
    for (const auto& off : seqNoteOffs)
        if (isMidiNote (off.note))
            emitNoteOff (off.channel, off.note, pos);
    seqNoteOffs.clear();
}

void SonvexAudioProcessor::checkSequencerStop()
{
    if (! seq.active || block.p.seqOn)
        return;

    flushSequencerNoteOffs (0);
    seq.active = false;
    seq.count = 0;
}

//==================================================================================================
// Host grid hand-over and reset

void SonvexAudioProcessor::resyncHostSteps()
{
    if (block.hostSync)
    {
        // A jump back by more than half a step (a loop, a relocation): the next grid step plays.
        if (seq.lastHostStep != noHostStep && ((double) seq.lastHostStep - 0.5) * block.p.seqBeatsPerStep > block.ppq)
            seq.lastHostStep = noHostStep;
        if (arp.lastHostStep != noHostStep && ((double) arp.lastHostStep - 0.5) * block.p.arpBeatsPerStep > block.ppq)
            arp.lastHostStep = noHostStep;
        return;
    }

    // The host stopped: carry on free-running from the step after the last one played, one step
    // length after this block's start.
    if (seq.lastHostStep != noHostStep)
    {
        seq.step = wrapStep (seq.lastHostStep + 1);
        seq.lastHostStep = noHostStep;
        seq.elapsed = 0;
    }
    if (arp.lastHostStep != noHostStep)
    {
        arp.lastHostStep = noHostStep;
        arp.elapsed = 0;
    }
}

void SonvexAudioProcessor::resetClocks()
{
    arp = ArpState {};
    seq = SeqState {};
    strumQueue.clear();
    seqNoteOffs.clear();
}
