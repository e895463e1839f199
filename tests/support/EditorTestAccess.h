/*
 * Lends tests the window's private members, its private methods and the std::function hooks it
 * calls, keeping no state of its own. The functions are static and those that need a window take
 * the editor as their first argument, so one test can work with several windows. Accessors
 * declared auto& return the live member, which a test can change as well as read, while those
 * returning bool or juce::String give a value that must be fetched again after a tick. EditorRig
 * combines the clock hook with the status text and expiry to test timed messages.
 */
#pragma once

// White-box access to the plug-in window for its tests (a friend of the editor): its children,
// its status slot, one sync tick, the clock the status line runs on and its drag out of the window.
#include "ui/editor/SonvexAudioProcessorEditor.h"

struct EditorTestAccess
{
    using E = SonvexAudioProcessorEditor;

    // One tick of the 33 ms sync timer.
    static void tick (E& e) { e.timerCallback(); }
    // The editor keeps this callable, so whatever it captures must outlive the editor. EditorRig
    // captures itself and declares its time before the editor, which is therefore destroyed first.
    static void setClock (E& e, std::function<juce::uint32()> clock) { e.millisecondCounter = std::move (clock); }
    static void setFileDragOut (E& e, od::ExternalFileDrag drag) { e.fileDragOut = std::move (drag); }
    static void setDragOutSoFar (E& e, std::function<platform::DragOutEnd (juce::Component&)> soFar) { e.dragOutSoFar = std::move (soFar); }

    // Bind the results of these accessors with auto& and drop them before the editor is destroyed.
    // JUCE components cannot be copied, so plain auto does not compile for them.
    static auto& modeTabs (E& e) { return e.modeTabs; }
    static auto& sidebar (E& e) { return e.sidebar; }
    static auto& sidebarContent (E& e) { return e.sidebarContent; }
    static auto& keyChips (E& e) { return e.keyChips; }
    static auto& scaleChips (E& e) { return e.scaleChips; }
    static auto& chordTypeChips (E& e) { return e.chordTypeChips; }
    static auto& voicingChips (E& e) { return e.voicingChips; }
    static auto& arpRateChips (E& e) { return e.arpRateChips; }
    static auto& arpDirectionChips (E& e) { return e.arpDirectionChips; }
    static auto& arpOctaveChips (E& e) { return e.arpOctaveChips; }
    static auto& seqRateChips (E& e) { return e.seqRateChips; }
    static auto& sectionLabels (E& e) { return e.sectionLabels; }
    static auto& arpInfoLabel (E& e) { return e.arpInfoLabel; }
    static auto& scaleCombo (E& e) { return e.scaleCombo; }
    static auto& patternCombo (E& e) { return e.patternCombo; }
    static auto& inversionStepper (E& e) { return e.inversionStepper; }
    static auto& octaveStepper (E& e) { return e.octaveStepper; }
    static auto& strumKnob (E& e) { return e.strumKnob; }
    static auto& humanizeKnob (E& e) { return e.humanizeKnob; }
    static auto& snapCard (E& e) { return e.snapCard; }
    static auto& soundCard (E& e) { return e.soundCard; }
    static auto& arpCard (E& e) { return e.arpCard; }
    static auto& latchCard (E& e) { return e.latchCard; }
    static auto& seqCard (E& e) { return e.seqCard; }
    static auto& readout (E& e) { return e.readout; }
    static auto& presetButton (E& e) { return e.presetButton; }
    static auto& prevPresetButton (E& e) { return e.prevPresetButton; }
    static auto& nextPresetButton (E& e) { return e.nextPresetButton; }
    static auto& dragChip (E& e) { return e.dragChip; }
    static auto& takeChip (E& e) { return e.takeChip; }
    static auto& pads (E& e) { return e.pads; }
    static auto& heldPadNote (E& e) { return e.heldPadNote; }
    static juce::AffineTransform designTransform (const E& e) { return e.designTransform(); }
    static auto& melodyKeyboard (E& e) { return e.melodyKeyboard; }
    static auto& outputBars (E& e) { return e.outputBars; }
    // Returned by value, so a test can see which view is on but cannot switch it through this
    // function.
    static bool orbitView (E& e) { return e.orbitView; }
    static auto& orbitCanvas (E& e) { return e.orbitCanvas; }
    static auto& orbitCard (E& e) { return e.orbitCard; }
    static auto& orbitSpeedChips (E& e) { return e.orbitSpeedChips; }
    static auto& freezeChip (E& e) { return e.freezeChip; }
    static auto& addPlanetChip (E& e) { return e.addPlanetChip; }
    static auto& miniPads (E& e) { return e.miniPads; }
    static auto& planetLabel (E& e) { return e.planetLabel; }
    static auto& degreeChips (E& e) { return e.degreeChips; }
    static auto& octaveShiftChips (E& e) { return e.octaveShiftChips; }
    static auto& velocityChips (E& e) { return e.velocityChips; }
    static auto& removeChip (E& e) { return e.removeChip; }
    static auto& clearChip (E& e) { return e.clearChip; }
    static auto& onboarding (E& e) { return e.onboarding; }
    static auto& presetsModal (E& e) { return e.presetsModal; }
    static auto& chordEditor (E& e) { return e.chordEditor; }
    static auto& statusText (E& e) { return e.statusText; }
    // Measured on the clock given to setClock, so it means something only next to that clock.
    // EditorRig subtracts its own time: an expiry of 502000 read at 500000 leaves 2000 ms, and one
    // of 499000 gives -1000.
    static auto& statusExpiryMs (E& e) { return e.statusExpiryMs; }
    static bool dropHover (E& e) { return e.dropHover; }
    static juce::String headerText (E& e) { return e.readoutHeaderText(); }

    // Above every other child of the window, apart from the framework's resize corner (which
    // stays on top of everything).
    static bool isTopmost (E& e, const juce::Component& child)
    {
        // The index is -1 when the component is not a direct child of the window. The loop then
        // starts at 0, and the last line still answers false.
        const int index = e.getIndexOfChildComponent (&child);
        // JUCE keeps children from back to front, so only higher indexes can cover this one. With
        // five children and the child at index 2, indexes 3 and 4 are checked.
        for (int i = index + 1; i < e.getNumChildComponents(); ++i)
            if (! e.getChildComponent (i)->isAlwaysOnTop())
                return false;
        // Needed for a component that is not a child: the loop finds nothing to object to if the
        // window has no children or only always-on-top ones.
        return index >= 0;
    }

    static juce::File makePadChordFile (E& e, int pad) { return e.makePadChordFile (pad); }

    // Writes the flag alone. No drag callback runs and no repaint is requested here, so a test
    // that looks at the drawing must paint the window itself.
    static void setDropHover (E& e, bool hover) { e.dropHover = hover; }
    static juce::String badgeText (E& e) { return e.formatBadgeText(); }
    // Takes no editor because the image is reached through a static function of the class and not
    // through one window.
    static const juce::Image& noiseRings() { return E::noiseRings(); }
    static juce::Image buildNoiseRings() { return E::buildNoiseRingsImage(); }
    // Stored for later calls, so the answer can change during a test if the callable reads a
    // variable. Its captures must outlive the editor, as with the clock.
    static void setWindowShowing (E& e, std::function<bool()> showing) { e.windowShowing = std::move (showing); }
    static const juce::Path& titlePath() { return E::titlePaths().title; }
    // The result comes back in the argument. Copying a juce::Image shares its pixels, so a test
    // that compares before and after needs createCopy() first.
    static void blurNoiseRings (juce::Image& image) { E::blurNoiseRings (image); }
};
