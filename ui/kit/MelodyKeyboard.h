#pragma once

#include "NoteMask.h"
#include "Theme.h"

class SonvexAudioProcessor;

// A two-octave keyboard (C4 to B5) that marks the notes of the scale and the notes sounding at the
// output, and plays melody notes into the processor while the mouse holds a key: they take the
// same road as a MIDI keyboard's notes. The owner writes scaleMask and litNotes and repaints.
class MelodyKeyboard : public juce::Component
{
public:
    explicit MelodyKeyboard (SonvexAudioProcessor& processorToPlay);

    // The MIDI note under a point, -1 for none (the gaps between white keys, outside).
    int noteAt (juce::Point<float> point) const;

    // The hit rectangle of black key index (0..4) of octave (0, 1); the painted key reaches 5 px lower.
    juce::Rectangle<float> blackRect (int octave, int index) const;

    // Lets go of the key the mouse holds, if any (the window does this when it closes).
    void releaseHeldNote();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    uint16_t scaleMask = 0x0FFF;   // bit p: pitch class p belongs to the scale
    od::NoteMask litNotes {};      // the notes sounding at the output
    int heldNote = -1;             // the note held by the mouse, -1 when none

    static constexpr int lowestNote = 60;

private:
    void press (int note);
    float whiteKeyWidth() const;
    float whiteKeyLeft (int key) const;

    SonvexAudioProcessor& processor;
    // A refused note-on gets no note-off: it would release the same note held by another source.
    bool heldNoteQueued = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MelodyKeyboard)
};
