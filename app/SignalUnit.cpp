/*
 * Carries a signal out of its handler, where little may be called, into Qt's event loop. The
 * constructor makes a socket pair, watches one end and installs the handlers; OnSignal writes the
 * signal's number to the other end, and the notifier reads it back and emits Terminated. The pair
 * is file-wide because a handler gets no object. Outside Unix the bodies are empty.
 */
#include "app/SignalUnit.h"

#include "effects/PSScriptUnit.h"

#include <QSocketNotifier>

#include <cerrno>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
#if defined(Q_OS_UNIX)
// The handler writes to [0], the notifier reads from [1]; -1 means there is no pair.
int SignalPipe[2] = {-1, -1};
constexpr int WatchedSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Only async-signal-safe work here: a script that runs is asked to end, so that the
// window thread comes back to its loop, and one write of the signal number.
void OnSignal(int ASignal) {
    // The handler may interrupt code that is about to check errno, so its own write must not
    // change it.
    const int saved = errno;
    TPSScript::RequestStop();
    const unsigned char byte = static_cast<unsigned char>(ASignal);
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[0], &byte, 1);
    errno = saved;
}

sigset_t WatchedSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : WatchedSignals)
        sigaddset(&set, sig);
    return set;
}
#endif
} // namespace

void TSignalWatcher::HoldSignals() {
#if defined(Q_OS_UNIX)
    const sigset_t set = WatchedSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
#endif
}

TSignalWatcher::TSignalWatcher(QObject* AParent) : QObject(AParent) {
#if defined(Q_OS_UNIX)
    const sigset_t set = WatchedSet();
    // Without a pair the signals get their default action back, so the program can still be ended
    // by them.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0) {
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return;
    }
    // Non-blocking, so a full buffer cannot hang the handler and the read loop ends once the bytes
    // are drained.
    for (int fd : SignalPipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    FNotifier = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(SignalPipe[1], &byte, 1) == 1)
            emit Terminated(byte);
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Handlers go in before the unblock: a held signal is delivered right then, and the default
    // action would kill the program.
    for (int sig : WatchedSignals)
        ::sigaction(sig, &action, nullptr);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
#endif
}

TSignalWatcher::~TSignalWatcher() {
#if defined(Q_OS_UNIX)
    if (SignalPipe[0] < 0)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : WatchedSignals)
        ::sigaction(sig, &action, nullptr);
    // The handlers are already reset, so nothing writes to the pair; the notifier goes before the
    // descriptor it watches is closed.
    delete FNotifier;
    for (int& fd : SignalPipe) {
        ::close(fd);
        fd = -1;
    }
#endif
}
