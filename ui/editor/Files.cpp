// MIDI files in both directions: a file dropped on the window fills the pads, and the progression,
// a pad's chord or the recorded take is made into a file when it is dragged out. The window's own
// drags never come back in as drops, and a dragged file that no program took is removed again.
#include "SonvexAudioProcessorEditor.h"

#include "harmony/MidiIO.h"

#include <algorithm>
#include <array>

namespace
{
bool isMidiFileName (const juce::String& path)
{
    return path.endsWithIgnoreCase (".mid") || path.endsWithIgnoreCase (".midi");
}

// The take as one track at the export resolution. Notes still sounding at the end are closed one
// quarter note after the last event, so no note of the file hangs.
juce::MidiMessageSequence takeTrack (const SonvexAudioProcessor::TakeEvent* events, int count)
{
    constexpr double ticksPerBeat = MidiIO::exportTicksPerQuarter;

    juce::MidiMessageSequence track;
    std::array<bool, 128> sounding {};
    double lastTick = 0.0;

    for (int i = 0; i < count; ++i)
    {
        const auto& event = events[i];
        const double tick = event.beats * ticksPerBeat;
        const int note = event.note & 0x7f;

        if (event.isNoteOn != 0)
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) std::min<int> (event.velocity, 127)), tick);
        else
            track.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), tick);

        sounding[(size_t) note] = event.isNoteOn != 0;
        lastTick = std::max (lastTick, tick);
    }

    const double end = lastTick + ticksPerBeat;
    for (int note = 0; note < 128; ++note)
        if (sounding[(size_t) note])
            track.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), end);

    return track;   // addEvent keeps the events in time order
}

// Writes the chords one bar each into a fresh file; an empty file when anything fails (the writer
// leaves no partial file behind).
juce::File exportChords (const std::array<Presets::Chord, Presets::NUM_SLOTS>& chords, double bpm,
                         const juce::String& subFolder, const juce::String& baseName)
{
    const auto file = SonvexAudioProcessor::makeUniqueExportFile (subFolder, baseName);
    return MidiIO::exportProgressionToFile (chords, bpm, file) ? file : juce::File();
}
} // namespace

//==================================================================================================
// Dropped files

bool SonvexAudioProcessorEditor::isOwnDragOut (const juce::StringArray& files) const
{
    return std::any_of (dragsOut.begin(), dragsOut.end(),
                        [&files] (const DragOut& drag) { return files.contains (drag.file.getFullPathName()); });
}

// The window's own drags are of interest too (though never shown as a drop): their drop tells the
// window that no other program took the file.
bool SonvexAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (isMidiFileName (path))
            return true;
    return false;
}

void SonvexAudioProcessorEditor::fileDragEnter (const juce::StringArray& files, int, int)
{
    if (isOwnDragOut (files))
        return;

    dropHover = true;
    repaint();
}

void SonvexAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    dropHover = false;
    repaint();
}

void SonvexAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    dropHover = false;
    repaint();

    // The window's own drag let go over the window: nothing is imported, and its file is not kept.
    for (auto& drag : dragsOut)
    {
        if (files.contains (drag.file.getFullPathName()))
        {
            drag.droppedHere = true;
            return;
        }
    }

    juce::File midiFile;
    for (const auto& path : files)
    {
        if (isMidiFileName (path))
        {
            midiFile = juce::File (path);
            break;
        }
    }
    if (midiFile == juce::File())
        return;

    const auto fileName = midiFile.getFileName().toUpperCase();
    const auto imported = MidiIO::importChordsFromFile (midiFile);
    if (imported.empty())
    {
        showStatus ("NO CHORDS FOUND IN " + fileName, dropStatusMs);
        return;
    }

    // The preset browser's undo brings the old slots back.
    processorRef.stashCurrentSlots();

    // The file's chords sound as they are written: stored relative to C, they are moved back by
    // the key and octave the pads add. setSlots leaves out a note that cannot be stored.
    const int offset = processorRef.slotOffset();
    const int shift = SonvexAudioProcessor::slotShift (readIntParam (parameterValues.key));

    std::array<Presets::Chord, Presets::NUM_SLOTS> chords;
    for (size_t i = 0; i < imported.size() && i < chords.size(); ++i)
    {
        for (int note : imported[i].notes)
            chords[i].notes.push_back (note - offset);
        chords[i].name = Presets::transposeChordName (imported[i].name, -shift, false);
    }

    processorRef.setSlots (chords.data(), Presets::NUM_SLOTS, midiFile.getFileNameWithoutExtension(), true);
    processorRef.writeSlotsToState();

    // A one-off switch, as a preset card makes it: no change gesture.
    setNormalisedWithoutGesture (ParamIDs::mode, 1.0f);

    // A file dropped on the first-run overlay ends the first run: its chords stay on the pads, in
    // Chord Presets, where the overlay's start would have switched to Live Scale.
    if (onboarding != nullptr && onboarding->isVisible())
    {
        processorRef.markOnboardingSeen();
        onboarding->setVisible (false);
    }

    showStatus ("BRASKED FROM: " + fileName, dropStatusMs);
}

//==================================================================================================
// Files dragged out

juce::File SonvexAudioProcessorEditor::makeProgressionFile()
{
    std::array<Presets::Chord, Presets::NUM_SLOTS> chords;
    const bool presets = readIntParam (parameterValues.mode) == MODE_CHORD_PRESETS;
    for (int i = 0; i < Presets::NUM_SLOTS; ++i)
        chords[(size_t) i] = presets ? Presets::Chord { processorRef.slots[(size_t) i].name, processorRef.getSlotNotes (i) }
                                     : processorRef.makeLiveChordForDegree (i);

    return exportChords (chords, processorRef.engineBpm.load(), "Progressions", processorRef.getActivePresetLabel());
}

juce::File SonvexAudioProcessorEditor::makePadChordFile (int pad)
{
    const auto info = processorRef.getPadInfo (pad);
    if (info.notes.empty() || ! juce::isPositiveAndBelow (pad, Presets::NUM_SLOTS))
        return {};

    // The chord alone fills bar 1.
    std::array<Presets::Chord, Presets::NUM_SLOTS> chords;
    if (readIntParam (parameterValues.mode) == MODE_CHORD_PRESETS)
        chords[0].notes = processorRef.getSlotNotes (pad);
    else
        chords[0] = processorRef.makeLiveChordForDegree (pad);
    if (chords[0].notes.empty())
        return {};

    return exportChords (chords, processorRef.engineBpm.load(), "Chords", info.name.isNotEmpty() ? info.name : "Chord");
}

juce::File SonvexAudioProcessorEditor::makeTakeFile()
{
    // Only a stopped take is read: while recording the audio thread appends to it.
    if (processorRef.takeRecording.load())
    {
        showStatus ("STILL RECORDING: CLICK THE CHIP TO STOP FIRST", takeStatusMs);
        return {};
    }

    const int count = std::min (processorRef.takeEventCount.load (std::memory_order_acquire),
                                SonvexAudioProcessor::TAKE_CAPACITY);
    if (count <= 0)
    {
        showStatus ("NOTHING RECORDED YET: CLICK REC TAKE FIRST", takeStatusMs);
        return {};
    }

    // A file that could not be written whole is already gone again: it is never handed to the host.
    const auto file = SonvexAudioProcessor::makeUniqueExportFile ("Takes", "Take");
    if (! MidiIO::writeTrackToFile (takeTrack (processorRef.getTakeEvents(), count), processorRef.engineBpm.load(), file))
    {
        showStatus ("COULD NOT WRITE THE TAKE FILE", takeStatusMs);
        return {};
    }

    return file;
}

bool SonvexAudioProcessorEditor::dragOut (const juce::File& file, juce::Component& source, platform::DragOutEnded onEnd)
{
    dragsOut.push_back ({ file });

    // The end may come after the window is gone: the file is then judged by the platform's word alone.
    juce::Component::SafePointer<SonvexAudioProcessorEditor> self (this);
    const bool started = fileDragOut (file, source, [self, file, onEnd] (platform::DragOutEnd end) {
        if (self != nullptr && self->endDragOut (file))
            end = platform::DragOutEnd::landedNowhere;
        if (end == platform::DragOutEnd::landedNowhere)
            file.deleteFile();
        if (onEnd != nullptr)
            onEnd (end);
    });

    if (! started)
    {
        endDragOut (file);
        file.deleteFile();
    }
    return started;
}

// The window closes (or the app quits) before its drags out have reported their end, which may
// then never be heard: the exports no program took go now. Only the latest drag may still be in
// progress; one whose drop was sent keeps its file, as a program may be reading it.
void SonvexAudioProcessorEditor::removeUntakenDragsOut()
{
    for (const auto& drag : dragsOut)
    {
        const bool latest = &drag == &dragsOut.back();
        if (drag.droppedHere || (latest && dragOutSoFar (*this) == platform::DragOutEnd::landedNowhere))
            drag.file.deleteFile();
    }
}

// Forgets a drag out of the window; true when the window itself received its drop.
bool SonvexAudioProcessorEditor::endDragOut (const juce::File& file)
{
    const auto drag = std::find_if (dragsOut.begin(), dragsOut.end(), [&file] (const DragOut& d) { return d.file == file; });
    if (drag == dragsOut.end())
        return false;

    const bool droppedHere = drag->droppedHere;
    dragsOut.erase (drag);
    return droppedHere;
}
