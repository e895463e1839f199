#pragma once

// Watches one thread for what a real-time callback must never do: touch the heap (malloc, calloc,
// realloc, free, aligned allocation, operator new and delete) or lock a mutex. Linking
// RealtimeWatch.cpp into a program replaces those functions for the whole program; they behave as
// usual and only record a violation while the calling thread is inside a watch.

#include <cstddef>
#include <string>

namespace RealtimeWatch
{
// Starts and ends watching the calling thread. Other threads are never watched.
void begin() noexcept;
void end() noexcept;

// Violations seen since the last reset, on any watched thread.
int violations() noexcept;
void reset() noexcept;

// The first violation since the last reset: what was called, its size, and the call stack.
std::string describeFirstViolation();

// Watches the calling thread for the lifetime of the object.
struct Scope
{
    Scope() noexcept { begin(); }
    ~Scope() { end(); }
    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;
};
}   // namespace RealtimeWatch
