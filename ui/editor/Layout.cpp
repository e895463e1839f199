// Where every child sits in the 1000 x 772 design space, in the normal and the orbit view, and the
// saved window width. Bounds never depend on the window size: only the shared scale changes.
#include "SonvexAudioProcessorEditor.h"

namespace
{
// Chips first..first + count - 1 of a list in a row: chip i at (x + step * (i - first), y).
void placeRow (juce::OwnedArray<OdChip>& chips, int first, int count, int x, int step, int y, int w, int h)
{
    for (int i = 0; i < count; ++i)
        chips[first + i]->setBounds (x + step * i, y, w, h);
}

void placeRow (juce::OwnedArray<OdChip>& chips, int x, int step, int y, int w, int h)
{
    placeRow (chips, 0, chips.size(), x, step, y, w, h);
}

// A row of the orbit view filled from both ends: each slot is cut off the row (or whatever is left
// of it) and its widget centred in it.
class RowCarver
{
public:
    explicit RowCarver (juce::Rectangle<int> rowToFill) : row (rowToFill) {}

    void placeLeft (juce::Component& widget, int slotWidth, int w, int h)
    {
        place (widget, row.removeFromLeft (slotWidth), w, h);
    }

    void placeRight (juce::Component& widget, int slotWidth, int w, int h)
    {
        place (widget, row.removeFromRight (slotWidth), w, h);
    }

    void gapLeft (int width) { row.removeFromLeft (width); }
    void gapRight (int width) { row.removeFromRight (width); }

private:
    void place (juce::Component& widget, juce::Rectangle<int> slot, int w, int h) const
    {
        widget.setBounds (slot.getX() + (slot.getWidth() - w) / 2, row.getY() + (row.getHeight() - h) / 2, w, h);
    }

    juce::Rectangle<int> row;
};
} // namespace

void SonvexAudioProcessorEditor::resized()
{
    applyScaleToChildren();

    // Every size is stored (the processor writes only a change), so the host reopens the window
    // as the player left it: the width the design is drawn at, which is the window's own width
    // when the window has the design's shape.
    if (widthPersistEnabled)
        processorRef.setSavedEditorWidth (juce::roundToInt (DESIGN_WIDTH * scaleFactor()));

    sidebar.setBounds (0, 56, 296, 716);
    modeTabs.setBounds (718, 12, 190, 32);

    if (orbitView)
        layoutOrbitView();
    else
        layoutNormalView();

    for (auto* overlay : std::initializer_list<juce::Component*> { onboarding.get(), presetsModal.get(), chordEditor.get() })
        if (overlay != nullptr)
            overlay->setBounds (0, 0, DESIGN_WIDTH, DESIGN_HEIGHT);
}

void SonvexAudioProcessorEditor::layoutNormalView()
{
    readout.setBounds (312, 72, 672, 172);
    presetButton.setBounds (312, 257, 172, 34);
    prevPresetButton.setBounds (492, 257, 34, 34);
    nextPresetButton.setBounds (530, 257, 34, 34);
    dragChip.setBounds (856, 257, 128, 34);
    takeChip.setBounds (720, 257, 128, 34);

    for (int i = 0; i < (int) pads.size(); ++i)
        pads[(size_t) i].setBounds (312 + 97 * i, 304, 88, 150);

    outputBars.setBounds (312, 716, 672, 40);
    melodyKeyboard.setBounds (325, 500, 646, 192);
}

void SonvexAudioProcessorEditor::layoutOrbitView()
{
    orbitCard.setBounds (312, 72, 206, 46);

    RowCarver top ({ 528, 72, 456, 46 });
    for (auto* chip : orbitSpeedChips)
    {
        top.placeLeft (*chip, 52, 52, 32);
        top.gapLeft (4);
    }
    top.placeRight (addPlanetChip, 104, 104, 32);
    top.gapRight (6);
    top.placeRight (clearChip, 64, 64, 32);
    top.gapRight (6);
    top.placeRight (freezeChip, 86, 86, 32);

    outputBars.setBounds (312, 716, 672, 40);
    planetLabel.setBounds (312, 682, 86, 14);

    RowCarver bottom ({ 398, 672, 586, 34 });
    for (auto* chip : degreeChips)
    {
        bottom.placeLeft (*chip, 30, 30, 30);
        bottom.gapLeft (3);
    }
    bottom.gapLeft (7);
    for (auto* chip : octaveShiftChips)
    {
        bottom.placeLeft (*chip, 38, 38, 30);
        bottom.gapLeft (3);
    }
    bottom.gapLeft (7);
    for (auto* chip : velocityChips)
    {
        bottom.placeLeft (*chip, 40, 40, 30);
        bottom.gapLeft (3);
    }
    bottom.placeRight (removeChip, 74, 74, 30);

    for (int i = 0; i < (int) miniPads.size(); ++i)
        miniPads[(size_t) i].setBounds (312 + 96 * i, 622, 90, 40);

    orbitCanvas.setBounds (312, 128, 672, 484);
}

void SonvexAudioProcessorEditor::layoutSidebar()
{
    sectionLabel (keySection).setBounds (16, 16, 264, 14);
    placeRow (keyChips, 0, 6, 16, 44, 36, 39, 32);
    placeRow (keyChips, 6, 6, 16, 44, 73, 39, 32);

    sectionLabel (scaleSection).setBounds (16, 121, 264, 14);
    placeRow (scaleChips, 0, 4, 16, 67, 141, 62, 32);
    placeRow (scaleChips, 4, 3, 16, 89, 178, 84, 32);
    scaleCombo.setBounds (16, 215, 264, 28);

    sectionLabel (chordTypeSection).setBounds (16, 254, 264, 14);
    placeRow (chordTypeChips, 16, 67, 274, 62, 32);

    sectionLabel (voicingSection).setBounds (16, 317, 264, 14);
    placeRow (voicingChips, 16, 89, 337, 84, 32);

    sectionLabel (inversionSection).setBounds (16, 382, 127, 12);
    sectionLabel (octaveSection).setBounds (153, 382, 127, 12);
    inversionStepper.setBounds (16, 400, 127, 34);
    octaveStepper.setBounds (153, 400, 127, 34);

    strumKnob.setBounds (16, 449, 132, 102);
    humanizeKnob.setBounds (148, 449, 132, 102);

    snapCard.setBounds (16, 565, 264, 46);
    soundCard.setBounds (16, 620, 264, 46);
    arpCard.setBounds (16, 675, 264, 46);

    sectionLabel (arpRateSection).setBounds (16, 736, 120, 14);
    arpInfoLabel.setBounds (136, 736, 144, 14);
    placeRow (arpRateChips, 16, 67, 756, 62, 32);

    sectionLabel (directionSection).setBounds (16, 800, 264, 14);
    placeRow (arpDirectionChips, 16, 67, 820, 62, 32);

    sectionLabel (octavesSection).setBounds (16, 864, 264, 14);
    placeRow (arpOctaveChips, 16, 89, 884, 84, 32);

    latchCard.setBounds (16, 926, 264, 42);
    seqCard.setBounds (16, 983, 264, 46);

    sectionLabel (patternSection).setBounds (16, 1038, 264, 14);
    patternCombo.setBounds (16, 1058, 264, 28);

    sectionLabel (rateSection).setBounds (16, 1095, 264, 14);
    placeRow (seqRateChips, 16, 134, 1115, 129, 32);
}
