#pragma once

// The interface kit's theme: the embedded fonts, the palette, the quick-scale and chord-type tables
// and the hand-drawn shapes every widget paints with. There is no look-and-feel class: each widget
// paints itself from here.
#include <juce_gui_basics/juce_gui_basics.h>

namespace od
{
//==================================================================================================
// Palette (ARGB)

// Seven accents, indexed by slot, pad, planet degree or preset card modulo 7.
inline const juce::Colour PAD_COLOURS[7] { juce::Colour (0xffef45a0), juce::Colour (0xffe9b94d), juce::Colour (0xffaa77d9),
                                           juce::Colour (0xfff5793a), juce::Colour (0xfff0cd79), juce::Colour (0xfffd6db4),
                                           juce::Colour (0xff8b4ec4) };
inline const juce::Colour pink { 0xffef45a0 };
inline const juce::Colour gold { 0xffe9b94d };
inline const juce::Colour textChip { 0xffcfc4cc };

// The default accent of every accented widget, and the start of the lavender-to-gold gradient.
inline const juce::Colour lavender { 0xffaa77d9 };
// The default accent of the mini pads and the orbit view.
inline const juce::Colour hotPink { 0xffff3d9a };
// Text on the gradients.
inline const juce::Colour darkText { 0xff0a0b11 };
// Section headings and small captions.
inline const juce::Colour headingGrey { 0xff8a7a86 };

// The warm off-white of surfaces and hairlines, at a low alpha byte.
inline juce::Colour ink (juce::uint8 alpha) { return juce::Colour (0xf7f3eb).withAlpha (alpha); }

// A pad colour by any index, negative ones included.
inline juce::Colour padColour (int index) { return PAD_COLOURS[((index % 7) + 7) % 7]; }

//==================================================================================================
// Tables

struct ScaleDef
{
    const char* name;
    const char* mood;
    int scaleIndex;   // a MusicTheory::ScaleType, also the Scale parameter's choice
};

// The seven quick scales of the sidebar and the first-run moods.
// clang-format off
inline constexpr ScaleDef scaleDefs[] {
    { "Major", "Bright", 0 },     { "Minor", "Moody", 1 },     { "Dorian", "Soulful", 4 },
    { "Phrygian", "Dark", 5 },    { "Lydian", "Dreamy", 6 },   { "Mixolydian", "Groovy", 7 },
    { "Harm Minor", "Cinematic", 2 },
};
// clang-format on

struct TypeDef
{
    const char* name;
    int type;    // a MusicTheory::ChordType, the Chord Type parameter's value
    int notes;   // the Chord Notes parameter's value
};

// The four chord-type chips.
inline constexpr TypeDef typeDefs[] {
    { "Triads", 0, 3 }, { "7ths", 0, 4 }, { "Sus4", 2, 3 }, { "Add9", 5, 4 }
};

//==================================================================================================
// Fonts, from the embedded files. Each typeface is parsed once; every call returns a new Font.

juce::Font grotesk (float size, bool bold = false);   // condensed sans, height size x 1.28
juce::Font mono (float size, bool bold = false);      // monospaced, height size x 1.16
juce::Font display (float size);                      // display face, height size x 1.16

//==================================================================================================
// Hand-drawn shapes

// The seeded lattice noise behind every irregular line: a value in [-1, 1] for (seed, k).
float latticeValue (int seed, int k) noexcept;

// The lattice noise at a fractional index u, smoothstep-interpolated between k and k + 1.
float smoothNoise (int seed, float u) noexcept;

// A closed, slightly irregular outline of rect, the same for the same arguments; the corners stay
// exact and a positive offset moves a point inwards.
juce::Path wobblyRect (juce::Rectangle<float> rect, int seed, float amplitude, float segmentLength);

// One paint drip hanging from the line y = 56, fully determined by x and length.
void drawDrip (juce::Graphics& g, float x, float length, juce::Colour colour);

// The logo mark: a rounded square standing on its corner, filled with a diagonal gradient.
void drawDiamond (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colourA, juce::Colour colourB);

// Clips g to a rounded rectangle, unless what g paints lies clear of its corners (an animation
// frame's area), where the clip would take nothing away but time.
void clipToRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize);

// A modal panel's backdrop: the veil over the whole panel, then its card with a 1 px border.
void drawPanelCard (juce::Graphics& g, juce::Rectangle<int> card, juce::Colour veil, juce::Colour border);

//==================================================================================================
// Text

// A string from UTF-8 bytes (the harmony code's chord names, the kit's non-ASCII literals).
inline juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
}   // namespace od
