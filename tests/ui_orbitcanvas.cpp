// The orbit view: ring geometry and hit zones, adding, selecting, moving and removing planets with
// the mouse, the hand-over to the processor and back, hit flashes, the timer, what the audio thread
// then plays, planets restored with values out of range, and snapshots.
#include "support/EngineHarness.h"
#include "support/EngineTestAccess.h"
#include "support/GuiTestSupport.h"
#include "ui/kit/OrbitCanvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using Orbital::Planet;
using Orbital::Planets;

namespace
{
// The canvas at its size in the window: centre (336, 242), rings 35.2 px apart.
constexpr int WIDTH = 672;
constexpr int HEIGHT = 484;
const juce::Point<float> centre { 336.0f, 242.0f };
constexpr float RING_RADII[] = { 44.0f, 79.2f, 114.4f, 149.6f, 184.8f, 220.0f };
constexpr int SAMPLES_PER_BEAT = 24000;   // 120 BPM at 48 kHz

// The point at a distance from the centre and an angle in turns (0 at three o'clock, clockwise).
juce::Point<float> at (float radius, double turns)
{
    const auto angle = (float) (2.0 * juce::MathConstants<double>::pi * turns);
    return { centre.x + std::cos (angle) * radius, centre.y + std::sin (angle) * radius };
}

Planet planet (int degree, int ring, float phase, float vel = 0.8f, int oct = 0)
{
    return { true, degree, ring, phase, vel, oct };
}

int activeCount (const Planets& planets)
{
    return (int) std::count_if (planets.begin(), planets.end(), [] (const Planet& p) { return p.active; });
}

bool timerRunning (OrbitCanvas& canvas)
{
    return ((juce::Timer&) canvas).isTimerRunning();
}

class OrbitCanvasTest : public ::testing::Test
{
protected:
    OrbitCanvasTest()
    {
        canvas.setSize (WIDTH, HEIGHT);
        canvas.onChange = [this] { ++changes; };
    }

    // Planets written elsewhere and taken over by the canvas.
    void start (const Planets& planets)
    {
        processor.commitPlanets (planets);
        canvas.reloadFromProcessor();
    }

    int version() const { return processor.planetsVersion.load(); }

    SonvexAudioProcessor processor;
    OrbitCanvas canvas { processor };
    int changes = 0;
};
}   // namespace

TEST (OrbitRings, CaptionsNameEachRingsPeriod)
{
    const char* captions[] = { "1/16", "1/8", "1/8.", "1/4", "1/2", "1 bar" };
    for (int ring = 0; ring < Orbital::NUM_RINGS; ++ring)
        EXPECT_STREQ (Orbital::ringLabel (ring), captions[ring]);

    // A restored ring out of range is named as the ring it plays on.
    EXPECT_STREQ (Orbital::ringLabel (99), "1 bar");
    EXPECT_STREQ (Orbital::ringLabel (INT_MIN), "1/16");
}

TEST_F (OrbitCanvasTest, StartsWithTheProcessorsPlanetsAndVersion)
{
    EXPECT_EQ (canvas.planets, processor.planets);
    EXPECT_EQ (activeCount (canvas.planets), 3);
    EXPECT_EQ (canvas.lastVersion, version());
    EXPECT_EQ (canvas.selected, -1);
    EXPECT_EQ (canvas.centreLabel, "-");
    EXPECT_EQ (canvas.accent, juce::Colour (0xffff3d9a));
    EXPECT_FALSE (timerRunning (canvas));
}

// Rings at 44, 79.2, 114.4, 149.6, 184.8 and 220 px: a click strictly closer than 16 px to one adds
// a planet on it; farther from every ring it only clears the selection.
TEST_F (OrbitCanvasTest, ClicksNearARingAddAPlanetOnIt)
{
    struct Case
    {
        float distance;   // from the centre, at three o'clock
        int ring;         // -1: nothing added
    };
    std::vector<Case> cases;
    for (int k = 0; k < 6; ++k)
        for (float offset : { 0.0f, -15.9f, 15.9f })
            cases.push_back ({ RING_RADII[k] + offset, k });
    cases.push_back ({ RING_RADII[0] - 16.0f, -1 });
    cases.push_back ({ RING_RADII[5] + 16.0f, -1 });
    cases.push_back ({ RING_RADII[2] + 17.6f, -1 });   // half way between two rings
    cases.push_back ({ 5.0f, -1 });                    // on the sun

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.distance);
        start ({});
        canvas.selected = 3;
        changes = 0;
        const int before = version();

        gui::click (canvas, centre.translated (c.distance, 0.0f));

        EXPECT_EQ (changes, 1);
        if (c.ring < 0)
        {
            EXPECT_EQ (activeCount (processor.planets), 0);
            EXPECT_EQ (version(), before);
            EXPECT_EQ (canvas.selected, -1);
            continue;
        }

        // At three o'clock and beat 0 the phase is 0.
        EXPECT_EQ (processor.planets[0], planet (0, c.ring, 0.0f));
        EXPECT_EQ (activeCount (processor.planets), 1);
        EXPECT_EQ (canvas.planets, processor.planets);
        EXPECT_EQ (version(), before + 1);
        EXPECT_EQ (canvas.lastVersion, version());
        EXPECT_EQ (canvas.selected, 0);
    }
}

// A new planet takes the first free slot, the number of planets before it as its degree (7 wraps
// to 0), velocity 0.8 and octave 0, and is selected.
TEST_F (OrbitCanvasTest, NewPlanetsTakeTheFirstFreeSlotAndTheNextDegree)
{
    struct Case
    {
        std::vector<int> active;
        int slot;
        int degree;
    };
    const Case cases[] = {
        { {}, 0, 0 }, { { 0, 1, 2 }, 3, 3 }, { { 0, 2 }, 1, 2 }, { { 0, 1, 2, 3, 4, 5, 7 }, 6, 0 }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        Planets planets {};
        for (int i : c.active)
            planets[(size_t) i] = planet (5, 5, 0.5f, 0.3f, 1);   // on the left of the outer ring
        start (planets);

        gui::click (canvas, at (RING_RADII[1], 0.0));

        planets[(size_t) c.slot] = planet (c.degree, 1, 0.0f);
        EXPECT_EQ (processor.planets, planets);
        EXPECT_EQ (canvas.selected, c.slot);
    }
}

// Hours into a session the orbit clock is large; a new planet still lands under the mouse.
TEST_F (OrbitCanvasTest, ANewPlanetLandsUnderTheMouseLateInALongSession)
{
    start ({});
    processor.orbitPosition = 100000.1;   // 400000.4 turns of the 1/16 ring

    gui::click (canvas, at (RING_RADII[0], 0.3));

    ASSERT_EQ (activeCount (processor.planets), 1);
    EXPECT_EQ (processor.planets[0].ring, 0);
    EXPECT_NEAR (processor.planets[0].phase, 0.9f, 1.0e-5);
}

TEST_F (OrbitCanvasTest, WithEightActivePlanetsAClickOnARingChangesNothing)
{
    Planets planets {};
    for (auto& p : planets)
        p = planet (1, 5, 0.5f);
    start (planets);
    canvas.selected = 2;
    const int before = version();

    gui::click (canvas, at (RING_RADII[3], 0.0));

    EXPECT_EQ (processor.planets, planets);
    EXPECT_EQ (version(), before);
    EXPECT_EQ (canvas.selected, 2);
    EXPECT_EQ (changes, 0);
}

// A planet is hit strictly closer than 22 px; the nearest wins, on equal distances the lower index.
TEST_F (OrbitCanvasTest, PlanetsAreHitStrictlyCloserThan22Px)
{
    const auto ring3 = at (RING_RADII[3], 0.0);   // planets 0 and 1 here; planet 2 is 35.2 px further out

    struct Case
    {
        const char* name;
        std::vector<int> active;   // of: 0 and 1 on ring 3, 2 on ring 4
        juce::Point<float> click;
        int selected;   // -1: the click lands on empty space by ring 3 and adds a planet
    };
    const Case cases[] = {
        { "on the planet", { 0 }, ring3, 0 },
        { "21.9 px away", { 0 }, ring3.translated (0.0f, 21.9f), 0 },
        { "exactly 22 px away", { 0 }, ring3.translated (0.0f, 22.0f), -1 },
        { "equal distances", { 0, 1 }, ring3, 0 },
        { "the higher index alone", { 1 }, ring3, 1 },
        { "the nearer one", { 0, 2 }, ring3.translated (19.4f, 0.0f), 2 },
        { "the nearer one again", { 0, 2 }, ring3.translated (15.0f, 0.0f), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const Planet candidates[] = { planet (0, 3, 0.0f), planet (1, 3, 0.0f), planet (2, 4, 0.0f) };
        Planets planets {};
        for (int i : c.active)
            planets[(size_t) i] = candidates[i];
        start (planets);
        changes = 0;
        const int before = version();

        gui::mouseDown (canvas, c.click);

        EXPECT_EQ (changes, 1);
        if (c.selected >= 0)
        {
            // Selecting writes nothing to the processor.
            EXPECT_EQ (canvas.selected, c.selected);
            EXPECT_EQ (processor.planets, planets);
            EXPECT_EQ (version(), before);
        }
        else
        {
            EXPECT_EQ (activeCount (processor.planets), (int) c.active.size() + 1);
            EXPECT_EQ (canvas.selected, 1);
        }
        gui::mouseUp (canvas, c.click, c.click);
    }
}

TEST_F (OrbitCanvasTest, DraggingMovesThePlanetToTheNearestRingUnderTheMouse)
{
    start ({ { planet (4, 3, 0.0f, 0.5f, -1) } });

    // Grabbing a planet drags it; each step is written to the processor, without onChange.
    const auto grab = at (RING_RADII[3], 0.0);
    gui::mouseDown (canvas, grab);
    ASSERT_EQ (canvas.selected, 0);
    EXPECT_EQ (changes, 1);

    struct Step
    {
        juce::Point<float> to;
        int ring;
        float phase;
    };
    const Step steps[] = {
        { at (RING_RADII[4], 0.25), 4, 0.25f },            // six o'clock
        { at (RING_RADII[1] + 10.0f, 0.5), 1, 0.5f },      // nine o'clock, between rings 1 and 2
        { centre.translated (0.0f, -400.0f), 5, 0.75f },   // far outside the outer ring
        { centre.translated (1.0f, 0.0f), 0, 0.0f },       // onto the sun
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.ring);
        const int before = version();
        gui::mouseDrag (canvas, grab, step.to);

        const auto& moved = processor.planets[0];
        EXPECT_EQ (moved.ring, step.ring);
        EXPECT_NEAR (moved.phase, step.phase, 1.0e-6);
        EXPECT_EQ (moved.degree, 4);
        EXPECT_EQ (moved.vel, 0.5f);
        EXPECT_EQ (moved.oct, -1);
        EXPECT_TRUE (moved.active);
        EXPECT_EQ (version(), before + 1);
        EXPECT_EQ (canvas.lastVersion, version());
    }
    EXPECT_EQ (changes, 1);

    // After the button is released, moving does nothing.
    gui::mouseUp (canvas, grab, centre);
    const auto placed = processor.planets;
    const int before = version();
    gui::mouseDrag (canvas, grab, at (RING_RADII[4], 0.0));
    EXPECT_EQ (processor.planets, placed);
    EXPECT_EQ (version(), before);
}

TEST_F (OrbitCanvasTest, ANewPlanetIsDraggedWhileTheButtonIsHeld)
{
    start ({});
    gui::drag (canvas, at (RING_RADII[2], 0.0), { at (RING_RADII[5], 0.5) });

    EXPECT_EQ (activeCount (processor.planets), 1);
    EXPECT_EQ (processor.planets[0].ring, 5);
    EXPECT_NEAR (processor.planets[0].phase, 0.5f, 1.0e-6);
    EXPECT_EQ (canvas.selected, 0);
    EXPECT_EQ (changes, 1);
}

// A double click or a pop-up click (right button, or control held) on a planet removes it.
TEST_F (OrbitCanvasTest, DoubleOrPopupClicksRemoveAPlanet)
{
    const Planets planets { { planet (2, 3, 0.0f, 0.6f, 1), planet (3, 4, 0.5f) } };
    const auto onPlanet = at (RING_RADII[3], 0.0);

    const std::pair<const char*, std::function<void()>> gestures[] = {
        { "double click", [&] { gui::doubleClick (canvas, onPlanet); } },
        { "right button", [&] { gui::click (canvas, onPlanet, gui::rightButton); } },
        { "control click", [&] { gui::click (canvas, onPlanet, gui::controlClick); } },
    };
    for (const auto& [name, gesture] : gestures)
    {
        SCOPED_TRACE (name);
        start (planets);
        canvas.hovered = 0;
        changes = 0;
        const int before = version();

        gesture();

        // Only the active flag changes.
        auto expected = planets;
        expected[0].active = false;
        EXPECT_EQ (processor.planets, expected);
        EXPECT_EQ (canvas.planets, expected);
        EXPECT_GT (version(), before);
        EXPECT_EQ (canvas.lastVersion, version());
        EXPECT_EQ (canvas.selected, -1);
        EXPECT_EQ (canvas.hovered, -1);
        EXPECT_GE (changes, 1);
    }
}

TEST_F (OrbitCanvasTest, PopupClicksAwayFromPlanetsDoNothing)
{
    const Planets planets { { planet (2, 3, 0.0f) } };
    start (planets);
    canvas.selected = 0;
    const int before = version();

    // On a ring and on empty space: no planet added, the selection kept.
    for (auto point : { at (RING_RADII[1], 0.0), centre.translated (0.0f, 235.0f) })
    {
        gui::click (canvas, point, gui::rightButton);
        gui::click (canvas, point, gui::controlClick);
    }
    // A pop-up double click is ignored even on a planet.
    const auto onPlanet = at (RING_RADII[3], 0.0);
    canvas.mouseDoubleClick (gui::mouseEvent (canvas, onPlanet, gui::rightButton, onPlanet, 2));

    EXPECT_EQ (processor.planets, planets);
    EXPECT_EQ (version(), before);
    EXPECT_EQ (canvas.selected, 0);
    EXPECT_EQ (changes, 0);
}

TEST_F (OrbitCanvasTest, HoverFollowsTheMouse)
{
    start ({ { planet (0, 3, 0.0f) } });
    const auto onPlanet = at (RING_RADII[3], 0.0);

    gui::mouseMove (canvas, onPlanet.translated (10.0f, 10.0f));
    EXPECT_EQ (canvas.hovered, 0);
    EXPECT_TRUE (canvas.getMouseCursor() == juce::MouseCursor::PointingHandCursor);

    gui::mouseMove (canvas, centre);
    EXPECT_EQ (canvas.hovered, -1);
    EXPECT_TRUE (canvas.getMouseCursor() == juce::MouseCursor::NormalCursor);

    gui::mouseMove (canvas, onPlanet);
    canvas.mouseExit (gui::mouseEvent (canvas, { -5.0f, -5.0f }, {}, { -5.0f, -5.0f }, 0));
    EXPECT_EQ (canvas.hovered, -1);
    EXPECT_EQ (changes, 0);
}

//==================================================================================================
// The timer

TEST_F (OrbitCanvasTest, TimerRunsOnlyWhileVisible)
{
    EXPECT_FALSE (timerRunning (canvas));
    canvas.setVisible (true);
    EXPECT_TRUE (timerRunning (canvas));
    EXPECT_EQ (((juce::Timer&) canvas).getTimerInterval(), 20);
    canvas.setVisible (false);
    EXPECT_FALSE (timerRunning (canvas));
}

TEST_F (OrbitCanvasTest, ChangesMadeElsewhereShowWithinOneTick)
{
    start ({ { planet (0, 3, 0.0f), planet (1, 4, 0.25f) } });
    canvas.selected = 1;

    // The editor's orbit controls or a restore commit new planets; planet 1 is gone.
    const Planets elsewhere { { planet (6, 2, 0.5f) } };
    processor.commitPlanets (elsewhere);
    gui::tick (canvas);

    EXPECT_EQ (canvas.planets, elsewhere);
    EXPECT_EQ (canvas.lastVersion, version());
    EXPECT_EQ (canvas.selected, -1);
    EXPECT_EQ (changes, 1);

    // A selection whose planet is still there stays.
    canvas.selected = 0;
    processor.commitPlanets ({ { planet (5, 2, 0.5f) } });
    gui::tick (canvas);
    EXPECT_EQ (canvas.selected, 0);
    EXPECT_EQ (changes, 2);

    // The canvas's own edits never come back as a reload.
    gui::click (canvas, at (RING_RADII[0], 0.0));
    EXPECT_EQ (changes, 3);
    gui::tick (canvas, 3);
    EXPECT_EQ (changes, 3);
}

TEST_F (OrbitCanvasTest, DuringADragChangesMadeElsewhereAreReplaced)
{
    start ({ { planet (0, 3, 0.0f) } });
    const auto grab = at (RING_RADII[3], 0.0);
    gui::mouseDown (canvas, grab);

    processor.commitPlanets ({ { planet (3, 1, 0.5f), planet (4, 2, 0.5f) } });
    gui::tick (canvas);
    EXPECT_EQ (activeCount (canvas.planets), 1);

    gui::mouseDrag (canvas, grab, at (RING_RADII[4], 0.0));
    EXPECT_EQ (processor.planets, canvas.planets);
    EXPECT_EQ (processor.planets[0], planet (0, 4, 0.0f));
    EXPECT_EQ (activeCount (processor.planets), 1);
    gui::mouseUp (canvas, grab, at (RING_RADII[4], 0.0));
}

// A planet flashes when the engine plays it and the flash fades over the following ticks.
TEST_F (OrbitCanvasTest, PlanetsFlashWhenTheyArePlayed)
{
    start ({ { planet (0, 3, 0.0f) } });
    // Inside the flash halo (radius 13.4 + 8), outside the planet's body.
    const auto halo = at (RING_RADII[3], 0.0).translated (11.5f, 12.0f).toInt();
    auto pixel = [&] { return gui::render (canvas).getPixelAt (halo.x, halo.y); };

    gui::tick (canvas);
    const auto dark = pixel();

    processor.planetHitCounts[0].fetch_add (1);
    gui::tick (canvas);
    const auto flashed = pixel();
    EXPECT_GT (flashed.getRed(), dark.getRed() + 80);

    gui::tick (canvas, 30);
    EXPECT_TRUE (gui::closeColours (pixel(), dark));
}

TEST_F (OrbitCanvasTest, PlaysFromBeforeTheViewOpenedDoNotFlash)
{
    start ({ { planet (0, 3, 0.0f) } });
    const auto halo = at (RING_RADII[3], 0.0).translated (11.5f, 12.0f).toInt();
    gui::tick (canvas);
    const auto dark = gui::render (canvas).getPixelAt (halo.x, halo.y);

    // The window is closed while the orbit plays, then opened again.
    processor.planetHitCounts[0].fetch_add (5);
    OrbitCanvas reopened (processor);
    reopened.setSize (WIDTH, HEIGHT);
    gui::tick (reopened);
    EXPECT_TRUE (gui::closeColours (gui::render (reopened).getPixelAt (halo.x, halo.y), dark));
}

//==================================================================================================
// What the engine plays

TEST (OrbitCanvasEngine, TheAudioThreadPlaysThePlanetsWhereTheCanvasPutThem)
{
    EngineHarness h;
    h.playHead.present = false;   // free-running at 120 BPM
    h.setParam ("orbitOn", 1.0f);
    h.processor.commitPlanets ({});

    OrbitCanvas canvas (h.processor);
    canvas.setSize (WIDTH, HEIGHT);
    gui::render (canvas);

    // C major from middle C: degree 0 on the quarter-note ring at the start line plays 60 on every
    // beat; degree 1 at six o'clock on the half-note ring (2 beats a turn) reaches the start line
    // three quarters of a turn later and plays 62 every other beat from beat 1.5.
    gui::click (canvas, at (RING_RADII[3], 0.0));
    gui::click (canvas, at (RING_RADII[4], 0.25));

    h.runUntil (4 * SAMPLES_PER_BEAT);
    const auto first = onChannel (between (h.noteOns(), 0, 4 * SAMPLES_PER_BEAT), 1);
    ASSERT_EQ (first.size(), 6u);
    const std::pair<int64_t, int> expected[] = { { 0, 60 }, { 24000, 60 }, { 36000, 62 }, { 48000, 60 }, { 72000, 60 }, { 84000, 62 } };
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_NEAR ((double) first[i].time, (double) expected[i].first, 1.0) << i;
        EXPECT_EQ (first[i].note(), expected[i].second) << i;
    }

    // Later, planet 0 is dragged to twelve o'clock of the bar ring (4 beats a turn): a quarter turn
    // from the start line, it plays one beat after the beat the canvas drew, and not on the beats of
    // its old ring.
    gui::render (canvas);
    const double beat = canvas.paintBeat;
    ASSERT_EQ (beat, h.processor.orbitPosition.load());
    const auto grab = at (RING_RADII[3], beat - std::floor (beat));
    gui::drag (canvas, grab, { at (RING_RADII[5], 0.75) });
    ASSERT_EQ (h.processor.planets[0].ring, 5);

    const int64_t from = h.now();
    h.clearOutput();
    h.runUntil (from + 2 * SAMPLES_PER_BEAT);
    std::vector<int64_t> sixties;
    for (const auto& e : onChannel (h.noteOns(), 1))
        if (e.note() == 60)
            sixties.push_back (e.time);
    ASSERT_EQ (sixties.size(), 1u);
    EXPECT_NEAR ((double) sixties[0], (beat + 1.0) * SAMPLES_PER_BEAT, 1.0);
}

//==================================================================================================
// Planets restored with values out of range

namespace
{
struct HostilePlanet
{
    Planet record;
    int drawnRing;
    float drawnTurns;
    int colourIndex;
};

// Each is drawn where the audio thread plays it: ring 0..5, a non-finite phase as 0.
const HostilePlanet hostilePlanets[] = {
    { { true, INT_MAX, 99, 0.25f, std::numeric_limits<float>::quiet_NaN(), 0 }, 5, 0.25f, INT_MAX % 7 },
    { { true, INT_MIN, -3, 0.5f, -1.0f, 0 }, 0, 0.5f, 5 },
    { { true, 2, 2, std::numeric_limits<float>::quiet_NaN(), 50.0f, 0 }, 2, 0.0f, 2 },
    { { true, -1, 4, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), INT_MIN }, 4, 0.0f, 6 },
    { { true, 6, 3, -std::numeric_limits<float>::infinity(), 0.5f, 0 }, 3, 0.0f, 6 },
    { { true, 0, INT_MAX, -0.25f, -std::numeric_limits<float>::infinity(), INT_MAX }, 5, 0.75f, 0 },
    { { true, 4, INT_MIN, 1.0e30f, 1.0e-30f, 0 }, 0, 0.0f, 4 },
    { { false, INT_MAX, 99, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 0 }, -1, 0.0f, 0 },
};

Planets hostileRecords()
{
    Planets planets {};
    for (size_t i = 0; i < planets.size(); ++i)
        planets[i] = hostilePlanets[i].record;
    return planets;
}

// The host's save with its planets replaced, as another session or a hand-edited file may bring.
juce::MemoryBlock stateWithHostilePlanets (SonvexAudioProcessor& processor)
{
    const auto saved = saveState (processor);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    xml->deleteAllChildElementsWithTagName ("PLANETS");
    auto* planets = xml->createNewChildElement ("PLANETS");
    auto text = [] (float v) { return std::isnan (v) ? juce::String ("nan") : (std::isinf (v) ? juce::String (v > 0 ? "inf" : "-inf") : juce::String (v)); };
    for (const auto& h : hostilePlanets)
    {
        auto* p = planets->createNewChildElement ("PLANET");
        p->setAttribute ("active", h.record.active ? 1 : 0);
        p->setAttribute ("degree", h.record.degree);
        p->setAttribute ("ring", h.record.ring);
        p->setAttribute ("phase", text (h.record.phase));
        p->setAttribute ("vel", text (h.record.vel));
        p->setAttribute ("oct", h.record.oct);
    }
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}
}   // namespace

TEST_F (OrbitCanvasTest, RestoredPlanetsOutOfRangeAreDrawnAndEditedWhereTheyPlay)
{
    const std::pair<const char*, std::function<void()>> sources[] = {
        { "host restore",
          [this] {
              const auto blob = stateWithHostilePlanets (processor);
              processor.setStateInformation (blob.getData(), (int) blob.getSize());
              EngineTestAccess::handleAsyncUpdate (processor);
          } },
        { "commitPlanets", [this] { processor.commitPlanets (hostileRecords()); } },
    };

    for (const auto& [name, restore] : sources)
    {
        SCOPED_TRACE (name);
        start ({});
        restore();
        gui::tick (canvas);
        ASSERT_EQ (activeCount (canvas.planets), 7);
        EXPECT_EQ (canvas.planets[0].ring, 99);   // kept as stored

        canvas.selected = 0;
        canvas.hovered = 1;
        const auto image = gui::writeSnapshot (canvas, "orbit-hostile");

        for (int i = 0; i < 7; ++i)
        {
            SCOPED_TRACE (i);
            const auto& h = hostilePlanets[i];
            const auto drawn = at (RING_RADII[h.drawnRing], h.drawnTurns);

            // Below the number, inside the smallest body (radius 7 + 8 x 0.05).
            const auto body = drawn.translated (0.0f, 6.5f).toInt();
            EXPECT_TRUE (gui::closeColours (image.getPixelAt (body.x, body.y), od::PAD_COLOURS[h.colourIndex], 12))
                << image.getPixelAt (body.x, body.y).toDisplayString (true);

            // The mouse finds the planet where it is drawn.
            gui::mouseDown (canvas, drawn);
            EXPECT_EQ (canvas.selected, i);
            gui::mouseUp (canvas, drawn, drawn);
        }

        // Moved by the mouse, a planet gets a ring and phase in range and keeps its other values.
        const auto grab = at (RING_RADII[5], 0.25);
        gui::drag (canvas, grab, { at (RING_RADII[3], 0.5) });
        EXPECT_EQ (processor.planets[0].ring, 3);
        EXPECT_NEAR (processor.planets[0].phase, 0.5f, 1.0e-6);
        EXPECT_EQ (processor.planets[0].degree, INT_MAX);
        EXPECT_TRUE (std::isnan (processor.planets[0].vel));
    }
}

//==================================================================================================
// Painting

TEST_F (OrbitCanvasTest, PaintsAtTinySizesWithoutAssertions)
{
    // Below 44 px the outer rings have negative radii; at 44 the glow has none.
    start (hostileRecords());
    for (auto [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 0, 300 }, { 300, 0 }, { 30, 30 }, { 44, 44 }, { 140, 140 } })
    {
        gui::paintAtSize (canvas, w, h);
        gui::click (canvas, { 0.0f, 0.0f });
        gui::mouseMove (canvas, { 1.0f, 1.0f });
    }
}

TEST_F (OrbitCanvasTest, SnapshotOfPlanetsSelectionHoverAndFlash)
{
    Planets planets = processor.planets;   // the three the processor starts with
    planets[3] = planet (3, 4, 0.1f, 0.5f);
    planets[4] = planet (6, 5, 0.4f, 1.0f);
    start (planets);
    canvas.centreLabel = "Cmaj7";
    canvas.selected = 1;
    gui::mouseMove (canvas, at (RING_RADII[4], 0.1));
    ASSERT_EQ (canvas.hovered, 3);
    processor.planetHitCounts[0].fetch_add (1);
    gui::tick (canvas);

    const auto image = gui::writeSnapshot (canvas, "orbit-planets");

    // The background gradient at the corners, the sun's face below its label, a planet's body.
    EXPECT_TRUE (gui::closeColours (image.getPixelAt (30, 2), juce::Colour (0xff241a23), 4));
    EXPECT_TRUE (gui::closeColours (image.getPixelAt (30, HEIGHT - 3), juce::Colour (0xff1e1520), 4));
    EXPECT_TRUE (gui::closeColours (image.getPixelAt ((int) centre.x, (int) centre.y + 15), juce::Colour (0xff0d0e16), 4));
    const auto planet4 = at (RING_RADII[5], 0.4).translated (0.0f, 9.0f).toInt();
    EXPECT_TRUE (gui::closeColours (image.getPixelAt (planet4.x, planet4.y), od::PAD_COLOURS[6], 4));

    // No hint and no badge.
    EXPECT_FALSE (gui::closeColours (image.getPixelAt (17, 23), juce::Colour (0xff241a23).overlaidWith (od::gold.withAlpha ((juce::uint8) 0x29)), 2));
}

TEST_F (OrbitCanvasTest, SnapshotOfAnEmptyFrozenOrbit)
{
    start ({});
    processor.orbitFrozen = true;
    const auto image = gui::writeSnapshot (canvas, "orbit-empty-frozen");

    // The badge's fill beside its text.
    const auto background = image.getPixelAt (17, 40);
    EXPECT_TRUE (gui::closeColours (image.getPixelAt (17, 23), background.overlaidWith (od::gold.withAlpha ((juce::uint8) 0x29)), 3));

    // The hint ends 60 px above the middle.
    auto hintPixels = [&image] (int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 200; x < 472; ++x)
                count += gui::closeColours (image.getPixelAt (x, y), juce::Colour (0xff8a7a86), 40) ? 1 : 0;
        return count;
    };
    EXPECT_GT (hintPixels (168, 182), 20);
    EXPECT_EQ (hintPixels (182, 200), 0);
}
