#include "FuzzSupport.h"
#include "support/EngineTestAccess.h"
#include "support/TemporaryHome.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
// Created before the first input: presets and exports of the code under test land in it, and so do
// the scratch files. Removed when the run ends normally; a crashed run leaves it to the temp folder.
TemporaryHome& scratch()
{
    static TemporaryHome home;
    return home;
}
}   // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    scratch();
    return 0;
}

namespace FuzzSupport
{
void require (bool promise, const char* what)
{
    if (promise)
        return;

    std::fprintf (stderr, "Broken promise: %s\n", what);
    std::abort();
}

juce::File writeScratchFile (const char* name, const uint8_t* data, size_t size)
{
    const juce::File file ((scratch().folder() / name).string());
    writeFile (file, data, size);
    return file;
}

void writeFile (const juce::File& file, const uint8_t* data, size_t size)
{
    auto* stream = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    if (stream == nullptr || (size > 0 && std::fwrite (data, 1, size, stream) != size) || std::fclose (stream) != 0)
        std::abort();
}

void requireSlotsSane (SonvexAudioProcessor& processor)
{
    const auto& rows = EngineTestAccess::slotRows (processor);
    for (int s = 0; s < Presets::NUM_SLOTS; ++s)
    {
        const auto& notes = processor.slots[(size_t) s].notes;
        for (int note : notes)
            require (note >= 1 && note <= 127, "stored notes 1..127");
        const int count = std::min ((int) notes.size(), 12);
        require (rows.slotNoteCountRt[s] == count, "the audio thread's copy holds the first 12 notes");
        for (int i = 0; i < count; ++i)
            require (rows.slotNotesRt[s][i] == notes[(size_t) i], "the audio thread's copy of the notes");
    }
}
}   // namespace FuzzSupport
