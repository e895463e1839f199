// The window's own surface beneath the children (background, blurred ring cloud, frame, logo, bent
// title, header rule, format badge, melody panel with its header and status line), and the drop
// overlay above them. Everything is drawn in the 1000 x 772 design space under one scale.
#include "SonvexAudioProcessorEditor.h"

#include "ui/platform/WindowBackground.h"

#include <cmath>

namespace
{
const juce::Colour background { 0xff0f070e };
const juce::Colour goldLine { 0x99e9b94d };

constexpr float twoPi = juce::MathConstants<float>::twoPi;

// The ring cloud: a 760 x 760 image whose centre sits at (648, 158), drawn very faint.
constexpr int ringsImageSize = 760;
constexpr float ringsCentreX = 648.0f, ringsCentreY = 158.0f;
constexpr float ringsOpacity = 0.085f;
constexpr float ringThickness = 38.0f / 3.0f;

struct BadgeRow
{
    juce::AudioProcessor::WrapperType type;
    const char* text;
};

// The format the plug-in runs in; anything else (a test, an unknown wrapper) shows both formats.
constexpr BadgeRow badgeRows[] {
    { juce::AudioProcessor::wrapperType_VST3, "VST3" },
    { juce::AudioProcessor::wrapperType_AudioUnit, "AU" },
    { juce::AudioProcessor::wrapperType_Standalone, "APP" },
    { juce::AudioProcessor::wrapperType_LV2, "LV2" },
};
constexpr const char* otherWrapperBadge = "VST3 \xC2\xB7 AU";

// An open, hand-drawn straight line from a to b.
juce::Path wobblyLine (juce::Point<float> a, juce::Point<float> b, int seed, float amplitude)
{
    const float length = a.getDistanceFrom (b);
    const auto d = (b - a) / length;
    int n = (int) (length / 12.0f);
    if (n < 3)
        n = 2;

    juce::Path line;
    for (int i = 0; i <= n; ++i)
    {
        const float m = amplitude * od::smoothNoise (seed, 0.8f * (float) i);
        const auto p = a + d * (length * (float) i / (float) n);
        const juce::Point<float> point (p.x - m * d.y, p.y + m * d.x);
        if (i == 0)
            line.startNewSubPath (point);
        else
            line.lineTo (point);
    }
    return line;
}

void strokeWobblyRect (juce::Graphics& g, juce::Rectangle<float> rect, int seed, float amplitude, float segment,
                       juce::Colour colour, float thickness)
{
    g.setColour (colour);
    g.strokePath (od::wobblyRect (rect, seed, amplitude, segment), juce::PathStrokeType (thickness));
}

void paintBackground (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff1c1019), 0.0f,
                                                       juce::Colour (0xff180d17), 772.0f));
    g.fillRect (0.0f, 0.0f, 1000.0f, 772.0f);
}

void paintLogo (juce::Graphics& g)
{
    const juce::Point<float> centre (34.0f, 28.0f);
    g.setColour (goldLine);

    juce::Path spiral;
    spiral.startNewSubPath (centre);
    for (int i = 1; i <= 140; ++i)
    {
        const float t = (float) i / 140.0f;
        const float r = 8.0f * t;
        const float a = 3.2f * twoPi * t;
        spiral.lineTo (centre.x + r * std::cos (a), centre.y + r * std::sin (a));
    }
    g.strokePath (spiral, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    for (int i = 0; i < 14; ++i)
    {
        const float a = (float) i / 14.0f * twoPi;
        juce::Path tooth;
        tooth.addTriangle (centre.x + 15.0f * std::cos (a), centre.y + 15.0f * std::sin (a),
                           centre.x + 21.0f * std::cos (a), centre.y + 21.0f * std::sin (a),
                           centre.x + 15.0f * std::cos (a + 0.16f), centre.y + 15.0f * std::sin (a + 0.16f));
        g.fillPath (tooth);
    }

    od::drawDiamond (g, { 66.0f, 17.0f, 22.0f, 22.0f }, od::lavender, od::gold);
}

void paintFormatBadge (juce::Graphics& g, const juce::String& text)
{
    strokeWobblyRect (g, { 916.0f, 15.5f, 72.0f, 25.0f }, 41, 0.9f, 10.0f, od::ink (0x38), 1.0f);
    g.setColour (juce::Colour (0xff6e5f6b));
    g.setFont (od::mono (10.0f).withExtraKerningFactor (0.14f));
    g.drawText (text, juce::Rectangle<float> (916.0f, 16.0f, 72.0f, 25.0f), juce::Justification::centred, true);
}

void paintMelodyPanelBody (juce::Graphics& g)
{
    // An offset outline peeks out right and below the body, like a second sheet of paper.
    strokeWobblyRect (g, { 316.0f, 471.0f, 672.0f, 236.0f }, 108, 1.4f, 14.0f, juce::Colour (0x8cef45a0), 2.0f);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff241a23), 467.0f,
                                                       juce::Colour (0xff1e1520), 703.0f));
    g.fillRect (312.0f, 467.0f, 672.0f, 236.0f);

    strokeWobblyRect (g, { 312.5f, 467.5f, 671.0f, 235.0f }, 107, 1.2f, 14.0f, od::ink (0x47), 1.0f);
}
} // namespace

void SonvexAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The readout and the orbit canvas paint every pixel inside their rounded corners themselves.
    for (juce::Component* child : { static_cast<juce::Component*> (&readout), static_cast<juce::Component*> (&orbitCanvas) })
        if (child->isVisible())
            excludeOpaqueInterior (g, *child, child == &readout ? BraskReadout::cornerSize : OrbitCanvas::cornerSize);
    // An animation frame of the readout or the orbit lies wholly inside them.
    if (g.isClipEmpty())
        return;

    surface.draw (g, *this, formatBadgeText().hashCode64() * 2 + (orbitView ? 1 : 0),
                  [this] (juce::Graphics& layer) { paintSurface (layer); });
    if (orbitView)
        return;

    g.addTransform (designTransform());
    // The melody panel's header line, unless this paint misses it (as the readout's frames do).
    const juce::Rectangle<int> melodyArea (325, 477, 400, 14), statusArea (571, 477, 400, 14);
    if (! g.clipRegionIntersects (melodyArea.getUnion (statusArea)))
        return;

    g.setColour (juce::Colour (0xff9a8b96));
    g.setFont (od::mono (10.0f).withExtraKerningFactor (0.18f));
    const auto melody = readSwitchParam (parameterValues.snapOn) ? "locked to " + keyAndScaleName() : juce::String ("free play");
    g.drawText ("MELODY: " + melody, melodyArea.toFloat(), juce::Justification::centredLeft, true);

    // One reading of the clock for both the text and its colour.
    const bool showing = statusShowing();
    g.setColour (showing ? od::gold : od::pink);
    g.setFont (od::mono (9.0f).withExtraKerningFactor (0.1f));
    g.drawText (showing ? statusText : readoutHeaderText(), statusArea.toFloat(), juce::Justification::centredRight, true);
}

void SonvexAudioProcessorEditor::excludeOpaqueInterior (juce::Graphics& g, const juce::Component& child, float corner)
{
    // The child's rounded rectangle in this window's pixels, as two rectangles that miss the
    // corners and their antialiased arcs, rounded inwards to whole pixels: a pixel the child's
    // straight edges only partly cover is left to the surface. Whole-pixel edges (scale 1 and 2)
    // leave the surface nothing to paint for an animation frame that reaches the child's top and
    // bottom, as the readout's does.
    const auto transform = child.getTransform();
    const auto bounds = child.getBounds().toFloat().transformedBy (transform);
    const float inset = corner * std::sqrt (std::abs (transform.getDeterminant())) + 1.0f;
    for (const auto& area : { bounds.reduced (inset, 0.0f), bounds.reduced (0.0f, inset) })
        g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (area.getX()), (int) std::ceil (area.getY()),
                                                                       (int) std::floor (area.getRight()),
                                                                       (int) std::floor (area.getBottom())));
}

// Hosts map a new native window before its first paint reaches the screen, which takes tens of
// milliseconds (building the cached layers): until then it shows the background colour, not what
// the screen held there. Each new native window arrives here before it is mapped.
void SonvexAudioProcessorEditor::parentHierarchyChanged()
{
    if (auto* peer = getPeer())
        platform::setNativeWindowBackground (*peer, background);
}

// Everything beneath the children that changes only with the size and the view: built into the
// surface layer.
void SonvexAudioProcessorEditor::paintSurface (juce::Graphics& g)
{
    g.fillAll (background);
    g.addTransform (designTransform());
    g.reduceClipRegion (0, 0, DESIGN_WIDTH, DESIGN_HEIGHT);   // the ring cloud reaches past the design's edge

    paintBackground (g);

    const auto& rings = noiseRings();
    g.setOpacity (ringsOpacity);
    g.drawImageAt (rings, (int) ringsCentreX - rings.getWidth() / 2, (int) ringsCentreY - rings.getHeight() / 2);
    g.setOpacity (1.0f);

    strokeWobblyRect (g, { 0.5f, 0.5f, 999.0f, 771.0f }, 11, 1.2f, 14.0f, od::ink (0x29), 1.0f);
    paintLogo (g);

    const auto& title = titlePaths();
    g.setColour (od::gold);
    g.fillPath (title.shadow);
    g.setColour (od::pink);
    g.fillPath (title.title);

    g.setColour (od::headingGrey);
    g.setFont (od::mono (10.5f).withExtraKerningFactor (0.12f));
    const float makerX = (float) juce::roundToInt (title.title.getBounds().getRight()) + 16.0f;
    g.drawText ("BY VANTREL", juce::Rectangle<float> (makerX, 20.0f, 160.0f, 16.0f), juce::Justification::centredLeft,
                true);

    g.setColour (goldLine);
    g.strokePath (wobblyLine ({ 0.0f, 55.5f }, { 1000.0f, 55.5f }, 19, 0.9f), juce::PathStrokeType (1.0f));
    od::drawDrip (g, 298.0f, 34.0f, od::pink);
    od::drawDrip (g, 987.0f, 22.0f, od::pink);

    paintFormatBadge (g, formatBadgeText());

    g.setColour (od::ink (0x1a));
    g.strokePath (wobblyLine ({ 295.5f, 56.0f }, { 295.5f, 772.0f }, 29, 0.9f), juce::PathStrokeType (1.0f));

    if (orbitView)
        return;

    g.setColour (juce::Colour (0xff857683));
    g.setFont (od::mono (10.0f));
    g.drawText ("drag to your DAW", juce::Rectangle<float> (622.0f, 257.0f, 90.0f, 34.0f),
                juce::Justification::centredRight, true);

    paintMelodyPanelBody (g);
}

void SonvexAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // The drop overlay lies above the pads, the readout and any open panel, in both views.
    if (! dropHover)
        return;

    g.addTransform (designTransform());
    const juce::Rectangle<float> area (5.0f, 5.0f, 990.0f, 762.0f);
    g.setColour (juce::Colour (0x8c0f070e));
    g.fillRoundedRectangle (area, 16.0f);
    g.setColour (od::gold);
    g.drawRoundedRectangle (area, 16.0f, 2.5f);

    // The message sits over the pads' names: a dark plate keeps it legible.
    const juce::String message ("DROP MIDI TO BRASK CHORDS");
    const auto font = od::mono (16.0f, true).withExtraKerningFactor (0.14f);
    const auto window = juce::Rectangle<float> (0.0f, 0.0f, 1000.0f, 772.0f);
    g.setColour (background.withAlpha ((juce::uint8) 0xe6));
    const auto plate = juce::Rectangle<float> (font.getStringWidthFloat (message) + 48.0f, font.getHeight() + 24.0f)
                           .withCentre (window.getCentre());
    g.fillRoundedRectangle (plate, 10.0f);
    g.setColour (od::gold);
    g.setFont (font);
    g.drawText (message, window, juce::Justification::centred, true);
}

juce::String SonvexAudioProcessorEditor::formatBadgeText() const
{
    for (const auto& row : badgeRows)
        if (row.type == processorRef.wrapperType)
            return row.text;
    return od::utf8 (otherWrapperBadge);
}

const juce::Image& SonvexAudioProcessorEditor::noiseRings()
{
    // Built by the first window's first paint and shared by every later window of the process.
    static const juce::Image image = buildNoiseRingsImage();
    return image;
}

juce::Image SonvexAudioProcessorEditor::buildNoiseRingsImage()
{
    juce::Image image (juce::Image::ARGB, ringsImageSize, ringsImageSize, true);
    {
        juce::Graphics g (image);
        const float centre = (float) ringsImageSize / 2.0f;
        constexpr juce::uint32 ringColours[3] { 0xef45a0, 0x6f2eac, 0xba8323 };

        for (int k = 0; k < 9; ++k)
        {
            const float radius = (float) (k + 1) * centre / 9.0f;
            const int seed = k + 3;

            // The outer rings fade out towards the image's edge.
            const float alpha = juce::jlimit (0.0f, 1.0f, (1.0f - radius / centre) / 0.45f);
            g.setColour (juce::Colour (ringColours[k % 3]).withAlpha ((juce::uint8) std::round (alpha * 255.0f)));

            juce::Path ring;
            for (int i = 0; i < 96; ++i)
            {
                const float a = (float) i * twoPi / 96.0f;
                const float rho = radius + od::smoothNoise (seed, 0.35f * (float) i) * ringThickness * 0.9f;
                const juce::Point<float> point (centre + rho * std::cos (a), centre + rho * std::sin (a));
                if (i == 0)
                    ring.startNewSubPath (point);
                else
                    ring.lineTo (point);
            }
            ring.closeSubPath();
            g.strokePath (ring, juce::PathStrokeType (ringThickness));
        }
    }

    blurNoiseRings (image);
    return image;
}

void SonvexAudioProcessorEditor::blurNoiseRings (juce::Image& image)
{
    constexpr int kernelSize = 7;
    juce::ImageConvolutionKernel kernel (kernelSize);
    kernel.createGaussianBlur (2.5f);

    // The source must be a separate copy: blurring an image onto itself reads pixels it has
    // already written and smears them towards the bottom right. The border as wide as the
    // kernel's reach is left alone: there the framework forms pointers before the start of a row
    // (undefined behaviour), and the rings never come near it.
    const auto source = image.createCopy();
    kernel.applyToImage (image, source, image.getBounds().reduced (kernelSize / 2));
}

const SonvexAudioProcessorEditor::TitlePaths& SonvexAudioProcessorEditor::titlePaths()
{
    // Built once per process, like the ring cloud.
    static const TitlePaths paths = buildTitlePaths();
    return paths;
}

SonvexAudioProcessorEditor::TitlePaths SonvexAudioProcessorEditor::buildTitlePaths()
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (od::display (24.0f).withExtraKerningFactor (0.03f), "MELVARO", 0.0f, 0.0f,
                                   1.0e10f, false);

    juce::Path straight;
    glyphs.createPath (straight);
    straight.applyTransform (juce::AffineTransform (1.14f, 0.0f, 100.0f, 0.0f, 1.0f, 40.0f));

    // A gentle bend, every point moved by two slow sine waves.
    auto bend = [] (float x, float y) {
        return juce::Point<float> (x + 1.8f * std::sin (0.012f * x + 0.075f * y + 23.0f),
                                   y + 1.3f * std::sin (0.04f * x + 0.02f * y + 16.1f));
    };

    juce::Path bent;
    for (juce::Path::Iterator it (straight); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                bent.startNewSubPath (bend (it.x1, it.y1));
                break;
            case juce::Path::Iterator::lineTo:
                bent.lineTo (bend (it.x1, it.y1));
                break;
            case juce::Path::Iterator::quadraticTo:
                bent.quadraticTo (bend (it.x1, it.y1), bend (it.x2, it.y2));
                break;
            case juce::Path::Iterator::cubicTo:
                bent.cubicTo (bend (it.x1, it.y1), bend (it.x2, it.y2), bend (it.x3, it.y3));
                break;
            case juce::Path::Iterator::closePath:
                bent.closeSubPath();
                break;
        }
    }

    auto shadow = bent;
    shadow.applyTransform (juce::AffineTransform::translation (2.5f, 2.5f));
    return { bent, shadow };
}
