#include "platform/user/QuitSignal.h"

#include "platform/kernel/Thread.h"
#include "platform/user/Messages.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <utility>

namespace plat {

namespace {

constexpr std::array<int, 2> kSignals = {SIGTERM, SIGINT};

// The write end of the active QuitSignal's pipe, for the signal handler.
std::atomic<int> s_writeEnd{-1};
struct sigaction s_previous[kSignals.size()];
// Whether RunMainLoop's loop runs; user-interface thread.
bool s_mainLoopRuns = false;

// Only async-signal-safe work here: the event loop does the rest.
void OnSignal(int)
{
    const int fd = s_writeEnd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
}

}  // namespace

QuitSignal::QuitSignal(QObject* receiver, unsigned message, std::function<void()> onSignal)
    : m_receiver(receiver)
    , m_message(message)
    , m_onSignal(std::move(onSignal))
{
    AssertUiThread();
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_pipe.data()) != 0) {
        m_pipe = {-1, -1};
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { OnSignalled(); });
    s_writeEnd.store(m_pipe[0]);
    struct sigaction action = {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &action, &s_previous[i]);
    }
}

QuitSignal::~QuitSignal()
{
    if (!m_notifier) {
        return;
    }
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &s_previous[i], nullptr);
    }
    s_writeEnd.store(-1);
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void QuitSignal::OnSignalled()
{
    char bytes[16];
    [[maybe_unused]] const auto got = ::read(m_pipe[1], bytes, sizeof bytes);
    if (m_onSignal) {
        m_onSignal();
    }
    // Several signals before the loop came round are one request to quit.
    (void)PostMessage(m_receiver, m_message);
}

int RunMainLoop()
{
    AssertUiThread();
    s_mainLoopRuns = true;
    // event-pumps: the program's main loop, which no work runs under
    const int code = QCoreApplication::exec();
    s_mainLoopRuns = false;
    return code;
}

void EndEventLoops(int code)
{
    AssertUiThread();
    // Without the main loop a request to end would outlast the loops it
    // ends and end every later one at once.
    if (s_mainLoopRuns) {
        QCoreApplication::exit(code);
    }
}

}  // namespace plat
