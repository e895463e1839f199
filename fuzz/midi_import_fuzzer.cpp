// Any bytes, as a MIDI file dropped on the plug-in: the import must neither crash nor leak, and what
// it returns must keep its promise of at most seven chords of two or more distinct notes, ascending.
#include "FuzzSupport.h"
#include "harmony/MidiIO.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = FuzzSupport::writeScratchFile ("input.mid", data, size);
    const auto chords = MidiIO::importChordsFromFile (file);

    FuzzSupport::require (chords.size() <= (size_t) Presets::NUM_SLOTS, "at most seven chords");

    for (const auto& chord : chords)
    {
        FuzzSupport::require (chord.notes.size() >= 2, "two notes or more in a chord");
        for (size_t i = 0; i < chord.notes.size(); ++i)
        {
            FuzzSupport::require (chord.notes[i] >= 0 && chord.notes[i] <= 127, "MIDI note numbers");
            FuzzSupport::require (i == 0 || chord.notes[i - 1] < chord.notes[i], "distinct notes, ascending");
        }
    }

    return 0;
}
