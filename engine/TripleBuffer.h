#pragma once

#include <atomic>

// Hands a whole value from one writer thread to one reader thread without locks or waiting:
// the writer fills its back copy and publishes it; the reader picks up the newest published copy
// and never sees one half-written. The writer must write the complete value before each publish.
template <typename T>
class TripleBuffer
{
public:
    // Writer side.
    T& back() noexcept { return copies[backIndex]; }

    void publish() noexcept
    {
        backIndex = latest.exchange (backIndex | freshBit, std::memory_order_acq_rel) & indexMask;
    }

    // Reader side: the newest published value.
    const T& read() noexcept
    {
        if (latest.load (std::memory_order_relaxed) & freshBit)
            frontIndex = latest.exchange (frontIndex, std::memory_order_acq_rel) & indexMask;
        return copies[frontIndex];
    }

private:
    static constexpr int freshBit = 4;
    static constexpr int indexMask = 3;

    T copies[3] {};
    std::atomic<int> latest { 1 };
    int backIndex = 0;
    int frontIndex = 2;
};
