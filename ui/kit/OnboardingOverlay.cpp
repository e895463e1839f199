/*
 * Shows a centred card where the user picks a key and a scale, and writes each pick straight into
 * the processor's parameters. The constructor creates the chips and binds each to its index,
 * resized places them, and paint draws the texts around them. Nothing is held back until the end:
 * closing by the start button or by a click beside the card applies and undoes nothing. Both ways
 * of closing go through requestClose, and the owner does the actual closing.
 */
#include "OnboardingOverlay.h"

#include "engine/SonvexAudioProcessor.h"
#include "harmony/Presets.h"

namespace
{
constexpr int cardWidth = 580;
constexpr int cardHeight = 460;
constexpr int keyChipWidth = 62;
// A step is the chip width plus a 6 px gap, here and for the mood chips, so a width and its step
// change together.
constexpr int keyChipStep = 68;
constexpr int moodChipWidth = 92;
constexpr int moodChipStep = 98;
constexpr int chipHeight = 38;
constexpr int headingHeight = 14;
constexpr int keyHeadingY = 186;    // 8 px above the key chips at 208
constexpr int moodHeadingY = 304;   // 8 px above the mood chips at 326, 14 px below the key chips

const juce::Colour veil { 0xe60f070e };
const juce::Colour introText { 0xffb0a3ad };
}   // namespace

OnboardingOverlay::OnboardingOverlay (SonvexAudioProcessor& processorToUse) : processor (processorToUse)
{
    for (int i = 0; i < 12; ++i)
    {
        auto* chip = keyChips.add (new OdChip());
        chip->setup (juce::String (Presets::pitchClassName (i, false)), od::lavender, true);
        // The index is captured by value, since the loop variable is gone when the click comes.
        chip->onClick = [this, i] { pickKey (i); };
        addAndMakeVisible (chip);
    }

    for (int i = 0; i < (int) std::size (od::scaleDefs); ++i)
    {
        auto* chip = moodChips.add (new OdChip());
        chip->setup (od::scaleDefs[i].mood, od::gold, true);
        // Here i is the row in scaleDefs and not the scale's own index, which pickMood looks up.
        chip->onClick = [this, i] { pickMood (i); };
        addAndMakeVisible (chip);
    }

    startButton.text = "START BRASKING >";
    startButton.fontSize = 15.0f;
    startButton.onClick = [this] { requestClose(); };
    addAndMakeVisible (startButton);
}

void OnboardingOverlay::pickKey (int keyIndex)
{
    setChoice (ParamIDs::key, keyIndex);
}

void OnboardingOverlay::pickMood (int scaleRow)
{
    setChoice (ParamIDs::scale, od::scaleDefs[scaleRow].scaleIndex);
}

// A pick is one complete change, not a drag: the host gets no change gesture around it.
void OnboardingOverlay::setChoice (const char* parameterId, int plainValue)
{
    // The parameter takes a normalised 0..1 value, so the plain index is converted by the
    // parameter's own range. If the tree has no parameter with this id, the pick does nothing.
    if (auto* parameter = processor.parameterTree.getParameter (parameterId))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) plainValue));
}

void OnboardingOverlay::requestClose()
{
    // The owner may destroy this overlay inside the call: nothing of it is touched afterwards.
    if (auto close = onClose)
        close();
}

void OnboardingOverlay::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on the chips and the button go to those children, so a click that arrives here inside
    // the card hit an empty part and is ignored.
    if (! cardBounds.contains (e.getPosition()))
        requestClose();
}

void OnboardingOverlay::paint (juce::Graphics& g)
{
    const auto card = cardBounds.toFloat();
    const float cx = card.getCentreX();

    g.fillAll (veil);

    od::drawDiamond (g, { cx - 22.0f, card.getY(), 44.0f, 44.0f }, od::lavender, od::gold);

    // The y is relative to the card's top, but x is in overlay coordinates, so callers add the
    // card's left edge themselves.
    auto line = [&] (const juce::String& text, float x, float y, float w, float h) {
        g.drawText (text, juce::Rectangle<float> (x, card.getY() + y, w, h), juce::Justification::centred, true);
    };

    g.setColour (juce::Colours::white);
    g.setFont (od::grotesk (44.0f, true).withExtraKerningFactor (0.16f));
    line ("MELVARO", card.getX(), 58.0f, card.getWidth(), 50.0f);

    g.setColour (introText);
    g.setFont (od::mono (12.0f).withExtraKerningFactor (0.05f));
    // This line is wider than the card: 60 px more on each side give it 700 px.
    line ("Strike one key, brask a whole chord. The rest of the board locks to the scale,", card.getX() - 60.0f, 118.0f,
          card.getWidth() + 120.0f, 16.0f);
    line ("so you literally can't hit a wrong note.", card.getX(), 136.0f, card.getWidth(), 16.0f);

    g.setColour (od::headingGrey);
    g.setFont (od::mono (10.0f).withExtraKerningFactor (0.2f));
    g.drawText ("PICK A KEY", keyHeadingBounds(), juce::Justification::centred, true);
    g.drawText ("PICK A MOOD", moodHeadingBounds(), juce::Justification::centred, true);
}

juce::Rectangle<int> OnboardingOverlay::keyHeadingBounds() const
{
    return { cardBounds.getX(), cardBounds.getY() + keyHeadingY, cardBounds.getWidth(), headingHeight };
}

juce::Rectangle<int> OnboardingOverlay::moodHeadingBounds() const
{
    return { cardBounds.getX(), cardBounds.getY() + moodHeadingY, cardBounds.getWidth(), headingHeight };
}

void OnboardingOverlay::resized()
{
    // This must be set before anything below, and the painting and the click test use it too. An
    // overlay of 900 x 640 puts the card at 160, 90.
    cardBounds = { (getWidth() - cardWidth) / 2, (getHeight() - cardHeight) / 2, cardWidth, cardHeight };
    const auto& card = cardBounds;
    const int cx = card.getX() + card.getWidth() / 2;

    // Each row is centred on the card: six key chips span 402, four mood chips 386, three 288.
    for (int i = 0; i < keyChips.size(); ++i)
    {
        // 201 is half of the row's 5 * 68 + 62 = 402 px. Chip 7 falls in the second row, column 1:
        // x is cx - 133, y is 252 below the card's top.
        const int x = cx - 201 + keyChipStep * (i % 6);
        const int y = card.getY() + (i < 6 ? 208 : 252);
        keyChips[i]->setBounds (x, y, keyChipWidth, chipHeight);
    }

    for (int i = 0; i < moodChips.size(); ++i)
    {
        // The offsets 193 and 144 are half the row widths of 386 and 288, so they hold for four
        // chips above three. An eighth mood would extend the second row to the right and leave it
        // off centre.
        const int x = i < 4 ? cx - 193 + moodChipStep * i : cx - 144 + moodChipStep * (i - 4);
        const int y = card.getY() + (i < 4 ? 326 : 370);
        moodChips[i]->setBounds (x, y, moodChipWidth, chipHeight);
    }

    // The button fills the card's last 50 px, from 410 down, 2 px below the second mood row, which
    // ends at 370 + 38 = 408.
    startButton.setBounds (cx - 118, card.getBottom() - 50, 236, 50);
}
