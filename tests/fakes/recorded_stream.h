#pragma once
// What the fake stream sources share: the record of every stream opened, the handle the code
// under test owns, and handlers that stop like a real stream's.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/screen_stream.h"

namespace tidewell::testing {

// Once ended, no handler runs, on whatever thread.
struct LiveHandlers {
    std::mutex mutex;
    bool live = true;
    void end() {
        std::lock_guard lock(mutex);
        live = false;
    }
    template <typename F>
    void run(F&& f) {
        std::lock_guard lock(mutex);
        if (live) f();
    }
};

// The handle of a recorded stream: stop() and its destruction reach the record, which outlives
// it so that a test can still look at it.
template <typename Stream, typename Record>
class RecordHandle : public Stream {
public:
    explicit RecordHandle(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    ~RecordHandle() override { record_->release(); }
    void stop() override { record_->stop(); }

private:
    std::shared_ptr<Record> record_;
};

// `failure` non-empty makes open() throw ScreenError with it.
template <typename Record>
class Recorded {
public:
    std::string failure;
    std::vector<std::shared_ptr<Record>> streams;  // every stream opened
    std::atomic<int> opened{0};  // for tests on real threads: read this before `streams`

    Record& last() { return *streams.back(); }

protected:
    template <typename Stream, typename... Args>
    std::unique_ptr<Stream> record(Args&&... args) {
        if (!failure.empty()) throw ScreenError(failure);
        auto stream = std::make_shared<Record>(std::forward<Args>(args)...);
        streams.push_back(stream);
        ++opened;
        return std::make_unique<RecordHandle<Stream, Record>>(stream);
    }
};

}  // namespace tidewell::testing
