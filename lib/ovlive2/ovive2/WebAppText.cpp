/*
 * Text functions without state, which treat strings as plain bytes; only Utf8Characters looks at
 * the encoding, and LabelLines relies on its count. ReplaceAll changes its argument in place,
 * while the others return their result.
 */
#include "lib/ovlive2/ovive2/WebAppText.h"

#include "webtools/Codecs.h"

namespace ovlive2 {
namespace webapp {

bool EqualsNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    // Both texts must end together, so "ab" does not equal "abc".
    return i == a.size() && b[i] == '\0';
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    // compare clips the range to the text, so a text shorter than the prefix gives false and does
    // not throw.
    return text.compare(0, prefix.size(), prefix) == 0;
}

void ReplaceAll(std::string& text, const std::string& word, const std::string& value) {
    // Searching resumes behind the inserted value, so replacing "a" with "aa" ends. `word` must
    // not be empty, as it would match everywhere.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + value.size()))
        text.replace(at, word.size(), value);
}

std::string TrimCarriageReturns(std::string text) {
    while (!text.empty() && text.back() == '\r') text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && text[first] == '\r') ++first;
    return text.substr(first);
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    // The rest is added even when empty: "a," split at "," gives "a" and "".
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string PercentEncoded(const std::string& text) {
    std::string out;
    ovwebtools::UrlEncode(text, out);
    return out;
}

std::size_t Utf8Characters(const std::string& text) {
    std::size_t count = 0;
    // UTF-8 continuation bytes have the top bits 10 and are skipped, so the two bytes C3 A9 count
    // as one character.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

int LabelLines(const std::string& text, int languageIndex, int singleLine) {
    const std::size_t characters = Utf8Characters(text);
    // Both limits are exclusive: 25 characters keep `singleLine` and 26 give 2; for languages 5
    // and 7 the change comes at 13.
    return characters > 25 || (characters > 12 && (languageIndex == 5 || languageIndex == 7)) ? 2
                                                                                              : singleLine;
}

}  // namespace webapp
}  // namespace ovlive2
