#include "webtools/ResponseHead.h"

namespace ovwebtools {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Trim(const char* begin, const char* end) {
    while (begin < end && IsSpace(*begin)) ++begin;
    while (end > begin && IsSpace(end[-1])) --end;
    return std::string(begin, end);
}

// "HTTP/1.1 200 OK", "HTTP/2 404": the three digits after the version.
bool ParseStatus(const char* begin, const char* end, int& status) {
    const char* at = begin + 5;
    while (at < end && !IsSpace(*at)) ++at;
    while (at < end && IsSpace(*at)) ++at;
    if (end - at < 3) return false;
    int value = 0;
    for (int i = 0; i < 3; ++i) {
        if (at[i] < '0' || at[i] > '9') return false;
        value = value * 10 + (at[i] - '0');
    }
    if (end - at > 3 && !IsSpace(at[3])) return false;
    if (value < 100) return false;
    status = value;
    return true;
}

}  // namespace

bool SameHeaderName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

void AddHeaderLine(ResponseHead& head, const char* data, std::size_t size) {
    if (data == nullptr) return;
    const char* begin = data;
    const char* end = data + size;
    while (end > begin && (end[-1] == '\n' || end[-1] == '\r')) --end;
    if (end - begin >= 5 && std::string(begin, 5) == "HTTP/") {
        int status = 0;
        if (!ParseStatus(begin, end, status)) return;
        head = ResponseHead();
        head.status = status;
        return;
    }
    if (head.status == 0) return;
    if (begin == end) {
        head.complete = true;
        return;
    }
    if (IsSpace(*begin)) {
        // A folded line continues the previous value.
        if (head.headers.empty()) return;
        const std::string more = Trim(begin, end);
        std::string& value = head.headers.back().second;
        if (!more.empty()) value += value.empty() ? more : " " + more;
        return;
    }
    const char* colon = begin;
    while (colon < end && *colon != ':') ++colon;
    if (colon == end || colon == begin) return;
    std::string name = Trim(begin, colon);
    if (name.empty()) return;
    head.headers.emplace_back(std::move(name), Trim(colon + 1, end));
}

bool FindHeader(const ResponseHead& head, const std::string& name, std::string& value) {
    for (const auto& header : head.headers) {
        if (SameHeaderName(header.first, name)) {
            value = header.second;
            return true;
        }
    }
    value.clear();
    return false;
}

}  // namespace ovwebtools
