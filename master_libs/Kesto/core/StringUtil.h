#pragma once
// Formatting and splitting helpers for engine strings.

#include <string>
#include <utility>
#include <vector>

#include "master_libs/Kesto/core/CiString.h"
#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace core {

// printf-style formatting; output longer than 2047 characters is cut.
// The format must be a literal of the program, never outside text.
std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Percent-encodes every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~),
// with upper-case hex digits, for a query value of a link.
std::string UrlEncode(const std::string& text);

// Splits `text` at any of the `delimiters` (letter case ignored). Leading,
// trailing and repeated delimiters give no empty tokens. Tokens overwrite the
// elements of `out` in order and `out` is resized to the token count.
template <class S>
void Tokenize(std::vector<S>& out, const S& text, const S& delimiters);

// The key and text pairs of a "#$#" text table, as stored: the bytes up to
// the first zero, white space trimmed at both ends, one separator that opens
// or closes the table dropped (a table too short to hold it gives nothing),
// then key, text, key, text... split at every "#$#"; a key without its text
// is dropped.
std::vector<std::pair<std::string, std::string>> SplitTextTable(const std::string& bytes);

template <>
void Tokenize<ci_string>(std::vector<ci_string>& out, const ci_string& text, const ci_string& delimiters);

std::vector<String> Tokenize(const String& text, const String& delimiters);

// Splits at every occurrence of `separator` exactly; empty pieces are kept.
// An empty separator gives the whole text as one piece.
template <class S>
std::vector<S> TokenizeOnExactSeparator(const S& text, const S& separator) {
    std::vector<S> pieces;
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    typename S::size_type start = 0;
    for (;;) {
        const typename S::size_type at = text.find(separator, start);
        if (at == S::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

}  // namespace core
}  // namespace kesto
