#pragma once

// The take chip: a click starts or stops take recording, a drag carries the recorded take out of
// the window as a MIDI file. While recording it repaints every 250 ms to show the growing count.
#include "ExternalDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TakeChip : public juce::Component,
                 private juce::Timer
{
public:
    TakeChip() = default;

    std::function<void()> onClick;   // toggles take recording
    std::function<bool()> isRecording;
    std::function<int()> getEventCount;   // events recorded so far
    std::function<bool()> isFull;         // the take buffer is full
    std::function<juce::File()> getDragFile;
    od::ExternalFileDrag startFileDrag;   // asks the owner to drag the file out; no drag without it
    bool dragging = false;
    bool pressed = false;

    // Runs the 250 ms refresh while isRecording reports true (restarting its count) and stops it
    // otherwise, then repaints. The chip does this on every mouse-up; its owner calls it after wiring
    // the callbacks, for a take still running from an earlier window.
    void syncRefreshTimer();
    bool isRefreshTimerRunning() const noexcept { return isTimerRunning(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    bool recording() const;
    int eventCount() const;
    juce::String label() const;

    od::DragFileGesture dragGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeChip)
};
