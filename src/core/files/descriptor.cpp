#include "core/files/descriptor.h"

#include <unistd.h>

namespace tidewell {

int Descriptor::close() {
    if (fd_ < 0) return 0;
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    return ::close(std::exchange(fd_, -1));
}

}  // namespace tidewell
