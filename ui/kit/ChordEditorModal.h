#pragma once

#include "OdChip.h"
#include "OdGradientButton.h"
#include "OdTextButton.h"

#include "engine/SonvexAudioProcessor.h"

#include <functional>
#include <vector>

// The overlay in which the user edits one pad's chord: a five-octave piano on which a click adds or
// removes a note, flat and sharp buttons that move the chord a semitone, four chips that rebuild it
// as a triad, seventh, sus4 or add9 chord on its lowest note, and HEAR IT. Every edit goes into the
// pad's slot at once and the panel then shows what the slot holds, so it never shows, names or
// plays a note the slot dropped. Auditions go straight to the output as direct notes and are
// released 450 ms later.
//
// The slot may change under the panel (a dropped file, a preset, the browser's undo, a host's
// restore, a key change): the panel then shows the slot's new chord, and an edit made on the chord
// it showed before is not applied, so it never writes back notes the slot no longer holds.
//
// The owner destroys the panel inside onClose; the X button and a click outside the card call it
// last.
class ChordEditorModal : public juce::Component
{
public:
    ChordEditorModal (SonvexAudioProcessor& processor, int slot);
    ~ChordEditorModal() override;

    // The quality chips' texts, in chip order.
    static constexpr const char* qualities[] { "Triads", "7ths", "Sus4", "Add9" };
    static constexpr int lowestKey = 36;    // C2
    static constexpr int highestKey = 96;   // C7
    static constexpr int numWhiteKeys = 36;
    static constexpr int releaseDelayMs = 450;

    // Takes the slot's chord again when it is no longer the one shown; true when it was not. The
    // owner calls it on every sync tick; every edit and audition asks it first.
    bool followSlot();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The piano key under a point: black keys first, so a point on one never selects the white key
    // under it; -1 when none.
    int noteAt (juce::Point<float> point) const;

    // The card's texts as painted.
    juce::String titleText() const;
    juce::String chordNameText() const;
    juce::String noteListText() const;

    std::function<void()> onClose;
    // Runs an audition's release after a delay; by default a one-shot message-thread timer. Tests
    // replace it to run the release when they choose.
    std::function<void (int delayMs, std::function<void()> release)> scheduleRelease;

    SonvexAudioProcessor& processor;
    const int slot;
    std::vector<int> notes;      // the chord as sounding notes, ascending: what the slot held when last read
    std::vector<int> sounding;   // audition notes whose note-on was queued and not yet released

    OdGradientButton hearButton;
    OdTextButton flatButton;
    OdTextButton sharpButton;
    OdTextButton closeButton;
    juce::OwnedArray<OdChip> qualityChips;

    juce::Rectangle<int> cardBounds;
    juce::Rectangle<int> pianoBounds;

private:
    void auditionPulse (const std::vector<int>& toPlay);
    void releaseSounding();
    void transpose (int delta);
    void applyQuality (int quality);
    void toggleNote (int note);
    void storeNotes (const std::vector<int>& edited);
    std::vector<int> slotNotes() const;   // ascending
    bool useFlats() const;
    juce::Colour accent() const;
    juce::Rectangle<float> keyBounds (int note) const;
    void close();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordEditorModal)
};
