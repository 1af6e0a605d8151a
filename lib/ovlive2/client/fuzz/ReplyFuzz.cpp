// libFuzzer target: the older community client's readers of outside text:
// a reply's header block (its length), the settings of "oconf.bar", and the
// field walk the reply decoders use.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/ovlive2/client/Utility.h"
#include "lib/ovlive2/client/VonderSocket.h"
#include "lib/ovlive2/client/VonderWebComponent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const long length = ovlive::VonderSocket::ReadContentLength(text);
    if (length < -1) __builtin_trap();
    const ovlive::VonderConfig config = ovlive::ParseVonderConfig(text, "http://127.0.0.1:1");
    if (config.url.size() > text.size() + 32) __builtin_trap();
    const std::string line = text.substr(0, text.find('\0'));
    std::string field(line.size() + 1, '\0');
    for (int n = 0; n < 4; ++n) {
        const int offset = ovlive::GetField(line.c_str(), field.data(), n, '|');
        if (offset >= static_cast<int>(line.size() + 1)) __builtin_trap();
    }
    return 0;
}
