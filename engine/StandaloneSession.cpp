// The Standalone app's session: its settings saved shortly after each change, and a quit by
// SIGTERM, SIGINT or SIGHUP that saves as the close button does.
#include "StandaloneSession.h"

// What JUCE's Standalone app includes before its window's header.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#if JUCE_LINUX || JUCE_BSD
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// The quit by signal reaches the message thread through JUCE's Linux event loop.
namespace
{
constexpr int quitSignals[] { SIGTERM, SIGINT, SIGHUP };

// The pipe from the handler to the message thread, made once and never closed: a handler still
// running on another thread as a session ends never writes into a closed (or reused) descriptor.
struct QuitPipe
{
    int readEnd = -1, writeEnd = -1;   // -1: no pipe could be made
};

const QuitPipe& quitPipe()
{
    static const QuitPipe pipe = [] {
        int ends[2];
        return ::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) == 0 ? QuitPipe { ends[0], ends[1] } : QuitPipe {};
    }();
    return pipe;
}

// The write end as the handler reads it; the handler may run on any thread.
std::atomic<int> quitRequestsWriteEnd { -1 };
static_assert (std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free atomic");

struct sigaction previousActions[std::size (quitSignals)];
bool installed[std::size (quitSignals)] {};

extern "C" void requestQuit (int)
{
    const int savedErrno = errno;
    const char request = 1;
    [[maybe_unused]] const auto written = ::write (quitRequestsWriteEnd.load(), &request, 1);
    errno = savedErrno;
}
}   // namespace
#endif

StandaloneSession::StandaloneSession (juce::AudioProcessorValueTreeState& parameters)
    : state (parameters.state)
{
    state.addListener (this);

#if JUCE_LINUX || JUCE_BSD
    const auto& pipe = quitPipe();
    if (pipe.readEnd < 0)
        return;

    quitRequests = pipe.readEnd;
    quitRequestsWriteEnd.store (pipe.writeEnd);
    juce::LinuxEventLoop::registerFdCallback (quitRequests, [this] (int fd) {
        char requests[16];
        while (::read (fd, requests, sizeof (requests)) > 0)
        {
        }
        quitAsTheCloseButtonDoes();
    });

    // A second signal of the same kind ends the app at once (SA_RESETHAND), should the quit hang.
    // A signal ignored from the start (nohup) stays ignored.
    struct sigaction action = {};
    action.sa_handler = requestQuit;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (size_t i = 0; i < std::size (quitSignals); ++i)
    {
        struct sigaction current = {};
        if (::sigaction (quitSignals[i], nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            installed[i] = ::sigaction (quitSignals[i], &action, &previousActions[i]) == 0;
    }
#endif
}

StandaloneSession::~StandaloneSession()
{
    state.removeListener (this);

#if JUCE_LINUX || JUCE_BSD
    for (size_t i = 0; i < std::size (quitSignals); ++i)
        if (std::exchange (installed[i], false))
            ::sigaction (quitSignals[i], &previousActions[i], nullptr);

    if (quitRequests >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (quitRequests);
#endif
}

void StandaloneSession::stateChanged()
{
    // Not restarted by later changes: a long gesture is saved as it goes.
    if (! isTimerRunning())
        startTimer (saveDelayMs);
}

void StandaloneSession::timerCallback()
{
    stopTimer();

    // The app's own settings object: another one for the same file would be overwritten by the
    // app's at its quit. PropertiesFile writes a new file and renames it over the old one.
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
    {
        holder->savePluginState();
        if (auto* file = dynamic_cast<juce::PropertiesFile*> (holder->settings.get()))
            file->saveIfNeeded();
    }
}

void StandaloneSession::quitAsTheCloseButtonDoes()
{
    // The Standalone app's quit request saves the plug-in state, closes any modal window and quits;
    // its shutdown writes the settings file.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
