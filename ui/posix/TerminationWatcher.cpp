/*
 * Turns SIGINT, SIGTERM and SIGHUP into a Qt signal through a pipe: the handler writes the
 * signal's number, and a socket notifier has readSignal emit terminationRequested from the event
 * loop, where ordinary code may run.
 */
#include "TerminationWatcher.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace {

int pipeEnds[2] = {-1, -1};

extern "C" void writeSignal(int signal) {
    // Restored at the end, so that the code interrupted by the signal does not find its errno
    // changed.
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationWatcher::TerminationWatcher(QObject* parent) : QObject(parent) {
    if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationWatcher::readSignal);
    struct sigaction action {};
    action.sa_handler = writeSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &action, nullptr);
}

TerminationWatcher::~TerminationWatcher() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &action, nullptr);
}

void TerminationWatcher::readSignal() {
    char byte = 0;
    // Empties the pipe; being non-blocking, it ends the loop when nothing is left.
    while (::read(pipeEnds[0], &byte, 1) == 1) {
        lastSignal_ = byte;
        emit terminationRequested(byte);
    }
}
