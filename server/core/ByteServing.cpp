#include "server/core/ByteServing.h"

#include <cstdint>
#include <cstdio>

#include "server/core/Codec.h"

namespace larkserver {

namespace {

struct ByteRange {
    bool valid = false;  // parsed as one byte range
    bool satisfiable = false;
    uint64_t first = 0, last = 0;
};

// 18 digits always fit in 64 bits.
constexpr std::size_t kOffsetDigits = 18;

ByteRange ParseRange(const std::string& header, uint64_t size) {
    ByteRange range;
    const std::string prefix = "bytes=";
    if (header.compare(0, prefix.size(), prefix) != 0) return range;
    const std::string spec = header.substr(prefix.size());
    const std::size_t dash = spec.find('-');
    if (dash == std::string::npos || spec.find(',') != std::string::npos) return range;
    const std::string from = spec.substr(0, dash), to = spec.substr(dash + 1);
    uint64_t a = 0, b = 0;
    if (from.empty()) {
        // The last n bytes.
        if (!ReadDecimal(to, kOffsetDigits, b)) return range;
        range.valid = true;
        range.satisfiable = b > 0 && size > 0;
        range.first = b >= size ? 0 : size - b;
        range.last = size == 0 ? 0 : size - 1;
        return range;
    }
    if (!ReadDecimal(from, kOffsetDigits, a) || (!to.empty() && !ReadDecimal(to, kOffsetDigits, b)) ||
        (!to.empty() && b < a))
        return range;
    range.valid = true;
    range.satisfiable = a < size;
    range.first = a;
    range.last = to.empty() || b >= size ? (size == 0 ? 0 : size - 1) : b;
    return range;
}

}  // namespace

bool NamesETag(const std::string& header, const std::string& etag) {
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find(',', start);
        if (end == std::string::npos) end = header.size();
        std::string tag = header.substr(start, end - start);
        const std::size_t a = tag.find_first_not_of(" \t"), b = tag.find_last_not_of(" \t");
        tag = a == std::string::npos ? "" : tag.substr(a, b - a + 1);
        if (tag.rfind("W/", 0) == 0) tag = tag.substr(2);
        if (tag == "*" || tag == etag) return true;
        start = end + 1;
    }
    return false;
}

std::string MakeETag(const std::string& bytes) {
    // FNV-1a, 64 bits: enough to tell versions of one resource apart.
    uint64_t hash = 1469598103934665603ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

void ServeBytes(const RouteRequest& request, const std::string& bytes, const std::string& contentType,
                const std::string& etag, Answer& answer) {
    answer.headers.clear();
    answer.SetHeader("Accept-Ranges", "bytes");
    if (!etag.empty()) answer.SetHeader("ETag", etag);
    const std::string* match = request.Header("If-None-Match");
    if (match != nullptr && !etag.empty() && NamesETag(*match, etag)) {
        answer.status = 304;
        answer.body.clear();
        return;
    }
    answer.SetHeader("Content-Type", contentType);
    const std::string* rangeHeader = request.Header("Range");
    const ByteRange range = rangeHeader != nullptr ? ParseRange(*rangeHeader, bytes.size()) : ByteRange();
    if (!range.valid) {
        answer.status = 200;
        answer.body = bytes;
        return;
    }
    if (!range.satisfiable) {
        answer.status = 416;
        answer.SetHeader("Content-Range", "bytes */" + std::to_string(bytes.size()));
        answer.body.clear();
        return;
    }
    answer.status = 206;
    answer.SetHeader("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                          std::to_string(range.last) + "/" + std::to_string(bytes.size()));
    answer.body = bytes.substr(range.first, range.last - range.first + 1);
}

}  // namespace larkserver
