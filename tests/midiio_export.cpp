// Writing chord progressions as Standard MIDI Files: exact bytes, bar layout, tempo, and failures
// that must never leave a half-written file behind.
#include "harmony/MidiIO.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <tuple>
#include <vector>

namespace
{
using Chords = std::array<Presets::Chord, Presets::NUM_SLOTS>;
using Bytes = std::vector<juce::uint8>;

// tick, status byte, note number
using Event = std::tuple<int, int, int>;

// A file that is missing or can't be read leaves the block empty and gives an empty vector, so
// callers check the size before they index.
Bytes fileBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const auto* begin = static_cast<const juce::uint8*> (data.getData());
    return { begin, begin + data.getSize() };
}

// The channel events of the file's only track, in file order.
std::vector<Event> channelEvents (const juce::File& file)
{
    // A file that can't be opened needs no check of its own: nothing can be read from it, so
    // readFrom() fails below.
    juce::FileInputStream in (file);
    juce::MidiFile midi;

    // Passing false stops JUCE from pairing notes and adding note-offs, so the list holds only
    // what the file holds. The -1 entry matches no real event, which keeps an unreadable file from
    // passing as one with no notes.
    if (! midi.readFrom (in, false) || midi.getNumTracks() != 1)
        return { { -1, -1, -1 } };

    std::vector<Event> events;

    // Time stamps are still in ticks, since nothing converts them to seconds. The first raw byte
    // carries the channel too: 0x90 is a note-on on channel 1.
    for (const auto* event : *midi.getTrack (0))
        if (! event->message.isMetaEvent())
            events.emplace_back ((int) event->message.getTimeStamp(),
                                 event->message.getRawData()[0],
                                 event->message.getNoteNumber());

    return events;
}

// Gives each test a folder of its own under the home directory and removes it with everything in
// it afterwards.
class MidiExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder left by an earlier run is passed over for a new name, so old files can't
        // satisfy a check.
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                     .getChildFile ("midi-export")
                     .getNonexistentSibling();
        // A fatal failure here makes GoogleTest skip the test body.
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // The slot is not range-checked and must lie below NUM_SLOTS. The other slots keep their
    // default chord, which has no notes.
    static Chords withChord (int slot, std::vector<int> notes)
    {
        Chords chords;
        chords[(size_t) slot].notes = std::move (notes);
        return chords;
    }

    juce::File folder;
};

TEST_F (MidiExport, SingleTriadIsWrittenByteForByte)
{
    const auto file = folder.getChildFile ("triad.mid");
    ASSERT_TRUE (MidiIO::exportProgressionToFile (withChord (0, { 60, 64, 67 }), 120.0, file));

    // Format 1, one track, 0x03C0 = 960 ticks per quarter, then a track of 0x20 = 32 bytes: 54 in
    // all. The tempo 0x07A120 is 500,000 microseconds. The second and third notes leave out the
    // status byte (running status). The delta 0x9D 0x76 is 29 * 128 + 118 = 3830, ten ticks short
    // of the 3840-tick bar.
    const Bytes expected {
        0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x03, 0xC0,
        0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x20,
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
        0x00, 0x90, 0x3C, 0x60,
        0x00, 0x40, 0x60,
        0x00, 0x43, 0x60,
        0x9D, 0x76, 0x80, 0x3C, 0x00,
        0x00, 0x40, 0x00,
        0x00, 0x43, 0x00,
        0x00, 0xFF, 0x2F, 0x00
    };
    EXPECT_EQ (fileBytes (file), expected);
}

TEST_F (MidiExport, EachWrittenChordTakesTheNextBar)
{
    struct Case
    {
        const char* what;
        Chords chords;
        std::vector<Event> expected;
    };

    // Slot 1 stays empty, so slot 2 is expected at tick 3840, the second bar, and not at 7680.
    Chords gap;
    gap[0].notes = { 60, 64, 67 };
    gap[2].notes = { 62, 65 };

    // Both notes of slot 0 are above 127. The slot still counts as a chord, so slot 1 starts at
    // 3840 and not at 0.
    Chords silentBar;
    silentBar[0].notes = { 128, 140 };
    silentBar[1].notes = { 60 };

    // clang-format off
    const std::vector<Case> cases {
        { "an empty slot takes no bar", gap,
          { { 0, 0x90, 60 }, { 0, 0x90, 64 }, { 0, 0x90, 67 },
            { 3830, 0x80, 60 }, { 3830, 0x80, 64 }, { 3830, 0x80, 67 },
            { 3840, 0x90, 62 }, { 3840, 0x90, 65 },
            { 7670, 0x80, 62 }, { 7670, 0x80, 65 } } },
        { "a chord with every note out of range keeps a silent bar", silentBar,
          { { 3840, 0x90, 60 }, { 7670, 0x80, 60 } } },
        { "notes out of range are skipped, the rest keep the chord's order", withChord (6, { 67, -1, 60, 200 }),
          { { 0, 0x90, 67 }, { 0, 0x90, 60 }, { 3830, 0x80, 67 }, { 3830, 0x80, 60 } } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new name for each case keeps one case from reading the output of another.
        const auto file = folder.getNonexistentChildFile ("layout", ".mid");
        ASSERT_TRUE (MidiIO::exportProgressionToFile (c.chords, 120.0, file));
        EXPECT_EQ (channelEvents (file), c.expected);
    }
}

// Success depends on a slot having notes at all, not on their being playable; a progression
// without any notes fails instead.
TEST_F (MidiExport, ChordsWithOnlyOutOfRangeNotesWriteTheTempoAlone)
{
    const auto file = folder.getChildFile ("silent.mid");
    ASSERT_TRUE (MidiIO::exportProgressionToFile (withChord (3, { -12, 128 }), 120.0, file));

    // This also proves that the file parses and has exactly one track, because channelEvents()
    // returns its -1 entry otherwise.
    EXPECT_TRUE (channelEvents (file).empty());
    // 14 + 8 + 7 + 4 bytes.
    EXPECT_EQ (file.getSize(), 33);   // header, track header, tempo, end of track
}

// The stored value is 60,000,000 / bpm, with bpm held at 20 or more. The floor avoids a division
// by zero and keeps the result within the three bytes of the tempo event.
TEST_F (MidiExport, TempoHasAFloorAndIsTruncated)
{
    const struct
    {
        double bpm;
        int microsecondsPerQuarter;
    } cases[] = {
        { 0.0, 3000000 },
        { 10.0, 3000000 },
        { 20.0, 3000000 },
        { 120.0, 500000 },
        { 140.0, 428571 },   // 428,571.43
        { 998.0, 60120 },    // 60,120.24
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        const auto file = folder.getNonexistentChildFile ("tempo", ".mid");
        ASSERT_TRUE (MidiIO::exportProgressionToFile (withChord (0, { 60, 64 }), c.bpm, file));

        const auto bytes = fileBytes (file);
        // Index 28 is read below, so at least 29 bytes must be there.
        ASSERT_GE (bytes.size(), 29u);
        // The 14-byte header and 8-byte track header put the first event at offset 22: a delta of
        // 0, then the tempo event's type and length.
        EXPECT_EQ (Bytes (bytes.begin() + 22, bytes.begin() + 26), (Bytes { 0x00, 0xFF, 0x51, 0x03 }));
        // The value is big-endian: 0x07, 0xA1, 0x20 gives 500,000.
        EXPECT_EQ ((bytes[26] << 16) | (bytes[27] << 8) | bytes[28], c.microsecondsPerQuarter);
    }
}

TEST_F (MidiExport, NothingToWriteFailsWithoutCreatingAFile)
{
    const auto file = folder.getChildFile ("empty.mid");
    EXPECT_FALSE (MidiIO::exportProgressionToFile (Chords {}, 120.0, file));
    EXPECT_FALSE (file.exists());
}

TEST_F (MidiExport, UnwritableTargetsFailAndLeaveNothingBehind)
{
    const auto chords = withChord (0, { 60, 64, 67 });

    // A default File has an empty path.
    EXPECT_FALSE (MidiIO::exportProgressionToFile (chords, 120.0, juce::File()));

    // A path below a plain file can't be created, since its parent is no folder. The parent must
    // also come through unchanged.
    const auto plainFile = folder.getChildFile ("plain.txt");
    ASSERT_TRUE (plainFile.replaceWithText ("not a folder"));
    const auto underPlainFile = plainFile.getChildFile ("chords.mid");
    EXPECT_FALSE (MidiIO::exportProgressionToFile (chords, 120.0, underPlainFile));
    EXPECT_FALSE (underPlainFile.exists());
    EXPECT_EQ (plainFile.loadFileAsString().toStdString(), "not a folder");

    // Here the target name is taken by a folder, which must neither be replaced nor removed.
    const auto subfolder = folder.getChildFile ("chords.mid");
    ASSERT_TRUE (subfolder.createDirectory());
    EXPECT_FALSE (MidiIO::exportProgressionToFile (chords, 120.0, subfolder));
    EXPECT_TRUE (subfolder.isDirectory());
}

TEST_F (MidiExport, ShortWriteFailsAndLeavesNoPartialFile)
{
    // The size follows from the byte-for-byte test of the same triad.
    const auto chords = withChord (0, { 60, 64, 67 });   // 54 bytes
    const auto fresh = folder.getChildFile ("fresh.mid");
    const auto existing = folder.getChildFile ("existing.mid");
    ASSERT_TRUE (existing.replaceWithText ("keep me"));

    {
        // 40 bytes is less than the 54 needed, so the write can't finish. The block ends the limit
        // object's life before the results are read.
        FileSizeLimit limit (40);
        EXPECT_FALSE (MidiIO::exportProgressionToFile (chords, 120.0, fresh));
        EXPECT_FALSE (MidiIO::exportProgressionToFile (chords, 120.0, existing));
    }

    EXPECT_FALSE (fresh.exists());
    // The old content has to survive a failed export, so the target can't be overwritten until the
    // new bytes are complete.
    EXPECT_EQ (existing.loadFileAsString().toStdString(), "keep me");
}
}   // namespace
