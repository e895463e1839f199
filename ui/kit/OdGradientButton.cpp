#include "OdGradientButton.h"

#include "ControlGeometry.h"

void OdGradientButton::mouseDown (const juce::MouseEvent&)
{
    // Either callback may destroy the button (a start button closing its panel): each is called
    // from a copy, and the click only while the button still exists.
    juce::Component::SafePointer<OdGradientButton> alive (this);
    if (auto press = onPress)
        press();
    if (alive == nullptr)
        return;
    if (auto click = onClick)
        click();
}

void OdGradientButton::mouseUp (const juce::MouseEvent&)
{
    if (auto release = onRelease)
        release();
}

void OdGradientButton::paint (juce::Graphics& g)
{
    const auto inner = od::innerBounds (*this);
    const float corner = std::min (0.26f * inner.getHeight(), 12.0f);

    g.setColour (od::lavender.withAlpha ((juce::uint8) 0x4c));
    g.fillRoundedRectangle (inner.expanded (3.0f), corner + 3.0f);

    g.setGradientFill (juce::ColourGradient (od::lavender, inner.getTopLeft(), od::gold, inner.getBottomRight(), false));
    g.fillRoundedRectangle (inner, corner);

    g.setColour (od::darkText);
    g.setFont (od::grotesk (fontSize, true).withExtraKerningFactor (0.08f));
    g.drawText (text, getLocalBounds().toFloat(), juce::Justification::centred, true);
}
