/*
 * Opens the engine's private state and single steps to tests, so they can inspect or run one part
 * without processing a whole block. Functions returning a non-const reference expose the live
 * member, and writing through it changes the engine; the others give a copy or a read-only view.
 * The last few stand in for the message loop by calling its callbacks directly.
 */
#pragma once

// White-box access to the engine's private state for the tests (a friend of the processor).
#include "engine/SonvexAudioProcessor.h"

struct EngineTestAccess
{
    using P = SonvexAudioProcessor;
    using BlockParams = P::BlockParams;
    using BlockContext = P::BlockContext;

    static auto& heldChords (P& p) { return p.heldChords; }
    static auto& melodyEntries (P& p) { return p.melodyEntries; }
    static auto& strumQueue (P& p) { return p.strumQueue; }
    static auto& noteRefCount (P& p) { return p.noteRefCount; }
    static auto& pendingNoteOffs (P& p) { return p.pendingNoteOffs; }
    static auto& arp (P& p) { return p.arp; }
    static auto& seq (P& p) { return p.seq; }
    static auto& seqNoteOffs (P& p) { return p.seqNoteOffs; }
    static auto& figures (P& p) { return p.figures; }
    static auto& orbitNoteOffs (P& p) { return p.orbitNoteOffs; }
    static auto& synthVoices (P& p) { return p.synthVoices; }
    // A live reference, so a test can set the seed and get repeatable random choices.
    static juce::Random& random (P& p) { return p.random; }
    static uint16_t chordToneMask (P& p) { return p.chordToneMask; }
    static int nearestScaleTone (int note, int key, int scale) { return P::nearestScaleTone (note, key, scale); }
    static int strumNoteDelaySamples (P& p) { return p.getStrumNoteDelaySamples(); }
    static int arpStepSamples (P& p) { return p.getArpStepSamples(); }
    static int seqStepSamples (P& p) { return p.getSeqStepSamples(); }
    // This and planetsRt go through read() on their holder, so a test sees what a reader gets, and
    // cannot modify it through the const reference.
    static const P::SlotRows& slotRows (P& p) { return p.slotRows.read(); }
    static const P::PlanetsRt& planetsRt (P& p) { return p.planetsRt.read(); }
    static const P::BlockContext& block (P& p) { return p.block; }
    // Reads the parameters anew at the call, whereas block returns the context the engine
    // currently stores.
    static P::BlockParams readBlockParams (P& p) { return p.readBlockParams(); }
    static bool standaloneMidiOpenerRunning (P& p) { return p.standaloneMidiOpener.isRunning(); }
    static double engineSampleRate (P& p) { return p.engineSampleRate; }
    static int64_t sampleCounter (P& p) { return p.sampleCounter; }
    // Not const, so a test can move this clock directly instead of running blocks.
    static double& orbitClock (P& p) { return p.orbitClock; }
    static void startOutput (P& p) { p.startOutput(); }
    static void sendOutput (P& p, const juce::MidiMessage& m, int pos) { p.sendOutput (m, pos); }
    static const juce::MidiBuffer& outputBuffer (P& p) { return p.outputBuffer; }
    // Runs the handler whether or not an update was triggered, and leaves a pending one pending.
    // deliverAsyncUpdate runs it only if triggered and clears the trigger.
    static void handleAsyncUpdate (P& p) { p.handleAsyncUpdate(); }
    // Runs the asynchronous update if one was triggered, as the message loop would deliver it.
    static void deliverAsyncUpdate (P& p) { p.handleUpdateNowIfNeeded(); }
    static void timerCallback (P& p) { p.timerCallback(); }
    static bool restorePending (P& p) { return p.restorePending.load(); }
};
