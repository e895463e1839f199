#pragma once

// White-box access to the engine's private state for the tests (a friend of the processor).
#include "engine/SonvexAudioProcessor.h"

struct EngineTestAccess
{
    using P = SonvexAudioProcessor;

    static auto& heldChords (P& p) { return p.heldChords; }
    static auto& melodyEntries (P& p) { return p.melodyEntries; }
    static auto& strumQueue (P& p) { return p.strumQueue; }
    static auto& noteRefCount (P& p) { return p.noteRefCount; }
    static auto& pendingNoteOffs (P& p) { return p.pendingNoteOffs; }
    static auto& arp (P& p) { return p.arp; }
    static auto& seq (P& p) { return p.seq; }
    static auto& seqNoteOffs (P& p) { return p.seqNoteOffs; }
    static auto& figures (P& p) { return p.figures; }
    static auto& orbitPool (P& p) { return p.orbitPool; }
    static auto& orbitNoteOffs (P& p) { return p.orbitNoteOffs; }
    static auto& synthVoices (P& p) { return p.synthVoices; }
    static uint16_t chordToneMask (P& p) { return p.chordToneMask; }
    static const P::SlotRows& slotRows (P& p) { return p.slotRows.read(); }
    static const P::PlanetsRt& planetsRt (P& p) { return p.planetsRt.read(); }
    static void handleAsyncUpdate (P& p) { p.handleAsyncUpdate(); }
    static void timerCallback (P& p) { p.timerCallback(); }
    static bool restorePending (P& p) { return p.restorePending.load(); }
};
