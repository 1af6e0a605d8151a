// libFuzzer target: a coupon batch answer of the assets service read into
// its codes. Codes read are the answer's lines, none empty, each of letters,
// digits and "-"; a refusal leaves the output as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/zephra/source/ZephraImplementation/Zephra_Galdon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> codes = {"earlier"};
    if (!zephra::Zephra_Galdon::ReadCouponCodes(answer, codes)) {
        if (codes != std::vector<std::string>{"earlier"}) __builtin_trap();
        return 0;
    }
    // Written back one per line, the codes are the answer without its CRs
    // (a trailing line end aside).
    std::string lines;
    for (const std::string& code : codes) {
        if (code.empty() ||
            code.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-") !=
                std::string::npos)
            __builtin_trap();
        lines += code + "\n";
    }
    std::string plain;
    for (const char c : answer)
        if (c != '\r') plain += c;
    if (!plain.empty() && plain.back() != '\n') plain += '\n';
    if (lines != plain) __builtin_trap();
    return 0;
}
