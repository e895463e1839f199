// Files from outside at hostile sizes: a saved state, a user preset file and a dropped MIDI file,
// each shaped to hit one costly path. A load (and the save after it) must cost about linear time in
// its input, or end at once where the input is larger than any real file. The argument of each
// scenario is its size (bytes, attributes, notes, note-ons); the counter `bytes` is the input's.
#include "engine/SonvexAudioProcessor.h"
#include "harmony/MidiIO.h"
#include "support/HostBlob.h"
#include "support/EngineTestAccess.h"

#include "Stopwatch.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace
{
const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// A custom state whose label is `bytes` of character references.
std::string stateWithReferences (size_t bytes)
{
    std::string label;
    while (label.size() + 5 <= bytes)
        label += "&amp;";
    return hostBlob (declaration + std::string ("<Melvaro slotsCustom=\"1\" customLabel=\"") + label
                   + "\"><SLOTS><SLOT name=\"C\" notes=\"48 52 55\"/></SLOTS></Melvaro>");
}

// A state whose root carries `count` attributes nobody reads, each name three characters long.
std::string stateWithUnknownAttributes (int count)
{
    const std::string characters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.";
    std::string text = declaration + std::string ("<Melvaro bankIndex=\"1\"");
    for (int i = 0; i < count; ++i)
        text += std::string (" ") + characters[(size_t) (i / 4096) % 52] + characters[(size_t) (i / 64) % 64]
                + characters[(size_t) i % 64] + "=\"\"";
    return hostBlob (text + "/>");
}

void load (SonvexAudioProcessor& p, const std::string& blob)
{
    p.setStateInformation (blob.data(), (int) blob.size());
    EngineTestAccess::handleAsyncUpdate (p);
}

// Each iteration loads the blob into a fresh instance.
void timeLoadsIntoFreshInstances (benchmark::State& state, const std::string& blob)
{
    for (auto _ : state)
    {
        SonvexAudioProcessor p;
        const auto start = Clock::now();
        load (p, blob);
        state.SetIterationTime (secondsSince (start));
    }
    state.counters["bytes"] = (double) blob.size();
}

void BM_LoadStateWithReferences (benchmark::State& state)
{
    timeLoadsIntoFreshInstances (state, stateWithReferences ((size_t) state.range (0)));
}

void BM_LoadStateWithUnknownAttributes (benchmark::State& state)
{
    timeLoadsIntoFreshInstances (state, stateWithUnknownAttributes ((int) state.range (0)));
}

// Every save after such a load.
void BM_SaveAfterUnknownAttributes (benchmark::State& state)
{
    const auto blob = stateWithUnknownAttributes ((int) state.range (0));
    SonvexAudioProcessor p;
    load (p, blob);
    juce::MemoryBlock saved;
    for (auto _ : state)
    {
        saved.reset();
        const auto start = Clock::now();
        p.getStateInformation (saved);
        state.SetIterationTime (secondsSince (start));
    }
    state.counters["bytes"] = (double) blob.size();
    state.counters["saved"] = (double) saved.getSize();
}

// A user preset whose first slot holds `count` notes.
void BM_LoadPresetWithManyNotes (benchmark::State& state)
{
    std::string notes;
    for (int i = 0; i < state.range (0); ++i)
        notes += i == 0 ? "60" : " 60";
    const std::string text = std::string (declaration) + "<MELVARO_PRESET name=\"Many\"><SLOT name=\"C\" notes=\"" + notes
                             + "\"/></MELVARO_PRESET>";

    SonvexAudioProcessor p;
    const auto folder = p.getUserPresetsDirectory();
    folder.createDirectory();
    const auto file = folder.getChildFile ("Many.mlvpreset");
    file.replaceWithData (text.data(), text.size());
    p.refreshUserPresetList();

    for (auto _ : state)
    {
        p.loadFactoryPreset (0, 0);   // untimed
        const auto start = Clock::now();
        p.loadUserPreset (0);
        state.SetIterationTime (secondsSince (start));
    }
    state.counters["bytes"] = (double) text.size();
    file.deleteFile();
}

// A MIDI file of `count` note-ons, one tick apart, and no note-off.
void BM_ImportMidiNoteOnsWithoutNoteOffs (benchmark::State& state)
{
    const auto count = (uint32_t) state.range (0);
    juce::MemoryOutputStream bytes;
    bytes.write ("MThd", 4);
    bytes.writeIntBigEndian (6);
    bytes.writeShortBigEndian (0);     // format 0
    bytes.writeShortBigEndian (1);     // one track
    bytes.writeShortBigEndian (480);   // ticks per quarter note
    bytes.write ("MTrk", 4);
    bytes.writeIntBigEndian ((int) (count * 4 + 4));
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t event[] = { 1, 0x90, (uint8_t) (36 + i % 48), 100 };
        bytes.write (event, sizeof (event));
    }
    const uint8_t endOfTrack[] = { 0, 0xff, 0x2f, 0 };
    bytes.write (endOfTrack, sizeof (endOfTrack));

    const auto file = juce::File::createTempFile (".mid");
    file.replaceWithData (bytes.getData(), bytes.getDataSize());
    for (auto _ : state)
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize (MidiIO::importChordsFromFile (file));
        state.SetIterationTime (secondsSince (start));
    }
    state.counters["bytes"] = (double) bytes.getDataSize();
    file.deleteFile();
}
}   // namespace

BENCHMARK (BM_LoadStateWithReferences)->Arg (64 << 10)->Arg ((1 << 20) - 512)->Arg (10 << 20)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadStateWithUnknownAttributes)->Arg (10000)->Arg (100000)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SaveAfterUnknownAttributes)->Arg (10000)->Arg (100000)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadPresetWithManyNotes)->Arg (10000)->Arg (100000)->Arg (2500000)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ImportMidiNoteOnsWithoutNoteOffs)->Arg (100000)->Arg (1000000)->UseManualTime()->Unit (benchmark::kMillisecond);
