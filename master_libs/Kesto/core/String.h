#pragma once
// kesto::String: a small value naming one interned, case-insensitive text.
// All spellings that differ only in letter case share one class in StringDB,
// compare equal by pointer and hash by pointer, while each string keeps and
// prints the exact spelling it was made from.

#include <cstddef>
#include <functional>
#include <string>

#include "master_libs/Kesto/core/CiString.h"

namespace kesto {

class String {
public:
    String() = default;
    String(const char* text);  // NOLINT: implicit by design, names are written as literals
    String(const ci_string& text);
    String(const std::string& text);
    String(const String& other);
    ~String();

    String& operator=(const String& other);
    String& operator=(const char* text);
    String& operator=(const ci_string& text);

    // Exact spelling; "" for the null string.
    const char* c_str() const { return m_text != nullptr ? m_text : ""; }
    ci_string cistr() const { return m_text != nullptr ? ci_string(m_text, m_length) : ci_string(); }
    unsigned length() const { return m_length; }
    bool IsNull() const { return m_key == nullptr; }
    // Canonical text of the case class; the same pointer for every spelling.
    const char* GetKey() const { return m_key; }
    // Shared reference count of the case class (0 for the null string).
    int GetRefCount() const;

    // Replaces the first exact occurrence of `find` (non-empty) with `replacement`.
    void Replace(const std::string& find, const std::string& replacement);

    bool operator==(const String& other) const { return m_key == other.m_key; }
    bool operator!=(const String& other) const { return m_key != other.m_key; }

    static const String Empty;

private:
    void Release();

    const char* m_key = nullptr;
    const char* m_text = nullptr;
    int* m_count = nullptr;
    unsigned m_length = 0;
};

}  // namespace kesto

namespace std {

template <>
struct hash<kesto::String> {
    size_t operator()(const kesto::String& s) const {
        return s.GetKey() != nullptr ? reinterpret_cast<size_t>(s.GetKey()) : size_t{0x9e3779b9u};
    }
};

// Orders by exact spelling, folded to lower case; a null string is never less.
template <>
struct less<kesto::String> {
    bool operator()(const kesto::String& a, const kesto::String& b) const;
};

}  // namespace std
