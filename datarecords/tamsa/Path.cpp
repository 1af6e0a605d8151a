/*
 * Splits slash-separated text into parts and cuts sub-paths out of them.
 */
#include "datarecords/tamsa/Path.h"

#include <cctype>

namespace tamsa {

void Path::Parse(const kesto::ci_string& text) {
    m_parts.clear();
    m_text.clear();
    m_absolute = false;
    std::size_t start = 0;
    // After the last segment start becomes size + 1, which ends the loop, also for empty text.
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        if (slash == kesto::ci_string::npos) slash = text.size();
        if (slash > start) m_parts.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    // Text made only of slashes has no parts and stays relative.
    if (m_parts.empty()) return;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        m_absolute = c == '/';
        break;
    }
}

Path Path::GetSubPath(int first, int count) const {
    const int n = static_cast<int>(m_parts.size());
    if (count == 0) {
        count = n - first;
    } else if (count < 0) {
        // With 4 parts, first 1 and count -1 this gives 2: parts 1 and 2.
        count = n - first + count;
    }
    Path sub;
    if (count < 1 || first < 0 || first >= n) return sub;
    if (first + count > n) count = n - first;
    sub.m_parts.assign(m_parts.begin() + first, m_parts.begin() + first + count);
    return sub;
}

}  // namespace tamsa
