#pragma once

// The plug-in window on an engine the test runs: what the host sees of the parameters is logged,
// the status line runs on a clock the test sets, and the first-run overlay shows only when asked.
#include "EditorTestAccess.h"
#include "EngineHarness.h"
#include "HostParameterLog.h"

#include <memory>

struct EditorRig
{
    explicit EditorRig (bool firstRun = false)
    {
        processor.onboardingSeen.store (! firstRun);
        editor = std::make_unique<SonvexAudioProcessorEditor> (processor);
        EditorTestAccess::setClock (*editor, [this] { return now; });
        host.take();
    }

    float raw (const char* id) const { return processor.parameterTree.getRawParameterValue (id)->load(); }
    void set (const char* id, float plainValue) { setPlainParameter (processor, id, plainValue); }

    // The status line's text, and how many milliseconds from now it shows for.
    juce::String status() const { return EditorTestAccess::statusText (*editor); }
    int statusMsLeft() const { return (int) (EditorTestAccess::statusExpiryMs (*editor) - now); }

    EngineHarness engine;
    SonvexAudioProcessor& processor = engine.processor;
    HostParameterLog host { processor };
    juce::uint32 now = 500000;
    std::unique_ptr<SonvexAudioProcessorEditor> editor;
};
