// Black-key figures: two-beat rhythmic figures over the most recently held chord, started by the
// black keys from 60 up. Audio thread only.
#include "SonvexAudioProcessor.h"

#include <algorithm>
#include <iterator>

namespace
{
void addEvent (ActivePattern& figure, int note, float start, float length) noexcept
{
    if (figure.eventCount < (int) std::size (figure.events))
        figure.events[figure.eventCount++] = { note, start, length };
}

// Fills the figure of black key `key` over the ascending chord s[0..n-1]; every figure spans two beats.
void buildFigureEvents (ActivePattern& figure, int key, const int* s, int n) noexcept
{
    if (n <= 0)
        return;

    switch (MusicTheory::pitchClass (key))
    {
        case 1:   // C sharp: up
        {
            const float step = 2.0f / (float) n;
            for (int i = 0; i < n; ++i)
                addEvent (figure, s[i], (float) i * step, 0.9f * step);
            break;
        }
        case 3:   // D sharp: down
        {
            const float step = 2.0f / (float) n;
            for (int i = 0; i < n; ++i)
                addEvent (figure, s[n - 1 - i], (float) i * step, 0.9f * step);
            break;
        }
        case 6:   // F sharp: up and back down, without repeating the top or the bottom
        {
            const int steps = n >= 2 ? 2 * n - 2 : n;
            const float step = 2.0f / (float) steps;
            for (int i = 0; i < n; ++i)
                addEvent (figure, s[i], (float) i * step, 0.9f * step);
            for (int i = n - 2, at = n; i >= 1; --i, ++at)
                addEvent (figure, s[i], (float) at * step, 0.9f * step);
            break;
        }
        case 8:   // G sharp: four hits
        {
            const int notes[] = { s[0], s[2 % n], s[4 % n], s[2 % n] };
            for (int i = 0; i < 4; ++i)
                addEvent (figure, notes[i], 0.5f * (float) i, 0.4f);
            break;
        }
        case 10:   // A sharp: stabs of the whole chord
        {
            for (const float start : { 0.0f, 0.75f, 1.5f, 1.75f })
                for (int i = 0; i < n; ++i)
                    addEvent (figure, s[i], start, 0.15f);
            break;
        }
        default:
            break;
    }
}
}   // namespace

void SonvexAudioProcessor::startFigure (int key, int channel, int velocity, int pos)
{
    // A new press of the same key replaces its figure.
    stopFiguresOfTrigger (key, pos);
    figures.removeIf ([] (const ActivePattern& f) { return f.finished; });

    if (figures.full())
        return;

    int chord[16];
    int n = 0;
    if (! heldChords.empty())
    {
        const auto& held = heldChords.back();
        n = std::clamp (held.count, 0, 16);
        std::copy (held.notes, held.notes + n, chord);
        std::sort (chord, chord + n);
    }

    ActivePattern figure;
    buildFigureEvents (figure, key, chord, n);
    figure.trigger = key;
    figure.channel = channel;
    figure.velocity = (uint8_t) std::clamp (velocity, 1, 127);
    figure.elapsed = -block.numSamples;   // it starts sounding with the next block

    figures.push_back (figure);
}

void SonvexAudioProcessor::stopFiguresOfTrigger (int key, int pos)
{
    // The render cursor stands at pos: every note-on a figure placed so far lies at or before it.
    for (auto& figure : figures)
    {
        if (figure.trigger != key)
            continue;

        for (int i = 0; i < figure.offCount; ++i)
            if (isMidiNote (figure.offs[i].note))
                emitNoteOff (figure.channel, figure.offs[i].note, pos);

        figure.offCount = 0;
        figure.finished = true;
    }
}

// Figure times are samples from the figure's start; a block position is that minus `elapsed`.
// Event times follow the block's tempo, so a tempo change bends a running figure.

int SonvexAudioProcessor::nextFigureNoteDue (int from, int end) const
{
    const double samplesPerBeat = block.samplesPerBeat;
    int64_t earliest = end;

    for (const auto& figure : figures)
    {
        if (figure.finished)
            continue;

        for (int i = 0; i < figure.offCount; ++i)
            earliest = std::min (earliest, (int64_t) figure.offs[i].time - figure.elapsed);
        if (figure.next < figure.eventCount)
            earliest = std::min (earliest, (int64_t) (figure.events[figure.next].start * samplesPerBeat) - figure.elapsed);
    }
    return (int) std::clamp<int64_t> (earliest, from, end);
}

void SonvexAudioProcessor::renderFiguresAt (int pos)
{
    const double samplesPerBeat = block.samplesPerBeat;

    for (auto& figure : figures)
    {
        if (figure.finished)
            continue;

        // Notes that end here first, so a note struck again starts after its previous note-off.
        int kept = 0;
        for (int i = 0; i < figure.offCount; ++i)
        {
            const auto off = figure.offs[i];
            if (off.time - figure.elapsed > pos)
                figure.offs[kept++] = off;
            else if (isMidiNote (off.note))
                emitNoteOff (figure.channel, off.note, pos);
        }
        figure.offCount = kept;

        while (figure.next < figure.eventCount)
        {
            const auto& event = figure.events[figure.next];
            if ((int) (event.start * samplesPerBeat) - figure.elapsed > pos)
                break;

            // A full off list skips the event rather than leave a note without its note-off.
            if (figure.offCount < (int) std::size (figure.offs))
            {
                figure.offs[figure.offCount++] = { event.note, (int) ((event.start + event.length) * samplesPerBeat) };
                if (isMidiNote (event.note))
                    emitNoteOn (figure.channel, event.note, figure.velocity, pos);
            }
            ++figure.next;
        }

        if (figure.next >= figure.eventCount && figure.offCount == 0)
            figure.finished = true;
    }
}

void SonvexAudioProcessor::advanceFigures()
{
    for (auto& figure : figures)
    {
        figure.elapsed += block.numSamples;
        if (figure.next >= figure.eventCount && figure.offCount == 0)
            figure.finished = true;   // also a figure without events
    }

    figures.removeIf ([] (const ActivePattern& f) { return f.finished; });
}
