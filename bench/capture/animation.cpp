/*
 * Forks a drawing child that reports its progress through one anonymous shared mapping. The
 * mapping is made before any fork, so both processes see the same counter, and it is not reset
 * between starts.
 */
#include "animation.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace tidewell::bench {

Animation::Animation() {
    void* shared = mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) throw std::runtime_error("mmap");
    drawn_ = static_cast<long*>(shared);
    *drawn_ = 0;
}

Animation::~Animation() {
    stop();
    munmap(drawn_, sizeof(long));
}

void Animation::start(const std::function<void(long*)>& draw) {
    stop();
    child_ = fork();
    if (child_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        draw(drawn_);
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be flushed twice.
        _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

void Animation::stop() {
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        child_ = -1;
    }
}

long Animation::drawn() const { return __atomic_load_n(drawn_, __ATOMIC_RELAXED); }

}  // namespace tidewell::bench
