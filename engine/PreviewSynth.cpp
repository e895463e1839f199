#include "SonvexAudioProcessor.h"

void SonvexAudioProcessor::activateSynthVoice (int, float) {}
void SonvexAudioProcessor::deactivateSynthVoice (int) {}
void SonvexAudioProcessor::freeAllSynthVoices() {}
void SonvexAudioProcessor::renderPreviewSynth (juce::AudioBuffer<float>&) {}
