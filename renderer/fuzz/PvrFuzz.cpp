// libFuzzer target of the PVR texture reader: the header, the pixel type and
// the layout check an upload relies on. A file the check passes has every
// level of every face inside it, which the target touches at the level edges. Built only with LARK_FUZZ
// (clang); see scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "master_libs/Kesto/video/PvrFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kesto::video;
    PvrHeader header;
    if (!ReadPvrHeader(data, size, header)) return 0;
    const PvrFormat* format = FindPvrFormat(header.flags & 0xFFu);
    if (format == nullptr) return 0;
    std::string reason;
    if (!ValidatePvrLayout(header, *format, size, &reason)) {
        if (reason.empty()) std::abort();
        return 0;
    }
    // Face f starts f * dataLength bytes after the header, its levels from the largest down.
    volatile std::uint8_t sink = 0;
    for (std::uint32_t face = 0; face < header.surfaceCount; ++face) {
        std::uint64_t offset = kPvrHeaderSize + static_cast<std::uint64_t>(face) * header.dataLength;
        std::uint32_t w = header.width;
        std::uint32_t h = header.height;
        for (std::uint32_t level = 0; level <= header.mipCount; ++level) {
            const std::uint64_t bytes = PvrLevelBytes(*format, header.bitsPerPixel, w, h);
            if (bytes == 0 || offset + bytes > size) std::abort();  // the check promised it fits
            sink = sink ^ data[offset] ^ data[offset + bytes - 1];
            offset += bytes;
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }
    return 0;
}
