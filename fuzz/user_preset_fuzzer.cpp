// Any bytes, as a user preset file in the plug-in's own presets folder: the list must find it, and
// loading it must keep the slots' promises. A file that does not load changes nothing; one that
// loads fills all seven slots with notes 1..127, writes them into the saved state, hands them to
// the audio thread, and comes back the same when saved as a preset file again.
#include "FuzzSupport.h"
#include "support/EngineTestAccess.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace
{
using P = SonvexAudioProcessor;

constexpr int baselineBank = 3;
constexpr int baselinePreset = 7;

// The processor needs a message thread; loading a preset leaves nothing behind that the next input
// could depend on, once the slots are set back to a known factory preset. The presets folder holds
// the input's file alone, and the file saved from it while the round trip runs.
struct Run
{
    juce::ScopedJuceInitialiser_GUI juce;
    P processor;
    juce::File folder = processor.getUserPresetsDirectory();

    Run()
    {
        FuzzSupport::require (folder.createDirectory().wasOk(), "the presets folder is created");
    }
};

Run& run()
{
    static Run instance;
    return instance;
}

int numBanks()
{
    return (int) Presets::getFactoryBanks().size();
}

// A preset file as the preset browser saves one, written straight to the file: the browser's
// temporary file has a random name, which would make fuzzing runs differ.
void writePresetFile (const juce::File& file, const P& p)
{
    const auto text = p.createUserPresetXml (file.getFileNameWithoutExtension())->toString();
    FuzzSupport::writeFile (file, reinterpret_cast<const uint8_t*> (text.toRawUTF8()), text.getNumBytesAsUTF8());
}

void requireSlotsKeepTheirPromises (P& p)
{
    FuzzSupport::requireSlotsSane (p);
    const auto saved = p.parameterTree.copyState().getChildWithName ("SLOTS");
    FuzzSupport::require (saved.getNumChildren() == Presets::NUM_SLOTS, "seven slots in the saved state");

    for (int i = 0; i < Presets::NUM_SLOTS; ++i)
    {
        const auto& chord = p.slots[(size_t) i];

        const auto slot = saved.getChild (i);
        FuzzSupport::require (slot.getProperty ("name").toString() == juce::String (chord.name), "the saved slot name");
        FuzzSupport::require (slot.getProperty ("notes").toString() == P::formatStoredNotes (chord.notes), "the saved slot notes");
    }
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = run().processor;
    const auto& folder = run().folder;

    const auto file = folder.getChildFile ("Fuzzed.mlvpreset");
    FuzzSupport::writeFile (file, data, size);
    p.refreshUserPresetList();
    FuzzSupport::require (p.userPresetFiles.size() == 1 && p.userPresetFiles[0] == file, "the list finds the file");
    FuzzSupport::require (p.userPresetNames[0] == "Fuzzed", "the list names the file");

    p.loadFactoryPreset (baselineBank, baselinePreset);
    const auto slotsBefore = p.slots;
    const auto labelBefore = p.customLabel;

    p.loadUserPreset (0);

    if (p.bankIndex.load() != numBanks())
    {
        FuzzSupport::require (p.bankIndex.load() == baselineBank && p.presetIndex.load() == baselinePreset,
                              "a file that does not load keeps the position");
        FuzzSupport::require (p.slots == slotsBefore && p.customLabel == labelBefore && ! p.slotsCustom,
                              "a file that does not load keeps the slots");
        requireSlotsKeepTheirPromises (p);
        return 0;
    }

    FuzzSupport::require (p.presetIndex.load() == 0 && ! p.slotsCustom, "a loaded file is the user list's first");
    requireSlotsKeepTheirPromises (p);

    // Saved again by the preset browser, the slots come back as they are.
    const auto loaded = p.slots;
    const auto again = folder.getChildFile ("Again.mlvpreset");
    writePresetFile (again, p);
    p.refreshUserPresetList();
    FuzzSupport::require (p.userPresetFiles.size() == 2 && p.userPresetFiles[0] == again, "the list sorts by path");
    p.loadFactoryPreset (baselineBank, baselinePreset);
    p.loadUserPreset (0);
    FuzzSupport::require (p.bankIndex.load() == numBanks() && p.presetIndex.load() == 0, "a saved preset loads again");
    FuzzSupport::require (p.slots == loaded, "a saved preset keeps its chords");
    FuzzSupport::require (p.customLabel == "Again", "a saved preset keeps its name");
    FuzzSupport::require (again.deleteFile(), "the saved preset is removed");
    return 0;
}
