// libFuzzer target: the "Date" of a server's answer, read as UTC.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/zephra/source/Quorrel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string date(reinterpret_cast<const char*>(data), size);
    const std::int64_t seconds = zephra::Quorrel::ParseHttpDate(date);
    if (date.empty() && seconds != -1) __builtin_trap();
    return 0;
}
