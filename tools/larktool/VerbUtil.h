#pragma once
// Small helpers shared by larktool's verbs.

#include <cstdio>
#include <string>

namespace larktool {

// `text` with every control character and backslash written as an escape
// ("\x0a", "\\"), so a name from a file prints on one line as what it is.
inline std::string Printable(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A message on one line: runs of line breaks, tabs and spaces become one
// space, other control characters are escaped, the ends are trimmed.
inline std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool space = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (!space) {
            out += c == '\\' ? std::string(1, c) : Printable(std::string(1, c));
        } else if (!out.empty() && out.back() != ' ') {
            out += ' ';
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Prints a one-line error on stderr and returns the failing exit code.
inline int Fail(const std::string& message) {
    std::fprintf(stderr, "larktool: %s\n", OneLine(message).c_str());
    return 1;
}

}  // namespace larktool
