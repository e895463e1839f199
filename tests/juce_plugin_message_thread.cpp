// The plug-in wrappers' own message thread on Linux (LV2 with no window open, VST3 until the host
// attaches its run loop), as the carried patch leaves it: asleep in poll() until it has work, it
// still serves what JUCE's event loop promises. A descriptor registered from another thread is
// watched at once, for the events it was registered with; a removed one is let go at once; without
// its wake-up pipe it still stops; and it can be stopped from within a call of the event loop's
// listeners. Everything goes through JUCE's public calls, with the thread caught asleep first (its
// system call, from /proc), so that nothing else has woken it.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <list>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Far longer than any of these waits takes when the thread does its job (a few milliseconds).
constexpr auto patience = std::chrono::seconds (5);

template <typename Condition>
bool pollUntil (Condition&& condition)
{
    const auto deadline = Clock::now() + patience;
    while (! condition())
    {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

// Runs a function on the message thread and waits for it to have run.
template <typename Function>
bool runOnMessageThread (Function&& function)
{
    auto done = std::make_shared<std::promise<void>>();
    auto ran = done->get_future();
    juce::MessageManager::callAsync ([done, function] {
        function();
        done->set_value();
    });
    return ran.wait_for (patience) == std::future_status::ready;
}

pid_t kernelIdOfMessageThread()
{
    auto id = std::make_shared<std::atomic<pid_t>> (0);
    runOnMessageThread ([id] { *id = (pid_t) syscall (SYS_gettid); });
    return *id;
}

// Whether the thread is asleep in poll() without a timeout.
bool asleepInPoll (pid_t thread)
{
    std::ifstream file ("/proc/self/task/" + std::to_string (thread) + "/syscall");
    long call = -1;
    unsigned long fds = 0, count = 0, timeout = 0;
    if (! (file >> call >> std::hex >> fds >> count >> timeout))
        return false;
#ifdef SYS_poll
    if (call == SYS_poll && (int) timeout == -1)
        return true;
#endif
    return call == SYS_ppoll && timeout == 0;
}

// Lets the thread take in the registrations made so far (a posted message wakes it in any case),
// then waits until it is asleep again with them.
bool letItSettle (pid_t thread)
{
    return runOnMessageThread ([] {}) && pollUntil ([thread] { return asleepInPoll (thread); });
}

// A descriptor pair closed at the end of a test case, whichever end is still open.
struct Descriptors
{
    int fds[2] = { -1, -1 };

    ~Descriptors()
    {
        for (auto fd : fds)
            if (fd >= 0)
                ::close (fd);
    }
};

// Each callback gets its own flag, shared with it: JUCE may still call a callback just removed.
using Served = std::shared_ptr<std::atomic<bool>>;

Served registerWatch (int fd, short events, std::function<void (int)> consume)
{
    auto served = std::make_shared<std::atomic<bool>> (false);
    juce::LinuxEventLoop::registerFdCallback (
        fd,
        [served, consume] (int readyFd) {
            consume (readyFd);
            *served = true;
        },
        events);
    return served;
}

void readOneByte (int fd)
{
    char byte;
    [[maybe_unused]] const auto bytesRead = ::read (fd, &byte, 1);
}

void writeOneByte (int fd)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
}

// Writes to a non-blocking descriptor until it has no room left.
void fill (int fd)
{
    const char block[4096] {};
    while (::write (fd, block, sizeof (block)) > 0) {}
}

// A loopback TCP connection: the only common descriptor that reports POLLPRI, for urgent data.
bool connectOverLoopback (Descriptors& connection)
{
    Descriptors listener;
    listener.fds[0] = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    if (listener.fds[0] < 0 || ::bind (listener.fds[0], (sockaddr*) &address, length) != 0
        || ::listen (listener.fds[0], 1) != 0 || ::getsockname (listener.fds[0], (sockaddr*) &address, &length) != 0)
        return false;

    connection.fds[1] = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection.fds[1] < 0 || ::connect (connection.fds[1], (sockaddr*) &address, length) != 0)
        return false;

    connection.fds[0] = ::accept4 (listener.fds[0], nullptr, nullptr, SOCK_CLOEXEC);
    return connection.fds[0] >= 0;
}

// What a plug-in instance holds on Linux: JUCE initialised for it (on the host's thread), then the
// wrappers' message thread, which each test makes; the last instance freed shuts JUCE down again.
class PluginMessageThread : public ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};

TEST_F (PluginMessageThread, WatchesDescriptorsRegisteredFromAnotherThreadAtOnce)
{
    juce::MessageThread messageThread;
    const auto thread = kernelIdOfMessageThread();
    ASSERT_NE (thread, 0);

    for (int registration = 0; registration < 20; ++registration)
    {
        SCOPED_TRACE ("registration " + std::to_string (registration));
        ASSERT_TRUE (pollUntil ([thread] { return asleepInPoll (thread); }));

        Descriptors pipe;
        ASSERT_EQ (::pipe2 (pipe.fds, O_CLOEXEC), 0);
        const auto served = registerWatch (pipe.fds[0], POLLIN, readOneByte);
        writeOneByte (pipe.fds[1]);

        const auto wasServed = pollUntil ([&served] { return served->load(); });
        juce::LinuxEventLoop::unregisterFdCallback (pipe.fds[0]);
        ASSERT_TRUE (wasServed) << "a descriptor registered while the thread slept was never watched";
    }
}

TEST_F (PluginMessageThread, WakesForEachRegistrationsOwnEvents)
{
    // Closed only once the thread has ended: a callback JUCE calls just after its removal (room in
    // the pipe comes back while it is drained) must not write to a pipe with no reader.
    std::list<Descriptors> descriptorsOfEachCase;
    juce::MessageThread messageThread;
    const auto thread = kernelIdOfMessageThread();
    ASSERT_NE (thread, 0);

    struct Case
    {
        const char* what;
        short events;
        // Opens the descriptors and returns the one to watch.
        std::function<int (Descriptors&)> open;
        // Brings the event about once the thread sleeps.
        std::function<void (Descriptors&)> cause;
        // Clears it again in the callback, so that it is served once.
        std::function<void (int)> consume;
    };

    const Case cases[] = {
        { "input on a pipe", POLLIN,
          [] (Descriptors& d) { return ::pipe2 (d.fds, O_CLOEXEC | O_NONBLOCK) == 0 ? d.fds[0] : -1; },
          [] (Descriptors& d) { writeOneByte (d.fds[1]); }, readOneByte },
        { "urgent data on a TCP connection", POLLPRI,
          [] (Descriptors& d) { return connectOverLoopback (d) ? d.fds[0] : -1; },
          [] (Descriptors& d) {
              const char byte = '!';
              ::send (d.fds[1], &byte, 1, MSG_OOB);
          },
          [] (int fd) {
              char byte;
              ::recv (fd, &byte, 1, MSG_OOB);
          } },
        { "room in a full pipe", POLLOUT,
          [] (Descriptors& d) {
              if (::pipe2 (d.fds, O_CLOEXEC | O_NONBLOCK) != 0)
                  return -1;
              fill (d.fds[1]);
              return d.fds[1];
          },
          [] (Descriptors& d) {
              char block[4096];
              while (::read (d.fds[0], block, sizeof (block)) > 0) {}
          },
          fill },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& descriptors = descriptorsOfEachCase.emplace_back();
        const auto fd = c.open (descriptors);
        ASSERT_GE (fd, 0);

        const auto served = registerWatch (fd, c.events, c.consume);
        ASSERT_TRUE (letItSettle (thread));
        c.cause (descriptors);

        const auto wasServed = pollUntil ([&served] { return served->load(); });
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        EXPECT_TRUE (wasServed) << "the sleeping thread never woke for the events the descriptor was registered with";
    }
}

// A thread asleep in poll() holds every file it polls open in the kernel: a removed descriptor
// that its owner closes must be let go, or its peer never sees the connection end.
TEST_F (PluginMessageThread, LetsGoOfARemovedDescriptorAtOnce)
{
    juce::MessageThread messageThread;
    const auto thread = kernelIdOfMessageThread();
    ASSERT_NE (thread, 0);

    Descriptors connection;
    ASSERT_EQ (::socketpair (AF_LOCAL, SOCK_STREAM | SOCK_CLOEXEC, 0, connection.fds), 0);
    registerWatch (connection.fds[0], POLLIN, readOneByte);
    ASSERT_TRUE (letItSettle (thread));

    juce::LinuxEventLoop::unregisterFdCallback (connection.fds[0]);
    ::close (std::exchange (connection.fds[0], -1));

    pollfd peer { connection.fds[1], POLLIN, 0 };
    EXPECT_EQ (::poll (&peer, 1, (int) std::chrono::milliseconds (patience).count()), 1);
    EXPECT_NE (peer.revents & POLLHUP, 0) << "the closed end stayed open while the message thread slept";
}

// With no descriptor left for its wake-up pipe, the thread still serves new registrations and stops
// when told to, without waiting for a message that may never come.
TEST_F (PluginMessageThread, WorksWithoutItsWakeUpPipe)
{
    // What the thread opens at its start is open already, as in a host that loaded another
    // instance before: the X connection (the message queue came with JUCE's initialisation).
    juce::XWindowSystem::getInstance();

    rlimit limits {};
    ASSERT_EQ (::getrlimit (RLIMIT_NOFILE, &limits), 0);
    auto fewer = limits;
    fewer.rlim_cur = std::min<rlim_t> (limits.rlim_cur, 256);
    ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &fewer), 0);

    std::vector<int> spent;
    for (int fd; (fd = ::dup (STDERR_FILENO)) >= 0;)
        spent.push_back (fd);

    auto messageThread = std::make_unique<juce::MessageThread>();

    for (auto fd : spent)
        ::close (fd);
    ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &limits), 0);

    Descriptors pipe;
    ASSERT_EQ (::pipe2 (pipe.fds, O_CLOEXEC), 0);
    const auto served = registerWatch (pipe.fds[0], POLLIN, readOneByte);
    writeOneByte (pipe.fds[1]);
    EXPECT_TRUE (pollUntil ([&served] { return served->load(); })) << "a new registration was never watched";
    juce::LinuxEventLoop::unregisterFdCallback (pipe.fds[0]);

    // Stopped as the VST3 wrapper stops it when the host attaches its own run loop: with no message.
    auto stopped = std::async (std::launch::async, [&messageThread] { messageThread->stop(); });
    const auto stoppedInTime = stopped.wait_for (patience) == std::future_status::ready;
    if (! stoppedInTime)
        juce::MessageManager::callAsync ([] {});   // lets it stop, so that the test can end
    stopped.wait();
    EXPECT_TRUE (stoppedInTime) << "stopping the thread waited for the next message";
}

// The VST3 wrapper listens to the event loop and, on a change of its descriptors, calls the host's run
// loop; a host that serves the plug-in's descriptors from within that call makes the wrapper stop its
// own message thread and wait for it to end. The thread removes its listener as it ends, so the event
// loop must not hold its listeners locked while it calls them.
class StopsTheThreadWhenCalled : public juce::LinuxEventLoopInternal::Listener
{
public:
    explicit StopsTheThreadWhenCalled (juce::MessageThread& threadToStop) : thread (threadToStop)
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    }

    ~StopsTheThreadWhenCalled() override { juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this); }

    void fdCallbacksChanged() override
    {
        if (thread.isRunning())
            thread.stop();
    }

private:
    juce::MessageThread& thread;
};

TEST_F (PluginMessageThread, StopsFromWithinACallOfTheEventLoopsListeners)
{
    juce::MessageThread messageThread;
    ASSERT_NE (kernelIdOfMessageThread(), 0);
    StopsTheThreadWhenCalled listener (messageThread);

    Descriptors pipe;
    ASSERT_EQ (::pipe2 (pipe.fds, O_CLOEXEC), 0);
    auto registered = std::async (std::launch::async, [&pipe] {
        juce::LinuxEventLoop::registerFdCallback (pipe.fds[0], [] (int) {});
    });

    if (registered.wait_for (patience) != std::future_status::ready)
    {
        // The registering thread and the message thread wait for each other for ever: nothing can
        // end this process cleanly any more.
        std::fprintf (stderr, "Deadlock: stopping the message thread from within a listener's call never returned\n");
        std::_Exit (EXIT_FAILURE);
    }

    EXPECT_FALSE (messageThread.isRunning());
    juce::LinuxEventLoop::unregisterFdCallback (pipe.fds[0]);
}
}   // namespace
