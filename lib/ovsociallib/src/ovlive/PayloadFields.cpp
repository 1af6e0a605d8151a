/*
 * Finds the field starts of a payload once, at construction, and copies out single fields on
 * request. Text does the bounds check and the cutting; Number and Is build on it, so a missing
 * field reads as 0 or as the empty text.
 */
#include "lib/ovsociallib/src/ovlive/PayloadFields.h"

#include <algorithm>
#include <cstring>

#include "lib/ovsociallib/src/ovlive/OVWTWebComponent.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

PayloadFields::PayloadFields(const std::string& text, char separator)
    : m_text(text.c_str()), m_separator(separator) {
    m_starts.push_back(0);
    for (std::size_t i = 0; i < m_text.size(); ++i)
        if (m_text[i] == separator) m_starts.push_back(i + 1);
}

std::string PayloadFields::Text(int n, std::size_t capacity) const {
    if (n < 0 || static_cast<std::size_t>(n) >= m_starts.size()) return {};
    const std::size_t index = static_cast<std::size_t>(n);
    const std::size_t start = m_starts[index];
    // A field ends one before the next start, where its separator stands: in "ab|cde" the starts
    // are 0 and 3, so field 0 has 3 - 1 - 0 = 2 bytes.
    const std::size_t length =
        (index + 1 < m_starts.size() ? m_starts[index + 1] - 1 : m_text.size()) - start;
    // A buffer larger than the field cuts nothing: it needs only the field.
    if (capacity == kAnyLength || capacity > length + 1) capacity = length + 1;
    std::vector<char> buffer(capacity, '\0');
    vonder_copyField(m_text.c_str() + start, buffer.data(), capacity, 0, m_separator);
    return std::string(buffer.data());
}

std::int32_t PayloadFields::Number(int n, std::size_t capacity) const {
    return DecimalValue(Text(n, capacity));
}

bool PayloadFields::Is(int n, const char* key, std::size_t capacity) const {
    return Text(n, capacity) == key;
}

// For "x|2|y|a|b|" the last start is 10, the end of the text, so 6 starts count as 5 fields and
// PresentFrom(3) gives 2.
int PayloadFields::PresentFrom(int first) const {
    int fields = static_cast<int>(m_starts.size());
    if (m_starts.back() == m_text.size()) --fields;  // empty after a closing separator
    return std::max(0, fields - std::max(0, first));
}

// 700 announced, 620 present and a limit of 500 give 500; a negative announcement gives 0.
int BoundedCount(std::int32_t announced, int present, int limit) {
    return std::max(
        0, std::min({announced, static_cast<std::int32_t>(present), static_cast<std::int32_t>(limit)}));
}

}  // namespace sociallib
