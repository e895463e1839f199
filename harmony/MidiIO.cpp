#include "MidiIO.h"

#include <algorithm>

namespace MidiIO
{
namespace
{
constexpr double ticksPerBar = 4 * exportTicksPerQuarter;
constexpr double noteOffTick = ticksPerBar - 10;   // a short gap keeps bars apart in piano rolls
constexpr juce::uint8 exportVelocity = 96;
constexpr double minimumTempoBpm = 20.0;

constexpr double groupingWindowInQuarters = 0.25;   // notes within a sixteenth form one chord
constexpr size_t maxImportedChords = Presets::NUM_SLOTS;

// Adds the bytes to the end of the file (which callers pass fresh) and reports whether every byte
// reached it. On failure the file is left as it was found: removed if this call created it, cut
// back to its old length otherwise.
bool appendCompletely (const juce::File& file, const juce::MemoryBlock& bytes)
{
    const bool existedBefore = file.exists();
    const juce::int64 sizeBefore = file.getSize();
    bool complete = false;

    {
        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return false;   // nothing was created

        out.write (bytes.getData(), bytes.getSize());
        out.flush();

        // The stream's status misses short writes (a full disk, a size limit): check the length too.
        complete = out.getStatus().wasOk()
                   && file.getSize() == sizeBefore + (juce::int64) bytes.getSize();

        if (! complete && existedBefore && out.setPosition (sizeBefore))
            out.truncate();
    }

    if (! complete && ! existedBefore)
        file.deleteFile();

    return complete;
}
}   // namespace

bool writeTrackToFile (const juce::MidiMessageSequence& events, double bpm, const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;

    // The tempo goes ahead of everything, also of the events at tick 0 (the sort is stable).
    juce::MidiMessageSequence track;
    const auto microsecondsPerQuarter = (int) (60000000.0 / std::max (bpm, minimumTempoBpm));
    track.addEvent (juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarter), 0.0);
    track.addSequence (events, 0.0);
    track.updateMatchedPairs();

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (exportTicksPerQuarter);
    midiFile.addTrack (track);

    // Build the whole file in memory first so that a failure can never leave half a file behind.
    juce::MemoryOutputStream bytes;

    if (! midiFile.writeTo (bytes))
        return false;

    return appendCompletely (file, bytes.getMemoryBlock());
}

bool exportProgressionToFile (const std::array<Presets::Chord, Presets::NUM_SLOTS>& chords,
                              double bpm,
                              const juce::File& file)
{
    juce::MidiMessageSequence sequence;

    // Empty slots take no bar; a chord whose notes are all out of range keeps its (silent) bar.
    int bar = 0;

    for (const auto& chord : chords)
    {
        if (chord.notes.empty())
            continue;

        const double barStart = ticksPerBar * bar;

        for (int note : chord.notes)
        {
            if (note < 0 || note > 127)
                continue;

            sequence.addEvent (juce::MidiMessage::noteOn (1, note, exportVelocity), barStart);
            sequence.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), barStart + noteOffTick);
        }

        ++bar;
    }

    return bar > 0 && writeTrackToFile (sequence, bpm, file);
}

std::vector<Presets::Chord> importChordsFromFile (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return {};

    juce::MidiFile midiFile;

    // Only ticks per quarter note can be grouped musically; SMPTE time formats are negative. The
    // import reads note-ons only, so JUCE is not asked to match note-offs to them, which takes time
    // quadratic in the notes left without one.
    if (! midiFile.readFrom (in, false) || midiFile.getTimeFormat() <= 0)
        return {};

    struct NoteOn
    {
        double time;
        int note;
    };

    // Each track is already in time order; collecting track by track and sorting stably merges
    // them so that equal times keep track order.
    std::vector<NoteOn> noteOns;

    for (int track = 0; track < midiFile.getNumTracks(); ++track)
    {
        for (const auto* event : *midiFile.getTrack (track))
        {
            // A note-on with velocity 0 is a note-off. A broken file can carry a data byte of
            // 0x80 or more as its note number, which is no note at all.
            const auto& message = event->message;
            if (message.isNoteOn() && message.getNoteNumber() <= 127)
                noteOns.push_back ({ message.getTimeStamp(), message.getNoteNumber() });
        }
    }

    std::stable_sort (noteOns.begin(), noteOns.end(),
                      [] (const NoteOn& a, const NoteOn& b) { return a.time < b.time; });

    // Groups are measured from their first note, so a slow roll longer than the window splits.
    const double window = midiFile.getTimeFormat() * groupingWindowInQuarters;
    std::vector<std::vector<int>> groups;
    double groupStart = 0.0;

    for (const auto& noteOn : noteOns)
    {
        if (groups.empty() || noteOn.time - groupStart > window)
        {
            groups.emplace_back();
            groupStart = noteOn.time;
        }

        auto& group = groups.back();

        if (std::find (group.begin(), group.end(), noteOn.note) == group.end())
            group.push_back (noteOn.note);
    }

    std::vector<Presets::Chord> chords;
    std::vector<int> lastAccepted;

    for (auto& notes : groups)
    {
        if (notes.size() < 2)
            continue;

        std::sort (notes.begin(), notes.end());

        // Holding or re-striking the same chord counts once; only the previous chord is compared.
        if (notes == lastAccepted)
            continue;

        chords.push_back ({ Presets::nameChordImpl (notes, -1, false), notes });
        lastAccepted = notes;

        if (chords.size() == maxImportedChords)
            break;
    }

    return chords;
}
}   // namespace MidiIO
