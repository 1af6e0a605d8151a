#pragma once
// Case-insensitive standard string: equality, ordering and character search
// ignore letter case (C locale). Used for text that is built and cut up;
// names that are stored and compared are kesto::String.

#include <cctype>
#include <cstddef>
#include <string>

namespace kesto {

struct ci_char_traits : public std::char_traits<char> {
    static char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
    static bool eq(char a, char b) { return Fold(a) == Fold(b); }
    static bool ne(char a, char b) { return Fold(a) != Fold(b); }
    static bool lt(char a, char b) {
        return static_cast<unsigned char>(Fold(a)) < static_cast<unsigned char>(Fold(b));
    }
    static int compare(const char* a, const char* b, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (lt(a[i], b[i])) return -1;
            if (lt(b[i], a[i])) return 1;
        }
        return 0;
    }
    static const char* find(const char* s, std::size_t n, char c) {
        for (std::size_t i = 0; i < n; ++i) {
            if (eq(s[i], c)) return s + i;
        }
        return nullptr;
    }
};

using ci_string = std::basic_string<char, ci_char_traits>;

}  // namespace kesto
