#include "FuzzSupport.h"
#include "support/TemporaryHome.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Created before the first input: presets and exports of the code under test land in it, and so do
// the scratch files. Removed when the run ends normally; a crashed run leaves it to the temp folder.
TemporaryHome& scratch()
{
    static TemporaryHome home;
    return home;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    scratch();
    return 0;
}

namespace FuzzSupport
{
void require (bool promise, const char* what)
{
    if (promise)
        return;

    std::fprintf (stderr, "Broken promise: %s\n", what);
    std::abort();
}

juce::File writeScratchFile (const char* name, const uint8_t* data, size_t size)
{
    const auto path = scratch().folder() / name;
    auto* stream = std::fopen (path.c_str(), "wb");
    if (stream == nullptr || (size > 0 && std::fwrite (data, 1, size, stream) != size) || std::fclose (stream) != 0)
        std::abort();
    return juce::File (path.string());
}
} // namespace FuzzSupport
