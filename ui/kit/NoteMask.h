#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace od
{
// A set of MIDI notes as the engine publishes it: word 0 holds notes 0..63, word 1 notes 64..127.
using NoteMask = std::array<uint64_t, 2>;

inline bool hasNote (const NoteMask& mask, int note) noexcept
{
    return note >= 0 && note < 128 && ((mask[(std::size_t) (note >> 6)] >> (note & 63)) & 1u) != 0;
}
}   // namespace od
