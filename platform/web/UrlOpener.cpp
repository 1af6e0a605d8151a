/*
 * Decides which links may leave the program and passes them on: Open applies the scheme rule
 * before calling the device, and RedirectAnswerLink applies its stricter form to a lookup's
 * answer.
 */
#include "platform/web/UrlOpener.h"

#include <cstdio>
#include <utility>

#include "webtools/ServiceUrl.h"

namespace platform {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The scheme and host, or the address's first characters: what a log may show.
std::string Logged(const std::string& url) {
    std::string shown = url.substr(0, url.find_first_of("?#"));
    if (shown.size() > 80) shown.resize(80);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return shown;
}

}  // namespace

bool IsAllowedOutsideLink(const std::string& link, bool loopbackHttp) {
    for (const unsigned char c : link)
        if (c <= 0x20 || c == 0x7F) return false;
    static const char* const kSchemes[] = {"https://", "itms-apps://", "itms-appss://", "market://"};
    for (const char* scheme : kSchemes)
        if (StartsWith(link, scheme)) return true;
    return loopbackHttp && StartsWith(link, "http://") && ovwebtools::IsAllowedServiceUrl(link);
}

std::string RedirectAnswerLink(std::string answer) {
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
    // Only line ends were cut, so a trailing blank still empties the answer.
    if (!IsAllowedOutsideLink(answer, false)) answer.clear();
    return answer;
}

UrlOpener::UrlOpener(Device device) : m_device(std::move(device)) {}

bool UrlOpener::Open(const std::string& url) {
    if (!CanOpen(url)) {
        std::fprintf(stderr, "opener: refused %s\n", Logged(url).c_str());
        return false;
    }
    // Recorded before the device is asked, so an address the device fails to open is listed too.
    m_opened.push_back(url);
    return !m_device || m_device(url);
}

}  // namespace platform
