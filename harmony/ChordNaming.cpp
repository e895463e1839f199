/*
 * Turns note numbers into chord names and roman numerals, and moves finished names to another
 * pitch by editing their text. The work is done on pitch classes 0..11, so octaves matter only for
 * finding the bass. nameChordImpl scores candidate roots against a table of qualities and writes
 * the root, the suffix and, when the lowest note is not the root, a slash bass. transposeChordName
 * takes such text apart again with parsePitch, and both write their pitches through
 * pitchClassName.
 */
#include "Presets.h"

#include <algorithm>

namespace Presets
{
namespace
{
using MusicTheory::pitchClass;

constexpr const char* noChordName = "\xE2\x80\x94";   // "—"
constexpr const char* halfDiminished = "\xC3\xB8";    // "ø"
constexpr const char* diminishedSign = "\xC2\xB0";    // "°"

bool isPitchLetter (char c) noexcept
{
    return c >= 'A' && c <= 'G';
}
}   // namespace

std::string pitchClassName (int pitchClass, bool useFlats)
{
    static constexpr const char* sharps[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    static constexpr const char* flats[12] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

    // The parameter hides the function of the same name, so the call has to be qualified. Reducing
    // here lets callers pass whole note numbers or sums such as root + steps.
    const int pc = MusicTheory::pitchClass (pitchClass);
    return useFlats ? flats[pc] : sharps[pc];
}

bool spellWithFlats (int key, MusicTheory::ScaleType scale) noexcept
{
    // A row without a 4 counts as minor even when it has no third at all, as In Sen { 0, 1, 5, 7,
    // 10 }. E minor gives 4 + 3 = 7 (G), whose bit is clear, so it gets sharps; D minor gives 5
    // (F) and gets flats.
    const MusicTheory::ScaleDef& row = MusicTheory::getScaleDef (scale);
    const bool hasMajorThird = std::find (row.intervals, row.intervals + row.count, 4) != row.intervals + row.count;

    // Minor-sounding scales are spelled as their relative major.
    const int referenceTonic = pitchClass (hasMajorThird ? key : key + 3);

    // C, Db, Eb, F, Ab, Bb
    constexpr int flatTonics = 0x52B;
    return ((flatTonics >> referenceTonic) & 1) != 0;
}

// Reads a letter A..G and at most one accidental, and leaves pos just past them; without a letter
// it returns -1 and pos stays put. The final reduction covers the octave edge: "Cb" is 0 - 1 and
// becomes 11, "B#" is 11 + 1 and becomes 0.
int parsePitch (const std::string& text, size_t& pos)
{
    static constexpr int letterPC[7] = { 9, 11, 0, 2, 4, 5, 7 };   // A..G

    if (pos >= text.size() || ! isPitchLetter (text[pos]))
        return -1;

    int pc = letterPC[text[pos] - 'A'];
    ++pos;

    if (pos < text.size())
    {
        if (text[pos] == '#')
        {
            ++pc;
            ++pos;
        }
        else if (text[pos] == 'b')
        {
            --pc;
            ++pos;
        }
    }

    return pitchClass (pc);
}

// Tries the sounding pitch classes as roots and keeps the best-scoring quality. C E G A with C
// lowest: "6" on C scores 5 * 4 + 3 - 4 = 19 and "m7" on A scores 16, so the name is C6. With
// rootHint 9 only A is tried and the result is Am7/C.
std::string nameChordImpl (const std::vector<int>& notes, int rootHint, bool useFlats)
{
    if (notes.empty())
        return noChordName;

    if (notes.size() == 1)
        return pitchClassName (notes.front(), useFlats);

    struct Quality
    {
        const char* suffix;
        std::vector<int> intervals;
    };

    // Search order matters: on equal scores the earlier quality wins.
    static const std::vector<Quality> qualities {
        { "13", { 0, 4, 7, 10, 14, 9 } },
        { "13", { 0, 4, 10, 2, 9 } },
        { "13sus", { 0, 5, 10, 2, 9 } },
        { "maj9", { 0, 4, 7, 11, 2 } },
        { "m11", { 0, 3, 7, 10, 2, 5 } },
        { "m11", { 0, 3, 7, 10, 5 } },
        { "m9", { 0, 3, 7, 10, 2 } },
        { "9", { 0, 4, 7, 10, 2 } },
        { "maj7#11", { 0, 4, 11, 2, 6 } },
        { "7#9", { 0, 4, 10, 3 } },
        { "7b9", { 0, 4, 10, 1 } },
        { "6/9", { 0, 4, 7, 9, 2 } },
        { "m6/9", { 0, 3, 7, 9, 2 } },
        { "maj9", { 0, 4, 11, 2 } },
        { "m9", { 0, 3, 10, 2 } },
        { "9", { 0, 4, 10, 2 } },
        { "maj7", { 0, 4, 7, 11 } },
        { "m(maj7)", { 0, 3, 7, 11 } },
        { "m7", { 0, 3, 7, 10 } },
        { "7", { 0, 4, 7, 10 } },
        { "7#5", { 0, 4, 8, 10 } },
        { "m7b5", { 0, 3, 6, 10 } },
        { "dim7", { 0, 3, 6, 9 } },
        { "m6", { 0, 3, 7, 9 } },
        { "6", { 0, 4, 7, 9 } },
        { "7sus4", { 0, 5, 7, 10 } },
        { "add9", { 0, 4, 7, 2 } },
        { "m(add9)", { 0, 3, 7, 2 } },
        { "", { 0, 4, 7 } },
        { "m", { 0, 3, 7 } },
        { "dim", { 0, 3, 6 } },
        { "aug", { 0, 4, 8 } },
        { "sus2", { 0, 2, 7 } },
        { "sus4", { 0, 5, 7 } },
        { "5", { 0, 7 } },
    };

    std::vector<int> sorted (notes);
    std::sort (sorted.begin(), sorted.end());

    // The lowest note, not the first one given, decides the bass and with it the slash.
    const int bass = pitchClass (sorted.front());

    // Distinct pitch classes from the bass upward.
    std::vector<int> pitchClasses;
    for (int note : sorted)
    {
        const int pc = pitchClass (note);
        if (std::find (pitchClasses.begin(), pitchClasses.end(), pc) == pitchClasses.end())
            pitchClasses.push_back (pc);
    }

    const int distinctCount = (int) pitchClasses.size();

    const char* bestSuffix = "";
    int bestRoot = bass;
    int bestScore = -1;

    for (int root : pitchClasses)
    {
        if (rootHint >= 0 && root != rootHint)
            continue;

        unsigned present = 0;   // bit i: the interval i above the root is sounding
        for (int pc : pitchClasses)
            present |= 1u << pitchClass (pc - root);

        for (const auto& quality : qualities)
        {
            unsigned wanted = 0;
            for (int interval : quality.intervals)
                wanted |= 1u << pitchClass (interval);

            // Every tone of the quality must sound, while extra notes are allowed and simply go
            // unnamed.
            if ((wanted & ~present) != 0)
                continue;

            int covered = 0;
            for (int i = 0; i < 12; ++i)
                covered += (wanted >> i) & 1;

            // Explaining one more note (5) outweighs having the root in the bass (3).
            const int score = 5 * covered + (root == bass ? 3 : 0) - distinctCount;

            // Strictly greater, so a tie keeps the candidate found first: the root met earlier
            // going up from the bass, then the earlier table row.
            if (score > bestScore)
            {
                bestSuffix = quality.suffix;
                bestRoot = root;
                bestScore = score;
            }
        }
    }

    // A hint that is not among the sounding pitch classes, or that fits no quality, is dropped and
    // all roots are searched. The retry passes -1, so it cannot recurse again.
    if (rootHint >= 0 && bestScore < 0)
        return nameChordImpl (notes, -1, useFlats);

    // When nothing fits, this is the bare bass: C and C# with C lowest give "C".
    std::string name = pitchClassName (bestRoot, useFlats) + bestSuffix;

    if (bestRoot != bass)
        name += "/" + pitchClassName (bass, useFlats);

    return name;
}

std::string romanNumeral (int root, int key, const std::vector<int>& notes)
{
    static constexpr const char* prefix[12] = { "", "b", "", "b", "", "", "#", "", "b", "", "b", "" };
    static constexpr const char* numeral[12] = { "I", "II", "II", "III", "III", "IV", "IV", "V", "VI", "VI", "VII", "VII" };
    static constexpr const char* lower[12] = { "i", "ii", "ii", "iii", "iii", "iv", "iv", "v", "vi", "vi", "vii", "vii" };

    if (root < 0 || notes.empty())
        return {};

    bool present[12] = {};
    for (int note : notes)
        present[pitchClass (note - root)] = true;

    // B D F A with root 11 in key 0: degree 11, a minor third, a 6 without a 7, and a 10 give
    // viiø7.
    const int degree = pitchClass (root - key);
    // A major third beside the minor one, as in 7#9, keeps the numeral in upper case.
    const bool minor = present[3] && ! present[4];

    std::string label = std::string (prefix[degree]) + (minor ? lower[degree] : numeral[degree]);

    if (minor && present[6] && ! present[7])
    {
        if (present[10])
            label += std::string (halfDiminished) + "7";
        else if (present[9])
            label += std::string (diminishedSign) + "7";
        else
            label += diminishedSign;
    }
    else if (present[8] && present[4] && ! present[7])
    {
        label += "+";
        if (present[10])
            label += "7";
    }
    else
    {
        if (present[11])
            label += "maj7";
        else if (present[10])
            label += "7";

        // Without a third the suspension follows any seventh already added: G C D F in the key of
        // C is V7sus4.
        if (! present[3] && ! present[4])
        {
            if (present[5])
                label += "sus4";
            else if (present[2])
                label += "sus2";
            else if (present[7])
                label += "5";
        }
    }

    return label;
}

std::string transposeChordName (const std::string& name, int shift, bool useFlats)
{
    // This also passes through the dash that nameChordImpl returns for no notes.
    if (name.empty() || ! isPitchLetter (name.front()))
        return name;

    // Reduced first so that any shift, however large, cannot overflow.
    const int steps = pitchClass (shift);

    size_t pos = 0;
    const int root = parsePitch (name, pos);
    const std::string suffix = name.substr (pos);
    const std::string newRoot = pitchClassName (root + steps, useFlats);

    // A slash can also belong to the suffix. C6/9 moved up 2: '9' is no pitch letter, so bass is
    // -1 and the result is D6/9. Am7/G moved up 3 with flats: both pitches move, giving Cm7/Bb.
    const size_t slash = suffix.find ('/');
    if (slash != std::string::npos)
    {
        size_t bassPos = slash + 1;
        const int bass = parsePitch (suffix, bassPos);

        // Only a slash bass that ends the name moves; anything else after the slash is kept as text.
        if (bass >= 0 && bassPos == suffix.size())
            return newRoot + suffix.substr (0, slash) + "/" + pitchClassName (bass + steps, useFlats);
    }

    return newRoot + suffix;
}
}   // namespace Presets
