// libFuzzer target: the page model's reader over arbitrary bytes, as a page
// from the network reaches it, then the evaluation of what it found.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/PageModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const platform::PageModel page = platform::ParsePage(html, "https://127.0.0.1/dir/page.html");
    // Nothing read can be larger than the page.
    std::size_t total = page.title.size() + page.text.size();
    for (const platform::PageLink& link : page.links) total += link.text.size();
    if (total > 4 * size + 64) __builtin_trap();
    std::vector<std::string> calls;
    for (const auto& [name, value] : page.globals) platform::EvaluateOnPage(page, name, calls);
    platform::EvaluateOnPage(page, std::string(html.substr(0, 64)), calls);
    return 0;
}
