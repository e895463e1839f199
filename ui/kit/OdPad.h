#pragma once

// One of the seven chord pads: pressing plays its chord, releasing stops it, the edit badge (or a
// pop-up click) opens the chord editor, and dragging it out of the window drops the chord as a
// MIDI file.
#include "ExternalDrag.h"
#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class OdPad : public juce::Component
{
public:
    OdPad() = default;

    std::function<void()> onPress;
    std::function<void()> onRelease;
    std::function<void()> onEdit;
    std::function<juce::File()> getDragFile;
    od::ExternalFileDrag startFileDrag;   // asks the owner to drag the file out; no drag without it

    juce::String number;   // "01" to "07"; its leading digits seed the hand-drawn outline
    juce::String chordName, romanLabel, notesText;
    juce::Colour colour = od::lavender;
    bool lit = false;        // the pad's chord is sounding
    bool pressed = false;    // the mouse holds the pad
    bool editable = false;   // the edit badge shows and answers clicks
    bool dragging = false;   // a drag-out of this pad runs

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    void dragEnded();

    od::DragFileGesture dragGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OdPad)
};
