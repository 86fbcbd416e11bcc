/*
 * Turns SIGTERM and SIGINT into a Qt signal by way of a pipe: the handler writes one byte, the
 * notifier wakes the event loop, and readSignal emits from there, outside signal context. The pipe
 * is shared by the whole process, because a handler is given nothing but the signal number.
 */
#include "platform/stop_signals.h"

#include <QSocketNotifier>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#endif

using namespace Qt::StringLiterals;

#ifdef Q_OS_UNIX
namespace {

// A handler may do next to nothing: it writes the signal's number into a pipe the event loop watches.
int signalPipe[2] = {-1, -1};

void onSignal(int number) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

void handle(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

}  // namespace
#endif

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
#ifdef Q_OS_UNIX
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the read loop ends once
    // the pipe is empty.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::readSignal);
    handle(SIGTERM, onSignal);
    handle(SIGINT, onSignal);
#endif
}

StopSignals::~StopSignals() {
#ifdef Q_OS_UNIX
    if (!notifier_) return;
    // The handlers go first, so that no late signal writes to a closed descriptor.
    handle(SIGTERM, SIG_DFL);
    handle(SIGINT, SIG_DFL);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
#endif
}

void StopSignals::readSignal() {
#ifdef Q_OS_UNIX
    unsigned char byte = 0;
    while (::read(signalPipe[0], &byte, 1) == 1)
        emit stopRequested(byte == SIGTERM ? u"SIGTERM"_s : byte == SIGINT ? u"SIGINT"_s : QString::number(byte));
#endif
}
