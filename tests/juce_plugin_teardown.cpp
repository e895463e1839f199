// A plug-in instance freed by its host on the host's own thread, as LV2 hosts do, while the
// wrappers' message thread runs the instance's timers and its restore: the processor's members go
// only once nothing of it runs there any more.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include "engine/SonvexAudioProcessor.h"
#include "support/TemporaryHome.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace
{
using namespace std::chrono_literals;

// Catches the restore at work: it rewrites the state tree's slots and planets on the message
// thread. The first such write there waits until the host has freed the processor, or half a
// second, whichever comes first.
class RestoreWatch : public juce::ValueTree::Listener
{
public:
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { holdFirstWrite(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { holdFirstWrite(); }

    bool waitForRestore()
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, 5s, [this] { return inRestore; });
    }

    void processorFreed()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        freed = true;
        changed.notify_all();
    }

    bool sawTheProcessorFreedMidRestore()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return freedMidRestore;
    }

private:
    void holdFirstWrite()
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;

        std::unique_lock<std::mutex> lock (mutex);
        if (inRestore)
            return;

        inRestore = true;
        changed.notify_all();
        freedMidRestore = changed.wait_for (lock, 500ms, [this] { return freed; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool inRestore = false;
    bool freed = false;
    bool freedMidRestore = false;
};
}   // namespace

TEST (PluginInstanceTeardown, AProcessorFreedOnTheHostsThreadWaitsForItsRestoreOnTheMessageThread)
{
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::MessageThread messageThread;

    auto processor = std::make_unique<SonvexAudioProcessor>();
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    RestoreWatch watch;
    processor->parameterTree.state.addListener (&watch);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_TRUE (watch.waitForRestore()) << "the restore never wrote the state on the message thread";

    processor.reset();
    watch.processorFreed();

    EXPECT_FALSE (watch.sawTheProcessorFreedMidRestore())
        << "the processor's members went while its restore was still running on the message thread";
}
