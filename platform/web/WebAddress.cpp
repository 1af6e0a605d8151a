/*
 * Cuts addresses into scheme, authority, path, query and fragment, and joins such pieces again to
 * resolve one address against another. SchemeOf decides whether a text is absolute at all, and
 * Split, ResolveUrl and FilePathOf build on its answer. The pieces keep their delimiters, so
 * joining is plain concatenation and an absent piece adds nothing. The last part turns the HTTP
 * layer's transfer codes into WebError values with a description. The functions work on their
 * arguments alone and share no state.
 */
#include "platform/web/WebAddress.h"

#include <cctype>
#include <vector>

#include "webtools/Codecs.h"
#include "webtools/ErrorCodes.h"

namespace platform {

namespace {

// Text that is empty or all blanks gives an empty string; without that check substr would throw,
// as npos lies past the end.
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n\f");
    if (first == std::string::npos) return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r\n\f");
    return text.substr(first, last - first + 1);
}

// Joined in this order the five pieces give the address back unchanged, in its own letter case.
struct Parts {
    std::string scheme;     // with ':'
    std::string authority;  // with "//", when there is one
    std::string path;
    std::string query;  // with '?'
    std::string fragment;
};

Parts Split(const std::string& url) {
    Parts parts;
    std::size_t at = 0;
    if (!SchemeOf(url).empty()) {
        at = url.find(':') + 1;
        parts.scheme = url.substr(0, at);
    }
    if (url.compare(at, 2, "//") == 0) {
        const std::size_t end = url.find_first_of("/?#", at + 2);
        const std::size_t stop = end == std::string::npos ? url.size() : end;
        parts.authority = url.substr(at, stop - at);
        at = stop;
    }
    const std::size_t hash = url.find('#', at);
    const std::size_t question = url.find('?', at);
    // npos is the largest value, so min picks whichever mark comes first and gives npos only when
    // there is neither.
    const std::size_t pathEnd = std::min(question, hash);
    parts.path = url.substr(at, (pathEnd == std::string::npos ? url.size() : pathEnd) - at);
    // A '?' after the '#' belongs to the fragment: "/a#b?c" has no query and the fragment "#b?c".
    if (question != std::string::npos && question < hash)
        parts.query = url.substr(question, (hash == std::string::npos ? url.size() : hash) - question);
    if (hash != std::string::npos) parts.fragment = url.substr(hash);
    return parts;
}

// Walks the segments between slashes with `kept` as a stack: "." is skipped and ".." drops the
// last kept one, so "/a/b/../c" becomes "/a/c".
std::string RemoveDotSegments(const std::string& path) {
    std::vector<std::string> kept;
    std::size_t at = 0;
    const bool absolute = !path.empty() && path[0] == '/';
    if (absolute) at = 1;
    bool trailing = false;
    // The bound includes path.size() so that a final slash yields one last empty segment; "/a/"
    // keeps "a" and "", which join to "/a/" again.
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        const std::string segment = path.substr(at, slash - at);
        trailing = segment == "." || segment == "..";
        if (segment == "..") {
            // A ".." with nothing left to drop is ignored, so "/../a" becomes "/a".
            if (!kept.empty()) kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        at = slash + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out += kept[i];
    }
    // A path ending in a dot segment names a folder: "/a/b/.." gives "/a/". With nothing kept, the
    // leading slash already written is enough.
    if (trailing && !kept.empty()) out += '/';
    return out;
}

}  // namespace

std::string OriginOf(const std::string& url) {
    const Parts parts = Split(url);
    if (parts.scheme.empty() || parts.authority.size() <= 2) return std::string();
    std::string origin = parts.scheme + parts.authority;
    for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return origin;
}

// A scheme starts with a letter and goes on with letters, digits, '+', '-' or '.' up to the first
// ':'. Another character before the colon ends the search, so "a/b:c" has none, while "host:80"
// reads as the scheme "host".
std::string SchemeOf(const std::string& url) {
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return std::string();
    for (std::size_t i = 1; i < url.size(); ++i) {
        const char c = url[i];
        if (c == ':') {
            std::string scheme = url.substr(0, i);
            for (char& s : scheme) s = static_cast<char>(std::tolower(static_cast<unsigned char>(s)));
            return scheme;
        }
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') break;
    }
    return std::string();
}

std::string WithoutFragment(const std::string& url) {
    return url.substr(0, url.find('#'));
}

std::string ResolveUrl(const std::string& base, const std::string& reference) {
    const std::string ref = Trim(reference);
    // An absolute reference comes back trimmed but otherwise untouched; its dot segments stay.
    if (!SchemeOf(ref).empty()) return ref;
    const Parts b = Split(base);
    if (ref.empty()) return WithoutFragment(base);
    if (ref[0] == '#') return WithoutFragment(base) + ref;
    if (ref.compare(0, 2, "//") == 0) return b.scheme + ref;
    const Parts r = Split(ref);
    std::string path;
    std::string query = r.query;
    // An empty path means the same document. The base's query is kept only if the reference has
    // none; a lone "?" counts as a query, since r.query holds the mark, and replaces it.
    if (r.path.empty()) {
        path = b.path;
        if (query.empty()) query = b.query;
    } else if (r.path[0] == '/') {
        path = RemoveDotSegments(r.path);
    } else {
        std::string merged;
        if (!b.authority.empty() && b.path.empty()) {
            merged = "/" + r.path;
        } else {
            // The reference replaces what follows the base path's last slash: "/a/b" with "../c"
            // merges to "/a/../c", which becomes "/c".
            const std::size_t slash = b.path.rfind('/');
            merged = (slash == std::string::npos ? std::string() : b.path.substr(0, slash + 1)) + r.path;
        }
        path = RemoveDotSegments(merged);
    }
    return b.scheme + b.authority + path + query + r.fragment;
}

// Query and fragment are left out of the result. The scheme matches in any letter case, the host
// "localhost" only in lower case.
std::string FilePathOf(const std::string& url) {
    if (SchemeOf(url) != "file") return std::string();
    const Parts parts = Split(url);
    if (!parts.authority.empty() && parts.authority != "//" && parts.authority != "//localhost")
        return std::string();
    if (parts.path.empty() || parts.path[0] != '/') return std::string();
    std::string path;
    ovwebtools::UrlDecode(parts.path, path);
    // Checked after decoding, because an encoded zero byte shows up only then, and C file calls
    // would end the path there.
    if (path.find('\0') != std::string::npos) return std::string();
    return path;
}

// A code outside the table keeps its number and gets the general description.
WebError MakeWebError(int code) {
    WebError error;
    error.code = code;
    switch (code) {
        case WebError::kCancelled:
            error.description = "cancelled";
            break;
        case WebError::kTimedOut:
            error.description = "the request timed out";
            break;
        case WebError::kUnsupportedAddress:
            error.description = "unsupported address";
            break;
        case WebError::kHostNotFound:
            error.description = "a server with the specified hostname could not be found";
            break;
        case WebError::kConnectionLost:
            error.description = "the network connection was lost";
            break;
        case WebError::kTooManyRedirects:
            error.description = "too many redirects";
            break;
        case WebError::kNotConnected:
            error.description = "could not connect to the server";
            break;
        case WebError::kPageTooLarge:
            error.description = "the resource exceeds the maximum size";
            break;
        case WebError::kTlsRefused:
            error.description = "the certificate for this server is invalid";
            break;
        case WebError::kInterrupted:
            error.description = "frame load interrupted";
            break;
        default:
            error.description = "the load failed";
            break;
    }
    return error;
}

// Transfer codes not listed here count as a lost connection, so a caller gets a WebError for
// whatever number comes in.
WebError ErrorOfTransfer(unsigned transferCode) {
    switch (transferCode) {
        case ovwebtools::kErrorCancelled:
            return MakeWebError(WebError::kCancelled);
        case ovwebtools::kErrorTimeout:
        case ovwebtools::kErrorQueueTimeout:
            return MakeWebError(WebError::kTimedOut);
        case ovwebtools::kErrorHostNotResolved:
            return MakeWebError(WebError::kHostNotFound);
        case ovwebtools::kErrorConnectFailed:
            return MakeWebError(WebError::kNotConnected);
        case ovwebtools::kErrorTls:
            return MakeWebError(WebError::kTlsRefused);
        case ovwebtools::kErrorUrlRefused:
            return MakeWebError(WebError::kUnsupportedAddress);
        case ovwebtools::kErrorBodyTooLarge:
            return MakeWebError(WebError::kPageTooLarge);
        default:
            return MakeWebError(WebError::kConnectionLost);
    }
}

}  // namespace platform
