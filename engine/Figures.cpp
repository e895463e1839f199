// Black-key figures: two-beat rhythmic figures over the most recently held chord, started by the
// black keys from 60 up. Audio thread only.
#include "SonvexAudioProcessor.h"

#include <algorithm>

namespace
{
constexpr int MAX_FIGURES = 16;
constexpr int MAX_FIGURE_EVENTS = 64;
constexpr int MAX_FIGURE_OFFS = 64;

bool isMidiNote (int note) noexcept { return note >= 0 && note < 128; }

void addEvent (ActivePattern& figure, int note, float start, float length) noexcept
{
    if (figure.eventCount < MAX_FIGURE_EVENTS)
        figure.events[figure.eventCount++] = { note, start, length };
}

// Fills the figure of black key `key` over the ascending chord s[0..n-1]; every figure spans two beats.
void buildFigureEvents (ActivePattern& figure, int key, const int* s, int n) noexcept
{
    if (n <= 0)
        return;

    switch (((key % 12) + 12) % 12)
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
} // namespace

void SonvexAudioProcessor::startFigure (int key, int channel, int velocity, int pos)
{
    // A new press of the same key replaces its figure.
    stopFiguresOfTrigger (key, pos);
    figures.removeIf ([] (const ActivePattern& f) { return f.finished; });

    if (figures.size() >= MAX_FIGURES)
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

    // It starts sounding with the next block: this block's figures have already been rendered.
    figures.push_back (figure);
}

void SonvexAudioProcessor::stopFiguresOfTrigger (int key, int pos)
{
    for (auto& figure : figures)
    {
        if (figure.trigger != key)
            continue;

        // Never before a note-on this figure already placed in this block.
        const int at = std::max (pos, figure.lastPos);
        for (int i = 0; i < figure.offCount; ++i)
            if (isMidiNote (figure.offs[i].note))
                emitNoteOff (figure.channel, figure.offs[i].note, at);

        figure.offCount = 0;
        figure.finished = true;
    }
}

void SonvexAudioProcessor::flushDueOffs (ActivePattern& figure, int end, int e0, int maxPos)
{
    int kept = 0;
    for (int i = 0; i < figure.offCount; ++i)
    {
        const auto off = figure.offs[i];
        if (off.time >= end)
        {
            figure.offs[kept++] = off;
            continue;
        }
        if (isMidiNote (off.note))
            emitNoteOff (figure.channel, off.note, std::clamp (off.time - e0, 0, maxPos));
    }
    figure.offCount = kept;
}

void SonvexAudioProcessor::processPatterns()
{
    const int n = block.numSamples;
    const int maxPos = std::max (n, 1) - 1;
    // Event times follow the current tempo, so a tempo change bends a running figure.
    const double samplesPerBeat = block.samplesPerBeat;

    for (auto& figure : figures)
    {
        if (figure.finished)
            continue;

        const int e0 = figure.elapsed;
        const int end = e0 + n;
        figure.lastPos = 0;

        flushDueOffs (figure, end, e0, maxPos);

        while (figure.next < figure.eventCount)
        {
            const auto& event = figure.events[figure.next];
            const int start = (int) (event.start * samplesPerBeat);
            if (start >= end)
                break;

            // A full off list skips the event rather than leave a note without its note-off.
            if (figure.offCount < MAX_FIGURE_OFFS)
            {
                figure.offs[figure.offCount++] = { event.note, (int) ((event.start + event.length) * samplesPerBeat) };
                if (isMidiNote (event.note))
                {
                    const int pos = std::clamp (start - e0, 0, maxPos);
                    emitNoteOn (figure.channel, event.note, figure.velocity, pos);
                    figure.lastPos = std::max (figure.lastPos, pos);
                }
            }
            ++figure.next;
        }

        // Notes shorter than the rest of the block end inside it.
        flushDueOffs (figure, end, e0, maxPos);

        if (figure.next >= figure.eventCount && figure.offCount == 0)
            figure.finished = true;

        figure.elapsed = end;
    }

    figures.removeIf ([] (const ActivePattern& f) { return f.finished; });
}
