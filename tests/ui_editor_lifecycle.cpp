// The window opened and closed many times on one processor, as hosts do, each time left in a state a
// person can leave it in when the host closes it: the first-run overlay, the preset browser or the
// chord editor open (an audition waiting for its release), a pad dragged out as a file (the drag
// still open), the preset browser's save dialog pending, a take recording. Every close must leave
// nothing sounding and nothing behind: under AddressSanitizer a late drag end or release that touched
// a closed window fails, and LeakSanitizer and JUCE's leak detector check what the closes freed.
#include "support/EditorTestAccess.h"
#include "support/EngineHarness.h"
#include "support/GuiTestSupport.h"
#include "ui/kit/ExternalDrag.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace
{
using A = EditorTestAccess;
using Editor = SonvexAudioProcessorEditor;

constexpr int NUM_OPENINGS = 200;

enum class LeftOpen
{
    firstRunOverlay,
    presetBrowser,
    chordEditor,
    padDrag,
    saveDialog,
    takeRecording,
};

constexpr LeftOpen STATES[] { LeftOpen::firstRunOverlay, LeftOpen::presetBrowser, LeftOpen::chordEditor,
                              LeftOpen::padDrag, LeftOpen::saveDialog, LeftOpen::takeRecording };

class EditorLifecycle : public ::testing::Test
{
protected:
    // Opens the window as a host does: through the processor, which then knows its active editor,
    // and closes it as a wrapper does, telling the processor first.
    struct HostedWindow
    {
        explicit HostedWindow (SonvexAudioProcessor& p)
            : processor (p), editor (dynamic_cast<Editor*> (p.createEditorIfNeeded()))
        {
        }

        ~HostedWindow()
        {
            processor.editorBeingDeleted (editor.get());
        }

        SonvexAudioProcessor& processor;
        std::unique_ptr<Editor> editor;
    };

    void leave (Editor& editor, LeftOpen state)
    {
        switch (state)
        {
            case LeftOpen::firstRunOverlay:
                ASSERT_NE (A::onboarding (editor), nullptr);
                EXPECT_TRUE (A::onboarding (editor)->isVisible());
                gui::clickCentre (*A::onboarding (editor)->keyChips[openings % 12]);
                break;

            case LeftOpen::presetBrowser:
                gui::clickCentre (A::presetButton (editor));
                ASSERT_NE (A::presetsModal (editor), nullptr);
                break;

            case LeftOpen::chordEditor:
            {
                h.setParam (ParamIDs::mode, 1.0f);
                // A drag the platform would keep open until the pointer lets go elsewhere; its end runs later.
                A::setFileDragOut (editor, [this] (const juce::File& file, juce::Component&, platform::DragOutEnded onEnd) {
                    draggedFiles.push_back (file);
                    pendingDragEnds.push_back (std::move (onEnd));
                    return true;
                });
                auto& pad = A::pads (editor)[(size_t) (openings % 7)];
                gui::click (pad, pad.getLocalBounds().getCentre().toFloat(), gui::rightButton);
                ASSERT_NE (A::chordEditor (editor), nullptr);
                // The audition's release waits in a queue of this test's instead of a one-shot timer.
                A::chordEditor (editor)->scheduleRelease = [this] (int, std::function<void()> release) {
                    pendingReleases.push_back (std::move (release));
                };
                gui::clickCentre (A::chordEditor (editor)->hearButton);
                h.runBlock();
                EXPECT_FALSE (h.soundingNotes().empty());
                break;
            }

            case LeftOpen::padDrag:
            {
                // A drag the platform would keep open until the pointer lets go elsewhere; its end runs
                // later. Every other one has had its drop sent when the window closes.
                const bool dropSent = visits[LeftOpen::padDrag] % 2 == 0;
                A::setDragOutSoFar (editor, [dropSent] (juce::Component&) {
                    return dropSent ? platform::DragOutEnd::mayHaveLanded : platform::DragOutEnd::landedNowhere;
                });
                A::setFileDragOut (editor, [this, dropSent] (const juce::File& file, juce::Component&, platform::DragOutEnded onEnd) {
                    draggedFiles.push_back (file);
                    dropsSent.push_back (dropSent);
                    pendingDragEnds.push_back (std::move (onEnd));
                    return true;
                });
                auto& pad = A::pads (editor)[(size_t) (openings % 7)];
                const auto centre = pad.getLocalBounds().getCentre().toFloat();
                gui::mouseDown (pad, centre);
                gui::mouseDrag (pad, centre, centre + juce::Point<float> (0.0f, 40.0f));
                ASSERT_EQ (pendingDragEnds.size(), draggedFiles.size());
                EXPECT_TRUE (draggedFiles.back().existsAsFile());
                h.runBlock();
                EXPECT_FALSE (h.soundingNotes().empty());   // the pad's chord sounds through the drag
                break;
            }

            case LeftOpen::saveDialog:
            {
                gui::clickCentre (A::presetButton (editor));
                ASSERT_NE (A::presetsModal (editor), nullptr);
                A::presetsModal (editor)->launchChooser = [this] (juce::FileChooser&, int, PresetsModal::ChooserDone) {
                    ++dialogsShown;   // never answered: the window closes with the dialog up
                };
                gui::clickCentre (A::presetsModal (editor)->saveChip);
                break;
            }

            case LeftOpen::takeRecording:
                if (! h.processor.takeRecording.load())
                    gui::clickCentre (A::takeChip (editor));
                EXPECT_TRUE (h.processor.takeRecording.load());
                EXPECT_TRUE (A::takeChip (editor).isRefreshTimerRunning());
                break;
        }
    }

    EngineHarness h { 48000.0, 512 };
    std::vector<juce::File> draggedFiles;
    std::vector<bool> dropsSent;
    std::vector<platform::DragOutEnded> pendingDragEnds;
    std::vector<std::function<void()>> pendingReleases;
    int dialogsShown = 0;
    int openings = 0;
    std::map<LeftOpen, int> visits;
};
}   // namespace

TEST_F (EditorLifecycle, OpensAndClosesTwoHundredTimesInEveryStateWithNothingLeftSoundingOrBehind)
{
    for (openings = 0; openings < NUM_OPENINGS; ++openings)
    {
        const auto state = STATES[openings % (int) std::size (STATES)];
        ++visits[state];
        if (state == LeftOpen::firstRunOverlay)
            h.processor.onboardingSeen.store (false);
        if (state != LeftOpen::takeRecording && h.processor.takeRecording.load())
            h.processor.takeRecording.store (false);

        {
            HostedWindow window (h.processor);
            auto& editor = window.editor;
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (h.processor.getActiveEditor(), editor.get());
            // A take still running from the window before shows recording from the start.
            EXPECT_EQ (A::takeChip (*editor).isRefreshTimerRunning(), h.processor.takeRecording.load());

            A::tick (*editor);
            leave (*editor, state);
            A::tick (*editor);
        }
        EXPECT_EQ (h.processor.getActiveEditor(), nullptr);

        // A close during a drag removes the export no drop was sent for (its end may never come:
        // the app may be quitting) and keeps the one a program may be reading.
        if (state == LeftOpen::padDrag && ! draggedFiles.empty())
        {
            EXPECT_EQ (draggedFiles.back().existsAsFile(), (bool) dropsSent.back()) << "drop sent: " << dropsSent.back();
        }

        // Whatever the window held is released with it.
        h.runBlocks (4);
        EXPECT_TRUE (h.soundingNotes().empty()) << "after closing the window left with state " << (int) state;
        h.clearOutput();

        if (::testing::Test::HasFatalFailure())
            return;
    }

    EXPECT_EQ ((int) pendingDragEnds.size(), visits[LeftOpen::padDrag]);
    EXPECT_EQ (dialogsShown, visits[LeftOpen::saveDialog]);
    EXPECT_EQ ((int) pendingReleases.size(), visits[LeftOpen::chordEditor]);

    // The drags end and the auditions' releases run long after their windows closed: they touch
    // nothing that is gone and play nothing. Files dropped nowhere are gone, the others kept.
    for (size_t i = 0; i < pendingDragEnds.size(); ++i)
    {
        const auto& end = pendingDragEnds[i];
        end (dropsSent[i] ? platform::DragOutEnd::mayHaveLanded : platform::DragOutEnd::landedNowhere);
    }
    for (size_t i = 0; i < draggedFiles.size(); ++i)
    {
        EXPECT_EQ (draggedFiles[i].existsAsFile(), (bool) dropsSent[i]) << draggedFiles[i].getFullPathName();
        draggedFiles[i].deleteFile();
    }
    for (auto& release : pendingReleases)
        release();
    h.runBlocks (4);
    EXPECT_TRUE (h.soundingNotes().empty());
    h.processor.takeRecording.store (false);
}
