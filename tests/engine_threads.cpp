// The processor's threads together, as a host and the editor drive them: an audio thread renders
// blocks back to back (playing, stopping, looping, reconfiguring) while the message thread (this
// one, which owns the message manager) edits slots, presets, planets and parameters, queues notes,
// records takes and polls what the editor polls, and a host thread saves and restores the state.
// The message thread also owns a real plug-in window, reopened now and then as hosts do: its sync,
// the orbit view's animation and the take chip's refresh run by hand every round and on their own
// timers whenever the message queue is pumped, and its tabs, pads and planet chip are clicked.
// Built with ThreadSanitizer, any access between them without a proper hand-over is reported; in
// every build the engine must come out of it whole.
#include "support/EditorTestAccess.h"
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

namespace juce
{
// One step of the Linux message loop, on which JUCE builds its own dispatch loops (the test runner
// allows no modal loop): delivers what is pending, and returns false when nothing was.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using Access = EngineTestAccess;
using P = SonvexAudioProcessor;

constexpr double SAMPLE_RATE = 48000.0;
constexpr int NUM_BLOCKS = 9600;          // a multiple of the key pattern and of the transport cycle
constexpr int BLOCKS_PER_ROUND = 4;       // message thread: one round of editor work per 4 blocks
constexpr int BLOCKS_PER_SAVE = 24;       // host thread: one save, every other one with a load
constexpr int NUM_ROUNDS = NUM_BLOCKS / BLOCKS_PER_ROUND;
constexpr int NUM_SAVES = NUM_BLOCKS / BLOCKS_PER_SAVE;
constexpr int MAX_LEAD_BLOCKS = 48;       // how far the audio thread may run ahead of the others
constexpr int CHORD_POLL_ROUNDS = 4;      // message thread: chords read without pause every 4 rounds,
constexpr int CHORD_POLL_BLOCKS = 8;      // for as long as the audio thread takes for 8 blocks
constexpr int WINDOW_ROUNDS = 100;        // the window is closed and opened again once per 100 rounds

constexpr int BLOCK_SIZES[] = { 512, 128, 441, 64, 1024, 256, 33 };

// The audio thread's keys, one of each per 24 blocks: slot keys, the preset-step and replay keys,
// a pass-through key below the slots; melody keys, black ones starting figures over a held chord.
constexpr int CHORD_KEYS[] = { 48, 50, 52, 53, 49, 55, 57, 54, 59, 51, 43, 58 };
constexpr int MELODY_KEYS[] = { 60, 61, 64, 66, 67, 70, 72, 75 };

// What the editor's controls write, in turn: visit v of a parameter writes first + step * (v mod count).
struct ParamSweep
{
    const char* id;
    float first;
    int count;
    float step;
};

constexpr ParamSweep PARAM_SWEEPS[] = {
    { ParamIDs::mode, 0, 2, 1 },        { ParamIDs::key, 0, 12, 1 },         { ParamIDs::scale, 0, 27, 1 },
    { ParamIDs::chordType, 0, 10, 1 },  { ParamIDs::chordNotes, 3, 8, 1 },   { ParamIDs::inversion, 0, 4, 1 },
    { ParamIDs::harmonize, 0, 2, 1 },   { ParamIDs::chordOctave, -1, 4, 1 }, { ParamIDs::noteOctave, -1, 3, 1 },
    { ParamIDs::voicing, 0, 3, 1 },     { ParamIDs::smartScale, 0, 2, 1 },   { ParamIDs::snapOn, 0, 2, 1 },
    { ParamIDs::humanize, 0, 3, 0.4f }, { ParamIDs::strumRate, 0, 3, 0.4f }, { ParamIDs::arpOn, 0, 2, 1 },
    { ParamIDs::arpPattern, 0, 4, 1 },  { ParamIDs::arpRate, 0, 4, 1 },      { ParamIDs::arpOctaves, 1, 3, 1 },
    { ParamIDs::arpLatch, 0, 2, 1 },    { ParamIDs::seqOn, 0, 2, 1 },        { ParamIDs::seqPattern, 0, 8, 1 },
    { ParamIDs::seqRate, 0, 2, 1 },     { ParamIDs::orbitOn, 0, 2, 1 },      { ParamIDs::orbitRate, 0, 3, 1 },
};
constexpr int NUM_PARAM_SWEEPS = (int) std::size (PARAM_SWEEPS);

juce::File presetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Vantrel");
}

void writeUserPreset (const juce::File& folder, const char* fileName, int transpose)
{
    juce::String text ("<MELVARO_PRESET name=\"");
    text << fileName << "\">";
    for (int slot = 0; slot < Presets::NUM_SLOTS; ++slot)
    {
        const int root = 48 + transpose + 2 * slot;
        text << "<SLOT name=\"" << fileName << slot << "\" notes=\"" << root << ' ' << root + 4 << ' ' << root + 7 << "\"/>";
    }
    text << "</MELVARO_PRESET>";
    folder.getChildFile (juce::String (fileName) + ".mlvpreset").replaceWithText (text);
}

void setParam (P& p, const char* id, float plainValue, bool withGesture)
{
    auto* parameter = p.parameterTree.getParameter (id);
    ASSERT_NE (parameter, nullptr);
    if (withGesture)
        parameter->beginChangeGesture();
    setPlainParameter (p, id, plainValue);
    if (withGesture)
        parameter->endChangeGesture();
}

// A save holds every slot and every planet, never a tree caught halfway through a change.
bool isWholeSave (const juce::MemoryBlock& blob)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    const auto* slots = xml != nullptr ? xml->getChildByName ("SLOTS") : nullptr;
    const auto* planets = xml != nullptr ? xml->getChildByName ("PLANETS") : nullptr;
    return slots != nullptr && planets != nullptr && slots->getNumChildElements() == Presets::NUM_SLOTS
           && planets->getNumChildElements() == Orbital::NUM_PLANETS;
}

// The take as the export reads it: only while not recording, the events below the count.
std::vector<P::TakeEvent> readTake (P& p)
{
    if (p.takeRecording.load())
        return {};
    const int count = std::min (p.takeEventCount.load (std::memory_order_acquire), P::TAKE_CAPACITY);
    const auto* events = p.getTakeEvents();
    return { events, events + count };
}

// A take is recorded in time order, from beat 0 on, and holds only note events.
bool isWholeTake (const std::vector<P::TakeEvent>& take)
{
    float previous = 0.0f;
    for (const auto& event : take)
    {
        if (! (event.beats >= previous) || event.isNoteOn > 1 || event.note > 127 || event.velocity > 127)
            return false;
        previous = event.beats;
    }
    return true;
}

// What the editor's 33 ms timer polls, checked for values that no block can publish.
int countImpossiblePublishedValues (P& p, std::vector<int>& lastHitCounts)
{
    int impossible = 0;
    const int slot = p.lastSlotIndex.load (std::memory_order_relaxed);
    impossible += slot < -1 || slot >= Presets::NUM_SLOTS;
    impossible += p.heldSlotMask.load (std::memory_order_relaxed) >= (1u << Presets::NUM_SLOTS);
    const double bpm = p.engineBpm.load (std::memory_order_relaxed);
    impossible += ! (bpm > 1.0 && bpm < 999.0);
    impossible += ! std::isfinite (p.orbitPosition.load (std::memory_order_relaxed));
    (void) p.soundingNoteMask[0].load (std::memory_order_relaxed);
    (void) p.soundingNoteMask[1].load (std::memory_order_relaxed);

    for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
    {
        const int hits = p.planetHitCounts[i].load (std::memory_order_relaxed);
        impossible += hits < lastHitCounts[(size_t) i];   // counters only grow
        lastHitCounts[(size_t) i] = hits;
    }
    return impossible;
}

// Chords as the readout reads them, comparable as a whole.
using ChordRecord = std::array<int, 13>;   // the 12 notes, then the count

ChordRecord recordOf (const P::LastChord& chord)
{
    ChordRecord record {};
    std::copy (std::begin (chord.notes), std::end (chord.notes), record.begin());
    record[12] = chord.count;
    return record;
}

// Delivers what is waiting for the message thread: restores, preset steps, the parameter flush.
void pumpMessages()
{
    for (int i = 0; i < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// The threads keep pace through relaxed counters only: the pacing orders nothing between them,
// so every hand-over the sanitizer accepts is the engine's own.
void waitUntil (const std::atomic<int>& counter, int target)
{
    while (counter.load (std::memory_order_relaxed) < target)
        std::this_thread::yield();
}

// The plug-in window as a host holds it: created through the processor, which then knows its active
// editor, and closed as a wrapper closes it, telling the processor first.
class HostedWindow
{
public:
    explicit HostedWindow (P& p) : processor (p) { open(); }
    ~HostedWindow() { close(); }

    void reopen()
    {
        close();
        open();
    }

    void close()
    {
        if (editor == nullptr)
            return;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    SonvexAudioProcessorEditor& get() { return *editor; }

private:
    void open() { editor.reset (dynamic_cast<SonvexAudioProcessorEditor*> (processor.createEditorIfNeeded())); }

    P& processor;
    std::unique_ptr<SonvexAudioProcessorEditor> editor;
};

// A click on tab i of the window's mode tabs (LIVE, PRESETS, ORBIT: three equal segments).
void clickModeTab (SonvexAudioProcessorEditor& editor, int tab)
{
    auto& tabs = EditorTestAccess::modeTabs (editor);
    gui::click (tabs, { ((float) tab + 0.5f) * (float) tabs.getWidth() / 3.0f, (float) tabs.getHeight() / 2.0f });
}

// One round of a person at the window: views switched, a planet added, the preset browser opened, a
// pad played, the window resized by the host (which stores its width in the state); then the
// window's own timers, each once.
void useWindow (SonvexAudioProcessorEditor& editor, P& p, int round)
{
    using A = EditorTestAccess;
    auto& pad = A::pads (editor)[(size_t) ((round / WINDOW_ROUNDS) % 7)];
    const auto padCentre = pad.getLocalBounds().getCentre().toFloat();
    switch (round % WINDOW_ROUNDS)
    {
        case 10: clickModeTab (editor, 2); break;   // ORBIT
        case 30: gui::clickCentre (A::addPlanetChip (editor)); break;
        case 50: clickModeTab (editor, 0); break;   // LIVE
        case 60: gui::mouseDown (pad, padCentre); break;
        case 66: gui::mouseUp (pad, padCentre, padCentre); break;
        case 80: clickModeTab (editor, 1); break;   // PRESETS: the preset browser opens
        case 90:
        {
            const int width = 1000 + 100 * ((round / WINDOW_ROUNDS) % 3);
            editor.setSize (width, width * 772 / 1000);
            break;
        }
        default: break;
    }

    A::tick (editor);
    if (A::orbitView (editor))
        gui::tick (A::orbitCanvas (editor));
    if (p.takeRecording.load())
        gui::tick (A::takeChip (editor));
}

class EngineThreads : public ::testing::Test
{
protected:
    void SetUp() override { presetFolder().deleteRecursively(); }
    void TearDown() override { presetFolder().deleteRecursively(); }
};
} // namespace

TEST_F (EngineThreads, AudioEditorAndHostThreadsShareTheProcessorSafely)
{
    EngineHarness h (SAMPLE_RATE, 512);
    auto& p = h.processor;

    const auto userFolder = p.getUserPresetsDirectory();
    ASSERT_TRUE (userFolder.createDirectory());
    for (const auto* name : { "Alpha", "Beta", "Gamma" })
        writeUserPreset (userFolder, name, (int) std::strlen (name));
    p.refreshUserPresetList();
    ASSERT_EQ (p.userPresetFiles.size(), 3);

    // States for the host to load: custom slots, a factory preset with the orbit on, a user preset.
    std::vector<juce::MemoryBlock> hostStates;
    {
        P other;
        const Presets::Chord custom[] = { { "Am", { 57, 60, 64 } }, { "F", { 53, 57, 60 } }, { "Gsus4", { 55, 60, 62 } } };
        other.setSlots (custom, 3, "Loaded", true);
        other.writeSlotsToState();
        hostStates.push_back (saveState (other));

        other.loadFactoryPreset (4, 2);
        setParam (other, ParamIDs::orbitOn, 1.0f, false);
        setParam (other, ParamIDs::arpOn, 1.0f, false);
        hostStates.push_back (saveState (other));

        other.refreshUserPresetList();
        other.loadUserPreset (1);
        hostStates.push_back (saveState (other));
    }

    std::atomic<int> blocksDone { 0 }, roundsDone { 0 }, savesDone { 0 };

    // Every chord the engine published, as its own thread reads it after each block (a block
    // publishes one at most); the editor's reads are checked against them once the threads end.
    std::vector<ChordRecord> publishedChords { recordOf (p.readLastChord()) };
    std::set<ChordRecord> polledChords;

    std::thread audio ([&]
    {
        for (int b = 0; b < NUM_BLOCKS; ++b)
        {
            while ((roundsDone.load (std::memory_order_relaxed) < NUM_ROUNDS
                    && b > roundsDone.load (std::memory_order_relaxed) * BLOCKS_PER_ROUND + MAX_LEAD_BLOCKS)
                   || (savesDone.load (std::memory_order_relaxed) < NUM_SAVES
                       && b > savesDone.load (std::memory_order_relaxed) * BLOCKS_PER_SAVE + MAX_LEAD_BLOCKS))
                std::this_thread::yield();

            // The transport: plays with a loop back every 40 blocks, stops, gives no time at all
            // (free running), then plays at another tempo.
            const int phase = b % 240;
            h.playHead.present = phase < 160 || phase >= 200;
            h.playHead.playing = phase < 120 || phase >= 200;
            h.playHead.bpm = phase >= 200 ? 93.5 : 120.0;
            if (phase < 120 && phase % 40 == 39)
                h.playHead.ppq = 8.0;

            if (b % 600 == 599)
            {
                // A host reconfiguring between blocks.
                p.releaseResources();
                p.prepareToPlay (SAMPLE_RATE, 1024);
            }

            const int n = BLOCK_SIZES[b % (int) std::size (BLOCK_SIZES)];
            const auto at = h.now() + n / 2;
            const int chordKey = CHORD_KEYS[(b / 24) % (int) std::size (CHORD_KEYS)];
            const int melodyKey = MELODY_KEYS[(b / 24) % (int) std::size (MELODY_KEYS)];
            switch (b % 24)
            {
                case 0: h.noteOn (at, chordKey, 100); break;
                case 3: h.noteOn (at, melodyKey, 90); break;
                case 5: h.noteOn (at, 57, 70, 2); break;
                case 9: h.noteOff (at, 57, 2); break;
                case 10: h.noteOff (at, melodyKey); break;
                case 16: h.noteOff (at, chordKey); break;
                case 20: h.controller (at, b % 480 == 20 ? 123 : 64, 0); break;
                default: break;
            }

            h.runBlock (n);
            if (const auto chord = recordOf (p.readLastChord()); chord != publishedChords.back())
                publishedChords.push_back (chord);
            if (h.output.size() > 100000)
                h.clearOutput();
            blocksDone.store (b + 1, std::memory_order_relaxed);
        }
    });

    std::atomic<int> badHostSaves { 0 };
    std::thread host ([&]
    {
        juce::MemoryBlock lastSave;
        for (int i = 0; i < NUM_SAVES; ++i)
        {
            waitUntil (blocksDone, i * BLOCKS_PER_SAVE);
            auto blob = saveState (p);
            if (! isWholeSave (blob))
                badHostSaves.fetch_add (1);

            if (i % 4 == 1)
                p.setStateInformation (hostStates[(size_t) (i / 4) % hostStates.size()].getData(),
                                       (int) hostStates[(size_t) (i / 4) % hostStates.size()].getSize());
            else if (i % 4 == 3)
                p.setStateInformation (lastSave.getData(), (int) lastSave.getSize());

            lastSave = std::move (blob);
            savesDone.store (i + 1, std::memory_order_relaxed);
        }
    });

    // The message thread: one round of editor work per few blocks, with the window open.
    int brokenTakes = 0, takesRead = 0, impossibleValues = 0;
    std::vector<int> hitCounts (Orbital::NUM_PLANETS, 0);
    auto planets = p.planets;
    int heldPad = 0;
    HostedWindow window (p);

    for (int r = 0; r < NUM_ROUNDS; ++r)
    {
        waitUntil (blocksDone, r * BLOCKS_PER_ROUND);

        if (r % WINDOW_ROUNDS == WINDOW_ROUNDS - 1)
            window.reopen();
        useWindow (window.get(), p, r);

        for (int k = 0; k < 2; ++k)
        {
            const int index = (r + 11 * k) % NUM_PARAM_SWEEPS;
            const auto& sweep = PARAM_SWEEPS[index];
            const int visit = (r + 11 * k) / NUM_PARAM_SWEEPS;
            setParam (p, sweep.id, sweep.first + sweep.step * (float) (visit % sweep.count), k == 0);
        }

        const int turn = r / 10;   // varies what each kind of edit does
        switch (r % 10)
        {
            case 0:
            {
                const Presets::Chord chords[] = { { "C", { 48 + turn % 5, 52, 55 } }, { "Dm7", { 50, 53, 57, 60 } },
                                                  { "Em", { 52, 55, 59 } }, { "", { 53, 57, 60, 64, 67, 71, 74, 77, 81, 84, 88, 91, 95 } } };
                p.setSlots (chords, 1 + turn % 4, "Dropped", true);
                p.writeSlotsToState();
                break;
            }
            case 1: p.setSlotChordFromSounding (turn % Presets::NUM_SLOTS, { 60 + turn % 5, 64, 67, 71 }); break;
            case 2: p.stashCurrentSlots(); break;
            case 3: p.loadFactoryPreset (turn % 10, (turn / 10) % 10); break;
            case 4: p.stepPreset (turn % 2 == 0 ? 1 : -1); break;
            case 5:
                p.refreshUserPresetList();
                p.loadUserPreset (turn % p.userPresetFiles.size());
                break;
            case 6:
            {
                auto& planet = planets[(size_t) (turn % Orbital::NUM_PLANETS)];
                planet.active = ! planet.active;
                planet.degree = turn % 9;
                planet.ring = turn % Orbital::NUM_RINGS;
                planet.phase = 0.125f * (float) (turn % 8);
                planet.vel = 0.3f + 0.1f * (float) (turn % 7);
                planet.oct = turn % 3 - 1;
                const int version = p.commitPlanets (planets);
                EXPECT_EQ (version, p.planetsVersion.load());
                break;
            }
            case 7:
                p.orbitFrozen.store (! p.orbitFrozen.load());
                p.previewSynthEnabled.store (turn % 2 == 0);
                break;
            case 8: p.injectDirectNoteOn (72 + turn % 5, 0.7f); break;
            case 9: p.injectDirectNoteOff (72 + turn % 5); break;
            default: break;
        }

        // A pad held for a few rounds. Every queued note is also a hand-over between the threads,
        // so the queue stays idle in most rounds, leaving the other hand-overs to stand alone.
        if (r % 10 == 2)
        {
            heldPad = p.getPadTriggerNote (turn % Presets::NUM_SLOTS);
            p.injectNoteOn (heldPad, 0.8f);
        }
        else if (r % 10 == 5)
        {
            p.injectNoteOff (heldPad);
        }

        // Takes: a long one dragged out right after the click that stops it, then a short one
        // dragged out a round later.
        switch (r % 40)
        {
            case 0:
            case 30: p.startTake(); break;
            case 25: case 34: p.takeRecording.store (false); break;
            default: (void) p.takeEventCount.load(); break;   // the take chip's counter
        }
        if (r % 40 == 25 || r % 40 == 35)
        {
            const auto take = readTake (p);
            brokenTakes += ! isWholeTake (take);
            takesRead += take.empty() ? 0 : 1;
        }

        impossibleValues += countImpossiblePublishedValues (p, hitCounts);
        // The readout's poll, and now and then a stretch of polls while the audio thread plays
        // a few blocks, so that reads meet the chords' writes.
        polledChords.insert (recordOf (p.readLastChord()));
        if (r % CHORD_POLL_ROUNDS == 0)
        {
            const int until = std::min ({ blocksDone.load (std::memory_order_relaxed) + CHORD_POLL_BLOCKS,
                                          r * BLOCKS_PER_ROUND + MAX_LEAD_BLOCKS, NUM_BLOCKS });
            while (blocksDone.load (std::memory_order_relaxed) < until)
                polledChords.insert (recordOf (p.readLastChord()));
        }
        (void) p.getPadInfo (r % Presets::NUM_SLOTS);
        (void) p.getActivePresetLabel();
        p.setSavedEditorWidth (650 + 50 * (r % 8));   // the editor's resize
        (void) p.getSavedEditorWidth();
        (void) p.onboardingSeen.load();

        pumpMessages();
        roundsDone.store (r + 1, std::memory_order_relaxed);
    }

    audio.join();
    host.join();
    p.takeRecording.store (false);
    window.close();

    for (int i = 0; i < 1000 && Access::restorePending (p); ++i)
    {
        pumpMessages();
        std::this_thread::yield();
    }

    EXPECT_FALSE (Access::restorePending (p));
    EXPECT_EQ (badHostSaves.load(), 0);
    EXPECT_EQ (brokenTakes, 0);
    EXPECT_GT (takesRead, 0);
    EXPECT_EQ (impossibleValues, 0);

    // Every chord the editor read was played as read: its count and notes belong together.
    const std::set<ChordRecord> played (publishedChords.begin(), publishedChords.end());
    EXPECT_GT (played.size(), 10u);
    int neverPlayed = 0;
    for (const auto& chord : polledChords)
        neverPlayed += played.count (chord) == 0 ? 1 : 0;
    EXPECT_EQ (neverPlayed, 0) << "of " << polledChords.size() << " different chords read";

    // A save taken now loads back into the same slots, preset position and planets.
    {
        P restored;
        const auto blob = saveState (p);
        restored.setStateInformation (blob.getData(), (int) blob.getSize());
        Access::handleAsyncUpdate (restored);
        EXPECT_TRUE (std::equal (restored.slots.begin(), restored.slots.end(), p.slots.begin()));
        EXPECT_EQ (restored.bankIndex.load(), p.bankIndex.load());
        EXPECT_EQ (restored.presetIndex.load(), p.presetIndex.load());
        EXPECT_EQ (restored.planets, p.planets);
    }

    // With every key released and nothing left that plays by itself, no note hangs.
    setParam (p, ParamIDs::arpLatch, 0.0f, false);
    setParam (p, ParamIDs::orbitOn, 0.0f, false);
    h.playHead.present = true;
    h.playHead.playing = false;
    h.runUntil (h.now() + (int64_t) (4 * SAMPLE_RATE));
    EXPECT_TRUE (h.soundingNotes().empty());
    for (const auto& channel : Access::noteRefCount (p))
        for (const auto count : channel)
            EXPECT_EQ (count, 0);
}
