// Replaces the heap and mutex entry points of the whole program with versions that forward to
// glibc and record a violation when the calling thread is being watched. JUCE's containers call
// malloc and realloc directly, so operator new alone would not be enough.
#include "RealtimeWatch.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <new>
#include <pthread.h>

// The names under which glibc exports its own allocator. Calling malloc from here would run the
// replacement below again. No public header declares these functions.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
void* __libc_memalign (size_t, size_t);
}

namespace
{
// Deeper stacks lose their outermost frames.
constexpr int MAX_FRAMES = 48;

// One flag per thread, so a watch on the audio thread leaves the allocations of other threads
// unrecorded.
thread_local bool watching = false;
thread_local bool recording = false;   // the recorder's own calls pass through

// Atomic because several threads may be watched at once.
std::atomic<int> violationCount { 0 };

// Fixed in size, so that a violation can be stored without touching the heap.
struct Violation
{
    // Points to a string literal of the caller; the text is not copied.
    const char* what = nullptr;
    size_t bytes = 0;
    void* frames[MAX_FRAMES] {};
    int numFrames = 0;
};

Violation firstViolation;

// Every replaced function calls this before it forwards. All violations are counted, but only the
// first one is kept in detail.
void noteViolation (const char* what, size_t bytes) noexcept
{
    if (! watching || recording)
        return;

    // Must be set before backtrace(), which may itself allocate or lock and would otherwise come
    // back here as a new violation.
    recording = true;
    // fetch_add returns the old count, so just one thread sees 0 and writes firstViolation, even
    // when two arrive together.
    if (violationCount.fetch_add (1) == 0)
    {
        firstViolation.what = what;
        firstViolation.bytes = bytes;
        firstViolation.numFrames = backtrace (firstViolation.frames, MAX_FRAMES);
    }
    recording = false;
}

using MutexFunction = int (*) (pthread_mutex_t*);

// Finds the mutex function that this program's own definition hides and stores it in the slot. Two
// threads may both look it up at first; they store the same pointer, so no lock is needed.
MutexFunction nextMutexFunction (std::atomic<MutexFunction>& slot, const char* name) noexcept
{
    auto function = slot.load (std::memory_order_acquire);
    if (function == nullptr)
    {
        function = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, name));
        slot.store (function, std::memory_order_release);
    }
    return function;
}

// Constant-initialised, so a mutex locked by another static constructor already finds a valid
// slot.
std::atomic<MutexFunction> realLock { nullptr };
std::atomic<MutexFunction> realTryLock { nullptr };

// The unwinder loads itself (and allocates) on its first use: do that before anything is watched.
struct PrimeUnwinder
{
    PrimeUnwinder()
    {
        void* frames[4];
        // The frames are discarded; the call matters only for its side effect.
        backtrace (frames, 4);
    }
} primeUnwinder;

// Goes straight to glibc, so operator new counts as one violation under its own name and not as a
// malloc too. A size of 0 becomes 1, because new must return a non-null pointer.
void* allocateOrThrow (size_t size)
{
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (size_t size, std::align_val_t alignment)
{
    if (void* p = __libc_memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Shared by every operator delete. All blocks come from the same glibc allocator, so the size and
// alignment passed to delete aren't needed. Deleting null touches no heap and is no violation.
void release (void* p) noexcept
{
    if (p != nullptr)
        noteViolation ("free / operator delete", 0);
    __libc_free (p);
}

// Turns "app(_Z3foov+0x1a) [0x...]" into "foo()". A line that doesn't fit this form is returned
// whole.
std::string demangledFrame (const char* symbol)
{
    // "binary(mangled+0x1a) [0x...]"
    std::string line (symbol);
    const auto open = line.find ('(');
    const auto plus = line.find ('+', open);
    // In "app(+0x1a)" the plus directly follows the bracket: there is no symbol, and the offset
    // has to stay visible for addr2line.
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1)
        return line;

    const auto mangled = line.substr (open + 1, plus - open - 1);
    int status = 0;
    char* name = abi::__cxa_demangle (mangled.c_str(), nullptr, nullptr, &status);
    // Plain C names don't demangle, so their line is kept as it is.
    if (status != 0 || name == nullptr)
        return line;

    std::string result (name);
    // __cxa_demangle allocates the name with malloc and leaves it to the caller to free.
    std::free (name);
    return result;
}
}   // namespace

namespace RealtimeWatch
{
// This is a flag and not a counter: the first end() stops the watch, however often begin() was
// called.
void begin() noexcept { watching = true; }
void end() noexcept { watching = false; }
int violations() noexcept { return violationCount.load(); }

// The count and the details are cleared in two steps, so call this while no thread is being
// watched.
void reset() noexcept
{
    violationCount.store (0);
    firstViolation = {};
}

// Builds strings and so allocates: call it after end(), or it adds violations of its own.
std::string describeFirstViolation()
{
    // Without a violation, firstViolation.what is null and must not reach std::string.
    if (violations() == 0)
        return "none";

    std::string text = std::string (firstViolation.what) + " (" + std::to_string (firstViolation.bytes) + " bytes)";
    // If the symbols can't be allocated, the report still names the call and its size.
    if (char** symbols = backtrace_symbols (firstViolation.frames, firstViolation.numFrames))
    {
        for (int i = 0; i < firstViolation.numFrames; ++i)
            text += "\n    " + demangledFrame (symbols[i]);
        // backtrace_symbols returns one block for all lines, so the separate strings must not be
        // freed.
        std::free (symbols);
    }
    return text + "\n    (addr2line -f -C -e <program> <offset> names the frames shown as offsets)";
}
}   // namespace RealtimeWatch

//==================================================================================================
// The replaced C entry points

extern "C"
{
void* malloc (size_t size) noexcept
{
    noteViolation ("malloc", size);
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size) noexcept
{
    // The product is only for the report. __libc_calloc gets both factors and makes its own
    // overflow check.
    noteViolation ("calloc", count * size);
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size) noexcept
{
    noteViolation ("realloc", size);
    return __libc_realloc (p, size);
}

void free (void* p) noexcept
{
    // Freeing null is allowed and does nothing, so it isn't counted.
    if (p != nullptr)
        noteViolation ("free", 0);
    __libc_free (p);
}

void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    noteViolation ("aligned_alloc", size);
    return __libc_memalign (alignment, size);
}

void* memalign (size_t alignment, size_t size) noexcept
{
    noteViolation ("memalign", size);
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** out, size_t alignment, size_t size) noexcept
{
    noteViolation ("posix_memalign", size);
    // The alignment must be a power of two and at least the size of a pointer: 24 & 23 is 16,
    // which is refused, while 16 & 15 is 0. Errors are returned as codes, and *out is left alone.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;

    *out = p;
    return 0;
}

int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    // A lock counts even when the mutex is free and nothing has to wait.
    noteViolation ("pthread_mutex_lock", 0);
    return nextMutexFunction (realLock, "pthread_mutex_lock") (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    // Counted as well, although a try-lock never waits.
    noteViolation ("pthread_mutex_trylock", 0);
    return nextMutexFunction (realTryLock, "pthread_mutex_trylock") (mutex);
}
}

//==================================================================================================
// The replaced C++ allocation functions

void* operator new (std::size_t size)
{
    noteViolation ("operator new", size);
    return allocateOrThrow (size);
}

void* operator new[] (std::size_t size)
{
    noteViolation ("operator new[]", size);
    return allocateOrThrow (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteViolation ("operator new", size);
    // The nothrow forms hand a null from glibc to the caller where the others throw.
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteViolation ("operator new[]", size);
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    noteViolation ("operator new (aligned)", size);
    return allocateAlignedOrThrow (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    noteViolation ("operator new[] (aligned)", size);
    return allocateAlignedOrThrow (size, alignment);
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    noteViolation ("operator new (aligned)", size);
    return __libc_memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    noteViolation ("operator new[] (aligned)", size);
    return __libc_memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size);
}

// The standard library's own versions of these must all be replaced together with operator new, so
// that each deletion is seen whichever form the compiler picks.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
