// Factory and user presets: loading, the user preset folders and files, stepping.
#include "engine/OutsideXml.h"
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
using Access = EngineTestAccess;

// Root of the three preset folders below. The list test also strips it from full paths, so its
// expected paths don't depend on where it lies.
juce::File appData() { return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory); }
juce::File mainFolder() { return appData().getChildFile ("Vantrel/Melvaro/Presets"); }
juce::File sonvexFolder() { return appData().getChildFile ("ZNTK/Sonvex/Presets"); }
juce::File oradelFolder() { return appData().getChildFile ("Vantrel/Oradel/Presets"); }

// Writes the bytes as they stand (no line-end conversion).
juce::File writeFile (const juce::File& file, const std::string& bytes)
{
    // The fixture removes the folders around each test, so the parent has to be made before the
    // file can be written.
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

// The string goes out as UTF-8, through the byte version above, so "\r\n" stays two bytes and a
// length counted on ASCII text equals the file size.
juce::File writeFile (const juce::File& file, const juce::String& text)
{
    return writeFile (file, text.toStdString());
}

// Needed for literals: a const char* converts equally well to std::string and juce::String, so
// without this overload such a call would be ambiguous. It stops at the first zero byte; content
// that holds one must be passed as a std::string with its length.
juce::File writeFile (const juce::File& file, const char* text)
{
    return writeFile (file, std::string (text));
}

// A preset file as the preset browser writes it, with `slotsXml` inside the root.
juce::String presetText (const char* root, const char* nameAttribute, const char* slotsXml)
{
    // A null nameAttribute leaves the attribute out, while "" writes name="", and the label test
    // relies on that difference. Values go in unescaped, so callers pass text that is already
    // valid inside XML.
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<");
    text << root << (nameAttribute != nullptr ? juce::String (" name=\"") + nameAttribute + "\"" : juce::String()) << ">\r\n"
         << slotsXml << "\r\n</" << root << ">\r\n";
    return text;
}

// Both indices are used unchecked, so they must already lie in 0 to 9. Tests of clamping pass the
// expected position here, not the requested one.
const Presets::Preset& factoryPreset (int bank, int preset)
{
    return Presets::getFactoryBanks()[(size_t) bank].presets[(size_t) preset];
}

// A copy, so it also serves as a snapshot to compare with after later loads. chordsOf() gives the
// same type, which lets one == compare all slots, names and notes together.
std::vector<Presets::Chord> slotsOf (const SonvexAudioProcessor& p)
{
    return { p.slots.begin(), p.slots.end() };
}

std::vector<Presets::Chord> chordsOf (const Presets::Preset& preset)
{
    return { preset.chords.begin(), preset.chords.end() };
}

// The whole state tree as text, so a single comparison notices a change in any property or child.
juce::String savedTreeText (SonvexAudioProcessor& p)
{
    return p.parameterTree.copyState().toXmlString();
}

// Every test starts and ends without user preset folders (HOME is a temporary folder).
class UserPresets : public ::testing::Test
{
protected:
    // Cleaning up beforehand as well covers folders left behind by a run that was cut off before
    // TearDown().
    void SetUp() override { removeFolders(); }
    void TearDown() override { removeFolders(); }

    // Deletes the two top folders whole, not just their Presets subfolders, so it depends on HOME
    // being temporary. It is static and also called inside test loops to start a case with an
    // empty list.
    static void removeFolders()
    {
        appData().getChildFile ("Vantrel").deleteRecursively();
        appData().getChildFile ("ZNTK").deleteRecursively();
    }
};
}   // namespace

TEST (FactoryPresets, TenBanksOfTenAreAvailable)
{
    // Other tests build on these sizes: they index banks and presets 0 to 9 unchecked, and they
    // expect the user list to appear as bank 10, the first number after the factory banks.
    ASSERT_EQ (Presets::getFactoryBanks().size(), 10u);
    for (const auto& bank : Presets::getFactoryBanks())
        EXPECT_EQ (bank.presets.size(), 10u);
}

TEST (FactoryPresets, LoadingClampsBankAndPresetAndWritesTheState)
{
    struct Case
    {
        int bank, preset, expectedBank, expectedPreset;
    };
    // Each index is clamped by itself: a negative one becomes 0 and one above 9 becomes 9, so bank
    // 99 with preset -1 gives bank 9, preset 0. INT_MIN and INT_MAX cover the ends of the type.
    const Case cases[] = {
        { 2, 4, 2, 4 },
        { -3, 5, 0, 5 },
        { 99, -1, 9, 0 },
        { INT_MIN, INT_MAX, 0, 9 },
    };

    SonvexAudioProcessor p;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bank) + " " + juce::String (c.preset));
        // Empties the slots and sets another label first, so the checks below can't pass on what
        // the previous case left behind.
        p.setSlots (nullptr, 0, "scratch", true);
        p.loadFactoryPreset (c.bank, c.preset);

        const auto& expected = factoryPreset (c.expectedBank, c.expectedPreset);
        EXPECT_EQ (slotsOf (p), chordsOf (expected));
        EXPECT_EQ (p.customLabel, juce::String (expected.name));
        EXPECT_FALSE (p.slotsCustom);
        EXPECT_EQ (p.bankIndex.load(), c.expectedBank);
        EXPECT_EQ (p.presetIndex.load(), c.expectedPreset);

        // The position, label and slots exist twice, in the processor's members and in the state
        // tree. The tree is checked separately because a load has to bring both into step.
        const auto state = p.parameterTree.copyState();
        EXPECT_EQ ((int) state.getProperty ("bankIndex"), c.expectedBank);
        EXPECT_EQ ((int) state.getProperty ("presetIndex"), c.expectedPreset);
        EXPECT_FALSE ((bool) state.getProperty ("slotsCustom"));
        EXPECT_EQ (state.getProperty ("customLabel").toString(), juce::String (expected.name));

        const auto saved = state.getChildWithName ("SLOTS");
        // Stops the test here if the count is wrong, since child 0 is read next. A saved state
        // holds one child for each of the seven slots.
        ASSERT_EQ (saved.getNumChildren(), 7);
        EXPECT_EQ (saved.getChild (0).getProperty ("name").toString(), juce::String (expected.chords[0].name));
        // Notes are stored as text, so the expected value is made with the same formatter that the
        // round trip tests below cover.
        EXPECT_EQ (saved.getChild (0).getProperty ("notes").toString(),
                   SonvexAudioProcessor::formatStoredNotes (expected.chords[0].notes));
    }
}

TEST (FactoryPresets, FreshInstanceHoldsTheFirstPresetAndTheTreeInCreationOrder)
{
    SonvexAudioProcessor p;
    EXPECT_EQ (slotsOf (p), chordsOf (factoryPreset (0, 0)));
    EXPECT_EQ (p.bankIndex.load(), 0);
    EXPECT_EQ (p.presetIndex.load(), 0);

    const auto state = p.parameterTree.copyState();
    const int n = state.getNumChildren();
    // Guards the n - 2 below, which would be a negative child index in a smaller tree.
    ASSERT_GE (n, 2);
    // Looked up by position, not by type, because the order itself is under test: PLANETS and then
    // SLOTS must stay the last two children, and the properties must keep their places too.
    EXPECT_EQ (state.getChild (n - 2).getType().toString(), "PLANETS");
    EXPECT_EQ (state.getChild (n - 1).getType().toString(), "SLOTS");
    EXPECT_EQ (state.getPropertyName (0).toString(), "bankIndex");
    EXPECT_EQ (state.getPropertyName (3).toString(), "customLabel");
}

TEST (StoredNotes, ReadAsAtoiDoesAndKeepOnly1To127)
{
    struct Case
    {
        const char* text;
        std::vector<int> notes;
    };
    // In the second case "60," reads as 60 because reading stops at the comma, "x67" reads as 0
    // and is dropped with 0 and 200, and the repeated 64 stays. In the third, tabs, line ends and
    // a vertical tab all separate, "+62" is 62, and -3 and 128 fall just outside the range.
    // Numbers too long for an int are dropped without disturbing the 1 after them.
    const Case cases[] = {
        { "48 52 55", { 48, 52, 55 } },
        { "60, 64 x67 0 200 64", { 60, 64, 64 } },
        { "  61\t\t+62\r\n-3 \v63 127 128", { 61, 62, 63, 127 } },
        { "99999999999 -99999999999 1", { 1 } },
        { "", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SonvexAudioProcessor::parseStoredNotes (c.text), c.notes) << c.text;

    EXPECT_EQ (SonvexAudioProcessor::formatStoredNotes ({ 48, 52, 55 }), "48 52 55");
    // Together with the empty text case above, this makes an empty chord survive being saved and
    // read back.
    EXPECT_EQ (SonvexAudioProcessor::formatStoredNotes ({}), "");
}

TEST (StoredNotes, AReaderKeepsTheFirst128)
{
    // More than a chord can hold: 127 distinct notes, or repeats of them.
    std::string text;
    std::vector<int> all;
    for (int i = 0; i < 100000; ++i)
    {
        // Runs 1 to 127 and then starts over, so the 128 notes kept are 1 to 127 followed by a
        // second 1. A reader that dropped repeats would stop at 127.
        all.push_back (1 + i % 127);
        text += std::to_string (all.back()) + (i % 3 == 0 ? "\t" : " ");
    }
    const std::vector<int> first (all.begin(), all.begin() + 128);
    EXPECT_EQ (SonvexAudioProcessor::parseStoredNotes (text), first);
    // The limit counts notes kept, not words read: the three rejected words in front take none of
    // the 128 places.
    EXPECT_EQ (SonvexAudioProcessor::parseStoredNotes ("0 x 200 " + text), first);
    // Text made from a full list of 128 notes must come back unchanged after being parsed and
    // formatted again, so saving repeatedly loses nothing at the limit.
    EXPECT_EQ (SonvexAudioProcessor::formatStoredNotes (first),
               SonvexAudioProcessor::formatStoredNotes (SonvexAudioProcessor::parseStoredNotes (SonvexAudioProcessor::formatStoredNotes (first))));
}

TEST (PresetStepping, WrapsWithinTheBank)
{
    struct Case
    {
        int from, delta, to;
    };
    // The new index is the sum wrapped into 0 to 9. From 0, a step of -23 gives -23, which wraps
    // to 7; from 4, a step of 1000001 gives 1000005, which wraps to 5. The bank stays at 3
    // throughout.
    const Case cases[] = { { 9, 1, 0 }, { 0, -1, 9 }, { 0, -23, 7 }, { 4, 1000001, 5 } };

    SonvexAudioProcessor p;
    for (const auto& c : cases)
    {
        p.loadFactoryPreset (3, c.from);
        p.stepPreset (c.delta);
        EXPECT_EQ (p.bankIndex.load(), 3);
        EXPECT_EQ (p.presetIndex.load(), c.to) << c.from << " " << c.delta;
        EXPECT_EQ (slotsOf (p), chordsOf (factoryPreset (3, c.to)));
    }
}

TEST (PresetStepping, TriggerKeyRequestsBetweenTicksAreOneStep)
{
    SonvexAudioProcessor p;
    p.loadFactoryPreset (3, 4);
    // The requests add up in one atomic counter: 1 + 1 - 1 + 1 is 2, so a single tick moves from
    // preset 4 to 6.
    for (int delta : { 1, 1, -1, 1 })   // three D# and one C#
        p.presetStepRequest.fetch_add (delta);

    // Called directly, so the test doesn't wait for a running timer. The tick must also take the
    // pending sum back to 0, or the next tick would apply it again.
    Access::timerCallback (p);
    EXPECT_EQ (p.presetIndex.load(), 6);
    EXPECT_EQ (p.presetStepRequest.load(), 0);

    Access::timerCallback (p);   // nothing pending: nothing moves
    EXPECT_EQ (p.presetIndex.load(), 6);
}

TEST (PresetStepping, OutOfRangePositionsFromARestoredStateNeverLeaveTheBanks)
{
    SonvexAudioProcessor p;
    // A custom restore stores the position as read; stepping must still stay inside bank 0..9.
    p.bankIndex.store (-5);
    // Adding 1 to this in plain int would overflow. The expected 8 needs the sum 2147483648 in a
    // wider type; a value wrapped round to -2147483648 would end on 2. The bank of -5 is pulled up
    // to 0 in the same step.
    p.presetIndex.store (INT_MAX);
    p.stepPreset (1);
    EXPECT_EQ (p.bankIndex.load(), 0);
    EXPECT_EQ (p.presetIndex.load(), 8);   // (2^31) mod 10

    p.bankIndex.store (INT_MIN);
    p.presetIndex.store (INT_MIN);
    // The sum is -2147483649. Its remainder by 10 is -9 in C++, and 10 has to be added to reach 1.
    p.stepPreset (-1);
    EXPECT_EQ (p.bankIndex.load(), 0);
    EXPECT_EQ (p.presetIndex.load(), 1);   // (-2^31 - 1) wrapped into 0..9

    // Past the factory banks is the user list, here empty: nothing happens.
    p.bankIndex.store (INT_MAX);
    // An empty user list gives no count to wrap by, so the step must leave before taking a
    // remainder. Both indices stay as stored, even though this bank number is far out of range.
    p.presetIndex.store (3);
    p.stepPreset (1);
    EXPECT_EQ (p.bankIndex.load(), INT_MAX);
    EXPECT_EQ (p.presetIndex.load(), 3);
}

TEST_F (UserPresets, ListCoversTheThreeFoldersWithTheirExtensionsSortedIgnoringCase)
{
    // The main folder takes all three extensions in any case, while the other two folders take
    // just their own. A folder named like a preset is not listed, nor is the file inside it, so
    // the search does not go down into subfolders.
    writeFile (mainFolder().getChildFile ("b.mlvpreset"), "x");
    writeFile (mainFolder().getChildFile ("Night.ODPRESET"), "x");
    writeFile (mainFolder().getChildFile ("a.SxPreset"), "x");
    writeFile (mainFolder().getChildFile ("notes.txt"), "x");
    mainFolder().getChildFile ("Folder.mlvpreset").createDirectory();
    writeFile (mainFolder().getChildFile ("Folder.mlvpreset/inner.mlvpreset"), "x");
    writeFile (sonvexFolder().getChildFile ("Old.sxpreset"), "x");
    writeFile (sonvexFolder().getChildFile ("Skipped.odpreset"), "x");
    writeFile (oradelFolder().getChildFile ("Night.odpreset"), "x");
    writeFile (oradelFolder().getChildFile ("Skipped.mlvpreset"), "x");

    SonvexAudioProcessor p;
    p.refreshUserPresetList();

    juce::StringArray paths;
    // What remains after the root shows which folder each entry came from, which tells the two
    // Night files apart.
    for (const auto& f : p.userPresetFiles)
        paths.add (f.getFullPathName().fromFirstOccurrenceOf (appData().getFullPathName() + "/", false, false));

    // The comparison is exact in order and case. In plain character order "Night" would come
    // before "a", as capitals sort first. Files of the same name in different folders are both
    // kept.
    EXPECT_EQ (paths, juce::StringArray ({ "Vantrel/Melvaro/Presets/a.SxPreset", "Vantrel/Melvaro/Presets/b.mlvpreset",
                                           "Vantrel/Melvaro/Presets/Night.ODPRESET", "Vantrel/Oradel/Presets/Night.odpreset",
                                           "ZNTK/Sonvex/Presets/Old.sxpreset" }));
    // The names run parallel to the files, one per entry at the same index, without the extension.
    EXPECT_EQ (p.userPresetNames, juce::StringArray ({ "a", "b", "Night", "Night", "Old" }));
    EXPECT_EQ (p.getUserPresetsDirectory(), mainFolder());
}

TEST_F (UserPresets, MissingFoldersGiveAnEmptyList)
{
    SonvexAudioProcessor p;
    p.refreshUserPresetList();
    EXPECT_TRUE (p.userPresetFiles.isEmpty());
    EXPECT_TRUE (p.userPresetNames.isEmpty());
    EXPECT_FALSE (mainFolder().exists());   // looking does not create it
}

TEST_F (UserPresets, RootTagsAreComparedIgnoringCase)
{
    struct Case
    {
        const char* root;
        bool loads;
    };
    // clang-format off
    const Case cases[] = {
        { "MELVARO_PRESET", true }, { "melvaro_preset", true }, { "Oradel_Preset", true },
        { "SONVEX_PRESET", true },  { "MELVARO", false },       { "PRESET", false },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.root);
        UserPresets::removeFolders();
        // The extension is the same in every case, so the root tag alone decides. Each accepted
        // tag loads from this folder, whichever preset folder it might be expected in.
        writeFile (mainFolder().getChildFile ("P.mlvpreset"),
                   presetText (c.root, "Loaded", "<SLOT name=\"C\" notes=\"48 52 55\"/>"));

        // A new processor stands at bank 0, so a refused file shows as 0 and a loaded one as 10.
        SonvexAudioProcessor p;
        p.refreshUserPresetList();
        p.loadUserPreset (0);
        EXPECT_EQ (p.customLabel == "Loaded", c.loads);
        EXPECT_EQ (p.bankIndex.load(), c.loads ? 10 : 0);
    }
}

TEST_F (UserPresets, SlotsComeFromTheFirstSevenSlotChildren)
{
    // Tags in any case, other children skipped, attributes matched exactly.
    writeFile (mainFolder().getChildFile ("Many.mlvpreset"),
               presetText ("MELVARO_PRESET", "Many",
                           "<SLOT name=\"C\" notes=\"48 52 55\"/><OTHER name=\"x\" notes=\"1\"/>"
                           "<slot name=\"Dm\" notes=\"50 53 57\"/><Slot NAME=\"lost\" Notes=\"60\"/>"
                           "<SLOT name=\"E\" notes=\"52\"/><SLOT name=\"F\" notes=\"53\"/><SLOT name=\"G\" notes=\"55\"/>"
                           "<SLOT name=\"A\" notes=\"57\"/><SLOT name=\"B\" notes=\"59\"/><SLOT name=\"late\" notes=\"60\"/>"));
    writeFile (mainFolder().getChildFile ("Two.mlvpreset"),
               presetText ("MELVARO_PRESET", "Two", "<SLOT name=\"Am7\" notes=\"57 60 64 67\"/><SLOT/>"));

    SonvexAudioProcessor p;
    p.refreshUserPresetList();
    ASSERT_EQ (p.userPresetNames, juce::StringArray ({ "Many", "Two" }));

    // The file has nine SLOT children. OTHER takes no place, but the third SLOT does: its NAME and
    // Notes attributes don't match, so it becomes an empty chord. That fills seven with A, and B
    // and "late" are left out.
    p.loadUserPreset (0);
    const std::vector<Presets::Chord> many = {
        { "C", { 48, 52, 55 } },
        { "Dm", { 50, 53, 57 } },
        { "", {} },
        { "E", { 52 } },
        { "F", { 53 } },
        { "G", { 55 } },
        { "A", { 57 } },
    };
    EXPECT_EQ (slotsOf (p), many);
    EXPECT_EQ (p.bankIndex.load(), 10);
    EXPECT_EQ (p.presetIndex.load(), 0);
    EXPECT_FALSE (p.slotsCustom);

    // Loaded straight over the seven chords of Many, so the slots that the shorter file doesn't
    // mention must be cleared and not keep their old chords.
    p.loadUserPreset (1);
    const std::vector<Presets::Chord> two = { { "Am7", { 57, 60, 64, 67 } }, {}, {}, {}, {}, {}, {} };
    EXPECT_EQ (slotsOf (p), two);
    EXPECT_EQ (p.presetIndex.load(), 1);

    const auto saved = p.parameterTree.copyState();
    EXPECT_EQ ((int) saved.getProperty ("bankIndex"), 10);
    EXPECT_EQ (saved.getChildWithName ("SLOTS").getChild (0).getProperty ("notes").toString(), "57 60 64 67");
}

TEST_F (UserPresets, LabelIsTheNameAttributeEvenWhenEmptyElseTheFileName)
{
    // The leading digits fix the sort order, so list index i matches expected[i] below.
    writeFile (mainFolder().getChildFile ("1 Named.mlvpreset"), presetText ("MELVARO_PRESET", "Night Drive", ""));
    writeFile (mainFolder().getChildFile ("2 Empty.mlvpreset"), presetText ("MELVARO_PRESET", "", ""));
    writeFile (mainFolder().getChildFile ("3 Missing.v2.mlvpreset"), presetText ("MELVARO_PRESET", nullptr, ""));

    SonvexAudioProcessor p;
    p.refreshUserPresetList();
    // An empty name attribute still counts as a name and gives an empty label. In the last case
    // just the final extension is cut off, so ".v2" stays.
    const char* expected[] = { "Night Drive", "", "3 Missing.v2" };
    for (int i = 0; i < 3; ++i)
    {
        p.loadUserPreset (i);
        EXPECT_EQ (p.customLabel, juce::String (expected[i]));
    }
}

TEST_F (UserPresets, AFileThatDoesNotLoadChangesNothing)
{
    // The digits fix the order but are not the indices throughout: two files start with 5, so
    // Twice is entry 7, Overlong 8 and Large 9.
    writeFile (mainFolder().getChildFile ("0 Good.mlvpreset"),
               presetText ("MELVARO_PRESET", "Good", "<SLOT name=\"C\" notes=\"48 52 55\"/>"));
    writeFile (mainFolder().getChildFile ("1 Broken.mlvpreset"), "<MELVARO_PRESET name=\"Broken\"><SLOT");
    writeFile (mainFolder().getChildFile ("2 Wrong.mlvpreset"), presetText ("CHORDS", "Wrong", ""));
    // The length is given because the text contains a zero byte, at which a plain literal would
    // end.
    writeFile (mainFolder().getChildFile ("3 Binary.mlvpreset"), std::string ("\x01\x02\xff\xfe\x00\x80", 6));
    writeFile (mainFolder().getChildFile ("4 Gone.mlvpreset"), presetText ("MELVARO_PRESET", "Gone", ""));
    writeFile (mainFolder().getChildFile ("5 Mark.mlvpreset"), "\xef\xbb\xbf");      // a byte-order mark alone
    ASSERT_TRUE (mainFolder().getChildFile ("5 None.mlvpreset").create().wasOk());   // empty
    writeFile (mainFolder().getChildFile ("6 Twice.mlvpreset"), "<MELVARO_PRESET name=\"A\" name=\"B\"/>");
    // Read as Windows-1252, an overlong form is no name character.
    writeFile (mainFolder().getChildFile ("7 Overlong.mlvpreset"), "<MELVARO_PRESET><S\xc1\x8cOT notes=\"60 64\"/></MELVARO_PRESET>");
    // Larger than any preset, by a comment.
    const auto good = presetText ("MELVARO_PRESET", "Large", "<SLOT notes=\"48\"/>");
    // The comment marks take 4 + 3 = 7 characters and the filler is 6 short of the remaining room,
    // so the file is exactly one byte longer than maxInputBytes.
    writeFile (mainFolder().getChildFile ("8 Large.mlvpreset"),
               "<!--" + juce::String::repeatedString ("-", (int) OutsideXml::maxInputBytes - good.length() - 6) + "-->" + good);

    SonvexAudioProcessor p;
    p.refreshUserPresetList();
    ASSERT_EQ (p.userPresetFiles.size(), 10);
    // Deleted after the list was made, so entry 4 still has a valid index but its file can no
    // longer be opened.
    p.userPresetFiles[4].deleteFile();

    // Starts away from bank 0, preset 0, so that a failed load which fell back to the starting
    // state would be noticed too.
    p.loadFactoryPreset (5, 5);
    const auto before = slotsOf (p);
    const auto tree = savedTreeText (p);
    // Entries 1 to 9 are the bad files, while -1 and 10 lie just outside the list of ten on either
    // side.
    for (int index : { 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 10 })
    {
        p.loadUserPreset (index);
        EXPECT_EQ (slotsOf (p), before) << index;
        EXPECT_EQ (p.customLabel, juce::String (factoryPreset (5, 5).name));
        EXPECT_EQ (p.bankIndex.load(), 5);
        EXPECT_EQ (p.presetIndex.load(), 5);
        EXPECT_EQ (savedTreeText (p), tree);
    }

    // Stepping onto an unreadable file stops there: each further step tries the same file.
    p.loadUserPreset (0);
    ASSERT_EQ (p.customLabel, "Good");
    // From entry 0 the step tries entry 1, the broken file. As the load fails, the index stays at
    // 0 and the second step starts from there again.
    p.stepPreset (1);
    p.stepPreset (1);
    EXPECT_EQ (p.presetIndex.load(), 0);
    EXPECT_EQ (p.customLabel, "Good");
}

TEST_F (UserPresets, AFileAsLongAsTheLongestReadLoads)
{
    const auto good = presetText ("MELVARO_PRESET", "Long", "<SLOT notes=\"48 52\"/>");
    // With the 7 characters of the comment marks, the filler brings the file to exactly
    // maxInputBytes, one byte less than the refused file in the test above. The size is asserted
    // next, so the test can't pass on a shorter file.
    writeFile (mainFolder().getChildFile ("Long.mlvpreset"),
               "<!--" + juce::String::repeatedString ("-", (int) OutsideXml::maxInputBytes - good.length() - 7) + "-->" + good);
    ASSERT_EQ (mainFolder().getChildFile ("Long.mlvpreset").getSize(), (juce::int64) OutsideXml::maxInputBytes);

    SonvexAudioProcessor p;
    p.refreshUserPresetList();
    p.loadUserPreset (0);
    EXPECT_EQ (p.customLabel, "Long");
    EXPECT_EQ (p.slots[0].notes, std::vector<int> ({ 48, 52 }));
}

TEST_F (UserPresets, OnlyRegularFilesAreListedAndRead)
{
    // A pipe would block the reader until something writes to it, a device would never end.
    const auto real = writeFile (mainFolder().getChildFile ("Real.mlvpreset"), presetText ("MELVARO_PRESET", "Real", ""));
    ASSERT_EQ (mkfifo (mainFolder().getChildFile ("Pipe.mlvpreset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (mainFolder().getChildFile ("Zero.mlvpreset"), false));
    // A link to a regular file counts as one, so the check must look at what a link points to and
    // not refuse links as such. The link to the device is left out by the same rule.
    ASSERT_TRUE (real.createSymbolicLink (mainFolder().getChildFile ("Linked.mlvpreset"), false));

    SonvexAudioProcessor p;
    p.refreshUserPresetList();
    EXPECT_EQ (p.userPresetNames, juce::StringArray ({ "Linked", "Real" }));
    // Entry 0 is the link. The label comes from the name attribute inside the target, hence "Real"
    // and not "Linked".
    p.loadUserPreset (0);
    EXPECT_EQ (p.customLabel, "Real");
    EXPECT_EQ (p.bankIndex.load(), 10);

    // Replaced after the list was made.
    p.loadFactoryPreset (2, 2);
    for (const char* kind : { "pipe", "device" })
    {
        SCOPED_TRACE (kind);
        ASSERT_TRUE (real.deleteFile());
        // Comparing with a std::string compares the characters; two const char* would compare
        // addresses.
        if (kind == std::string ("pipe"))
            ASSERT_EQ (mkfifo (real.getFullPathName().toRawUTF8(), 0600), 0);
        else
            ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (real, false));
        // The list is not refreshed in between, so it still holds entry 1 from when it was a
        // regular file. The kind of file therefore has to be checked again at load time, or this
        // call would block or never end.
        p.loadUserPreset (1);
        EXPECT_EQ (p.bankIndex.load(), 2);
        EXPECT_EQ (slotsOf (p), chordsOf (factoryPreset (2, 2)));
    }
}

TEST_F (UserPresets, SteppingWrapsThroughTheUserList)
{
    for (const char* name : { "A", "B", "C" })
        writeFile (mainFolder().getChildFile (juce::String (name) + ".mlvpreset"), presetText ("MELVARO_PRESET", name, ""));

    SonvexAudioProcessor p;
    p.refreshUserPresetList();
    p.loadUserPreset (2);
    // The list has three entries, so its own length is what wraps here, not ten: 2 + 1 goes to 0,
    // which is A, and then 0 - 4 = -4 wraps to 2, which is C.
    p.stepPreset (1);
    EXPECT_EQ (p.customLabel, "A");
    p.stepPreset (-4);
    EXPECT_EQ (p.customLabel, "C");
    EXPECT_EQ (p.bankIndex.load(), 10);
    EXPECT_EQ (p.presetIndex.load(), 2);
}

TEST_F (UserPresets, DocumentsThatWouldTripTheXmlParserAreRefusedQuietly)
{
    // Each of these makes the framework's parser assert, hang or read a file named in the text.
    const char* texts[] = {
        "<MELVARO_PRESET><1SLOT/></MELVARO_PRESET>",
        "<MELVARO_PRESET -name=\"x\"/>",
        "<MELVARO_PRESET><SLOT><?pi?>text</SLOT></MELVARO_PRESET>",
        "<!DOCTYPE x SYSTEM \"/etc/hostname\"><MELVARO_PRESET name=\"&x;\"/>",
        "<MELVARO_PRESET name=\"&#x\"/>",
        "<MELVARO_PRESET name=\"&bogus;\"/>",
    };

    // One processor serves all the texts. Since each must be refused, bank 0 carries over from one
    // to the next.
    SonvexAudioProcessor p;
    for (const char* text : texts)
    {
        UserPresets::removeFolders();
        writeFile (mainFolder().getChildFile ("P.mlvpreset"), std::string (text));
        p.refreshUserPresetList();
        p.loadUserPreset (0);
        EXPECT_EQ (p.bankIndex.load(), 0) << text;
    }

    // Deep nesting is refused before it reaches the recursive parser.
    UserPresets::removeFolders();
    // A parser that calls itself once per level would go 100000 calls deep here and could run out
    // of stack.
    writeFile (mainFolder().getChildFile ("Deep.mlvpreset"),
               "<MELVARO_PRESET>" + juce::String::repeatedString ("<a>", 100000) + "</MELVARO_PRESET>");
    p.refreshUserPresetList();
    p.loadUserPreset (0);
    EXPECT_EQ (p.bankIndex.load(), 0);

    // What a hand-edited file may hold still loads: comments, CDATA, entities, a byte-order mark.
    UserPresets::removeFolders();
    writeFile (mainFolder().getChildFile ("Edited.mlvpreset"),
               std::string ("\xef\xbb\xbf<?xml version=\"1.0\"?><!-- mine --><MELVARO_PRESET name=\"R&amp;B &#35;1 &#x263A;\">"
                            "<![CDATA[ ignored ]]> text <SLOT name='C&apos;' notes='48&#9;52'></SLOT></MELVARO_PRESET>"));
    p.refreshUserPresetList();
    p.loadUserPreset (0);
    // &amp;, &#35; and &#x263A; become &, # and the smiling face, whose UTF-8 bytes are spelled
    // out here. In the notes, &#9; is a tab, which separates 48 from 52. The CDATA and loose text
    // before the SLOT don't take up a slot.
    EXPECT_EQ (p.customLabel, juce::String (juce::CharPointer_UTF8 ("R&B #1 \xe2\x98\xba")));
    EXPECT_EQ (p.slots[0], (Presets::Chord { "C'", { 48, 52 } }));
}

TEST_F (UserPresets, ChordNamesFromOutsideLoadAgainFromTheFileTheBrowserSaves)
{
    // A lone surrogate, written raw in UTF-8; a UTF-16 file, whose pair the framework reads as two
    // lone ones. The framework's writer refers to both by number.
    const char16_t utf16[] = u"\xfeff<MELVARO_PRESET><SLOT name=\"D\U0001F3B9\" notes=\"50 54 57\"/></MELVARO_PRESET>";
    writeFile (mainFolder().getChildFile ("1.mlvpreset"), "<MELVARO_PRESET><SLOT name=\"C\xed\xa0\x80\" notes=\"48 52 55\"/></MELVARO_PRESET>");
    // The size leaves out the closing zero of the literal, which would otherwise end up in the
    // file as an extra character. The mark at the front tells the reader the byte order.
    writeFile (mainFolder().getChildFile ("2.mlvpreset"), std::string ((const char*) utf16, sizeof (utf16) - sizeof (char16_t)));
    writeFile (mainFolder().getChildFile ("3.mlvpreset"), "<MELVARO_PRESET><SLOT name=\"C\xc0\xad\" notes=\"48 52 55\"/></MELVARO_PRESET>");
    writeFile (mainFolder().getChildFile ("4.mlvpreset"), "\xef\xbb\xbf<MELVARO_PRESET><SLOT name=\"C\xc3\xa9\" notes=\"48 52 55\"/></MELVARO_PRESET>");

    // A surrogate or an overlong form is not UTF-8: such a file is read as Windows-1252, as any
    // other file whose bytes are not UTF-8.
    const juce::String names[] = {
        juce::String (juce::CharPointer_UTF8 ("C\xc3\xad\xc2\xa0\xe2\x82\xac")),
        juce::String ("D") + juce::String::charToString (0xd83c) + juce::String::charToString (0xdfb9),
        juce::String (juce::CharPointer_UTF8 ("C\xc3\x80\xc2\xad")),
        juce::String (juce::CharPointer_UTF8 ("C\xc3\xa9")),
    };

    SonvexAudioProcessor p;
    for (int index : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE (index);
        // The file written at the end of each pass is deleted again, so this refresh brings the
        // list back to the four originals and index matches names[index].
        p.refreshUserPresetList();
        p.loadUserPreset (index);
        ASSERT_EQ (p.bankIndex.load(), 10);
        const auto loaded = slotsOf (p);
        ASSERT_EQ (loaded[0].notes.size(), 3u);
        EXPECT_EQ (juce::String (loaded[0].name), names[index]);

        // "0" sorts ahead of the other four, so the saved copy is entry 0 after the refresh.
        const auto again = mainFolder().getChildFile ("0 Again.mlvpreset");
        ASSERT_TRUE (p.writeUserPresetFile (again));

        // Replaces the slots, so the comparison below can't succeed on chords that were still in
        // memory.
        p.loadFactoryPreset (0, 0);
        p.refreshUserPresetList();
        p.loadUserPreset (0);
        EXPECT_EQ (p.customLabel, "0 Again");
        EXPECT_EQ (slotsOf (p), loaded);
        again.deleteFile();
    }
}

TEST_F (UserPresets, RandomAndMutatedFilesNeverCrash)
{
    const std::string seed =
        presetText ("MELVARO_PRESET", "Night Drive",
                    "<SLOT name=\"Cmaj7\" notes=\"48 52 55 59\"/>\r\n<SLOT name=\"Dm9\" notes=\"50 53 57 60 64\"/>\r\n"
                    "<SLOT name=\"\" notes=\"\"/>")
            .toStdString();
    const std::string tokens[] = {
        "<", ">", "/>", "</", "&", "&#x", "&#xD800;", "&lt;", "&bogus;", "<?x?>", "<!--", "<![CDATA[", "<!DOCTYPE a>",
        "\"", "=", " ", "\r\n", "99999999999", "-2147483648", "x67", "\xff\xfe", "\xef\xbb\xbf", std::string (1, '\0'),
        "<1a>", " base64:n=\"2000000000.\"", "<SLOT notes=\"60 61\"/>", "<slot name=\"s\"/>", "\xc3\xa9"
    };

    // A fixed seed repeats the same sequence on each run, so a failing iteration number can be
    // looked up again with the same library.
    std::mt19937 random (7);
    // Gives 0 to n - 1 and needs n above 0: with 0 the upper bound would wrap to the largest
    // size_t and the result would be no valid index.
    auto pick = [&random] (size_t n) { return (size_t) std::uniform_int_distribution<size_t> (0, n - 1) (random); };
    const auto file = mainFolder().getChildFile ("Fuzz.mlvpreset");

    SonvexAudioProcessor p;
    for (int iteration = 0; iteration < 400; ++iteration)
    {
        auto text = seed;
        const int mutations = 1 + (int) pick (4);
        // An erase can empty the text, and then pick (text.size()) below would be called with 0,
        // so the loop ends early.
        for (int m = 0; m < mutations && ! text.empty(); ++m)
        {
            // The + 1 includes the position after the last character, where both erase and insert
            // are still allowed.
            const auto at = pick (text.size() + 1);
            switch (pick (4))
            {
                case 0: text[pick (text.size())] = (char) pick (256); break;
                case 1: text.erase (at, pick (24)); break;
                // Copies up to 47 characters from elsewhere in the text, which can repeat or nest
                // parts of tags. substr and erase shorten a count that runs past the end.
                case 2: text.insert (at, text.substr (pick (text.size()), pick (48))); break;
                default: text.insert (at, tokens[pick (std::size (tokens))]); break;
            }
        }

        SCOPED_TRACE (iteration);
        writeFile (file, text);
        p.refreshUserPresetList();
        p.loadUserPreset (0);

        // Holds whether or not the file loaded: either way each note in the slots must lie in 1 to
        // 127.
        for (const auto& chord : p.slots)
            for (int note : chord.notes)
                ASSERT_TRUE (note >= 1 && note <= 127);
    }
}

TEST_F (UserPresets, LoadingReportsWhetherThePresetLoaded)
{
    writeFile (mainFolder().getChildFile ("0 Good.mlvpreset"), presetText ("MELVARO_PRESET", "Good", ""));
    writeFile (mainFolder().getChildFile ("1 Wrong.mlvpreset"), presetText ("CHORDS", "Wrong", ""));
    writeFile (mainFolder().getChildFile ("2 Gone.mlvpreset"), presetText ("MELVARO_PRESET", "Gone", ""));

    SonvexAudioProcessor p;
    p.refreshUserPresetList();
    // Entry 2 stays in the list, so this is a failure to read, unlike -1 and 3, which fail because
    // they lie outside the three entries.
    p.userPresetFiles[2].deleteFile();

    struct Case
    {
        int index;
        bool loads;
    };
    for (const auto& c : { Case { 0, true }, Case { 1, false }, Case { 2, false }, Case { -1, false }, Case { 3, false } })
        EXPECT_EQ (p.loadUserPreset (c.index), c.loads) << c.index;
}

TEST_F (UserPresets, TheWriterSavesTheSlotsAsTheReaderReadsThem)
{
    // In the second name below, the literal is split before the 7 because a hex escape takes in
    // all hex digits that follow, and "\xb87" would be a single, too large value.
    SonvexAudioProcessor p;
    // clang-format off
    const std::vector<Presets::Chord> written = {
        { "Cmaj7", { 48, 52, 55, 59 } }, { "B\xc3\xb8" "7", { 50, 53, 57 } }, {}, {}, {}, {}, {},
    };
    // clang-format on
    p.setSlots (written.data(), 7, "Custom", true);

    const auto file = mainFolder().getChildFile ("v2.0 Night Drive.mlvpreset");
    ASSERT_TRUE (p.writeUserPresetFile (file));   // the folder is created on the way

    // The framework's default text form: a UTF-8 declaration, CR LF line ends, seven SLOTs.
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MELVARO_PRESET name=\"v2.0 Night Drive\">\r\n"))
        << text;
    EXPECT_TRUE (text.contains ("<SLOT name=\"Cmaj7\" notes=\"48 52 55 59\"/>\r\n"));
    // Empty slots are written out as well, so the chords after one would keep their positions when
    // read back.
    EXPECT_TRUE (text.contains ("<SLOT name=\"\" notes=\"\"/>\r\n"));
    // Counting "<" finds all tags at once, as none of the names contains one: 10 in all, so no
    // extra element is written.
    EXPECT_EQ (text.retainCharacters ("<").length(), 1 + 1 + 7 + 1);   // declaration, root, slots, end

    // Puts other chords in the slots, so that the match below has to come from the file.
    p.loadFactoryPreset (1, 1);
    p.refreshUserPresetList();
    ASSERT_TRUE (p.loadUserPreset (0));
    EXPECT_EQ (slotsOf (p), written);
    EXPECT_EQ (p.customLabel, "v2.0 Night Drive");
    EXPECT_FALSE (p.slotsCustom);

    // Writing again replaces the file whole.
    p.setSlots (nullptr, 0, {}, true);
    // The path is unchanged, so the list needs no refresh before entry 0 is loaded again. Seven
    // empty chords coming back show that nothing of the longer first version is left.
    ASSERT_TRUE (p.writeUserPresetFile (file));
    p.loadUserPreset (0);
    EXPECT_EQ (slotsOf (p), std::vector<Presets::Chord> (7));
}

TEST_F (UserPresets, AWriteThatCannotHappenReportsItAndLeavesNoFile)
{
    // A file where the folder should be: neither the folder nor the preset can be made.
    writeFile (mainFolder().getChildFile ("Blocker"), "x");
    // The parent of this path is an ordinary file, so creating the folder has to fail.
    const auto target = mainFolder().getChildFile ("Blocker/Song.mlvpreset");

    SonvexAudioProcessor p;
    EXPECT_FALSE (p.writeUserPresetFile (target));
    EXPECT_FALSE (target.exists());
    // The blocking file alone remains, so a failed write leaves no temporary file beside it
    // either.
    EXPECT_EQ (mainFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (UserPresets, ARefreshKeepsTheLoadedAndTheStashedPositionOnTheirFiles)
{
    auto write = [] (const char* name) {
        writeFile (mainFolder().getChildFile (juce::String (name) + ".mlvpreset"),
                   presetText ("MELVARO_PRESET", name, "<SLOT name=\"C\" notes=\"48 52 55\"/>"));
    };
    for (const char* name : { "B", "D", "F" })
        write (name);

    SonvexAudioProcessor p;
    setPlainParameter (p, ParamIDs::mode, MODE_CHORD_PRESETS);
    p.refreshUserPresetList();
    p.loadUserPreset (1);
    // Records the position along with the slots, so after the next load there are two positions to
    // keep in step: 1 for D and 2 for F.
    p.stashCurrentSlots();   // at D
    p.loadUserPreset (2);    // at F

    // Two presets sort in before both.
    write ("A");
    // With A and C added, D moves from 1 to 3 and F from 2 to 4.
    write ("C");
    p.refreshUserPresetList();
    ASSERT_EQ (p.userPresetNames, juce::StringArray ({ "A", "B", "C", "D", "F" }));
    // The refresh finds each file's new place and has to update the live index, the stash and the
    // state tree. A tree left at 2 would point to C in the next saved project.
    EXPECT_EQ (p.presetIndex.load(), 4);
    EXPECT_EQ (p.stashedSlots.presetIndex, 3);
    EXPECT_EQ (p.getActivePresetLabel(), "F");
    EXPECT_EQ ((int) p.parameterTree.copyState().getProperty ("presetIndex"), 4);

    // A project saved now reopens on F.
    const auto blob = saveState (p);
    SonvexAudioProcessor reopened;
    reopened.setStateInformation (blob.getData(), (int) blob.getSize());
    // Called by hand in place of the message thread, so that the restore is complete before the
    // checks.
    Access::handleAsyncUpdate (reopened);
    EXPECT_EQ (reopened.customLabel, "F");
    EXPECT_EQ (reopened.presetIndex.load(), 4);

    // Stepping goes on from F's place in the new list.
    p.stepPreset (-1);
    EXPECT_EQ (p.customLabel, "D");

    // A factory position is not a user-list index.
    p.loadFactoryPreset (3, 1);
    // Sorts in before all the others, so each user entry moves up by one. The factory index 1 must
    // not move with them.
    write ("0");
    p.refreshUserPresetList();
    EXPECT_EQ (p.bankIndex.load(), 3);
    EXPECT_EQ (p.presetIndex.load(), 1);
}

TEST_F (UserPresets, APositionWhoseFileIsGoneStaysAsItWas)
{
    for (const char* name : { "A", "B", "C" })
        writeFile (mainFolder().getChildFile (juce::String (name) + ".mlvpreset"), presetText ("MELVARO_PRESET", name, ""));

    SonvexAudioProcessor p;
    p.refreshUserPresetList();
    p.loadUserPreset (1);
    // Leaves A and C, so index 1 would now name C. The index and label still stay as they were
    // loaded: the refresh neither resets them nor loads the file that moved into the place.
    mainFolder().getChildFile ("B.mlvpreset").deleteFile();
    p.refreshUserPresetList();
    EXPECT_EQ (p.presetIndex.load(), 1);
    EXPECT_EQ (p.customLabel, "B");
}
