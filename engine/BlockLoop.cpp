#include "SonvexAudioProcessor.h"

void SonvexAudioProcessor::prepareToPlay (double sampleRate, int) { engineSampleRate = sampleRate; }
void SonvexAudioProcessor::releaseResources() {}
void SonvexAudioProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer&) { audio.clear(); }
void SonvexAudioProcessor::injectNoteOn (int, float) {}
void SonvexAudioProcessor::injectNoteOff (int) {}
void SonvexAudioProcessor::injectDirectNoteOn (int, float) {}
void SonvexAudioProcessor::injectDirectNoteOff (int) {}
void SonvexAudioProcessor::readPlayHead() {}
void SonvexAudioProcessor::sendPendingNoteOffs() {}
void SonvexAudioProcessor::collectInput (const juce::MidiBuffer&) {}
void SonvexAudioProcessor::drainInjectedNotes() {}
void SonvexAudioProcessor::handleInjectedNote (const InjectedNote&) {}
void SonvexAudioProcessor::processInput() {}
void SonvexAudioProcessor::handleAllNotesOff (const juce::MidiMessage&, int) {}
void SonvexAudioProcessor::recordTake() {}
void SonvexAudioProcessor::publishDisplayState() {}
void SonvexAudioProcessor::clearEngineLists() {}
bool SonvexAudioProcessor::pushInjectedNote (const InjectedNote&, int) { return false; }
void SonvexAudioProcessor::emitNoteOn (int, int, int, int) {}
void SonvexAudioProcessor::emitNoteOff (int, int, int) {}
