#pragma once

// What the host checks expect from the plug-in, and the bookkeeping of the notes it sends back.
// Plain C++: the LV2 host has no JUCE of its own.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace HostChecks
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double tempo = 120.0;

// A fresh instance plays factory bank 0, preset 0, slot 0 (Cmaj9) for trigger key C3 at the default
// key C and chord octave 1.
constexpr int triggerNote = 48;
constexpr int triggerVelocity = 100;
const std::vector<int> factoryChord { 48, 52, 55, 59, 62 };

// The black key that steps to the next preset (D#3); the step is applied on the message thread.
constexpr int presetNextNote = 51;

// One chord octave up: the parameter a host check changes before saving the state.
const char* const chordOctaveId = "chordOctave";
const char* const chordOctaveName = "Chord Octave Offset";
constexpr int raisedChordOctave = 2;
const std::vector<int> raisedChord { 60, 64, 67, 71, 74 };

// Blocks a host keeps running after a key goes down or up before it judges what came back.
constexpr int blocksToSettle = 8;

// Follows the MIDI the plug-in sends: the note-ons of the current chord and what still sounds.
class NoteLog
{
public:
    void add (const uint8_t* bytes, size_t size)
    {
        if (size < 3)
            return;

        const int type = bytes[0] & 0xf0;
        const int channel = bytes[0] & 0x0f;
        const int note = bytes[1] & 0x7f;

        if (type == 0x90 && bytes[2] > 0)
        {
            notesOn.push_back (note);
            ++sounding[(size_t) channel][(size_t) note];
        }
        else if (type == 0x80 || type == 0x90)
        {
            if (sounding[(size_t) channel][(size_t) note] > 0)
                --sounding[(size_t) channel][(size_t) note];
            else
                ++unmatchedNoteOffs;
        }
    }

    std::vector<int> takeNotesOn()
    {
        auto notes = notesOn;
        notesOn.clear();
        std::sort (notes.begin(), notes.end());
        return notes;
    }

    std::vector<int> stillSounding() const
    {
        std::vector<int> notes;
        for (const auto& channel : sounding)
            for (size_t note = 0; note < channel.size(); ++note)
                if (channel[note] > 0)
                    notes.push_back ((int) note);
        return notes;
    }

    int notesOffWithoutNoteOn() const { return unmatchedNoteOffs; }

private:
    std::vector<int> notesOn;
    std::array<std::array<int, 128>, 16> sounding {};
    int unmatchedNoteOffs = 0;
};

// What one press and release of the trigger key brought back.
struct Played
{
    std::vector<int> chord;        // the note-ons, sorted
    std::vector<int> leftSounding; // notes still on after the release
    int unmatchedNoteOffs = 0;
};

// Polls until the condition holds or a generous time has passed: what the plug-in does on its own
// message thread comes when that thread is served.
inline bool eventually (const std::function<bool()>& condition, std::chrono::milliseconds interval = std::chrono::milliseconds (20))
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (interval);
    }
    return true;
}

inline std::string describe (const std::vector<int>& notes)
{
    std::string text = "{";
    for (size_t i = 0; i < notes.size(); ++i)
        text += (i == 0 ? "" : " ") + std::to_string (notes[i]);
    return text + "}";
}

// Counts failures and says what each check saw.
class Report
{
public:
    bool expect (bool ok, const std::string& what)
    {
        std::printf ("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
        std::fflush (stdout);
        if (! ok)
            ++failures;
        return ok;
    }

    bool expectNotes (const std::vector<int>& got, const std::vector<int>& expected, const std::string& what)
    {
        return expect (got == expected, what + ": expected " + describe (expected) + ", got " + describe (got));
    }

    // The chord came back and every one of its notes was released again.
    void expectPlayed (const Played& got, const std::vector<int>& chord, const std::string& what)
    {
        expectNotes (got.chord, chord, what);
        expectNotes (got.leftSounding, {}, what + ", notes left sounding after the release");
        expect (got.unmatchedNoteOffs == 0, what + ", no note-off without its note-on");
    }

    int exitCode() const
    {
        if (failures == 0)
        {
            std::printf ("All host checks passed\n");
            return 0;
        }
        std::printf ("%d host check(s) failed\n", failures);
        return 1;
    }

private:
    int failures = 0;
};
} // namespace HostChecks
