// The theme: embedded fonts and their index, font sizes, the lattice noise and the hand-drawn shapes.
#include "support/GuiTestSupport.h"
#include "ui/kit/Theme.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
// Checks the theme against exact values, from raw data up to finished pixels. One table of the six
// fonts drives both the comparison with the embedded index and the files on disk, and the check
// that each face has the glyphs needed. Shapes are tested in two ways: an outline is flattened to
// its points and compared by index, while a filled drawing is painted into a transparent image and
// probed at chosen pixels. The last test paints the theme on one sheet, saves it and samples two
// places whose colour is known.
struct Resource
{
    const char* name;
    const char* originalFile;
    const char* data;
    int size;
};

// The order matters: entry i is compared with entry i of the embedded index, so a font added or
// moved there needs the same change here.
const Resource resources[] {
    { "AntonRegular_ttf", "Anton-Regular.ttf", BinaryData::AntonRegular_ttf, BinaryData::AntonRegular_ttfSize },
    { "BarlowCondensedRegular_ttf", "BarlowCondensed-Regular.ttf", BinaryData::BarlowCondensedRegular_ttf,
      BinaryData::BarlowCondensedRegular_ttfSize },
    { "BarlowCondensedSemiBold_ttf", "BarlowCondensed-SemiBold.ttf", BinaryData::BarlowCondensedSemiBold_ttf,
      BinaryData::BarlowCondensedSemiBold_ttfSize },
    { "BarlowCondensedItalic_ttf", "BarlowCondensed-Italic.ttf", BinaryData::BarlowCondensedItalic_ttf,
      BinaryData::BarlowCondensedItalic_ttfSize },
    { "SpaceMono400_ttf", "SpaceMono-400.ttf", BinaryData::SpaceMono400_ttf, BinaryData::SpaceMono400_ttfSize },
    { "SpaceMono700_ttf", "SpaceMono-700.ttf", BinaryData::SpaceMono700_ttf, BinaryData::SpaceMono700_ttfSize },
};

// Keeps the points that start or extend a line. Closing a sub-path yields no point, so the start
// of a closed outline is counted once, and a curve would be dropped without notice.
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.push_back ({ it.x1, it.y1 });
    return points;
}

// A character's glyph number in a face and its outline.
juce::Path outlineOf (juce::Typeface& typeface, juce::juce_wchar character, int& glyphNumber)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions (juce::String::charToString (character), glyphs, offsets);
    // Anything but exactly one glyph gives -1 and leaves the outline empty, so the caller's checks
    // fail instead of reading a wrong glyph.
    glyphNumber = glyphs.size() == 1 ? glyphs[0] : -1;
    juce::Path outline;
    if (glyphNumber >= 0)
        typeface.getOutlineForGlyph (glyphNumber, outline);
    return outline;
}
}   // namespace

TEST (Theme, ResourcesAreIndexedInOrderWithTheirFileNamesAndBytes)
{
    // Asserted, not just expected, because the loop below reads six entries from the embedded
    // lists.
    ASSERT_EQ (BinaryData::namedResourceListSize, 6);

    for (int i = 0; i < 6; ++i)
    {
        const auto& r = resources[i];
        SCOPED_TRACE (r.name);
        EXPECT_STREQ (BinaryData::namedResourceList[i], r.name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], r.originalFile);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (r.name), r.originalFile);

        juce::MemoryBlock onDisk;
        // A font that can't be read ends the test here, before its bytes are compared.
        ASSERT_TRUE (juce::File (MELVARO_SOURCE_DIR).getChildFile ("resources/fonts").getChildFile (r.originalFile).loadFileAsData (onDisk));
        int size = -1;
        const char* data = BinaryData::getNamedResource (r.name, size);
        // This compares addresses, not text: the lookup must hand back the embedded array itself
        // rather than an equal copy.
        EXPECT_EQ (data, r.data);
        EXPECT_EQ (size, r.size);
        EXPECT_EQ ((size_t) size, onDisk.getSize());
        EXPECT_EQ (std::memcmp (data, onDisk.getData(), onDisk.getSize()), 0);
    }
}

TEST (Theme, UnknownResourceNamesFindNothing)
{
    // The cast gives the braced list a single element type. A name without its suffix and one in
    // the wrong case show that only an exact match counts.
    for (const char* name : { (const char*) nullptr, "", "SpaceMono700", "spacemono700_ttf" })
    {
        // Starts at a value no failed lookup should leave, so the 0 expected below proves that the
        // call wrote it.
        int size = 99;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        if (name != nullptr)
        {
            EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
        }
    }
}

// JUCE 7 has no glyph fallback: a character a face lacks draws the .notdef box.
TEST (Theme, EveryFaceDrawsTheProgramsNonAsciiCharacters)
{
    for (const auto& r : resources)
    {
        auto typeface = juce::Typeface::createSystemTypefaceFor (r.data, (size_t) r.size);
        ASSERT_NE (typeface, nullptr) << r.name;

        // Glyph 0 is the .notdef box. Its outline is kept as the reference that no real character
        // may match.
        juce::Path notdef;
        typeface->getOutlineForGlyph (0, notdef);

        // Em dash, middle dot, o with stroke and degree sign, the same four that the sample line
        // of ThemeSheet draws.
        for (juce::juce_wchar c : { (juce::juce_wchar) 0x2014, (juce::juce_wchar) 0x00b7, (juce::juce_wchar) 0x00f8,
                                    (juce::juce_wchar) 0x00b0 })
        {
            SCOPED_TRACE (juce::String (r.name) + " U+" + juce::String::toHexString ((int) c));
            int glyph = -1;
            const auto outline = outlineOf (*typeface, c, glyph);
            // Rules out both 0, the .notdef glyph, and -1, outlineOf's answer when there was not
            // exactly one glyph.
            EXPECT_GT (glyph, 0);
            EXPECT_FALSE (outline.isEmpty());
            EXPECT_NE (outline.toString(), notdef.toString());
        }
    }
}

// The nominal size is multiplied by a factor for each family: 10 x 1.28 = 12.8 for grotesk, 10 x
// 1.16 = 11.6 for mono and 24 x 1.16 = 27.84 for display. Bold leaves the height unchanged.
TEST (Theme, FontHeightsFollowTheirFactors)
{
    EXPECT_FLOAT_EQ (od::grotesk (10).getHeight(), 12.8f);
    EXPECT_FLOAT_EQ (od::grotesk (10, true).getHeight(), 12.8f);
    EXPECT_FLOAT_EQ (od::mono (10).getHeight(), 11.6f);
    EXPECT_FLOAT_EQ (od::mono (10, true).getHeight(), 11.6f);
    EXPECT_FLOAT_EQ (od::display (24).getHeight(), 27.84f);

    // Each getter wraps its own face.
    EXPECT_NE (od::grotesk (10).getTypefacePtr(), od::grotesk (10, true).getTypefacePtr());
    EXPECT_NE (od::mono (10).getTypefacePtr(), od::mono (10, true).getTypefacePtr());
    // Two sizes of one face must share a typeface object, so asking for another size does not
    // create the face again.
    EXPECT_EQ (od::mono (10).getTypefacePtr(), od::mono (14).getTypefacePtr());
    EXPECT_NE (od::display (10).getTypefacePtr(), od::grotesk (10, true).getTypefacePtr());
}

TEST (Theme, LatticeValuesStayInRange)
{
    EXPECT_FLOAT_EQ (od::latticeValue (0, 0), -1.0f);
    // A negative seed and the largest int are included because the range must hold at the limits
    // of the seed's type too.
    for (int seed : { -7, 0, 1, 300, 2147483647 })
        for (int k = -50; k < 50; ++k)
        {
            const float v = od::latticeValue (seed, k);
            EXPECT_GE (v, -1.0f);
            EXPECT_LE (v, 1.0f);
        }
    // Equal arguments give exactly equal values, with no tolerance: the noise keeps no state
    // between calls, and the repeatable outlines below depend on that.
    EXPECT_EQ (od::latticeValue (5, 9), od::latticeValue (5, 9));
}

TEST (Theme, WobblyRectKeepsExactCornersAndOnePointPerSegment)
{
    const juce::Rectangle<float> rect (10.0f, 20.0f, 100.0f, 50.0f);
    const auto points = pointsOf (od::wobblyRect (rect, 7, 1.2f, 14.0f));

    // 100 / 14 gives 7 segments on the long edges, 50 / 14 gives 3 on the short ones.
    ASSERT_EQ (points.size(), (size_t) (7 + 3 + 7 + 3));
    // Each edge begins with its own corner and leaves the next corner to the following edge, so
    // the corners sit at 0, 7, 7 + 3 = 10 and 10 + 7 = 17.
    EXPECT_EQ (points[0], rect.getTopLeft());
    EXPECT_EQ (points[7], rect.getTopRight());
    EXPECT_EQ (points[10], rect.getBottomRight());
    EXPECT_EQ (points[17], rect.getBottomLeft());

    EXPECT_EQ (od::wobblyRect (rect, 7, 1.2f, 14.0f).toString(), od::wobblyRect (rect, 7, 1.2f, 14.0f).toString());

    // Another seed moves only the inner points; every point stays within the amplitude of its edge.
    const auto other = pointsOf (od::wobblyRect (rect, 8, 1.2f, 14.0f));
    // Both lists are read with the same index below, so a different length has to stop the test.
    ASSERT_EQ (other.size(), points.size());
    int moved = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const bool corner = i == 0 || i == 7 || i == 10 || i == 17;
        if (corner)
        {
            EXPECT_EQ (other[i], points[i]);
        }
        else if (other[i] != points[i])
        {
            ++moved;
        }
        // The point must lie in a band 1.2 wide on either side of the outline: inside 8.8 to 111.2
        // across and 18.8 to 71.2 down, but not inside 11.2 to 108.8 by 21.2 to 68.8.
        EXPECT_TRUE (rect.expanded (1.2f).contains (other[i]) && ! rect.reduced (1.2f).contains (other[i]));
    }
    // Of 20 points 4 are corners, which leaves 16 that can move. Asking for at least 11 tolerates
    // a few that happen to land on the same spot.
    EXPECT_GT (moved, 10);
}

TEST (Theme, WobblyRectShortEdgesAndZeroAmplitude)
{
    // Edges shorter than three segments get one displaced point at their middle.
    const juce::Rectangle<float> small (0.0f, 0.0f, 30.0f, 20.0f);
    // 30 / 14 gives 2 segments and 20 / 14 gives 1, both under three, so each edge contributes its
    // corner and its middle: 4 x 2 = 8 points.
    const auto points = pointsOf (od::wobblyRect (small, 3, 2.0f, 14.0f));
    ASSERT_EQ (points.size(), (size_t) 8);
    // Only the coordinate along the edge is checked, since the displacement goes across it: x for
    // the top edge here, y for the right edge below.
    EXPECT_FLOAT_EQ (points[1].x, 15.0f);
    EXPECT_FLOAT_EQ (points[3].y, 10.0f);

    // With no amplitude the outline is the plain rectangle with collinear points.
    for (auto p : pointsOf (od::wobblyRect ({ 0.0f, 0.0f, 100.0f, 50.0f }, 3, 0.0f, 14.0f)))
        EXPECT_TRUE (p.x == 0.0f || p.x == 100.0f || p.y == 0.0f || p.y == 50.0f) << p.toString();

    // A collapsed rectangle gives a finite outline (no NaN for the graphics context).
    for (auto p : pointsOf (od::wobblyRect ({ 5.0f, 5.0f, 0.0f, 0.0f }, 3, 1.0f, 14.0f)))
        EXPECT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));
}

namespace
{
juce::Image paintInto (int w, int h, std::function<void (juce::Graphics&)> paint)
{
    // The last argument clears the image to transparent, so in the tests below a pixel's alpha
    // alone tells whether something was painted there.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

}   // namespace

TEST (Theme, DiamondIsARoundedSquareStandingOnItsCorner)
{
    const auto image = paintInto (100, 100, [] (juce::Graphics& g) {
        // Red and blue share no channel, so the red channel alone shows how far the gradient has
        // run.
        od::drawDiamond (g, { 0.0f, 0.0f, 100.0f, 100.0f }, juce::Colours::red, juce::Colours::blue);
    });

    // A square of side 74 turned by 45 degrees with corners of 20 reaches about 44 px from the centre.
    auto filled = [&image] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 128; };
    // Half the diagonal is 37 x 1.414 = 52.3, and rounding by 20 trims 20 x 0.414 = 8.3 from each
    // tip, which leaves 44. The tips therefore end about 6 px from the image's edge: 9 is inside
    // and 3 is outside. The point (15, 15) lies 49.5 from the centre, beyond the flat side at 37.
    EXPECT_TRUE (filled (50, 50));
    for (auto [x, y] : { std::pair { 50, 9 }, { 50, 91 }, { 9, 50 }, { 91, 50 } })
        EXPECT_TRUE (filled (x, y)) << x << "," << y;
    for (auto [x, y] : { std::pair { 50, 3 }, { 50, 97 }, { 3, 50 }, { 97, 50 }, { 15, 15 }, { 85, 85 } })
        EXPECT_FALSE (filled (x, y)) << x << "," << y;

    // The gradient runs from the top-left colour to the bottom-right one.
    EXPECT_GT (image.getPixelAt (20, 50).getRed(), image.getPixelAt (80, 50).getRed());
}

TEST (Theme, DripsAreDeterminedByPositionAndLength)
{
    auto drip = [] (float x, float length) {
        return paintInto (60, 120, [=] (juce::Graphics& g) { od::drawDrip (g, x, length, od::pink); });
    };
    EXPECT_TRUE (gui::sameImages (drip (20.0f, 34.0f), drip (20.0f, 34.0f)));
    EXPECT_FALSE (gui::sameImages (drip (20.0f, 34.0f), drip (21.0f, 34.0f)));

    // It hangs from the line y = 56: nothing above it, paint below it down to about 56 + length.
    const auto image = drip (20.0f, 34.0f);
    // The whole row is scanned, two pixels above the line, so a softened edge at 56 itself does
    // not count as paint above it.
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ (image.getPixelAt (x, 54).getAlpha(), 0) << x;
    EXPECT_GT (image.getPixelAt (22, 57).getAlpha(), 200);
    // This is 29 px below the line and still within the length of 34. The lower threshold allows
    // for a paler pixel near the tip.
    EXPECT_GT (image.getPixelAt (23, 85).getAlpha(), 100);
}

namespace
{
// Every drawing of the theme on one sheet, for a person to look at.
struct ThemeSheet : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff0f070e));
        g.setColour (od::ink (0x38));
        g.strokePath (od::wobblyRect ({ 10.0f, 10.0f, 200.0f, 36.0f }, 11, 1.2f, 14.0f), juce::PathStrokeType (1.0f));
        od::drawDrip (g, 230.0f, 34.0f, od::pink);
        od::drawDrip (g, 280.0f, 22.0f, od::pink);
        od::drawDiamond (g, { 320.0f, 8.0f, 44.0f, 44.0f }, od::lavender, od::gold);
        for (int i = 0; i < 7; ++i)
        {
            // Squares of 14 px every 16 px leave gaps of 2. The first covers 380 to 394, so the
            // snapshot test samples its middle at (387, 17), and the last ends at 490.
            g.setColour (od::PAD_COLOURS[i]);
            g.fillRect (380 + 16 * i, 10, 14, 14);
        }

        // The non-ASCII bytes go through od::utf8 because juce::String's plain char constructor
        // expects ASCII. The space after each escaped character is needed too: a hex escape takes
        // in every hex digit that follows, including a C.
        const juce::String sample = juce::String ("Cmaj7 Bbm7") + od::utf8 (" \xe2\x80\x94 C\xc3\xb8 C\xc2\xb0 \xc2\xb7 0123");
        const std::pair<juce::Font, const char*> lines[] { { od::display (21), "display 21" },
                                                           { od::grotesk (18, true), "grotesk 18 bold" },
                                                           { od::grotesk (18), "grotesk 18" },
                                                           { od::mono (12, true), "mono 12 bold" },
                                                           { od::mono (12), "mono 12" } };
        // The text starts below the longest drip, which ends near 56 + 34 = 90. Five rows of 34
        // put the last one at 246 to 276, inside the sheet's height of 290.
        int y = 110;
        for (auto& [font, label] : lines)
        {
            g.setColour (juce::Colour (0xfff7f3eb));
            g.setFont (font);
            g.drawText (sample, 10, y, 330, 30, juce::Justification::centredLeft, true);
            g.setColour (juce::Colour (0xff8a7a86));
            // Set again for each row, because the sample's font would otherwise be used for its
            // label as well.
            g.setFont (od::mono (9));
            g.drawText (label, 350, y, 140, 30, juce::Justification::centredLeft, true);
            y += 34;
        }
    }
};
}   // namespace

TEST (Theme, SnapshotOfEveryDrawing)
{
    ThemeSheet sheet;
    sheet.setSize (500, 290);
    const auto image = gui::writeSnapshot (sheet, "theme");
    EXPECT_TRUE (gui::snapshotFile ("theme").existsAsFile());
    EXPECT_TRUE (gui::closeColours (image.getPixelAt (387, 17), od::PAD_COLOURS[0]));
    // A spot no drawing reaches: the colour squares and the labels end at x = 490, and the text
    // starts at y = 110. It must show the plain background fill.
    EXPECT_TRUE (gui::closeColours (image.getPixelAt (495, 100), juce::Colour (0xff0f070e)));
}
