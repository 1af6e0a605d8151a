#pragma once
// The fields of a reply's payload as the request components read them:
// separated by "|" (or "^" inside a record), numbered from 0, the last one
// needing no closing separator, a missing one empty. The text ends at its
// first zero byte. Every field is copied through the bounded field reader
// into a buffer of the capacity its value has, and cut there; the fields'
// starts are found once, so reading all of them costs one pass.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sociallib {

class PayloadFields {
public:
    // Whole fields, whatever their length.
    static constexpr std::size_t kAnyLength = 0;
    // The buffer numbers are read through.
    static constexpr std::size_t kNumberBuffer = 256;

    explicit PayloadFields(const std::string& text, char separator = '|');

    // Field `n`, at most `capacity` - 1 bytes of it.
    std::string Text(int n, std::size_t capacity) const;
    // The decimal value of field `n` as read through `capacity` bytes.
    std::int32_t Number(int n, std::size_t capacity = kNumberBuffer) const;
    // Whether field `n`, read through `capacity` bytes, is `key`.
    bool Is(int n, const char* key, std::size_t capacity = 32) const;
    // The separators in the text.
    int Separators() const { return static_cast<int>(m_starts.size()) - 1; }
    // The fields from `first` on, an empty last one after a closing
    // separator not counted: the records a reply actually holds.
    int PresentFrom(int first) const;
    const std::string& Whole() const { return m_text; }

private:
    std::string m_text;
    std::vector<std::size_t> m_starts;
    char m_separator;
};

// A count a reply announces, held to what it holds (`present`) and to `limit`.
int BoundedCount(std::int32_t announced, int present, int limit);

}  // namespace sociallib
