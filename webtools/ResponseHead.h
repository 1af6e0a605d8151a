#pragma once
// The status and header lines of an answer, split here from the lines as
// libcurl hands them over (each with its line end). A status line starts a
// new head, so the interim answers (100 Continue) and the answers of
// followed redirects leave only the last one.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ovwebtools {

struct ResponseHead {
    int status = 0;  // 0 until a valid status line
    std::vector<std::pair<std::string, std::string>> headers;
    bool complete = false;  // the empty line after the headers was seen
};

// One line: "HTTP/x yyy reason", "Name: value", a folded continuation of the
// previous value, or the empty line. Lines of no such shape are ignored.
void AddHeaderLine(ResponseHead& head, const char* data, std::size_t size);

// The first header of that name, in any letter case.
bool FindHeader(const ResponseHead& head, const std::string& name, std::string& value);

// Letter case ignored, ASCII only.
bool SameHeaderName(const std::string& a, const std::string& b);

}  // namespace ovwebtools
