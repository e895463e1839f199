// MIDI files in and out of the window: dropped files and the slots and status that follow, and the
// files the progression chip, the pads and the take chip hand to a drag, read back by the
// program's own importer or byte for byte, with their failures.
#include "support/EditorRig.h"
#include "support/EngineTestAccess.h"
#include "support/FileSizeLimit.h"
#include "support/GuiTestSupport.h"

#include "harmony/MidiIO.h"
#include "ui/kit/ExternalDrag.h"

#include <gtest/gtest.h>

#include <vector>

using A = EditorTestAccess;
using Notes = std::vector<int>;
using Bytes = std::vector<juce::uint8>;

namespace
{
juce::File fixture (const char* name)
{
    return juce::File (MELVARO_SOURCE_DIR).getChildFile ("tests/fixtures").getChildFile (name);
}

juce::File exportFolder (const char* subFolder)
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Melvaro").getChildFile (subFolder);
}

int filesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

Bytes fileBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const auto* begin = static_cast<const juce::uint8*> (data.getData());
    return { begin, begin + data.getSize() };
}

// A scratch folder for files the tests write themselves.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File copyOf (const juce::File& source, const juce::String& name) const
    {
        const auto copy = folder.getChildFile (name);
        source.copyFileTo (copy);
        return copy;
    }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("melvaro-drop")
                                  .getNonexistentSibling();
};

// The window's drag out, replaced so that the test sees what would reach the host and ends each
// drag as the platform would.
struct FakeDrag
{
    explicit FakeDrag (SonvexAudioProcessorEditor& e)
    {
        A::setFileDragOut (e, [this] (const juce::File& file, juce::Component&, platform::DragOutEnded onEnd) {
            files.push_back (file);
            ends.push_back (std::move (onEnd));
            return startResult;
        });
    }

    bool startResult = true;
    std::vector<juce::File> files;
    std::vector<platform::DragOutEnded> ends;
};

// The slots' stored notes and names, and the label, as one comparable record.
struct SlotsSeen
{
    std::array<Presets::Chord, Presets::NUM_SLOTS> chords;
    juce::String label;
    bool custom;
    bool operator== (const SlotsSeen& o) const { return chords == o.chords && label == o.label && custom == o.custom; }
};

SlotsSeen slotsOf (const SonvexAudioProcessor& p)
{
    return { p.slots, p.customLabel, p.slotsCustom };
}

void drop (SonvexAudioProcessorEditor& e, const juce::StringArray& paths)
{
    e.filesDropped (paths, 500, 300);
}
} // namespace

//==================================================================================================
// Dropping files

TEST (EditorFiles, InterestedInMidiFilesOnly)
{
    EditorRig rig;
    struct Case
    {
        juce::StringArray paths;
        bool interested;
    };

    const Case cases[] = {
        { {}, false },
        { { "/a/notes.txt" }, false },
        { { "/a/song.mid" }, true },
        { { "/a/SONG.MIDI" }, true },
        { { "/a/notes.txt", "/a/groove.Mid" }, true },
        { { "/a/song.mid.txt", "/a/midi" }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rig.editor->isInterestedInFileDrag (c.paths), c.interested) << c.paths.joinIntoString (", ");
}

TEST (EditorFiles, DragOverShowsTheDropOverlayUntilExitOrDrop)
{
    EditorRig rig;
    auto& e = *rig.editor;
    {
        gui::RepaintCounter repaints (e);
        e.fileDragEnter ({ "/a/song.mid" }, 10, 10);
        EXPECT_TRUE (A::dropHover (e));
        EXPECT_GE (repaints.count(), 1);
    }
    gui::writeSnapshot (e, "editor-files-drop-hover");
    {
        gui::RepaintCounter repaints (e);
        e.fileDragExit ({ "/a/song.mid" });
        EXPECT_FALSE (A::dropHover (e));
        EXPECT_GE (repaints.count(), 1);
    }

    // A drop with no MIDI file only takes the overlay away.
    e.fileDragEnter ({ "/a/notes.txt" }, 10, 10);
    const auto before = slotsOf (rig.processor);
    drop (e, { "/a/notes.txt" });
    EXPECT_FALSE (A::dropHover (e));
    EXPECT_TRUE (rig.status().isEmpty());
    EXPECT_TRUE (slotsOf (rig.processor) == before);
    EXPECT_TRUE (rig.host.take().empty());
}

// A file with chords replaces all seven slots (the rest empty), labels them with the file's name,
// keeps the old slots for undo and switches to Chord Presets without a gesture. A file without
// chords changes nothing but the status line.
TEST (EditorFiles, DroppedFilesFillTheSlotsOrSayTheyHoldNoChords)
{
    struct Case
    {
        const char* file;
        std::vector<Notes> stored;   // key C, chord octave 1: stored as they sound
        std::vector<std::string> names;
    };

    const Case cases[] = {
        { "progression_format1.mid", { { 60, 64, 67 }, { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 } }, { "C", "Am", "F", "G" } },
        { "sevenths_format0.mid", { { 50, 53, 57, 60 }, { 55, 59, 62, 65 }, { 48, 52, 55, 59 } }, { "Dm7", "G7", "Cmaj7" } },
        { "nine_chords.mid",   // the first seven
          { { 60, 64, 67 }, { 62, 65, 69 }, { 64, 67, 71 }, { 65, 69, 72 }, { 67, 71, 74 }, { 69, 72, 76 }, { 71, 74, 77 } },
          { "C", "Dm", "Em", "F", "G", "Am", "Bdim" } },
        { "empty.mid", {}, {} },
        { "garbage.mid", {}, {} },
        { "smpte_timing.mid", {}, {} },
        { "truncated.mid", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        EditorRig rig;
        rig.set ("mode", 0.0f);
        rig.host.take();
        const auto before = slotsOf (rig.processor);
        const auto upper = juce::String (c.file).toUpperCase();

        drop (*rig.editor, { fixture (c.file).getFullPathName() });

        EXPECT_EQ (rig.statusMsLeft(), 3000);
        if (c.stored.empty())
        {
            EXPECT_EQ (rig.status(), "NO CHORDS FOUND IN " + upper);
            EXPECT_TRUE (slotsOf (rig.processor) == before);
            EXPECT_FALSE (rig.processor.stashedSlots.present);
            EXPECT_EQ (rig.raw ("mode"), 0.0f);
            EXPECT_TRUE (rig.host.take().empty());
            continue;
        }

        EXPECT_EQ (rig.status(), "BRASKED FROM: " + upper);
        for (size_t i = 0; i < (size_t) Presets::NUM_SLOTS; ++i)
        {
            const auto& slot = rig.processor.slots[i];
            EXPECT_EQ (slot.notes, i < c.stored.size() ? c.stored[i] : Notes {}) << i;
            EXPECT_EQ (slot.name, i < c.names.size() ? c.names[i] : std::string {}) << i;
        }
        EXPECT_EQ (rig.processor.customLabel, fixture (c.file).getFileNameWithoutExtension());
        EXPECT_TRUE (rig.processor.slotsCustom);
        EXPECT_TRUE (rig.processor.stashedSlots.present);
        EXPECT_EQ (rig.processor.stashedSlots.chords, before.chords);
        EXPECT_EQ (rig.host.take(), std::vector<juce::String> { "mode=1" });

        // The state the host saves holds the dropped slots.
        SonvexAudioProcessor reloaded;
        const auto saved = saveState (rig.processor);
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        EngineTestAccess::handleAsyncUpdate (reloaded);
        EXPECT_EQ (reloaded.slots, rig.processor.slots);
    }
}

// The file's chords sound as written in any key: stored relative to C, their names moved too; a
// note that cannot be stored is left out of its chord.
TEST (EditorFiles, DroppedChordsAreStoredRelativeToTheKey)
{
    ScratchFolder scratch;
    std::array<Presets::Chord, Presets::NUM_SLOTS> written;
    written[0] = { "C", { 60, 64, 67 } };
    written[1] = { "F", { 65, 69, 72 } };
    const auto file = scratch.folder.getChildFile ("two.mid");
    ASSERT_TRUE (MidiIO::exportProgressionToFile (written, 120.0, file));

    {
        EditorRig rig;
        rig.set ("key", 2.0f);
        rig.set ("chordOctave", 1.0f);
        drop (*rig.editor, { file.getFullPathName() });

        EXPECT_EQ (rig.processor.slots[0], (Presets::Chord { "A#", { 58, 62, 65 } }));
        EXPECT_EQ (rig.processor.slots[1], (Presets::Chord { "D#", { 63, 67, 70 } }));
        EXPECT_EQ (rig.processor.getSlotNotes (0), (Notes { 60, 64, 67 }));
        EXPECT_EQ (rig.processor.getSlotNotes (1), (Notes { 65, 69, 72 }));
        EXPECT_EQ (rig.processor.getPadInfo (1).name, "F");
    }
    {
        // Key D, octave -4: stored = sounding + 58, so 70 and up fall off the top.
        EditorRig rig;
        rig.set ("key", 2.0f);
        rig.set ("chordOctave", -4.0f);
        drop (*rig.editor, { file.getFullPathName() });

        EXPECT_EQ (rig.processor.slots[0], (Presets::Chord { "A#", { 118, 122, 125 } }));
        EXPECT_EQ (rig.processor.slots[1], (Presets::Chord { "D#", { 123, 127 } }));
    }
}

TEST (EditorFiles, OnlyTheFirstMidiFileOfADropIsRead)
{
    ScratchFolder scratch;
    const auto song = scratch.copyOf (fixture ("sevenths_format0.mid"), "song.MIDI");
    const auto other = scratch.copyOf (fixture ("progression_format1.mid"), "other.mid");
    const auto text = scratch.folder.getChildFile ("notes.txt");
    text.replaceWithText ("not music");

    EditorRig rig;
    drop (*rig.editor, { text.getFullPathName(), song.getFullPathName(), other.getFullPathName() });
    EXPECT_EQ (rig.status(), "BRASKED FROM: SONG.MIDI");
    EXPECT_EQ (rig.processor.customLabel, "song");
    EXPECT_EQ (rig.processor.slots[0].name, "Dm7");
    EXPECT_TRUE (rig.processor.slots[3].notes.empty());
}

// A file dropped on the first-run overlay ends the first run: the overlay goes and the file's chords
// stay on the pads in Chord Presets, the key picked in the overlay kept. A file without chords
// leaves the overlay up.
TEST (EditorFiles, ADropOnTheFirstRunOverlayEndsTheFirstRunInChordPresets)
{
    EditorRig rig (true);
    auto& e = *rig.editor;
    ASSERT_NE (A::onboarding (e), nullptr);
    A::onboarding (e)->pickKey (2);
    rig.host.take();

    drop (e, { fixture ("empty.mid").getFullPathName() });
    EXPECT_EQ (rig.status(), "NO CHORDS FOUND IN EMPTY.MID");
    EXPECT_TRUE (A::onboarding (e)->isVisible());
    EXPECT_FALSE (rig.processor.onboardingSeen.load());

    drop (e, { fixture ("progression_format1.mid").getFullPathName() });
    EXPECT_EQ (rig.status(), "BRASKED FROM: PROGRESSION_FORMAT1.MID");
    EXPECT_FALSE (A::onboarding (e)->isVisible());
    EXPECT_TRUE (rig.processor.onboardingSeen.load());
    EXPECT_EQ (rig.host.take(), std::vector<juce::String> { "mode=1" });
    A::tick (e);
    EXPECT_EQ (rig.raw ("mode"), (float) MODE_CHORD_PRESETS);
    EXPECT_EQ (rig.raw ("key"), 2.0f);
    EXPECT_EQ (A::modeTabs (e).selected, MODE_CHORD_PRESETS);

    // The pads play the file's chords as written.
    EXPECT_EQ (rig.processor.getPadInfo (1).name, "Am");
    EXPECT_EQ (sorted (rig.processor.getSlotNotes (1)), (Notes { 57, 60, 64 }));

    // The window opened again shows no overlay.
    rig.editor.reset();
    rig.editor = std::make_unique<SonvexAudioProcessorEditor> (rig.processor);
    EXPECT_TRUE (A::onboarding (*rig.editor) == nullptr || ! A::onboarding (*rig.editor)->isVisible());
}

//==================================================================================================
// Files dragged out

// The progression in Chord Presets mode is the slots as they sound; in Live Scale mode the seven
// degree chords of the scale, whatever the slots hold.
TEST (EditorFiles, ProgressionFileHoldsThePadsAsTheySound)
{
    EditorRig rig;
    auto& e = *rig.editor;
    FakeDrag drag (e);

    rig.set ("key", 2.0f);
    drop (e, { fixture ("sevenths_format0.mid").getFullPathName() });
    auto& chip = A::dragChip (e);
    chip.setSize (120, 30);
    gui::drag (chip, { 10.0f, 10.0f }, { { 40.0f, 10.0f } });

    ASSERT_EQ (drag.files.size(), 1u);
    const auto file = drag.files[0];
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), exportFolder ("Progressions"));
    EXPECT_TRUE (file.getFileName().startsWith ("sevenths_format0_"));

    const auto back = MidiIO::importChordsFromFile (file);
    ASSERT_EQ (back.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (back[(size_t) i].notes, rig.processor.getSlotNotes (i)) << i;

    rig.set ("mode", 0.0f);
    const auto live = MidiIO::importChordsFromFile (chip.getDragFile());
    ASSERT_EQ (live.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (live[(size_t) i].notes, rig.processor.makeLiveChordForDegree (i).notes) << i;
}

TEST (EditorFiles, PadFileHoldsThePadsChordAlone)
{
    EditorRig rig;
    auto& e = *rig.editor;
    FakeDrag drag (e);

    rig.set ("key", 9.0f);
    drop (e, { fixture ("sevenths_format0.mid").getFullPathName() });
    auto& pad = A::pads (e)[1];
    pad.setSize (120, 120);
    gui::drag (pad, { 60.0f, 80.0f }, { { 60.0f, 110.0f } });

    ASSERT_EQ (drag.files.size(), 1u);
    const auto file = drag.files[0];
    EXPECT_EQ (file.getParentDirectory(), exportFolder ("Chords"));
    EXPECT_TRUE (file.getFileName().startsWith ("G7_"));
    const auto back = MidiIO::importChordsFromFile (file);
    ASSERT_EQ (back.size(), 1u);
    EXPECT_EQ (back[0].notes, (Notes { 55, 59, 62, 65 }));
    EXPECT_EQ (back[0].notes, rig.processor.getPadInfo (1).notes);

    // Live Scale: the degree chord, named after the pad.
    rig.set ("mode", 0.0f);
    const auto liveFile = A::pads (e)[4].getDragFile();
    EXPECT_TRUE (liveFile.getFileName().startsWith (juce::File::createLegalFileName (rig.processor.getPadInfo (4).name.replace ("#", "sharp"))));
    EXPECT_EQ (MidiIO::importChordsFromFile (liveFile)[0].notes, rig.processor.makeLiveChordForDegree (4).notes);

    // An empty slot gives no file and starts no drag.
    rig.set ("mode", 1.0f);
    const int before = filesIn (exportFolder ("Chords"));
    drag.files.clear();
    gui::drag (A::pads (e)[5], { 60.0f, 80.0f }, { { 60.0f, 110.0f } });
    EXPECT_TRUE (drag.files.empty());
    EXPECT_EQ (A::pads (e)[5].getDragFile(), juce::File());
    EXPECT_EQ (A::makePadChordFile (e, 7), juce::File());
    EXPECT_EQ (filesIn (exportFolder ("Chords")), before);
}

// A failed progression or pad export leaves no file and starts no drag, silently.
TEST (EditorFiles, FailedChordExportsLeaveNothing)
{
    EditorRig rig;
    auto& e = *rig.editor;
    FakeDrag drag (e);
    A::dragChip (e).setSize (120, 30);
    A::pads (e)[0].setSize (120, 120);
    exportFolder ("Progressions").createDirectory();
    exportFolder ("Chords").createDirectory();
    const int progressions = filesIn (exportFolder ("Progressions"));
    const int chords = filesIn (exportFolder ("Chords"));

    {
        FileSizeLimit limit (40);
        gui::drag (A::dragChip (e), { 10.0f, 10.0f }, { { 40.0f, 10.0f } });
        gui::drag (A::pads (e)[0], { 60.0f, 80.0f }, { { 60.0f, 110.0f } });
    }

    EXPECT_TRUE (drag.files.empty());
    EXPECT_EQ (filesIn (exportFolder ("Progressions")), progressions);
    EXPECT_EQ (filesIn (exportFolder ("Chords")), chords);
    EXPECT_TRUE (rig.status().isEmpty());
}

//==================================================================================================
// The take

// At 120 BPM: note-on 60 velocity 100 at beat 0, note-on 64 velocity 90 at beat 0.5, note-off 60
// at beat 1; 64 is still sounding and is closed a quarter note after the last event.
TEST (EditorFiles, TakeFileHoldsTheRecordedNotes)
{
    EditorRig rig;
    auto& engine = rig.engine;   // 120 BPM at 48 kHz: 24000 samples a beat
    auto& chip = A::takeChip (*rig.editor);
    rig.set ("mode", 0.0f);      // keys from 60 play the melody, which sounds the key itself

    gui::click (chip, {});
    const auto start = engine.now();
    engine.noteOn (start, 60, 100);
    engine.noteOn (start + 12000, 64, 90);
    engine.noteOff (start + 24000, 60);
    engine.runUntil (start + 30000);
    gui::click (chip, {});
    ASSERT_EQ (rig.processor.takeEventCount.load(), 3);

    const auto file = chip.getDragFile();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), exportFolder ("Takes"));
    EXPECT_TRUE (file.getFileName().startsWith ("Take_"));

    const Bytes expected {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xC0,
        'M', 'T', 'r', 'k', 0, 0, 0, 28,
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
        0x00, 0x90, 0x3C, 0x64,
        0x83, 0x60, 0x40, 0x5A,
        0x83, 0x60, 0x80, 0x3C, 0x00,
        0x87, 0x40, 0x40, 0x00,
        0x00, 0xFF, 0x2F, 0x00,
    };
    EXPECT_EQ (fileBytes (file), expected);
}

TEST (EditorFiles, TakeDragSaysWhyThereIsNoFile)
{
    EditorRig rig;
    auto& p = rig.processor;
    auto& chip = A::takeChip (*rig.editor);
    const int before = filesIn (exportFolder ("Takes"));

    EXPECT_EQ (chip.getDragFile(), juce::File());
    EXPECT_EQ (rig.status(), "NOTHING RECORDED YET: CLICK REC TAKE FIRST");
    EXPECT_EQ (rig.statusMsLeft(), 2500);

    p.startTake();
    rig.engine.noteOn (rig.engine.now(), 40);
    rig.engine.runBlock();
    rig.now += 10000;
    EXPECT_EQ (chip.getDragFile(), juce::File());
    EXPECT_EQ (rig.status(), "STILL RECORDING: CLICK THE CHIP TO STOP FIRST");
    EXPECT_EQ (rig.statusMsLeft(), 2500);
    EXPECT_EQ (filesIn (exportFolder ("Takes")), before);
}

// A take that cannot be written whole (a full disk, a file where the folder should be) leaves no
// file, says so in its own words and starts no drag.
TEST (EditorFiles, FailedTakeWriteIsReportedAndNeverDragged)
{
    EditorRig rig;
    auto& p = rig.processor;
    auto& chip = A::takeChip (*rig.editor);
    chip.setSize (120, 30);
    FakeDrag drag (*rig.editor);

    p.startTake();
    rig.engine.noteOn (rig.engine.now(), 40);
    rig.engine.noteOff (rig.engine.now() + 100, 40);
    rig.engine.runBlock();
    p.takeRecording.store (false);

    const auto takes = exportFolder ("Takes");
    takes.createDirectory();
    const int before = filesIn (takes);
    {
        FileSizeLimit limit (40);
        gui::drag (chip, { 10.0f, 10.0f }, { { 40.0f, 10.0f } });
    }
    EXPECT_TRUE (drag.files.empty());
    EXPECT_EQ (filesIn (takes), before);
    EXPECT_EQ (rig.status(), "COULD NOT WRITE THE TAKE FILE");
    EXPECT_EQ (rig.statusMsLeft(), 2500);

    // A file in the folder's place.
    const auto aside = takes.getSiblingFile ("Takes-aside");
    ASSERT_TRUE (takes.moveFileTo (aside));
    ASSERT_TRUE (takes.replaceWithText ("in the way"));
    rig.now += 10000;
    gui::drag (chip, { 10.0f, 10.0f }, { { 40.0f, 10.0f } });
    EXPECT_TRUE (drag.files.empty());
    EXPECT_EQ (rig.status(), "COULD NOT WRITE THE TAKE FILE");
    EXPECT_EQ (rig.statusMsLeft(), 2500);
    EXPECT_EQ (takes.loadFileAsString(), "in the way");
    takes.deleteFile();
    aside.moveFileTo (takes);

    // Written at last, it reaches the drag.
    gui::drag (chip, { 10.0f, 10.0f }, { { 40.0f, 10.0f } });
    ASSERT_EQ (drag.files.size(), 1u);
    EXPECT_TRUE (drag.files[0].existsAsFile());
}

//==================================================================================================
// The window's own drags

namespace
{
// A window with a take recorded and every drag source sized, so that each can start a drag.
struct DragSources
{
    DragSources()
    {
        rig.processor.startTake();
        rig.engine.noteOn (rig.engine.now(), 40);
        rig.engine.noteOff (rig.engine.now() + 100, 40);
        rig.engine.runBlock();
        rig.processor.takeRecording.store (false);
        A::dragChip (e).setSize (120, 30);
        A::takeChip (e).setSize (120, 30);
        A::pads (e)[1].setSize (120, 120);
    }

    // Drags source 0 (pad 2), 1 (the progression chip) or 2 (the take chip) 40 px and lets go.
    void dragOut (int source)
    {
        if (source == 0)
            gui::drag (A::pads (e)[1], { 60.0f, 60.0f }, { { 100.0f, 60.0f } });
        else
            gui::drag (source == 1 ? (juce::Component&) A::dragChip (e) : (juce::Component&) A::takeChip (e),
                       { 10.0f, 10.0f }, { { 50.0f, 10.0f } });
    }

    EditorRig rig;
    SonvexAudioProcessorEditor& e = *rig.editor;
    FakeDrag drag { e };
};
}   // namespace

// On Linux a drag is first offered to the window it starts from, and inside a host nothing else may
// take it: the window's own file must neither show the drop overlay nor replace the slots, whichever
// widget started it. Files from elsewhere still drop while it runs.
TEST (EditorFiles, TheWindowsOwnDragIsNeitherShownNorImported)
{
    for (int source = 0; source < 3; ++source)
    {
        SCOPED_TRACE (source);
        DragSources w;
        const auto slots = slotsOf (w.rig.processor);
        const float mode = w.rig.raw ("mode");
        w.rig.host.take();

        w.dragOut (source);
        ASSERT_EQ (w.drag.files.size(), 1u);
        const juce::StringArray own { w.drag.files[0].getFullPathName() };

        if (w.e.isInterestedInFileDrag (own))
            w.e.fileDragEnter (own, 500, 300);
        EXPECT_FALSE (A::dropHover (w.e));
        drop (w.e, own);
        EXPECT_TRUE (slotsOf (w.rig.processor) == slots);
        EXPECT_EQ (w.rig.raw ("mode"), mode);
        EXPECT_TRUE (w.rig.status().isEmpty());
        EXPECT_TRUE (w.rig.host.take().empty());

        // A file from elsewhere, dropped while the drag runs, still fills the slots.
        w.e.fileDragEnter ({ fixture ("sevenths_format0.mid").getFullPathName() }, 500, 300);
        EXPECT_TRUE (A::dropHover (w.e));
        drop (w.e, { fixture ("sevenths_format0.mid").getFullPathName() });
        EXPECT_EQ (w.rig.status(), "BRASKED FROM: SEVENTHS_FORMAT0.MID");

        // Once its drag has ended, the same file dropped again counts as one from elsewhere (it was
        // taken by another program, so it is kept).
        w.drag.ends[0](platform::DragOutEnd::mayHaveLanded);
        w.e.fileDragEnter (own, 500, 300);
        EXPECT_TRUE (A::dropHover (w.e));
        w.e.fileDragExit (own);
    }
}

// A dragged file that no program took leaves nothing in the export folders: the platform says the
// drag ended nowhere, the window received it itself, or the drag never started. When a program may
// have taken it, it stays.
TEST (EditorFiles, DraggedFilesNoOneTookAreRemoved)
{
    enum class Ending
    {
        nowhere,
        mayHaveLanded,
        droppedOnTheWindow,
        neverStarted
    };
    struct Case
    {
        Ending ending;
        bool kept;
    };
    const Case cases[] {
        { Ending::nowhere, false },
        { Ending::mayHaveLanded, true },
        { Ending::droppedOnTheWindow, false },
        { Ending::neverStarted, false },
    };

    for (const auto& c : cases)
    {
        for (int source = 0; source < 3; ++source)
        {
            SCOPED_TRACE (juce::String ((int) c.ending) + ", source " + juce::String (source));
            DragSources w;
            w.drag.startResult = c.ending != Ending::neverStarted;
            w.dragOut (source);
            ASSERT_EQ (w.drag.files.size(), 1u);
            const auto file = w.drag.files[0];

            if (c.ending != Ending::neverStarted)
            {
                EXPECT_TRUE (file.existsAsFile());
                if (c.ending == Ending::droppedOnTheWindow)
                    drop (w.e, { file.getFullPathName() });
                w.drag.ends[0](c.ending == Ending::nowhere ? platform::DragOutEnd::landedNowhere
                                                           : platform::DragOutEnd::mayHaveLanded);
            }
            EXPECT_EQ (file.existsAsFile(), c.kept);
        }
    }
}
