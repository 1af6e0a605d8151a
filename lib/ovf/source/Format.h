#pragma once
// The framework's own printf-style formatter and its names for the C
// library's string and memory functions.

#include <cstdarg>
#include <cstddef>
#include <cstring>

namespace ovf {

// Formats into `buffer` (null: only measure) of `size` bytes and returns the
// length of the complete text, also when it was cut; a given buffer is always
// terminated. Conversions d i o u x X c s p f e E g G and %%; flags - + space
// 0 and # (no effect); width and precision as digits or *; lengths h l ll L.
// Every floating conversion is written in fixed notation with at most 9
// fraction digits. %n is not supported: its argument is skipped and nothing is
// stored. The format must be the program's own text, never outside text.
int Vsnprintf(char* buffer, std::size_t size, const char* format, va_list args);
int Snprintf(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

inline char* Strcpy(char* to, const char* from) {
    return std::strcpy(to, from);
}
inline int Strncmp(const char* a, const char* b, std::size_t count) {
    return std::strncmp(a, b, count);
}
inline std::size_t Strlen(const char* text) {
    return std::strlen(text);
}
inline void* Memset(void* to, int value, std::size_t count) {
    return std::memset(to, value, count);
}
inline void* Memcpy(void* to, const void* from, std::size_t count) {
    return std::memcpy(to, from, count);
}

}  // namespace ovf
