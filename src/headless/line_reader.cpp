/*
 * Collects bytes from a descriptor into lines whenever the event loop finds it readable, keeping
 * an unfinished line in the buffer between reads.
 */
#include "headless/line_reader.h"

#include <unistd.h>

#include <cerrno>

namespace tidewell {

LineReader::LineReader(int fd, std::function<void(const std::string&)> line)
    : fd_(fd), line_(std::move(line)) {
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        char bytes[1024];
        const ssize_t count = ::read(fd_, bytes, sizeof bytes);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (count <= 0) {  // end of input: the host keeps running, driven by signals
            ended_ = true;
            notifier_->setEnabled(false);
            // A last line without a newline still counts.
            if (!buffer_.empty()) line_(std::exchange(buffer_, {}));
            return;
        }
        for (ssize_t i = 0; i < count; ++i) {
            if (bytes[i] == '\n') {
                // The buffer is emptied before the callback runs, so the next line starts clean.
                line_(std::exchange(buffer_, {}));
            } else if (buffer_.size() < maxLine) {
                // Bytes past the limit are dropped until the newline: 5000 typed bytes arrive as
                // one line of 4096.
                buffer_ += bytes[i];
            }
        }
    });
}

void LineReader::pause(bool paused) {
    // At end of input the descriptor stays readable, so enabling the notifier again would wake the
    // loop endlessly.
    if (!ended_) notifier_->setEnabled(!paused);
}

}  // namespace tidewell
