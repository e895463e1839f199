// The melody keyboard: its keys and gaps, the notes a press, a drag and a release send to the
// engine, and how it marks the scale and the sounding notes.
#include "support/EngineHarness.h"
#include "support/GuiTestSupport.h"
#include "ui/kit/MelodyKeyboard.h"

#include <gtest/gtest.h>

namespace
{
struct KeyboardFixture : ::testing::Test
{
    KeyboardFixture()
    {
        keyboard.setSize (584, 100);              // white keys 38 px wide, black keys 60 px deep
        harness.setParam (ParamIDs::snapOn, 0);   // melody keys play exactly their note
    }

    // Runs one block and returns what the engine sent in it.
    std::vector<TimedEvent> playBlock()
    {
        harness.clearOutput();
        harness.runBlock();
        return harness.output;
    }

    EngineHarness harness;
    MelodyKeyboard keyboard { harness.processor };
};

// (note-on?, note) of each event, all on channel 1.
using Events = std::vector<std::pair<bool, int>>;
constexpr bool on = true, off = false;

Events sentNotes (const std::vector<TimedEvent>& events)
{
    Events result;
    for (const auto& e : events)
    {
        EXPECT_EQ (e.channel(), 1);
        result.emplace_back (e.isNoteOn(), e.note());
    }
    return result;
}
}   // namespace

TEST_F (KeyboardFixture, NoteAtFindsKeysAndGaps)
{
    // clang-format off
    const struct
    {
        float x, y;
        int note;
    } cases[] {
        { 0.0f, 70.0f, 60 },   { 37.9f, 70.0f, 60 },  { 38.0f, 70.0f, -1 },  { 41.9f, 70.0f, -1 },  // C4, the gap
        { 42.0f, 70.0f, 62 },  { 546.0f, 70.0f, 83 }, { 583.9f, 70.0f, 83 }, { 584.0f, 70.0f, -1 }, // D4, B5
        { -0.1f, 70.0f, -1 },  { 30.0f, 99.9f, 60 },  { 30.0f, 100.0f, -1 }, { 30.0f, -0.1f, -1 },
        { 30.0f, 5.0f, 61 },   { 30.0f, 0.0f, 61 },   { 30.0f, 59.9f, 61 },  { 30.0f, 60.1f, 60 },   // C#4 over C4
        { 25.9f, 5.0f, 60 },   { 26.0f, 5.0f, 61 },   { 57.4f, 5.0f, 61 },   { 57.5f, 5.0f, 62 },
        { 40.0f, 5.0f, 61 },   // the black key covers the gap beneath it
        { 83.4f, 5.0f, 63 },   { 166.9f, 5.0f, 66 },  { 208.6f, 5.0f, 68 },  { 250.3f, 5.0f, 70 },
        { 333.7f, 5.0f, 73 },  { 375.4f, 5.0f, 75 },  { 458.9f, 5.0f, 78 },  { 500.6f, 5.0f, 80 },
        { 542.3f, 5.0f, 82 },  { 542.3f, 70.0f, -1 }, { 520.0f, 70.0f, 81 },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ (keyboard.noteAt ({ c.x, c.y }), c.note) << c.x << "," << c.y;

    const auto first = keyboard.blackRect (0, 0);
    EXPECT_NEAR (first.getX(), 584.0f / 14.0f - 0.027f * 584.0f, 1.0e-3f);
    EXPECT_NEAR (first.getWidth(), 0.054f * 584.0f, 1.0e-3f);
    EXPECT_EQ (first.getY(), 0.0f);
    EXPECT_FLOAT_EQ (first.getHeight(), 60.0f);
    EXPECT_NEAR (keyboard.blackRect (1, 4).getCentreX(), 584.0f * 13.0f / 14.0f, 1.0e-3f);
}

TEST_F (KeyboardFixture, PressDragAndReleasePlayMelodyNotesOnChannelOne)
{
    gui::mouseDown (keyboard, { 10.0f, 80.0f });   // C4
    EXPECT_EQ (keyboard.heldNote, 60);
    gui::mouseDrag (keyboard, { 10.0f, 80.0f }, { 20.0f, 80.0f });   // still C4: nothing new
    gui::mouseDrag (keyboard, { 10.0f, 80.0f }, { 50.0f, 80.0f });   // D4
    EXPECT_EQ (keyboard.heldNote, 62);

    const auto first = playBlock();
    EXPECT_EQ (sentNotes (first), (Events { { on, 60 }, { off, 60 }, { on, 62 } }));
    EXPECT_EQ (first.front().velocity(), 101);   // screen notes play at 0.8
    EXPECT_EQ (harness.soundingNotes(), (std::map<std::pair<int, int>, int> { { { 1, 62 }, 1 } }));

    gui::mouseUp (keyboard, { 10.0f, 80.0f }, { 50.0f, 80.0f });
    EXPECT_EQ (keyboard.heldNote, -1);
    EXPECT_EQ (sentNotes (playBlock()), (Events { { off, 62 } }));
    EXPECT_TRUE (harness.soundingNotes().empty());
}

TEST_F (KeyboardFixture, DraggingIntoAGapOrOffTheKeysLetsGo)
{
    gui::mouseDown (keyboard, { 10.0f, 80.0f });                     // C4
    gui::mouseDrag (keyboard, { 10.0f, 80.0f }, { 40.0f, 80.0f });   // the gap after C4
    EXPECT_EQ (keyboard.heldNote, -1);
    gui::mouseDrag (keyboard, { 10.0f, 80.0f }, { 90.0f, 80.0f });   // E4
    gui::mouseDrag (keyboard, { 10.0f, 80.0f }, { 90.0f, -5.0f });   // above the keyboard
    EXPECT_EQ (keyboard.heldNote, -1);
    gui::mouseUp (keyboard, { 10.0f, 80.0f }, { 90.0f, -5.0f });

    EXPECT_EQ (sentNotes (playBlock()), (Events { { on, 60 }, { off, 60 }, { on, 64 }, { off, 64 } }));

    // A press in a gap plays nothing and its release sends nothing.
    gui::click (keyboard, { 39.0f, 80.0f });
    EXPECT_TRUE (playBlock().empty());
}

// A key takes the road of a MIDI keyboard's key: in Live Scale, D major, with snap and harmony
// on, F4 snaps down to E4 and brings the scale's third above it.
TEST_F (KeyboardFixture, KeysPlayThroughTheEnginesMelody)
{
    harness.setParam (ParamIDs::mode, MODE_LIVE_SCALE);
    harness.setParam (ParamIDs::key, 2);
    harness.setParam (ParamIDs::snapOn, 1);
    harness.setParam (ParamIDs::harmonize, 1);

    gui::mouseDown (keyboard, { 140.0f, 80.0f });
    EXPECT_EQ (keyboard.heldNote, 65);
    EXPECT_EQ (sentNotes (playBlock()), (Events { { on, 64 }, { on, 67 } }));

    gui::mouseUp (keyboard, { 140.0f, 80.0f }, { 140.0f, 80.0f });
    EXPECT_EQ (sentNotes (playBlock()), (Events { { off, 64 }, { off, 67 } }));
}

// The window lets go of a key still held when it closes.
TEST_F (KeyboardFixture, ReleasingAHeldNoteSendsItsNoteOffOnce)
{
    gui::mouseDown (keyboard, { 90.0f, 80.0f });   // E4
    harness.runBlock();

    keyboard.releaseHeldNote();
    EXPECT_EQ (keyboard.heldNote, -1);
    keyboard.releaseHeldNote();
    gui::mouseUp (keyboard, { 90.0f, 80.0f }, { 90.0f, 80.0f });

    EXPECT_EQ (sentNotes (playBlock()), (Events { { off, 64 } }));
    EXPECT_TRUE (harness.soundingNotes().empty());
}

// A note-on refused for a nearly full queue gets no note-off: the note-off would release the same
// note that another source (here the host's keyboard on channel 1) still holds.
TEST_F (KeyboardFixture, ARefusedNoteOnGetsNoNoteOff)
{
    harness.noteOn (0, 60);
    harness.runBlock();
    ASSERT_EQ (harness.soundingNotes().count ({ 1, 60 }), 1u);

    // 481 entries the engine ignores leave 31 of 512 free: too few for a note-on, room for note-offs.
    for (int i = 0; i < 481; ++i)
        ASSERT_TRUE (harness.processor.injectDirectNoteOff (200));

    gui::mouseDown (keyboard, { 10.0f, 80.0f });
    EXPECT_EQ (keyboard.heldNote, 60);   // held all the same: the key shows pressed
    gui::mouseUp (keyboard, { 10.0f, 80.0f }, { 10.0f, 80.0f });
    EXPECT_EQ (keyboard.heldNote, -1);

    harness.runBlock();
    EXPECT_TRUE (harness.noteOffs().empty());
    EXPECT_EQ (harness.soundingNotes().count ({ 1, 60 }), 1u);

    // Drained, the queue takes the keyboard's notes again.
    gui::click (keyboard, { 90.0f, 80.0f });
    EXPECT_EQ (sentNotes (playBlock()), (Events { { on, 64 }, { off, 64 } }));
}

//==================================================================================================
// Painting

namespace
{
constexpr uint16_t cMajor = 0x0AB5;
constexpr uint16_t dMajor = 0x0AD6;   // D E F# G A B C#: C and F out, C# and F# in

// The editor's keyboard: 646 x 192.
struct PaintedKeyboard : KeyboardFixture
{
    PaintedKeyboard() { keyboard.setSize (646, 192); }

    static constexpr float whiteWidth = (646.0f - 52.0f) / 14.0f;
    static int whiteCentre (int key) { return (int) ((float) key * (whiteWidth + 4.0f) + whiteWidth / 2.0f); }
    int blackCentre (int octave, int index) const { return (int) keyboard.blackRect (octave, index).getCentreX(); }

    static juce::Colour whiteBody (const juce::Image& image, int key) { return image.getPixelAt (whiteCentre (key), 130); }
    static juce::Colour dot (const juce::Image& image, int key) { return image.getPixelAt (whiteCentre (key), 182); }
    juce::Colour blackBody (const juce::Image& image, int octave, int index) const
    {
        return image.getPixelAt (blackCentre (octave, index), 60);
    }
    juce::Colour blackTop (const juce::Image& image, int octave, int index) const
    {
        return image.getPixelAt (blackCentre (octave, index), 1);
    }
};

bool isGold (juce::Colour c) { return gui::closeColours (c, od::gold); }
bool isPink (juce::Colour c) { return gui::closeColours (c, od::pink, 6); }
bool isLightKey (juce::Colour c) { return c.getBlue() > 200 && c.getRed() > 190 && ! isGold (c); }
bool isDarkKey (juce::Colour c) { return c.getRed() < 0x40 && c.getGreen() < 0x40 && c.getBlue() < 0x48; }
}   // namespace

TEST_F (PaintedKeyboard, CMajorDotsEveryWhiteKeyAndNoBlackKey)
{
    keyboard.scaleMask = cMajor;
    const auto image = gui::writeSnapshot (keyboard, "keyboard-cmajor");

    for (int key = 0; key < 14; ++key)
    {
        EXPECT_TRUE (isPink (dot (image, key))) << key;
        EXPECT_TRUE (isLightKey (whiteBody (image, key))) << key;
    }
    for (int octave = 0; octave < 2; ++octave)
        for (int index = 0; index < 5; ++index)
        {
            EXPECT_TRUE (gui::closeColours (blackTop (image, octave, index), juce::Colour (0xff15161f), 4)) << octave << index;
            EXPECT_TRUE (isDarkKey (blackBody (image, octave, index)));
        }

    EXPECT_EQ (image.getPixelAt (whiteCentre (0) + 23, 130).getAlpha(), 0);   // the gap between C4 and D4
}

TEST_F (PaintedKeyboard, OutOfScaleWhiteKeysAreDarkAndInScaleBlackKeysWearAPinkTop)
{
    keyboard.scaleMask = dMajor;
    const auto image = gui::writeSnapshot (keyboard, "keyboard-dmajor");

    for (int key = 0; key < 14; ++key)
    {
        const bool inScale = key % 7 != 0 && key % 7 != 3;   // not C, not F
        EXPECT_EQ (isLightKey (whiteBody (image, key)), inScale) << key;
        EXPECT_EQ (isDarkKey (whiteBody (image, key)), ! inScale) << key;
        EXPECT_EQ (isPink (dot (image, key)), inScale) << key;
    }
    for (int octave = 0; octave < 2; ++octave)
        for (int index = 0; index < 5; ++index)
        {
            const bool inScale = index == 0 || index == 2;   // C#, F#
            EXPECT_EQ (isPink (blackTop (image, octave, index)), inScale) << octave << index;
        }
}

TEST_F (PaintedKeyboard, LitAndHeldNotesTurnGold)
{
    keyboard.scaleMask = cMajor;
    keyboard.litNotes = { 0, uint64_t (1) << (64 - 64) | uint64_t (1) << (73 - 64) };   // E4, C#5
    gui::mouseDown (keyboard, { (float) whiteCentre (4), 130.0f });                     // G4, held by the mouse
    ASSERT_EQ (keyboard.heldNote, 67);
    const auto image = gui::writeSnapshot (keyboard, "keyboard-lit-held");

    for (int key = 0; key < 14; ++key)
    {
        const bool lit = key == 2 || key == 4;   // E4, G4
        EXPECT_EQ (isGold (whiteBody (image, key)), lit) << key;
        EXPECT_TRUE (isPink (dot (image, key))) << key;   // the scale dot stays on a gold key
    }
    for (int octave = 0; octave < 2; ++octave)
        for (int index = 0; index < 5; ++index)
        {
            const bool lit = octave == 1 && index == 0;   // C#5
            EXPECT_EQ (isGold (blackBody (image, octave, index)), lit) << octave << index;
        }

    gui::mouseUp (keyboard, { 0.0f, 0.0f }, { 0.0f, 0.0f });
}

TEST_F (PaintedKeyboard, TinySizesPaintWithoutAssertions)
{
    keyboard.litNotes = { ~uint64_t (0), ~uint64_t (0) };
    for (auto [w, h] : { std::pair { 0, 192 }, { 1, 1 }, { 30, 192 }, { 52, 10 }, { 646, 0 }, { 646, 1 } })
        gui::paintAtSize (keyboard, w, h);
}
