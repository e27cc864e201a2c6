/*
 * Turns SIGINT and SIGTERM into bytes in a pipe, which code outside the handler can poll or watch
 * from the event loop. The pipe is shared by the whole process, so only one StopSignals may exist
 * at a time.
 */
#include "headless/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tidewell {
namespace {

int pipeEnds[2] = {-1, -1};

void onSignal(int number) {
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const auto ignored = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
    // Non-blocking at both ends: the handler never hangs on a full pipe, and the emptying loop in
    // onLoop() stops once nothing is left. The pipe must exist before the handlers are installed.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

std::unique_ptr<QSocketNotifier> StopSignals::onLoop(std::function<void()> stop) {
    auto notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [stop = std::move(stop)] {
        char bytes[16];
        // Several signals waiting together lead to one stop().
        while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        stop();
    });
    return notifier;
}

bool StopSignals::requested() const {
    // Only looks, with no wait: the byte stays in the pipe, so a later onLoop() still sees the
    // signal.
    pollfd waiting{pipeEnds[0], POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0;
}

int StopSignals::pending() const { return pipeEnds[0]; }

// Default handling returns before the pipe closes, so the handler cannot write to a closed
// descriptor.
StopSignals::~StopSignals() {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

}  // namespace tidewell
