#pragma once
// SIGINT and SIGTERM turned into a call on the main thread: the handler only writes one byte
// to a pipe, a socket notifier reads it on the event loop. The handlers go in first thing, before
// any helper process or private folder exists, so a Ctrl-C at any moment of start-up is kept
// until the host can act on it.
#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace tidewell {

class StopSignals {
public:
    // Installs the handlers; a signal from now on is remembered.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Once the event loop exists: `stop` runs on the main thread at each signal, also at the
    // loop's first turn for one that came before, as long as the returned notifier lives.
    [[nodiscard]] std::unique_ptr<QSocketNotifier> onLoop(std::function<void()> stop);
    // Whether a signal came and was not handled yet (for the waits of start-up, before the loop).
    bool requested() const;
    // Readable while a signal is pending, for a wait of start-up to poll beside its own.
    int pending() const;
};

}  // namespace tidewell
