#include "SonvexAudioProcessor.h"

int SonvexAudioProcessor::buildLiveChord (int, const LiveChordParams&, int*, int, int& degree, int& root) noexcept { degree = -1; root = -1; return 0; }
void SonvexAudioProcessor::handleNoteOn (int, int, int, int) {}
void SonvexAudioProcessor::handleNoteOff (int, int, int) {}
void SonvexAudioProcessor::handleMelodyNoteOn (int, int, int, int) {}
void SonvexAudioProcessor::addSilentMelodyEntry (int, int) {}
void SonvexAudioProcessor::playChord (const ChordNotes&, int, int, uint8_t, int, int) {}
void SonvexAudioProcessor::strumChord (const ChordNotes&, int, int, uint8_t, int) {}
void SonvexAudioProcessor::spreadChord (const ChordNotes&, int, int, uint8_t, int) {}
void SonvexAudioProcessor::updateChordToneMaskFromHeldChords() {}
int SonvexAudioProcessor::humanizeVelocity (int v) { return v; }
int SonvexAudioProcessor::nearestScaleTone (int note, int, int) noexcept { return note; }
