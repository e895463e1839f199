// The plug-in window's costs on the message thread: the first paint of a second window (the
// process's ring cloud and the window's layers built before, as for every window beside the first),
// the first paint of a window opened after the last one closed (the layers built again), and the
// building of that cloud
// (which the first window's first paint adds), a steady repaint
// of the whole window with every child, one frame of the readout's and of the orbit view's
// animation (what their timers ask to repaint, painted with everything beneath and above it), and
// one tick of the 33 ms sync timer when nothing has changed. Painting goes into an image, as the
// framework's software renderer does for a window on Linux.
#include "support/EditorTestAccess.h"
#include "support/RepaintAreas.h"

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

struct WindowRig
{
    explicit WindowRig (int width)
    {
        editor.setSize (width, width * 772 / 1000);
        editor.setVisible (true);
        EditorTestAccess::tick (editor);
        image = juce::Image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        paintWindow (editor, image);   // the first paint builds what later paints reuse
        editor.setCachedComponentImage (recorder);
    }

    ~WindowRig() { editor.setCachedComponentImage (nullptr); }

    std::unique_ptr<SonvexAudioProcessor> processor = makeProcessor();
    SonvexAudioProcessorEditor editor { *processor };
    juce::Image image;
    RepaintAreas* recorder = new RepaintAreas (editor);
};

// A second window beside an open one: its first paint copies the shared layers.
void BM_EditorFirstPaint (benchmark::State& state)
{
    auto processor = makeProcessor();
    juce::Image image (juce::Image::ARGB, 1000, 772, true);
    SonvexAudioProcessorEditor first (*processor);   // built the process's ring cloud and the layers
    EditorTestAccess::tick (first);
    paintWindow (first, image);

    for (auto _ : state)
    {
        auto editor = std::make_unique<SonvexAudioProcessorEditor> (*processor);   // untimed
        EditorTestAccess::tick (*editor);

        const auto start = Clock::now();
        paintWindow (*editor, image);
        state.SetIterationTime (secondsSince (start));
    }
}

// A window opened after the last one closed: its first paint builds the surface's and the
// readout's layers again.
void BM_EditorFirstPaintAfterLastClose (benchmark::State& state)
{
    const int width = (int) state.range (0);
    auto processor = makeProcessor();
    juce::Image image (juce::Image::ARGB, width, width * 772 / 1000, true);
    EditorTestAccess::noiseRings();   // built once per process, by the first window

    for (auto _ : state)
    {
        auto editor = std::make_unique<SonvexAudioProcessorEditor> (*processor);   // untimed
        editor->setSize (width, width * 772 / 1000);
        EditorTestAccess::tick (*editor);

        const auto start = Clock::now();
        paintWindow (*editor, image);
        state.SetIterationTime (secondsSince (start));
    }
}

void BM_EditorRingCloudBuild (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize (EditorTestAccess::buildNoiseRings());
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

// One frame of the idle normal view: the readout's tick and the repaint it asks for.
void BM_EditorReadoutFrame (benchmark::State& state)
{
    WindowRig rig ((int) state.range (0));
    auto& readout = EditorTestAccess::readout (rig.editor);

    for (auto _ : state)
    {
        const auto start = Clock::now();
        ((juce::Timer&) readout).timerCallback();
        rig.recorder->paintInto (rig.image);
        state.SetIterationTime (secondsSince (start));
    }
}

// One frame of the orbit view with eight planets moving (the orbit clock moved on by 20 ms at
// 120 BPM) and one of them flashing every ten frames: the canvas's tick and the repaint it asks for.
void BM_EditorOrbitFrame (benchmark::State& state)
{
    WindowRig rig ((int) state.range (0));
    auto& processor = *rig.processor;

    Orbital::Planets planets;
    for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
        planets[(size_t) i] = { true, i % 7, i % Orbital::NUM_RINGS, 0.125f * (float) i, 0.5f + 0.06f * (float) i, 0 };
    processor.commitPlanets (planets);
    EditorTestAccess::modeTabs (rig.editor).onChange (2);
    auto& canvas = EditorTestAccess::orbitCanvas (rig.editor);
    ((juce::Timer&) canvas).timerCallback();
    rig.recorder->paintInto (rig.image);

    int frame = 0;
    for (auto _ : state)
    {
        processor.orbitPosition = processor.orbitPosition.load() + 0.04;   // the audio thread's part, untimed
        if (++frame % 10 == 0)
            processor.planetHitCounts[(size_t) (frame / 10) % Orbital::NUM_PLANETS].fetch_add (1);

        const auto start = Clock::now();
        ((juce::Timer&) canvas).timerCallback();
        rig.recorder->paintInto (rig.image);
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
BENCHMARK (BM_EditorFirstPaintAfterLastClose)->Arg (1000)->Arg (2000)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorRingCloudBuild)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorFullRepaint)->Arg (1000)->Arg (2000)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorReadoutFrame)->Arg (1000)->Arg (2000)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorOrbitFrame)->Arg (1000)->Arg (2000)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorIdleTick)->UseManualTime()->Unit (benchmark::kMicrosecond);
