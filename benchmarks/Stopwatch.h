#pragma once

// The clock of the manually timed benchmarks: each iteration reports only the work it measures.

#include <chrono>

using Clock = std::chrono::steady_clock;

inline double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}
