#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The Standalone app's settings file (~/.config/Melvaro.settings) keeps what the musician did. The
// app's own wrapper writes the plug-in state there only from its close button and the desktop's
// quit request; this session also writes it a moment after each change of the state, so that a
// crash or SIGKILL loses at most that moment, and turns SIGTERM, SIGINT and SIGHUP (a logout, a
// kill, Ctrl-C, a closed terminal) into that same quit, which saves first.
//
// Made by the processor only inside the Standalone app: a plug-in never takes a host's signals or
// writes these files. Message thread only; the signal handler only writes a byte into a pipe that
// the message thread's event loop watches.
class StandaloneSession : private juce::ValueTree::Listener,
                          private juce::Timer
{
public:
    explicit StandaloneSession (juce::AudioProcessorValueTreeState& parameters);
    ~StandaloneSession() override;

    // From the first unsaved change to the file written.
    static constexpr int saveDelayMs = 1000;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { stateChanged(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { stateChanged(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { stateChanged(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { stateChanged(); }
    void valueTreeRedirected (juce::ValueTree&) override { stateChanged(); }

    void stateChanged();
    void timerCallback() override;
    void quitAsTheCloseButtonDoes();

    juce::ValueTree& state;
    int quitRequests = -1;   // the read end of the signal handler's pipe, or -1 when there is none

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneSession)
};
