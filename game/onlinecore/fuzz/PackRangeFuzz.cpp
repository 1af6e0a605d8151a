// libFuzzer target of the check of a ranged answer: bytes 0-1 the status,
// 2-5 and 6-9 the asked first and last byte, 10-13 the body length, the rest
// the Content-Range value. An answer taken is always a 206 of no more bytes
// than were asked. Built only with LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/onlinecore/PackDownload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 14 || size > 4096) return 0;
    uint16_t status = 0;
    uint32_t first = 0, last = 0, length = 0;
    std::memcpy(&status, data, 2);
    std::memcpy(&first, data + 2, 4);
    std::memcpy(&last, data + 6, 4);
    std::memcpy(&length, data + 10, 4);
    const std::string contentRange(reinterpret_cast<const char*>(data + 14), size - 14);
    if (!game::DLC::IsAskedRange(status, contentRange, first, last, length)) return 0;
    if (status != 206 || last < first || length == 0 || length - 1 > last - first) std::abort();
    return 0;
}
