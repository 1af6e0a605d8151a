/*
 * Manages each string's share of an interned case class in StringDB. Constructors delegate to the
 * assignment operators, relying on the members' null initialisers so that there is nothing to
 * release yet. Assignment takes the new reference before giving up the old one, and the destructor
 * returns the last.
 */
#include "master_libs/Kesto/core/String.h"

#include <cctype>
#include <cstring>
#include <mutex>

#include "master_libs/Kesto/core/StringDB.h"

namespace kesto {

const String String::Empty;

String::String(const char* text) {
    *this = text;
}

String::String(const ci_string& text) {
    *this = text.c_str();
}

// Passes through c_str(), so text after an embedded NUL is dropped.
String::String(const std::string& text) {
    *this = text.c_str();
}

String::String(const String& other) {
    *this = other;
}

String::~String() {
    Release();
}

// Leaves the members as they were; callers must overwrite them or be ending the object's life.
void String::Release() {
    if (m_count != nullptr) core::StringDB::GetInstance().Release(m_count);
}

String& String::operator=(const String& other) {
    if (this == &other) return *this;
    // Taken first because both strings may share one count, which could otherwise reach zero in
    // between.
    core::StringDB::GetInstance().AddRef(other.m_count);
    Release();
    m_key = other.m_key;
    m_text = other.m_text;
    m_count = other.m_count;
    m_length = other.m_length;
    return *this;
}

String& String::operator=(const char* text) {
    if (text == nullptr) {
        Release();
        m_key = m_text = nullptr;
        m_count = nullptr;
        m_length = 0;
        return *this;
    }
    // Intern before releasing, so assigning the text the string already holds
    // can never let its class be swept in between.
    const char* key = nullptr;
    const char* spelling = nullptr;
    int* count = nullptr;
    core::StringDB::GetInstance().GetString(text, key, spelling, count);
    Release();
    m_key = key;
    m_text = spelling;
    m_count = count;
    m_length = static_cast<unsigned>(std::strlen(spelling));
    return *this;
}

String& String::operator=(const ci_string& text) {
    return *this = text.c_str();
}

int String::GetRefCount() const {
    if (m_count == nullptr) return 0;
    // The count is shared by every spelling of the class, so it is read under the database's lock.
    std::lock_guard<std::mutex> guard(core::StringDB::GetInstance().GetLock());
    return *m_count;
}

void String::Replace(const std::string& find, const std::string& replacement) {
    if (find.empty()) return;
    // Edits a private copy, since the interned text is shared, then interns the result.
    std::string text(c_str());
    const std::size_t pos = text.find(find);
    if (pos == std::string::npos) return;
    text.replace(pos, find.size(), replacement);
    *this = text.c_str();
}

}  // namespace kesto

bool std::less<kesto::String>::operator()(const kesto::String& a, const kesto::String& b) const {
    const char* l = a.IsNull() ? nullptr : a.c_str();
    const char* r = b.IsNull() ? nullptr : b.c_str();
    if (l == nullptr || r == nullptr || l == r) return false;
    for (;; ++l, ++r) {
        // The unsigned cast keeps tolower defined for bytes above 127. A prefix sorts first: "Ab"
        // against "abc" ends with 0 < 'c'.
        const int cl = std::tolower(static_cast<unsigned char>(*l));
        const int cr = std::tolower(static_cast<unsigned char>(*r));
        if (cl != cr) return cl < cr;
        if (cl == 0) return false;
    }
}
