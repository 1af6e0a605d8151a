// libFuzzer target: the redirect lookup's answer (the promotion page's and the
// shell's redirect links) over arbitrary bodies. What it keeps is the body
// without its line ends, passes the rule without plain http, holds no
// control character or space, and is never a file, script or data address.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/web/UrlOpener.h"
#include "platform/web/WebAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::string link = platform::RedirectAnswerLink(body);
    if (link.empty()) return 0;
    if (body.compare(0, link.size(), link) != 0) __builtin_trap();
    if (body.find_first_not_of("\r\n", link.size()) != std::string::npos) __builtin_trap();
    if (!platform::IsAllowedOutsideLink(link, false)) __builtin_trap();
    for (const unsigned char c : link)
        if (c <= 0x20 || c == 0x7F) __builtin_trap();
    const std::string scheme = platform::SchemeOf(link);
    if (scheme == "file" || scheme == "javascript" || scheme == "data" || scheme == "http") __builtin_trap();
    return 0;
}
