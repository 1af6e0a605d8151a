/*
 * Appends a text to `out` as one quoted JSON string, byte by byte.
 */
#include "game/core/framework/JsonQuote.h"

#include <cstdio>

void AppendJsonQuoted(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}
