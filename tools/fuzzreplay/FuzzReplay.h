#pragma once
// The fuzz targets linked into the seed replay.

#include <cstddef>
#include <cstdint>

namespace fuzzreplay {

struct Target {
    const char* name;
    int (*one)(const std::uint8_t* data, std::size_t size);
    int (*init)(int* argc, char*** argv);  // null when the target has none
};

extern const Target kTargets[];
extern const std::size_t kTargetCount;

}  // namespace fuzzreplay
