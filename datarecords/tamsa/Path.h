#pragma once
// A slash-separated path to a scene object: an entity name, then param and
// component names that lead into the entities held by params.

#include <vector>

#include "master_libs/Kesto/core/CiString.h"

namespace tamsa {

class Path {
public:
    Path() = default;
    explicit Path(const kesto::ci_string& text) { Parse(text); }

    // Splits at '/', skipping empty segments; absolute when the first
    // character that is not white space is '/'.
    void Parse(const kesto::ci_string& text);
    // Parts first .. first + count - 1; a count of 0 runs to the end and a
    // negative count stops that many parts before it. Never absolute.
    Path GetSubPath(int first, int count) const;

    const std::vector<kesto::ci_string>& GetParts() const { return m_parts; }
    std::size_t GetPartCount() const { return m_parts.size(); }
    const kesto::ci_string& GetPart(std::size_t index) const { return m_parts[index]; }
    bool IsAbsolute() const { return m_absolute; }

private:
    std::vector<kesto::ci_string> m_parts;
    kesto::ci_string m_text;
    bool m_absolute = false;
};

}  // namespace tamsa
