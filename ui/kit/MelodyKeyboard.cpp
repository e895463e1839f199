/*
 * Plays notes from mouse presses and glides over a two-octave keyboard, and paints it. noteAt()
 * maps a point to a note, and press() and releaseHeldNote() keep at most one note held, in
 * heldNote and heldNoteQueued. Painting takes its key positions from the same functions as the hit
 * test, and lights the held key along with those in litNotes.
 */
#include "MelodyKeyboard.h"

#include "engine/SonvexAudioProcessor.h"

#include <algorithm>

namespace
{
constexpr int whitePc[7] { 0, 2, 4, 5, 7, 9, 11 };
constexpr int blackPc[5] { 1, 3, 6, 8, 10 };
constexpr int numWhiteKeys = 14;
constexpr float blackKeyDepth = 0.6f;   // of the height

int whiteNote (int key)
{
    // Keys run from 0 to 13. Key 9 is the third white key of the second octave, so it gives
    // lowestNote + 12 + 4. The offsets assume that lowestNote is a C.
    return MelodyKeyboard::lowestNote + 12 * (key / 7) + whitePc[key % 7];
}

int blackNote (int octave, int index)
{
    return MelodyKeyboard::lowestNote + 12 * octave + blackPc[index];
}
}   // namespace

MelodyKeyboard::MelodyKeyboard (SonvexAudioProcessor& processorToPlay)
    : processor (processorToPlay)
{
}

//==================================================================================================
// Geometry

// 14 white keys and 13 gaps of 4 px fill the width.
float MelodyKeyboard::whiteKeyWidth() const
{
    // At 700 px this is (700 - 52) / 14, about 46.3 px. Below 52 px it turns negative: paint()
    // clamps it to zero, and in noteAt() no point can then fall inside a white key.
    return ((float) getWidth() - 4.0f * (numWhiteKeys - 1)) / numWhiteKeys;
}

float MelodyKeyboard::whiteKeyLeft (int key) const
{
    return (float) key * (whiteKeyWidth() + 4.0f);
}

juce::Rectangle<float> MelodyKeyboard::blackRect (int octave, int index) const
{
    static constexpr int after[5] { 0, 1, 3, 4, 5 };   // the white key each black key follows

    const auto w = (float) getWidth();
    const float width = 0.054f * w;
    // The centre is a multiple of a fourteenth of the width, which stays within 2 px of the middle
    // of the gap between the white keys. At 700 px, index 2 in the first octave is centred at 700
    // * 4 / 14 = 200 px.
    const float centreX = w * (float) (after[index] + 1 + 7 * octave) / numWhiteKeys;
    return { centreX - width / 2.0f, 0.0f, width, blackKeyDepth * (float) getHeight() };
}

int MelodyKeyboard::noteAt (juce::Point<float> point) const
{
    // A drag can carry the pointer above the component, and the key tests below check just the
    // lower edge.
    if (point.y < 0.0f)
        return -1;

    // Black keys are tried first because they overlap the white ones.
    for (int octave = 0; octave < 2; ++octave)
        for (int index = 0; index < 5; ++index)
        {
            const auto key = blackRect (octave, index);
            if (key.getX() <= point.x && point.x < key.getRight() && point.y < key.getBottom())
                return blackNote (octave, index);
        }

    const float width = whiteKeyWidth();
    for (int key = 0; key < numWhiteKeys; ++key)
    {
        const float left = whiteKeyLeft (key);
        if (left <= point.x && point.x < left + width && point.y < (float) getHeight())
            return whiteNote (key);
    }
    return -1;
}

//==================================================================================================
// Mouse

void MelodyKeyboard::mouseDown (const juce::MouseEvent& e)
{
    const int note = noteAt (e.position);
    if (note >= 0)
        press (note);
}

void MelodyKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    const int note = noteAt (e.position);
    // Moving within one key does not play it again. This also covers a pointer off the keys with
    // nothing held, where both values are -1.
    if (note == heldNote)
        return;

    // Into a gap or off the keys lets go; onto another key plays it.
    releaseHeldNote();
    if (note >= 0)
        press (note);
}

void MelodyKeyboard::mouseUp (const juce::MouseEvent&)
{
    releaseHeldNote();
}

void MelodyKeyboard::press (int note)
{
    // The key counts as held even when the note-on was not accepted, so it still lights up and a
    // drag on it does not retry. heldNoteQueued records whether a note-off is owed.
    heldNote = note;
    heldNoteQueued = processor.injectNoteOn (note, 0.8f);
}

void MelodyKeyboard::releaseHeldNote()
{
    if (heldNote >= 0 && heldNoteQueued)
        processor.injectNoteOff (heldNote);

    // Resetting both fields makes a second call do nothing, as when the mouse comes up after the
    // drag has already left the keys.
    heldNote = -1;
    heldNoteQueued = false;
}

//==================================================================================================
// Painting

void MelodyKeyboard::paint (juce::Graphics& g)
{
    if (getLocalBounds().isEmpty())
        return;

    const auto h = (float) getHeight();
    // Bit n of the mask stands for pitch class n, counted from C, so note 64 tests bit 4.
    auto inScale = [this] (int note) { return ((scaleMask >> (note % 12)) & 1) != 0; };
    auto active = [this] (int note) { return od::hasNote (litNotes, note) || note == heldNote; };

    // White keys: their top corners lie above the component, so only the bottom ones show.
    const float width = std::max (0.0f, whiteKeyWidth());
    for (int key = 0; key < numWhiteKeys; ++key)
    {
        const int note = whiteNote (key);
        const float x = whiteKeyLeft (key);
        const juce::Rectangle<float> shape (x, -8.0f, width, h + 8.0f);

        if (active (note))
            g.setColour (od::gold);
        else if (inScale (note))
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xfff3f2ff), 0.0f, juce::Colour (0xffcfd0e6), h));
        else
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff33343f), 0.0f, juce::Colour (0xff25262f), h));
        g.fillRoundedRectangle (shape, 7.0f);
        g.setColour (juce::Colour (0x73000000));
        g.drawRoundedRectangle (shape, 7.0f, 1.0f);

        if (inScale (note))
        {
            // The halo and the dot share a centre 10 px above the bottom edge. Unlike the mark on
            // black keys, they stay visible while the key is lit.
            const float dotX = x + width / 2.0f;
            g.setColour (juce::Colour (0x59ef45a0));
            g.fillEllipse (dotX - 5.5f, h - 15.5f, 11.0f, 11.0f);
            g.setColour (od::pink);
            g.fillEllipse (dotX - 3.5f, h - 13.5f, 7.0f, 7.0f);
        }
    }

    // Black keys reach 5 px below their hit zone.
    const float depth = blackKeyDepth * h;
    // Drawn after the white keys so that they lie on top of them.
    for (int octave = 0; octave < 2; ++octave)
        for (int index = 0; index < 5; ++index)
        {
            const int note = blackNote (octave, index);
            const auto hit = blackRect (octave, index);
            // With a height of 100 the hit zone ends at 60 and the drawn key at 65, so a click at
            // 62 plays the white key beneath.
            const juce::Rectangle<float> shape (hit.getX(), -6.0f, hit.getWidth(), depth + 11.0f);

            if (active (note))
                g.setColour (od::gold);
            else if (inScale (note))
                g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff2a2740), 0.0f, juce::Colour (0xff0a0b12), depth));
            else
                g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff15161f), 0.0f, juce::Colour (0xff05060a), depth));
            g.fillRoundedRectangle (shape, 5.0f);
            g.setColour (juce::Colours::black);
            g.drawRoundedRectangle (shape, 5.0f, 1.0f);

            if (inScale (note) && ! active (note))
            {
                g.setColour (od::pink);
                g.fillRect (hit.withHeight (2.0f));
            }
        }
}
