#pragma once

#include "OdChip.h"
#include "OdGradientButton.h"

class SonvexAudioProcessor;

// The welcome screen over the whole window on first use: a key chip for each of the twelve keys,
// a mood chip for each quick scale, and a start button. The chips set the key and scale at once;
// the start button, or a click outside the content area, asks the owner to finish.
class OnboardingOverlay : public juce::Component
{
public:
    explicit OnboardingOverlay (SonvexAudioProcessor& processorToUse);

    // Set the key (0..11) or the scale of a quick-scale row, as one host-visible change each.
    void pickKey (int keyIndex);
    void pickMood (int scaleRow);

    // The boxes of the "PICK A KEY" and "PICK A MOOD" headings, each clear above its row of chips.
    juce::Rectangle<int> keyHeadingBounds() const;
    juce::Rectangle<int> moodHeadingBounds() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onClose;   // the owner may destroy the overlay inside the call
    SonvexAudioProcessor& processor;
    juce::OwnedArray<OdChip> keyChips;   // selected by the owner's sync
    juce::OwnedArray<OdChip> moodChips;
    OdGradientButton startButton;
    juce::Rectangle<int> cardBounds;   // the content area; nothing is painted for it

private:
    void requestClose();
    void setChoice (const char* parameterId, int plainValue);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnboardingOverlay)
};
