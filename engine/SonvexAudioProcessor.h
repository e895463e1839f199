#pragma once

#include "EngineTypes.h"
#include "Parameters.h"
#include "Orbital.h"
#include "SeqLock.h"
#include "StandaloneSession.h"
#include "TripleBuffer.h"
#include "harmony/MusicTheory.h"
#include "harmony/Presets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// Melvaro's audio processor: the 24 host parameters, the seven chord slots, factory and user
// presets, the orbit planets, the saved state and the real-time MIDI engine.
//
// Threads: the message thread runs every slot, preset, planet and state writer; the host's audio
// thread runs prepareToPlay, releaseResources and processBlock, which never lock, allocate or wait;
// any host thread may save or restore the state. A host constructs and frees it on the message
// thread or, for LV2, on a thread of its own while the plug-in's message thread runs. What crosses
// threads is grouped below with a note on who writes and who reads it.
class SonvexAudioProcessor : public juce::AudioProcessor,
                             private juce::AsyncUpdater,
                             private juce::Timer
{
    // Freed from a thread other than the message thread, the processor holds that thread between
    // two messages from the start of its destructor until its last member is gone: JUCE's timers
    // and async updates (its own and the parameter tree's) may be running there, and stopping them
    // does not wait for a call in progress. The first member, so that it goes last.
    class MessageThreadHold
    {
    public:
        void hold()
        {
            if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
                messageManager != nullptr && ! messageManager->currentThreadHasLockedMessageManager())
                lock.emplace();
        }

    private:
        std::optional<juce::MessageManagerLock> lock;
    };
    MessageThreadHold messageThreadHold;

public:
    SonvexAudioProcessor();
    ~SonvexAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================================
    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================================
    // Records shared with the editor and the panels

    struct PadInfo
    {
        std::vector<int> notes;   // sounding notes, ascending
        juce::String name;
        juce::String roman;
    };

    // A note sent from the screen: an engine note (treated like host input on channel 1) or a
    // direct note (straight to the output, bypassing the chord logic).
    struct InjectedNote
    {
        int note = 0;
        float velocity = 0.0f;
        bool isNoteOn = false;
        bool direct = false;
    };

    struct LastChord
    {
        int notes[12] { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };   // -1 padded
        int count = 0;
        int slot = -1;   // lastSlotIndex when the chord was played, so the two always belong together
    };

    struct LiveChordParams
    {
        int key = 0;
        int scale = 0;
        int chordType = 0;
        int chordNotes = 4;
        int inversion = 0;
        int voicing = 0;
        int chordOctave = 1;
    };

    struct TakeEvent
    {
        float beats;        // since the take started
        uint8_t isNoteOn;   // 1 note-on, 0 note-off
        uint8_t note;
        uint8_t velocity;
    };

    struct StashedSlots
    {
        std::array<Presets::Chord, Presets::NUM_SLOTS> chords;
        juce::String label;
        bool custom = false;
        int bankIndex = 0;
        int presetIndex = 0;
        bool present = false;
    };

    // The audio thread's copy of the slots: the first 12 stored notes of each.
    struct SlotRows
    {
        int slotNotesRt[Presets::NUM_SLOTS][12];
        int slotNoteCountRt[Presets::NUM_SLOTS];
    };

    // The audio thread's copy of the planets, clamped.
    struct PlanetsRt
    {
        int active[Orbital::NUM_PLANETS];
        int degree[Orbital::NUM_PLANETS];
        int ring[Orbital::NUM_PLANETS];      // 0..5
        int octSign[Orbital::NUM_PLANETS];   // -1, 0, +1
        float phaseFrac[Orbital::NUM_PLANETS];
        float vel[Orbital::NUM_PLANETS];   // 0.05..1
    };

    // Runs only inside the standalone application (an idle timer; the standalone wrapper opens
    // the MIDI devices itself).
    class StandaloneMidiOpener : private juce::Timer
    {
    public:
        StandaloneMidiOpener() = default;
        ~StandaloneMidiOpener() override { stopTimer(); }
        void start() { startTimer (500); }
        bool isRunning() const { return isTimerRunning(); }

    private:
        void timerCallback() override {}
    };

    static constexpr int INJECTED_QUEUE_SIZE = 512;
    static constexpr int INJECTED_NOTE_ON_MIN_FREE = 32;
    static constexpr int TAKE_CAPACITY = 65536;
    static constexpr int NUM_SYNTH_VOICES = 24;
    static constexpr int ENGINE_MIDI_BUFFER_BYTES = 32768;
    static constexpr double MIN_SAMPLE_RATE = 1000.0;   // below this a clock step can be shorter than a sample
    static constexpr double MAX_SAMPLE_RATE = 1.0e7;    // above this two slow beats overflow an int of samples

    //==============================================================================================
    // Parameters (Parameters.cpp)

    juce::AudioProcessorValueTreeState parameterTree;

    // The Live Scale chord parameters, truncated; only key is clamped (0..11).
    LiveChordParams readLiveChordParams() const;

    //==============================================================================================
    // Thread-crossing fields

    // Published by the audio thread once per block, polled by the editor (relaxed).
    std::atomic<uint64_t> soundingNoteMask[2];   // bit n: output note n sounds
    std::atomic<uint16_t> heldSlotMask { 0 };    // bit i: a chord of slot i is held
    std::atomic<int> lastSlotIndex { -1 };
    std::atomic<double> engineBpm { 120.0 };     // also the tempo of the editor's exports
    std::atomic<double> orbitPosition { 0.0 };   // orbit time at the end of the last block

    // The last chord played, written by the audio thread as one record (see lastChord below);
    // readLastChord never sees a mix of two chords.
    LastChord readLastChord() const noexcept { return lastChord.read(); }

    // Written by the editor through the switches below, read by the audio thread.
    std::atomic<bool> previewSynthEnabled { false };
    std::atomic<bool> orbitFrozen { false };
    std::atomic<bool> takeRecording { false };
    std::atomic<bool> takeResetRequest { false };

    void setPreviewSynthEnabled (bool enabled) noexcept { previewSynthEnabled.store (enabled); }
    void setOrbitFrozen (bool frozen) noexcept { orbitFrozen.store (frozen); }
    void startTake() noexcept;                                  // a new take from an empty list
    void stopTake() noexcept { takeRecording.store (false); }   // the events stay for the drag-out

    // The take: the audio thread appends events and then raises the count (release); the editor
    // reads events below the count (acquire). A restart request zeroes the count on the audio thread.
    std::atomic<int> takeEventCount { 0 };
    const TakeEvent* getTakeEvents() const noexcept { return takeEvents.get(); }

    // Set by an accepted host restore and by the editor's first-run overlay.
    std::atomic<bool> onboardingSeen { false };
    bool markOnboardingSeen() noexcept { return onboardingSeen.exchange (true); }   // whether it already was

    // Preset position: written by the message thread's loaders, read by the message thread and
    // by host threads saving the state.
    std::atomic<int> bankIndex { 0 };
    std::atomic<int> presetIndex { 0 };

    // Preset steps requested by the C# and D# trigger keys (audio thread adds, timer takes).
    std::atomic<int> presetStepRequest { 0 };

    // Planets: incremented by every planet writer; hit counters incremented by the audio thread.
    std::atomic<int> planetsVersion { 0 };
    std::atomic<int> planetHitCounts[Orbital::NUM_PLANETS];

    //==============================================================================================
    // Notes from the screen (message thread, the queue's only producer)

    // Each returns whether the note was queued, so that a caller sends a note-off only for a
    // note-on that went in.
    // Queues an engine note-on (velocity 0.8) when at least 32 queue entries are free.
    bool injectNoteOn (int note, float velocity);
    // Queues an engine note-off when one entry is free.
    bool injectNoteOff (int note);
    // Direct notes go straight to the output on channel 1 (the chord editor's audition).
    bool injectDirectNoteOn (int note, float velocity);
    bool injectDirectNoteOff (int note);

    //==============================================================================================
    // Slots and pads (Slots.cpp), message thread

    std::array<Presets::Chord, Presets::NUM_SLOTS> slots;   // stored form (key of C)
    bool slotsCustom = false;
    juce::String customLabel;
    StashedSlots stashedSlots;

    void setSlots (const Presets::Chord* chords, int count, const juce::String& label, bool custom);
    void setSlotChordFromSounding (int slot, const std::vector<int>& soundingNotes);
    void stashCurrentSlots();
    // Swaps the slots, their label and preset position with the stash and saves the state, so a
    // second call swaps back. False, changing nothing, while nothing is stashed.
    bool swapSlotsWithStash();
    juce::String getActivePresetLabel() const;
    std::vector<int> getSlotNotes (int slot) const;
    // A sounding note that a slot stores and gives back at the current key and chord octave.
    bool slotKeepsSoundingNote (int note) const;
    Presets::Chord makeLiveChordForDegree (int degree) const;
    // The chord that filling the slots from the scale stores in a slot: the degree chord of the
    // current chord settings in the key of C, an octave up each time the slots run round the scale,
    // its notes in the order a played key sounds them.
    Presets::Chord makeScaleChordForSlot (int slot) const;
    int getPadTriggerNote (int pad) const;
    PadInfo getPadInfo (int pad) const;

    // Distance from a slot's stored notes to its sounding notes, with and without the octave part.
    static int slotOffset (int key, int chordOctave) noexcept;
    static int slotShift (int key) noexcept;
    int slotOffset() const;   // from the current parameters

    // The Live Scale chord of a key: up to maxOut notes, its scale degree and root note (-1: none).
    static int buildLiveChord (int note, const LiveChordParams& p, int* out, int maxOut, int& degree, int& root) noexcept;

    //==============================================================================================
    // Presets (PresetLibrary.cpp), message thread

    juce::StringArray userPresetNames;
    juce::Array<juce::File> userPresetFiles;

    juce::File getUserPresetsDirectory() const;
    // Rebuilds the list; a preset position in the user list (current or stashed) stays on its file.
    void refreshUserPresetList();
    void loadFactoryPreset (int bank, int preset);
    // False, changing nothing, when the index is out of range or the file does not load.
    bool loadUserPreset (int index);
    // The seven slots as a user preset of that name, and written to a file named after it; false
    // when the file cannot be written.
    std::unique_ptr<juce::XmlElement> createUserPresetXml (const juce::String& name) const;
    bool writeUserPresetFile (const juce::File& file) const;
    void stepPreset (int delta);

    // The notes a slot stores: those the saved state and preset files read back, so that a slot
    // sounds the same after the next load.
    static constexpr bool isStorableNote (int note) noexcept { return note >= 1 && note <= 127; }

    // The "notes" text of a preset file's SLOT and of a saved slot: decimal notes split at white
    // space, each read as atoi does, the storable ones kept in order, the first 128 of them. The
    // writer separates them by single spaces.
    static std::vector<int> parseStoredNotes (const juce::String& text);
    static juce::String formatStoredNotes (const std::vector<int>& notes);

    //==============================================================================================
    // Saved state (State.cpp)

    void writeSlotsToState();
    void writePlanetsToState();
    int getSavedEditorWidth() const;
    // The editor's width, stored only when it differs from the saved one.
    void setSavedEditorWidth (int width);

    // Guards the state tree: taken by every writer of the tree and by the host's save and restore,
    // never by the audio thread.
    juce::CriticalSection& getStateLock() noexcept { return stateLock; }

    //==============================================================================================
    // Orbit planets (Orbit.cpp), message thread

    Orbital::Planets planets;

    // The planet write-back: stores the writer's planets, hands them to the audio thread, writes
    // them into the state and bumps planetsVersion. Returns the new version.
    int commitPlanets (const Orbital::Planets& newPlanets);

    //==============================================================================================
    // Export file names (ExportFiles.cpp), message thread

    // A file that does not exist yet under <music>/Melvaro/<subFolder>, or an empty file.
    static juce::File makeUniqueExportFile (const juce::String& subFolder, const juce::String& baseName);

private:
    friend struct EngineTestAccess;   // white-box access for the engine tests

    // The values a block reads once at its start.
    struct BlockParams
    {
        int mode = 1;
        bool harmonize = false, snapOn = true, arpLatch = false, orbitOn = false;
        int noteOctave = 0, smartScale = 0, arpPattern = 0;
        float humanize = 0.0f;
        bool strumOn = false, arpOn = false, seqOn = false;
        int arpOctaves = 1;
        double arpBeatsPerStep = 0.25;
        int seqPattern = 0;
        double seqBeatsPerStep = 0.25;
        double orbitRateFactor = 1.0;
        LiveChordParams live;
    };

    // Everything the steps of one block share.
    struct BlockContext
    {
        BlockParams p;
        int numSamples = 0;
        int64_t blockStart = 0;
        bool hostPlaying = false;
        double ppq = 0.0;
        bool ppqValid = false;
        bool hostSync = false;
        bool freeRun = false;
        bool transportStopped = false;
        double samplesPerBeat = 22050.0;
        int renderCursor = 0;
        uint64_t startedNoteMask[2] {};
        ChordNotes playedChord;   // the block's last played chord, empty when none
    };

    static float readRaw (const std::atomic<float>* p) noexcept { return p->load (std::memory_order_relaxed); }
    static int readInt (const std::atomic<float>* p) noexcept { return (int) readRaw (p); }
    static bool readSwitch (const std::atomic<float>* p) noexcept { return readRaw (p) > 0.5f; }
    BlockParams readBlockParams() const;
    static double getArpStepPpq (int arpRate) noexcept;     // beats per step of 1/8, 1/16, 1/16T, 1/32
    static double seqBeatsPerStep (int seqRate) noexcept;   // 1/8, 1/16

    //==============================================================================================
    // Block loop (BlockLoop.cpp), audio thread
    void beginBlock (int numSamples);
    void readPlayHead();
    void startOutput();
    void sendPendingNoteOffs();
    void collectInput (const juce::MidiBuffer& hostMidi);
    void drainInjectedNotes();
    void handleInjectedNote (const InjectedNote& entry);
    void processInput();
    void handleAllNotesOff (const juce::MidiMessage& controller, int pos);
    void recordTake();
    void returnOutput (juce::MidiBuffer& hostMidi);
    void publishSoundingNotes();
    void publishHeldSlots();
    void publishLastChord();
    void queueNoteOffsForCountedNotes();   // every (channel, note) with a count, for the next block
    void clearEngineLists();               // held chords, melody, strum, note-off lists, figures, clocks, counts
    bool pushInjectedNote (const InjectedNote& entry, int minFree);

    void sendOutput (const void* bytes, int numBytes, int pos);
    void sendOutput (const juce::MidiMessage& message, int pos);
    void emitNoteOn (int channel, int note, int velocity, int pos);
    void emitNoteOff (int channel, int note, int pos);

    //==============================================================================================
    // Preview synth (PreviewSynth.cpp), audio thread
    void activateSynthVoice (int note, float gain);
    void deactivateSynthVoice (int note);
    void freeAllSynthVoices();
    void renderPreviewSynth (juce::AudioBuffer<float>& audio);

    //==============================================================================================
    // Note input and chord play (NoteInput.cpp), audio thread
    void handleNoteOn (int note, int channel, int velocity, int pos);
    void handleNoteOff (int note, int channel, int pos);
    void handleMelodyNoteOn (int note, int channel, int velocity, int pos);
    void addSilentMelodyEntry (int note, int channel);
    void playChord (const ChordNotes& chord, int trigger, int channel, uint8_t velocity, int pos, int slot);
    void strumChord (const ChordNotes& chord, int trigger, int channel, uint8_t velocity, int pos);
    void spreadChord (const ChordNotes& chord, int trigger, int channel, uint8_t velocity, int pos);
    void updateChordToneMaskFromHeldChords();
    int humanizeVelocity (int velocity);
    // The scale tone nearest to a note (ties go down, except up to the tonic).
    static int nearestScaleTone (int note, int key, int scale) noexcept;

    //==============================================================================================
    // Strum, arpeggiator and sequencer clocks (Clocks.cpp), audio thread
    int getStrumNoteDelaySamples() const;
    int getArpStepSamples() const;
    int getSeqStepSamples() const;
    void renderUpTo (int target);
    void arpeggiatorStep (int pos);
    void sequencerStep (int step, int pos);
    void startArpeggiator (const ChordNotes& chord, int channel, uint8_t velocity, int pos, int trigger);
    void startSequencer (const ChordNotes& chord, int channel, uint8_t velocity, int pos, int trigger);
    void flushSequencerNoteOffs (int pos);
    void stopArpeggiator (int pos);   // releases its current note and resets it
    void checkArpeggiatorStop();
    void checkSequencerStop();
    void resyncHostSteps();
    void resetClocks();
    // Grid arithmetic on the host's beat grid for step length stepBeats.
    int64_t hostStepContaining (int pos, double stepBeats) const;
    int64_t firstHostStepAtOrAfter (int pos, double stepBeats) const;
    int hostStepStartSample (int64_t step, double stepBeats) const;

    //==============================================================================================
    // Black-key figures (Figures.cpp), audio thread
    void startFigure (int key, int channel, int velocity, int pos);
    void stopFiguresOfTrigger (int key, int pos);
    // Figures sound through the render cursor, in time order with the block's other notes.
    int nextFigureNoteDue (int from, int end) const;   // block position, or `end` when none falls before it
    void renderFiguresAt (int pos);                    // every figure note-off and note-on due by pos
    void advanceFigures();                             // at the block's end

    //==============================================================================================
    // Orbit (Orbit.cpp): processOrbit on the audio thread, the hand-over from the message thread
    void processOrbit();
    void rebuildOrbitPoolFromScale (int key, int scale);
    void publishPlanetsToAudioThread();

    //==============================================================================================
    // Timers and restore (PresetLibrary.cpp, State.cpp), message thread
    void timerCallback() override;
    void handleAsyncUpdate() override;

    //==============================================================================================
    // Slots (Slots.cpp)
    void publishSlotRows();   // message thread: hands every slot's first 12 notes to the audio thread

private:
    //==============================================================================================
    // State

    ParameterRefs params;   // looked up once, by ID
    BlockContext block;

    juce::CriticalSection stateLock;
    std::atomic<bool> restorePending { false };
    StandaloneMidiOpener standaloneMidiOpener;
    std::unique_ptr<StandaloneSession> standaloneSession;   // only inside the Standalone app

    // Hand-overs from the message thread to the audio thread.
    TripleBuffer<SlotRows> slotRows;
    TripleBuffer<PlanetsRt> planetsRt;

    // Hand-over from the audio thread to the editor: the last chord played.
    SeqLock<LastChord> lastChord;

    // Engine (audio thread only).
    double engineSampleRate = 44100.0;
    juce::Optional<juce::AudioPlayHead::PositionInfo> lv2Position;   // the LV2 host's, carried on
    int64_t sampleCounter = 0;
    bool wasPlaying = false;

    // Written only by the message thread, read only by processBlock.
    struct InjectedNoteQueue
    {
        juce::AbstractFifo fifo { INJECTED_QUEUE_SIZE + 1 };   // a FIFO of size n holds n - 1
        InjectedNote entries[INJECTED_QUEUE_SIZE + 1] {};
    };
    InjectedNoteQueue injectedNotes;

    juce::MidiBuffer inputBuffer;
    juce::MidiBuffer outputBuffer;
    juce::MidiBuffer outputEventScratch;   // one short event at a time, appended whole to outputBuffer
    int outputEndPos = 0;                  // time of the latest event in outputBuffer
    int lastEventPos = 0;

    uint8_t noteRefCount[16][128] {};   // [channel - 1][note]
    FixedVec<PendingNoteOff, 2048> pendingNoteOffs;

    FixedVec<HeldChord, 32> heldChords;
    FixedVec<MelodyEntry, 64> melodyEntries;
    FixedVec<StrumEvent, 256> strumQueue;
    uint16_t chordToneMask = 0;

    ArpState arp;
    SeqState seq;
    FixedVec<ScheduledNoteOff, 512> seqNoteOffs;

    FixedVec<ActivePattern, 16> figures;

    double orbitClock = 0.0;
    ChordNotes orbitPool;
    bool orbitPoolLocked = false;
    int orbitPoolKey = -1;
    int orbitPoolScale = -1;
    FixedVec<ScheduledNoteOff, 256> orbitNoteOffs;

    LastChord lastChordRt;   // the audio thread's own copy of lastChord, for the replay keys
    juce::Random random;
    SynthVoice synthVoices[NUM_SYNTH_VOICES] {};
    int busySynthVoices = 0;   // voices with a note: most note-offs find none to free

    std::unique_ptr<TakeEvent[]> takeEvents;
    double takeClock = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonvexAudioProcessor)
};
