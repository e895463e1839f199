// The seven chord slots: their stored form, the audio thread's copy, and the pads' queries.
#include "SonvexAudioProcessor.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace
{
using MusicTheory::pitchClass;

// The key from 48 of the degree's pitch class, which plays the degree's Live Scale chord; degrees
// wrap around the scale.
int liveTriggerOfDegree (int degree, int key, int scale) noexcept
{
    const auto& row = MusicTheory::getScaleDef (scale);
    return (key + row.intervals[((degree % row.count) + row.count) % row.count]) % 12 + 48;
}

// The root pitch class a chord name starts with (A..G with an optional # or b), -1 when none.
// A word that merely begins with a pitch letter ("Custom", "Chord") is not a chord name: after
// the root a chord name ends, or goes on with a mark, a number or one of the chord words.
int rootOfName (const std::string& name)
{
    size_t pos = 0;
    const int root = Presets::parsePitch (name, pos);
    if (root < 0 || pos >= name.size() || ! std::isalpha ((unsigned char) name[pos]))
        return root;

    for (const char* word : { "m", "dim", "aug", "sus", "add" })
        if (name.compare (pos, std::strlen (word), word) == 0)
            return root;
    return -1;
}

// The chord a played key sounds in Live Scale mode, its notes in the order they are played, named
// from its root; no notes and no name when the key plays nothing.
Presets::Chord liveChordOfKey (int note, const SonvexAudioProcessor::LiveChordParams& settings, bool flats)
{
    int notes[16];
    int degree = -1, root = -1;
    const int count = SonvexAudioProcessor::buildLiveChord (note, settings, notes, 16, degree, root);

    Presets::Chord chord;
    if (count == 0)
        return chord;

    chord.notes.assign (notes, notes + count);
    chord.name = Presets::nameChordImpl (chord.notes, pitchClass (root), flats);
    return chord;
}

void dropUnstorableNotes (std::vector<int>& notes)
{
    notes.erase (std::remove_if (notes.begin(), notes.end(),
                                 [] (int note) { return ! SonvexAudioProcessor::isStorableNote (note); }),
                 notes.end());
}
}   // namespace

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
            dropUnstorableNotes (slots[(size_t) i].notes);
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

void SonvexAudioProcessor::setSlotChordFromSounding (int slot, const std::vector<int>& soundingNotes)
{
    if (slot < 0 || slot >= Presets::NUM_SLOTS)
        return;

    const int offset = slotOffset();
    std::vector<int> stored;
    for (int note : soundingNotes)
        if (isStorableNote (note - offset))
            stored.push_back (note - offset);

    std::sort (stored.begin(), stored.end());
    stored.erase (std::unique (stored.begin(), stored.end()), stored.end());
    if (stored.size() > 12)
        stored.resize (12);

    auto& chord = slots[(size_t) slot];
    chord.name = Presets::nameChordImpl (stored, -1, false);
    chord.notes = std::move (stored);
    publishSlotRows();
    slotsCustom = true;

    // Repeated edits keep the first "Edited (...)" label rather than nesting it.
    if (! customLabel.startsWith ("Edited"))
        customLabel = "Edited (" + getActivePresetLabel() + ")";

    writeSlotsToState();
}

void SonvexAudioProcessor::stashCurrentSlots()
{
    stashedSlots.chords = slots;
    stashedSlots.label = customLabel;
    stashedSlots.custom = slotsCustom;
    stashedSlots.bankIndex = bankIndex.load();
    stashedSlots.presetIndex = presetIndex.load();
    stashedSlots.present = true;
}

bool SonvexAudioProcessor::swapSlotsWithStash()
{
    if (! stashedSlots.present)
        return false;

    const auto restored = stashedSlots;
    stashCurrentSlots();
    setSlots (restored.chords.data(), Presets::NUM_SLOTS, restored.label, restored.custom);
    bankIndex.store (restored.bankIndex);
    presetIndex.store (restored.presetIndex);
    writeSlotsToState();
    return true;
}

juce::String SonvexAudioProcessor::getActivePresetLabel() const
{
    if (readInt (params.mode) == MODE_CHORD_PRESETS)
    {
        if (slotsCustom)
            return customLabel.isNotEmpty() ? customLabel : juce::String ("Custom");

        const int bank = bankIndex.load();
        const int preset = presetIndex.load();
        const auto& banks = Presets::getFactoryBanks();

        if (bank >= 0 && bank < (int) banks.size())
        {
            const auto& presets = banks[(size_t) bank].presets;
            if (preset >= 0 && preset < (int) presets.size())
                return juce::String::fromUTF8 (presets[(size_t) preset].name.c_str());
            return "Preset";
        }

        return juce::isPositiveAndBelow (preset, userPresetNames.size()) ? userPresetNames[preset] : juce::String ("Preset");
    }

    const int key = pitchClass (readInt (params.key));
    const bool flats = Presets::spellWithFlats (key, readInt (params.scale));
    return "Live " + juce::String::fromUTF8 (Presets::pitchClassName (key, flats).c_str());
}

bool SonvexAudioProcessor::slotKeepsSoundingNote (int note) const
{
    return isMidiNote (note) && isStorableNote (note - slotOffset());
}

std::vector<int> SonvexAudioProcessor::getSlotNotes (int slot) const
{
    std::vector<int> notes;
    if (slot < 0 || slot >= Presets::NUM_SLOTS)
        return notes;

    const int offset = slotOffset();
    for (int note : slots[(size_t) slot].notes)
        if (isMidiNote (note + offset))
            notes.push_back (note + offset);
    return notes;
}

Presets::Chord SonvexAudioProcessor::makeLiveChordForDegree (int degree) const
{
    const auto live = readLiveChordParams();
    auto chord = liveChordOfKey (liveTriggerOfDegree (degree, live.key, live.scale), live,
                                 Presets::spellWithFlats (live.key, live.scale));
    std::sort (chord.notes.begin(), chord.notes.end());
    return chord;
}

Presets::Chord SonvexAudioProcessor::makeScaleChordForSlot (int slot) const
{
    // Stored relative to C: with key C and chord octave 1 the pads sound as built.
    auto settings = readLiveChordParams();
    const auto& row = MusicTheory::getScaleDef (settings.scale);   // major for a scale outside the table
    const int degree = slot % row.count;
    const int octave = slot / row.count;

    settings.key = 0;
    settings.chordOctave = 0;
    return liveChordOfKey (48 + 12 * octave + row.intervals[degree], settings, false);
}

int SonvexAudioProcessor::getPadTriggerNote (int pad) const
{
    // The white keys C..B from 48, which the engine maps back to the slots.
    static constexpr int presetTriggers[Presets::NUM_SLOTS] = { 48, 50, 52, 53, 55, 57, 59 };

    if (readInt (params.mode) == MODE_CHORD_PRESETS)
        return presetTriggers[std::clamp (pad, 0, Presets::NUM_SLOTS - 1)];

    return liveTriggerOfDegree (pad, std::clamp (readInt (params.key), 0, 11), readInt (params.scale));
}

SonvexAudioProcessor::PadInfo SonvexAudioProcessor::getPadInfo (int pad) const
{
    PadInfo info;
    if (pad < 0 || pad >= Presets::NUM_SLOTS)
        return info;

    const int key = std::clamp (readInt (params.key), 0, 11);
    std::string name;
    int root = -1;

    if (readInt (params.mode) == MODE_CHORD_PRESETS)
    {
        const auto sounding = getSlotNotes (pad);
        if (sounding.empty())
            return info;

        info.notes = sounding;
        std::sort (info.notes.begin(), info.notes.end());

        const bool flats = Presets::spellWithFlats (key, readInt (params.scale));
        const auto& slot = slots[(size_t) pad];
        const int storedRoot = rootOfName (slot.name);
        const bool rootIsPlayed = storedRoot >= 0
                                  && std::any_of (slot.notes.begin(), slot.notes.end(),
                                                  [storedRoot] (int n) { return pitchClass (n) == storedRoot; });

        // A stored name whose root is among the notes keeps its spelling, moved to the key;
        // anything else ("Custom", no name, a root not played) is named afresh from the notes.
        if (rootIsPlayed)
        {
            name = Presets::transposeChordName (slot.name, slotShift (key), flats);
            root = pitchClass (storedRoot + slotShift (key));
        }
        else
        {
            name = Presets::nameChordImpl (sounding, -1, flats);
            root = rootOfName (name);
        }
    }
    else
    {
        auto chord = makeLiveChordForDegree (pad);
        if (chord.notes.empty())
            return info;

        info.notes = std::move (chord.notes);
        name = chord.name;
        root = rootOfName (name);
    }

    info.name = juce::String::fromUTF8 (name.c_str());
    info.roman = juce::String::fromUTF8 (Presets::romanNumeral (root, key, info.notes).c_str());
    return info;
}
