/*
 * Builds and takes apart engine text: percent-encoding, printf-style formatting, splitting at
 * delimiter characters and splitting of "#$#" tables. The String version of Tokenize passes its
 * case-insensitive views to the ci_string version and wraps each token again. No state is kept
 * between calls.
 */
#include "master_libs/Kesto/core/StringUtil.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace kesto {
namespace core {

std::string UrlEncode(const std::string& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // The byte is taken as unsigned, so c >> 4 stays within 0 to 15 for bytes above 127 too. For
    // example 0xE9 picks digits 14 and 9 and gives "%E9".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

std::string StringFormat(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // A longer result also has n above 2047; the buffer is still terminated, so only a negative n
    // needs its own case.
    if (n < 0) return std::string();
    return std::string(buffer);
}

template <>
void Tokenize<ci_string>(std::vector<ci_string>& out, const ci_string& text, const ci_string& delimiters) {
    std::size_t k = 0;
    ci_string::size_type pos = text.find_first_not_of(delimiters);
    while (pos != ci_string::npos) {
        ci_string::size_type end = text.find_first_of(delimiters, pos);
        if (end == ci_string::npos) end = text.size();
        ci_string token = text.substr(pos, end - pos);
        if (k < out.size()) {
            out[k] = std::move(token);
        } else {
            out.push_back(std::move(token));
        }
        ++k;
        pos = text.find_first_not_of(delimiters, end);
    }
    // Drops elements left from a longer earlier use of `out`: five old elements and two new tokens
    // leave two.
    out.resize(k);
}

std::vector<String> Tokenize(const String& text, const String& delimiters) {
    std::vector<ci_string> tokens;
    Tokenize<ci_string>(tokens, text.cistr(), delimiters.cistr());
    std::vector<String> result;
    result.reserve(tokens.size());
    for (const ci_string& t : tokens) result.emplace_back(t);
    return result;
}

std::vector<std::pair<std::string, std::string>> SplitTextTable(const std::string& bytes) {
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto isSeparatorChar = [](char c) { return c == '#' || c == '$'; };
    std::string text(bytes.c_str());
    size_t first = 0;
    while (first < text.size() && isSpace(text[first])) ++first;
    size_t last = text.size();
    while (last > first && isSpace(text[last - 1])) --last;
    text = text.substr(first, last - first);
    // "#$#A#$#B#$#" becomes "A#$#B#$#" here and "A#$#B" below. An opening separator left in place
    // would give an empty first piece and shift every pair by one.
    if (!text.empty() && isSeparatorChar(text.front())) text.erase(0, std::min<size_t>(3, text.size()));
    if (!text.empty() && isSeparatorChar(text.back()))
        text.erase(text.size() - std::min<size_t>(3, text.size()));
    std::vector<std::pair<std::string, std::string>> entries;
    if (text.empty()) return entries;
    const std::vector<std::string> pieces = TokenizeOnExactSeparator(text, std::string("#$#"));
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) entries.emplace_back(pieces[i], pieces[i + 1]);
    return entries;
}

}  // namespace core
}  // namespace kesto
