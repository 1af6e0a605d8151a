/*
 * Moves whole buffers through write and pread, which may both handle fewer bytes than asked: the
 * loops keep their progress and repeat a call that a signal interrupted.
 */
#include "lib/ovot/src/FileBytes.h"

#include <unistd.h>

#include <cerrno>

namespace ovot {

bool WriteFully(int fd, const void* data, std::size_t length) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        const ssize_t wrote = ::write(fd, bytes, length);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes += wrote;
        length -= static_cast<std::size_t>(wrote);
    }
    return true;
}

long long ReadFullyAt(int fd, long long offset, void* out, std::size_t length) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::size_t have = 0;
    while (have < length) {
        const ssize_t got = ::pread(fd, bytes + have, length - have, static_cast<off_t>(offset) + have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        // End of file is no error: the count so far is returned, so a caller detects a short read
        // by comparing it with `length`.
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(have);
}

}  // namespace ovot
