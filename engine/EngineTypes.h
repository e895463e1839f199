#pragma once

#include "FixedVec.h"

#include <cstdint>

// Plain records of the real-time engine. All of them live in fixed-capacity lists owned by the
// processor and are touched by the audio thread only.

using ChordNotes = FixedVec<int, 16>;   // a chord on the audio thread

constexpr bool isMidiNote (int note) noexcept
{
    return note >= 0 && note <= 127;
}

// A chord held by a key, from its note-on to its note-off.
struct HeldChord
{
    int trigger = -1;   // the key
    int channel = 1;
    int notes[16] {};
    int count = 0;
    int slot = -1;   // -1 when the chord is not a slot's
    // True when the chord sounded its notes itself (strum or spread); false when it was handed to
    // the arpeggiator or the sequencer, which then own and release what they play.
    bool soundsOwnNotes = true;
};

// A melody key: its output note and harmony note (-1 none); a silent entry has out -1.
struct MelodyEntry
{
    int trigger = -1;
    int out = -1;
    int harmony = -1;
    int channel = 1;
};

// A chord note waiting for its strum (or humanised spread) time, or an orbit note waiting for its
// crossing (trigger -1).
struct StrumEvent
{
    int note = 0;
    int channel = 1;
    uint8_t velocity = 0;
    int64_t time = 0;   // absolute sample time
    int trigger = -1;
};

struct ScheduledNoteOff
{
    int note = 0;
    int channel = 1;
    int64_t time = 0;   // absolute sample time
};

// A note-off to send at the start of the next block (after prepareToPlay).
struct PendingNoteOff
{
    int channel = 1;
    int note = 0;
};

// No host grid step played yet; every real step index is greater.
constexpr int64_t noHostStep = -(int64_t (1) << 62);

struct ArpState
{
    int pool[48] {};
    int poolCount = 0;
    int channel = 1;
    uint8_t velocity = 100;
    int index = 0;
    int direction = 1;
    int elapsed = 0;    // samples since the last free-running step, at the render cursor
    int current = -1;   // the note now sounding
    bool running = false;
    int triggerNote = -1;
    int triggerChannel = -1;
    int64_t lastHostStep = noHostStep;
};

struct SeqState
{
    int chord[16] {};
    int count = 0;
    int channel = 1;
    uint8_t velocity = 100;
    bool active = false;
    int triggerNote = -1;
    int triggerChannel = -1;
    int elapsed = 0;
    int step = 0;   // 0..15, the next free-running step
    int64_t lastHostStep = noHostStep;
};

struct SeqPatternDef
{
    const char* name;
    float steps[16];   // 0 = rest, otherwise a velocity factor
    float gate;        // note length as a fraction of a step
};

constexpr int NUM_SEQ_PATTERNS = 8;

// One note of a black-key figure, in beats from the figure's start.
struct PatternEvent
{
    int note = 0;
    float start = 0.0f;
    float length = 0.0f;
};

struct PatternOff
{
    int note = 0;
    int time = 0;   // samples from the figure's start
};

struct ActivePattern
{
    PatternEvent events[64] {};
    int eventCount = 0;
    int trigger = -1;
    int channel = 1;
    uint8_t velocity = 0;
    int elapsed = 0;   // samples from the figure's start to the block's start; negative in the
                       // block that started it, as it sounds from the next block on
    int next = 0;      // index of the next event to play
    PatternOff offs[64] {};
    int offCount = 0;
    bool finished = false;
};

struct SynthVoice
{
    int note = -1;        // -1 when free
    float phase = 0.0f;   // cycles, 0..1
    float gain = 0.0f;
};

// The eight sequencer patterns, in the order of the `seqPattern` parameter's choices.
extern const SeqPatternDef seqPatternDefs[NUM_SEQ_PATTERNS];
