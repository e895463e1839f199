// Loads the built VST3 bundle through JUCE's VST3 hosting as a VST3 host does: scans it, plays a
// trigger key with a rolling transport and checks the chord that comes back, raises the chord octave
// through the parameter, then carries the state into a second instance, which must answer with the
// raised chord.
//
// Usage: melvaro_vst3_host BUNDLE_DIR
#include "Vst3Instance.h"
#include "support/TemporaryHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <thread>

using namespace HostChecks;

namespace
{
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (128) == name)
            return parameter;
    return nullptr;
}

int runChecks (const juce::String& bundlePath)
{
    Report report;
    juce::VST3PluginFormat format;

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath);
    if (! report.expect (types.size() == 1, "the bundle holds one plug-in"))
        return report.exitCode();

    const auto& description = *types.getFirst();
    report.expect (description.name == "Melvaro", "the plug-in is called Melvaro");
    report.expect (description.isInstrument, "the plug-in is an instrument");

    const auto create = [&] { return Vst3Instance::create (format, description, report); };

    juce::MemoryBlock state;
    {
        auto first = create();
        if (first == nullptr)
            return report.exitCode();

        report.expectPlayed (first->playTrigger(), factoryChord, "a fresh instance answers the trigger key with the factory chord");

        if (auto* chordOctave = findParameter (first->get(), chordOctaveName);
            report.expect (chordOctave != nullptr, std::string ("the plug-in has the parameter ") + chordOctaveName))
        {
            chordOctave->setValueNotifyingHost (chordOctave->getValueForText (juce::String (raisedChordOctave)));
            NoteLog ignored;
            first->run (ignored);
            report.expectPlayed (first->playTrigger(), raisedChord, "after a change of the chord octave it answers with the raised chord");
        }

        first->get().getStateInformation (state);
        report.expect (state.getSize() > 0, "the host saves the first instance's state");
    }

    auto second = create();
    if (second == nullptr)
        return report.exitCode();

    second->get().setStateInformation (state.getData(), (int) state.getSize());

    // The plug-in may finish a restore on its own message thread: give it a moment, as the blocks of
    // a running host would.
    Played answer;
    eventually ([&] {
        answer = second->playTrigger();
        return answer.chord == raisedChord;
    }, std::chrono::milliseconds (50));
    report.expectPlayed (answer, raisedChord, "a second instance given the saved state answers with the raised chord");

    return report.exitCode();
}
}   // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s BUNDLE_DIR\n", argv[0]);
        return 2;
    }

    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    return runChecks (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).getFullPathName());
}
