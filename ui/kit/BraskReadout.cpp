/*
 * Each timer tick advances the phase, fades the energy and the ripples, then invalidates the box
 * they can cover. Painting changes none of that state: it rebuilds the frame from it, back to
 * front, as cached background, rings, blob, glow, ripples and texts. The centre and base size are
 * worked out both for painting and for the invalidated box, so a radius or stroke enlarged in a
 * paint method must be enlarged in the box too, or stale pixels stay behind.
 */
#include "BraskReadout.h"

#include "ControlGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour labelGrey { 0xff9a8b96 };

// The laid-out width of a text, rounded up to a whole pixel (0 for an empty text).
int textWidth (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return 0;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // The count of -1 takes in all glyphs and the flag counts spaces too, so a trailing space
    // still pushes what follows.
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
}
}   // namespace

BraskReadout::BraskReadout()
{
    startTimer (33);
}

BraskReadout::~BraskReadout()
{
    stopTimer();
}

void BraskReadout::timerCallback()
{
    phase += 0.06f;
    // At about 30 ticks a second the energy halves in roughly a quarter of a second.
    energy *= 0.91f;

    for (auto& ripple : ripples)
    {
        ripple.radius += 6.8f;
        ripple.alpha *= 0.91f;
    }
    // A ripple appended with alpha 1 falls below 0.03 on its 38th tick, about 258 px further out.
    // Removal keeps the others in order, oldest first.
    ripples.erase (std::remove_if (ripples.begin(), ripples.end(), [] (const Ripple& r) { return r.alpha < 0.03f; }),
                   ripples.end());

    // What the last frame drew and what this one will: the rest of the readout stays as it is.
    const auto area = animatedArea();
    repaint (area.getUnion (lastAnimatedArea));
    lastAnimatedArea = area;
}

void BraskReadout::setAnimating (bool shouldAnimate)
{
    // Starting a running timer again would restart its interval, so repeated calls with the same
    // state do nothing. A stop leaves phase, energy and ripples frozen, and a later start resumes
    // from them.
    if (shouldAnimate == isTimerRunning())
        return;
    if (shouldAnimate)
        startTimer (33);
    else
        stopTimer();
}

juce::Rectangle<int> BraskReadout::animatedArea() const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Point<float> centre (0.3f * w, 0.5f * h);
    const float size = 0.62f * std::min (w, h);

    // The outer ring swings by up to 10 (0.4 + energy) around its radius; the blob reaches its base
    // radius; the glow 0.6 size; each stroke adds half its width, antialiasing a pixel more.
    float reach = std::max ({ size + 10.0f * (0.4f + energy), (0.3f * energy + 0.42f) * size, 0.6f * size });
    for (const auto& ripple : ripples)
        reach = std::max (reach, ripple.radius);

    // For a 1000 by 400 readout at rest, size is 248 and the outer ring reaches 252, so the box
    // has a half-width of 255 around x = 300, cut to the full height.
    return circle (centre, reach + 3.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

void BraskReadout::paint (juce::Graphics& g)
{
    if (getLocalBounds().isEmpty())
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Rectangle<float> bounds (w, h);

    const juce::Point<float> centre (0.3f * w, 0.5f * h);
    const float size = 0.62f * std::min (w, h);

    juce::Graphics::ScopedSaveState clipped (g);
    od::clipToRoundedRectangle (g, bounds, cornerSize);

    // The background fills its whole rectangle, the clip cutting its corners. A glow at rest is
    // painted once with it, beneath the rings and the blob rather than above them: it has their
    // colour, and layers of one colour give the same pixels in either order (to rounding).
    const bool glowInLayer = glowAtRest();
    auto& layer = glowInLayer ? backgroundAndGlow : background;
    // The painter runs only when the size, scale, pixel offset or key changes, and then once per
    // band of rows, so it must draw the same each time. The accent is the key only when the glow
    // is in the layer; the plain background does not depend on it.
    layer.draw (g, *this, glowInLayer ? (juce::int64) accent.getARGB() : 0,
                [this, w, h, bounds, glowInLayer, centre, size] (juce::Graphics& layerGraphics) {
                    layerGraphics.setGradientFill (juce::ColourGradient (juce::Colour (0xff12131f), 0.5f * w, 1.2f * h,
                                                                         juce::Colour (0xff0a0b11), 0.5f * w, 0.0f, true));
                    layerGraphics.fillRect (bounds);
                    layerGraphics.setColour (od::ink (0x0f));
                    layerGraphics.drawRoundedRectangle (od::innerBounds (*this), cornerSize, 1.0f);
                    if (glowInLayer)
                        paintCoreGlow (layerGraphics, centre, size);
                });

    paintRings (g, centre, size);
    paintBlob (g, centre, size);
    if (! glowInLayer)
        paintCoreGlow (g, centre, size);
    paintRipples (g, centre);

    g.setColour (labelGrey);
    g.setFont (od::mono (10).withExtraKerningFactor (0.22f));
    g.drawText ("NOW BRASKING", 26, 30, 220, 12, juce::Justification::centredLeft, false);

    paintChordName (g);
    paintNoteChips (g);
    paintKeyScale (g);
}

void BraskReadout::paintRings (juce::Graphics& g, juce::Point<float> centre, float size) const
{
    for (int k = 1; k <= 6; ++k)
    {
        const float alpha = (0.14f * energy + 0.05f) * (1.0f - (float) k / 8.0f);
        // Adding k to the phase keeps the rings out of step. With high energy the swing can exceed
        // an inner ring's own radius, and the floor of 2 keeps the result positive.
        const float radius = std::max (2.0f, 10.0f * (0.4f + energy) * std::sin (1.4f * phase + (float) k)
                                                 + (float) k * size / 6.0f);
        g.setColour (accent.withAlpha (alpha));
        g.drawEllipse (circle (centre, radius), 1.4f);
    }
}

void BraskReadout::paintBlob (juce::Graphics& g, juce::Point<float> centre, float size) const
{
    const float baseRadius = (0.3f * energy + 0.42f) * size;
    // The factor runs from 0.44 to 1, so the blob never passes its base radius. The whole number 5
    // gives five lobes and makes the curve meet itself after a full turn.
    auto radiusAt = [&] (float t) { return (0.28f * std::sin (5.0f * t + 1.1f * phase) + 0.72f) * baseRadius; };

    juce::Path blob;
    blob.startNewSubPath (centre.x + radiusAt (0.0f), centre.y);
    for (float t = 0.05f; t <= juce::MathConstants<float>::twoPi + 0.05f; t += 0.05f)
        blob.lineTo (centre.x + radiusAt (t) * std::cos (t), centre.y + radiusAt (t) * std::sin (t));
    blob.closeSubPath();

    g.setColour (accent.withAlpha (std::min (0.5f * energy + 0.18f, 1.0f)));
    g.strokePath (blob, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered));
}

juce::Colour BraskReadout::glowColour() const
{
    return accent.withAlpha (std::min (0.28f * energy + 0.1f, 1.0f));
}

bool BraskReadout::glowAtRest() const
{
    // The energy decays towards zero but never reaches it: at rest once it no longer shows.
    return glowColour() == accent.withAlpha (0.1f);
}

void BraskReadout::paintCoreGlow (juce::Graphics& g, juce::Point<float> centre, float size) const
{
    const float radius = 0.6f * size;
    // The gradient reaches full transparency exactly at the ellipse's edge, so no rim shows.
    g.setGradientFill (juce::ColourGradient (glowColour(), centre,
                                             juce::Colour (0x00000000), centre.translated (radius, 0.0f), true));
    g.fillEllipse (circle (centre, radius));
}

void BraskReadout::paintRipples (juce::Graphics& g, juce::Point<float> centre) const
{
    for (const auto& ripple : ripples)
    {
        g.setColour (ripple.colour.withAlpha (ripple.alpha * 0.55f));
        // A ripple with a negative radius is held at zero until it has grown past it.
        g.drawEllipse (circle (centre, std::max (0.0f, ripple.radius)), 2.0f);
    }
}

void BraskReadout::paintChordName (juce::Graphics& g) const
{
    const auto nameFont = od::grotesk (54, true);
    const auto name = hasChord ? chordName : juce::String();

    g.setFont (nameFont);
    // A tinted copy one pixel down and right goes first, as a shadow under the white name. The
    // cast picks the overload taking alpha from 0 to 255.
    g.setColour (accent.withAlpha ((juce::uint8) 0x59));
    g.drawText (name, 26, 48, 400, 58, juce::Justification::centredLeft, false);
    g.setColour (juce::Colours::white);
    g.drawText (name, 25, 47, 400, 58, juce::Justification::centredLeft, false);

    // The subtitle follows the name's end by 14 px.
    const int nameWidth = textWidth (nameFont, name);
    g.setColour (od::gold);
    g.setFont (od::mono (16).withExtraKerningFactor (0.06f));
    // The name starts at 25, so a width of 100 ends it at 125 and puts the subtitle at 139.
    // Without a chord the width is 0 and the subtitle starts at 39.
    g.drawText (subtitle, nameWidth + 39, 74, 220, 20, juce::Justification::centredLeft, false);
}

void BraskReadout::paintNoteChips (juce::Graphics& g) const
{
    const auto font = od::mono (11);
    g.setFont (font);

    int x = 26;
    for (const auto& name : noteNames)
    {
        const int width = textWidth (font, name);
        const juce::Rectangle<int> chip (x, getHeight() - 40, width + 16, 23);

        g.setColour (od::ink (0x0f));
        g.fillRoundedRectangle (chip.toFloat(), 6.0f);
        g.setColour (od::ink (0x17));
        g.drawRoundedRectangle (chip.toFloat(), 6.0f, 1.0f);
        g.setColour (juce::Colour (0xffd7d8ec));
        g.drawText (name, chip, juce::Justification::centred, false);

        // A chip is its text plus 8 px on either side, and 6 px separate it from the next: a 20 px
        // name fills 26 to 62 and the next chip starts at 68.
        x += width + 22;
    }
}

void BraskReadout::paintKeyScale (juce::Graphics& g) const
{
    // The column is 220 wide, which leaves the same 26 px margin on the right as the texts have on
    // the left.
    const int columnX = getWidth() - 246;   // the right-aligned column
    const juce::Rectangle<int> labelArea (columnX, 56, 220, 12), valueArea (columnX, 72, 220, 24);
    if (! g.clipRegionIntersects (labelArea.getUnion (valueArea)))   // beyond an animation frame's reach
        return;

    g.setColour (labelGrey);
    g.setFont (od::mono (10).withExtraKerningFactor (0.2f));
    g.drawText ("KEY / SCALE", labelArea, juce::Justification::centredRight, false);

    g.setColour (juce::Colour (0xfff1f0fb));
    g.setFont (od::grotesk (20, true));
    g.drawText (keyScale, valueArea, juce::Justification::centredRight, true);
}
