// The plug-in window's costs on the message thread: its first paint (which builds the blurred ring
// cloud and the bent title), a steady repaint of the whole window with every child, and one tick of
// the 33 ms sync timer when nothing has changed. Painting goes into an image, as the framework's
// software renderer does for a window on Linux.
#include "support/EditorTestAccess.h"

#include "Stopwatch.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// A processor past its first run, so the window shows the instrument rather than the welcome screen.
std::unique_ptr<SonvexAudioProcessor> makeProcessor()
{
    auto processor = std::make_unique<SonvexAudioProcessor>();
    processor->onboardingSeen = true;
    return processor;
}

void paintWindow (SonvexAudioProcessorEditor& editor, juce::Image& image)
{
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
}

void BM_EditorFirstPaint (benchmark::State& state)
{
    auto processor = makeProcessor();
    juce::Image image (juce::Image::ARGB, 1000, 772, true);

    for (auto _ : state)
    {
        auto editor = std::make_unique<SonvexAudioProcessorEditor> (*processor);   // untimed
        EditorTestAccess::tick (*editor);

        const auto start = Clock::now();
        paintWindow (*editor, image);
        state.SetIterationTime (secondsSince (start));
    }
}

void BM_EditorFullRepaint (benchmark::State& state)
{
    const int width = (int) state.range (0);
    auto processor = makeProcessor();
    SonvexAudioProcessorEditor editor (*processor);
    editor.setSize (width, width * 772 / 1000);
    EditorTestAccess::tick (editor);

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    paintWindow (editor, image);   // the first paint builds what later paints reuse

    for (auto _ : state)
    {
        const auto start = Clock::now();
        paintWindow (editor, image);
        state.SetIterationTime (secondsSince (start));
    }
}

void BM_EditorIdleTick (benchmark::State& state)
{
    auto processor = makeProcessor();
    SonvexAudioProcessorEditor editor (*processor);
    EditorTestAccess::tick (editor);   // settles every widget

    for (auto _ : state)
    {
        const auto start = Clock::now();
        EditorTestAccess::tick (editor);
        state.SetIterationTime (secondsSince (start));
    }
}
}   // namespace

BENCHMARK (BM_EditorFirstPaint)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorFullRepaint)->Arg (1000)->Arg (2000)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorIdleTick)->UseManualTime()->Unit (benchmark::kMicrosecond);
