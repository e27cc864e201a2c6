#pragma once
// SIGINT and SIGTERM turned into a call on the main thread: the handler only writes one byte
// to a pipe, a socket notifier reads it on the event loop.
#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace tidewell {

class StopSignals {
public:
    // Installs the handlers; `stop` runs on the main thread at each signal.
    explicit StopSignals(std::function<void()> stop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    std::function<void()> stop_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tidewell
