// The preset browser: its card and list geometry, loading, saving through the save dialog, undo of
// the last slot change, status texts, and closing itself from inside its own callbacks.
#include "support/GuiTestSupport.h"
#include "ui/kit/PresetsModal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// Each bank holds ten presets, so user cards start at index numBanks * 10 = 100. The same number
// is the processor's bankIndex while a user preset is loaded.
constexpr int numBanks = 10;
// The 640 x 620 card centred in a 1000 x 772 panel: (1000 - 640) / 2 = 180 and (772 - 620) / 2 =
// 76.
const juce::Rectangle<int> card1000x772 { 180, 76, 640, 620 };

// Has to be the folder the processor itself lists, since the tests put files here and expect
// refreshUserPresetList to find them.
juce::File presetsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Vantrel/Melvaro/Presets");
}

// Writes a preset with a single slot. The texts go into the XML unescaped, so they must not
// contain quotes, ampersands or angle brackets. The folder is created first because SetUp has
// removed it.
void writePreset (const juce::String& name, const juce::String& chordName = "C", const juce::String& notes = "48 52 55")
{
    presetsFolder().createDirectory();
    presetsFolder()
        .getChildFile (name + ".mlvpreset")
        .replaceWithText ("<MELVARO_PRESET name=\"" + name + "\"><SLOT name=\"" + chordName + "\" notes=\"" + notes
                          + "\"/></MELVARO_PRESET>");
}

// Returns every selected card, not just the first, so that a test also notices a second one
// wrongly lit. The pointers belong to the list and are good only while its cards live, so tests
// call this again after a refresh.
std::vector<PresetsModal::Card*> selectedCards (PresetsModal& panel)
{
    std::vector<PresetsModal::Card*> selected;
    for (auto* card : panel.listContent->cards)
        if (card->selected)
            selected.push_back (card);
    return selected;
}

// The index counts within the user section: 1 gives cards[101]. It must be in range, because the
// result is dereferenced unchecked.
PresetsModal::Card& userCard (PresetsModal& panel, int index)
{
    return *panel.listContent->cards[numBanks * 10 + index];
}

// The component painted over black, so that faint colours keep their precision.
juce::Image onBlack (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    component.paintEntireComponent (g, false);
    return image;
}

// A mouse-down and up at a point of the panel, delivered to the component the framework would
// pick there.
void clickAt (juce::Component& panel, juce::Point<int> at)
{
    // Looks for the topmost visible child at the point and falls back to the panel itself. A point
    // outside the panel gives null; the assertion then leaves only this helper, and the calling
    // test carries on.
    auto* target = panel.getComponentAt (at);
    ASSERT_NE (target, nullptr);
    gui::click (*target, target->getLocalPoint (&panel, at).toFloat());
}

// The normalised value: 0 in live scale mode, 1 in chord preset mode.
float modeValue (SonvexAudioProcessor& p)
{
    return p.parameterTree.getParameter (ParamIDs::mode)->getValue();
}

void setMode (SonvexAudioProcessor& p, int mode)
{
    // This call takes a normalised value from 0 to 1. The mode number can be passed as it stands
    // only because the modes used here lie at the two ends of that range.
    p.parameterTree.getParameter (ParamIDs::mode)->setValueNotifyingHost ((float) mode);
}

// A copy, so that a state taken before an action can be compared with the processor's slots after
// it.
std::vector<Presets::Chord> slotsOf (const SonvexAudioProcessor& p)
{
    return { p.slots.begin(), p.slots.end() };
}

// A browser opened and wired as the window does it: its close callback destroys it.
class PresetsBrowser : public ::testing::Test
{
protected:
    // Presets left by an interrupted run would add cards and shift the indices the tests rely on.
    void SetUp() override { removeUserFolders(); }

    void TearDown() override
    {
        // The panel refers to the processor and its presets, so it goes before the files do.
        panel.reset();
        removeUserFolders();
    }

    static void removeUserFolders()
    {
        // Deletes the whole Vantrel folder in the real application data directory of whoever runs
        // the tests, not only the Presets folder inside it.
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Vantrel").deleteRecursively();
    }

    // Opens a new browser in place of any earlier one. The counters and statuses are not reset, so
    // a test that opens several browsers clears what it checks. Replacing the panel also drops a
    // save stub set by chooseOnSave.
    PresetsModal& open (int width = 1000, int height = 772)
    {
        // The processor was built before the test wrote its files, so its list has to be read
        // again before the panel shows it.
        processor.refreshUserPresetList();
        panel = std::make_unique<PresetsModal> (processor);
        // The count comes first: resetting the panel destroys the std::function that holds this
        // lambda, and its captures must not be used afterwards.
        panel->onClose = [this] {
            ++closes;
            panel.reset();
        };
        panel->onStatus = [this] (const juce::String& message) { statuses.add (message); };
        panel->onFillFromScale = [this] { ++fills; };
        panel->setBounds (0, 0, width, height);
        // Components start hidden, and getComponentAt finds nothing in a hidden one, so clickAt
        // needs this.
        panel->setVisible (true);
        return *panel;
    }

    // The save dialog hands back `chosen` at once (an empty file: cancelled).
    void chooseOnSave (const juce::File& chosen)
    {
        // Calls done before returning, so a test can check the outcome right after the click on
        // the save chip. The flags are stored first, since done may end in a status callback that
        // destroys the panel together with this lambda. The stub lives in the current panel, so it
        // must be set after open.
        panel->launchChooser = [this, chosen] (juce::FileChooser&, int flags, PresetsModal::ChooserDone done) {
            chooserFlags = flags;
            done (chosen);
        };
    }

    // Declared before the panel, so that it is destroyed after it; the panel keeps using the
    // processor until its own end.
    SonvexAudioProcessor processor;
    std::unique_ptr<PresetsModal> panel;
    juce::StringArray statuses;
    int closes = 0;
    int fills = 0;
    // Stays -1 until a save dialog has been asked for.
    int chooserFlags = -1;
};
}   // namespace

TEST_F (PresetsBrowser, CardAndControlsSitWhereTheLayoutPutsThem)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> card;
    };
    const Case cases[] = {
        { 1000, 772, card1000x772 },
        { 1001, 773, card1000x772 },            // halves truncate
        { 600, 600, { -20, -10, 640, 620 } },   // smaller than the card
    };

    for (const auto& c : cases)
    {
        // Offsets are from the card's corner. The chips stand 8 px apart: 22 + 150 + 8 = 180 and
        // 180 + 130 + 8 = 318. Their row starts 12 px below the list: 62 + 500 + 12 = 574.
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        auto& p = open (c.width, c.height);
        const int x = c.card.getX();
        const int y = c.card.getY();
        EXPECT_EQ (p.cardBounds, c.card);
        EXPECT_EQ (p.closeButton.getBounds(), juce::Rectangle<int> (x + 588, y + 20, 30, 30));
        EXPECT_EQ (p.viewport.getBounds(), juce::Rectangle<int> (x + 22, y + 62, 608, 500));
        EXPECT_EQ (p.fillChip.getBounds(), juce::Rectangle<int> (x + 22, y + 574, 150, 32));
        EXPECT_EQ (p.saveChip.getBounds(), juce::Rectangle<int> (x + 180, y + 574, 130, 32));
        EXPECT_EQ (p.undoChip.getBounds(), juce::Rectangle<int> (x + 318, y + 574, 120, 32));
    }

    // The panel of the last case is still open. Texts, colours and flags do not depend on its
    // size.
    auto& p = *panel;
    EXPECT_EQ (p.closeButton.text, "X");
    EXPECT_EQ (p.closeButton.fontSize, 12.0f);
    EXPECT_TRUE (p.closeButton.mono);
    struct ChipCase
    {
        OdChip& chip;
        const char* text;
        juce::uint32 colour;
    };
    for (const auto& c : { ChipCase { p.fillChip, "FILL FROM SCALE", 0xffef45a0 }, ChipCase { p.saveChip, "SAVE PRESET", 0xffe9b94d },
                           ChipCase { p.undoChip, "UNDO SLOTS", 0xffaa77d9 } })
    {
        EXPECT_EQ (c.chip.text, c.text);
        EXPECT_EQ (c.chip.colour, juce::Colour (c.colour)) << c.text;
        EXPECT_FALSE (c.chip.selected);
        EXPECT_FALSE (c.chip.big);
        EXPECT_TRUE (c.chip.isVisible());
    }
    EXPECT_TRUE (p.viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (p.viewport.isHorizontalScrollBarShown());
    EXPECT_EQ (p.viewport.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId), juce::Colour (0x1ff7f3eb));
}

TEST_F (PresetsBrowser, PaintsAVeilACardAndTheTitle)
{
    auto& p = open();
    const auto image = gui::writeSnapshot (p, "presets-browser");

    // Points away from children and text.
    struct Case
    {
        int x, y;
        juce::uint32 colour;
    };
    // The veil is sampled far from the card and 2 px left of its edge at x = 180. The card is
    // sampled in its left margin, between the title and the X button, and in the gap between the
    // list's end at y = 638 and the chips at y = 650.
    for (const auto& c : { Case { 100, 100, 0xd10f070e }, Case { 990, 760, 0xd10f070e }, Case { 178, 400, 0xd10f070e },
                           Case { 190, 400, 0xff0f1018 }, Case { 700, 110, 0xff0f1018 }, Case { 470, 644, 0xff0f1018 } })
    {
        const auto pixel = image.getPixelAt (c.x, c.y);
        EXPECT_TRUE (gui::closeColours (pixel, juce::Colour (c.colour))) << c.x << "," << c.y << " " << pixel.toDisplayString (true);
        // Alpha is checked on its own, because the veil must stay translucent while the card is
        // opaque.
        EXPECT_NEAR (pixel.getAlpha(), juce::Colour (c.colour).getAlpha(), 2) << c.x << "," << c.y;
    }

    // The title: white text in its box, nothing but the card beyond the word.
    int white = 0;
    // Counting bright pixels rather than comparing glyphs leaves room for differences in text
    // rendering.
    for (int y = 98; y < 122; ++y)
        for (int x = 202; x < 280; ++x)
            white += image.getPixelAt (x, y).getBrightness() > 0.9f ? 1 : 0;
    EXPECT_GT (white, 40);
}

// The card covers x 180 to 819 and y 76 to 695, as right and bottom edges are exclusive (180 + 640
// = 820). Each edge is tried with the last pixel on either side of it.
TEST_F (PresetsBrowser, AClickOutsideTheCardClosesAndOneInsideDoesNot)
{
    struct Case
    {
        int x, y;
        bool closes;
    };
    // clang-format off
    const Case cases[] = {
        { 179, 400, true }, { 180, 400, false },   // left edge
        { 819, 400, false }, { 820, 400, true },   // right edge
        { 500, 75, true }, { 500, 76, false },     // top edge
        { 500, 695, false }, { 500, 696, true },   // bottom edge
        { 0, 0, true },     { 190, 120, false },   // a corner of the veil; the card beside the title
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + "," + juce::String (c.y));
        // Reset for each case, because closes counts across all browsers opened in a test.
        closes = 0;
        open();
        clickAt (*panel, { c.x, c.y });
        EXPECT_EQ (closes, c.closes ? 1 : 0);
        EXPECT_EQ (panel == nullptr, c.closes);
    }

    open();
    // The button's corner is at 180 + 588 = 768 and 76 + 20 = 96; half of its 30 px side leads to
    // the centre.
    clickAt (*panel, { 768 + 15, 96 + 15 });   // the X button
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (panel, nullptr);
}

TEST_F (PresetsBrowser, ListsTheFactoryBanksInTwoColumns)
{
    auto& p = open();
    auto& content = *p.listContent;
    const auto& banks = Presets::getFactoryBanks();

    ASSERT_EQ (content.headers.size(), 10u);
    ASSERT_EQ (content.cards.size(), 100);
    EXPECT_EQ (content.getWidth(), 596);
    EXPECT_EQ (content.getHeight(), 3634);   // ten banks of five rows: 10 x (5 x 67 + 28) + 4

    EXPECT_EQ (content.headers[0].title, juce::String (banks[0].name));
    EXPECT_EQ (content.headers[1].y, 363);
    EXPECT_EQ (content.headers[9].y, 3267);

    // Rows are 67 px apart (58 plus a gap of 9) and columns 302. A bank takes 5 x 67 + 28 = 363,
    // with its first card 20 below the header. Card 99 is in bank 9, row 4, right column: 9 x 363
    // + 20 + 4 x 67 = 3555. The expected colours fit a cycle of seven that runs on across banks:
    // card 7 matches card 0, and card 99 (14 x 7 + 1) matches card 1.
    struct Case
    {
        int card;
        juce::Rectangle<int> bounds;
        juce::uint32 colour;
    };
    // clang-format off
    const Case cases[] = {
        { 0, { 0, 20, 293, 58 }, 0xffef45a0 },     { 1, { 302, 20, 293, 58 }, 0xffe9b94d },
        { 2, { 0, 87, 293, 58 }, 0xffaa77d9 },     { 7, { 302, 221, 293, 58 }, 0xffef45a0 },
        { 10, { 0, 383, 293, 58 }, 0xfff5793a },   { 99, { 302, 3555, 293, 58 }, 0xffe9b94d },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        const auto& card = *content.cards[c.card];
        EXPECT_EQ (card.getBounds(), c.bounds) << c.card;
        EXPECT_EQ (card.colour, juce::Colour (c.colour)) << c.card;
        EXPECT_EQ (card.name, juce::String (banks[(size_t) c.card / 10].presets[(size_t) c.card % 10].name));
        EXPECT_EQ (card.subtitle, juce::String (banks[(size_t) c.card / 10].name));
    }
}

TEST_F (PresetsBrowser, UserPresetsFollowInTheirOwnSection)
{
    for (const char* name : { "Alpha", "Beta", "Gamma" })
        writePreset (name);

    auto& content = *open().listContent;
    ASSERT_EQ (content.headers.size(), 11u);
    EXPECT_EQ (content.headers[10].title, "USER");
    EXPECT_EQ (content.headers[10].y, 3630);
    ASSERT_EQ (content.cards.size(), 103);
    EXPECT_EQ (content.getHeight(), 3630 + 2 * 67 + 28 + 4);

    // The colours start again at the first one here: index 100 in the running cycle of seven would
    // have given Alpha the third. Three presets need two rows, so Gamma stands alone at 3650 + 67
    // = 3717.
    struct Case
    {
        int index;
        const char* name;
        juce::Rectangle<int> bounds;
        juce::uint32 colour;
    };
    for (const auto& c : { Case { 0, "Alpha", { 0, 3650, 293, 58 }, 0xffef45a0 }, Case { 1, "Beta", { 302, 3650, 293, 58 }, 0xffe9b94d },
                           Case { 2, "Gamma", { 0, 3717, 293, 58 }, 0xffaa77d9 } })
    {
        const auto& card = userCard (*panel, c.index);
        EXPECT_EQ (card.name, c.name);
        EXPECT_EQ (card.subtitle, "User preset");
        EXPECT_EQ (card.getBounds(), c.bounds);
        EXPECT_EQ (card.colour, juce::Colour (c.colour));
    }

    // Scrolls to the very end, the viewport being 500 high, so that the snapshot shows the user
    // section.
    panel->viewport.setViewPosition (0, content.getHeight() - 500);
    gui::writeSnapshot (*panel, "presets-browser-user");
}

TEST_F (PresetsBrowser, OnlyTheCardTheSlotsCameFromIsSelected)
{
    writePreset ("Mine");

    processor.loadFactoryPreset (2, 5);
    auto selected = selectedCards (open());
    ASSERT_EQ (selected.size(), 1u);
    // Bank 2, preset 5 is card 2 x 10 + 5 = 25.
    EXPECT_EQ (selected[0], panel->listContent->cards[25]);

    processor.setSlotChordFromSounding (0, { 60, 64, 67 });   // an edit makes the slots custom
    panel->refreshList();
    EXPECT_TRUE (selectedCards (*panel).empty());

    processor.loadUserPreset (0);
    panel->refreshList();
    selected = selectedCards (*panel);
    ASSERT_EQ (selected.size(), 1u);
    EXPECT_EQ (selected[0], &userCard (*panel, 0));

    // Index 0 outside the user bank is a factory card, not the user one.
    processor.bankIndex = 0;
    // Loading the user preset left presetIndex at 0, so with bankIndex set to 0 the pair now names
    // the first factory card. A selection that looked at presetIndex alone would still light the
    // user card.
    panel->refreshList();
    selected = selectedCards (*panel);
    ASSERT_EQ (selected.size(), 1u);
    EXPECT_EQ (selected[0], panel->listContent->cards[0]);
}

TEST_F (PresetsBrowser, ACardLoadsThenSwitchesToChordPresetsThenCloses)
{
    writePreset ("Mine", "Dm", "50 53 57");

    // Records what is already true at the moment the mode changes, which a check after the click
    // could not tell. A change gesture fails the test.
    struct ModeWatch : juce::AudioProcessorParameter::Listener
    {
        std::function<void()> onChange;
        void parameterValueChanged (int, float) override
        {
            if (onChange)
                onChange();
        }
        void parameterGestureChanged (int, bool) override { ADD_FAILURE() << "a change gesture"; }
    } watch;
    auto* mode = processor.parameterTree.getParameter (ParamIDs::mode);
    mode->addListener (&watch);

    // Card 34 is preset 4 of bank 3; card 100 the first user preset.
    struct Case
    {
        int card, bank, preset;
        Presets::Chord firstChord;
    };
    const Case cases[] = {
        { 34, 3, 4, Presets::getFactoryBanks()[3].presets[4].chords[0] },
        { 100, numBanks, 0, { "Dm", { 50, 53, 57 } } },
    };

    juce::StringArray steps;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.card);
        // The callback of the previous round refers to that round's locals, which are gone. It
        // must be cleared before setMode, which notifies the listener again.
        watch.onChange = nullptr;
        // Starting in the other mode makes the switch to chord presets a real change, so the
        // listener has something to report.
        setMode (processor, MODE_LIVE_SCALE);
        steps.clear();
        // Bank, preset and chord must all be in place, so a load that is only half done counts as
        // "before load".
        auto loaded = [&] {
            return processor.bankIndex == c.bank && processor.presetIndex == c.preset && processor.slots[0] == c.firstChord;
        };
        watch.onChange = [&] { steps.add (loaded() ? "mode after load" : "mode before load"); };

        closes = 0;
        open();
        panel->onClose = [&] {
            steps.add (modeValue (processor) == 1.0f ? "close after mode" : "close before mode");
            panel.reset();
        };
        gui::clickCentre (*panel->listContent->cards[c.card]);

        EXPECT_EQ (steps, juce::StringArray ({ "mode after load", "close after mode" }));
        EXPECT_EQ (panel, nullptr);
    }
    // The processor outlives this local listener, so it has to be unregistered before the test
    // ends.
    mode->removeListener (&watch);
}

TEST_F (PresetsBrowser, SavesTheSlotsUnderTheChosenNameAndListsThem)
{
    struct Case
    {
        const char* chosen;
        const char* written;
        const char* status;
    };
    // The extension is appended unless the name already ends in it, in whatever case: "My
    // Song.txt" gains it, "Loud.MLVPRESET" is left alone. The status shows the name in capitals
    // without the preset extension.
    const Case cases[] = {
        { "Night Drive", "Night Drive.mlvpreset", "SAVED: NIGHT DRIVE" },
        { "v2.0 chords", "v2.0 chords.mlvpreset", "SAVED: V2.0 CHORDS" },   // the dots stay in the name
        { "My Song.txt", "My Song.txt.mlvpreset", "SAVED: MY SONG.TXT" },
        { "Loud.MLVPRESET", "Loud.MLVPRESET", "SAVED: LOUD" },
    };

    processor.loadFactoryPreset (6, 2);
    const auto saved = slotsOf (processor);
    // Treating ".0 chords" as an extension to replace would turn "v2.0 chords" into
    // "v2.mlvpreset", which is this file.
    writePreset ("v2");   // would have been overwritten by "v2.0 chords"

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        statuses.clear();
        open();
        chooseOnSave (presetsFolder().getChildFile (c.chosen));
        gui::clickCentre (panel->saveChip);

        // An exact match, so an added flag such as an overwrite warning fails here too.
        EXPECT_EQ (chooserFlags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles);
        EXPECT_EQ (statuses, juce::StringArray (c.status));
        ASSERT_NE (panel, nullptr);   // saving does not close

        // Listed at once, and read back by the preset reader as the slots were.
        const auto file = presetsFolder().getChildFile (c.written);
        // Looked up afresh each time, because every saved file can shift the sorted positions.
        const int index = processor.userPresetFiles.indexOf (file);
        ASSERT_GE (index, 0);
        EXPECT_EQ (userCard (*panel, index).name, file.getFileNameWithoutExtension());

        // A separate processor can only know the slots from the file, so this proves the written
        // content and not what is still in memory. The index carries over because both processors
        // list the same folder.
        SonvexAudioProcessor reader;
        reader.refreshUserPresetList();
        ASSERT_TRUE (reader.loadUserPreset (index));
        EXPECT_EQ (slotsOf (reader), saved);
        EXPECT_EQ (reader.customLabel, file.getFileNameWithoutExtension());
    }

    SonvexAudioProcessor reader;
    reader.refreshUserPresetList();
    // Sorted by file name with the extension and not by the name shown: "v2.0 chords" comes before
    // "v2" since "0" sorts before the "m" of "mlvpreset". That puts "v2" at index 4.
    EXPECT_EQ (reader.userPresetNames, juce::StringArray ({ "Loud", "My Song.txt", "Night Drive", "v2.0 chords", "v2" }));
    reader.loadUserPreset (4);
    EXPECT_EQ (reader.slots[0], (Presets::Chord { "C", { 48, 52, 55 } }));   // "v2" is whole
}

TEST_F (PresetsBrowser, ACancelledSaveDoesNothingAndAFailedOneSaysSo)
{
    open();
    chooseOnSave ({});
    gui::clickCentre (panel->saveChip);
    EXPECT_TRUE (statuses.isEmpty());
    EXPECT_EQ (presetsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A file stands where the folder should be.
    presetsFolder().getChildFile ("Blocker").replaceWithText ("x");
    chooseOnSave (presetsFolder().getChildFile ("Blocker/Song"));
    gui::clickCentre (panel->saveChip);
    EXPECT_EQ (statuses, juce::StringArray ("COULD NOT SAVE: SONG"));
    // With no user presets there is no USER header either, only the ten banks.
    EXPECT_EQ (panel->listContent->headers.size(), 10u);   // nothing new to list
}

TEST_F (PresetsBrowser, UndoSwapsTheSlotsWithTheStashEachPress)
{
    auto& p = open();
    gui::clickCentre (p.undoChip);
    EXPECT_EQ (statuses, juce::StringArray ("NOTHING TO UNDO"));

    processor.loadFactoryPreset (1, 3);
    const auto preset = slotsOf (processor);
    // The stash must be taken before the import replaces the slots, as it is what the first undo
    // brings back.
    processor.stashCurrentSlots();
    const Presets::Chord imported[] = { { "E", { 52, 56, 59 } } };
    processor.setSlots (imported, 1, "Imported", true);
    p.refreshList();

    statuses.clear();
    gui::clickCentre (p.undoChip);
    EXPECT_EQ (statuses, juce::StringArray ("SLOTS RESTORED"));
    EXPECT_EQ (slotsOf (processor), preset);
    ASSERT_EQ (selectedCards (p).size(), 1u);
    // Bank 1, preset 3: undo restores where the slots came from as well as their chords, and the
    // list updates without a refresh by the test.
    EXPECT_EQ (selectedCards (p)[0], p.listContent->cards[13]);

    // The first undo put the imported slots into the stash, so a second press brings them back,
    // label included. They belong to no preset, so no card is selected.
    gui::clickCentre (p.undoChip);
    EXPECT_EQ (statuses, juce::StringArray ({ "SLOTS RESTORED", "SLOTS RESTORED" }));
    EXPECT_EQ (processor.slots[0], imported[0]);
    EXPECT_EQ (processor.customLabel, "Imported");
    EXPECT_TRUE (selectedCards (p).empty());
}

TEST_F (PresetsBrowser, TheLoadedPresetKeepsItsCardAfterASaveSortsInBeforeIt)
{
    writePreset ("B");
    writePreset ("D");
    setMode (processor, MODE_CHORD_PRESETS);

    open();
    gui::clickCentre (userCard (*panel, 1));   // D
    ASSERT_EQ (panel, nullptr);

    open();
    chooseOnSave (presetsFolder().getChildFile ("A"));
    gui::clickCentre (panel->saveChip);

    // "A" moves "D" from index 1 to 2. The stored presetIndex has to move with it, or the
    // selection and the label would pass to "B".
    EXPECT_EQ (processor.userPresetNames, juce::StringArray ({ "A", "B", "D" }));
    EXPECT_EQ (processor.presetIndex.load(), 2);
    EXPECT_EQ (processor.getActivePresetLabel(), "D");
    const auto selected = selectedCards (*panel);
    ASSERT_EQ (selected.size(), 1u);
    EXPECT_EQ (selected[0]->name, "D");
}

TEST_F (PresetsBrowser, APresetThatNoLongerLoadsIsReportedAndTheBrowserStaysOpen)
{
    writePreset ("A");
    writePreset ("B");
    setMode (processor, MODE_LIVE_SCALE);
    processor.loadFactoryPreset (4, 4);

    open();
    // Deleted only after the browser has listed it, so a card remains for a file that is gone.
    presetsFolder().getChildFile ("B.mlvpreset").deleteFile();
    gui::clickCentre (userCard (*panel, 1));

    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (closes, 0);
    EXPECT_EQ (statuses, juce::StringArray ("COULD NOT LOAD: B"));
    // The failed load changes neither mode nor bank: live scale and factory bank 4 stay as set
    // above. The list is read again, which leaves the 100 factory cards and "A".
    EXPECT_EQ (modeValue (processor), 0.0f);
    EXPECT_EQ (processor.bankIndex.load(), 4);
    EXPECT_EQ (panel->listContent->cards.size(), 101);
    EXPECT_EQ (userCard (*panel, 0).name, "A");
}

TEST_F (PresetsBrowser, TheBrowserMayBeDestroyedInsideAnyOfItsCallbacks)
{
    writePreset ("A");
    writePreset ("Gone");
    // Gives the undo action something to restore.
    processor.stashCurrentSlots();

    // Each action ends in a callback that destroys the browser, as its owner may.
    const std::function<void (PresetsModal&)> actions[] = {
        [] (PresetsModal& p) { clickAt (p, { 5, 5 }); },
        [] (PresetsModal& p) { gui::clickCentre (p.closeButton); },
        [] (PresetsModal& p) { gui::clickCentre (*p.listContent->cards[42]); },
        [] (PresetsModal& p) { gui::clickCentre (userCard (p, 0)); },
        [] (PresetsModal& p) { gui::clickCentre (p.fillChip); },
        [] (PresetsModal& p) { gui::clickCentre (p.undoChip); },
        [this] (PresetsModal& p) {
            chooseOnSave (presetsFolder().getChildFile ("Saved"));
            gui::clickCentre (p.saveChip);
        },
        [] (PresetsModal& p) {
            // Still card 1 after the save action before it, because "Saved" sorts behind "A" and
            // "Gone".
            presetsFolder().getChildFile ("Gone.mlvpreset").deleteFile();
            gui::clickCentre (userCard (p, 1));
        },
    };

    for (size_t i = 0; i < std::size (actions); ++i)
    {
        SCOPED_TRACE ((int) i);
        open();
        // Captures only the fixture, so each callback can own a copy and the panel can vanish
        // while one is running.
        auto destroy = [this] { panel.reset(); };
        panel->onClose = destroy;
        panel->onStatus = [destroy] (const juce::String&) { destroy(); };
        panel->onFillFromScale = destroy;
        actions[i] (*panel);
        // Also shows that the action reached one of its callbacks, since nothing else here
        // destroys the panel.
        EXPECT_EQ (panel, nullptr);
    }

    // Without callbacks every action is silent.
    writePreset ("Gone");
    // The last action of the first round deleted "Gone", hence the rewrite above; without it, card
    // 1 would be "Saved" and the failing load would not be tried.
    for (auto& action : actions)
    {
        open();
        panel->onClose = nullptr;
        panel->onStatus = nullptr;
        panel->onFillFromScale = nullptr;
        action (*panel);
        // Closing is left to the owner: without onClose, even a click on the X button leaves the
        // panel object alive.
        EXPECT_NE (panel, nullptr);
    }
}

TEST_F (PresetsBrowser, CardsPaintTheirStateAndSurviveAnySize)
{
    PresetsModal::Card card;
    card.name = "Night Drive";
    card.subtitle = "Cinematic";
    card.colour = juce::Colour (0xffe9b94d);
    card.setSize (293, 58);

    // Snapshots on the browser's card colour, where a card sits.
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff0f1018)); }
    } backdrop;
    // Leaves 10 px around the 293 x 58 card on each side.
    backdrop.setSize (313, 78);
    backdrop.addAndMakeVisible (card);
    card.setTopLeftPosition (10, 10);

    gui::writeSnapshot (backdrop, "presets-card", 2.0f);
    const auto plain = onBlack (card);
    card.selected = true;
    gui::writeSnapshot (backdrop, "presets-card-selected", 2.0f);
    const auto selected = onBlack (card);

    // Over black: the fill inside the outline left of the text, the outline, the dot and its halo.
    const auto black = juce::Colours::black;
    // Unselected, the fill and the outline are faint ink and do not use the card's colour.
    // Selected, both take that colour: the fill at alpha 0x17, the outline opaque.
    EXPECT_TRUE (gui::closeColours (plain.getPixelAt (6, 50), black.overlaidWith (juce::Colour (0x08f7f3eb))));
    EXPECT_TRUE (gui::closeColours (plain.getPixelAt (146, 0), black.overlaidWith (juce::Colour (0x14f7f3eb))));
    EXPECT_TRUE (gui::closeColours (selected.getPixelAt (6, 50), black.overlaidWith (juce::Colour (0x17e9b94d))));
    EXPECT_TRUE (gui::closeColours (selected.getPixelAt (146, 0), juce::Colour (0xffe9b94d)));
    EXPECT_TRUE (gui::closeColours (selected.getPixelAt (293 - 24 + 4, 29), juce::Colour (0xffe9b94d)));
    // The dot is sampled at x = 273 and the halo at x = 268, both at half the height (58 / 2 =
    // 29). The halo lies over the selected fill, so the expected colour blends the two in that
    // order.
    EXPECT_TRUE (gui::closeColours (selected.getPixelAt (293 - 25, 29),
                                    black.overlaidWith (juce::Colour (0x17e9b94d)).overlaidWith (juce::Colour (0x66e9b94d))));

    // Zero and tiny sizes leave no room for the text or the dot; painting has to cope with that.
    for (auto size : { juce::Point<int> (1, 1), juce::Point<int> (0, 58), juce::Point<int> (40, 0), juce::Point<int> (20, 20) })
        gui::paintAtSize (card, size.x, size.y);

    PresetsModal::ListContent content;
    content.headers.push_back ({ "BANK", 0 });
    content.setSize (2, 14);
    gui::render (content);

    // In a 1 x 1 panel the card starts at (1 - 640) / 2 = -319, so nearly all of it lies outside.
    auto& p = open (1, 1);
    gui::render (p);
}
