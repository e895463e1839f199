/*
 * Supplies fonts from typefaces held in one lazily created object, and draws irregular shapes from
 * a seeded hash instead of a random generator. Because the same inputs give the same numbers, a
 * shape doesn't flicker between repaints. The hash feeds the interpolated noise that bends
 * rectangle edges, and feeds the drip's proportions directly. The remaining helpers paint or clip
 * straight on the graphics context they are given, and leave its colour, fill or clip changed.
 */
#include "Theme.h"

#include "BinaryData.h"

#include <cmath>

namespace od
{
namespace
{
// The typefaces, made once from the embedded files. They are released with JUCE's other
// shutdown objects, before its leak check runs: glyph caches held past that point are reported.
class Typefaces : public juce::DeletedAtShutdown
{
public:
    Typefaces()
        : groteskBoldTf (make (BinaryData::BarlowCondensedSemiBold_ttf, BinaryData::BarlowCondensedSemiBold_ttfSize)),
          groteskMedTf (make (BinaryData::BarlowCondensedRegular_ttf, BinaryData::BarlowCondensedRegular_ttfSize)),
          monoBoldTf (make (BinaryData::SpaceMono700_ttf, BinaryData::SpaceMono700_ttfSize)),
          monoTf (make (BinaryData::SpaceMono400_ttf, BinaryData::SpaceMono400_ttfSize)),
          displayTf (make (BinaryData::AntonRegular_ttf, BinaryData::AntonRegular_ttfSize))
    {
    }

    // The singleton pointer must be reset when the shutdown pass deletes this object, or it would
    // dangle.
    ~Typefaces() override { clearSingletonInstance(); }

    const juce::Typeface::Ptr groteskBoldTf, groteskMedTf, monoBoldTf, monoTf, displayTf;

    // With false, getInstance may build the object again after a shutdown, as when a host reopens
    // the plug-in in the same process.
    JUCE_DECLARE_SINGLETON (Typefaces, false)

private:
    static juce::Typeface::Ptr make (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }
};

JUCE_IMPLEMENT_SINGLETON (Typefaces)

juce::Font fontOf (const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font (typeface).withHeight (height);
}
}   // namespace

juce::Font grotesk (float size, bool bold)
{
    auto& faces = *Typefaces::getInstance();
    // Bold is a typeface of its own, not a style flag set on the regular one.
    return fontOf (bold ? faces.groteskBoldTf : faces.groteskMedTf, size * 1.28f);
}

juce::Font mono (float size, bool bold)
{
    auto& faces = *Typefaces::getInstance();
    return fontOf (bold ? faces.monoBoldTf : faces.monoTf, size * 1.16f);
}

juce::Font display (float size)
{
    return fontOf (Typefaces::getInstance()->displayTf, size * 1.16f);
}

//==================================================================================================

float latticeValue (int seed, int k) noexcept
{
    // Unsigned arithmetic wraps on overflow by definition, so negative seeds and indices are valid
    // too.
    uint32_t h = (uint32_t) seed * 374761393u + (uint32_t) k * 668265263u;
    h = h ^ (h >> 13);
    h = h * 1274126177u;
    const uint32_t v = (h ^ (h >> 16)) & 0xFFFFu;
    // Maps the 16 low bits onto the range: 0 gives -1, and 65535 / 32767.5 - 1 gives 1.
    return (float) v / 32767.5f - 1.0f;
}

float smoothNoise (int seed, float u) noexcept
{
    // Floor, not a cast, keeps f in [0, 1) for negative u: -0.25 gives k = -1 and f = 0.75.
    const float k = std::floor (u);
    const float f = u - k;
    const float va = latticeValue (seed, (int) k);
    const float vb = latticeValue (seed, (int) k + 1);
    // The weight has zero slope at both ends, so neighbouring cells join without a kink. At f =
    // 0.25 it is 0.0625 x 2.5, about 0.16; at f = 0.5 it is exactly one half.
    return va + f * f * (3.0f - 2.0f * f) * (vb - va);
}

juce::Path wobblyRect (juce::Rectangle<float> rect, int seed, float amplitude, float segmentLength)
{
    const juce::Point<float> corners[] { rect.getTopLeft(), rect.getTopRight(), rect.getBottomRight(), rect.getBottomLeft() };

    juce::Path path;
    int counter = 0;   // runs on round the perimeter so the noise is continuous across corners

    for (int edge = 0; edge < 4; ++edge)
    {
        const auto a = corners[edge];
        const auto b = corners[(edge + 1) % 4];
        const float len = a.getDistanceFrom (b);
        // An edge 100 long with segments of 30 gets n = 3, hence two displaced inner points.
        // Shorter edges fall back to n = 2, so they still bend once in the middle.
        int n = (int) (len / segmentLength);
        if (n < 3)
            n = 2;

        if (edge == 0)
            path.startNewSubPath (a);
        else
            path.lineTo (a);

        // An edge of no length has no direction to displace along.
        const auto d = len > 0.0f ? (b - a) / len : juce::Point<float>();

        for (int j = 1; j < n && len > 0.0f; ++j)
        {
            const float m = amplitude * smoothNoise (seed, (float) (counter + j) * 0.9f);
            const auto p = a + d * ((float) j / (float) n * len);
            // (-d.y, d.x) is the edge direction turned a quarter. The corners run clockwise on
            // screen, so along the top edge, d = (1, 0), a positive m moves the point down, into
            // the rectangle.
            path.lineTo (p.x - m * d.y, p.y + m * d.x);
        }

        counter += n;
    }

    path.closeSubPath();
    return path;
}

void drawDrip (juce::Graphics& g, float x, float length, juce::Colour colour)
{
    // Nearby drips get different shapes: x = 10 and length = 20 give seed 70 + 260 = 330. Each
    // varied feature below reads its own index k, so changing one leaves the others as they are.
    const int seed = (int) (7.0f * x) + (int) (13.0f * length);
    auto R = [seed] (int k) { return latticeValue (seed, k); };

    // W, between 3.4 and 5.4, sets the neck's scale. S is half the width of the root, T the depth
    // of its shoulders, B the bulb's half-width, and (tx, ty) the tip. At length 40, T is 7.3, ty
    // is 96 and the tip leans at most 2.8 sideways.
    const float W = 4.4f + R (1);
    const float hw = 0.55f * W;
    const float S = 2.2f * W + std::max (0.0f, 0.08f * length);
    const float T = 4.5f + 0.07f * length;
    const float B = 1.05f * W + 0.035f * length;
    const float X = x + 2.5f;
    const float tx = X + 0.07f * length * R (2);
    const float ty = 56.0f + length;

    juce::Path drip;
    // The outline runs from the root's left end down to the tip and back up the right side,
    // mirrored apart from the lean.
    drip.startNewSubPath (X - S, 56.0f);
    drip.cubicTo (X - S, 56.0f + 0.85f * T, X - 1.8f * W, 56.0f + T, X - 0.5f * W, 57.5f + T);
    drip.cubicTo (X - hw, 56.0f + 0.35f * length, tx - 0.55f * hw, 56.0f + 0.62f * length, tx - 0.5f * hw, ty - 0.6f * B);
    drip.lineTo (tx + 0.5f * hw, ty - 0.6f * B);
    drip.cubicTo (tx + 0.55f * hw, 56.0f + 0.62f * length, X + hw, 56.0f + 0.35f * length, X + 0.5f * W, 57.5f + T);
    drip.cubicTo (X + 1.8f * W, 56.0f + T, X + S, 56.0f + 0.85f * T, X + S, 56.0f);
    drip.closeSubPath();

    g.setColour (colour);
    g.fillPath (drip);
    // The bulb reaches 1.15 B above the tip, which covers the neck's flat end at 0.6 B.
    g.fillEllipse (tx - B, ty - 1.15f * B, 2.0f * B, 2.3f * B);

    const float D = 3.2f + R (5);
    // The loose droplet starts at least 1 px right of the root, as its random shift is at most 2
    // of the 3 px gap.
    g.fillEllipse (X + S + 3.0f + 2.0f * R (4), 56.0f + 0.6f * T, D, D);

    if (R (3) > -0.2f)
    {
        const float E = 2.4f + 0.6f * R (7);
        g.fillEllipse (X - S - 5.0f + 2.0f * R (6), 56.0f + 0.4f * T, E, E);
    }

    // Multiplying the alpha, rather than setting it, keeps the highlight in proportion on a
    // translucent drip.
    g.setColour (colour.brighter (0.55f).withMultipliedAlpha (0.45f));
    g.drawLine (X - 0.15f * W, 60.0f + T, tx - 0.15f * hw, ty - 1.6f * B, 1.2f);
    g.fillEllipse (tx - 0.45f * B - 0.8f, ty - 0.35f * B - 0.8f, 1.9f, 1.9f);
}

void drawPanelCard (juce::Graphics& g, juce::Rectangle<int> card, juce::Colour veil, juce::Colour border)
{
    g.fillAll (veil);
    g.setColour (juce::Colour (0xff0f1018));
    g.fillRoundedRectangle (card.toFloat(), 16.0f);
    g.setColour (border);
    g.drawRoundedRectangle (card.toFloat(), 16.0f, 1.0f);
}

void clipToRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize)
{
    // Two bands of the rectangle avoid its corners. For 200 x 100 with corners of 16 they are x
    // from 16 to 184 and y from 16 to 84; an area wholly inside either needs no clip.
    const auto area = g.getClipBounds().toFloat();
    if (bounds.reduced (cornerSize, 0.0f).contains (area) || bounds.reduced (0.0f, cornerSize).contains (area))
        return;

    juce::Path outline;
    outline.addRoundedRectangle (bounds, cornerSize);
    g.reduceClipRegion (outline);
}

void drawDiamond (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colourA, juce::Colour colourB)
{
    // The inset makes room for the rotation: in an area 100 wide the square is 74 wide and, with
    // its rounded corners, spans about 88 once turned.
    const float inset = 0.13f * area.getWidth();

    juce::Path diamond;
    diamond.addRoundedRectangle (area.getX() + inset, area.getY() + inset,
                                 std::max (0.0f, area.getWidth() - 2.0f * inset),
                                 std::max (0.0f, area.getHeight() - 2.0f * inset),
                                 0.2f * area.getWidth());
    diamond.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi / 4.0f,
                                                             area.getCentreX(), area.getCentreY()));

    // Only the path was rotated, so the gradient still runs from the area's top left to its bottom
    // right.
    g.setGradientFill (juce::ColourGradient (colourA, area.getX(), area.getY(),
                                             colourB, area.getRight(), area.getBottom(), false));
    g.fillPath (diamond);
}
}   // namespace od
