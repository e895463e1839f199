#pragma once

// Melvaro's plug-in window: one class, one file per concern.
//   Construction.cpp   the children in z-order, the window size, the scale transform, the destructor
//   Layout.cpp         where every child sits in the 1000 x 772 design space; the saved width
//   Sync.cpp           the 33 ms timer that mirrors the engine into the widgets; the status line
//   Painting.cpp       the window's own surface (a cached layer) and the drop overlay
//   Callbacks.cpp      the write patterns and the controls' callbacks, pads, mode tabs, take chip
//   Files.cpp          MIDI files dropped in and dragged out
//   OrbitControls.cpp  the orbit view's controls
//   Panels.cpp         the preset browser, the chord editor and the first-run overlay
//
// Threads: everything runs on the message thread. The window reads what the audio thread publishes
// once per tick and changes the engine only through the processor's operations (parameters by id,
// setSlots, commitPlanets, the inject calls, its atomic switches).
#include "engine/SonvexAudioProcessor.h"
#include "ui/kit/BraskReadout.h"
#include "ui/kit/CachedLayer.h"
#include "ui/kit/ChordEditorModal.h"
#include "ui/kit/DragMidiChip.h"
#include "ui/kit/MelodyKeyboard.h"
#include "ui/kit/MiniPad.h"
#include "ui/kit/OdChip.h"
#include "ui/kit/OdGradientButton.h"
#include "ui/kit/OdKnob.h"
#include "ui/kit/OdPad.h"
#include "ui/kit/OdSegControl.h"
#include "ui/kit/OdStepper.h"
#include "ui/kit/OdTextButton.h"
#include "ui/kit/OdToggleCard.h"
#include "ui/kit/OnboardingOverlay.h"
#include "ui/kit/OrbitCanvas.h"
#include "ui/kit/OutputBars.h"
#include "ui/kit/PresetsModal.h"
#include "ui/kit/TakeChip.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class SonvexAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::FileDragAndDropTarget,
                                   private juce::Timer
{
public:
    explicit SonvexAudioProcessorEditor (SonvexAudioProcessor&);
    ~SonvexAudioProcessorEditor() override;

    // The fixed design space every child is laid out in; the window shows it whole, scaled and
    // centred (designTransform).
    static constexpr int DESIGN_WIDTH = 1000;
    static constexpr int DESIGN_HEIGHT = 772;

    //==============================================================================================
    // juce::Component
    void childrenChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    // juce::FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;

private:
    friend struct EditorTestAccess;   // white-box access for the window's tests

    //==============================================================================================
    // Construction and scaling (Construction.cpp)
    // The sidebar's section headings: entries of sectionLabels, made in this order.
    enum SidebarSection
    {
        keySection,
        scaleSection,
        chordTypeSection,
        voicingSection,
        inversionSection,
        octaveSection,
        arpRateSection,
        directionSection,
        octavesSection,
        patternSection,
        rateSection
    };

    void buildSidebar();
    void buildMainView();
    void buildOrbitView();
    // The widgets that only the normal view shows, and those that only the orbit view shows (the
    // sidebar, mode tabs, take chip and output bars show in both); built hidden, shown by showView.
    std::vector<juce::Component*> normalViewWidgets();
    std::vector<juce::Component*> orbitViewWidgets();
    void showView();   // the view orbitView names
    void addSectionLabel (SidebarSection section, const juce::String& text);
    juce::Label& sectionLabel (SidebarSection section) { return *sectionLabels[section]; }
    void addChoiceCombo (juce::ComboBox& combo, int& shows, const juce::StringArray& items, const char* paramId);
    // Only the Standalone's window takes keys: a plug-in's leaves them to its host.
    bool ownsTheKeyboard() const noexcept { return processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone; }
    // The design's scale, the smaller of width / 1000 and height / 772 (1 for an empty window), and
    // the transform from design units to pixels: that scale, then the centring.
    float scaleFactor() const noexcept;
    juce::AffineTransform designTransform() const noexcept;
    void applyScaleToChildren();

    // Layout (Layout.cpp)
    void layoutSidebar();
    void layoutNormalView();
    void layoutOrbitView();

    // Sync timer (Sync.cpp): one named compare-then-set step per concern
    void timerCallback() override;
    bool syncWindowShowing();
    bool isWindowOnScreen() const;
    void syncSidebarChips();
    void syncSteppersAndKnobs();
    void syncCards();
    void syncArpeggiatorControls();
    void syncSequencerControls();
    void syncModeTabs();
    void syncPresetButton();
    void syncKeyboardScale();
    void syncReadoutKeyScale();
    void syncPads();
    void syncReadoutChord();
    void syncNoteMasks();
    void syncOnboardingChips();
    void syncChordEditor();
    void syncPresetsBrowser();
    void syncHeader();
    void syncOrbitControls();
    juce::String readoutHeaderText() const;
    bool statusShowing() const;
    void repaintMainArea();
    void hideOnboardingAfterRestore();
    void expireStatus();
    juce::String keyAndScaleName() const;   // "Db Major": the key spelled for the scale, the scale's short name

    // Painting (Painting.cpp)
    void paintSurface (juce::Graphics& g);
    static void excludeOpaqueInterior (juce::Graphics& g, const juce::Component& child, float corner);
    static const juce::Image& noiseRings();
    static juce::Image buildNoiseRingsImage();
    struct TitlePaths
    {
        juce::Path title, shadow;   // the bent title and its offset shadow
    };
    static const TitlePaths& titlePaths();
    static TitlePaths buildTitlePaths();
    static void blurNoiseRings (juce::Image&);
    juce::String formatBadgeText() const;

    // Control callbacks (Callbacks.cpp)
    void setParam (const char* id, float plainValue);
    void toggleParam (const char* id);
    void setParamWithoutGesture (const char* id, float plainValue);
    void setNormalisedWithoutGesture (const char* id, float normalisedValue);
    // Reads of parameterValues' entries.
    static float readParam (const std::atomic<float>* value);        // the raw (plain) value
    static int readIntParam (const std::atomic<float>* value);       // the raw value truncated towards zero
    static bool readSwitchParam (const std::atomic<float>* value);   // on above 0.5
    void showStatus (const juce::String& text, int durationMs);
    void stepInversion (int delta);
    void stepChordOctave (int delta);
    void togglePreviewSound();
    void toggleLatch();
    void modeTabChanged (int tab);
    void toggleTakeRecording();
    void padPressed (int pad);
    void padReleased (int pad);
    void editPadChord (int pad);

    // MIDI files (Files.cpp)
    juce::File makeProgressionFile();
    juce::File makePadChordFile (int pad);
    juce::File makeTakeFile();
    bool dragOut (const juce::File& file, juce::Component& source, platform::DragOutEnded onEnd);
    bool endDragOut (const juce::File& file);
    void removeUntakenDragsOut();
    bool isOwnDragOut (const juce::StringArray& files) const;

    // Orbit controls (OrbitControls.cpp)
    void toggleOrbitFreeze();
    void addPlanet();
    void editSelectedPlanet (const std::function<void (Orbital::Planet&)>& change);
    void removeSelectedPlanet();
    void clearPlanets();

    // Panels (Panels.cpp)
    void openPresetsModal();
    void openChordEditor (int pad);
    void finishOnboarding();
    void fillPadsFromScale();

    //==============================================================================================
    bool widthPersistEnabled = false;   // resized() saves the width only once the first size is set
    CachedLayer surface { "window surface" };   // what paintSurface draws, at the window's size

    SonvexAudioProcessor& processorRef;
    const ParameterRefs parameterValues;   // every parameter's value, looked up once by ID

    OdSegControl modeTabs;
    juce::Viewport sidebar;
    juce::Component sidebarContent;
    juce::OwnedArray<OdChip> keyChips, scaleChips, chordTypeChips, voicingChips;
    juce::OwnedArray<OdChip> arpRateChips, arpDirectionChips, arpOctaveChips, seqRateChips;
    juce::OwnedArray<juce::Label> sectionLabels;
    juce::Label arpInfoLabel;
    juce::ComboBox scaleCombo, patternCombo;
    // The item each combo box is known to show, set by the sync and by the box's change message.
    // A box tells of a pick one message later (juce::ComboBox notifies asynchronously): until then
    // it differs from what is known, and the sync leaves it alone rather than undo the pick.
    int scaleComboShows = -1, patternComboShows = -1;
    OdStepper inversionStepper, octaveStepper;
    OdKnob strumKnob, humanizeKnob;
    OdToggleCard snapCard, soundCard, arpCard, latchCard, seqCard;

    BraskReadout readout;
    OdTextButton presetButton, prevPresetButton, nextPresetButton;
    DragMidiChip dragChip;
    TakeChip takeChip;
    std::array<OdPad, 7> pads;
    std::array<int, 7> heldPadNote { -1, -1, -1, -1, -1, -1, -1 };   // trigger note held by pad or mini pad i
    MelodyKeyboard melodyKeyboard;
    OutputBars outputBars;

    // The velocities behind the orbit view's velocity chips 50, 75 and 100.
    static constexpr float velValues[3] { 0.5f, 0.75f, 1.0f };

    bool orbitView = false;   // the ORBIT tab is showing; never saved
    OrbitCanvas orbitCanvas;
    OdToggleCard orbitCard;
    juce::OwnedArray<OdChip> orbitSpeedChips;
    OdChip freezeChip, addPlanetChip;
    std::array<MiniPad, 7> miniPads;
    juce::Label planetLabel;
    juce::OwnedArray<OdChip> degreeChips, octaveShiftChips, velocityChips;
    OdChip removeChip, clearChip;

    std::unique_ptr<OnboardingOverlay> onboarding;
    std::unique_ptr<PresetsModal> presetsModal;
    std::unique_ptr<ChordEditorModal> chordEditor;

    juce::String statusText;
    juce::uint32 statusExpiryMs = 0;

    // How long the status line shows each kind of message, in ms.
    static constexpr int hintStatusMs = 2500;      // the take and pad hints
    static constexpr int browserStatusMs = 2500;   // the preset browser's messages
    static constexpr int fillStatusMs = 2200;      // the pads filled from the scale
    static constexpr int dropStatusMs = 3000;      // a dropped MIDI file
    static constexpr int takeStatusMs = 2500;      // a take that cannot be dragged out
    static constexpr int orbitStatusMs = 2200;     // the orbit's freeze and planet hints
    static constexpr int planetsClearedStatusMs = 2000;

    juce::String lastReadoutKey, lastHeaderKey;
    bool dropHover = false;

    // The files of this window's drags out whose end has not been reported yet. Such a file dropped
    // on the window itself is not imported (on Linux a drag is first offered to the window it starts
    // from); droppedHere notes that it happened, so that the file, taken by no one, goes at the end.
    struct DragOut
    {
        juce::File file;
        bool droppedHere = false;
    };
    std::vector<DragOut> dragsOut;

    // The one drag out of the window, which every pad and chip asks for, and how the latest one
    // stands when the window closes during it; tests replace both.
    od::ExternalFileDrag fileDragOut = platform::startFileDragOut;
    std::function<platform::DragOutEnd (juce::Component&)> dragOutSoFar = platform::dragOutSoFar;

    // The millisecond counter the status line runs on; tests replace it.
    std::function<juce::uint32()> millisecondCounter = [] { return juce::Time::getMillisecondCounter(); };
    // Whether the window can be seen, asked every tenth sync tick; tests replace it.
    std::function<bool()> windowShowing = [this] { return isWindowOnScreen(); };
    bool animating = true;   // the readout's and the orbit canvas's animations run
    int ticksUntilVisibilityCheck = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonvexAudioProcessorEditor)
};
