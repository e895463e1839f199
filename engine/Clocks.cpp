#include "SonvexAudioProcessor.h"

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

int SonvexAudioProcessor::getStrumNoteDelaySamples() const { return 0; }
int SonvexAudioProcessor::getArpStepSamples() const { return 1; }
int SonvexAudioProcessor::getSeqStepSamples() const { return 1; }
void SonvexAudioProcessor::renderUpTo (int) {}
void SonvexAudioProcessor::arpeggiatorStep (int) {}
void SonvexAudioProcessor::sequencerStep (int, int) {}
void SonvexAudioProcessor::startArpeggiator (const ChordNotes&, int, uint8_t, int, int) {}
void SonvexAudioProcessor::startSequencer (const ChordNotes&, int, uint8_t, int, int) {}
void SonvexAudioProcessor::flushSequencerNoteOffs (int) {}
void SonvexAudioProcessor::stopArpeggiator (int) {}
void SonvexAudioProcessor::checkArpeggiatorStop() {}
void SonvexAudioProcessor::checkSequencerStop() {}
void SonvexAudioProcessor::resyncHostSteps() {}
void SonvexAudioProcessor::resetClocks() {}
int64_t SonvexAudioProcessor::hostStepContaining (int, double) const { return 0; }
int64_t SonvexAudioProcessor::firstHostStepAtOrAfter (int, double) const { return 0; }
int SonvexAudioProcessor::hostStepStartSample (int64_t, double) const { return 0; }
