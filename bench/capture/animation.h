#pragma once
// A benchmark's moving picture: a child process that draws until it is stopped, and the count
// of pictures it has drawn, shared with it.
#include <sys/types.h>

#include <functional>

namespace tidewell::bench {

class Animation {
public:
    Animation();  // throws std::runtime_error without shared memory for the count
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Stops the running one, then runs `draw(count)` in a child process that never outlives the
    // benchmark; gives it half a second for its first picture.
    void start(const std::function<void(long* drawn)>& draw);
    void stop();
    long drawn() const;

private:
    pid_t child_ = -1;
    long* drawn_ = nullptr;
};

}  // namespace tidewell::bench
