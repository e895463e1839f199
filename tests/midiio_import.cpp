// Reading chords from dropped MIDI files: grouping note-ons into chords, the rules that skip or
// stop, and files that cannot be used.
#include "harmony/MidiIO.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace
{
// One note to strike. The defaults let most cases give just a tick and a note number.
struct Note
{
    int tick;
    int note;
    // 0 is allowed and writes a note-on that MIDI treats as a note-off.
    int velocity = 100;
    int channel = 1;
};

using Track = std::vector<Note>;
using NoteLists = std::vector<std::vector<int>>;

// A format 1 file with one track per entry; every note lasts a few ticks.
juce::MemoryBlock midiFileBytes (const std::vector<Track>& tracks, int ticksPerQuarter)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);

    for (const auto& track : tracks)
    {
        juce::MidiMessageSequence sequence;

        for (const auto& n : track)
        {
            // The cast selects the overload that takes a raw velocity of 0 to 127; the other takes
            // a float from 0 to 1. The message starts at time 0, so the tick added here becomes
            // its time stamp.
            sequence.addEvent (juce::MidiMessage::noteOn (n.channel, n.note, (juce::uint8) n.velocity), n.tick);
            // Notes end after 5 ticks, so two notes 120 ticks apart never sound together. Grouping
            // therefore has to rest on the note-ons alone.
            sequence.addEvent (juce::MidiMessage::noteOff (n.channel, n.note), n.tick + 5);
        }

        // The file keeps its own copy of the sequence. An empty track is added as well.
        midi.addTrack (sequence);
    }

    juce::MemoryOutputStream out;
    midi.writeTo (out);
    return out.getMemoryBlock();
}

// Notes struck together at each tick of `ticks`, one chord per tick.
Track chordsAt (const NoteLists& chords, int ticksApart)
{
    Track track;

    // Chord i falls at i * ticksApart: with 480, the chords start at 0, 480 and 960. For separate
    // groups the distance must exceed the import window.
    for (size_t i = 0; i < chords.size(); ++i)
        for (int note : chords[i])
            track.push_back ({ (int) i * ticksApart, note });

    return track;
}

// Drops the names so that a whole import can be compared in one step.
NoteLists notesOf (const std::vector<Presets::Chord>& chords)
{
    NoteLists lists;

    for (const auto& chord : chords)
        lists.push_back (chord.notes);

    return lists;
}

class MidiImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An unused name is chosen, so files from an earlier run can't be imported by mistake.
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                     .getChildFile ("midi-import")
                     .getNonexistentSibling();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Each call writes to a new name, so a test can hold several files at once. The check is an
    // EXPECT because GoogleTest's ASSERT macros need a function that returns void.
    juce::File fileWith (const juce::MemoryBlock& bytes)
    {
        const auto file = folder.getNonexistentChildFile ("dropped", ".mid");
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    // Takes the notes through a real file: tracks to MIDI bytes, bytes to disk, then the import
    // under test.
    std::vector<Presets::Chord> importFrom (const std::vector<Track>& tracks, int ticksPerQuarter = 480)
    {
        return MidiIO::importChordsFromFile (fileWith (midiFileBytes (tracks, ticksPerQuarter)));
    }

    juce::File folder;
};

TEST_F (MidiImport, GroupsNoteOnsIntoChords)
{
    // Each list holds a single chord, which the cases use as a[0] and b[0].
    const NoteLists a { { 60, 64, 67 } }, b { { 62, 65, 69 } };

    struct Case
    {
        const char* what;
        // The grouping window is a quarter of this: 120 ticks at 480 and 24 at 96. In the first
        // case the note at 192 is only 96 after its neighbour but 192 after the group's start, so
        // it opens a new group, which 240 then joins.
        int ticksPerQuarter;
        std::vector<Track> tracks;
        // A group needs two different notes to count as a chord. That is why notes at 0 and 121
        // give an empty list: they form two groups of one.
        NoteLists expected;
    };

    // clang-format off
    const std::vector<Case> cases {
        { "a group is measured from its first note (window 120 at 480)", 480,
          { { { 0, 60 }, { 96, 64 }, { 192, 67 }, { 240, 72 } } },
          { { 60, 64 }, { 67, 72 } } },
        { "a note exactly one window after the group start joins it", 480,
          { { { 0, 60 }, { 120, 64 } } },
          { { 60, 64 } } },
        { "one tick later it opens a new group", 480,
          { { { 0, 60 }, { 121, 64 } } },
          {} },
        { "the window follows the file's resolution (24 at 96)", 96,
          { { { 0, 60 }, { 24, 64 }, { 25, 67 }, { 49, 72 } } },
          { { 60, 64 }, { 67, 72 } } },
        { "repeated notes count once and notes come out ascending", 480,
          { { { 0, 67 }, { 1, 64 }, { 2, 60 }, { 3, 64 } } },
          { { 60, 64, 67 } } },
        { "a melody gives no chords", 480,
          { chordsAt ({ { 60 }, { 62 }, { 64 }, { 60 } }, 240) },
          {} },
        { "a repeat is compared with the last accepted chord only", 480,
          { chordsAt ({ a[0], a[0], b[0], a[0] }, 480) },
          { a[0], b[0], a[0] } },
        { "single notes between two equal chords do not separate them", 480,
          { chordsAt ({ a[0], { 72 }, a[0] }, 480) },
          { a[0] } },
        { "note-ons with velocity 0 are note-offs", 480,
          { { { 0, 60 }, { 0, 64, 0 }, { 0, 67 }, { 480, 72 }, { 480, 76, 0 } } },
          { { 60, 67 } } },
        { "note-ons count on every channel", 480,
          { { { 0, 60, 100, 1 }, { 0, 64, 100, 10 }, { 0, 67, 100, 16 } } },
          { { 60, 64, 67 } } },
        { "tracks are merged by time", 480,
          { {},
            { { 0, 60 }, { 1920, 67 } },
            { { 5, 64 }, { 960, 62 }, { 960, 65 }, { 1920, 71 } } },
          { { 60, 64 }, { 62, 65 }, { 67, 71 } } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (notesOf (importFrom (c.tracks, c.ticksPerQuarter)), c.expected);
    }
}

TEST_F (MidiImport, StopsAfterSevenChords)
{
    NoteLists nine;

    // Each triad differs from the one before, so the rule that drops repeats can't shorten the
    // list; only the limit can.
    for (int root = 60; root < 69; ++root)
        nine.push_back ({ root, root + 4, root + 7 });

    // The chords before the limit are kept; a file with too many is not rejected.
    const NoteLists firstSeven (nine.begin(), nine.begin() + 7);
    EXPECT_EQ (notesOf (importFrom ({ chordsAt (nine, 960) })), firstSeven);
}

TEST_F (MidiImport, NamesChordsWithSharps)
{
    // The second chord also contains C, E and G, but its lowest note is A and it has to be named
    // from there.
    const auto chords = importFrom ({ chordsAt ({ { 60, 64, 67 }, { 57, 60, 64, 67 }, { 63, 67, 70 } }, 960) });

    ASSERT_EQ (chords.size(), 3u);
    EXPECT_EQ (chords[0].name, "C");
    EXPECT_EQ (chords[1].name, "Am7");
    EXPECT_EQ (chords[2].name, "D#");
}

TEST_F (MidiImport, UnusableFilesGiveNoChords)
{
    const auto chordFile = midiFileBytes ({ chordsAt ({ { 60, 64, 67 }, { 62, 65, 69 } }, 480) }, 480);
    // The intact file must give both chords; otherwise the damaged copies below would prove
    // nothing.
    ASSERT_EQ (notesOf (MidiIO::importChordsFromFile (fileWith (chordFile))).size(), 2u);

    // Bytes 12 and 13 hold the header's time format, high byte first. A set top bit means SMPTE
    // timing: 0xE7 is -25 as a signed byte, and 0x28 is 40 ticks per frame. The edit is made on a
    // copy, so the source stays intact for the other cases.
    const auto withDivision = [&chordFile] (juce::uint8 high, juce::uint8 low) {
        juce::MemoryBlock bytes (chordFile);
        bytes[12] = (char) high;
        bytes[13] = (char) low;
        return bytes;
    };

    // The header is valid, with 0x01E0 = 480 ticks per quarter. After the first delta comes 0x3C,
    // a data byte, with no earlier status that it could continue.
    const juce::uint8 garbageTrack[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                         'M', 'T', 'r', 'k', 0, 0, 0, 6, 0x00, 0x3C, 0x64, 0x7F, 0x7F, 0x7F };

    juce::MemoryBlock noise (4096);
    // The fixed seed gives the same bytes on every run.
    juce::Random (42).fillBitsRandomly (noise.getData(), noise.getSize());

    // The file cut short still declares its full track length, and the one with only the header
    // still announces a track.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "SMPTE timing (25 frames, 40 ticks)", withDivision (0xE7, 0x28) },
        { "a time format of 0", withDivision (0x00, 0x00) },
        { "a file cut short", juce::MemoryBlock (chordFile.getData(), chordFile.getSize() - 5) },
        { "only the header", juce::MemoryBlock (chordFile.getData(), 14) },
        { "data bytes with no status", juce::MemoryBlock (garbageTrack, sizeof (garbageTrack)) },
        { "random bytes", noise },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (MidiIO::importChordsFromFile (fileWith (c.bytes)).empty());
    }

    // A note number of 200 (a data byte of 0x80 or more, which the reader keeps) is no note.
    const juce::uint8 noteAbove127[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x00, 0x60,
                                         'M', 'T', 'r', 'k', 0, 0, 0, 0x14,
                                         0x00, 0x90, 0x3C, 0x60, 0x00, 0x90, 0xC8, 0x60, 0x60, 0x80, 0x3C, 0x00,
                                         0x00, 0x80, 0xC8, 0x00, 0x00, 0xFF, 0x2F, 0x00 };
    // 0xC8 is 200. If it counted as a note, it would form a chord with the 60 struck at the same
    // tick; without it, one note remains and the result is empty.
    EXPECT_TRUE (MidiIO::importChordsFromFile (fileWith (juce::MemoryBlock (noteAbove127, sizeof (noteAbove127)))).empty());

    const auto emptyFile = folder.getChildFile ("empty.mid");
    ASSERT_TRUE (emptyFile.create());
    EXPECT_TRUE (MidiIO::importChordsFromFile (emptyFile).empty());
    // A missing file, a folder and an empty path are ordinary input here: each gives an empty
    // list.
    EXPECT_TRUE (MidiIO::importChordsFromFile (folder.getChildFile ("missing.mid")).empty());
    EXPECT_TRUE (MidiIO::importChordsFromFile (folder).empty());
    EXPECT_TRUE (MidiIO::importChordsFromFile (juce::File()).empty());
}
}   // namespace
