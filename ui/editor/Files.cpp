// STUB: replaced by the MIDI file drop and drag-out.
#include "SonvexAudioProcessorEditor.h"

bool SonvexAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray&) { return false; }
void SonvexAudioProcessorEditor::filesDropped (const juce::StringArray&, int, int) {}
void SonvexAudioProcessorEditor::fileDragEnter (const juce::StringArray&, int, int) {}
void SonvexAudioProcessorEditor::fileDragExit (const juce::StringArray&) {}
juce::File SonvexAudioProcessorEditor::makeProgressionFile() { return {}; }
juce::File SonvexAudioProcessorEditor::makePadChordFile (int) { return {}; }
juce::File SonvexAudioProcessorEditor::makeTakeFile() { return {}; }
