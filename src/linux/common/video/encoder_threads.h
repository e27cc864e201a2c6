#pragma once
// How many threads x264 gets. Sliced threads keep zero frame delay, but every slice costs bits
// and every thread beyond the processors the process may run on only adds switching, so the
// count follows the frame size (about one per million pixels, at most four) and the processors
// this process is allowed to use, which on a pinned or containerised host is far fewer than the
// machine has.
namespace tidewell::common {

// At least 1. processors: how many the process may run on (0 or less: unknown, taken as 1).
int encoderThreads(int processors, int width, int height);

// The processors the calling thread may run on (its affinity mask); 1 when that cannot be read.
int usableProcessors();

}  // namespace tidewell::common
