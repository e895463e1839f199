#include "MusicTheory.h"

namespace MusicTheory
{
namespace
{
constexpr bool isValidScale (ScaleType scale) noexcept
{
    return scale >= 0 && scale < NUM_SCALES;
}

constexpr int clampInt (int value, int low, int high) noexcept
{
    return value < low ? low : (value > high ? high : value);
}

// How the notes above a chord root are found: in the parent scale, in the scale's own row when the
// root is not a tone of the parent, or by the whole-tone stepping.
struct Stacking
{
    const ScaleDef& own;
    const ScaleDef& parent;
    int degree;
    int root;
    int parentDegree;   // index of root in the parent, -1 when the root is outside it
    bool wholeTone;

    bool rootOutsideParent() const noexcept { return ! wholeTone && parentDegree < 0; }

    // The note i scale steps above the root (2: third, 4: fifth, 6: seventh, 8: ninth ...).
    int scaleStep (int i) const noexcept
    {
        if (wholeTone)
            return root + (i / 7) * 12 + wholeToneStep (i % 7);

        if (parentDegree >= 0)
            return rowStep (parent, parentDegree + i);

        return rowStep (own, degree + i);
    }
};

int writeSteps (const Stacking& s, const int* steps, int count, int* out) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = s.scaleStep (steps[i]);

    return count;
}

int writeStackedThirds (const Stacking& s, int count, int* out) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = s.scaleStep (2 * i);

    return count;
}

// Root, second or fourth, fifth; then sevenths, ninths and upward extensions whose pitch classes are
// not yet in the chord.
int writeSus (const Stacking& s, int suspension, int requested, int count, int* out) noexcept
{
    int written = 0;
    out[written++] = s.root;
    out[written++] = s.root + suspension;
    out[written++] = s.root + 7;

    if (requested < 4)
        return written;

    for (int step = 6; step <= 32 && written < count; step += 2)
    {
        const int candidate = s.scaleStep (step);
        bool repeatsPitchClass = false;

        for (int i = 0; i < written; ++i)
            if (out[i] % 12 == candidate % 12)
                repeatsPitchClass = true;

        if (! repeatsPitchClass)
            out[written++] = candidate;
    }

    return written;
}

// Root plus a fixed stack of semitones, first `count` entries.
int writeFixedStack (int root, const int (&stack)[MAX_CHORD_INTERVALS], int count, int* out) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = root + stack[i];

    return count;
}
}   // namespace

const ScaleDef& getScaleDef (ScaleType scale) noexcept
{
    static constexpr ScaleDef defs[NUM_SCALES] = {
        { 7, { 0, 2, 4, 5, 7, 9, 11, 0 } },    //  0 Major
        { 7, { 0, 2, 3, 5, 7, 8, 10, 0 } },    //  1 Natural minor
        { 7, { 0, 2, 3, 5, 7, 8, 11, 0 } },    //  2 Harmonic minor
        { 7, { 0, 2, 3, 5, 7, 9, 11, 0 } },    //  3 Melodic minor
        { 7, { 0, 2, 3, 5, 7, 9, 10, 0 } },    //  4 Dorian
        { 7, { 0, 1, 3, 5, 7, 8, 10, 0 } },    //  5 Phrygian
        { 7, { 0, 2, 4, 6, 7, 9, 11, 0 } },    //  6 Lydian
        { 7, { 0, 2, 4, 5, 7, 9, 10, 0 } },    //  7 Mixolydian
        { 7, { 0, 1, 3, 5, 6, 8, 10, 0 } },    //  8 Locrian
        { 7, { 0, 1, 4, 5, 7, 8, 10, 0 } },    //  9 Phrygian dominant
        { 7, { 0, 2, 3, 6, 7, 8, 11, 0 } },    // 10 Hungarian minor
        { 8, { 0, 2, 4, 5, 7, 9, 10, 11 } },   // 11 Bebop dominant
        { 7, { 0, 1, 4, 5, 7, 8, 11, 0 } },    // 12 Double harmonic
        { 7, { 0, 1, 4, 6, 8, 10, 11, 0 } },   // 13 Enigmatic
        { 7, { 0, 2, 4, 6, 7, 9, 10, 0 } },    // 14 Lydian dominant
        { 7, { 0, 1, 3, 4, 6, 8, 10, 0 } },    // 15 Altered
        { 7, { 0, 1, 3, 5, 7, 8, 11, 0 } },    // 16 Neapolitan minor
        { 7, { 0, 1, 3, 5, 7, 9, 11, 0 } },    // 17 Neapolitan major
        { 7, { 0, 1, 4, 5, 6, 8, 11, 0 } },    // 18 Persian
        { 5, { 0, 2, 4, 7, 9, 0, 0, 0 } },     // 19 Major pentatonic
        { 5, { 0, 3, 5, 7, 10, 0, 0, 0 } },    // 20 Minor pentatonic
        { 6, { 0, 3, 5, 6, 7, 10, 0, 0 } },    // 21 Blues
        { 6, { 0, 2, 4, 6, 8, 10, 0, 0 } },    // 22 Whole tone
        { 5, { 0, 2, 3, 7, 8, 0, 0, 0 } },     // 23 Hirajoshi
        { 5, { 0, 1, 5, 7, 10, 0, 0, 0 } },    // 24 In Sen
        { 6, { 0, 3, 5, 6, 7, 10, 0, 0 } },    // 25 Minor blues
        { 6, { 0, 2, 3, 4, 7, 9, 0, 0 } },     // 26 Major blues
    };

    return defs[isValidScale (scale) ? scale : 0];
}

ScaleType chordScaleParent (ScaleType scale) noexcept
{
    // Pentatonic, blues, Japanese and bebop scales borrow their chords from a seven-note scale.
    // clang-format off
    static constexpr ScaleType parents[NUM_SCALES] = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
        7,                                  // 11 Bebop dominant: Mixolydian
        12, 13, 14, 15, 16, 17, 18,
        0,                                  // 19 Major pentatonic: Major
        1,                                  // 20 Minor pentatonic: Natural minor
        1,                                  // 21 Blues: Natural minor
        22,
        1,                                  // 23 Hirajoshi: Natural minor
        5,                                  // 24 In Sen: Phrygian
        1,                                  // 25 Minor blues: Natural minor
        0,                                  // 26 Major blues: Major
    };
    // clang-format on

    return parents[isValidScale (scale) ? scale : 0];
}

int wholeToneStep (int i) noexcept
{
    // Six whole tones stacked as seven steps: the last step repeats the minor seventh.
    static constexpr int table[7] = { 0, 2, 4, 6, 8, 10, 10 };
    return table[((i % 7) + 7) % 7];
}

const char* getScaleName (ScaleType scale) noexcept
{
    static constexpr const char* names[NUM_SCALES] = {
        "Pop / Bright (Major)",
        "Sad Pop (Natural Minor)",
        "Dark Jazz (Harmonic Minor)",
        "Jazz / Smooth (Melodic Minor)",
        "R&B / Neo-Soul (Dorian)",
        "Metal / Dark (Phrygian)",
        "Gospel / Uplifting (Lydian)",
        "Funk / Dominant (Mixolydian)",
        "Grunge / Doom (Locrian)",
        "Latin / Flamenco (Phrygian Dom)",
        "Exotic / Gypsy (Hungarian Min)",
        "Bebop / Swing (Bebop Dom)",
        "Arabic / Byzantine (Dbl Harmonic)",
        "Mysterious / Film (Enigmatic)",
        "Fusion / Prog (Lydian Dom)",
        "Tension / Outside (Altered)",
        "Classical Dark (Neapolitan Min)",
        "Cinematic (Neapolitan Maj)",
        "Persian / Eastern",
        "Happy / Bright (Penta Maj)",
        "Lo-Fi / Chill (Penta Min)",
        "Blues / Gritty",
        "Dreamy / Floaty (Whole Tone)",
        "Japanese / Zen (Hirajoshi)",
        "Japanese / Dark (In Sen)",
        "Deep Blues / Moody (Min Blues)",
        "Gospel Blues (Maj Blues)",
    };

    return names[isValidScale (scale) ? scale : 0];
}

const char* getChordTypeName (ChordType type) noexcept
{
    static constexpr const char* names[NUM_CHORD_TYPES] = {
        "Stacked 3rds",
        "Sus2",
        "Sus4",
        "Power (5th)",
        "Quartal (4ths)",
        "Add9",
        "Add11",
        "6th",
        "Diminished",
        "Augmented",
    };

    return names[type >= 0 && type < NUM_CHORD_TYPES ? type : 0];
}

int buildChordIntervals (ScaleType scale, int degree, ChordType type, int noteCount, int* out) noexcept
{
    const ScaleDef& own = getScaleDef (scale);

    if (degree < 0 || degree >= own.count)
        return 0;

    const ScaleDef& parent = getScaleDef (chordScaleParent (scale));
    const int root = own.intervals[degree];
    const Stacking stacking { own, parent, degree, root, indexOfInterval (parent, root),
                              scale == WHOLE_TONE_SCALE };

    const int k = clampInt (noteCount, 2, MAX_CHORD_INTERVALS);
    // Add9, Add11 and 6th always keep their four core notes.
    const int extendedCount = noteCount < 5 ? 4 : (noteCount < MAX_CHORD_INTERVALS ? noteCount : MAX_CHORD_INTERVALS);

    // A root outside the parent (a chromatic passing tone) has no diatonic thirds above it: those
    // chord types fall back to a diminished seventh with extensions.
    static constexpr int diminishedStack[MAX_CHORD_INTERVALS] = { 0, 3, 6, 9, 14, 17, 20, 23, 26, 29 };

    switch (type)
    {
        case 0:   // Stacked 3rds
            if (stacking.rootOutsideParent())
                return writeFixedStack (root, diminishedStack, k, out);
            return writeStackedThirds (stacking, k, out);

        case 1:   // Sus2
            return writeSus (stacking, 2, noteCount, k, out);

        case 2:   // Sus4
            return writeSus (stacking, 5, noteCount, k, out);

        case 3:   // Power (5th)
        {
            static constexpr int power[MAX_CHORD_INTERVALS] = { 0, 7, 12, 19, 24, 31, 36, 43, 48, 55 };
            return writeFixedStack (root, power, k, out);
        }

        case 4:   // Quartal (4ths): three steps of the scale's own row per note
            for (int m = 0; m < k; ++m)
                out[m] = rowStep (own, degree + 3 * m);
            return k;

        case 5:   // Add9
        case 6:   // Add11
        case 7:   // 6th
        {
            if (stacking.rootOutsideParent())
                return writeFixedStack (root, diminishedStack, k, out);

            static constexpr int add9[MAX_CHORD_INTERVALS] = { 0, 2, 4, 8, 10, 12, 14, 16, 18, 20 };
            static constexpr int add11[MAX_CHORD_INTERVALS] = { 0, 2, 4, 10, 12, 14, 16, 18, 20, 22 };
            static constexpr int sixth[MAX_CHORD_INTERVALS] = { 0, 2, 4, 5, 8, 10, 12, 14, 16, 18 };
            const int* steps = type == 5 ? add9 : (type == 6 ? add11 : sixth);
            return writeSteps (stacking, steps, extendedCount, out);
        }

        case 8:   // Diminished: minor thirds
            for (int m = 0; m < k; ++m)
                out[m] = root + 3 * m;
            return k;

        case 9:   // Augmented: major thirds
            for (int m = 0; m < k; ++m)
                out[m] = root + 4 * m;
            return k;

        default:
            return writeStackedThirds (stacking, k, out);
    }
}
}   // namespace MusicTheory
