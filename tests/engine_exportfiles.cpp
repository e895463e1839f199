// Names and places of exported MIDI files.
#include "engine/SonvexAudioProcessor.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{
juce::File exportRoot()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Melvaro");
}

// Gives 15 characters: eight digits, a hyphen and six digits, in local time to the second. The
// tests compare this text with the middle part of the exported names.
std::string timeStampNow()
{
    return juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S").toStdString();
}

// The next 4-digit hex suffixes that the system random generator will give (read from a copy).
juce::StringArray nextSuffixes (int count)
{
    // This must stay a copy: with a reference, the draws below would advance the system generator
    // itself, and the names predicted here would already be used up.
    auto probe = juce::Random::getSystemRandom();
    juce::StringArray suffixes;
    // The upper bound is exclusive, so draws run from 0 to 65535 and fit four hex digits; 10
    // becomes "000a".
    for (int i = 0; i < count; ++i)
        suffixes.add (juce::String::toHexString (probe.nextInt (65536)).paddedLeft ('0', 4));
    return suffixes;
}

class ExportFiles : public ::testing::Test
{
protected:
    // Starting without the root keeps files of earlier runs from taking a name or adding to the
    // child count. It deletes the whole Melvaro folder in the user's music directory.
    void SetUp() override { exportRoot().deleteRecursively(); }
    void TearDown() override { exportRoot().deleteRecursively(); }
};
}   // namespace

TEST_F (ExportFiles, DisplayNamesAreCleanedIntoFileNames)
{
    struct Case
    {
        const char* subFolder;
        std::string baseName;
        // The expected name before the time stamp and suffix. Spaces become underscores after
        // dropped characters are gone, so "B\" @ 3" keeps both spaces around the @ and gives
        // "B__3". One space and 127 y's fill the 128-character cut, and trimming then leaves 127.
        std::string cleaned;
    };
    // clang-format off
    const Case cases[] = {
        { "Progressions", "Dusty Keys", "Dusty_Keys" },
        { "Chords", "C#m7/G#", "Csharpm7_on_Gsharp" },
        { "Chords", "Am7 / D", "Am7__on__D" },
        { "Chords", "   ", "Chords" },
        { "Chords", "???", "Chords" },
        { "Progressions", "  \"R&B\" @ 3:00, <live>; *best* ^|\\  ", "R&B__300_live_best" },
        { "Takes", "Take", "Take" },
        { "Chords", std::string (200, 'x'), std::string (128, 'x') },
        { "Chords", " " + std::string (127, 'y') + "  z", std::string (127, 'y') },   // cut, then trimmed
        { "Chords", "C\xc2\xb0" "7", "C\xc2\xb0" "7" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.baseName);
        const auto file = SonvexAudioProcessor::makeUniqueExportFile (c.subFolder, juce::String (c.baseName));
        ASSERT_NE (file, juce::File());
        // The call only picks a name and leaves writing to the caller, but it does create the
        // folder.
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (file.getParentDirectory(), exportRoot().getChildFile (c.subFolder));
        EXPECT_TRUE (file.getParentDirectory().isDirectory());

        // Escapes regex characters in the expected name, so that a dot or plus in a new case would
        // match only itself.
        const std::regex form (std::regex_replace (c.cleaned, std::regex (R"([.^$|()\[\]{}*+?\\])"), R"(\$&)")
                               + R"(_\d{8}-\d{6}_[0-9a-f]{4}\.mid)");
        EXPECT_TRUE (std::regex_match (file.getFileName().toStdString(), form)) << file.getFileName();
    }
}

TEST_F (ExportFiles, TheTimeStampIsTheLocalTimeOfTheCall)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        const auto before = timeStampNow();
        const auto file = SonvexAudioProcessor::makeUniqueExportFile ("Takes", "Take");
        // Equal stamps on both sides of the call prove that it ran within that second.
        if (timeStampNow() != before)
            continue;   // the second changed during the call
        // "Take_" fills indices 0 to 4, so the stamp starts at 5.
        EXPECT_EQ (file.getFileName().toStdString().substr (5, 15), before);
        return;
    }
    FAIL() << "the clock kept changing second";
}

TEST_F (ExportFiles, AnExistingFileIsNeverReturned)
{
    const auto folder = exportRoot().getChildFile ("Chords");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    for (int attempt = 0; attempt < 5; ++attempt)
    {
        const auto stamp = timeStampNow();
        const auto suffixes = nextSuffixes (32);
        auto nameFor = [&] (int i) { return "Am7_" + juce::String (stamp) + "_" + suffixes[i] + ".mid"; };

        // The first draw is taken: the second is used, and the taken file is left alone.
        const auto taken = folder.getChildFile (nameFor (0));
        ASSERT_TRUE (taken.replaceWithText ("keep"));
        // Uses up two draws, the taken one and the free one, so the suffixes read next begin at
        // the third.
        const auto second = SonvexAudioProcessor::makeUniqueExportFile ("Chords", "Am7");

        // All of the next 32 draws are taken: no file.
        const auto following = nextSuffixes (32);
        for (int i = 0; i < 32; ++i)
            folder.getChildFile ("Am7_" + juce::String (stamp) + "_" + following[i] + ".mid").replaceWithText ("keep");
        const auto none = SonvexAudioProcessor::makeUniqueExportFile ("Chords", "Am7");

        // Checked before any expectation, since both calls must have run in the second that the
        // prepared names carry.
        if (timeStampNow() != stamp)
        {
            folder.deleteRecursively();
            folder.createDirectory();
            continue;   // the second changed: the names were for another time stamp
        }

        EXPECT_EQ (second, folder.getChildFile (nameFor (1)));
        EXPECT_EQ (taken.loadFileAsString(), "keep");
        EXPECT_EQ (none, juce::File());
        return;
    }
    FAIL() << "the clock kept changing second";
}

TEST_F (ExportFiles, AFileWhereTheFolderShouldBeGivesNoFile)
{
    ASSERT_TRUE (exportRoot().createDirectory().wasOk());
    const auto blocker = exportRoot().getChildFile ("Progressions");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    EXPECT_EQ (SonvexAudioProcessor::makeUniqueExportFile ("Progressions", "Dusty Keys"), juce::File());
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
    // The blocker is still the only entry: no folder or file was put beside it instead.
    EXPECT_EQ (exportRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
