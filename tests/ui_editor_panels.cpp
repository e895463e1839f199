// The overlays the window opens: the preset browser (one at a time, refreshed and raised when
// opened again), the chord editor, the first-run overlay, each closing from inside its own
// callbacks, and FILL FROM SCALE.
#include "support/EditorRig.h"
#include "support/EngineTestAccess.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using A = EditorTestAccess;
using Log = std::vector<juce::String>;
using Notes = std::vector<int>;

namespace
{
PresetsModal* openBrowser (SonvexAudioProcessorEditor& e)
{
    gui::click (A::presetButton (e), {});
    return A::presetsModal (e).get();
}

// The card of a factory preset in the browser's list.
PresetsModal::Card& factoryCard (PresetsModal& browser, int bank, int preset)
{
    const auto& banks = Presets::getFactoryBanks();
    int index = preset;
    for (int b = 0; b < bank; ++b)
        index += (int) banks[(size_t) b].presets.size();
    return *browser.listContent->cards[index];
}

int selectedCards (PresetsModal& browser)
{
    int n = 0;
    for (auto* card : browser.listContent->cards)
        n += card->selected ? 1 : 0;
    return n;
}

void expectCoversTheWindow (SonvexAudioProcessorEditor& e, juce::Component& overlay, float scale)
{
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 1000, 772));
    EXPECT_EQ (overlay.getTransform(), juce::AffineTransform::scale (scale));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (A::isTopmost (e, overlay));
}

// Audition releases run when the test says, never on a real timer.
struct HeldReleases
{
    void install (ChordEditorModal& panel)
    {
        panel.scheduleRelease = [this] (int, std::function<void()> release) { pending.push_back (std::move (release)); };
    }

    std::vector<std::function<void()>> pending;
};
} // namespace

//==================================================================================================
// Preset browser

TEST (EditorPanels, PresetBrowserOpensOnceAndRefreshesWhenOpenedAgain)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.processor.loadFactoryPreset (0, 2);

    auto* browser = openBrowser (e);
    ASSERT_NE (browser, nullptr);
    expectCoversTheWindow (e, *browser, 1.0f);
    EXPECT_TRUE (factoryCard (*browser, 0, 2).selected);
    gui::writeSnapshot (e, "editor-panels-presets");

    // A change made elsewhere shows once the browser is opened again; it stays the only one.
    rig.processor.loadFactoryPreset (1, 4);
    A::readout (e).toFront (false);
    EXPECT_EQ (openBrowser (e), browser);
    EXPECT_TRUE (factoryCard (*browser, 1, 4).selected);
    EXPECT_EQ (selectedCards (*browser), 1);
    EXPECT_TRUE (A::isTopmost (e, *browser));
    int browsers = 0;
    for (auto* child : e.getChildren())
        browsers += dynamic_cast<PresetsModal*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (browsers, 1);
}

// The slots change under the open browser: on the next tick it shows the card they came from now,
// or none for a file's chords, and lists a user preset a restore found. A tick with no change
// leaves the list alone.
TEST (EditorPanels, TheOpenPresetBrowserFollowsTheSlotsThroughChangesFromOutside)
{
    const auto presetsFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Vantrel/Melvaro/Presets");
    const auto restore = [] (SonvexAudioProcessor& p, const juce::MemoryBlock& blob) {
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EngineTestAccess::handleAsyncUpdate (p);
    };

    const auto factoryCardText = [] (int bank, int preset) {
        const auto& b = Presets::getFactoryBanks()[(size_t) bank];
        return juce::String (b.presets[(size_t) preset].name) + " / " + juce::String (b.name);
    };

    struct Case
    {
        const char* what;
        std::function<void (EditorRig&)> change;
        juce::String selected;   // the selected card's name and subtitle; empty: none
    };
    const Case cases[] = {
        { "a dropped file",
          [] (EditorRig& rig) {
              const auto file = juce::File (MELVARO_SOURCE_DIR).getChildFile ("tests/fixtures/sevenths_format0.mid");
              rig.editor->filesDropped ({ file.getFullPathName() }, 500, 300);
          },
          {} },
        { "a preset step", [] (EditorRig& rig) { rig.processor.stepPreset (1); }, factoryCardText (0, 3) },
        { "a host restore",
          [restore] (EditorRig& rig) {
              SonvexAudioProcessor saved;
              saved.loadFactoryPreset (1, 4);
              restore (rig.processor, saveState (saved));
          },
          factoryCardText (1, 4) },
        { "a host restore of a user preset written since the browser opened",
          [restore, presetsFolder] (EditorRig& rig) {
              SonvexAudioProcessor saved;
              ASSERT_TRUE (saved.writeUserPresetFile (presetsFolder.getChildFile ("Written Since.mlvpreset")));
              saved.refreshUserPresetList();
              ASSERT_TRUE (saved.loadUserPreset (0));
              restore (rig.processor, saveState (saved));
          },
          "Written Since / User preset" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        presetsFolder.deleteRecursively();
        EditorRig rig;
        auto& e = *rig.editor;
        rig.processor.loadFactoryPreset (0, 2);
        auto* browser = openBrowser (e);
        ASSERT_NE (browser, nullptr);

        const auto* firstCard = browser->listContent->cards[0];
        A::tick (e);
        EXPECT_EQ (browser->listContent->cards[0], firstCard);

        c.change (rig);
        A::tick (e);
        ASSERT_EQ (A::presetsModal (e).get(), browser);
        juce::StringArray selected;
        for (auto* card : browser->listContent->cards)
            if (card->selected)
                selected.add (card->name + " / " + card->subtitle);
        EXPECT_EQ (selected.joinIntoString ("; "), c.selected);
    }
    presetsFolder.deleteRecursively();
}

// Each overlay, also one opened after a resize, takes the scale of a window not 1000 wide.
TEST (EditorPanels, EveryOverlayTakesTheWindowsScale)
{
    EditorRig rig (true);
    auto& e = *rig.editor;
    e.setSize (1300, 1004);
    rig.set ("mode", 1.0f);

    ASSERT_NE (A::onboarding (e), nullptr);
    EXPECT_EQ (A::onboarding (e)->getTransform(), juce::AffineTransform::scale (1.3f));

    auto* browser = openBrowser (e);
    ASSERT_NE (browser, nullptr);
    expectCoversTheWindow (e, *browser, 1.3f);

    A::pads (e)[1].onEdit();
    ASSERT_NE (A::chordEditor (e), nullptr);
    expectCoversTheWindow (e, *A::chordEditor (e), 1.3f);
}

// Every path out of the browser destroys it from inside its own handler.
TEST (EditorPanels, PresetBrowserClosesFromItsOwnCallbacks)
{
    struct Case
    {
        const char* what;
        std::function<void (PresetsModal&)> close;
        Log seen;
    };

    const Case cases[] = {
        { "close button", [] (PresetsModal& b) { gui::click (b.closeButton, {}); }, {} },
        { "click outside the card", [] (PresetsModal& b) { gui::click (b, { 5.0f, 5.0f }); }, {} },
        { "a preset card", [] (PresetsModal& b) { gui::click (factoryCard (b, 2, 3), { 10.0f, 10.0f }); }, { "mode=1" } },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.set ("mode", 0.0f);
        rig.host.take();
        auto* browser = openBrowser (*rig.editor);
        ASSERT_NE (browser, nullptr) << c.what;

        c.close (*browser);
        EXPECT_EQ (A::presetsModal (*rig.editor), nullptr) << c.what;
        EXPECT_EQ (rig.host.take(), c.seen) << c.what;

        // It opens again afresh.
        EXPECT_NE (openBrowser (*rig.editor), nullptr) << c.what;
    }
}

TEST (EditorPanels, PresetBrowserMessagesGoToTheStatusLine)
{
    EditorRig rig;
    auto* browser = openBrowser (*rig.editor);
    ASSERT_NE (browser, nullptr);

    gui::click (browser->undoChip, {});
    EXPECT_EQ (rig.status(), "NOTHING TO UNDO");
    EXPECT_EQ (rig.statusMsLeft(), 2500);

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    browser->launchChooser = [home] (juce::FileChooser&, int, PresetsModal::ChooserDone done) {
        done (home.getChildFile ("Window Save"));
    };
    rig.now += 3000;
    gui::click (browser->saveChip, {});
    EXPECT_EQ (rig.status(), "SAVED: WINDOW SAVE");
    EXPECT_EQ (rig.statusMsLeft(), 2500);
    EXPECT_TRUE (home.getChildFile ("Window Save.mlvpreset").existsAsFile());
}

//==================================================================================================
// Fill from scale

// Key C, chord octave 1: the pads sound as built. Inversion and voicing act on each chord; with
// fewer than seven scale notes the pads run round the scale an octave up.
TEST (EditorPanels, FillFromScaleBuildsTheDegreeChords)
{
    struct Case
    {
        const char* what;
        int scale, chordNotes, inversion, voicing;
        std::vector<Notes> pads;
    };

    const Case cases[] = {
        { "major triads", 0, 3, 0, 0,
          { { 48, 52, 55 }, { 50, 53, 57 }, { 52, 55, 59 }, { 53, 57, 60 }, { 55, 59, 62 }, { 57, 60, 64 }, { 59, 62, 65 } } },
        { "inversion 3 moves two notes", 0, 3, 3, 0,
          { { 55, 60, 64 }, { 57, 62, 65 }, { 59, 64, 67 }, { 60, 65, 69 }, { 62, 67, 71 }, { 64, 69, 72 }, { 65, 71, 74 } } },
        { "open", 0, 3, 0, 1,
          { { 48, 64, 55 }, { 50, 65, 57 }, { 52, 67, 59 }, { 53, 69, 60 }, { 55, 71, 62 }, { 57, 72, 64 }, { 59, 74, 65 } } },
        { "spread", 0, 3, 0, 2,
          { { 48, 52, 67 }, { 50, 53, 69 }, { 52, 55, 71 }, { 53, 57, 72 }, { 55, 59, 74 }, { 57, 60, 76 }, { 59, 62, 77 } } },
        { "major pentatonic", 19, 3, 0, 0,
          { { 48, 52, 55 }, { 50, 53, 57 }, { 52, 55, 59 }, { 55, 59, 62 }, { 57, 60, 64 }, { 60, 64, 67 }, { 62, 65, 69 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorRig rig;
        rig.set ("key", 0.0f);
        rig.set ("chordOctave", 1.0f);
        rig.set ("mode", 0.0f);
        rig.set ("scale", (float) c.scale);
        rig.set ("chordType", 0.0f);
        rig.set ("chordNotes", (float) c.chordNotes);
        rig.set ("inversion", (float) c.inversion);
        rig.set ("voicing", (float) c.voicing);
        rig.host.take();
        const auto before = rig.processor.slots;

        auto* browser = openBrowser (*rig.editor);
        ASSERT_NE (browser, nullptr);
        rig.host.take();
        gui::click (browser->fillChip, {});

        for (size_t i = 0; i < 7; ++i)
        {
            EXPECT_EQ (rig.processor.slots[i].notes, c.pads[i]) << i;
            const auto& row = MusicTheory::getScaleDef (c.scale);
            const int root = row.intervals[(int) i % row.count] % 12;
            EXPECT_EQ (rig.processor.slots[i].name, Presets::nameChordImpl (c.pads[i], root, false)) << i;
            EXPECT_EQ (rig.processor.getSlotNotes ((int) i), c.pads[i]) << i;
        }
        EXPECT_EQ (rig.processor.getActivePresetLabel(), "Generated");
        EXPECT_TRUE (rig.processor.slotsCustom);
        EXPECT_EQ (rig.host.take(), (Log { "begin mode", "mode=1", "end mode" }));
        EXPECT_EQ (rig.status(), "PADS FILLED FROM SCALE");
        EXPECT_EQ (rig.statusMsLeft(), 2200);
        EXPECT_EQ (A::presetsModal (*rig.editor).get(), browser) << "the browser stays open";
        EXPECT_EQ (selectedCards (*browser), 0);

        // The browser's undo brings the old slots back.
        gui::click (browser->undoChip, {});
        EXPECT_EQ (rig.processor.slots, before);
    }
}

// The slots hold the chords in C whatever the key and chord octave, which move them as they move
// any preset's chords.
TEST (EditorPanels, FillFromScaleStoresTheChordsInC)
{
    EditorRig rig;
    // clang-format off
    const std::pair<const char*, float> settings[] { { "key", 2.0f },       { "chordOctave", 3.0f }, { "scale", 0.0f },
                                                     { "chordType", 0.0f }, { "chordNotes", 3.0f },  { "inversion", 0.0f },
                                                     { "voicing", 0.0f } };
    // clang-format on
    for (auto [id, value] : settings)
        rig.set (id, value);

    auto* browser = openBrowser (*rig.editor);
    ASSERT_NE (browser, nullptr);
    gui::click (browser->fillChip, {});

    EXPECT_EQ (rig.processor.slots[0].notes, (Notes { 48, 52, 55 }));
    EXPECT_EQ (rig.processor.slots[0].name, "C");
    EXPECT_EQ (rig.processor.slots[6].notes, (Notes { 59, 62, 65 }));
    EXPECT_EQ (rig.processor.slots[6].name, "Bdim");
    EXPECT_EQ (rig.processor.getSlotNotes (0), (Notes { 74, 78, 81 }));   // D major, two octaves up
}

//==================================================================================================
// Chord editor

TEST (EditorPanels, ChordEditorOpensForThePadAndClosesFromItsOwnCallbacks)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& engine = rig.engine;
    rig.set ("mode", 1.0f);
    HeldReleases releases;

    A::pads (e)[2].onEdit();
    ChordEditorModal* panel = A::chordEditor (e).get();
    ASSERT_NE (panel, nullptr);
    releases.install (*panel);
    EXPECT_EQ (panel->slot, 2);
    EXPECT_EQ (panel->notes, rig.processor.getSlotNotes (2));
    expectCoversTheWindow (e, *panel, 1.0f);
    gui::writeSnapshot (e, "editor-panels-chord-editor");

    // Opening another replaces it; the one replaced lets go of its audition.
    gui::click (panel->hearButton, {});
    engine.runBlock();
    EXPECT_FALSE (engine.soundingNotes().empty());
    A::pads (e)[5].onEdit();
    ASSERT_NE (A::chordEditor (e), nullptr);
    EXPECT_EQ (A::chordEditor (e)->slot, 5);
    engine.runBlock();
    EXPECT_TRUE (engine.soundingNotes().empty());
    EXPECT_EQ (releases.pending.size(), 1u);
    int editors = 0;
    for (auto* child : e.getChildren())
        editors += dynamic_cast<ChordEditorModal*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (editors, 1);

    gui::click (A::chordEditor (e)->closeButton, {});
    EXPECT_EQ (A::chordEditor (e), nullptr);

    A::pads (e)[0].onEdit();
    ASSERT_NE (A::chordEditor (e), nullptr);
    gui::click (*A::chordEditor (e), { 5.0f, 5.0f });
    EXPECT_EQ (A::chordEditor (e), nullptr);
}

// The pads change under an open chord editor: it shows its pad's new chord, at the next sync tick or
// at the next click, and never writes back the chord it showed before.
TEST (EditorPanels, TheChordEditorFollowsItsPadThroughADropAndAPresetStep)
{
    struct Case
    {
        const char* what;
        std::function<void (EditorRig&)> change;
    };
    const Case cases[] = {
        { "a dropped file", [] (EditorRig& rig) {
             const auto file = juce::File (MELVARO_SOURCE_DIR).getChildFile ("tests/fixtures/sevenths_format0.mid");
             rig.editor->filesDropped ({ file.getFullPathName() }, 500, 300);
         } },
        { "a preset step", [] (EditorRig& rig) { rig.processor.stepPreset (1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorRig rig;
        auto& e = *rig.editor;
        rig.set ("mode", 1.0f);
        A::pads (e)[0].onEdit();
        auto* panel = A::chordEditor (e).get();
        ASSERT_NE (panel, nullptr);
        HeldReleases releases;
        releases.install (*panel);
        const auto clickKey = [panel] (int note) {
            const auto piano = panel->pianoBounds;
            for (int y = piano.getY(); y < piano.getBottom(); y += 4)
                for (int x = piano.getX(); x < piano.getRight(); x += 2)
                    if (panel->noteAt ({ (float) x, (float) y }) == note)
                        return gui::click (*panel, { (float) x, (float) y });
            FAIL() << "no key " << note;
        };
        const auto shown = panel->notes;

        // A click straight after the change is not applied to the chord shown before it.
        c.change (rig);
        const auto changed = rig.processor.slots;
        const auto held = sorted (rig.processor.getSlotNotes (0));
        ASSERT_NE (held, shown);
        clickKey (62);
        EXPECT_EQ (rig.processor.slots, changed);
        EXPECT_EQ (panel->notes, held);

        // The next edits the pad's new chord.
        clickKey (64);
        auto expected = held;
        const auto e4 = std::find (expected.begin(), expected.end(), 64);
        if (e4 == expected.end())
            expected.insert (std::upper_bound (expected.begin(), expected.end(), 64), 64);
        else
            expected.erase (e4);
        EXPECT_EQ (sorted (rig.processor.getSlotNotes (0)), expected);

        // The sync tick shows a change without a click.
        rig.processor.stepPreset (1);
        ASSERT_NE (sorted (rig.processor.getSlotNotes (0)), panel->notes);
        A::tick (e);
        EXPECT_EQ (panel->notes, sorted (rig.processor.getSlotNotes (0)));
        EXPECT_EQ (A::chordEditor (e).get(), panel);
    }
}

//==================================================================================================
// First-run overlay

TEST (EditorPanels, FirstRunOverlayFinishesInLiveScale)
{
    struct Case
    {
        const char* what;
        std::function<void (OnboardingOverlay&)> finish;
    };

    const Case cases[] = {
        { "start button", [] (OnboardingOverlay& o) { gui::click (o.startButton, {}); } },
        { "click outside the content", [] (OnboardingOverlay& o) { gui::click (o, { 3.0f, 3.0f }); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorRig rig (true);
        auto& e = *rig.editor;
        auto* overlay = A::onboarding (e).get();
        ASSERT_NE (overlay, nullptr);
        expectCoversTheWindow (e, *overlay, 1.0f);
        gui::writeSnapshot (e, "editor-panels-first-run");

        c.finish (*overlay);
        EXPECT_TRUE (rig.processor.onboardingSeen.load());
        EXPECT_EQ (rig.host.take(), (Log { "begin mode", "mode=0", "end mode" }));
        EXPECT_EQ (A::onboarding (e).get(), overlay) << "hidden, not destroyed";
        EXPECT_FALSE (overlay->isVisible());

        // The next window of this processor shows none.
        rig.editor.reset();
        SonvexAudioProcessorEditor later (rig.processor);
        EXPECT_EQ (A::onboarding (later), nullptr);
    }
}

// A host restore marks the first run as done; a start click that comes before the next tick hides
// the overlay but keeps the restored mode.
TEST (EditorPanels, FirstRunFinishedAfterAHostRestoreKeepsTheRestoredMode)
{
    EditorRig rig (true);
    auto& overlay = *A::onboarding (*rig.editor);

    SonvexAudioProcessor saved;
    setPlainParameter (saved, ParamIDs::mode, MODE_CHORD_PRESETS);
    const auto blob = saveState (saved);
    rig.processor.setStateInformation (blob.getData(), (int) blob.getSize());
    rig.host.take();

    gui::click (overlay.startButton, {});
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (rig.host.take(), Log {});
    EXPECT_EQ ((int) rig.processor.parameterTree.getRawParameterValue (ParamIDs::mode)->load(), MODE_CHORD_PRESETS);
}
