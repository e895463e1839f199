// The overlays the window opens: the preset browser, the pad chord editor and the first-run
// overlay, and the browser's FILL FROM SCALE.
#include "SonvexAudioProcessorEditor.h"

#include <algorithm>
#include <vector>

namespace
{
// The chord of one pad when the pads are filled from the scale: the degree chord of the current
// chord settings, an octave up for every time the pads run round the scale.
Presets::Chord scaleChordForPad (int pad, int scale, int chordType, int chordNotes, int inversion, int voicing)
{
    const auto& row = MusicTheory::getScaleDef (scale);   // major for a scale outside the table
    const int degree = pad % row.count;
    const int octave = pad / row.count;

    int buffer[16];
    const int k = MusicTheory::buildChordIntervals (scale, degree, chordType, chordNotes, buffer);
    std::vector<int> offsets (buffer, buffer + k);

    if (inversion > 0 && k >= 2)
    {
        std::sort (offsets.begin(), offsets.end());
        for (int i = 0; i < std::min (inversion, k - 1); ++i)
            offsets[(size_t) i] += 12;
        std::sort (offsets.begin(), offsets.end());
    }

    if (voicing == 2 && k >= 2)
        offsets.back() += 12;
    else if (voicing == 1 && k >= 3)
        offsets[1] += 12;

    Presets::Chord chord;
    for (int offset : offsets)
        if (const int note = 48 + 12 * octave + offset; juce::isPositiveAndBelow (note, 128))
            chord.notes.push_back (note);
    chord.name = Presets::nameChordImpl (chord.notes, MusicTheory::pitchClass (row.intervals[degree]), false);
    return chord;
}
} // namespace

void SonvexAudioProcessorEditor::openPresetsModal()
{
    // One browser at a time: opening it again refreshes the open one and brings it up.
    if (presetsModal == nullptr)
    {
        presetsModal = std::make_unique<PresetsModal> (processorRef);
        presetsModal->onClose = [this] { presetsModal.reset(); };
        presetsModal->onStatus = [this] (const juce::String& message) { showStatus (message, 2500); };
        presetsModal->onFillFromScale = [this] { fillPadsFromScale(); };
        addAndMakeVisible (*presetsModal);
        presetsModal->setBounds (0, 0, DESIGN_WIDTH, DESIGN_HEIGHT);
        presetsModal->setTransform (juce::AffineTransform::scale (scaleFactor()));
    }

    presetsModal->refreshList();
    presetsModal->toFront (false);
}

void SonvexAudioProcessorEditor::openChordEditor (int pad)
{
    // An editor still open is replaced (its destructor releases its audition).
    chordEditor = std::make_unique<ChordEditorModal> (processorRef, pad);
    chordEditor->onClose = [this] { chordEditor.reset(); };
    addAndMakeVisible (*chordEditor);
    chordEditor->setBounds (0, 0, DESIGN_WIDTH, DESIGN_HEIGHT);
    chordEditor->setTransform (juce::AffineTransform::scale (scaleFactor()));
}

void SonvexAudioProcessorEditor::finishOnboarding()
{
    // A host restore may have come since the last tick: the restored mode then stays.
    if (! processorRef.onboardingSeen.exchange (true))
        setParam (ParamIDs::mode, (float) MODE_LIVE_SCALE);

    // Hidden, not destroyed: this runs inside the overlay's own mouse handling.
    if (onboarding != nullptr)
        onboarding->setVisible (false);
}

void SonvexAudioProcessorEditor::fillPadsFromScale()
{
    // The preset browser's undo brings the previous slots back.
    processorRef.stashCurrentSlots();

    const int scale = readIntParam (ParamIDs::scale);
    const int chordType = readIntParam (ParamIDs::chordType);
    const int chordNotes = readIntParam (ParamIDs::chordNotes);
    const int inversion = readIntParam (ParamIDs::inversion);
    const int voicing = readIntParam (ParamIDs::voicing);

    // Stored relative to C: with key C and chord octave 1 the pads sound as built.
    std::array<Presets::Chord, Presets::NUM_SLOTS> chords;
    for (int pad = 0; pad < Presets::NUM_SLOTS; ++pad)
        chords[(size_t) pad] = scaleChordForPad (pad, scale, chordType, chordNotes, inversion, voicing);

    processorRef.setSlots (chords.data(), Presets::NUM_SLOTS, "Generated", true);
    processorRef.writeSlotsToState();
    setParam (ParamIDs::mode, (float) MODE_CHORD_PRESETS);
    showStatus ("PADS FILLED FROM SCALE", 2200);

    // The slots are custom now: no card shows as selected.
    if (presetsModal != nullptr)
        presetsModal->refreshList();
}
