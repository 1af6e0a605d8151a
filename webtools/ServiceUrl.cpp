#include "webtools/ServiceUrl.h"

namespace ovwebtools {

namespace {

constexpr char kHttps[] = "https://";
constexpr char kHttp[] = "http://";

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    if (!StartsWith(host, "127.")) return false;
    int parts = 1;
    int digits = 0;
    for (const char c : host) {
        if (c == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 4 && digits > 0;
}

bool IsAllowedServiceUrl(const std::string& url) {
    if (StartsWith(url, kHttps)) return url.size() > sizeof kHttps - 1;
    if (!StartsWith(url, kHttp)) return false;
    const std::size_t start = sizeof kHttp - 1;
    std::size_t end = url.find_first_of("/?#", start);
    if (end == std::string::npos) end = url.size();
    const std::string authority = url.substr(start, end - start);
    // A user part would hide the real host.
    if (authority.find('@') != std::string::npos) return false;
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos || (close + 1 < authority.size() && authority[close + 1] != ':'))
            return false;
        return IsLoopbackHost(authority.substr(0, close + 1));
    }
    return IsLoopbackHost(authority.substr(0, authority.find(':')));
}

}  // namespace ovwebtools
