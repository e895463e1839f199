// The seven chord slots: their stored form, the audio thread's copy, and the pads' queries.
#include "SonvexAudioProcessor.h"

#include <algorithm>

int SonvexAudioProcessor::slotOffset (int key, int chordOctave) noexcept
{
    return key + (key < 7 ? 12 : 0) + 12 * chordOctave - 24;
}

int SonvexAudioProcessor::slotShift (int key) noexcept
{
    return key <= 6 ? key : key - 12;
}

int SonvexAudioProcessor::slotOffset() const
{
    return slotOffset (readInt (params.key), readInt (params.chordOctave));
}

void SonvexAudioProcessor::setSlots (const Presets::Chord* chords, int count, const juce::String& label, bool custom)
{
    for (int i = 0; i < Presets::NUM_SLOTS; ++i)
    {
        if (i < count)
        {
            if (chords != slots.data())
                slots[(size_t) i] = chords[i];
        }
        else
        {
            slots[(size_t) i] = {};
        }
    }

    publishSlotRows();
    customLabel = label;
    slotsCustom = custom;
}

void SonvexAudioProcessor::publishSlotRows()
{
    auto& rows = slotRows.back();
    for (int i = 0; i < Presets::NUM_SLOTS; ++i)
    {
        const auto& notes = slots[(size_t) i].notes;
        const int n = std::min ((int) notes.size(), 12);
        for (int j = 0; j < 12; ++j)
            rows.slotNotesRt[i][j] = j < n ? notes[(size_t) j] : 0;
        rows.slotNoteCountRt[i] = n;
    }
    slotRows.publish();
}

void SonvexAudioProcessor::setSlotChordFromSounding (int, const std::vector<int>&) {}
void SonvexAudioProcessor::stashCurrentSlots() {}
juce::String SonvexAudioProcessor::getActivePresetLabel() const { return {}; }
std::vector<int> SonvexAudioProcessor::getSlotNotes (int) const { return {}; }
Presets::Chord SonvexAudioProcessor::makeLiveChordForDegree (int) const { return {}; }
int SonvexAudioProcessor::getPadTriggerNote (int) const { return 48; }
SonvexAudioProcessor::PadInfo SonvexAudioProcessor::getPadInfo (int) const { return {}; }
