#pragma once
// A JPEG writer that produces FF D8, the picture's first byte, FF D9, and records the size and
// quality it was asked for. `fail` makes it return nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/platform/jpeg_writer.h"

namespace tidewell::testing {

struct FakeJpegLog {
    struct Call { int width; int height; double quality; std::uint8_t shade; };
    std::vector<Call> calls;
    bool fail = false;
    int writers = 0;
};

class FakeJpegWriter : public JpegWriter {
public:
    explicit FakeJpegWriter(std::shared_ptr<FakeJpegLog> log) : log_(std::move(log)) {}
    std::optional<Bytes> write(const Picture& picture, double quality) override {
        log_->calls.push_back({picture.width(), picture.height(), quality, picture.plane(0)[0]});
        if (log_->fail) return std::nullopt;
        return Bytes{0xFF, 0xD8, picture.plane(0)[0], 0xFF, 0xD9};
    }

private:
    std::shared_ptr<FakeJpegLog> log_;
};

inline JpegWriterFactory fakeJpegWriters(std::shared_ptr<FakeJpegLog> log) {
    return [log] {
        ++log->writers;
        return std::make_unique<FakeJpegWriter>(log);
    };
}

}  // namespace tidewell::testing
