#pragma once

#include "NoteMask.h"
#include "Theme.h"

// 36 activity bars for the output notes 48..83: a sounding note's bar stands at full height in the
// accent, the others at a low grey. The owner writes the fields and repaints.
class OutputBars : public juce::Component
{
public:
    OutputBars() = default;

    void paint (juce::Graphics& g) override;

    od::NoteMask activeNotes {};
    juce::Colour accent { od::lavender };

    static constexpr int firstNote = 48;
    static constexpr int numBars = 36;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputBars)
};
