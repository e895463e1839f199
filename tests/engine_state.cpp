// The saved state: the host's save and load, the restore of slots and planets, and what a load
// from outside may carry.
#include "engine/OutsideXml.h"
#include "support/HostBlob.h"
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Access = EngineTestAccess;
using P = SonvexAudioProcessor;

// A host load followed by the restore on the message thread.
void load (P& p, const void* data, size_t size)
{
    // Only takes the blob in and, if it passes the checks, marks a restore as pending. The preset
    // position keeps its old value until the call below.
    p.setStateInformation (data, (int) size);
    // Called directly, so that the restore has finished when load returns and no test depends on a
    // message loop.
    Access::handleAsyncUpdate (p);
}

void load (P& p, const juce::MemoryBlock& block) { load (p, block.getData(), block.getSize()); }

void load (P& p, const std::string& blob) { load (p, blob.data(), blob.size()); }

std::string savedText (P& p)
{
    const auto block = saveState (p);
    // The block is a header of 8 bytes (4 of magic, 4 of length), the XML text and one closing
    // zero, so a text of 100 bytes sits in a block of 109. The block must hold at least 9 bytes,
    // or the subtraction wraps.
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

float paramValue (P& p, const char* id)
{
    // Gives the plain value, not the normalised one: 7 for the key, not a fraction of its range.
    // The id must exist, since the pointer is used without a check.
    return p.parameterTree.getRawParameterValue (id)->load();
}

std::vector<Presets::Chord> slotsOf (const P& p) { return { p.slots.begin(), p.slots.end() }; }

std::vector<Presets::Chord> factoryChords (int bank, int preset)
{
    const auto& chords = Presets::getFactoryBanks()[(size_t) bank].presets[(size_t) preset].chords;
    return { chords.begin(), chords.end() };
}

juce::String factoryName (int bank, int preset)
{
    return juce::String (Presets::getFactoryBanks()[(size_t) bank].presets[(size_t) preset].name);
}

juce::File userFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Vantrel/Melvaro/Presets");
}

void writeUserPreset (const juce::String& fileName, const std::string& text)
{
    // The fixture removes this folder before every test, so it is made here. Writing the same file
    // name again replaces the earlier text, which is how a test turns a good preset into a broken
    // one.
    userFolder().createDirectory();
    userFolder().getChildFile (fileName).replaceWithData (text.data(), text.size());
}

// Checks that nothing the audio thread reads holds garbage.
void expectSaneAudioCopies (P& p)
{
    // A failed ASSERT leaves only this function, so the calling test carries on with its next
    // statement.
    const auto& rows = Access::slotRows (p);
    for (int s = 0; s < Presets::NUM_SLOTS; ++s)
    {
        ASSERT_GE (rows.slotNoteCountRt[s], 0);
        // A row holds 12 notes at most, even where the slot itself keeps a longer chord.
        ASSERT_LE (rows.slotNoteCountRt[s], 12);
        for (int i = 0; i < rows.slotNoteCountRt[s]; ++i)
        {
            ASSERT_GE (rows.slotNotesRt[s][i], 1);
            ASSERT_LE (rows.slotNotesRt[s][i], 127);
        }
    }

    const auto& rt = Access::planetsRt (p);
    for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
    {
        ASSERT_GE (rt.ring[i], 0);
        ASSERT_LE (rt.ring[i], 5);
        // Only the upper end is checked, because the engine's copy has no lower limit for the
        // degree: a saved INT_MIN arrives there unchanged.
        ASSERT_LE (rt.degree[i], 192);
        // Written as comparisons that must hold, so that a NaN fails too: every ordered comparison
        // with NaN is false.
        ASSERT_TRUE (rt.phaseFrac[i] >= 0.0f && rt.phaseFrac[i] <= 1.0f);
        ASSERT_TRUE (rt.vel[i] >= 0.05f && rt.vel[i] <= 1.0f);
    }

    for (auto* parameter : p.getParameters())
        ASSERT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (32);
}

// Clears the user presets before and after each test. Files left by an aborted run would otherwise
// shift the positions in the user preset list, and the tests address presets by position.
class SavedState : public ::testing::Test
{
protected:
    void SetUp() override { removeUserFolders(); }
    void TearDown() override { removeUserFolders(); }

    static void removeUserFolders()
    {
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Vantrel").deleteRecursively();
    }
};
}   // namespace

TEST_F (SavedState, FactoryPresetParametersPlanetsAndEditorWidthComeBack)
{
    P a;
    setPlainParameter (a, "key", 7);
    setPlainParameter (a, "humanize", 0.37f);
    setPlainParameter (a, "arpOn", 1);
    setPlainParameter (a, "chordNotes", 6);
    a.loadFactoryPreset (2, 4);

    auto planets = a.planets;
    planets[0].phase = 0.3f;
    planets[1].vel = 0.65f;
    // The fields are active, degree, ring, phase, velocity and octave, in that order: an active
    // planet of degree 9 on ring 4, an eighth of the way round, one octave down.
    planets[5] = { true, 9, 4, 0.125f, 0.1f, -1 };
    a.commitPlanets (planets);
    a.setSavedEditorWidth (1234);

    P b;
    load (b, saveState (a));

    // Compares the normalised values exactly, with no tolerance, so the saved text has to carry
    // enough digits to give back the same float, as for the 0.37 of humanize.
    for (int i = 0; i < a.getParameters().size(); ++i)
        EXPECT_EQ (b.getParameters()[i]->getValue(), a.getParameters()[i]->getValue()) << i;
    EXPECT_EQ (slotsOf (b), factoryChords (2, 4));
    EXPECT_EQ (b.customLabel, factoryName (2, 4));
    EXPECT_FALSE (b.slotsCustom);
    EXPECT_EQ (b.bankIndex.load(), 2);
    EXPECT_EQ (b.presetIndex.load(), 4);
    EXPECT_EQ (b.planets, planets);
    // A new instance starts at version 1, and a load that carries planets adds one.
    EXPECT_EQ (b.planetsVersion.load(), 2);
    EXPECT_EQ (b.getSavedEditorWidth(), 1234);
    EXPECT_TRUE (b.onboardingSeen.load());
    EXPECT_FALSE (Access::restorePending (b));
    // Comparing the whole texts also catches a difference in anything the checks above don't name.
    EXPECT_EQ (savedText (b), savedText (a));
}

TEST_F (SavedState, PresetSlotsAreLoadedAgainNotReadBack)
{
    P p;
    // With slotsCustom at 0 the position decides: bank 2, preset 4 is loaded again and the stored
    // chord of notes 1, 2 and 3 must not appear.
    load (p, hostBlob ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Melvaro bankIndex=\"2\" presetIndex=\"4\" slotsCustom=\"0\">"
                     "<SLOTS><SLOT name=\"stale\" notes=\"1 2 3\"/></SLOTS></Melvaro>"));

    EXPECT_EQ (slotsOf (p), factoryChords (2, 4));
    const auto saved = p.parameterTree.copyState().getChildWithName ("SLOTS");
    // The tree is rewritten as well, from the one stale child to seven, so the next save no longer
    // holds the old chord.
    ASSERT_EQ (saved.getNumChildren(), 7);
    EXPECT_EQ (saved.getChild (0).getProperty ("name").toString(), juce::String (factoryChords (2, 4)[0].name));
}

TEST_F (SavedState, CustomSlotsComeBackWithLabelAndPosition)
{
    P a;
    const juce::String degreeName (juce::CharPointer_UTF8 ("C\xc2\xb0 & <ø>"));
    const Presets::Chord chords[] = {
        { "Am7", { 57, 60, 64, 67 } },
        { degreeName.toStdString(), { 48, 51, 54 } },
        { "", {} },
        { "Big", { 36, 40, 43, 47, 50, 53, 57, 60, 64, 67, 71, 74, 77, 81 } },
    };
    // Label and names contain quotes, an ampersand, angle brackets and letters outside ASCII,
    // which the XML has to escape and give back. The empty chord must keep its place, or the one
    // after it would move up.
    a.setSlots (chords, 4, "My \"Set\"", true);
    a.bankIndex.store (6);
    a.presetIndex.store (3);
    // Copies slots, label and position into the tree that a save is made from. It comes after the
    // two stores, so that the position written is 6 and 3.
    a.writeSlotsToState();

    P b;
    load (b, saveState (a));
    EXPECT_EQ (slotsOf (b), slotsOf (a));
    EXPECT_EQ (b.customLabel, "My \"Set\"");
    EXPECT_TRUE (b.slotsCustom);
    EXPECT_EQ (b.bankIndex.load(), 6);
    EXPECT_EQ (b.presetIndex.load(), 3);
    // The fourth chord has 14 notes. The slots keep them all, as the comparison above shows, while
    // the audio thread's row is cut to 12.
    EXPECT_EQ (Access::slotRows (b).slotNoteCountRt[3], 12);
}

TEST_F (SavedState, CustomStateReadsUpToSevenChildrenOfAnyTypeAndDefaultsTheLabel)
{
    P p;
    load (p, hostBlob ("<Melvaro slotsCustom=\"1\" bankIndex=\"-4\" presetIndex=\"99\"><SLOTS>"
                     "<SLOT name=\"A\" notes=\"57 61 64\"/><OTHER name=\"B\" notes=\"59\"/><SLOT notes=\"60 junk 0 61\"/>"
                     "</SLOTS></Melvaro>"));

    // The third child has no name and gets an empty one. Of "60 junk 0 61" only 60 and 61 stay,
    // since neither a word nor note 0 counts as a note. The four slots without a child end up
    // empty.
    const std::vector<Presets::Chord> expected = { { "A", { 57, 61, 64 } }, { "B", { 59 } }, { "", { 60, 61 } }, {}, {}, {}, {} };
    EXPECT_EQ (slotsOf (p), expected);
    EXPECT_EQ (p.customLabel, "Custom");
    EXPECT_TRUE (p.slotsCustom);
    EXPECT_EQ (p.bankIndex.load(), -4);   // stored as read
    EXPECT_EQ (p.presetIndex.load(), 99);
    EXPECT_EQ (p.parameterTree.copyState().getChildWithName ("SLOTS").getNumChildren(), 3);   // not rewritten

    // Stepping from there stays inside the banks.
    p.stepPreset (1);
    // The bank is clamped, not wrapped: -4 becomes 0, where wrapping among ten banks would give 6.
    // The preset does wrap: 99 + 1 = 100, which is 0 among ten.
    EXPECT_EQ (p.bankIndex.load(), 0);
    EXPECT_EQ (p.presetIndex.load(), 0);
}

TEST_F (SavedState, CustomWithoutSlotsFallsBackToThePosition)
{
    // A missing SLOTS element and an empty one count alike as no saved chords. The custom flag and
    // the label "Lost" are then given up too, because they would describe chords that are not
    // there.
    for (const char* slots : { "", "<SLOTS/>" })
    {
        P p;
        load (p, hostBlob (std::string ("<Melvaro slotsCustom=\"1\" bankIndex=\"3\" presetIndex=\"7\" customLabel=\"Lost\">") + slots + "</Melvaro>"));
        EXPECT_EQ (slotsOf (p), factoryChords (3, 7)) << slots;
        EXPECT_FALSE (p.slotsCustom);
        EXPECT_EQ (p.customLabel, factoryName (3, 7));
    }
}

TEST_F (SavedState, UserPresetSlotsComeBackFromTheFileOrFallBack)
{
    writeUserPreset ("A.mlvpreset", "<MELVARO_PRESET name=\"A\"><SLOT name=\"C\" notes=\"48 52 55\"/></MELVARO_PRESET>");
    writeUserPreset ("B.mlvpreset", "<MELVARO_PRESET name=\"B\"><SLOT name=\"D\" notes=\"50 54 57\"/></MELVARO_PRESET>");

    P a;
    // The list must be read before a preset is loaded by its position. Here A is at 0 and B at 1.
    a.refreshUserPresetList();
    a.loadUserPreset (1);
    const auto blob = saveState (a);

    P b;
    load (b, blob);
    EXPECT_EQ (b.slots[0], (Presets::Chord { "D", { 50, 54, 57 } }));
    EXPECT_EQ (b.customLabel, "B");
    // The factory banks are 0 to 9, and 10 stands for the user presets. The second instance never
    // read the list itself, so the restore has to do it before it can find position 1.
    EXPECT_EQ (b.bankIndex.load(), 10);
    EXPECT_EQ (b.presetIndex.load(), 1);
    EXPECT_EQ (b.userPresetNames, juce::StringArray ({ "A", "B" }));

    // The file now fails to load: the slots stay as they were (a fresh instance: factory 0 of 0).
    writeUserPreset ("B.mlvpreset", "not xml");
    P c;
    load (c, blob);
    EXPECT_EQ (slotsOf (c), factoryChords (0, 0));
    // The position does not stay at 10 either, so it still matches the chords that are in the
    // slots.
    EXPECT_EQ (c.bankIndex.load(), 0);

    // Past the end of the list: factory preset 0 of bank 0.
    userFolder().getChildFile ("B.mlvpreset").deleteFile();
    P d;
    // Starts away from the first preset. Otherwise slots left untouched and slots set back to
    // preset 0 of bank 0 would look the same.
    d.loadFactoryPreset (4, 4);
    load (d, blob);
    EXPECT_EQ (slotsOf (d), factoryChords (0, 0));
    EXPECT_EQ (d.bankIndex.load(), 0);
    EXPECT_EQ (d.presetIndex.load(), 0);
}

TEST_F (SavedState, BlobsFailingAnyCheckAreIgnored)
{
    P source;
    setPlainParameter (source, "key", 3);
    const auto good = savedText (source);
    auto lowerCase = good;
    // The root's opening tag is the first match and its closing tag the last, hence find here and
    // rfind below. Both have to change, or the tags would no longer match.
    lowerCase.replace (lowerCase.find ("<Melvaro"), 8, "<melvaro");
    lowerCase.replace (lowerCase.rfind ("</Melvaro"), 9, "</melvaro");

    auto repeated = good;
    // Puts a second value attribute before the one that follows the key's id, so both stand in the
    // same element.
    repeated.insert (repeated.find ("value=", repeated.find ("id=\"key\"")), "value=\"5.0\" ");

    // The framework takes these forms as UTF-8, and its writer then drops bytes from a name.
    auto replaced = [&good] (const std::string& from, const std::string& to) {
        // Works on a copy, so each case starts from the unchanged text. The searched part must
        // occur in it: replace throws if find comes back with npos.
        auto text = good;
        return text.replace (text.find (from), from.size(), to);
    };

    // A comment in the prolog makes the text as long as wanted.
    auto padded = [&good] (size_t length) {
        // The 7 is the length of the comment's opening and closing marks, 4 + 3. With a good text
        // of 300 bytes and 1000 wanted, 693 dashes are added: 4 + 693 + 3 + 300 = 1000. The wanted
        // length must be at least the text's size plus 7.
        return "<!--" + std::string (length - good.size() - 7, '-') + "-->" + good;
    };

    // Overwrites the length in bytes 4 to 7, lowest byte first: 1 << 30 becomes 00 00 00 40. A
    // length beyond the block or with its top bit set is still accepted, as the cases show, while
    // zero is refused.
    auto withLength = [] (std::string blob, uint32_t length) {
        for (int i = 0; i < 4; ++i)
            blob[(size_t) (4 + i)] = (char) ((length >> (8 * i)) & 0xff);
        return blob;
    };

    struct Case
    {
        const char* what;
        std::string blob;
        bool accepted;
    };
    // clang-format off
    const Case cases[] = {
        { "the saved state", hostBlob (good), true },
        { "root in lower case", hostBlob (lowerCase), true },
        { "length past the end", withLength (hostBlob (good), 1u << 30), true },
        { "eight bytes", hostBlob (good).substr (0, 8), false },
        { "other magic", "VC3!" + hostBlob (good).substr (4), false },
        { "zero length", withLength (hostBlob (good), 0), false },
        { "length with the top bit set", withLength (hostBlob (good), 0x80000010u), true },
        { "text that does not parse", hostBlob ("<Melvaro bankIndex=\"3\""), false },
        { "another root", hostBlob ("<Sonvex bankIndex=\"3\"/>"), false },
        { "invalid UTF-8", hostBlob ("<Melvaro customLabel=\"\xff\xfe\"/>"), false },
        { "an overlong form in an element name", hostBlob (replaced ("<PARAM", "<P\xc0\xad" "AM")), false },
        { "a four-byte overlong form in an element name", hostBlob (replaced ("<PARAM", "<P\xf0\x80\x80\xad" "AM")), false },
        { "an overlong form in an attribute name", hostBlob (replaced (" id=", " i\xc1\xa4=")), false },
        { "an overlong form in a value", hostBlob (replaced ("value=\"", "value=\"\xe0\x80\xb1")), false },
        { "a surrogate", hostBlob (replaced ("<Melvaro", "<Melvaro customLabel=\"\xed\xa0\x80\"")), false },
        { "a code point beyond U+10FFFF", hostBlob (replaced ("<Melvaro", "<Melvaro customLabel=\"\xf4\x90\x80\x80\"")), false },
        { "a text as long as the longest read", hostBlob (padded (OutsideXml::maxInputBytes)), true },
        { "a text longer than any saved state", hostBlob (padded (OutsideXml::maxInputBytes + 1)), false },
        { "an attribute given twice", hostBlob (repeated), false },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        P p;
        // Key 9 and preset 1 of bank 1 differ from the source's key 3 and first preset, so either
        // outcome can be told from the other.
        setPlainParameter (p, "key", 9);
        p.loadFactoryPreset (1, 1);
        const auto before = savedText (p);

        // Not done through load, because the pending flag has to be read before the restore clears
        // it.
        p.setStateInformation (c.blob.data(), (int) c.blob.size());
        EXPECT_EQ (Access::restorePending (p), c.accepted);
        EXPECT_EQ (p.onboardingSeen.load(), c.accepted);
        // Also run after a refused blob, where it has nothing to restore and must leave everything
        // alone.
        Access::handleAsyncUpdate (p);

        if (c.accepted)
        {
            EXPECT_EQ (paramValue (p, "key"), 3.0f);
            // The tree keeps its own spelling of the root, even when the blob had it in lower
            // case.
            EXPECT_EQ (p.parameterTree.state.getType().toString(), "Melvaro");
            EXPECT_EQ (slotsOf (p), factoryChords (0, 0));
        }
        else
        {
            EXPECT_EQ (paramValue (p, "key"), 9.0f);
            EXPECT_EQ (slotsOf (p), factoryChords (1, 1));
            EXPECT_EQ (savedText (p), before);
        }
    }
}

TEST_F (SavedState, EveryAcceptedTextSavesToABlobThatLoadsAsItWas)
{
    // Characters outside ASCII raw, and lone surrogates and a control character by number, as the
    // framework's writer refers to every character outside ASCII.
    const std::string text = "<Melvaro slotsCustom=\"1\" customLabel=\"Take \xc3\xa9 &#xD800;\">"
                             "<SLOTS><SLOT name=\"C&#56320;&#1;\xf0\x9f\x8e\xb9\" notes=\"48 52 55\"/></SLOTS></Melvaro>";
    P p;
    load (p, hostBlob (text));
    ASSERT_TRUE (p.slotsCustom);
    ASSERT_EQ (p.slots[0].notes, std::vector<int> ({ 48, 52, 55 }));
    // The lone surrogate is appended by number, since well-formed UTF-8 has no bytes for it.
    EXPECT_EQ (p.customLabel, juce::String (juce::CharPointer_UTF8 ("Take \xc3\xa9 ")) + juce::String::charToString (0xd800));

    // Saved, loaded and saved again, for ever the same.
    const auto saved = saveState (p);
    for (int generation = 1; generation <= 3; ++generation)
    {
        SCOPED_TRACE (generation);
        P again;
        // Each round loads the same first block. As every round must also save exactly that block,
        // this equals loading each save in turn.
        again.setStateInformation (saved.getData(), (int) saved.getSize());
        ASSERT_TRUE (Access::restorePending (again));
        Access::handleAsyncUpdate (again);
        EXPECT_EQ (again.customLabel, p.customLabel);
        EXPECT_EQ (slotsOf (again), slotsOf (p));
        EXPECT_EQ (saveState (again), saved);
    }
}

TEST_F (SavedState, ALoadKeepsOnlyWhatTheInstrumentReads)
{
    // Unknown properties and children, repeats of what is read, and ten thousand attributes on one
    // element: every later save would carry them, and the framework sets each attribute of a save
    // after searching for it (the benchmark of large inputs has the figures).
    std::string unknown;
    for (int i = 0; i < 10000; ++i)
        unknown += " u" + std::to_string (i) + "=\"\"";
    const std::string text =
        "<Melvaro slotsCustom=\"1\" customLabel=\"Mine\" colour=\"red\"" + unknown
        + "><PARAM id=\"key\" value=\"3\" note=\"x\"/><PARAM id=\"unknown\" value=\"1\"/><OTHER/>"
          "<SLOTS extra=\"1\"><SLOT name=\"A\" notes=\"57 61 64\" colour=\"blue\"><INNER/></SLOT></SLOTS>"
          "<SLOTS><SLOT name=\"B\" notes=\"59\"/></SLOTS>"
          "<PLANETS><PLANET active=\"1\" ring=\"2\" size=\"9\"/></PLANETS>"
          "<OTHER id=\"key\" value=\"5\"/></Melvaro>";

    P p;
    load (p, hostBlob (text));
    EXPECT_EQ (paramValue (p, "key"), 5.0f);   // the last child with the id, as the parameter tree reads it
    // Only the first SLOTS element is read. The chord B of the second must not replace this one,
    // nor turn up in a later save.
    EXPECT_EQ (p.slots[0], (Presets::Chord { "A", { 57, 61, 64 } }));
    EXPECT_EQ (p.customLabel, "Mine");
    EXPECT_TRUE (p.planets[0].active);
    EXPECT_EQ (p.planets[0].ring, 2);

    const auto saved = savedText (p);
    // Some entries are cut to avoid false matches: "note=" does not occur in "notes=", and
    // "OTHER/" finds only the element without attributes, not the OTHER child that carries the
    // key.
    for (const char* dropped : { "colour", "u0", "u9999", "unknown", "note=", "extra", "INNER", "size", "OTHER/", "\"B\"" })
        EXPECT_EQ (saved.find (dropped), std::string::npos) << dropped;
    // The unknown attributes alone take 88,890 bytes of the input, 6 to 9 each, so this limit
    // can't be met while they are kept.
    EXPECT_LT (saved.size(), 4000u);

    P again;
    load (again, saveState (p));
    EXPECT_EQ (paramValue (again, "key"), 5.0f);
    EXPECT_EQ (slotsOf (again), slotsOf (p));
    EXPECT_EQ (savedText (again), saved);
}

TEST_F (SavedState, PlanetsComeBackWithDefaultsForWhatIsMissing)
{
    P p;
    const int version = p.planetsVersion.load();
    load (p, hostBlob ("<Melvaro><PLANETS><PLANET active=\"1\" degree=\"4\" ring=\"9\" phase=\"0.75\" oct=\"-2\"/>"
                     "<OTHER active=\"true\" vel=\"0.3\"/><PLANET active=\"yes\"/></PLANETS></Melvaro>"));

    Orbital::Planets expected {};
    // The velocity is missing and becomes 0.8. The ring stays at 9 here, though the engine's copy
    // further down is clamped to 5.
    expected[0] = { true, 4, 9, 0.75f, 0.8f, -2 };
    // The child's type is not looked at, so OTHER fills the second planet. Its missing fields take
    // degree 0, ring 3, phase 0 and octave 0.
    expected[1] = { true, 0, 3, 0.0f, 0.3f, 0 };
    expected[2] = { true, 0, 3, 0.0f, 0.8f, 0 };
    EXPECT_EQ (p.planets, expected);
    EXPECT_EQ (p.planetsVersion.load(), version + 1);

    const auto& rt = Access::planetsRt (p);
    EXPECT_EQ (rt.ring[0], 5);
    // The engine gets only the direction of the octave shift, so -2 becomes -1.
    EXPECT_EQ (rt.octSign[0], -1);
    EXPECT_EQ (rt.active[2], 1);
    EXPECT_EQ (rt.active[3], 0);
    // The load gave three planets, but the full set of eight is written back to the tree.
    EXPECT_EQ (p.parameterTree.copyState().getChildWithName ("PLANETS").getNumChildren(), 8);
}

TEST_F (SavedState, WithoutPlanetsTheCurrentOnesStayAndAreSavedAgain)
{
    P p;
    auto planets = p.planets;
    planets[6] = { true, 5, 0, 0.5f, 0.4f, 1 };
    p.commitPlanets (planets);
    const int version = p.planetsVersion.load();

    load (p, hostBlob ("<Melvaro bankIndex=\"1\"/>"));
    EXPECT_EQ (p.planets, planets);
    // The version tells of new planets, so a load without any must not change it.
    EXPECT_EQ (p.planetsVersion.load(), version);

    P fresh;
    // The loaded text had no planets, so this passes only if the restore put the current ones back
    // into the tree.
    load (fresh, saveState (p));
    EXPECT_EQ (fresh.planets, planets);
}

TEST_F (SavedState, HostileValuesAreStoredWithoutOverflowAndNeverReachTheEngine)
{
    const std::string text =
        "<Melvaro slotsCustom=\"1\" bankIndex=\"-2147483648\" presetIndex=\"99999999999\" editorWidth=\"-99999999999\">"
        "<SLOTS><SLOT name=\"x\" notes=\"60 99999999999 -2147483648\"/></SLOTS><PLANETS>"
        "<PLANET active=\"1\" degree=\"99999999999\" ring=\"-99999999999\" phase=\"nan\" vel=\"inf\" oct=\"5\"/>"
        "<PLANET active=\"1\" phase=\"-inf\" vel=\"nan\"/>"
        "<PLANET active=\"1\" phase=\"1e300\" vel=\"-1e300\" degree=\"-2147483648\"/>"
        "<PLANET phase=\"-1e-0002147483649\" vel=\"1e2147483648\"/>"
        "</PLANETS><PARAM id=\"humanize\" value=\"nan\"/><PARAM id=\"key\" value=\"inf\"/>"
        "<PARAM id=\"chordNotes\" value=\"-inf\"/><OTHER id=\"strumRate\" value=\"nan\"/>"
        "<PARAM id=\"noteOctave\" value=\" +1.5e99999999999\"/></Melvaro>";

    P p;
    load (p, hostBlob (text));
    EXPECT_EQ (p.bankIndex.load(), INT_MIN);
    EXPECT_EQ (p.presetIndex.load(), INT_MAX);
    EXPECT_EQ (p.getSavedEditorWidth(), INT_MIN);
    // The other two numbers lie outside the range of notes and are dropped, not clamped to the
    // nearest note.
    EXPECT_EQ (p.slots[0].notes, std::vector<int> ({ 60 }));

    // The planets keep what the state says; the engine's copy is clamped.
    EXPECT_EQ (p.planets[0].degree, INT_MAX);
    EXPECT_EQ (p.planets[0].ring, INT_MIN);
    EXPECT_TRUE (std::isnan (p.planets[0].phase));
    EXPECT_TRUE (std::isinf (p.planets[0].vel));
    EXPECT_TRUE (std::isinf (p.planets[2].phase));
    // Exponents too long for an int are read as the number they stand for.
    EXPECT_EQ (p.planets[3].phase, 0.0f);
    EXPECT_EQ (p.planets[3].vel, std::numeric_limits<float>::infinity());
    const auto& rt = Access::planetsRt (p);
    EXPECT_EQ (rt.degree[0], 192);
    EXPECT_EQ (rt.degree[2], INT_MIN);
    EXPECT_EQ (rt.ring[0], 0);
    for (int i : { 0, 1, 2 })
    {
        // The phases are NaN, minus infinity and 1e300, which is infinite as a float. None has a
        // usable fraction, so each becomes 0.
        EXPECT_EQ (rt.phaseFrac[i], 0.0f) << i;
        // Every velocity that isn't finite takes the floor, plus infinity too, rather than the top
        // of the range at 1.
        EXPECT_EQ (rt.vel[i], 0.05f) << i;
    }
    expectSaneAudioCopies (p);

    // A NaN parameter takes its default, also from a child of another type, which the parameter
    // tree reads as well; infinities, also those of a long exponent, are clamped into range.
    EXPECT_EQ (paramValue (p, "humanize"), 0.0f);
    EXPECT_EQ (paramValue (p, "strumRate"), 0.0f);
    // Infinity goes to the top of a range, here 4 and for the key 11, and minus infinity to the
    // bottom, 3 for the number of chord notes.
    EXPECT_EQ (paramValue (p, "noteOctave"), 4.0f);
    EXPECT_EQ (paramValue (p, "key"), 11.0f);
    EXPECT_EQ (paramValue (p, "chordNotes"), 3.0f);

    // Saving and loading again keeps the odd values as they are.
    P again;
    load (again, saveState (p));
    EXPECT_TRUE (std::isnan (again.planets[0].phase));
    EXPECT_EQ (again.planets[0].degree, INT_MAX);
    EXPECT_EQ (again.bankIndex.load(), INT_MIN);

    p.stepPreset (1);
    // The sum INT_MAX + 1 has to be formed in a type wider than int, as an overflowed int would be
    // negative and give no valid preset.
    EXPECT_EQ (p.bankIndex.load(), 0);
    EXPECT_EQ (p.presetIndex.load(), 8);   // (2^31) mod 10
}

TEST_F (SavedState, APendingPresetStepIsAppliedAfterTheRestore)
{
    P p;
    p.setStateInformation (nullptr, 0);   // ignored
    const auto blob = hostBlob ("<Melvaro bankIndex=\"3\" presetIndex=\"0\"/>");
    p.setStateInformation (blob.data(), (int) blob.size());
    // Requests add up as a signed count, so presses made before the restore are not lost.
    p.presetStepRequest.fetch_add (-1);   // a C# press

    // The timer leaves the step to the restore, which applies it to the loaded preset.
    Access::timerCallback (p);
    // A step taken now would start from preset 0 of bank 0, and the restore would then overwrite
    // it.
    EXPECT_EQ (p.presetStepRequest.load(), -1);
    EXPECT_EQ (p.bankIndex.load(), 0);

    Access::handleAsyncUpdate (p);
    EXPECT_EQ (p.bankIndex.load(), 3);
    // From preset 0 one step back wraps to 9 inside bank 3, without moving to bank 2.
    EXPECT_EQ (p.presetIndex.load(), 9);
    EXPECT_EQ (slotsOf (p), factoryChords (3, 9));
    // The count has to be used up here, or the next timer call would step again.
    EXPECT_EQ (p.presetStepRequest.load(), 0);
    EXPECT_EQ ((int) p.parameterTree.copyState().getProperty ("presetIndex"), 9);
}

TEST_F (SavedState, EditorWidthIsZeroWhenMissing)
{
    P p;
    EXPECT_EQ (p.getSavedEditorWidth(), 0);
    load (p, hostBlob ("<Melvaro editorWidth=\"900\"/>"));
    EXPECT_EQ (p.getSavedEditorWidth(), 900);
    // A load replaces the old width even when it brings none, so the 900 must not survive.
    load (p, hostBlob ("<Melvaro/>"));
    EXPECT_EQ (p.getSavedEditorWidth(), 0);
}

// The editor stores its width at every resize: only a change reaches the tree and its listeners,
// a loaded width (text in the tree) included.
TEST_F (SavedState, EditorWidthIsWrittenOnlyWhenItChanges)
{
    struct WidthChanges : juce::ValueTree::Listener
    {
        int count = 0;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            // Other properties may change on the same tree, so only the width is counted.
            count += property == juce::Identifier ("editorWidth") ? 1 : 0;
        }
    };

    P p;
    WidthChanges changes;
    p.parameterTree.state.addListener (&changes);
    p.setSavedEditorWidth (0);   // a missing width reads as 0
    EXPECT_FALSE (p.parameterTree.state.hasProperty ("editorWidth"));
    p.setSavedEditorWidth (1000);
    p.setSavedEditorWidth (1000);
    EXPECT_EQ (changes.count, 1);
    p.setSavedEditorWidth (1200);
    EXPECT_EQ (changes.count, 2);
    EXPECT_EQ (p.getSavedEditorWidth(), 1200);
    // The listener is declared after the processor and so destroyed before it. It must be taken
    // off first, or the tree would hold a dangling pointer.
    p.parameterTree.state.removeListener (&changes);

    P fresh;
    load (fresh, saveState (p));
    EXPECT_EQ (fresh.getSavedEditorWidth(), 1200);
    WidthChanges freshChanges;
    // Added after the load, so that the changes made by the load itself are not counted.
    fresh.parameterTree.state.addListener (&freshChanges);
    // The tree holds the text "1200" and this passes a number. ValueTree takes a value of another
    // type as a change, so the widths have to be compared as numbers before anything is set.
    fresh.setSavedEditorWidth (1200);
    EXPECT_EQ (freshChanges.count, 0);
    fresh.setSavedEditorWidth (650);
    EXPECT_EQ (freshChanges.count, 1);
    EXPECT_EQ (fresh.getSavedEditorWidth(), 650);
    fresh.parameterTree.state.removeListener (&freshChanges);
}

TEST_F (SavedState, ASaveOnAnotherThreadNeverSeesAHalfWrittenTree)
{
    P p;
    std::atomic<bool> done { false };
    std::atomic<int> badSaves { 0 };

    // Saves as fast as it can while the other thread changes presets and planets. Its first save
    // may come before any change, so the tree has to be complete from construction on.
    std::thread host ([&] {
        while (! done.load())
        {
            const auto block = saveState (p);
            auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
            const auto* slots = xml != nullptr ? xml->getChildByName ("SLOTS") : nullptr;
            const auto* planets = xml != nullptr ? xml->getChildByName ("PLANETS") : nullptr;
            // A tree caught halfway through a rewrite would lack one of the lists or some of its 7
            // slots or 8 planets. Failures are only counted here and checked once the thread has
            // ended.
            if (slots == nullptr || planets == nullptr || slots->getNumChildElements() != 7
                || planets->getNumChildElements() != 8)
                badSaves.fetch_add (1);
        }
    });

    auto planets = p.planets;
    for (int i = 0; i < 300; ++i)
    {
        // Goes through the banks first, then the presets: i = 37 gives bank 7, preset 3. All 100
        // presets are loaded three times in 300 rounds.
        p.loadFactoryPreset (i % 10, (i / 10) % 10);
        planets[(size_t) (i % 8)].degree = i;
        p.commitPlanets (planets);
    }
    // Must come before the join, since the thread's loop ends only on this flag.
    done.store (true);
    host.join();
    EXPECT_EQ (badSaves.load(), 0);
}

TEST_F (SavedState, RandomAndMutatedBlobsNeverCrashAndTheNextSaveAlwaysLoads)
{
    P source;
    const Presets::Chord chords[] = { { "Am7", { 57, 60, 64, 67 } }, { "D", { 50, 54, 57 } } };
    source.setSlots (chords, 2, "Seeds", true);
    source.writeSlotsToState();
    // The last seed points at the user bank, which is empty here, so it also exercises the
    // fallback to the first factory preset.
    const std::vector<std::string> seeds = {
        savedText (source),
        "<Melvaro slotsCustom=\"1\"><SLOTS><SLOT name=\"a\" notes=\"60\"/></SLOTS><PLANETS><PLANET active=\"1\"/></PLANETS></Melvaro>",
        "<Melvaro bankIndex=\"10\" presetIndex=\"0\"/>",
    };
    const std::string tokens[] = {
        "<", ">", "/>", "</", "&", "&#", "&#x", "&#xD800;", "&#0;", "&amp;", "&bogus;", "<?x?>", "<!--", "-->",
        "<![CDATA[", "]]>", "<!DOCTYPE a>", "\"", "'", "=", " ", "\t", "nan", "inf", "-inf", "1e400", "-2147483648",
        "99999999999", "base64:", " base64:x=\"2000000000.AAAA\"", "\xff", "\xc3", std::string (1, '\0'), "<1a>", " 9=\"\"",
        "<PARAM id=\"humanize\" value=\"nan\"/>", "<SLOTS>", "<PLANETS>", "<PLANET phase=\"nan\" degree=\"2147483647\"/>",
        " slotsCustom=\"1\"", " bankIndex=\"-1\"", " bankIndex=\"10\"", " presetIndex=\"2147483647\"", "text", "\xc3\xa9"
    };

    // Values that keep the XML well formed, for attribute values.
    const std::string values[] = {
        "nan", "inf", "-inf", "1e400", "-1", "0", "1", "7", "10", "true", "99999999999", "-2147483648", "", "abc",
        "  12", "0.25", "60 64 x67 200", "&amp;&#x263A;"
    };

    // A fixed seed repeats the same inputs on every run with the same standard library, so the
    // iteration number in a failure message is enough to find the blob again.
    std::mt19937 random (20240611);
    // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap, which is why empty texts and empty
    // lists are ruled out before each call.
    auto pick = [&random] (size_t n) { return (size_t) std::uniform_int_distribution<size_t> (0, n - 1) (random); };

    // One instance takes all the blobs, so each load starts from whatever the earlier ones left
    // behind.
    P p;
    for (int iteration = 0; iteration < 2000; ++iteration)
    {
        auto text = seeds[pick (seeds.size())];
        const int mutations = 1 + (int) pick (4);
        for (int m = 0; m < mutations && ! text.empty(); ++m)
        {
            // One more than the size, so that an insertion can also land at the very end.
            const auto at = pick (text.size() + 1);
            switch (pick (8))
            {
                case 5:
                case 6:
                case 7:
                {
                    // Three of the eight picks only swap an attribute's value. That mostly keeps
                    // the XML well formed, so that odd values get past the parser and reach the
                    // restore.
                    std::vector<size_t> valueStarts;
                    // Each start lies two characters on, behind the equals sign and the quote. In
                    // active="1" it is the position of the 1, and the next quote ends the value.
                    for (auto found = text.find ("=\""); found != std::string::npos; found = text.find ("=\"", found + 1))
                        valueStarts.push_back (found + 2);
                    if (valueStarts.empty())
                        break;
                    const auto start = valueStarts[pick (valueStarts.size())];
                    if (const auto end = text.find ('"', start); end != std::string::npos)
                        text.replace (start, end - start, values[pick (std::size (values))]);
                    break;
                }
                case 0: text[pick (text.size())] = (char) pick (256); break;
                case 1: text.erase (at, pick (32)); break;
                case 2: text.insert (at, text.substr (pick (text.size()), pick (64))); break;
                case 3: text.insert (at, tokens[pick (std::size (tokens))]); break;
                // Reached for 4 alone: up to 199 opened and never closed elements, to test deep
                // nesting.
                default: text.insert (at, juce::String::repeatedString ("<a>", (int) pick (200)).toStdString()); break;
            }
        }

        auto blob = hostBlob (text);
        // Comes before the cut below, while the 8 header bytes are sure to exist. It can hit the
        // magic or the length.
        if (pick (8) == 0)
            blob[pick (8)] = (char) pick (256);   // the header
        if (pick (8) == 0)
            blob.resize (pick (blob.size() + 1));

        SCOPED_TRACE (iteration);
        load (p, blob);
        expectSaneAudioCopies (p);

        // Whatever was accepted, the state saved next must load again.
        const auto saved = saveState (p);
        // Called without the helper so that the assertion can see the pending flag. A refused blob
        // would leave the old state in place and look like a success.
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        ASSERT_TRUE (Access::restorePending (p));
        Access::handleAsyncUpdate (p);
        expectSaneAudioCopies (p);
    }
}
