#pragma once

#include <array>

// The orbit model, shared by the engine and the orbit view.
namespace Orbital
{
struct Planet
{
    bool active = false;
    int degree = 0;     // scale or chord degree; any integer (wraps into higher octaves)
    int ring = 3;       // 0..5, index into PERIODS_BEATS
    float phase = 0.0f; // fraction of a revolution
    float vel = 0.8f;   // 0..1
    int oct = 0;        // octave shift; only its sign is played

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
} // namespace Orbital
