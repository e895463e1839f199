/*
 * Draws planets circling on rings around a sun and turns mouse actions into edits of them. The
 * mouse handlers change the working copy in planets, and writeBack hands it to the processor and
 * repaints; the timer goes the other way, reloading the copy when the processor's version differs
 * from the last one seen. Each timer frame picks one orbit position and repaints the areas that
 * changed; paint then draws that same position and records what it drew. Hit tests and new phases
 * use the painted position, so a click lands on what the user sees.
 */
#include "OrbitCanvas.h"

#include "PopupClick.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float INNER_RING_RADIUS = 44.0f;
constexpr float OUTER_RING_MARGIN = 22.0f;   // from the outer ring to the shorter side
constexpr float HIT_RADIUS = 22.0f;          // a planet is hit strictly closer than this
constexpr float RING_ADD_DISTANCE = 16.0f;   // a click strictly closer than this to a ring adds a planet
constexpr float NEW_PLANET_VELOCITY = 0.8f;
constexpr int TIMER_MS = 20;
constexpr float FLASH_DECAY = 0.86f;
constexpr double TWO_PI = 2.0 * juce::MathConstants<double>::pi;

// The bounds of a circle; a negative radius (a canvas too small for its rings) draws nothing.
juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    // Below zero, the width and height would turn negative, so a radius of -5 becomes an empty box
    // at the centre.
    radius = std::max (0.0f, radius);
    return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
}

// Floor rounds towards minus infinity, so negative turns wrap upwards as well: -0.25 gives 0.75,
// where std::fmod would give -0.25.
double fraction (double x) { return x - std::floor (x); }

float planetRadius (const Orbital::Planet& planet) { return 7.0f + 8.0f * Orbital::clampVelocity (planet.vel); }
}   // namespace

OrbitCanvas::OrbitCanvas (SonvexAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    // Plays from before the view opened do not flash.
    for (size_t i = 0; i < lastHits.size(); ++i)
        lastHits[i] = processor.planetHitCounts[i].load (std::memory_order_relaxed);
    // Taking the version along with the planets keeps the first timer tick from reloading the same
    // state. The timer itself is started by visibilityChanged or setAnimating, not here.
    reloadFromProcessor();
}

//==================================================================================================
// The hand-over with the processor

void OrbitCanvas::reloadFromProcessor()
{
    // The selection is a slot index, so it survives a reload as long as that slot is still active.
    // The hover is dropped instead, because another planet may now lie under the mouse; the next
    // tick or mouse move finds it again. Nothing is reported here: the timer calls notifyChange
    // after its reload.
    planets = processor.planets;
    lastVersion = processor.planetsVersion.load();
    if (selected >= 0 && ! isActivePlanet (selected))
        selected = -1;
    hovered = -1;
    repaint();
}

void OrbitCanvas::commitPlanets()
{
    lastVersion = processor.commitPlanets (planets);
}

//==================================================================================================
// Geometry

juce::Point<float> OrbitCanvas::centre() const
{
    return { (float) getWidth() * 0.5f, (float) getHeight() * 0.5f };
}

// Spaces the rings evenly from 44 px to 22 px short of the nearer edge. On a 600 px square the
// span is 300 - 22 - 44 = 234, so the inner ring lies at 44 and the outermost at 278. With a
// shorter side under 132 px the span is negative and the outer rings shrink inwards, even below
// zero, which circle() catches.
float OrbitCanvas::ringRadius (int ring) const
{
    const float span = (float) std::min (getWidth(), getHeight()) * 0.5f - OUTER_RING_MARGIN - INNER_RING_RADIUS;
    return (float) ring * span / (float) (Orbital::NUM_RINGS - 1) + INNER_RING_RADIUS;
}

// Before the first paint there is no drawn position, so the processor's current one stands in.
double OrbitCanvas::orbitBeat() const
{
    // The mouse works with the positions the last paint put on the screen.
    return hasPaintBeat ? paintBeat : processor.orbitPosition.load();
}

juce::Point<float> OrbitCanvas::planetCentre (const Orbital::Planet& planet) const
{
    return planetCentreAt (planet, orbitBeat());
}

juce::Point<float> OrbitCanvas::planetCentreAt (const Orbital::Planet& planet, double beat) const
{
    // Drawn where the audio thread plays it: a restored ring or phase out of range is clamped alike.
    const int ring = Orbital::clampRing (planet.ring);
    // Turns count from the start line on the right and run clockwise, because y grows downwards:
    // 0.25 is the bottom and 0.75 the top. With a period of 8 beats, phase 0.25 at beat 2 gives
    // 0.25 + 2 / 8 = 0.5, left of the sun.
    const double turns = fraction (Orbital::phaseFraction (planet.phase) + beat / Orbital::PERIODS_BEATS[ring]);
    const auto angle = (float) (TWO_PI * turns);
    const auto c = centre();
    return { c.x + std::cos (angle) * ringRadius (ring), c.y + std::sin (angle) * ringRadius (ring) };
}

int OrbitCanvas::planetAt (juce::Point<float> point) const
{
    int nearest = -1;
    // Starting at the hit radius makes one comparison do both jobs: a planet must be closer than
    // 22 px and closer than the best so far. At equal distance the lower index wins.
    float nearestDistance = HIT_RADIUS;
    for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
    {
        const auto& planet = planets[(size_t) i];
        if (! planet.active)
            continue;

        const float distance = point.getDistanceFrom (planetCentre (planet));
        if (distance < nearestDistance)
        {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// Returns a valid ring however far away the point is, so callers that need closeness test the
// distance themselves. Halfway between two rings the inner one wins, as the comparison is strict.
int OrbitCanvas::nearestRing (juce::Point<float> point) const
{
    const float distance = centre().getDistanceFrom (point);
    int nearest = 0;
    for (int k = 1; k < Orbital::NUM_RINGS; ++k)
        if (std::abs (ringRadius (k) - distance) < std::abs (ringRadius (nearest) - distance))
            nearest = k;
    return nearest;
}

// The inverse of planetCentreAt. A point straight below the sun is at 0.25 turns; at beat 2 with a
// period of 8 beats the phase is 0.25 - 0.25 = 0, and drawing adds the 0.25 back. The ring indexes
// the period table directly, so it must be in range already.
float OrbitCanvas::phaseAt (juce::Point<float> point, int ring) const
{
    // The phase that puts a planet of this ring under the point at the current orbit beat.
    const auto offset = point - centre();
    const float angle = std::atan2 (offset.y, offset.x);
    // atan2 gives -0.5 to 0.5 turns and the orbit beat keeps growing, so the difference is wrapped
    // back into one turn.
    return (float) fraction ((double) angle / TWO_PI - orbitBeat() / Orbital::PERIODS_BEATS[ring]);
}

//==================================================================================================
// Edits

bool OrbitCanvas::isActivePlanet (int index) const
{
    return index >= 0 && index < Orbital::NUM_PLANETS && planets[(size_t) index].active;
}

bool OrbitCanvas::addPlanet (int ring, float phase)
{
    // The first inactive slot is reused and the others stay where they are, because selection,
    // flashes and hit counts are kept by slot index.
    const auto freeSlot = std::find_if (planets.begin(), planets.end(), [] (const auto& p) { return ! p.active; });
    if (freeSlot == planets.end())
        return false;

    // Counted before the new planet goes in: with three active it gets degree 3, shown as 4, and
    // with seven active the degree wraps to 0.
    const int activeCount = (int) std::count_if (planets.begin(), planets.end(), [] (const auto& p) { return p.active; });
    *freeSlot = { true, activeCount % 7, ring, phase, NEW_PLANET_VELOCITY, 0 };
    selected = (int) (freeSlot - planets.begin());
    // The selection is set before the commit and the report, so the owner's callback already finds
    // the new planet selected and stored.
    writeBack();
    notifyChange();
    return true;
}

bool OrbitCanvas::addPlanetAtTop (int ring)
{
    // The top is three quarters of a turn from the start line, the ring's clock running at the beat
    // the view shows.
    ring = Orbital::clampRing (ring);
    // Clamped first because the ring indexes the period table here. With a period of 8 beats at
    // beat 2, the phase is 0.75 - 0.25 = 0.5, which the drawing turns back into 0.75, the top.
    return addPlanet (ring, (float) fraction (0.75 - orbitBeat() / Orbital::PERIODS_BEATS[ring]));
}

// The callback edits the working copy in place, and the whole set is committed afterwards. With no
// active selection the callback is not run.
void OrbitCanvas::editSelectedPlanet (const std::function<void (Orbital::Planet&)>& change)
{
    if (! isActivePlanet (selected))
        return;

    change (planets[(size_t) selected]);
    writeBack();
}

void OrbitCanvas::removePlanet (int index)
{
    // An out-of-range index changes nothing. An inactive slot in range still goes through the
    // commit, clears the selection and reports.
    if (! juce::isPositiveAndBelow (index, Orbital::NUM_PLANETS))
        return;
    planets[(size_t) index].active = false;
    commitRemoval();
}

void OrbitCanvas::removeAllPlanets()
{
    for (auto& planet : planets)
        planet.active = false;
    commitRemoval();
}

// The shared end of both removals. Selection and hover are cleared first, so neither the repaint
// nor the owner's callback works with the index of an emptied slot.
void OrbitCanvas::commitRemoval()
{
    selected = -1;
    hovered = -1;
    writeBack();
    notifyChange();
}

void OrbitCanvas::writeBack()
{
    commitPlanets();
    repaint();
}

void OrbitCanvas::notifyChange()
{
    if (onChange)
        onChange();
}

//==================================================================================================
// Mouse

void OrbitCanvas::mouseMove (const juce::MouseEvent& e)
{
    const int hit = planetAt (e.position);
    // Mouse moves come in quickly; without this exit each one would repaint the whole canvas.
    if (hit == hovered)
        return;

    hovered = hit;
    setMouseCursor (hit >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void OrbitCanvas::mouseExit (const juce::MouseEvent&)
{
    if (hovered == -1)
        return;

    hovered = -1;
    repaint();
}

void OrbitCanvas::mouseDown (const juce::MouseEvent& e)
{
    const int hit = planetAt (e.position);

    // Tested before anything else, and it returns even on a miss, so a pop-up click on an empty
    // stretch of ring does not add a planet.
    if (od::isPopupClick (e))
    {
        if (hit >= 0)
            removePlanet (hit);
        return;
    }

    if (hit >= 0)
    {
        // Selecting writes nothing to the processor.
        selected = hit;
        // A press on a planet is both a selection and the possible start of a drag. The owner is
        // told although no planet changed, since the selection did.
        dragging = true;
        notifyChange();
        repaint();
        return;
    }

    const int ring = nearestRing (e.position);
    // With all slots taken, addPlanet returns false and the press starts no drag, leaving the
    // former selection as it was.
    if (std::abs (ringRadius (ring) - centre().getDistanceFrom (e.position)) < RING_ADD_DISTANCE)
    {
        // Held down, the button drags the new planet at once.
        if (addPlanet (ring, phaseAt (e.position, ring)))
            dragging = true;
        return;
    }

    // A press away from planets and rings clears the selection.
    selected = -1;
    notifyChange();
    repaint();
}

void OrbitCanvas::mouseDrag (const juce::MouseEvent& e)
{
    // The active check matters besides the flag: a double click removes the planet while the
    // button is still down, and later movement must not edit its slot.
    if (! dragging || ! isActivePlanet (selected))
        return;

    auto& planet = planets[(size_t) selected];
    // The ring comes first because the phase depends on that ring's period. The planet snaps to
    // the nearest ring and takes the pointer's angle, and the processor gets it on each step.
    planet.ring = nearestRing (e.position);
    planet.phase = phaseAt (e.position, planet.ring);
    writeBack();
}

void OrbitCanvas::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void OrbitCanvas::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Each press of a pop-up double click has already gone through mouseDown. Removing here too
    // could take a second planet lying close by.
    if (od::isPopupClick (e))
        return;

    if (const int hit = planetAt (e.position); hit >= 0)
        removePlanet (hit);
}

//==================================================================================================
// Timer: runs only while the canvas is visible and its owner lets it

void OrbitCanvas::visibilityChanged()
{
    updateTimer();
}

void OrbitCanvas::setAnimating (bool shouldAnimate)
{
    animating = shouldAnimate;
    updateTimer();
}

// isVisible() tells of this component's own flag, not of its window, hence the second condition
// from the owner. A running timer is left alone, as starting it again would reset its countdown.
void OrbitCanvas::updateTimer()
{
    if (! isVisible() || ! animating)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (TIMER_MS);
}

// Below the cutoff a flash counts as exactly 0, so the timer's comparison settles and repainting
// can stop. From 1.0, decay by 0.86 a frame gives about 0.023 after 25 steps and 0.0198 after 26,
// so a flash shows for about half a second. paintPlanets uses the same cutoff.
float OrbitCanvas::drawnFlash (size_t index) const
{
    return flash[index] > 0.02f ? flash[index] : 0.0f;
}

juce::Rectangle<int> OrbitCanvas::planetArea (size_t index, double beat) const
{
    const auto& planet = planets[index];
    if (! planet.active)
        return {};

    // The flash, the hover halo, the selection ring and the number's box, antialiasing included.
    const int i = (int) index;
    const float radius = planetRadius (planet);
    float reach = std::max (radius + 8.0f * drawnFlash (index), 10.0f);
    if (hovered == i && selected != i)
        reach = std::max (reach, 22.0f);
    if (selected == i)
        reach = std::max (reach, radius + 4.2f);
    return circle (planetCentreAt (planet, beat), reach + 2.0f).getSmallestIntegerContainer();
}

// Runs in a fixed order: flashes, changes from elsewhere, hover, then the areas to repaint, so the
// areas are worked out from the state that will be painted.
void OrbitCanvas::timerCallback()
{
    for (size_t i = 0; i < (size_t) Orbital::NUM_PLANETS; ++i)
    {
        // Compared for any difference, so several plays within one frame give one flash at full
        // strength.
        const int hits = processor.planetHitCounts[i].load (std::memory_order_relaxed);
        if (hits != lastHits[i])
        {
            lastHits[i] = hits;
            flash[i] = 1.0f;
        }
        else
        {
            flash[i] *= FLASH_DECAY;
        }
    }

    // A drag writes all 8 planets on every step, so a change made elsewhere meanwhile is replaced.
    if (! dragging && processor.planetsVersion.load() != lastVersion)
    {
        reloadFromProcessor();
        notifyChange();
    }

    // Planets pass under a mouse that stands still, so the hover is looked up on each frame and
    // not just on mouse moves.
    const int hoveredBefore = hovered;
    if (isMouseOver (false))
        hovered = planetAt (getMouseXYRelative().toFloat());

    // Read once for the whole frame. If paint read the moving position again, a planet could be
    // drawn partly outside the area repainted for it and be cut off.
    frameBeat = processor.orbitPosition.load();
    hasFrameBeat = true;
    if (hovered != hoveredBefore)
    {
        repaint();
        return;
    }

    // Each planet that moved or flashes: where the last paint drew it and where it goes.
    for (size_t i = 0; i < (size_t) Orbital::NUM_PLANETS; ++i)
    {
        const auto area = planetArea (i, frameBeat);
        // Areas are whole pixels, so a planet that barely moves inside the same box costs nothing,
        // and a standing orbit without flashes repaints nothing.
        if (area != paintedAreas[i] || drawnFlash (i) != paintedFlashes[i])
        {
            // The old area wipes the planet from its former place, the new one draws it; they may
            // overlap.
            repaint (paintedAreas[i]);
            repaint (area);
        }
    }
}

//==================================================================================================
// Painting

void OrbitCanvas::paint (juce::Graphics& g)
{
    // What the cached background shows besides the size: the accent, the sun's label, the ring
    // holding the selection.
    const int selectedRing = isActivePlanet (selected) ? Orbital::clampRing (planets[(size_t) selected].ring) : -1;
    // Whatever paintBackground draws that can change must be part of this key, or the old picture
    // stays. No selection counts as ring -1, which differs from ring 0.
    const auto key = (centreLabel.hashCode64() * 31 + (juce::int64) accent.getARGB()) * 31 + selectedRing;
    background.draw (g, *this, key, [this] (juce::Graphics& layer) { paintBackground (layer); });

    const juce::Graphics::ScopedSaveState clipped (g);
    od::clipToRoundedRectangle (g, getLocalBounds().toFloat(), cornerSize);

    // A frame the timer asked for draws the position it repainted for.
    paintBeat = hasFrameBeat ? frameBeat : processor.orbitPosition.load();
    // Set before the planets are drawn: planetCentre reads paintBeat through orbitBeat, which
    // ignores it until this flag is true. The recorded areas and the drawn circles then use one
    // position.
    hasPaintBeat = true;

    paintPlanets (g);
    paintHints (g);
}

void OrbitCanvas::paintBackground (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto c = centre();

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff241a23), 0.0f, juce::Colour (0xff1e1520), bounds.getHeight()));
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (od::ink (0x0f));
    g.drawRoundedRectangle (bounds.reduced (0.5f), cornerSize, 1.0f);

    const juce::Graphics::ScopedSaveState clipped (g);
    od::clipToRoundedRectangle (g, bounds, cornerSize);

    const float glowRadius = 0.9f * ringRadius (Orbital::NUM_RINGS - 1);
    // The glow fades to the same accent at zero alpha, reaching nothing at 90 percent of the
    // outermost ring.
    g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) 0x1a), c, accent.withAlpha ((juce::uint8) 0),
                                             c.translated (glowRadius, 0.0f), true));
    g.fillEllipse (circle (c, glowRadius));

    g.setColour (od::ink (0x1f));
    // The line starts 20 px from the centre, under the sun's opaque 25 px disc, so it seems to
    // leave the sun's edge. This needs the sun painted last.
    g.drawLine (c.x + 20.0f, c.y, c.x + ringRadius (Orbital::NUM_RINGS - 1) + 12.0f, c.y, 1.0f);

    paintRings (g);
    paintSun (g);
}

void OrbitCanvas::paintRings (juce::Graphics& g)
{
    const auto c = centre();
    const int selectedRing = isActivePlanet (selected) ? Orbital::clampRing (planets[(size_t) selected].ring) : -1;

    for (int k = 0; k < Orbital::NUM_RINGS; ++k)
    {
        const float radius = ringRadius (k);
        const bool holdsSelection = k == selectedRing;
        g.setColour (od::ink (holdsSelection ? 0x29 : 0x0f));
        g.drawEllipse (circle (c, radius), holdsSelection ? 1.4f : 1.0f);

        // Each caption ends 2 px inside its ring, just below the start line.
        g.setColour (juce::Colour (0xff6e5f6b));
        g.setFont (od::mono (8.5f));
        g.drawText (Orbital::ringLabel (k), (int) (c.x + radius - 30.0f), (int) (c.y + 5.0f), 28, 11,
                    juce::Justification::centredRight, true);
    }
}

// Three layers from the outside in: a translucent 30 px halo, an opaque dark disc of 25 px that
// covers the start line, and its accent outline.
void OrbitCanvas::paintSun (juce::Graphics& g)
{
    const auto c = centre();
    g.setColour (accent.withAlpha ((juce::uint8) 0x4c));
    g.fillEllipse (circle (c, 30.0f));
    g.setColour (juce::Colour (0xff0d0e16));
    g.fillEllipse (circle (c, 25.0f));
    g.setColour (accent);
    g.drawEllipse (circle (c, 25.0f), 1.4f);

    g.setColour (juce::Colours::white);
    g.setFont (od::grotesk (13.0f, true));
    g.drawText (centreLabel, (int) (c.x - 34.0f), (int) (c.y - 9.0f), 68, 18, juce::Justification::centred, true);
}

void OrbitCanvas::paintPlanets (juce::Graphics& g)
{
    for (size_t i = 0; i < (size_t) Orbital::NUM_PLANETS; ++i)
    {
        // Recorded for inactive slots too: their area is then empty, and the timer does not keep
        // comparing against a removed planet's old place.
        paintedAreas[i] = planetArea (i, paintBeat);
        paintedFlashes[i] = drawnFlash (i);

        const auto& planet = planets[i];
        if (! planet.active)
            continue;

        const auto colour = od::padColour (planet.degree);
        const auto p = planetCentre (planet);
        const float radius = planetRadius (planet);
        const int index = (int) i;

        if (flash[i] > 0.02f)
        {
            g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.55f * flash[i])));
            g.fillEllipse (circle (p, radius + 8.0f * flash[i]));
        }
        if (hovered == index && selected != index)
        {
            g.setColour (juce::Colour (0x29ffffff));
            // The same 22 px as HIT_RADIUS, so the halo shows how near a click has to be.
            g.fillEllipse (circle (p, 22.0f));
        }

        g.setColour (colour);
        g.fillEllipse (circle (p, radius));

        if (selected == index)
        {
            g.setColour (juce::Colours::white);
            g.drawEllipse (circle (p, radius + 3.5f), 1.4f);
        }

        // Shown as 1..7; a restored degree may be any int, so the number is formed in 64 bits.
        g.setColour (od::darkText);
        g.setFont (od::mono (9.0f, true));
        // Truncating the corner shifts the box by less than a pixel, which the 2 px margin in
        // planetArea takes up.
        g.drawText (juce::String ((juce::int64) planet.degree + 1), (int) (p.x - 8.0f), (int) (p.y - 6.0f), 16, 12,
                    juce::Justification::centred, false);
    }
}

void OrbitCanvas::paintHints (juce::Graphics& g)
{
    const bool empty = std::none_of (planets.begin(), planets.end(), [] (const auto& p) { return p.active; });
    if (empty)
    {
        // Ends 60 px above the middle.
        g.setColour (od::headingGrey);
        g.setFont (od::mono (10.0f).withExtraKerningFactor (0.14f));
        // A 400 px high canvas gives a box of 400 - 200 - 60 = 140 px with the text at its bottom.
        // Under about 120 px the height is held at 0.
        const int height = getHeight();
        g.drawText ("CLICK A RING TO ADD A PLANET", 0, 0, getWidth(), std::max (0, height - height / 2 - 60),
                    juce::Justification::centredBottom, false);
    }

    if (processor.orbitFrozen.load())
    {
        g.setColour (od::gold.withAlpha ((juce::uint8) 0x29));
        g.fillRoundedRectangle ({ 14.0f, 12.0f, 160.0f, 22.0f }, 7.0f);
        g.setColour (od::gold);
        // Inset by half a pixel on each side, so the 1 px outline falls on whole pixels.
        g.drawRoundedRectangle ({ 14.5f, 12.5f, 159.0f, 21.0f }, 7.0f, 1.0f);
        g.setFont (od::mono (9.5f, true).withExtraKerningFactor (0.14f));
        g.drawText (od::utf8 ("FROZEN \xc2\xb7 CLICK TO EDIT"), 14, 12, 160, 22, juce::Justification::centred, false);
    }
}
