#pragma once
// Addresses as the web view and the URL loader read them: a reference
// resolved against a base (RFC 3986, dot segments removed), the scheme, and
// the file a "file:" address names. Failures of loads share one table of
// codes in the domain "web".

#include <string>

namespace platform {

// The scheme in lower case ("https"), empty when the text has none.
std::string SchemeOf(const std::string& url);
// `reference` resolved against `base` (itself absolute); blanks around the
// reference are dropped.
std::string ResolveUrl(const std::string& base, const std::string& reference);
// The address without its fragment.
std::string WithoutFragment(const std::string& url);
// "scheme://host[:port]" in lower case, what says which server an address
// names; empty for an address without a host.
std::string OriginOf(const std::string& url);
// The local path of a "file:" address ("file:///a/b%20c" gives "/a/b c");
// empty for another address or one naming another host.
std::string FilePathOf(const std::string& url);

// Why a load failed: the domain "web" and one of the codes below.
struct WebError {
    static constexpr const char* kDomain = "web";
    enum Code : int {
        kCancelled = -999,
        kTimedOut = -1001,
        kUnsupportedAddress = -1002,
        kHostNotFound = -1003,
        kConnectionLost = -1005,
        kTooManyRedirects = -1007,
        kNotConnected = -1009,
        kPageTooLarge = -1103,
        kTlsRefused = -1202,
        kInterrupted = 102,  // a navigation refused while a page loaded
    };
    std::string domain = kDomain;
    int code = 0;
    std::string description;
};

// The error of a transfer that ended with the HTTP layer's `transferCode`.
WebError ErrorOfTransfer(unsigned transferCode);
WebError MakeWebError(int code);

}  // namespace platform
