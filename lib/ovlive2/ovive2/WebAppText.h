#pragma once
// The small text helpers the web-app controller and the banners share:
// case-blind comparison, placeholder replacement, the reply lines' trimming
// and splitting, percent-encoding and the banner label's line count.

#include <cstddef>
#include <string>
#include <vector>

namespace ovlive2 {
namespace webapp {

// ASCII letters compared without regard to case.
bool EqualsNoCase(const std::string& a, const char* b);
bool StartsWith(const std::string& text, const std::string& prefix);
// Every occurrence of `word`, the replacements not searched again.
void ReplaceAll(std::string& text, const std::string& word, const std::string& value);
std::string TrimCarriageReturns(std::string text);
// The pieces between every `separator` (at least one).
std::vector<std::string> Split(const std::string& text, const std::string& separator);
std::string PercentEncoded(const std::string& text);
std::size_t Utf8Characters(const std::string& text);
// 2 for a text of more than 25 characters, or more than 12 in Japanese (5)
// or Chinese (7); else `singleLine`.
int LabelLines(const std::string& text, int languageIndex, int singleLine);

}  // namespace webapp
}  // namespace ovlive2
