// libFuzzer target of the answer-head split: the input, cut after each line
// end as libcurl hands lines over, goes line by line into one head, which is
// then searched. Built only with LARK_FUZZ (clang); run it with scripts/fuzz.sh.

#include <cstddef>
#include <cstdint>
#include <string>

#include "webtools/ResponseHead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    ovwebtools::ResponseHead head;
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == '\n') {
            ovwebtools::AddHeaderLine(head, text + start, i + 1 - start);
            start = i + 1;
        }
    }
    if (start < size) ovwebtools::AddHeaderLine(head, text + start, size - start);
    std::string value;
    for (const char* name : {"Content-Type", "date", "LOCATION", ""})
        ovwebtools::FindHeader(head, name, value);
    if (head.status != 0 && (head.status < 100 || head.status > 999)) __builtin_trap();
    for (const auto& header : head.headers)
        if (header.first.empty() || header.first.find(':') != std::string::npos) __builtin_trap();
    return 0;
}
