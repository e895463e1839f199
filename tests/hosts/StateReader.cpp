// Reads the plug-in state a Standalone settings file holds through the processor's own state reader
// (setStateInformation and the restore that follows on the message thread) and prints what the
// restored instance plays with, one fact per line, for the real-window tests to check:
//   param <id> <plain value>
//   bankIndex <n> / presetIndex <n> / slotsCustom <0|1> / presetLabel <text>
//   slot <i> <name> <stored notes>
//   planet <i> <active> <degree> <ring> <phase> <velocity> <octave>
//   activePlanets <n> / editorWidth <n>
//
// Usage: melvaro_state_reader SETTINGS_FILE
#include "engine/SonvexAudioProcessor.h"
#include "support/EngineTestAccess.h"
#include "support/TemporaryHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
// The Standalone app keeps the state as the "filterState" value, in JUCE's base-64 form.
bool readSettingsState (const juce::File& settingsFile, juce::MemoryBlock& state)
{
    juce::PropertiesFile settings (settingsFile, juce::PropertiesFile::Options());
    return settings.containsKey ("filterState") && state.fromBase64Encoding (settings.getValue ("filterState"))
           && state.getSize() > 0;
}

void print (const juce::String& line)
{
    std::printf ("%s\n", line.toRawUTF8());
}

void printState (SonvexAudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            print ("param " + ranged->getParameterID() + " " + juce::String (ranged->convertFrom0to1 (ranged->getValue())));

    print ("bankIndex " + juce::String (p.bankIndex.load()));
    print ("presetIndex " + juce::String (p.presetIndex.load()));
    print ("slotsCustom " + juce::String (p.slotsCustom ? 1 : 0));
    print ("presetLabel " + p.getActivePresetLabel());

    for (int i = 0; i < Presets::NUM_SLOTS; ++i)
        print ("slot " + juce::String (i) + " " + juce::String (p.slots[(size_t) i].name) + " "
               + SonvexAudioProcessor::formatStoredNotes (p.slots[(size_t) i].notes));

    int active = 0;
    for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
    {
        const auto& planet = p.planets[(size_t) i];
        active += planet.active ? 1 : 0;
        print ("planet " + juce::String (i) + " " + juce::String (planet.active ? 1 : 0) + " " + juce::String (planet.degree)
               + " " + juce::String (planet.ring) + " " + juce::String (planet.phase) + " " + juce::String (planet.vel) + " "
               + juce::String (planet.oct));
    }
    print ("activePlanets " + juce::String (active));
    print ("editorWidth " + juce::String (p.getSavedEditorWidth()));
}
}   // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: melvaro_state_reader SETTINGS_FILE\n");
        return 2;
    }

    const juce::File settingsFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    TemporaryHome home;   // the processor lists user presets from HOME: never the real one
    juce::ScopedJuceInitialiser_GUI juce;

    juce::MemoryBlock state;
    if (! readSettingsState (settingsFile, state))
    {
        std::fprintf (stderr, "no plug-in state in %s\n", argv[1]);
        return 1;
    }

    SonvexAudioProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // The restore finishes on the message thread: slots and planets are rebuilt there.
    EngineTestAccess::handleAsyncUpdate (processor);
    printState (processor);
    return 0;
}
