// The window's construction: its size, every child in z-order with what it shows and the callback
// it calls, the uniform scale of the design space, and the destructor's clean-up.
#include "SonvexAudioProcessorEditor.h"

namespace
{
constexpr const char* rates[] { "1/8", "1/16", "1/16T", "1/32" };
constexpr const char* dirs[] { "Up", "Down", "U-D", "Rnd" };

const juce::Colour violet { 0xff6f2eac };

constexpr int MIN_WIDTH = 650, MAX_WIDTH = 2000;

// width x 772 / 1000 to the nearest integer, halves to even as roundToInt rounds them (1125 wide
// gives 868).
int heightForWidth (int width)
{
    return juce::roundToInt ((double) width * SonvexAudioProcessorEditor::DESIGN_HEIGHT
                             / SonvexAudioProcessorEditor::DESIGN_WIDTH);
}

void styleLabel (juce::Label& label, juce::Font font, juce::Colour colour)
{
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setBorderSize ({ 0, 0, 0, 0 });
}

// Adds a row of chips to list and parent, each set up with its text and colour and calling
// onClick with its index.
template <typename Texts>
void addChipRow (juce::OwnedArray<OdChip>& list, juce::Component& parent, const Texts& texts,
                 std::function<juce::Colour (int)> colourOf, std::function<void (int)> onClick, bool visible = true)
{
    int index = 0;
    for (const auto& text : texts)
    {
        auto* chip = list.add (new OdChip());
        chip->setup (text, colourOf (index));
        chip->onClick = [onClick, index] { onClick (index); };
        if (visible)
            parent.addAndMakeVisible (chip);
        else
            parent.addChildComponent (chip);
        ++index;
    }
}

std::function<juce::Colour (int)> allIn (juce::Colour colour)
{
    return [colour] (int) { return colour; };
}
}   // namespace

SonvexAudioProcessorEditor::SonvexAudioProcessorEditor (SonvexAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      parameterValues (ParamIDs::lookUpRefs (p.parameterTree)),
      melodyKeyboard (p),
      orbitCanvas (p)
{
    // The window opens at its saved width; the resized() this setSize causes saves nothing.
    const int savedWidth = processorRef.getSavedEditorWidth();
    setResizable (true, true);
    // Limits only, no fixed shape: JUCE's LV2 and Standalone wrappers pass the host's size through
    // this constrainer, and a fixed shape would grow the window past the host's. Any shape shows
    // the whole design (designTransform).
    setResizeLimits (MIN_WIDTH, heightForWidth (MIN_WIDTH), MAX_WIDTH, heightForWidth (MAX_WIDTH));
    // LV2 hosts embedding the window through GTK (suil: Ardour, jalv) take each size the window asks
    // for as its smallest, and GTK never shrinks a window the user may resize: the resize corner
    // could grow the window but not shrink it. Declared not resizable by the user (ui:noUserResize,
    // which the build also puts in the bundle's manifest, where hosts read it), the host's window
    // takes every size the corner asks for, smaller ones too.
    if (processorRef.wrapperType == juce::AudioProcessor::wrapperType_LV2)
        setResizable (false, true);
    const int width = savedWidth <= 0 ? DESIGN_WIDTH : juce::jlimit (MIN_WIDTH, MAX_WIDTH, savedWidth);
    setSize (width, heightForWidth (width));
    widthPersistEnabled = true;
    // The surface covers every pixel, so the window the editor sits in is not painted beneath it.
    setOpaque (true);

    modeTabs.items = { "LIVE", "PRESETS", "ORBIT" };
    modeTabs.repaint();
    modeTabs.onChange = [this] (int tab) { modeTabChanged (tab); };
    addAndMakeVisible (modeTabs);

    sidebar.setViewedComponent (&sidebarContent, false);
    sidebar.setScrollBarsShown (true, false, false, false);
    // Keys belong to the host: in a plug-in window a component that wants them takes the keyboard
    // from the host at every click (its shortcuts stop), so nothing here asks for them. The
    // Standalone has no host: a click in the sidebar gives it the keys (its scroll view moves with
    // the arrow and page keys, a clicked combo box steps with the arrows), and a click elsewhere
    // gives them to the window itself rather than to the first combo box.
    sidebar.setWantsKeyboardFocus (false);
    sidebarContent.setWantsKeyboardFocus (ownsTheKeyboard());
    setWantsKeyboardFocus (ownsTheKeyboard());
    sidebar.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, od::ink (0x1f));
    addAndMakeVisible (sidebar);
    buildSidebar();

    buildMainView();
    buildOrbitView();
    showView();

    if (! processorRef.onboardingSeen.load())
    {
        onboarding = std::make_unique<OnboardingOverlay> (processorRef);
        onboarding->onClose = [this] { finishOnboarding(); };
        addAndMakeVisible (*onboarding);
        onboarding->setBounds (0, 0, DESIGN_WIDTH, DESIGN_HEIGHT);
        onboarding->toFront (false);
    }

    layoutSidebar();
    sidebarContent.setSize (286, 1169);

    resized();
    startTimer (33);
}

SonvexAudioProcessorEditor::~SonvexAudioProcessorEditor()
{
    stopTimer();

    // An orbit frozen from this window runs again once it is closed.
    processorRef.setOrbitFrozen (false);

    // Nothing the window holds may keep sounding after it is gone.
    for (auto& note : heldPadNote)
    {
        if (note >= 0)
            processorRef.injectNoteOff (note);
        note = -1;
    }
    melodyKeyboard.releaseHeldNote();

    removeUntakenDragsOut();
}

void SonvexAudioProcessorEditor::buildSidebar()
{
    addSectionLabel (keySection, "KEY");
    juce::StringArray keys;
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        keys.add (juce::String (Presets::pitchClassName (pitchClass, false)));
    addChipRow (keyChips, sidebarContent, keys, allIn (od::lavender),
                [this] (int i) { setParam (ParamIDs::key, (float) i); });

    addSectionLabel (scaleSection, "SCALE");
    juce::StringArray quickScales;
    for (const auto& row : od::scaleDefs)
        quickScales.add (row.name);
    addChipRow (scaleChips, sidebarContent, quickScales, allIn (od::gold),
                [this] (int i) { setParam (ParamIDs::scale, (float) od::scaleDefs[i].scaleIndex); });

    juce::StringArray scaleNames;
    for (int i = 0; i < MusicTheory::NUM_SCALES; ++i)
        scaleNames.add (MusicTheory::getScaleName (i));
    addChoiceCombo (scaleCombo, scaleComboShows, scaleNames, ParamIDs::scale);

    addSectionLabel (chordTypeSection, "CHORD TYPE");
    juce::StringArray chordTypes;
    for (const auto& row : od::typeDefs)
        chordTypes.add (row.name);
    addChipRow (chordTypeChips, sidebarContent, chordTypes, allIn (od::pink), [this] (int i) {
        setParam (ParamIDs::chordType, (float) od::typeDefs[i].type);
        setParamWithoutGesture (ParamIDs::chordNotes, (float) od::typeDefs[i].notes);
    });

    addSectionLabel (voicingSection, "VOICING");
    addChipRow (voicingChips, sidebarContent, juce::StringArray { "Close", "Open", "Spread" }, allIn (violet),
                [this] (int i) { setParam (ParamIDs::voicing, (float) i); });

    addSectionLabel (inversionSection, "INVERSION");
    addSectionLabel (octaveSection, "OCTAVE");
    inversionStepper.onStep = [this] (int d) { stepInversion (d); };
    sidebarContent.addAndMakeVisible (inversionStepper);
    octaveStepper.onStep = [this] (int d) { stepChordOctave (d); };
    sidebarContent.addAndMakeVisible (octaveStepper);

    strumKnob.setup ("STRUM", od::lavender);
    strumKnob.onChange = [this] (float v) { setNormalisedWithoutGesture (ParamIDs::strumRate, v); };
    sidebarContent.addAndMakeVisible (strumKnob);
    humanizeKnob.setup ("HUMAN", od::gold);
    humanizeKnob.onChange = [this] (float v) { setNormalisedWithoutGesture (ParamIDs::humanize, v); };
    sidebarContent.addAndMakeVisible (humanizeKnob);

    snapCard.setup ("Scale Snap", "free play", "no wrong notes", od::pink);
    snapCard.onClick = [this] { toggleParam (ParamIDs::snapOn); };
    sidebarContent.addAndMakeVisible (snapCard);
    soundCard.setup ("Internal Sound", "preview engine", "preview engine", od::gold);
    soundCard.onClick = [this] { togglePreviewSound(); };
    sidebarContent.addAndMakeVisible (soundCard);
    arpCard.setup ("Arp Mode", "roll the chord", "roll the chord", od::lavender);
    arpCard.onClick = [this] { toggleParam (ParamIDs::arpOn); };
    sidebarContent.addAndMakeVisible (arpCard);

    styleLabel (arpInfoLabel, od::mono (9.0f).withExtraKerningFactor (0.12f), od::lavender);
    arpInfoLabel.setJustificationType (juce::Justification::centredRight);
    sidebarContent.addAndMakeVisible (arpInfoLabel);

    addSectionLabel (arpRateSection, "ARP RATE");
    addChipRow (arpRateChips, sidebarContent, rates, allIn (od::lavender), [this] (int i) {
        setParam (ParamIDs::arpRate, (float) i);
        setParam (ParamIDs::arpOn, 1.0f);
    });

    addSectionLabel (directionSection, "DIRECTION");
    addChipRow (arpDirectionChips, sidebarContent, dirs, allIn (violet), [this] (int i) {
        setParam (ParamIDs::arpPattern, (float) i);
        setParam (ParamIDs::arpOn, 1.0f);
    });

    addSectionLabel (octavesSection, "OCTAVES");
    addChipRow (arpOctaveChips, sidebarContent, juce::StringArray { "x1", "x2", "x3" }, allIn (od::gold), [this] (int i) {
        setParamWithoutGesture (ParamIDs::arpOctaves, (float) (i + 1));
        setParam (ParamIDs::arpOn, 1.0f);
    });

    latchCard.setup ("Latch", "plays once", "holds until next pad", od::lavender);
    latchCard.onClick = [this] { toggleLatch(); };
    sidebarContent.addAndMakeVisible (latchCard);
    seqCard.setup ("Seq Mode", "groove engine", "groove engine", od::pink);
    seqCard.onClick = [this] { toggleParam (ParamIDs::seqOn); };
    sidebarContent.addAndMakeVisible (seqCard);

    addSectionLabel (patternSection, "PATTERN");
    juce::StringArray patternNames;
    for (int i = 0; i < NUM_SEQ_PATTERNS; ++i)
        patternNames.add (seqPatternDefs[i].name);
    addChoiceCombo (patternCombo, patternComboShows, patternNames, ParamIDs::seqPattern);

    addSectionLabel (rateSection, "RATE");
    addChipRow (seqRateChips, sidebarContent, juce::StringArray { "1/8", "1/16" }, allIn (od::pink),
                [this] (int i) { setParam (ParamIDs::seqRate, (float) i); });
}

void SonvexAudioProcessorEditor::addSectionLabel (SidebarSection section, const juce::String& text)
{
    jassert (section == sectionLabels.size());   // made in the order of SidebarSection
    auto* label = sectionLabels.add (new juce::Label());
    label->setText (text, juce::dontSendNotification);
    styleLabel (*label, od::mono (10.0f).withExtraKerningFactor (0.2f), od::headingGrey);
    sidebarContent.addAndMakeVisible (label);
}

// A sidebar combo box whose item i writes choice i of the parameter.
void SonvexAudioProcessorEditor::addChoiceCombo (juce::ComboBox& combo, int& shows, const juce::StringArray& items,
                                                 const char* paramId)
{
    combo.addItemList (items, 1);
    combo.setWantsKeyboardFocus (ownsTheKeyboard());   // in a plug-in, keys belong to the host
    combo.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff14151f));
    combo.setColour (juce::ComboBox::textColourId, od::textChip);
    combo.setColour (juce::ComboBox::outlineColourId, od::ink (0x14));
    combo.setColour (juce::ComboBox::arrowColourId, od::headingGrey);
    combo.onChange = [this, &combo, &shows, paramId] {
        shows = combo.getSelectedItemIndex();
        if (shows >= 0)
            setParam (paramId, (float) shows);
    };
    sidebarContent.addAndMakeVisible (combo);
}

void SonvexAudioProcessorEditor::buildMainView()
{
    addChildComponent (readout);

    presetButton.setText ("...", 12.0f, false);
    presetButton.accent = od::lavender;
    presetButton.onClick = [this] { openPresetsModal(); };
    addChildComponent (presetButton);
    prevPresetButton.setText ("<", 13.0f, false);
    prevPresetButton.onClick = [this] { processorRef.stepPreset (-1); };
    addChildComponent (prevPresetButton);
    nextPresetButton.setText (">", 13.0f, false);
    nextPresetButton.onClick = [this] { processorRef.stepPreset (1); };
    addChildComponent (nextPresetButton);

    const auto dragOutOfWindow = [this] (const juce::File& file, juce::Component& source, platform::DragOutEnded onEnd) {
        return dragOut (file, source, std::move (onEnd));
    };

    dragChip.getDragFile = [this] { return makeProgressionFile(); };
    dragChip.startFileDrag = dragOutOfWindow;
    addChildComponent (dragChip);

    takeChip.onClick = [this] { toggleTakeRecording(); };
    takeChip.isRecording = [this] { return processorRef.takeRecording.load(); };
    takeChip.getEventCount = [this] { return processorRef.takeEventCount.load(); };
    takeChip.isFull = [this] { return processorRef.takeEventCount.load() >= SonvexAudioProcessor::TAKE_CAPACITY; };
    takeChip.getDragFile = [this] { return makeTakeFile(); };
    takeChip.startFileDrag = dragOutOfWindow;
    addAndMakeVisible (takeChip);
    // A take still running from an earlier window shows recording from the start.
    takeChip.syncRefreshTimer();

    for (int i = 0; i < (int) pads.size(); ++i)
    {
        auto& pad = pads[(size_t) i];
        addChildComponent (pad);
        pad.onPress = [this, i] { padPressed (i); };
        pad.onRelease = [this, i] { padReleased (i); };
        pad.onEdit = [this, i] { editPadChord (i); };
        pad.getDragFile = [this, i] { return makePadChordFile (i); };
        pad.startFileDrag = dragOutOfWindow;
    }

    addChildComponent (melodyKeyboard);
    addAndMakeVisible (outputBars);
}

void SonvexAudioProcessorEditor::buildOrbitView()
{
    orbitCanvas.onChange = [this] { syncOrbitControls(); };
    addChildComponent (orbitCanvas);

    orbitCard.setup ("Orbit Engine", "powered down", "plays with your DAW", od::gold);
    orbitCard.onClick = [this] { toggleParam (ParamIDs::orbitOn); };
    addChildComponent (orbitCard);

    addChipRow (orbitSpeedChips, *this, juce::StringArray { "1/2x", "1x", "2x" }, allIn (violet),
                [this] (int i) { setParam (ParamIDs::orbitRate, (float) i); }, false);

    freezeChip.setup ("FREEZE", od::gold);
    freezeChip.onClick = [this] { toggleOrbitFreeze(); };
    addChildComponent (freezeChip);
    addPlanetChip.setup ("+ PLANET", od::pink);
    addPlanetChip.onClick = [this] { addPlanet(); };
    addChildComponent (addPlanetChip);

    for (int i = 0; i < (int) miniPads.size(); ++i)
    {
        auto& pad = miniPads[(size_t) i];
        pad.onPress = [this, i] { padPressed (i); };
        pad.onRelease = [this, i] { padReleased (i); };
        addChildComponent (pad);
    }

    styleLabel (planetLabel, od::mono (10.0f).withExtraKerningFactor (0.14f), od::headingGrey);
    addChildComponent (planetLabel);

    addChipRow (degreeChips, *this, juce::StringArray { "1", "2", "3", "4", "5", "6", "7" }, od::padColour,
                [this] (int i) { editSelectedPlanet ([i] (Orbital::Planet& planet) { planet.degree = i; }); }, false);
    addChipRow (octaveShiftChips, *this, juce::StringArray { "-1", "0", "+1" }, allIn (od::gold),
                [this] (int i) { editSelectedPlanet ([i] (Orbital::Planet& planet) { planet.oct = i - 1; }); }, false);
    addChipRow (velocityChips, *this, juce::StringArray { "50", "75", "100" }, allIn (od::lavender),
                [this] (int i) { editSelectedPlanet ([i] (Orbital::Planet& planet) { planet.vel = velValues[i]; }); }, false);

    removeChip.setup ("REMOVE", od::lavender);
    removeChip.onClick = [this] { removeSelectedPlanet(); };
    addChildComponent (removeChip);
    clearChip.setup ("CLEAR", od::lavender);
    clearChip.onClick = [this] { clearPlanets(); };
    addChildComponent (clearChip);
}

std::vector<juce::Component*> SonvexAudioProcessorEditor::normalViewWidgets()
{
    std::vector<juce::Component*> widgets { &readout, &presetButton, &prevPresetButton, &nextPresetButton, &dragChip, &melodyKeyboard };
    for (auto& pad : pads)
        widgets.push_back (&pad);
    return widgets;
}

std::vector<juce::Component*> SonvexAudioProcessorEditor::orbitViewWidgets()
{
    std::vector<juce::Component*> widgets { &orbitCanvas, &orbitCard, &addPlanetChip, &planetLabel, &freezeChip, &removeChip, &clearChip };
    for (auto* row : { &orbitSpeedChips, &degreeChips, &octaveShiftChips, &velocityChips })
        for (auto* chip : *row)
            widgets.push_back (chip);
    for (auto& pad : miniPads)
        widgets.push_back (&pad);
    return widgets;
}

void SonvexAudioProcessorEditor::showView()
{
    for (auto* widget : normalViewWidgets())
        widget->setVisible (! orbitView);
    for (auto* widget : orbitViewWidgets())
        widget->setVisible (orbitView);
}

//==================================================================================================
// Scaling: the whole design shows in a window of any shape. It is drawn at the largest uniform
// scale at which all of it fits, centred, and the rest of the window shows the background. Every
// child but the framework's resize corner carries the same transform, so clicks land where the
// design is drawn.

float SonvexAudioProcessorEditor::scaleFactor() const noexcept
{
    if (getWidth() < 1 || getHeight() < 1)
        return 1.0f;

    // A window of the design's shape has its height rounded (or cut) from its width: within that
    // pixel the width decides, as it always did for that shape.
    const double heightAtWidthScale = (double) getWidth() * DESIGN_HEIGHT / DESIGN_WIDTH;
    if (heightAtWidthScale < getHeight() + 1.0)
        return (float) getWidth() / (float) DESIGN_WIDTH;
    return (float) getHeight() / (float) DESIGN_HEIGHT;
}

juce::AffineTransform SonvexAudioProcessorEditor::designTransform() const noexcept
{
    // Centred on whole pixels, so the design's edges stay as sharp as at its own shape.
    const float s = scaleFactor();
    const auto margin = [s] (int windowSize, int designSize) {
        return (float) juce::jmax (0, juce::roundToInt ((windowSize - designSize * s) / 2.0f));
    };
    return juce::AffineTransform::scale (s).translated (margin (getWidth(), DESIGN_WIDTH),
                                                        margin (getHeight(), DESIGN_HEIGHT));
}

void SonvexAudioProcessorEditor::applyScaleToChildren()
{
    const auto transform = designTransform();
    for (auto* child : getChildren())
        if (child != resizableCorner.get())
            child->setTransform (transform);
}

void SonvexAudioProcessorEditor::childrenChanged()
{
    // An overlay added later is scaled as soon as it is added.
    applyScaleToChildren();
}

juce::AudioProcessorEditor* SonvexAudioProcessor::createEditor()
{
    return new SonvexAudioProcessorEditor (*this);
}
