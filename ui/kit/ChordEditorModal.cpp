/*
 * Turns clicks on the card into chord edits, auditions and repaints, with the processor's slot as
 * the source of truth. The three edits take one path: followSlot() first, then a changed copy of
 * notes, then storeNotes(), which writes the copy and reads back what was kept, then an audition
 * and a repaint. So notes is replaced by a fresh read of the slot and is never altered in place.
 * Auditions run beside this through sounding, which lists the note-ons still owed a note-off.
 * Painting and hit testing share keyBounds(), so a click lands on the key that is drawn there.
 */
#include "ChordEditorModal.h"

#include "Theme.h"

#include "harmony/Presets.h"

#include <algorithm>

namespace
{
constexpr float auditionVelocity = 0.75f;

using MusicTheory::isBlackKey;

// White keys from the piano's lowest key up to, not including, note.
int whiteKeysBelow (int note) noexcept
{
    // For a white key this is its index from the left: 60 gives 14. For a black key it is the
    // index of the white key after it: 61 and 62 both give 15, which keyBounds() relies on to
    // place black keys.
    int count = 0;
    for (int n = ChordEditorModal::lowestKey; n < note; ++n)
        if (! isBlackKey (n))
            ++count;
    return count;
}

bool holds (const std::vector<int>& notes, int note)
{
    return std::find (notes.begin(), notes.end(), note) != notes.end();
}

// Intervals above the root of each quality chip; m lowers the third and seventh of a minor chord.
std::vector<int> qualityIntervals (int quality, int m)
{
    // The case numbers are positions in the qualities array, so the two must be reordered
    // together. With m = 1 a triad is 0, 3, 7 and a seventh 0, 3, 7, 10; with m = 0 they are 0, 4,
    // 7 and 0, 4, 7, 11. Sus4 has no third, so m does not affect it. The 14 is the ninth, an
    // octave plus a whole tone.
    switch (quality)
    {
        case 0: return { 0, 4 - m, 7 };
        case 1: return { 0, 4 - m, 7, 11 - m };
        case 2: return { 0, 5, 7 };
        default: return { 0, 4 - m, 7, 14 };
    }
}

// A minor third above the root and no major third; the first major third found settles it.
bool isMinorOnRoot (const std::vector<int>& notes, int root)
{
    // A chord without any third counts as major. A major third also wins over a minor one wherever
    // it stands: 60, 63, 76 is not minor, because 76 lies 16 semitones up, which folds to 4.
    bool minor = false;
    for (int note : notes)
    {
        const int interval = MusicTheory::pitchClass (note - root);
        if (interval == 4)
            return false;
        if (interval == 3)
            minor = true;
    }
    return minor;
}

juce::String nameOf (int note, bool flats)
{
    // The integer division puts middle C, note 60, in octave 4 (60 / 12 - 1), which matches the C
    // labels that paint() draws.
    return juce::String (Presets::pitchClassName (note, flats)) + juce::String (note / 12 - 1);
}
}   // namespace

// The processor is held by reference and used again in the destructor, so it has to outlive the
// panel. The default release timer is set here and can be replaced before the first audition.
ChordEditorModal::ChordEditorModal (SonvexAudioProcessor& p, int slotIndex)
    : scheduleRelease ([] (int delayMs, std::function<void()> release) { juce::Timer::callAfterDelay (delayMs, std::move (release)); }),
      processor (p),
      slot (slotIndex)
{
    hearButton.text = "HEAR IT";
    hearButton.fontSize = 13.0f;
    hearButton.onClick = [this] {
        followSlot();
        auditionPulse (notes);
    };
    addAndMakeVisible (hearButton);

    flatButton.setText ("b", 16.0f, false);
    flatButton.onClick = [this] { transpose (-1); };
    sharpButton.setText ("#", 16.0f, false);
    sharpButton.onClick = [this] { transpose (+1); };
    closeButton.setText ("X", 12.0f, true);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (flatButton);
    addAndMakeVisible (sharpButton);
    addAndMakeVisible (closeButton);

    for (int i = 0; i < (int) std::size (qualities); ++i)
    {
        auto* chip = qualityChips.add (new OdChip());
        chip->setup (qualities[i], accent());
        // The chip's index is captured by value, as i is gone by the time of a click, and becomes
        // the quality number for qualityIntervals().
        chip->onClick = [this, i] { applyQuality (i); };
        addAndMakeVisible (chip);
    }

    notes = slotNotes();
}

ChordEditorModal::~ChordEditorModal()
{
    // A release still waiting in the timer finds its SafePointer null once the panel is gone and
    // does nothing, so notes still sounding must be released here or they would hang.
    releaseSounding();
}

//==================================================================================================
// Edits

void ChordEditorModal::mouseDown (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    if (! cardBounds.contains (pos))
    {
        // Nothing may follow close() but the return, since the panel may no longer exist.
        close();
        return;
    }

    if (pianoBounds.contains (pos))
    {
        const int note = noteAt (e.position);
        if (note >= 0)
            toggleNote (note);
    }
}

bool ChordEditorModal::followSlot()
{
    auto held = slotNotes();
    // Both lists are in ascending order, so this compares the chords themselves and not the order
    // in which the slot stores them.
    if (held == notes)
        return false;

    notes = std::move (held);
    repaint();
    return true;
}

std::vector<int> ChordEditorModal::slotNotes() const
{
    auto held = processor.getSlotNotes (slot);
    // The order matters beyond display: followSlot() compares whole lists, and applyQuality()
    // takes the first note as the root.
    std::sort (held.begin(), held.end());
    return held;
}

void ChordEditorModal::toggleNote (int note)
{
    if (followSlot())
        return;

    // Works on a copy, because storeNotes() replaces notes with what the slot kept. The new note
    // can go at the end, as the list is sorted when it is read back.
    auto edited = notes;
    const auto found = std::find (edited.begin(), edited.end(), note);
    // Settled before the list changes: push_back may invalidate the iterator, and the answer is
    // needed again after the store.
    const bool adding = found == edited.end();

    if (adding)
        edited.push_back (note);
    else
        edited.erase (found);

    storeNotes (edited);

    // A removal sounds nothing, and neither does a note the slot did not keep.
    if (adding && holds (notes, note))
        auditionPulse ({ note });
    repaint();
}

void ChordEditorModal::transpose (int delta)
{
    if (followSlot())
        return;

    // A move that would cost the slot a note is refused whole.
    for (int note : notes)
        if (! processor.slotKeepsSoundingNote (note + delta))
            return;

    // All notes move by the same step, so the chord keeps its shape: 60, 64, 67 with delta -1
    // becomes 59, 63, 66.
    auto moved = notes;
    for (auto& note : moved)
        note += delta;

    storeNotes (moved);
    auditionPulse (notes);
    repaint();
}

void ChordEditorModal::applyQuality (int quality)
{
    // The empty check also guards front() below, which is undefined on an empty vector.
    if (followSlot() || notes.empty())
        return;

    // The lowest note serves as the root even when the chord is an inversion, and the old voicing
    // and extra notes are replaced. Major or minor is read from the current notes each time, so a
    // minor chord turned into a sus4, which has no third, comes back as major when Triads is
    // clicked.
    const int root = notes.front();
    const int m = isMinorOnRoot (notes, root) ? 1 : 0;

    // Notes above 127, the top of the MIDI range, are left out. An add9 on 120 would be 120, 124,
    // 127, 134 and is stored without the 134.
    std::vector<int> rebuilt;
    for (int interval : qualityIntervals (quality, m))
        if (root + interval <= 127)
            rebuilt.push_back (root + interval);

    storeNotes (rebuilt);
    auditionPulse (notes);
    repaint();
}

// The slot may drop notes (out of range once moved to the key of C, repeats, past its twelfth):
// the panel takes back what it kept.
void ChordEditorModal::storeNotes (const std::vector<int>& edited)
{
    // The write must come before the read. Callers then audition notes and not the list they
    // passed in, so what is heard is what the slot holds.
    processor.setSlotChordFromSounding (slot, edited);
    notes = slotNotes();
}

void ChordEditorModal::close()
{
    // The owner may destroy the panel inside onClose: call a copy, and touch nothing after it.
    if (auto callback = onClose)
        callback();
}

//==================================================================================================
// Audition

void ChordEditorModal::auditionPulse (const std::vector<int>& toPlay)
{
    // The running audition goes first.
    releaseSounding();

    // Only accepted note-ons are remembered, so no note-off is sent for a note that never started.
    std::vector<int> started;
    for (int note : toPlay)
        if (processor.injectDirectNoteOn (note, auditionVelocity))
            started.push_back (note);
    // With the default timer, a pulse at 0 ms and another at 300 ms both end at 450 ms, when the
    // first release runs; the second release, at 750 ms, then finds nothing to do. If
    // scheduleRelease is empty, notes sound until the next pulse or the destructor.
    sounding = std::move (started);

    // A later pulse is cut short by this release: it takes whatever sounds when it runs.
    if (scheduleRelease)
        scheduleRelease (releaseDelayMs, [panel = juce::Component::SafePointer<ChordEditorModal> (this)] {
            if (panel != nullptr)
                panel->releaseSounding();
        });
}

void ChordEditorModal::releaseSounding()
{
    // Clearing the list after the note-offs makes repeated calls harmless, which matters as the
    // timer, a new pulse and the destructor can each get here.
    for (int note : sounding)
        processor.injectDirectNoteOff (note);
    sounding.clear();
}

//==================================================================================================
// Layout and piano geometry

void ChordEditorModal::resized()
{
    // The card has a fixed size and is centred; all other positions are offsets from its corner,
    // with a 22 px margin at the sides.
    cardBounds = { (getWidth() - 540) / 2, (getHeight() - 500) / 2, 540, 500 };
    const int x = cardBounds.getX();
    const int y = cardBounds.getY();
    const int w = cardBounds.getWidth();

    closeButton.setBounds (x + 492, y + 18, 28, 28);
    hearButton.setBounds (x + 22, y + 148, w - 162, 46);
    flatButton.setBounds (x + w - 132, y + 148, 52, 46);
    sharpButton.setBounds (x + w - 74, y + 148, 52, 46);

    // The 62 is two margins of 22 plus three gaps of 6. For a width of 540 this gives 478 / 4 =
    // 119 in whole pixels, so the row ends 2 px short of the right margin.
    const int chipWidth = (w - 62) / 4;
    for (int i = 0; i < qualityChips.size(); ++i)
        qualityChips[i]->setBounds (x + 22 + i * (chipWidth + 6), y + 238, chipWidth, 32);

    pianoBounds = { x + 22, y + 322, w - 44, 150 };
}

juce::Rectangle<float> ChordEditorModal::keyBounds (int note) const
{
    const auto piano = pianoBounds.toFloat();
    // At the card's width the piano is 496 px wide, so a white key takes about 13.8 px. Note 37
    // then spans roughly 9.5 to 18.1 px from the piano's left edge, across the border of the first
    // two white keys.
    const float w = piano.getWidth() / (float) numWhiteKeys;
    const float x = piano.getX() + (float) whiteKeysBelow (note) * w;

    // A black key sits centred on the left edge of the white key after it.
    if (isBlackKey (note))
        return { x - 0.31f * w, piano.getY(), 0.62f * w, 0.6f * piano.getHeight() };
    return { x, piano.getY(), w, piano.getHeight() };
}

int ChordEditorModal::noteAt (juce::Point<float> point) const
{
    // Both end keys are Cs, so the search for black keys can leave them out.
    for (int note = lowestKey + 1; note < highestKey; ++note)
        if (isBlackKey (note) && keyBounds (note).contains (point))
            return note;

    for (int note = lowestKey; note <= highestKey; ++note)
        if (! isBlackKey (note) && keyBounds (note).contains (point))
            return note;

    return -1;
}

//==================================================================================================
// Painting

bool ChordEditorModal::useFlats() const
{
    // Read afresh on each call, so a change of key or scale shows in the note names at the next
    // paint.
    const int key = (int) processor.parameterTree.getRawParameterValue (ParamIDs::key)->load();
    const int scale = (int) processor.parameterTree.getRawParameterValue (ParamIDs::scale)->load();
    return Presets::spellWithFlats (key, scale);
}

juce::Colour ChordEditorModal::accent() const
{
    return od::padColour (slot);
}

juce::String ChordEditorModal::titleText() const
{
    // Slots count from zero, so slot 0 reads as pad 01.
    return "EDITING PAD 0" + juce::String (slot + 1);
}

juce::String ChordEditorModal::chordNameText() const
{
    return juce::String (Presets::nameChordImpl (notes, -1, useFlats()));
}

juce::String ChordEditorModal::noteListText() const
{
    const bool flats = useFlats();
    juce::StringArray names;
    for (int note : notes)
        names.add (nameOf (note, flats));
    return names.joinIntoString (od::utf8 ("  ·  "));
}

void ChordEditorModal::paint (juce::Graphics& g)
{
    od::drawPanelCard (g, cardBounds, juce::Colour (0xbd0f070e), od::ink (0x1a));

    const int x = cardBounds.getX();
    const int y = cardBounds.getY();
    const int w = cardBounds.getWidth();

    g.setColour (juce::Colour (0xff9a8b96));
    g.setFont (od::mono (10.0f).withExtraKerningFactor (0.2f));
    g.drawText (titleText(), x + 22, y + 22, 300, 14, juce::Justification::centredLeft, true);

    g.setColour (juce::Colours::white);
    g.setFont (od::grotesk (38.0f, true));
    g.drawText (chordNameText(), x + 22, y + 46, w - 44, 46, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xffa1929d));
    g.setFont (od::mono (12.0f));
    g.drawText (noteListText(), x + 22, y + 100, w - 44, 18, juce::Justification::centredLeft, true);

    g.setColour (od::headingGrey);
    g.setFont (od::mono (10.0f).withExtraKerningFactor (0.16f));
    g.drawText ("SWAP CHORD QUALITY", x + 22, y + 216, 300, 14, juce::Justification::centredLeft, true);
    g.drawText ("NOTES: click to add or remove", x + 22, y + 300, 400, 14, juce::Justification::centredLeft, true);

    const auto c = accent();
    const auto piano = pianoBounds.toFloat();

    // White keys are drawn in a first pass so that the black keys, in the second, cover their
    // edges. Chord notes outside lowestKey to highestKey have no key to light and appear just in
    // the note list and the chord name.
    for (int note = lowestKey; note <= highestKey; ++note)
    {
        if (isBlackKey (note))
            continue;

        const auto key = keyBounds (note);
        const bool inChord = holds (notes, note);
        g.setColour (inChord ? c : juce::Colour (0xff2a2b38));
        g.fillRoundedRectangle (key.reduced (0.6f), 2.5f);

        // Each C carries its octave in the bottom quarter of the key, clear of the black keys,
        // which end at 60 percent of the height.
        if (note % 12 == 0)
        {
            const juce::Rectangle<float> label (key.getX(), piano.getY() + 0.75f * piano.getHeight(), key.getWidth(),
                                                0.25f * piano.getHeight());
            g.setColour (inChord ? juce::Colour (0x80000000) : juce::Colour (0xff6e5f6b));
            g.setFont (od::mono (7.5f));
            g.drawText ("C" + juce::String (note / 12 - 1), label.toNearestInt(), juce::Justification::centred, true);
        }
    }

    for (int note = lowestKey + 1; note < highestKey; ++note)
    {
        if (! isBlackKey (note))
            continue;

        const auto key = keyBounds (note).reduced (0.6f);
        g.setColour (holds (notes, note) ? c : juce::Colour (0xff101018));
        g.fillRoundedRectangle (key, 2.0f);
        g.setColour (juce::Colour (0x99000000));
        g.drawRoundedRectangle (key, 2.0f, 0.8f);
    }
}
