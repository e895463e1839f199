#include "FuzzSupport.h"
#include "support/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace juce
{
// One step of JUCE's own Linux message loop (juce_linux_Messaging.cpp): MessageManager offers no
// public way to run just the messages already waiting.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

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
    const juce::File file ((scratch().folder() / name).string());
    writeFile (file, data, size);
    return file;
}

void writeFile (const juce::File& file, const uint8_t* data, size_t size)
{
    auto* stream = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    if (stream == nullptr || (size > 0 && std::fwrite (data, 1, size, stream) != size) || std::fclose (stream) != 0)
        std::abort();
}

void dispatchPendingMessages()
{
    require (juce::MessageManager::existsAndIsCurrentThread(), "messages are dispatched on the message thread");
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace FuzzSupport
