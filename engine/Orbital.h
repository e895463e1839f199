#pragma once

#include <algorithm>
#include <array>
#include <cmath>

// The orbit model, shared by the engine and the orbit view.
namespace Orbital
{
struct Planet
{
    bool active = false;
    int degree = 0;       // scale or chord degree; any integer (wraps into higher octaves)
    int ring = 3;         // 0..5, index into PERIODS_BEATS
    float phase = 0.0f;   // fraction of a revolution
    float vel = 0.8f;     // 0..1
    int oct = 0;          // octave shift; only its sign is played

    bool operator== (const Planet& o) const
    {
        return active == o.active && degree == o.degree && ring == o.ring && phase == o.phase
               && vel == o.vel && oct == o.oct;
    }
};

constexpr int NUM_PLANETS = 8;
constexpr int NUM_RINGS = 6;

// Beats per revolution of rings 0..5.
constexpr double PERIODS_BEATS[NUM_RINGS] = { 0.25, 0.5, 0.75, 1.0, 2.0, 4.0 };

using Planets = std::array<Planet, NUM_PLANETS>;

// Saved states may carry any ring, phase or velocity. The audio thread plays a planet, and the
// orbit view draws and hit-tests it, through these same clamps.
inline int clampRing (int ring) noexcept { return std::clamp (ring, 0, NUM_RINGS - 1); }
inline float phaseFraction (float phase) noexcept { return std::isfinite (phase) ? phase - std::floor (phase) : 0.0f; }
inline float clampVelocity (float vel) noexcept { return ! std::isfinite (vel) || vel < 0.05f ? 0.05f : std::min (vel, 1.0f); }

// The caption of a ring: its period as a note length.
inline const char* ringLabel (int ring) noexcept
{
    static constexpr const char* labels[NUM_RINGS] = { "1/16", "1/8", "1/8.", "1/4", "1/2", "1 bar" };
    return labels[clampRing (ring)];
}
}   // namespace Orbital
