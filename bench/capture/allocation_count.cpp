#include "allocation_count.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<std::uint64_t> all{0};
std::atomic<std::uint64_t> onFramePath{0};

// 0: not known yet, 1: a frame-path thread (the capture queue "tidewell.capture" or the encode
// worker "tidewell.encode"). Other threads look again each time: a thread gets its name only
// after it started.
thread_local int kind = 0;

bool isFramePath() {
    if (kind == 1) return true;
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    if (std::strncmp(name, "tidewell.", 9) == 0) kind = 1;
    return kind == 1;
}

void* allocate(std::size_t size) {
    all.fetch_add(1, std::memory_order_relaxed);
    if (isFramePath()) onFramePath.fetch_add(1, std::memory_order_relaxed);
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
Allocations allocations() { return {all.load(), onFramePath.load()}; }
}  // namespace tidewell::bench
