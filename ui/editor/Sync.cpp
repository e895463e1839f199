// The 33 ms sync timer: it mirrors the parameters and what the audio thread publishes into the
// widgets, one named step per concern. Every write compares first and repaints only the widget
// that changed, so an idle window repaints nothing, and a window that cannot be seen is left alone.
// Also the status line the callbacks write to.
#include "SonvexAudioProcessorEditor.h"

#include "ui/platform/WindowVisibility.h"

#include "harmony/Presets.h"

#include <algorithm>
#include <cmath>

namespace
{
// Assigns a widget's field and repaints the widget, only when the value differs.
template <typename Widget, typename Value>
void setAndRepaint (Widget& widget, Value& field, const Value& value)
{
    if (field != value)
    {
        field = value;
        widget.repaint();
    }
}

void setSelected (OdChip& chip, bool selected)
{
    setAndRepaint (chip, chip.selected, selected);
}

void setOn (OdToggleCard& card, bool on)
{
    setAndRepaint (card, card.on, on);
}

// A 0..1 parameter into a knob; changes below the knob's resolution are not worth a repaint.
void setKnobValue (OdKnob& knob, float raw)
{
    const float value = raw < 0.0f ? 0.0f : std::min (1.0f, raw);
    if (std::abs (value - knob.value) > 0.001f)
    {
        knob.value = value;
        knob.repaint();
    }
}

// Shows a parameter's choice in its combo box, unless the box holds a pick whose change message
// has not arrived yet: the parameter still has the old choice then.
void followChoice (juce::ComboBox& combo, int& shows, int choice)
{
    if (combo.getSelectedItemIndex() != shows || shows == choice)
        return;
    combo.setSelectedItemIndex (choice, juce::dontSendNotification);
    shows = combo.getSelectedItemIndex();
}

void setAlphaOfAll (juce::OwnedArray<OdChip>& chips, float alpha)
{
    for (auto* chip : chips)
        chip->setAlpha (alpha);
}

juce::String keyName (int pitchClass, bool flats)
{
    return Presets::pitchClassName (pitchClass, flats);
}

// The short quick-scale names where a quick row exists, else the Scale parameter's choice name.
juce::String scaleName (int scale)
{
    if (scale < 0 || scale >= MusicTheory::NUM_SCALES)
        return "Unknown";

    for (const auto& row : od::scaleDefs)
        if (row.scaleIndex == scale)
            return row.name;

    return MusicTheory::getScaleName (scale);
}

// Each pitch-class name once, in note order.
juce::StringArray uniqueNoteNames (const std::vector<int>& notes, bool flats)
{
    juce::StringArray names;
    for (int note : notes)
        names.addIfNotAlreadyThere (keyName (note, flats));
    return names;
}

const juce::String noChordText = od::utf8 ("\xE2\x80\x94");   // "—"
} // namespace

void SonvexAudioProcessorEditor::timerCallback()
{
    if (! syncWindowShowing())
        return;

    syncSidebarChips();
    syncSteppersAndKnobs();
    syncCards();
    syncArpeggiatorControls();
    syncSequencerControls();
    syncModeTabs();
    syncPresetButton();
    syncKeyboardScale();
    syncReadoutKeyScale();
    syncPads();
    syncReadoutChord();
    syncNoteMasks();
    hideOnboardingAfterRestore();
    syncOnboardingChips();
    syncChordEditor();
    syncPresetsBrowser();

    if (orbitView)
        syncOrbitControls();

    expireStatus();
    syncHeader();
}

bool SonvexAudioProcessorEditor::syncWindowShowing()
{
    // Hidden, minimised or unmapped, the window animates nothing and syncs nothing; back on screen
    // it catches up in this tick and is painted whole. Asking costs round trips to the X server,
    // so every tenth tick asks (a third of a second is soon enough).
    if (--ticksUntilVisibilityCheck > 0)
        return animating;
    ticksUntilVisibilityCheck = 10;

    const bool showing = windowShowing();
    if (showing != animating)
    {
        animating = showing;
        readout.setAnimating (showing);
        orbitCanvas.setAnimating (showing);
        if (showing)
            repaint();
    }
    return showing;
}

bool SonvexAudioProcessorEditor::isWindowOnScreen() const
{
    // Without a native window (not yet placed in a host's, or in a test) nothing is painted anyway.
    auto* peer = getPeer();
    if (peer == nullptr)
        return true;
    return isShowing() && platform::isNativeWindowViewable (*peer);
}

void SonvexAudioProcessorEditor::syncSidebarChips()
{
    const int key = readIntParam (parameterValues.key);
    const int scale = readIntParam (parameterValues.scale);
    const int chordType = readIntParam (parameterValues.chordType);
    const int chordNotes = readIntParam (parameterValues.chordNotes);
    const int voicing = readIntParam (parameterValues.voicing);

    for (int i = 0; i < keyChips.size(); ++i)
        setSelected (*keyChips[i], key == i);
    for (int i = 0; i < scaleChips.size(); ++i)
        setSelected (*scaleChips[i], scale == od::scaleDefs[i].scaleIndex);
    for (int i = 0; i < chordTypeChips.size(); ++i)
        setSelected (*chordTypeChips[i], chordType == od::typeDefs[i].type && chordNotes == od::typeDefs[i].notes);
    for (int i = 0; i < voicingChips.size(); ++i)
        setSelected (*voicingChips[i], voicing == i);

    followChoice (scaleCombo, scaleComboShows, scale);
}

void SonvexAudioProcessorEditor::syncSteppersAndKnobs()
{
    setAndRepaint (inversionStepper, inversionStepper.text, juce::String (readIntParam (parameterValues.inversion)));

    const int chordOctave = readIntParam (parameterValues.chordOctave);
    setAndRepaint (octaveStepper, octaveStepper.text, (chordOctave >= 2 ? "+" : "") + juce::String (chordOctave - 1));

    setKnobValue (strumKnob, readParam (parameterValues.strumRate));
    setKnobValue (humanizeKnob, readParam (parameterValues.humanize));
}

void SonvexAudioProcessorEditor::syncCards()
{
    const bool arpOn = readSwitchParam (parameterValues.arpOn);

    setOn (snapCard, readSwitchParam (parameterValues.snapOn));
    setOn (soundCard, processorRef.previewSynthEnabled.load());
    setOn (arpCard, arpOn);
    // The latch means nothing while the arpeggiator is off, so it shows off.
    setOn (latchCard, arpOn && readSwitchParam (parameterValues.arpLatch));
    setOn (seqCard, readSwitchParam (parameterValues.seqOn));
}

void SonvexAudioProcessorEditor::syncArpeggiatorControls()
{
    const bool arpOn = readSwitchParam (parameterValues.arpOn);
    const int rate = readIntParam (parameterValues.arpRate);
    const int direction = readIntParam (parameterValues.arpPattern);
    const int octaves = readIntParam (parameterValues.arpOctaves);

    for (int i = 0; i < arpRateChips.size(); ++i)
        setSelected (*arpRateChips[i], arpOn && rate == i);
    for (int i = 0; i < arpDirectionChips.size(); ++i)
        setSelected (*arpDirectionChips[i], arpOn && direction == i);
    for (int i = 0; i < arpOctaveChips.size(); ++i)
        setSelected (*arpOctaveChips[i], arpOn && octaves == i + 1);

    arpInfoLabel.setText (arpOn ? "ON" : "tap to enable", juce::dontSendNotification);

    const float alpha = arpOn ? 1.0f : 0.45f;
    setAlphaOfAll (arpRateChips, alpha);
    setAlphaOfAll (arpDirectionChips, alpha);
    setAlphaOfAll (arpOctaveChips, alpha);
    latchCard.setAlpha (alpha);
}

void SonvexAudioProcessorEditor::syncSequencerControls()
{
    const bool seqOn = readSwitchParam (parameterValues.seqOn);
    const int rate = readIntParam (parameterValues.seqRate);

    followChoice (patternCombo, patternComboShows, readIntParam (parameterValues.seqPattern));
    for (int i = 0; i < seqRateChips.size(); ++i)
        setSelected (*seqRateChips[i], seqOn && rate == i);

    const float alpha = seqOn ? 1.0f : 0.45f;
    patternCombo.setAlpha (alpha);
    setAlphaOfAll (seqRateChips, alpha);
}

void SonvexAudioProcessorEditor::syncModeTabs()
{
    setAndRepaint (modeTabs, modeTabs.selected, orbitView ? 2 : readIntParam (parameterValues.mode));
}

void SonvexAudioProcessorEditor::syncPresetButton()
{
    // The setter compares text, size and face itself and repaints only on a change.
    presetButton.setText (processorRef.getActivePresetLabel(), 12.0f, false);
}

void SonvexAudioProcessorEditor::syncKeyboardScale()
{
    uint16_t mask = 0x0FFF;
    if (readSwitchParam (parameterValues.snapOn))
    {
        const int key = readIntParam (parameterValues.key);
        const auto& row = MusicTheory::getScaleDef (readIntParam (parameterValues.scale));
        mask = 0;
        for (int i = 0; i < row.count; ++i)
            mask = (uint16_t) (mask | (1u << MusicTheory::pitchClass (row.intervals[i] + key)));
    }
    setAndRepaint (melodyKeyboard, melodyKeyboard.scaleMask, mask);
}

juce::String SonvexAudioProcessorEditor::keyAndScaleName() const
{
    const int key = readIntParam (parameterValues.key);
    const int scale = readIntParam (parameterValues.scale);
    return keyName (key, Presets::spellWithFlats (key, scale)) + " " + scaleName (scale);
}

void SonvexAudioProcessorEditor::syncReadoutKeyScale()
{
    setAndRepaint (readout, readout.keyScale, keyAndScaleName());
}

void SonvexAudioProcessorEditor::syncPads()
{
    const int key = readIntParam (parameterValues.key);
    const bool flats = Presets::spellWithFlats (key, readIntParam (parameterValues.scale));
    const bool editable = readIntParam (parameterValues.mode) == MODE_CHORD_PRESETS;
    const auto held = processorRef.heldSlotMask.load (std::memory_order_relaxed);

    for (int i = 0; i < (int) pads.size(); ++i)
    {
        const auto info = processorRef.getPadInfo (i);
        const auto chordText = info.notes.empty() ? noChordText : info.name;
        const auto notesText = uniqueNoteNames (info.notes, flats).joinIntoString (" ");
        const auto number = "0" + juce::String (i + 1);
        const auto colour = od::PAD_COLOURS[i];
        const bool lit = ((held >> i) & 1) != 0;

        auto& pad = pads[(size_t) i];
        if (pad.number != number || pad.chordName != chordText || pad.romanLabel != info.roman
            || pad.notesText != notesText || pad.colour != colour)
        {
            pad.number = number;
            pad.chordName = chordText;
            pad.romanLabel = info.roman;
            pad.notesText = notesText;
            pad.colour = colour;
            pad.repaint();
        }
        setAndRepaint (pad, pad.lit, lit);
        setAndRepaint (pad, pad.editable, editable);

        auto& miniPad = miniPads[(size_t) i];
        if (miniPad.label != chordText || miniPad.colour != colour)
        {
            miniPad.label = chordText;
            miniPad.colour = colour;
            miniPad.repaint();
        }
        setAndRepaint (miniPad, miniPad.lit, lit);
    }
}

void SonvexAudioProcessorEditor::syncReadoutChord()
{
    // One consistent record: its notes and slot never mix two chords, and count 0 means none was
    // played yet.
    const auto chord = processorRef.readLastChord();

    std::vector<int> notes;
    for (int i = 0; i < std::min (chord.count, 12); ++i)
        if (chord.notes[i] >= 0)
            notes.push_back (chord.notes[i]);

    if (notes.empty())
        return;

    const int slot = chord.slot;
    const int mode = readIntParam (parameterValues.mode);
    const int scale = readIntParam (parameterValues.scale);

    // The key parameter is left out: a change of key shows once a chord sounds with new notes.
    juce::String readoutKey;
    readoutKey << slot << ":" << mode << ":" << scale << ":";
    for (int note : notes)
        readoutKey << note << ",";

    if (readoutKey == lastReadoutKey)
        return;
    lastReadoutKey = readoutKey;

    const int key = readIntParam (parameterValues.key);
    const bool flats = Presets::spellWithFlats (key, scale);
    const auto colour = od::PAD_COLOURS[slot >= 0 ? slot % 7 : 0];

    // The pad's name and numeral, while the pad still holds this chord: after a switch of mode or
    // scale the pad may hold another one, and the notes then name themselves.
    juce::String name, roman;
    if (slot >= 0)
    {
        const auto info = processorRef.getPadInfo (slot);
        if (MusicTheory::pitchClassMask (info.notes.data(), (int) info.notes.size())
            == MusicTheory::pitchClassMask (notes.data(), (int) notes.size()))
        {
            name = info.name;
            roman = info.roman;
        }
    }
    if (name.isEmpty())
        name = juce::String (Presets::nameChordImpl (notes, -1, flats));

    readout.chordName = name;
    readout.subtitle = roman;
    readout.noteNames = uniqueNoteNames (notes, flats);
    readout.accent = colour;
    readout.hasChord = true;

    readout.ripples.push_back ({ 8.0f, 0.9f, colour });
    if (readout.ripples.size() >= 15)
        readout.ripples.erase (readout.ripples.begin());
    readout.energy = std::min (readout.energy + 1.0f, 1.4f);
    readout.repaint();

    if (orbitCanvas.centreLabel != name || orbitCanvas.accent != colour)
    {
        orbitCanvas.centreLabel = name;
        orbitCanvas.accent = colour;
        orbitCanvas.repaint();
    }
}

void SonvexAudioProcessorEditor::syncNoteMasks()
{
    const od::NoteMask sounding { processorRef.soundingNoteMask[0].load (std::memory_order_relaxed),
                                  processorRef.soundingNoteMask[1].load (std::memory_order_relaxed) };
    setAndRepaint (melodyKeyboard, melodyKeyboard.litNotes, sounding);

    const int slot = processorRef.lastSlotIndex.load (std::memory_order_relaxed);
    const auto accent = od::PAD_COLOURS[slot >= 0 ? slot % 7 : 0];
    if (outputBars.activeNotes != sounding || outputBars.accent != accent)
    {
        outputBars.activeNotes = sounding;
        outputBars.accent = accent;
        outputBars.repaint();
    }
}

void SonvexAudioProcessorEditor::hideOnboardingAfterRestore()
{
    // A host restore marks the first run as done: the overlay goes without writing anything, so
    // the restored mode stays as the project saved it.
    if (onboarding != nullptr && onboarding->isVisible() && processorRef.onboardingSeen.load())
        onboarding->setVisible (false);
}

// The slots change under an open chord editor when a file is dropped, a preset loads or steps, the
// browser's undo swaps them or a host restores its state: the editor shows its pad's new chord.
void SonvexAudioProcessorEditor::syncChordEditor()
{
    if (chordEditor != nullptr)
        chordEditor->followSlot();
}

// The same changes move the slots away from the card the open browser shows as theirs.
void SonvexAudioProcessorEditor::syncPresetsBrowser()
{
    if (presetsModal != nullptr)
        presetsModal->followSlots();
}

void SonvexAudioProcessorEditor::syncOnboardingChips()
{
    if (onboarding == nullptr || ! onboarding->isVisible())
        return;

    const int key = readIntParam (parameterValues.key);
    const int scale = readIntParam (parameterValues.scale);
    for (int i = 0; i < onboarding->keyChips.size(); ++i)
        setSelected (*onboarding->keyChips[i], key == i);
    for (int i = 0; i < onboarding->moodChips.size(); ++i)
        setSelected (*onboarding->moodChips[i], od::scaleDefs[i].scaleIndex == scale);
}

void SonvexAudioProcessorEditor::syncOrbitControls()
{
    setOn (orbitCard, readSwitchParam (parameterValues.orbitOn));

    const int rate = readIntParam (parameterValues.orbitRate);
    for (int i = 0; i < orbitSpeedChips.size(); ++i)
        setSelected (*orbitSpeedChips[i], rate == i);

    const bool frozen = processorRef.orbitFrozen.load();
    setSelected (freezeChip, frozen);
    setAndRepaint (freezeChip, freezeChip.text, juce::String (frozen ? "RESUME" : "FREEZE"));

    const int p = orbitCanvas.selected;
    const bool armed = p >= 0 && p < Orbital::NUM_PLANETS && orbitCanvas.planets[(size_t) p].active;
    const Orbital::Planet shown = armed ? orbitCanvas.planets[(size_t) p] : Orbital::Planet {};

    planetLabel.setText (armed ? "PLANET " + juce::String (p + 1) : juce::String ("SELECT A PLANET"),
                         juce::dontSendNotification);

    for (int j = 0; j < degreeChips.size(); ++j)
        setSelected (*degreeChips[j], armed && shown.degree == j);
    for (int j = 0; j < octaveShiftChips.size(); ++j)
        setSelected (*octaveShiftChips[j], armed && shown.oct + 1 == j);
    for (int j = 0; j < velocityChips.size(); ++j)
        setSelected (*velocityChips[j], armed && std::abs (shown.vel - velValues[j]) < 0.12f);

    const float alpha = armed ? 1.0f : 0.35f;
    setAlphaOfAll (degreeChips, alpha);
    setAlphaOfAll (octaveShiftChips, alpha);
    setAlphaOfAll (velocityChips, alpha);
    removeChip.setAlpha (alpha);

    const bool anyActive = std::any_of (orbitCanvas.planets.begin(), orbitCanvas.planets.end(),
                                        [] (const Orbital::Planet& planet) { return planet.active; });
    clearChip.setAlpha (anyActive ? 1.0f : 0.35f);
}

//==================================================================================================
// The status line: one message slot, shown until its expiry, else the snap hint.

bool SonvexAudioProcessorEditor::statusShowing() const
{
    // The millisecond counter wraps every 49.7 days: compare by the signed distance to the expiry.
    return statusText.isNotEmpty() && (juce::int32) (statusExpiryMs - millisecondCounter()) > 0;
}

void SonvexAudioProcessorEditor::expireStatus()
{
    // An expired message is dropped, so that the counter coming round again never brings it back.
    if (statusText.isNotEmpty() && ! statusShowing())
        statusText.clear();
}

juce::String SonvexAudioProcessorEditor::readoutHeaderText() const
{
    if (statusShowing())
        return statusText;

    return readSwitchParam (parameterValues.snapOn) ? od::utf8 ("SNAP ON \xC2\xB7 no wrong notes")
                                                    : od::utf8 ("SNAP OFF \xC2\xB7 free play");
}

void SonvexAudioProcessorEditor::syncHeader()
{
    // Left alone in the orbit view, so the first tick back compares with what was last painted.
    if (orbitView)
        return;

    juce::String headerKey;
    headerKey << readoutHeaderText() << ":" << readIntParam (parameterValues.key) << ":"
              << readIntParam (parameterValues.scale) << (readSwitchParam (parameterValues.snapOn) ? "s" : "f");

    if (headerKey != lastHeaderKey)
    {
        lastHeaderKey = headerKey;
        repaintMainArea();
    }
}

void SonvexAudioProcessorEditor::repaintMainArea()
{
    // Right of the sidebar and below the header, in pixels.
    const auto area = juce::Rectangle<float>::leftTopRightBottom (296.0f, 56.0f, (float) DESIGN_WIDTH, (float) DESIGN_HEIGHT)
                          .transformedBy (designTransform())
                          .getSmallestIntegerContainer()
                          .getIntersection (getLocalBounds());
    if (! area.isEmpty())
        repaint (area);
}
