// Note input: Live Scale chords, the Chord Presets key map, the melody and its harmony, strum and
// spread timing, the held-chord and melody limits, and what a chord's release may silence.
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using Access = EngineTestAccess;
using Params = SonvexAudioProcessor::LiveChordParams;

namespace
{
// Indices as the engine's scale parameter takes them. Every expected note below depends on them,
// so renumbering the engine's scales breaks these tables rather than the logic they check.
constexpr int majorScale = 0;
constexpr int naturalMinor = 1;
constexpr int pentaMajor = 19;

// Wraps the engine's array interface in a vector so results can be compared whole, in the order
// they were written. The buffer holds 16 notes, so maxOut must not exceed 16. The degree and root
// come back through the references.
std::vector<int> liveChord (int note, const Params& p, int& degree, int& root, int maxOut = 16)
{
    int out[16] {};
    const int n = SonvexAudioProcessor::buildLiveChord (note, p, out, maxOut, degree, root);
    return { out, out + n };
}

// Fills every field the chord builder is tested with. Scale is the last argument, so a case that
// needs another scale must also spell out inversion and voicing.
Params params (int key, int chordNotes, int chordOctave, int inversion = 0, int voicing = 0, int scale = majorScale)
{
    Params p;
    p.key = key;
    p.scale = scale;
    p.chordType = 0;   // stacked thirds
    p.chordNotes = chordNotes;
    p.inversion = inversion;
    p.voicing = voicing;
    p.chordOctave = chordOctave;
    return p;
}

// Note-ons at or after `from`, in output order.
std::vector<TimedEvent> noteOnsFrom (const EngineHarness& h, int64_t from) { return between (h.noteOns(), from); }
std::vector<TimedEvent> noteOffsFrom (const EngineHarness& h, int64_t from) { return between (h.noteOffs(), from); }

// When each chord note starts: already sent, or waiting in the strum queue. (time, note, velocity)
struct PlannedStart
{
    // Absolute sample on the harness's running clock, not an offset within a block, so sent and
    // queued notes can be compared directly.
    int64_t time;
    int note;
    int velocity;
};

// Joins the note-ons already sent with those still queued, so a test need not run until the strum
// ends. The result is sorted by pitch, not time: index i is chord note i for a chord that rises in
// pitch, even when jitter swaps the start times.
std::vector<PlannedStart> plannedStarts (EngineHarness& h, int64_t from)
{
    std::vector<PlannedStart> starts;
    for (const auto& e : noteOnsFrom (h, from))
        starts.push_back ({ e.time, e.note(), e.velocity() });
    for (const auto& e : Access::strumQueue (h.processor))
        starts.push_back ({ e.time, e.note, e.velocity });
    std::sort (starts.begin(), starts.end(), [] (const auto& a, const auto& b) { return a.note < b.note; });
    return starts;
}

// Live Scale with triads, the base for most tests below. In this mode the tests use keys below 60
// to trigger chords and keys from 60 up as melody.
struct LiveHarness : EngineHarness
{
    LiveHarness()
    {
        setParam ("mode", MODE_LIVE_SCALE);
        setParam ("chordNotes", 3);
    }
};
}   // namespace

//==================================================================================================
// Pure helpers

TEST (NearestScaleTone, TiesGoDownExceptUpToTheTonic)
{
    struct Case
    {
        int note, key, scale, expected;
    };
    // The distance decides first, then the tie rule. In C minor, 71 lies one step from both 70 and
    // 72, and the tonic 72 wins. In C pentatonic, 71 is two from 69 and one from 72, so no tie
    // arises. Note -1 must wrap to pitch class 11, the B of C major, and therefore stays put.
    const Case cases[] = {
        { 60, 0, majorScale, 60 },
        { 61, 0, majorScale, 60 },   // C#: tie C / D goes down
        { 63, 0, majorScale, 62 },
        { 66, 0, majorScale, 65 },     // F#: tie F / G goes down
        { 61, 2, majorScale, 61 },     // C# is the seventh of D major
        { 60, 2, majorScale, 59 },     // C in D major: tie B / C# goes down
        { 71, 0, naturalMinor, 72 },   // between Bb and the tonic: up to the tonic
        { 71, 0, pentaMajor, 72 },
        { 66, 0, pentaMajor, 67 },   // nearest, not lowest
        { 63, 0, pentaMajor, 62 },
        { 5, 7, majorScale, 4 },   // F in G major: tie E / F# goes down
        { -1, 0, majorScale, -1 },
        { 48, 0, 99, 48 },   // an unknown scale reads as major
        { 49, 0, 99, 48 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Access::nearestScaleTone (c.note, c.key, c.scale), c.expected)
            << "note " << c.note << " key " << c.key << " scale " << c.scale;
}

// Checks the three results together: the notes, the zero-based degree counted from the key, and
// the root. The root includes the octave shift but not the inversion: inversion 1 on 48 gives 52
// 55 60, yet the root is still 48.
TEST (LiveChord, BuildsTheChordOfTheNearestDegree)
{
    struct Case
    {
        const char* what;
        int note;
        Params p;
        std::vector<int> notes;
        int degree, root;
    };

    // Each inversion step lifts the lowest note an octave and stops one short of the note count,
    // so 5 on a triad acts as 2. Voicing comes afterwards: open lifts the second note, spread the
    // third. Inversion 1 turns 48 52 55 into 52 55 60, then open lifts 55 to 67, giving 52 67 60.
    // The output is not sorted again, so the order in these lists matters.
    const Case cases[] = {
        { "D, chord octave 1", 50, params (0, 3, 1), { 62, 65, 69 }, 1, 62 },
        { "D, chord octave 0", 50, params (0, 3, 0), { 50, 53, 57 }, 1, 50 },
        { "C# snaps down to C", 49, params (0, 3, 1), { 60, 64, 67 }, 0, 60 },
        { "four notes", 48, params (0, 4, 0), { 48, 52, 55, 59 }, 0, 48 },
        { "B, diminished", 59, params (0, 3, 0), { 59, 62, 65 }, 6, 59 },
        { "inversion 1", 48, params (0, 3, 0, 1), { 52, 55, 60 }, 0, 48 },
        { "inversion 2", 48, params (0, 3, 0, 2), { 55, 60, 64 }, 0, 48 },
        { "inversion 5 on a triad raises two", 48, params (0, 3, 0, 5), { 55, 60, 64 }, 0, 48 },
        { "inversion 3 on four notes", 48, params (0, 4, 0, 3), { 59, 60, 64, 67 }, 0, 48 },
        { "open voicing, unsorted", 48, params (0, 3, 0, 0, 1), { 48, 64, 55 }, 0, 48 },
        { "spread voicing", 48, params (0, 3, 0, 0, 2), { 48, 52, 67 }, 0, 48 },
        { "inversion then open", 48, params (0, 3, 0, 1, 1), { 52, 67, 60 }, 0, 48 },
        { "key D: D is the tonic", 50, params (2, 3, 0), { 50, 54, 57 }, 0, 50 },
        { "key G: D is the fifth", 50, params (7, 3, 0), { 50, 54, 57 }, 4, 50 },
        { "key F: C is the fifth", 48, params (5, 3, 0), { 48, 52, 55 }, 4, 48 },
        { "key B: C ties down to B", 48, params (11, 3, 0), { 47, 51, 54 }, 0, 47 },
        { "key A minor: C is the third", 48, params (9, 3, 0, 0, 0, naturalMinor), { 48, 52, 55 }, 2, 48 },
        { "chord octave -1", 55, params (0, 3, -1), { 43, 47, 50 }, 4, 43 },
    };

    for (const auto& c : cases)
    {
        // A value no case expects, so a builder that forgets to set the degree or root fails
        // instead of passing on a leftover.
        int degree = -9, root = -9;
        EXPECT_EQ (liveChord (c.note, c.p, degree, root), c.notes) << c.what;
        EXPECT_EQ (degree, c.degree) << c.what;
        EXPECT_EQ (root, c.root) << c.what;
    }
}

TEST (LiveChord, KeepsOnlyMidiNotesAndAtMostMaxOut)
{
    int degree = -9, root = -9;

    // Every note below 0: the degree is still known, but nothing plays.
    EXPECT_TRUE (liveChord (0, params (0, 3, -4), degree, root).empty());
    // 0 shifted down four octaves gives -48 -44 -41, all dropped. The degree comes from the key
    // pressed, so losing the notes does not lose it.
    EXPECT_EQ (degree, 0);

    // Only the notes up to 127 are kept: 120 124 127 | 131.
    EXPECT_EQ (liveChord (48, params (0, 4, 6), degree, root), (std::vector<int> { 120, 124, 127 }));

    // With room for two notes, the chord 48 52 55 59 is cut after its first two. The limit also
    // protects the caller's buffer.
    EXPECT_EQ (liveChord (48, params (0, 4, 0), degree, root, 2), (std::vector<int> { 48, 52 }));

    // A trigger below the MIDI range has no degree at all, unlike the chord above whose notes
    // merely fell out of range. Both outputs must be overwritten with -1, since they still hold
    // the previous call's results.
    EXPECT_TRUE (liveChord (-1, params (0, 3, 1), degree, root).empty());
    EXPECT_EQ (degree, -1);
    EXPECT_EQ (root, -1);
}

//==================================================================================================
// Live Scale keys

TEST (LiveScaleKeys, PlayTheDegreeChordAndLightItsSlot)
{
    struct Case
    {
        int key, chordOctave, trigger;
        std::vector<int> notes;
        int slot;
    };
    // The slot is the degree counted from zero. In D major, 57 is A, the fifth degree, so slot 4
    // lights and A C# E plays as 57 61 64.
    const Case cases[] = {
        { 0, 1, 50, { 62, 65, 69 }, 1 },
        { 0, 0, 50, { 50, 53, 57 }, 1 },
        { 0, 1, 49, { 60, 64, 67 }, 0 },
        { 2, 0, 57, { 57, 61, 64 }, 4 },
    };

    for (const auto& c : cases)
    {
        // A new engine for each case, so no held chord or parameter carries over from the one
        // before.
        LiveHarness h;
        h.setParam ("key", (float) c.key);
        h.setParam ("chordOctave", (float) c.chordOctave);
        h.noteOn (100, c.trigger, 90);
        h.runBlock();

        // Note-ons are compared unsorted, so the chord's own order is part of the check. The
        // note-offs further down are sorted first because their order does not matter here.
        EXPECT_EQ (notesOf (h.noteOns()), c.notes) << "trigger " << c.trigger;
        for (const auto& e : h.noteOns())
            EXPECT_EQ (e.velocity(), 90);
        EXPECT_EQ (h.processor.lastSlotIndex.load(), c.slot);
        // Must stop the test on failure, because the next line reads the first entry.
        ASSERT_EQ (Access::heldChords (h.processor).size(), 1);
        EXPECT_EQ (Access::heldChords (h.processor)[0].slot, c.slot);

        h.noteOff (600, c.trigger);
        h.runBlock();
        EXPECT_EQ (sorted (notesOf (h.noteOffs())), sorted (c.notes));
        EXPECT_TRUE (h.soundingNotes().empty());
        EXPECT_EQ (Access::heldChords (h.processor).size(), 0);
    }
}

//==================================================================================================
// Chord Presets keys

namespace
{
// Seven slots for the seven white keys from 48 to 59. Slot 4, on key 55, is left empty on purpose,
// and slot 6, on key 59, sits near 127 so that transposing pushes notes out of range.
struct PresetsHarness : EngineHarness
{
    PresetsHarness()
    {
        setParam ("mode", MODE_CHORD_PRESETS);
        // clang-format off
        std::vector<Presets::Chord> chords = {
            { "C", { 60, 64, 67 } },     { "Dm", { 62, 65, 69 } }, { "Em", { 64, 67, 71 } },
            { "F", { 65, 69, 72 } },     { "", {} },               { "Am", { 57, 60, 64 } },
            { "Hi", { 120, 125, 127 } },
        };
        // clang-format on
        processor.setSlots (chords.data(), (int) chords.size(), "Test", false);
    }
};
}   // namespace

// Covers the shift from a stored chord to the sounding one: the key moves it by at most six
// semitones up or five down, and chord octave 1 leaves it where it was stored.
TEST (ChordPresetKeys, WhiteKeysPlayTheSlotsMovedByKeyAndOctave)
{
    struct Case
    {
        int key, chordOctave, trigger;
        std::vector<int> notes;
    };
    // Slot 2 is 64 67 71. Key 2 adds 2 for 66 69 73, while key 7 subtracts 5 instead of adding 7,
    // for 59 62 66. Chord octave -4 lies five octaves below the neutral 1, so 60 is subtracted,
    // leaving 4 7 11.
    const Case cases[] = {
        { 0, 1, 48, { 60, 64, 67 } },
        { 0, 1, 52, { 64, 67, 71 } },
        { 2, 1, 52, { 66, 69, 73 } },   // keys up to F# move up
        { 7, 1, 52, { 59, 62, 66 } },   // keys from G move down
        { 0, 2, 52, { 76, 79, 83 } },
        { 0, -4, 52, { 4, 7, 11 } },
        { 0, 1, 57, { 57, 60, 64 } },
        { 6, 1, 59, { 126 } },   // 126 131 133: only the MIDI note sounds
    };

    for (const auto& c : cases)
    {
        PresetsHarness h;
        h.setParam ("key", (float) c.key);
        h.setParam ("chordOctave", (float) c.chordOctave);
        h.noteOn (10, c.trigger);
        h.runBlock();
        EXPECT_EQ (notesOf (h.noteOns()), c.notes) << "key " << c.key << " trigger " << c.trigger;

        h.noteOff (600, c.trigger);
        h.runBlock();
        EXPECT_EQ (sorted (notesOf (h.noteOffs())), sorted (c.notes));
    }
}

// An empty slot must not be recorded as a held chord, so its release finds nothing to match and
// goes out as a note-off for the key itself. It must not become the last slot either, hence -1 and
// not 4.
TEST (ChordPresetKeys, EmptySlotPlaysNothingAndItsReleaseIsAPlainNoteOff)
{
    PresetsHarness h;
    h.noteOn (10, 55);   // slot 4 is empty
    h.noteOff (300, 55);
    h.runBlock();

    EXPECT_TRUE (h.noteOns().empty());
    ASSERT_EQ (h.noteOffs().size(), 1u);
    EXPECT_EQ (h.noteOffs()[0].note(), 55);
    EXPECT_EQ (h.processor.lastSlotIndex.load(), -1);
}

// Key 49 steps back and key 51 steps forward. The steps add up until someone takes the request: -1
// + 1 + 1 leaves 1, so quick presses within one block are not lost.
TEST (ChordPresetKeys, SharpKeysStepThePresetSilently)
{
    PresetsHarness h;
    h.noteOn (10, 49);
    h.noteOn (20, 51);
    h.noteOn (30, 51);
    h.runBlock();
    EXPECT_EQ (h.processor.presetStepRequest.load(), 1);

    h.noteOff (600, 49);
    h.noteOff (610, 51);
    h.noteOff (620, 51);
    h.runBlock();

    // The releases must be swallowed along with the presses. The melody list has to end empty too,
    // since a leftover entry would use up one of its 64 places.
    EXPECT_TRUE (h.output.empty());
    EXPECT_EQ (Access::melodyEntries (h.processor).size(), 0);
}

TEST (ChordPresetKeys, ReplayKeysPlayTheLastChordOrNothing)
{
    PresetsHarness h;

    // No chord yet: silent, and the release sends nothing either.
    h.noteOn (10, 54);
    h.noteOff (20, 54);
    h.runBlock();
    EXPECT_TRUE (h.output.empty());

    // Slot 1, the D minor chord, becomes the one to replay. The times lie in the second block,
    // because the first has already moved the clock to 512.
    h.noteOn (600, 50);
    h.noteOff (700, 50);
    h.runBlock();
    h.clearOutput();

    // All three keys must behave alike. The output is not cleared between passes, so each pass
    // looks only at note-ons from its own start.
    for (int trigger : { 54, 56, 58 })
    {
        const auto from = h.now();
        h.noteOn (from + 10, trigger);
        h.runBlock();
        EXPECT_EQ (notesOf (noteOnsFrom (h, from)), (std::vector<int> { 62, 65, 69 })) << trigger;
        // A replayed chord belongs to no slot, so its held record carries -1, while the last slot
        // index keeps pointing at the chord that was copied.
        EXPECT_EQ (Access::heldChords (h.processor).back().slot, -1);
        EXPECT_EQ (h.processor.lastSlotIndex.load(), 1);

        h.noteOff (h.now() + 10, trigger);
        h.runBlock();
        EXPECT_TRUE (h.soundingNotes().empty());
    }
}

// Velocity 77 and channel 3 differ from the harness defaults, so a key that was rebuilt instead of
// passed on would show.
TEST (ChordPresetKeys, KeysBelowTheSlotsPassThrough)
{
    PresetsHarness h;
    h.noteOn (10, 47, 77, 3);
    h.noteOff (300, 47, 3);
    h.runBlock();

    ASSERT_EQ (h.output.size(), 2u);
    EXPECT_TRUE (h.output[0].isNoteOn());
    EXPECT_EQ (h.output[0].note(), 47);
    EXPECT_EQ (h.output[0].velocity(), 77);
    EXPECT_EQ (h.output[0].channel(), 3);
    EXPECT_TRUE (h.output[1].isNoteOff());
    EXPECT_EQ (Access::heldChords (h.processor).size(), 0);
}

//==================================================================================================
// Melody

TEST (Melody, SnapModes)
{
    struct Case
    {
        const char* what;
        bool snapOn;
        int smartScale;
        int key;            // the key parameter
        int chordTrigger;   // -1: no chord held
        int chordNotes;
        int melodyKey;
        int expected;
    };

    constexpr int scaleSnap = 0, chordTones = 1, none = -1;
    // Scale snap measures distance first and lets a held chord settle ties. In D major, F (65)
    // lies between E (64) and F# (66): the triad D F# A picks 66, but the five-note chord D F# A
    // C# E holds both, so the lower wins again. Chord-tone snap ignores the scale: with C E G
    // held, D is two from C and two from E, and goes down to 60.
    const Case cases[] = {
        { "snap off", false, scaleSnap, 2, none, 3, 65, 65 },
        { "snap off ignores chord tones", false, chordTones, 0, 48, 3, 65, 65 },
        { "scale snap: a scale tone stays", true, scaleSnap, 0, 48, 3, 65, 65 },
        { "scale snap in D: F ties down to E", true, scaleSnap, 2, none, 3, 65, 64 },
        { "scale snap: the chord tone F# wins the tie", true, scaleSnap, 2, 50, 3, 65, 66 },
        { "scale snap: both chord tones, the lower stays", true, scaleSnap, 2, 50, 5, 65, 64 },
        { "scale snap: the chord tone C# wins the tie", true, scaleSnap, 2, 57, 3, 72, 73 },
        { "scale snap: B is a chord tone and first", true, scaleSnap, 2, 59, 3, 72, 71 },
        { "chord tones: F becomes E", true, chordTones, 0, 48, 3, 65, 64 },
        { "chord tones: D becomes C, below first", true, chordTones, 0, 48, 3, 62, 60 },
        { "chord tones: A becomes G", true, chordTones, 0, 48, 3, 69, 67 },
        { "chord tones: B becomes C above", true, chordTones, 0, 48, 3, 71, 72 },
        { "chord tones: a chord tone stays", true, chordTones, 0, 48, 3, 64, 64 },
        { "chord tones, no chord: the scale", true, chordTones, 2, none, 3, 65, 64 },
    };

    for (const auto& c : cases)
    {
        // The chord gets a block of its own before the melody key, so its tones are in place when
        // the melody note is snapped.
        LiveHarness h;
        h.setParam ("snapOn", c.snapOn ? 1.0f : 0.0f);
        h.setParam ("smartScale", (float) c.smartScale);
        h.setParam ("key", (float) c.key);
        h.setParam ("chordNotes", (float) c.chordNotes);
        if (c.chordTrigger >= 0)
            h.noteOn (0, c.chordTrigger);
        h.runBlock();

        // Marks the end of the chord's block, so the chord's own note-ons do not count as melody.
        const auto from = h.now();
        h.noteOn (from + 5, c.melodyKey);
        h.runBlock();
        const auto ons = noteOnsFrom (h, from);
        ASSERT_EQ (ons.size(), 1u) << c.what;
        EXPECT_EQ (ons[0].note(), c.expected) << c.what;
    }
}

// The harmony counts two scale steps from the snapped note, not from the key pressed, so its
// interval depends on the scale.
TEST (Melody, HarmonyIsTheScaleToneTwoStepsAbove)
{
    struct Case
    {
        int key, scale, melodyKey, out, harmony;
    };
    // In C pentatonic, the steps above A (69) are C and D, so the harmony is 74, a fourth rather
    // than a third. F (65) first snaps to E (64), then G and A follow, giving 69. From 127 the
    // second step is 131, so the melody note must sound alone instead of with a clamped harmony.
    const Case cases[] = {
        { 0, majorScale, 64, 64, 67 },
        { 0, majorScale, 71, 71, 74 },
        { 0, majorScale, 127, 127, -1 },   // its third, 131, is out of range
        { 0, majorScale, 60, 60, 64 },
        { 9, naturalMinor, 72, 72, 76 },   // C in A minor: E
        { 0, pentaMajor, 69, 69, 74 },     // A in C pentatonic: D above the octave
        { 0, pentaMajor, 65, 64, 69 },     // F snaps to E first
    };

    for (const auto& c : cases)
    {
        LiveHarness h;
        h.setParam ("key", (float) c.key);
        h.setParam ("scale", (float) c.scale);
        h.setParam ("harmonize", 1);
        h.noteOn (10, c.melodyKey, 80);
        h.runBlock();

        std::vector<int> expected { c.out };
        if (c.harmony >= 0)
            expected.push_back (c.harmony);
        EXPECT_EQ (notesOf (h.noteOns()), expected) << "melody key " << c.melodyKey;
        for (const auto& e : h.noteOns())
            EXPECT_EQ (e.velocity(), 80);

        // One key release must end both notes, so the harmony has to be remembered with the key
        // rather than worked out again.
        h.noteOff (600, c.melodyKey);
        h.runBlock();
        EXPECT_TRUE (h.soundingNotes().empty()) << "melody key " << c.melodyKey;
    }
}

TEST (Melody, NoteOctaveMovesAndClampsTheMelodyNote)
{
    struct Case
    {
        int noteOctave, key, expected;
    };
    // 64 + 12 = 76 and 64 - 24 = 40. 120 + 24 = 144 is past the MIDI range and is held at 127
    // instead of being dropped, unlike chord and harmony notes.
    const Case cases[] = { { 1, 64, 76 }, { -2, 64, 40 }, { 2, 120, 127 } };

    for (const auto& c : cases)
    {
        LiveHarness h;
        h.setParam ("noteOctave", (float) c.noteOctave);
        h.noteOn (10, c.key);
        h.runBlock();
        ASSERT_EQ (h.noteOns().size(), 1u);
        EXPECT_EQ (h.noteOns()[0].note(), c.expected);
    }
}

// With no chord held, 61 makes no sound, and its release must not leak a note-off either. The
// entry must be gone afterwards, or silent keys would fill the melody list.
TEST (Melody, BlackKeyWithoutAChordIsSilentBothWays)
{
    LiveHarness h;
    h.noteOn (10, 61);
    h.noteOff (200, 61);
    h.runBlock();
    EXPECT_TRUE (h.output.empty());
    EXPECT_EQ (Access::melodyEntries (h.processor).size(), 0);
}

// The chord tones follow the most recently pressed chord still held. They are replaced, not
// merged, and releasing the newest chord must restore the older one's set instead of clearing it.
TEST (ChordTones, ReleasingTheSecondChordBringsBackTheFirst)
{
    LiveHarness h;
    h.setParam ("smartScale", 1);
    h.noteOn (0, 48);    // C E G
    h.noteOn (10, 50);   // D F A
    h.runBlock();

    // One bit per pitch class, bit 0 being C, so the octave the chord plays in makes no
    // difference.
    constexpr uint16_t ceg = (1 << 0) | (1 << 4) | (1 << 7);
    constexpr uint16_t dfa = (1 << 2) | (1 << 5) | (1 << 9);
    EXPECT_EQ (Access::chordToneMask (h.processor), dfa);

    h.noteOff (h.now() + 10, 50);
    h.runBlock();
    EXPECT_EQ (Access::chordToneMask (h.processor), ceg);

    const auto from = h.now();
    // Tests the restored set through the sound as well: F would stay at 65 if D F A were still in
    // force, but with C E G it goes to 64.
    h.noteOn (from + 5, 65);   // F: a chord tone of D F A, but not of C E G
    h.runBlock();
    ASSERT_EQ (noteOnsFrom (h, from).size(), 1u);
    EXPECT_EQ (noteOnsFrom (h, from)[0].note(), 64);

    h.noteOff (h.now() + 10, 48);
    h.runBlock();
    EXPECT_EQ (Access::chordToneMask (h.processor), 0);
}

//==================================================================================================
// Strum and spread

TEST (Strum, LaterNotesFollowAtTheStrumDelayAcrossBlocks)
{
    LiveHarness h;
    h.setParam ("chordNotes", 4);
    h.setParam ("strumRate", 0.5f);
    // At least one sample, so later notes still come after the first even if the computed delay is
    // zero.
    const int d = std::max (1, Access::strumNoteDelaySamples (h.processor));

    // Struck near the end of the second block: the queue times count from the engine's clock.
    const int64_t struck = 512 + 500;
    h.noteOn (struck, 48, 100);
    h.runBlock();
    h.runBlock();

    const auto starts = plannedStarts (h, 0);
    const std::vector<int> notes { 60, 64, 67, 71 };
    ASSERT_EQ (starts.size(), notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (starts[i].note, notes[i]);
        EXPECT_EQ (starts[i].time, struck + (int64_t) i * d) << "note " << i;
        EXPECT_EQ (starts[i].velocity, 100);
    }
}

// The release must do two things: end the notes that have sounded and remove the rest from the
// queue. A note left in the queue would start after the key is up and hang.
TEST (Strum, ReleaseMidStrumSendsOffsOnlyForSoundedNotes)
{
    LiveHarness h;
    h.setParam ("chordNotes", 4);
    h.setParam ("strumRate", 1.0f);
    const int d = std::max (1, Access::strumNoteDelaySamples (h.processor));

    const int64_t struck = 100;
    // Halfway between the second and third notes. With a delay of 100 the notes fall due at 100,
    // 200, 300 and 400, and the release at 250 leaves only 60 and 64 sounded.
    const int64_t released = struck + d + d / 2;
    h.noteOn (struck, 48);
    h.noteOff (released, 48);
    // Runs well past the last note's due time, so a note wrongly left in the queue would have
    // played by then.
    h.runUntil (released + 4 * d + 2048);

    // Notes 60 64 67 71 fall due at struck + i * d: only those due before the release sound.
    std::vector<int> due;
    const int notes[] = { 60, 64, 67, 71 };
    for (int i = 0; i < 4; ++i)
        if (struck + i * d < released)
            due.push_back (notes[i]);

    EXPECT_EQ (sorted (notesOf (h.noteOns())), due);
    EXPECT_EQ (sorted (notesOf (h.noteOffs())), due);
    for (const auto& e : h.noteOffs())
        EXPECT_EQ (e.time, released);
    EXPECT_TRUE (h.soundingNotes().empty());
    EXPECT_EQ (Access::strumQueue (h.processor).size(), 0);
}

TEST (Strum, HumanizeJittersTimesAndVelocitiesWithinBounds)
{
    // The jitter is random, so one chord could stay within bounds by luck. Repeating it makes a
    // wrong range more likely to show.
    for (int round = 0; round < 20; ++round)
    {
        LiveHarness h;
        h.setParam ("chordNotes", 4);
        h.setParam ("strumRate", 0.5f);
        h.setParam ("humanize", 1.0f);
        const int d = std::max (1, Access::strumNoteDelaySamples (h.processor));
        // 15 ms either way, which is 720 samples at 48 kHz.
        const int jitter = (int) (0.015 * h.sampleRate);

        const int64_t struck = 300;
        h.noteOn (struck, 48, 100);
        h.runBlock();

        const auto starts = plannedStarts (h, 0);
        ASSERT_EQ (starts.size(), 4u);
        EXPECT_EQ (starts[0].time, struck);
        for (int i = 0; i < 4; ++i)
        {
            // The first note is exact, as checked above. Later notes may move both ways but must
            // start at least one sample after the strike, so the lower bound is 1 when the jitter
            // exceeds the strum delay. Velocity may differ from the played 100 by up to 18.
            EXPECT_GE (starts[(size_t) i].time, struck + std::max (i == 0 ? 0 : 1, i * d - jitter));
            EXPECT_LE (starts[(size_t) i].time, struck + std::max (i == 0 ? 0 : 1, i * d + jitter));
            EXPECT_GE (starts[(size_t) i].velocity, 82);
            EXPECT_LE (starts[(size_t) i].velocity, 118);
        }
    }
}

TEST (Spread, HumanizeDelaysLaterNotesByUpToTwelveMilliseconds)
{
    // The bounds below would also pass if no note were ever delayed. Over 20 rounds there are 60
    // later notes, and at least one must start late.
    bool sawDelay = false;
    for (int round = 0; round < 20; ++round)
    {
        LiveHarness h;
        h.setParam ("chordNotes", 4);
        h.setParam ("humanize", 1.0f);

        const int64_t struck = 200;
        h.noteOn (struck, 48, 100);
        h.runBlock();

        const auto starts = plannedStarts (h, 0);
        ASSERT_EQ (starts.size(), 4u);
        EXPECT_EQ (starts[0].time, struck);   // the first note is never delayed
        for (const auto& s : starts)
        {
            EXPECT_GE (s.time, struck);
            // 12 ms is 576 samples at 48 kHz, and the limit itself is excluded. Without a strum,
            // notes are delayed but not placed early.
            EXPECT_LT (s.time, struck + (int64_t) (0.012 * h.sampleRate));
            EXPECT_GE (s.velocity, 82);
            EXPECT_LE (s.velocity, 118);
            sawDelay = sawDelay || s.time > struck;
        }
    }
    EXPECT_TRUE (sawDelay);
}

// Below the threshold humanize leaves both timing and velocity untouched, so the notes go straight
// out and nothing passes through the queue.
TEST (Spread, WithoutHumanizeTheWholeChordStartsAtOnce)
{
    LiveHarness h;
    h.setParam ("humanize", 0.04f);   // at most 0.05: no spread
    h.noteOn (200, 48, 100);
    h.runBlock();

    ASSERT_EQ (h.noteOns().size(), 3u);
    for (const auto& e : h.noteOns())
    {
        EXPECT_EQ (e.time, 200);
        EXPECT_EQ (e.velocity(), 100);
    }
    EXPECT_EQ (Access::strumQueue (h.processor).size(), 0);
}

//==================================================================================================
// Limits

TEST (Limits, ThirtyThreeHeldChordsPlayOnlyThirtyTwo)
{
    LiveHarness h;
    // Keys 20 to 51 make exactly 32 chords. Neighbouring keys may snap to the same degree, yet
    // each press takes a place of its own.
    for (int key = 20; key < 52; ++key)
        h.noteOn (key, key);
    h.runBlock();
    ASSERT_EQ (Access::heldChords (h.processor).size(), 32);
    h.clearOutput();

    // Key 40 is already held on channel 1, and this press comes on channel 2. Its release must not
    // be matched by key number alone, or it would end the channel 1 chord and the count would fall
    // to 31.
    h.noteOn (h.now() + 10, 40, 100, 2);
    h.noteOff (h.now() + 20, 40, 2);
    h.runBlock();

    // Not played, not recorded: the release is a plain note-off for the key itself.
    EXPECT_TRUE (h.noteOns().empty());
    ASSERT_EQ (h.noteOffs().size(), 1u);
    EXPECT_EQ (h.noteOffs()[0].channel(), 2);
    EXPECT_EQ (h.noteOffs()[0].note(), 40);
    EXPECT_EQ (Access::heldChords (h.processor).size(), 32);
}

TEST (Limits, SixtyFiveMelodyKeysKeepOnlySixtyFour)
{
    EngineHarness h;   // Chord Presets: the preset keys still act when the list is full
    // Keys 60 to 123 fill all 64 places. The black keys among them count too, so a key takes a
    // place whether or not it sounds.
    for (int key = 60; key < 124; ++key)
        h.noteOn (key, key);
    h.runBlock();
    ASSERT_EQ (Access::melodyEntries (h.processor).size(), 64);
    h.clearOutput();

    h.noteOn (h.now() + 10, 124);
    // Key 49 still steps the preset, but there is no room to record it. That is why its release
    // below comes out as a plain note-off, while in the sharp-key test it was swallowed.
    h.noteOn (h.now() + 10, 49);
    h.runBlock();
    EXPECT_TRUE (h.noteOns().empty());
    EXPECT_EQ (h.processor.presetStepRequest.load(), -1);
    EXPECT_EQ (Access::melodyEntries (h.processor).size(), 64);

    h.noteOff (h.now() + 10, 124);
    h.noteOff (h.now() + 20, 49);
    h.runBlock();
    EXPECT_EQ (notesOf (h.noteOffs()), (std::vector<int> { 124, 49 }));
}

//==================================================================================================
// Releases

// A chord whose arpeggio or sequence was taken over by a later chord started no notes of its
// own: its release must not cut a note another voice holds (here the melody's E).
TEST (Release, ChordTakenOverByAnotherLeavesOtherVoicesAlone)
{
    // Both voices follow the same rule: a chord handed to the arpeggiator or sequencer starts no
    // notes directly, so its release has none of its own to end.
    for (const char* voice : { "arpOn", "seqOn" })
    {
        LiveHarness h;
        h.setParam ("chordNotes", 4);   // key 48: C E G B = 60 64 67 71
        h.setParam (voice, 1);

        h.noteOn (10, 48);
        h.noteOn (20, 50);
        h.noteOn (30, 64);
        h.runBlock();

        const auto& held = Access::heldChords (h.processor);
        ASSERT_EQ (held.size(), 2) << voice;
        // This flag tells the release whether to send note-offs for the chord's notes. Were it
        // true for the first chord, releasing key 48 would take a hold off 64 that belongs to the
        // melody.
        EXPECT_FALSE (held[0].soundsOwnNotes) << voice;
        EXPECT_FALSE (held[1].soundsOwnNotes) << voice;

        const auto releasedAt = h.now() + 10;
        h.noteOff (releasedAt, 48);
        h.runBlock();

        // The chord that took over is D F A C, or 62 65 69 72, and contains no 64. A note-off for
        // 64 here could therefore only come from the release of key 48.
        for (const auto& e : noteOffsFrom (h, releasedAt))
            EXPECT_NE (e.note(), 64) << voice;
        EXPECT_EQ (h.soundingNotes().count ({ 1, 64 }), 1u) << voice;

        h.noteOff (h.now() + 10, 50);
        h.noteOff (h.now() + 20, 64);
        // Extra blocks leave time for a note the arpeggio or sequence was still playing to end.
        h.runBlocks (4);
        EXPECT_TRUE (h.soundingNotes().empty()) << voice;
    }
}

// A key pressed twice (a keyboard key and its pad), first as a plain chord and then, with the
// arpeggiator or sequencer switched on, as an arpeggio or sequence: the first release silences the
// plain chord and leaves the second running, the second release stops it.
TEST (Release, KeyHoldingAPlainChordAndAnArpeggioReleasesEach)
{
    for (const char* voice : { "arpOn", "seqOn" })
    {
        LiveHarness h;
        h.setParam ("seqPattern", 7);   // a note on every step
        h.noteOn (10, 50);              // D F A
        h.runBlock();
        // Switched on between the two presses, so the same key holds two records of different
        // kinds. The second press comes in through the processor's own injection call, as a pad
        // would.
        h.setParam (voice, 1);
        h.processor.injectNoteOn (50, 0.8f);
        h.runBlock();

        h.noteOff (h.now() + 10, 50);
        h.runBlock();
        EXPECT_TRUE (Access::arp (h.processor).running || Access::seq (h.processor).active) << voice;
        // Index 0 is MIDI channel 1. A count of 2 would mean the plain chord's hold survived the
        // first release. Zero is also fine, as the arpeggio or sequence need not be on that note
        // at this moment.
        for (const int note : { 62, 65, 69 })   // only the arpeggio or sequence holds them now
            EXPECT_LE (Access::noteRefCount (h.processor)[0][note], 1) << voice << " " << note;

        h.processor.injectNoteOff (50);
        h.runBlocks (20);
        EXPECT_TRUE (h.soundingNotes().empty()) << voice;
        EXPECT_FALSE (Access::arp (h.processor).running || Access::seq (h.processor).active) << voice;
    }
}

// Note 64 is held twice, by the chord and by the melody. Releasing the chord ends 60 and 67 but
// takes just one hold off 64, so exactly one note is left sounding.
TEST (Release, ChordSharingANoteWithTheMelodyKeepsTheMelodySounding)
{
    LiveHarness h;
    h.noteOn (10, 48);   // C E G
    h.noteOn (20, 64);   // melody E
    h.noteOff (30, 48);
    h.runBlock();

    EXPECT_EQ (h.soundingNotes().count ({ 1, 64 }), 1u);
    EXPECT_EQ (h.soundingNotes().size(), 1u);
}
