// The overlays the window opens: the preset browser, the pad chord editor and the first-run
// overlay, and the browser's FILL FROM SCALE.
#include "SonvexAudioProcessorEditor.h"

void SonvexAudioProcessorEditor::openPresetsModal()
{
    // One browser at a time: opening it again refreshes the open one and brings it up (a new one
    // lists the presets as it is built).
    if (presetsModal == nullptr)
    {
        presetsModal = std::make_unique<PresetsModal> (processorRef);
        presetsModal->onClose = [this] { presetsModal.reset(); };
        presetsModal->onStatus = [this] (const juce::String& message) { showStatus (message, browserStatusMs); };
        presetsModal->onFillFromScale = [this] { fillPadsFromScale(); };
        addAndMakeVisible (*presetsModal);
        presetsModal->setBounds (0, 0, DESIGN_WIDTH, DESIGN_HEIGHT);
    }
    else
    {
        presetsModal->refreshList();
    }

    presetsModal->toFront (false);
    // In the Standalone the list takes the keys at once (in a plug-in, keys belong to the host).
    if (ownsTheKeyboard() && presetsModal->isShowing())
        presetsModal->viewport.grabKeyboardFocus();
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

    std::array<Presets::Chord, Presets::NUM_SLOTS> chords;
    for (int pad = 0; pad < Presets::NUM_SLOTS; ++pad)
        chords[(size_t) pad] = processorRef.makeScaleChordForSlot (pad);

    processorRef.setSlots (chords.data(), Presets::NUM_SLOTS, "Generated", true);
    processorRef.writeSlotsToState();
    setParam (ParamIDs::mode, (float) MODE_CHORD_PRESETS);
    showStatus ("PADS FILLED FROM SCALE", fillStatusMs);

    // The slots are custom now: no card shows as selected.
    if (presetsModal != nullptr)
        presetsModal->refreshList();
}
