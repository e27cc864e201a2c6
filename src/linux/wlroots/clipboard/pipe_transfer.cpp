#include "linux/wlroots/clipboard/pipe_transfer.h"

#include <QSocketNotifier>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace tidewell::wlroots {
namespace {

void nonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A write to a pipe whose reader has gone raises SIGPIPE, which would end the host: it is held
// back on this thread for the write, and the one the write raised is taken off again.
ssize_t writeWithoutSignal(int fd, const char* data, std::size_t size) {
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const ssize_t n = write(fd, data, size);
    const int error = errno;
    if (n < 0 && error == EPIPE) {
        const timespec none{};
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return n;
}

}  // namespace

PipeReader::PipeReader(int fd, std::size_t cap, std::function<void(std::string)> done)
    : fd_(fd), cap_(cap), done_(std::move(done)) {
    nonBlocking(fd_);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        if (readReady()) finish();
    });
}

PipeReader::~PipeReader() {
    delete notifier_;
    if (fd_ >= 0) close(fd_);
}

bool PipeReader::readReady() {
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            // Past the cap the rest is drained and dropped, so the writer is not left blocked.
            if (data_.size() < cap_) data_.append(buffer, std::min(static_cast<std::size_t>(n), cap_ - data_.size()));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return !(n < 0 && errno == EAGAIN);
    }
}

bool PipeReader::finishWithin(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!finished()) {
        if (readReady()) {
            finish();
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd ready{fd_, POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) break;
    }
    return finished();
}

void PipeReader::finish() {
    notifier_->setEnabled(false);
    close(fd_);
    fd_ = -1;
    if (auto done = std::move(done_)) done(std::move(data_));
}

PipeWriter::PipeWriter(int fd, std::string data, std::function<void()> done)
    : fd_(fd), data_(std::move(data)), done_(std::move(done)) {
    nonBlocking(fd_);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { writeReady(); });
}

PipeWriter::~PipeWriter() {
    delete notifier_;
    if (fd_ >= 0) close(fd_);
}

void PipeWriter::writeReady() {
    while (written_ < data_.size()) {
        const ssize_t n = writeWithoutSignal(fd_, data_.data() + written_, data_.size() - written_);
        if (n > 0) {
            written_ += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;  // the notifier says when there is room again
        } else {
            break;  // the reader went away
        }
    }
    finish();
}

void PipeWriter::finish() {
    notifier_->setEnabled(false);
    close(fd_);
    fd_ = -1;
    if (auto done = std::move(done_)) done();
}

}  // namespace tidewell::wlroots
