#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

// Hands a small value from one writer thread to any reader without the writer ever waiting: the
// writer makes the sequence odd, writes the value and makes the sequence even again; a reader
// that finds the sequence odd or changed across its copy copies again. The value lives in atomic
// words, so a copy taken while the writer writes is thrown away, never a data race.
template <typename T>
class SeqLock
{
    static_assert (std::is_trivially_copyable_v<T> && sizeof (T) % sizeof (uint32_t) == 0,
                   "the value is copied as whole 32-bit words");
    static_assert (std::atomic<uint32_t>::is_always_lock_free, "the writer may not lock");

public:
    explicit SeqLock (const T& initial = T {}) noexcept { write (initial); }

    // Writer side (one thread only): a fixed number of stores, never a wait.
    void write (const T& value) noexcept
    {
        uint32_t words[numWords];
        std::memcpy (words, &value, sizeof (T));

        const auto start = sequence.load (std::memory_order_relaxed);
        sequence.store (start + 1, std::memory_order_relaxed);
        // Release: a reader that sees any of these words also sees the odd sequence before them.
        for (int i = 0; i < numWords; ++i)
            payload[i].store (words[i], std::memory_order_release);
        sequence.store (start + 2, std::memory_order_release);
    }

    // Reader side (any thread): the newest value written whole.
    T read() const noexcept
    {
        uint32_t words[numWords];
        for (;;)
        {
            const auto before = sequence.load (std::memory_order_acquire);
            for (int i = 0; i < numWords; ++i)
                words[i] = payload[i].load (std::memory_order_acquire);
            if ((before & 1) == 0 && sequence.load (std::memory_order_relaxed) == before)
                break;
            std::this_thread::yield();   // a write came between: read again
        }

        T value;
        std::memcpy (&value, words, sizeof (T));
        return value;
    }

private:
    static constexpr int numWords = (int) (sizeof (T) / sizeof (uint32_t));

    std::atomic<uint32_t> sequence { 0 };
    std::atomic<uint32_t> payload[numWords] {};
};
