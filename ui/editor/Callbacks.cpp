// What the window's controls do: the parameter write patterns, the sidebar's steppers and cards, the
// mode tabs, the take chip and the pads. The sync timer mirrors every result back into the widgets.
#include "SonvexAudioProcessorEditor.h"

#include <algorithm>

namespace
{
enum class Gesture
{
    with,
    without
};

enum class Value
{
    plain,        // a choice index, an integer or 0/1, converted through the parameter's range
    normalised    // already 0..1
};

// Every parameter write of the window goes through here: by id, as a normalised value, wrapped in a
// change gesture when the host should see one edit. An id the tree lacks writes nothing.
void writeParameter (juce::AudioProcessorValueTreeState& tree, const char* id, float value, Value kind, Gesture gesture)
{
    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr)
        return;

    const float normalised = kind == Value::plain ? parameter->convertTo0to1 (value) : value;
    if (gesture == Gesture::with)
        parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    if (gesture == Gesture::with)
        parameter->endChangeGesture();
}

// A stepper's next value within lo..hi. A value the host set outside the range comes back in on the
// step's own side only: "-" never raises it and "+" never lowers it.
int stepWithin (int value, int delta, int lo, int hi)
{
    const int stepped = juce::jlimit (lo, hi, value + delta);
    return delta < 0 ? std::min (stepped, value) : std::max (stepped, value);
}
} // namespace

//==================================================================================================
// The write patterns

void SonvexAudioProcessorEditor::setParam (const char* id, float plainValue)
{
    writeParameter (processorRef.parameterTree, id, plainValue, Value::plain, Gesture::with);
}

void SonvexAudioProcessorEditor::toggleParam (const char* id)
{
    // The toggled parameters are switches: 0 and 1 are their normalised values too.
    const auto* parameter = processorRef.parameterTree.getParameter (id);
    const float toggled = parameter != nullptr && parameter->getValue() > 0.5f ? 0.0f : 1.0f;
    writeParameter (processorRef.parameterTree, id, toggled, Value::normalised, Gesture::with);
}

void SonvexAudioProcessorEditor::setParamWithoutGesture (const char* id, float plainValue)
{
    writeParameter (processorRef.parameterTree, id, plainValue, Value::plain, Gesture::without);
}

void SonvexAudioProcessorEditor::setNormalisedWithoutGesture (const char* id, float normalisedValue)
{
    writeParameter (processorRef.parameterTree, id, juce::jlimit (0.0f, 1.0f, normalisedValue), Value::normalised,
                    Gesture::without);
}

float SonvexAudioProcessorEditor::readParam (const std::atomic<float>* value)
{
    return value->load (std::memory_order_relaxed);
}

int SonvexAudioProcessorEditor::readIntParam (const std::atomic<float>* value)
{
    return (int) readParam (value);
}

bool SonvexAudioProcessorEditor::readSwitchParam (const std::atomic<float>* value)
{
    return readParam (value) > 0.5f;
}

void SonvexAudioProcessorEditor::showStatus (const juce::String& text, int durationMs)
{
    statusText = text;
    statusExpiryMs = millisecondCounter() + (juce::uint32) durationMs;
}

//==================================================================================================
// Sidebar

void SonvexAudioProcessorEditor::stepInversion (int delta)
{
    const int inversion = readIntParam (parameterValues.inversion);
    setParamWithoutGesture (ParamIDs::inversion, (float) stepWithin (inversion, delta, 0, 3));
}

void SonvexAudioProcessorEditor::stepChordOctave (int delta)
{
    // The stepper covers octaves 0..3 of the parameter's -4..4.
    const int octave = readIntParam (parameterValues.chordOctave);
    setParamWithoutGesture (ParamIDs::chordOctave, (float) stepWithin (octave, delta, 0, 3));
}

void SonvexAudioProcessorEditor::togglePreviewSound()
{
    processorRef.setPreviewSynthEnabled (! processorRef.previewSynthEnabled.load());
}

void SonvexAudioProcessorEditor::toggleLatch()
{
    // A latch is only heard through the arpeggiator, so turning it on turns that on too.
    const bool turningOn = ! readSwitchParam (parameterValues.arpLatch);
    toggleParam (ParamIDs::arpLatch);
    if (turningOn)
        setParam (ParamIDs::arpOn, 1.0f);
}

//==================================================================================================
// Mode tabs

void SonvexAudioProcessorEditor::modeTabChanged (int tab)
{
    if (tab == 2)
    {
        // The orbit is a view, not a mode: the engine keeps playing as it was.
        orbitView = true;
        orbitCanvas.reloadFromProcessor();
    }
    else
    {
        orbitView = false;
        setParam (ParamIDs::mode, (float) tab);
        if (tab == MODE_CHORD_PRESETS)
            openPresetsModal();
    }

    showView();

    if (orbitView)
        syncOrbitControls();
    resized();

    // The window's own surface differs between the views (the melody panel is drawn only in the
    // normal view): repainting just the children's areas would leave its outline on screen.
    repaint();
}

//==================================================================================================
// Take chip

void SonvexAudioProcessorEditor::toggleTakeRecording()
{
    if (processorRef.takeRecording.load())
    {
        processorRef.stopTake();
        return;
    }

    processorRef.startTake();
    showStatus ("RECORDING: PLAY, THEN CLICK AGAIN TO STOP", hintStatusMs);
}

//==================================================================================================
// Pads (and the orbit view's mini pads, which share their entries)

void SonvexAudioProcessorEditor::padPressed (int pad)
{
    // The trigger note enters the engine like a played key; the release ends exactly this note
    // even if the mode or key changes while the pad is held.
    const int note = processorRef.getPadTriggerNote (pad);
    heldPadNote[(size_t) pad] = note;
    processorRef.injectNoteOn (note, 0.8f);
}

void SonvexAudioProcessorEditor::padReleased (int pad)
{
    auto& held = heldPadNote[(size_t) pad];
    if (held < 0)
        return;

    processorRef.injectNoteOff (held);
    held = -1;
}

void SonvexAudioProcessorEditor::editPadChord (int pad)
{
    if (readIntParam (parameterValues.mode) != MODE_CHORD_PRESETS)
    {
        showStatus ("SWITCH TO PRESETS TO EDIT PADS", hintStatusMs);
        return;
    }

    // The preset browser's undo brings back the slots as they were before the edit.
    processorRef.stashCurrentSlots();
    openChordEditor (pad);
}
