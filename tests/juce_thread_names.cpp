// JUCE's thread names on Linux, as the kernel keeps them (what ps, top and /proc show): a long name
// is cut to the kernel's 15 bytes between two UTF-8 characters, and the process's main thread,
// whose name is the program's, keeps it.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

namespace
{
std::string kernelName (const std::string& task)
{
    std::ifstream comm ("/proc/self/" + task + "comm");
    std::string name;
    std::getline (comm, name);
    return name;
}

// A JUCE thread that names itself at its start, as every juce::Thread does, and waits to be read.
class NamedThread : public juce::Thread
{
public:
    explicit NamedThread (const std::string& name) : juce::Thread (juce::String::fromUTF8 (name.c_str())) {}

    void run() override
    {
        kernelId = (pid_t) syscall (SYS_gettid);
        started.signal();
        while (! threadShouldExit())
            wait (-1);
    }

    std::atomic<pid_t> kernelId { 0 };
    juce::WaitableEvent started;
};

TEST (ThreadNames, LongNamesAreCutToTheKernelsBytesBetweenCharacters)
{
    struct Case
    {
        const char* name;
        const char* kept;
    };

    // clang-format off
    const Case cases[] = {
        { "Orbit",                      "Orbit" },
        { "JUCE Plugin Message Thread", "JUCE Plugin Mes" },
        { "Ωρολόγιο ήχου",              "Ωρολόγι" },      // 13 characters, 25 bytes: 14 kept
        { "和弦生成器线程",               "和弦生成器" },    // 7 characters, 21 bytes: 15 kept
        { "Pads 🎹🎹🎹",                "Pads 🎹🎹" },     // 8 characters, 17 bytes: 13 kept
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NamedThread thread (c.name);
        ASSERT_TRUE (thread.startThread());
        ASSERT_TRUE (thread.started.wait (5000));

        EXPECT_EQ (kernelName ("task/" + std::to_string (thread.kernelId) + "/"), c.kept);

        thread.signalThreadShouldExit();
        thread.notify();
        EXPECT_TRUE (thread.stopThread (5000));
    }
}

// JUCE names a Standalone app's message thread, its main thread, "JUCE Message Thread".
TEST (ThreadNames, TheMainThreadKeepsTheProgramsName)
{
    ASSERT_EQ (getpid(), (pid_t) syscall (SYS_gettid)) << "the test must run on the main thread";
    const auto programName = kernelName ("");

    juce::Thread::setCurrentThreadName ("JUCE Message Thread");
    EXPECT_EQ (kernelName (""), programName);
    juce::Thread::setCurrentThreadName ("Melvaro");
    EXPECT_EQ (kernelName (""), programName);
}
}   // namespace
