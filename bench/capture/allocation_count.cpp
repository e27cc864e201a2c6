#include "allocation_count.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<std::uint64_t> all{0};
std::atomic<std::uint64_t> onCaptureQueue{0};

// 0: not known yet, 1: the capture queue. Other threads look again each time, since a thread
// gets its name only after it started.
thread_local int kind = 0;

bool isCaptureQueue() {
    if (kind == 1) return true;
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    if (std::strcmp(name, "tidewell.captur") == 0) kind = 1;
    return kind == 1;
}

void* allocate(std::size_t size) {
    all.fetch_add(1, std::memory_order_relaxed);
    if (isCaptureQueue()) onCaptureQueue.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tidewell::bench {
Allocations allocations() { return {all.load(), onCaptureQueue.load()}; }
}  // namespace tidewell::bench
