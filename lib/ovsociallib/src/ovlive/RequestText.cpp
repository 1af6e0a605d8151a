/*
 * Builds a request text pair by pair and refuses it for good at the first pair that cannot be
 * sent. The constructor writes the function and game ids through the same Add as the later pairs,
 * and ForLog gives a copy with the secret values masked.
 */
#include "lib/ovsociallib/src/ovlive/RequestText.h"

#include <cstring>

namespace sociallib {

namespace {

constexpr const char* kSecretKey = "p";

bool FitsInField(const std::string& value) {
    for (const char c : value) {
        // Without the cast, bytes from 0x80 up, as in UTF-8 names, would be negative where char is
        // signed and be refused as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '|' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

}  // namespace

RequestText::RequestText(int functionId, std::int64_t gameId) : m_functionId(functionId) {
    Add("f", static_cast<std::int64_t>(functionId));
    Add("i", gameId);
}

RequestText& RequestText::Add(const char* key, const std::string& value) {
    if (IsRefused()) return *this;
    if (m_open) {
        m_refusedKey = key;
        return *this;
    }
    if (!FitsInField(value)) {
        m_refusedKey = key;
        return *this;
    }
    // The 2 counts the separators after key and value: adding "u" with "ann" to the 9 characters
    // of "f|61|i|7|" gives 9 + 1 + 3 + 2 = 15.
    const std::size_t length = m_text.size() + std::strlen(key) + value.size() + 2;
    if (length > kMaxLength) {
        m_refusedKey = "length";
        return *this;
    }
    m_text.append(key).append(1, '|').append(value).append(1, '|');
    if (std::strcmp(key, kSecretKey) == 0) m_hasSecret = true;
    return *this;
}

RequestText& RequestText::LeaveOpen() {
    if (!IsRefused() && !m_text.empty() && m_text.back() == '|') m_text.pop_back();
    m_open = true;
    return *this;
}

RequestText& RequestText::Add(const char* key, std::int64_t value) {
    return Add(key, std::to_string(value));
}

std::string RequestText::ForLog() const {
    if (!m_hasSecret) return m_text;
    // Fields alternate key, value; a value of the secret key is replaced.
    std::string out;
    // Keys and values are told apart by position, so in "u|p|p|abc|" the first "p" is a user name
    // and stays, while "abc" after the key "p" becomes "***".
    std::size_t start = 0;
    bool isValue = false, secretNext = false;
    while (start < m_text.size()) {
        const std::size_t end = m_text.find('|', start);
        const std::string field = m_text.substr(start, end == std::string::npos ? end : end - start);
        out += isValue && secretNext ? "***" : field;
        if (end == std::string::npos) break;  // an open text's last field
        out += '|';
        secretNext = !isValue && field == kSecretKey;
        isValue = !isValue;
        start = end + 1;
    }
    return out;
}

}  // namespace sociallib
