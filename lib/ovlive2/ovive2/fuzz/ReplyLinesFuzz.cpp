// libFuzzer target: the "Key: value" reader of the web app's settings and
// banner replies over arbitrary bytes, as the server hands them in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovlive2/ovive2/OViveViewController.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const std::vector<ovlive2::ReplyLine> lines = ovlive2::ReadReplyLines(reply);
    // Bounded by what was read: never more lines, keys or values than its bytes.
    std::size_t bytes = 0;
    for (const ovlive2::ReplyLine& line : lines) {
        if (line.key.find('\n') != std::string::npos || line.value.find(": ") != std::string::npos)
            __builtin_trap();
        bytes += line.key.size() + line.value.size();
    }
    if (lines.empty() || lines.size() > ovlive2::kReplyLimit + 1 || bytes > ovlive2::kReplyLimit)
        __builtin_trap();
    return 0;
}
