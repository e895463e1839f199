// The memory of a host process as a musician opens, closes and reopens the plug-in's window: loads
// the built VST3 bundle through JUCE's VST3 hosting, opens the plug-in's window at a width on the
// display, and prints the process's resident and proportional set sizes (RSS and PSS, from
// /proc/self/smaps_rollup) before the window opens, with it open, some seconds after it closed,
// reopened, and closed again. An application, so that JUCE handles the X errors a window manager's
// absence brings, as a real host does. Not a test: scripts/measure-window-memory.sh runs it on a
// display of its own.
//
// Usage: melvaro_window_memory BUNDLE_DIR WIDTH
#include "support/TemporaryHome.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Seconds a state is held before it is measured: an open window paints and animates; a closed one
// leaves time for anything let go late (a cache that frees what was left alone for a few seconds).
constexpr int openSeconds = 3;
constexpr int closedSeconds = 10;

long smapsKiloBytes (const std::string& field)
{
    std::ifstream rollup ("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline (rollup, line))
        if (line.rfind (field + ":", 0) == 0)
            return std::stol (line.substr (field.size() + 1));
    return -1;
}

class Session : private juce::Timer
{
public:
    Session (juce::AudioPluginInstance& p, int windowWidth) : plugin (p), width (windowWidth)
    {
        steps = {
            { "no window yet", [] {}, 1 },
            { "window open", [this] { open(); }, openSeconds },
            { "window closed", [this] { close(); }, closedSeconds },
            { "window reopened", [this] { open(); }, openSeconds },
            { "window closed again", [this] { close(); }, closedSeconds },
        };
        std::printf ("%d x %d window\n", width, width * 772 / 1000);
        runStep();
    }

    ~Session() override { close(); }

private:
    struct Step
    {
        const char* state;
        std::function<void()> action;
        int seconds;
    };

    void open()
    {
        editor.reset (plugin.createEditorIfNeeded());
        if (editor == nullptr)
        {
            std::printf ("the plug-in has no window\n");
            juce::JUCEApplicationBase::quit();
            return;
        }
        // Sized once the plug-in's view is attached, which showing the window does, as a host does
        // when the musician drags its corner.
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        editor->setSize (width, width * 772 / 1000);
    }

    void close()
    {
        if (editor != nullptr)
            plugin.editorBeingDeleted (editor.get());
        editor.reset();
    }

    void runStep()
    {
        steps[next].action();
        startTimer (steps[next].seconds * 1000);
    }

    void timerCallback() override
    {
        stopTimer();
        std::printf ("%-20s RSS %7ld kB   PSS %7ld kB\n", steps[next].state, smapsKiloBytes ("Rss"), smapsKiloBytes ("Pss"));
        std::fflush (stdout);
        if (++next < steps.size())
            runStep();
        else
            juce::JUCEApplicationBase::quit();
    }

    juce::AudioPluginInstance& plugin;
    const int width;
    std::vector<Step> steps;
    size_t next = 0;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class WindowMemoryApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "melvaro_window_memory"; }
    const juce::String getApplicationVersion() override { return "1"; }

    void initialise (const juce::String&) override
    {
        const auto arguments = getCommandLineParameterArray();
        if (arguments.size() != 2)
            return fail ("usage: melvaro_window_memory BUNDLE_DIR WIDTH");

        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]).getFullPathName());
        if (types.isEmpty())
            return fail ("no plug-in in " + arguments[0]);

        juce::String error;
        plugin = format.createInstanceFromDescription (*types.getFirst(), 48000.0, 512, error);
        if (plugin == nullptr)
            return fail ("the plug-in did not instantiate: " + error);

        session = std::make_unique<Session> (*plugin, arguments[1].getIntValue());
    }

    void shutdown() override
    {
        session.reset();
        plugin.reset();
    }

private:
    void fail (const juce::String& message)
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        setApplicationReturnValue (1);
        quit();
    }

    TemporaryHome home;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<Session> session;
};
}   // namespace

START_JUCE_APPLICATION (WindowMemoryApp)
