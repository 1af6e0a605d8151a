#include "webtools/UrlRules.h"

#include <cstring>

namespace ovwebtools {

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The host of an "http://" URL, without port or user part.
std::string HttpHost(const std::string& url) {
    const std::size_t start = std::strlen("http://");
    std::size_t end = url.find_first_of("/?#", start);
    if (end == std::string::npos) end = url.size();
    std::string authority = url.substr(start, end - start);
    if (authority.find('@') != std::string::npos) return {};  // user parts hide the real host
    if (!authority.empty() && authority[0] == '[') return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8, written as four decimal parts.
    if (!StartsWith(host, "127.")) return false;
    int parts = 2;  // "127" and what follows its dot
    for (std::size_t i = 4; i < host.size(); ++i) {
        if (host[i] == '.') {
            ++parts;
        } else if (host[i] < '0' || host[i] > '9') {
            return false;
        }
    }
    return parts == 4 && host.back() != '.';
}

}  // namespace

bool IsUrlAllowed(const std::string& url) {
    if (StartsWith(url, "https://")) return url.size() > std::strlen("https://");
    return StartsWith(url, "http://") && IsLoopbackHost(HttpHost(url));
}

}  // namespace ovwebtools
