// The orbit view's controls: the engine card and speed chips, freeze, and adding, editing, removing
// and clearing planets, each handed to the processor whole, with their status texts.
#include "support/EditorRig.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

using A = EditorTestAccess;
using Log = std::vector<juce::String>;

namespace
{
// The window in its orbit view, counting the canvas's change reports.
struct OrbitRig : EditorRig
{
    OrbitRig()
    {
        A::modeTabs (*editor).onChange (2);
        auto& canvas = A::orbitCanvas (*editor);
        // The init-capture copies the editor's own handler before the assignment replaces it, so a
        // report is counted and then still reaches the editor. Without the forward, the window
        // would stop reacting to its canvas.
        canvas.onChange = [this, forward = canvas.onChange] {
            ++changes;
            forward();
        };
        // Empties the host log, so that a test's first take() compares against what its own clicks
        // wrote and nothing from the setup.
        host.take();
    }

    OrbitCanvas& canvas() { return A::orbitCanvas (*editor); }
    int version() const { return processor.planetsVersion.load(); }

    // Makes exactly the listed slots active, working on a copy that is committed in one go.
    // Unlisted slots lose their active flag but keep their other fields. Degree 6 and ring 1 are
    // marks the tests look for later, to see which fields an edit left alone.
    void activate (std::initializer_list<int> indices)
    {
        auto planets = processor.planets;
        for (auto& planet : planets)
            planet.active = false;
        for (int i : indices)
        {
            planets[(size_t) i].active = true;
            planets[(size_t) i].degree = 6;
            planets[(size_t) i].ring = 1;
        }
        processor.commitPlanets (planets);
        // The canvas holds its own copy of the planets, and this commit did not come from it, so
        // it has to reload before a chip works on them. The reload adds nothing to changes.
        canvas().reloadFromProcessor();
    }

    int changes = 0;
};
} // namespace

TEST (EditorOrbitControls, CardAndSpeedChipsWriteTheirParameters)
{
    OrbitRig rig;
    auto& e = *rig.editor;

    gui::click (A::orbitCard (e), {});
    EXPECT_EQ (rig.host.take(), (Log { "begin orbitOn", "orbitOn=1", "end orbitOn" }));
    gui::click (A::orbitCard (e), {});
    EXPECT_EQ (rig.host.take(), (Log { "begin orbitOn", "orbitOn=0", "end orbitOn" }));

    // The chip's index is the value written: chip 2 gives "orbitRate=2". The log must match
    // exactly, so a missing end or a second write in the gesture fails.
    for (int i : { 0, 2, 1 })
    {
        gui::click (*A::orbitSpeedChips (e)[i], {});
        EXPECT_EQ (rig.host.take(), (Log { "begin orbitRate", "orbitRate=" + juce::String (i), "end orbitRate" }));
    }
}

TEST (EditorOrbitControls, FreezeAndResume)
{
    OrbitRig rig;
    auto& chip = A::freezeChip (*rig.editor);

    gui::click (chip, {});
    EXPECT_TRUE (rig.processor.orbitFrozen.load());
    EXPECT_EQ (chip.text, "RESUME");
    EXPECT_TRUE (chip.selected);
    EXPECT_EQ (rig.status(), "ORBIT FROZEN: EDIT PLANETS FREELY");
    EXPECT_EQ (rig.statusMsLeft(), 2200);
    gui::writeSnapshot (*rig.editor, "editor-orbit-frozen");

    // Frozen planets can still be edited; the engine has them when the orbit runs again.
    rig.activate ({});
    gui::click (A::addPlanetChip (*rig.editor), {});
    EXPECT_TRUE (rig.processor.planets[0].active);

    // The clock moves only by hand. After 1000 ms the first message would have 1200 left, so the
    // 2200 below shows that the new message started its own time.
    rig.now += 1000;
    gui::click (chip, {});
    EXPECT_FALSE (rig.processor.orbitFrozen.load());
    EXPECT_EQ (chip.text, "FREEZE");
    EXPECT_FALSE (chip.selected);
    EXPECT_EQ (rig.status(), "ORBIT RUNNING");
    EXPECT_EQ (rig.statusMsLeft(), 2200);
}

// A new planet takes the lowest free slot, the next degree after the planets already there, and
// the top of ring 3 at the beat the canvas shows; it is selected and handed to the processor.
TEST (EditorOrbitControls, AddPlanetFillsTheLowestFreeSlot)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int> active;
        int slot, degree;
    };

    // The degree follows the number of active planets, not the slot, and wraps after 7: with 0 and
    // 2 taken the new planet gets slot 1 but degree 2, and with seven taken it gets 7 % 7 = 0.
    const Case cases[] = {
        { "none", {}, 0, 0 },
        { "0 and 2", { 0, 2 }, 1, 2 },
        { "seven", { 0, 1, 2, 3, 4, 6, 7 }, 5, 0 },
        { "six", { 1, 2, 3, 4, 5, 6 }, 0, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh rig for each case starts changes at 0, so the count of 1 below belongs to this
        // one click.
        OrbitRig rig;
        rig.activate (c.active);
        auto& canvas = rig.canvas();
        canvas.hasPaintBeat = true;
        canvas.paintBeat = 2.3;

        gui::click (A::addPlanetChip (*rig.editor), {});

        const auto& planet = rig.processor.planets[(size_t) c.slot];
        EXPECT_TRUE (planet.active);
        EXPECT_EQ (planet.degree, c.degree);
        EXPECT_EQ (planet.ring, 3);
        EXPECT_FLOAT_EQ (planet.vel, 0.8f);
        EXPECT_EQ (planet.oct, 0);
        // Phase and beat add up to the place on the ring: 0.45 + 2.3 = 2.75, two whole turns and
        // three quarters, which is the top. The 5.9 further down gives 0.85 + 5.9 = 6.75, the same
        // place.
        EXPECT_NEAR (planet.phase, 0.45f, 1.0e-5f);
        EXPECT_EQ (canvas.selected, c.slot);
        EXPECT_EQ (canvas.planets, rig.processor.planets);
        EXPECT_EQ (canvas.lastVersion, rig.version());
        EXPECT_EQ (rig.changes, 1);
    }

    // Without a painted beat the engine's orbit position places it.
    OrbitRig rig;
    rig.activate ({});
    rig.processor.orbitPosition.store (5.9);
    gui::click (A::addPlanetChip (*rig.editor), {});
    EXPECT_NEAR (rig.processor.planets[0].phase, 0.85f, 1.0e-5f);

    // All eight taken: nothing happens.
    rig.activate ({ 0, 1, 2, 3, 4, 5, 6, 7 });
    const auto before = rig.processor.planets;
    const int version = rig.version();
    // The add above has already been counted, so the count starts again before the click that must
    // do nothing.
    rig.changes = 0;
    gui::click (A::addPlanetChip (*rig.editor), {});
    EXPECT_EQ (rig.processor.planets, before);
    EXPECT_EQ (rig.version(), version);
    EXPECT_EQ (rig.changes, 0);
    EXPECT_TRUE (rig.status().isEmpty());
}

TEST (EditorOrbitControls, ChipsEditTheSelectedPlanet)
{
    OrbitRig rig;
    auto& e = *rig.editor;
    rig.activate ({ 3 });
    auto& canvas = rig.canvas();

    // Nothing selected: nothing changes.
    canvas.selected = -1;
    int version = rig.version();
    gui::click (*A::degreeChips (e)[4], {});
    EXPECT_EQ (rig.version(), version);

    canvas.selected = 3;
    rig.changes = 0;
    // Degree chips write their index, octave chips their index less one (chip 0 gives -1, chip 2
    // gives 1).
    gui::click (*A::degreeChips (e)[4], {});
    gui::click (*A::octaveShiftChips (e)[0], {});
    gui::click (*A::velocityChips (e)[2], {});
    const auto& planet = rig.processor.planets[3];
    EXPECT_EQ (planet.degree, 4);
    EXPECT_EQ (planet.oct, -1);
    EXPECT_FLOAT_EQ (planet.vel, 1.0f);
    EXPECT_EQ (planet.ring, 1) << "the rest stays";
    // Each of the three chips commits once, even though all of them edit the same planet.
    EXPECT_EQ (rig.version(), version + 3);
    EXPECT_EQ (rig.changes, 0) << "no change report for a chip";
    EXPECT_TRUE (rig.status().isEmpty());

    gui::click (*A::octaveShiftChips (e)[2], {});
    gui::click (*A::velocityChips (e)[0], {});
    EXPECT_EQ (rig.processor.planets[3].oct, 1);
    EXPECT_FLOAT_EQ (rig.processor.planets[3].vel, 0.5f);

    // A selection that points at an inactive planet changes nothing.
    canvas.selected = 5;
    version = rig.version();
    gui::click (*A::degreeChips (e)[1], {});
    EXPECT_EQ (rig.version(), version);
    EXPECT_FALSE (rig.processor.planets[5].active);
}

TEST (EditorOrbitControls, RemoveAndClear)
{
    OrbitRig rig;
    auto& e = *rig.editor;
    rig.activate ({ 1, 4 });
    auto& canvas = rig.canvas();
    // Selection and hover both point at the planet about to go, so the test sees that removing it
    // drops both.
    canvas.selected = 4;
    canvas.hovered = 4;

    gui::click (A::removeChip (e), {});
    EXPECT_FALSE (rig.processor.planets[4].active);
    EXPECT_EQ (rig.processor.planets[4].degree, 6) << "its other fields stay";
    EXPECT_TRUE (rig.processor.planets[1].active);
    EXPECT_EQ (canvas.selected, -1);
    EXPECT_EQ (canvas.hovered, -1);
    EXPECT_EQ (rig.changes, 1);
    EXPECT_TRUE (rig.status().isEmpty());

    // Taken after the removal, which also cleared the selection: the next click finds nothing
    // selected and must answer with a message instead of a commit.
    const int version = rig.version();
    gui::click (A::removeChip (e), {});
    EXPECT_EQ (rig.status(), "SELECT A PLANET FIRST: CLICK ONE");
    EXPECT_EQ (rig.statusMsLeft(), 2200);
    EXPECT_EQ (rig.version(), version);

    // Gives the clear a selection to drop. The clock then runs past the 2200 ms of the message
    // before it.
    canvas.selected = 1;
    rig.now += 5000;
    gui::click (A::clearChip (e), {});
    for (const auto& planet : rig.processor.planets)
        EXPECT_FALSE (planet.active);
    // Clearing, like removing, takes away the active flag and leaves the ring that activate set.
    EXPECT_EQ (rig.processor.planets[1].ring, 1);
    EXPECT_EQ (canvas.selected, -1);
    // One report for the removal and one for the clear; the refused removal between them made
    // none.
    EXPECT_EQ (rig.changes, 2);
    EXPECT_EQ (rig.status(), "ALL PLANETS CLEARED");
    EXPECT_EQ (rig.statusMsLeft(), 2000);

    // Nothing left to clear: no commit, no message.
    rig.now += 5000;
    gui::click (A::clearChip (e), {});
    // The one commit since version was read is the first clear's; this second click adds none.
    EXPECT_EQ (rig.version(), version + 1);
    EXPECT_EQ (rig.changes, 2);
    // The earlier message had 2000 ms and 5000 have passed, so time left above zero would mean a
    // new message.
    EXPECT_LE (rig.statusMsLeft(), 0);
}
