#pragma once
// A FIFO in a ring that only ever grows: once it has reached the size steady use needs, pushing
// and popping allocate nothing. Not thread-safe; callers hold their own lock.
#include <cstddef>
#include <utility>
#include <vector>

namespace tidewell {

template <typename T>
class GrowingRing {
public:
    explicit GrowingRing(std::size_t capacity = 16) : slots_(capacity ? capacity : 1) {}

    bool empty() const { return count_ == 0; }

    void push(T value) {
        if (count_ == slots_.size()) {
            std::vector<T> bigger(slots_.size() * 2);
            for (std::size_t i = 0; i < count_; ++i) bigger[i] = std::move(slots_[(head_ + i) % slots_.size()]);
            slots_.swap(bigger);
            head_ = 0;
        }
        slots_[(head_ + count_) % slots_.size()] = std::move(value);
        ++count_;
    }

    // The oldest item; the slot it leaves is reset to T{}. Not on an empty ring.
    T pop() {
        T value = std::exchange(slots_[head_], T{});
        head_ = (head_ + 1) % slots_.size();
        --count_;
        return value;
    }

private:
    std::vector<T> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace tidewell
