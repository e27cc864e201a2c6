#pragma once
// Clipboard data through the pipes data control hands out, moved from the main loop without
// ever waiting on the other program: reads and writes happen when a socket notifier says the
// pipe is ready. Each owns its descriptor and closes it when done or destroyed.
#include <QObject>

#include <cstddef>
#include <functional>
#include <string>

class QSocketNotifier;

namespace tidewell::wlroots {

class PipeReader : public QObject {
public:
    // Reads `fd` (made non-blocking here) to its end, keeping at most `cap` bytes; `done`
    // runs once on the main loop with what was read.
    PipeReader(int fd, std::size_t cap, std::function<void(std::string)> done);
    ~PipeReader() override;
    // Reads what there is now, waiting at most `milliseconds` for more; true once finished.
    bool finishWithin(int milliseconds);
    bool finished() const { return fd_ < 0; }

private:
    // Reads what is ready; true when the pipe reached its end or failed.
    bool readReady();
    void finish();

    int fd_;
    std::size_t cap_;
    std::string data_;
    std::function<void(std::string)> done_;
    QSocketNotifier* notifier_ = nullptr;
};

class PipeWriter : public QObject {
public:
    // Writes all of `data` to `fd` (made non-blocking here), then closes it and runs `done`;
    // a reader that goes away ends it early.
    PipeWriter(int fd, std::string data, std::function<void()> done);
    ~PipeWriter() override;

private:
    void writeReady();
    void finish();

    int fd_;
    std::string data_;
    std::size_t written_ = 0;
    std::function<void()> done_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tidewell::wlroots
