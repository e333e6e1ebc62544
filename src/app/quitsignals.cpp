/*
 * Turns SIGTERM, SIGINT and SIGHUP into a byte on a socket pair whose read end a QSocketNotifier
 * watches, so the quit happens on the event loop and not inside the handler.
 */
#include "app/quitsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler can reach nothing but a global: the write end of the pipe.
int signalPipe[2] = {-1, -1};
const int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

QuitSignals::QuitSignals(QCoreApplication &app)
    : m_app(app)
{
    // Only the first instance installs anything: if one already did, or socketpair fails,
    // m_notifier stays null and the destructor leaves the signals alone.
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::received);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART restarts system calls the signal interrupts instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (int sig : handledSignals)
        sigaction(sig, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    for (int sig : handledSignals)
        std::signal(sig, SIG_DFL);
    delete m_notifier;
    for (int &fd : signalPipe) {
        ::close(fd);
        fd = -1;
    }
}

int QuitSignals::exec()
{
    m_running = true;
    return m_app.exec();
}

void QuitSignals::received()
{
    char byte;
    // One byte per activation; two quick signals leave two bytes and cause a second activation.
    [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
    if (m_running) {
        m_app.quit();
        return;
    }
    // QCoreApplication::quit() does nothing before exec(); exit() ends the loops that run.
    QCoreApplication::exit(EXIT_FAILURE);
}
