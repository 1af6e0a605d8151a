#pragma once
// The VK login screen: it shows the authorize page of the game's server's
// "/vk" in the login web view, watches every navigation, and when the server
// redirects to its blank page it reads the fragment ("access_token",
// "expires_in", "user_id" as key/value pairs, so the last one counts too),
// keeps the login in the key store and in the glue and finishes the VK LOGIN
// request. An address holding "error" and no token, a failed load, the
// stall timer (15 s from a navigation to its page's end, on the glue's clock)
// and a missing application id fail it. Each outcome finishes the active
// request only when it is a VK LOGIN. The sign-in page is answered by the
// program's presenter. Made, it restores a stored unexpired token into the
// glue, or wipes the stored login. Nothing logged holds the token.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/social/LoginWebView.h"

namespace sociallib {

class VKOVSocialLib;

class VkScreen : public platform::LoginWebView::Delegate {
public:
    static constexpr std::int64_t kStallMs = 15000;
    static constexpr const char* kNoAppIdText = "VK iOS SNS Error: No application id!";
    static constexpr const char* kTimeoutText = "Login request timed out";
    static constexpr const char* kNoTokenText = "VK iOS SNS Error: No access token!";

    explicit VkScreen(VKOVSocialLib& glue);
    ~VkScreen() override;

    // Loads the authorize page; does nothing while shown.
    void showOnView();
    // The web view's arrivals, then the stall timer.
    void Update();
    // Back to hidden: the load dropped, the timer stopped.
    void quitVK();
    void timeout();
    void authorizeComplete(const std::string& token);
    void authorizeNotComplete(const std::string& message);
    // <api>/oauth/authorize?client_id=APP&scope=wall,photos,friends&redirect_uri=<api>/blank.html&
    // display=touch&response_type=token; empty without an application id.
    std::string getVKLink() const;
    bool isInVKScreen() const { return m_isInVKScreen; }
    bool isAuthorizeComplete() const { return m_isAuthorizeComplete; }
    bool StallTimerRunning() const { return m_timerStartMs.has_value(); }

    bool ShouldStartLoad(const std::string& address) override;
    void DidStartLoad(const std::string& address) override;
    void DidFinishLoad(const std::string& address, const std::string& page) override;
    void DidFail(const std::string& error) override;

private:
    VKOVSocialLib& m_glue;
    std::unique_ptr<platform::LoginWebView> m_webView;
    std::string m_urlAddressVKAuth;
    bool m_isAuthorizeComplete = false;
    bool m_isInVKScreen = false;
    std::optional<std::int64_t> m_timerStartMs;
};

// The text between the first `start` and the first `end` after it; none when
// `start` is missing or no `end` follows it.
std::optional<std::string> stringBetweenString(const std::string& text, const std::string& start,
                                               const std::string& end);

}  // namespace sociallib
