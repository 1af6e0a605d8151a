#pragma once
// Opening addresses outside the game (the browser, the store) by one rule:
// "https://" or one of the store schemes ("itms-apps://", "itms-appss://",
// "market://") followed by something, or plain "http://" to a loopback host;
// no blanks or control characters anywhere, since the address is handed on
// as it is. Anything else (file:, javascript:, data:, other schemes) is
// refused and logged without its query. The program opens through the
// device; tests and headless runs record what was opened.

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The rule; `loopbackHttp` false leaves plain http out (the shell's server links).
bool IsAllowedOutsideLink(const std::string& link, bool loopbackHttp);
// A redirect lookup's answer body is the link to open: its line ends cut, and
// empty when the rule without plain http refuses it.
std::string RedirectAnswerLink(std::string answer);

class UrlOpener {
public:
    // Hands an allowed address to the device; false when it could not.
    using Device = std::function<bool(const std::string& url)>;

    // An empty `device` only records.
    explicit UrlOpener(Device device = nullptr);

    static bool CanOpen(const std::string& url) { return IsAllowedOutsideLink(url, true); }
    // The address opened (and recorded); false when refused or the device failed.
    bool Open(const std::string& url);
    // What was opened, in order.
    const std::vector<std::string>& Opened() const { return m_opened; }

private:
    Device m_device;
    std::vector<std::string> m_opened;
};

}  // namespace platform
