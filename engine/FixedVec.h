#pragma once

#include <cassert>
#include <cstdint>

// A fixed-capacity value array with a count, for the audio thread where nothing may allocate.
// A push onto a full array is dropped (and reported by the return value); removal keeps order.
template <typename T, int Capacity>
class FixedVec
{
public:
    static constexpr int capacity = Capacity;

    int size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    bool full() const noexcept { return count >= Capacity; }

    T& operator[] (int i) noexcept
    {
        assert (i >= 0 && i < count);
        return items[i];
    }
    const T& operator[] (int i) const noexcept
    {
        assert (i >= 0 && i < count);
        return items[i];
    }

    T& back() noexcept
    {
        assert (count > 0);
        return items[count - 1];
    }
    const T& back() const noexcept
    {
        assert (count > 0);
        return items[count - 1];
    }

    T* begin() noexcept { return items; }
    T* end() noexcept { return items + count; }
    const T* begin() const noexcept { return items; }
    const T* end() const noexcept { return items + count; }
    const T* data() const noexcept { return items; }

    bool push_back (const T& value) noexcept
    {
        if (count >= Capacity)
            return false;
        items[count++] = value;
        return true;
    }

    void clear() noexcept { count = 0; }

    void removeAt (int index) noexcept
    {
        assert (index >= 0 && index < count);
        for (int i = index; i + 1 < count; ++i)
            items[i] = items[i + 1];
        --count;
    }

    // Removes every item matching pred, keeping the order of the rest.
    template <typename Pred>
    void removeIf (Pred pred) noexcept
    {
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (! pred (items[i]))
                items[kept++] = items[i];
        count = kept;
    }

private:
    T items[Capacity] {};
    int count = 0;
};
