// libFuzzer target: the scopes an authorization asks for. The input is three
// texts split at line feeds: the record's active scopes, its expired ones
// (words split at spaces) and the scope text asked for; with fewer than two
// line feeds there is no record.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/zephra/source/Corvale.h"

namespace {

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

bool Listed(const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\n');
    const std::size_t second = first == std::string::npos ? first : input.find('\n', first + 1);
    zephra::Corvale::CorvaleToken record;
    const bool hasRecord = second != std::string::npos;
    std::string asked = input;
    if (hasRecord) {
        for (const std::string& word : Words(input.substr(0, first))) record.activeScopes[word] = 1;
        for (const std::string& word : Words(input.substr(first + 1, second - first - 1)))
            record.expiredScopes[word] = 0;
        asked = input.substr(second + 1);
    }
    std::vector<std::string> list;
    std::string text;
    const bool cached = zephra::Corvale::PlanScopes(hasRecord ? &record : nullptr, asked, list, text);

    // The text sent is the list joined by single spaces, every word whole.
    std::string joined;
    for (const std::string& word : list) {
        if (word.empty() || word.find(' ') != std::string::npos) __builtin_trap();
        joined += (joined.empty() ? "" : " ") + word;
    }
    if (joined != text) __builtin_trap();
    // The words asked for come first, in order.
    const std::vector<std::string> pieces = Words(asked);
    if (list.size() < pieces.size() || !std::equal(pieces.begin(), pieces.end(), list.begin()))
        __builtin_trap();
    const bool allActive = std::all_of(pieces.begin(), pieces.end(), [&](const std::string& word) {
        return record.activeScopes.count(word) != 0;
    });
    if (cached != (hasRecord && allActive)) __builtin_trap();
    if (cached || !hasRecord) {
        if (list.size() != pieces.size()) __builtin_trap();
        return 0;
    }
    // A renewal carries every scope the type held, each expired one once.
    for (const auto& [word, time] : record.activeScopes)
        if (!Listed(list, word)) __builtin_trap();
    std::size_t expiredAdded = 0;
    for (const auto& [word, zero] : record.expiredScopes) {
        if (!Listed(list, word)) __builtin_trap();
        expiredAdded += !Listed(pieces, word) && record.activeScopes.count(word) == 0;
    }
    if (list.size() != pieces.size() + record.activeScopes.size() + expiredAdded) __builtin_trap();
    return 0;
}
