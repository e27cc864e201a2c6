#pragma once
// Lines of standard input as they are typed, read on the event loop.
#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <string>

namespace tidewell {

class LineReader {
public:
    // `line` gets each line without its end; nothing more is read after end of input.
    LineReader(int fd, std::function<void(const std::string&)> line);
    // While paused nothing is read, so another reader (a password question) has the input alone.
    void pause(bool paused);

private:
    static constexpr std::size_t maxLine = 4096;  // a longer line is cut, not kept growing
    int fd_;
    std::function<void(const std::string&)> line_;
    std::string buffer_;
    bool ended_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tidewell
