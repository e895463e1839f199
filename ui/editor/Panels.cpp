// The overlays the window opens: the preset browser, the pad chord editor and the first-run
// overlay, and the browser's FILL FROM SCALE.
#include "SonvexAudioProcessorEditor.h"

namespace
{
// The chord of one pad when the pads are filled from the scale: the degree chord of the chord
// settings in C from note 48, built as a played key of that degree builds it, an octave up for
// every time the pads run round the scale.
Presets::Chord scaleChordForPad (int pad, SonvexAudioProcessor::LiveChordParams settings)
{
    const auto& row = MusicTheory::getScaleDef (settings.scale);   // major for a scale outside the table
    const int degree = pad % row.count;
    const int octave = pad / row.count;

    settings.key = 0;
    settings.chordOctave = 0;
    int notes[16];
    int chordDegree = -1, root = -1;
    const int count = SonvexAudioProcessor::buildLiveChord (48 + 12 * octave + row.intervals[degree], settings, notes,
                                                            16, chordDegree, root);

    Presets::Chord chord;
    chord.notes.assign (notes, notes + count);
    chord.name = Presets::nameChordImpl (chord.notes, MusicTheory::pitchClass (row.intervals[degree]), false);
    return chord;
}
} // namespace

void SonvexAudioProcessorEditor::openPresetsModal()
{
    // One browser at a time: opening it again refreshes the open one and brings it up (a new one
    // lists the presets as it is built).
    if (presetsModal == nullptr)
    {
        presetsModal = std::make_unique<PresetsModal> (processorRef);
        presetsModal->onClose = [this] { presetsModal.reset(); };
        presetsModal->onStatus = [this] (const juce::String& message) { showStatus (message, 2500); };
        presetsModal->onFillFromScale = [this] { fillPadsFromScale(); };
        addAndMakeVisible (*presetsModal);
        presetsModal->setBounds (0, 0, DESIGN_WIDTH, DESIGN_HEIGHT);
    }
    else
    {
        presetsModal->refreshList();
    }

    presetsModal->toFront (false);
}

void SonvexAudioProcessorEditor::openChordEditor (int pad)
{
    // An editor still open is replaced (its destructor releases its audition).
    chordEditor = std::make_unique<ChordEditorModal> (processorRef, pad);
    chordEditor->onClose = [this] { chordEditor.reset(); };
    addAndMakeVisible (*chordEditor);
    chordEditor->setBounds (0, 0, DESIGN_WIDTH, DESIGN_HEIGHT);
}

void SonvexAudioProcessorEditor::finishOnboarding()
{
    // A host restore may have come since the last tick: the restored mode then stays.
    if (! processorRef.markOnboardingSeen())
        setParam (ParamIDs::mode, (float) MODE_LIVE_SCALE);

    // Hidden, not destroyed: this runs inside the overlay's own mouse handling.
    if (onboarding != nullptr)
        onboarding->setVisible (false);
}

void SonvexAudioProcessorEditor::fillPadsFromScale()
{
    // The preset browser's undo brings the previous slots back.
    processorRef.stashCurrentSlots();

    // Stored relative to C: with key C and chord octave 1 the pads sound as built.
    const auto settings = processorRef.readLiveChordParams();
    std::array<Presets::Chord, Presets::NUM_SLOTS> chords;
    for (int pad = 0; pad < Presets::NUM_SLOTS; ++pad)
        chords[(size_t) pad] = scaleChordForPad (pad, settings);

    processorRef.setSlots (chords.data(), Presets::NUM_SLOTS, "Generated", true);
    processorRef.writeSlotsToState();
    setParam (ParamIDs::mode, (float) MODE_CHORD_PRESETS);
    showStatus ("PADS FILLED FROM SCALE", 2200);

    // The slots are custom now: no card shows as selected.
    if (presetsModal != nullptr)
        presetsModal->refreshList();
}
