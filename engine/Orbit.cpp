// The orbit: planets handed from the message thread to the audio thread, the orbit clock, the
// note pool and the planets' crossings of the start line.
#include "SonvexAudioProcessor.h"

#include <algorithm>
#include <cmath>

int SonvexAudioProcessor::commitPlanets (const Orbital::Planets& newPlanets)
{
    planets = newPlanets;
    publishPlanetsToAudioThread();
    writePlanetsToState();
    return planetsVersion.fetch_add (1) + 1;
}

void SonvexAudioProcessor::publishPlanetsToAudioThread()
{
    auto& rt = planetsRt.back();
    for (int i = 0; i < Orbital::NUM_PLANETS; ++i)
    {
        const auto& planet = planets[(size_t) i];
        // Restored states may carry any degree, phase or velocity: a degree this high plays no
        // note with any pool (up to 16 notes), and non-finite values must not reach the engine.
        rt.degree[i] = std::min (planet.degree, 16 * 12);
        rt.ring[i] = std::clamp (planet.ring, 0, Orbital::NUM_RINGS - 1);
        rt.octSign[i] = planet.oct > 0 ? 1 : (planet.oct < 0 ? -1 : 0);
        rt.phaseFrac[i] = std::isfinite (planet.phase) ? planet.phase - std::floor (planet.phase) : 0.0f;
        rt.vel[i] = ! std::isfinite (planet.vel) || planet.vel < 0.05f ? 0.05f : std::min (planet.vel, 1.0f);
        rt.active[i] = planet.active ? 1 : 0;
    }
    planetsRt.publish();
}

void SonvexAudioProcessor::processOrbit() {}
void SonvexAudioProcessor::rebuildOrbitPoolFromScale (int, int) {}
