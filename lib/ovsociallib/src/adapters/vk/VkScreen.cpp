/*
 * Runs the VK login from the authorize link to the stored token. The glue holds the settings,
 * clock, login state and client, and the web view reports back through the delegate methods.
 * showOnView loads the link and Update then drives everything: it pumps the view, whose callbacks
 * may settle the login, and then checks the stall timer. Each outcome ends in authorizeComplete or
 * authorizeNotComplete, which settle the active request, set the glue's login flag and hide the
 * screen through quitVK.
 */
#include "lib/ovsociallib/src/adapters/vk/VkScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/vk/VKLogin.h"
#include "lib/ovsociallib/src/adapters/vk/VKOVSocialLib.h"
#include "lib/ovsociallib/src/adapters/vk/VKWebComponent.h"
#include "lib/ovsociallib/src/adapters/vk/VKiOSOVSocialLib.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

namespace {

constexpr const char* kScope = "wall,photos,friends";

// A value of the redirect's fragment (the whole text after "#", or after "?"
// without one), read as key/value pairs.
std::optional<std::string> FragmentValue(const std::string& address, const std::string& key) {
    // For "blank.html#access_token=ab&user_id=7" the searched text becomes
    // "&access_token=ab&user_id=7&". The added ampersands let the first and last pairs match like
    // the middle ones, and the one before the key keeps "id" from matching inside "user_id".
    // Values come back as they stand, without percent-decoding.
    std::size_t start = address.find('#');
    if (start == std::string::npos) start = address.find('?');
    const std::string fragment =
        "&" + (start == std::string::npos ? address : address.substr(start + 1)) + "&";
    return stringBetweenString(fragment, "&" + key + "=", "&");
}

}  // namespace

// In "&a=1&b=2&" with start "&b=" and end "&", the start is found at 4, the value begins at 7 and
// the end is at 8, giving "2". An end directly after the start gives an empty text, which callers
// must tell apart from none.
std::optional<std::string> stringBetweenString(const std::string& text, const std::string& start,
                                               const std::string& end) {
    const std::size_t from = text.find(start);
    if (from == std::string::npos) return std::nullopt;
    const std::size_t value = from + start.size();
    const std::size_t to = text.find(end, value);
    if (to == std::string::npos) return std::nullopt;
    return text.substr(value, to - value);
}

VkScreen::VkScreen(VKOVSocialLib& glue) : m_glue(glue) {
    const std::string token = VKStoredValue(glue, kVKKeyToken);
    const std::string date = VKStoredValue(glue, kVKKeyTokenDate);
    // A missing or non-numeric date reads as 0, so such a token counts as expired and the stored
    // login is wiped.
    const std::int64_t expires = date.empty() ? 0 : std::strtoll(date.c_str(), nullptr, 10);
    if (!token.empty() && expires > glue.NowMs()) {
        glue.SetLoggedIn(true);
        glue.SetAccessToken(token);
        glue.SetUserId(VKStoredValue(glue, kVKKeyUserId));
        vonder_log("VkScreen: the stored login of user %s restored\n", glue.UserId().c_str());
    } else {
        clearVKLogin(glue);
    }
}

VkScreen::~VkScreen() = default;

std::string VkScreen::getVKLink() const {
    // The empty link is the signal showOnView turns into a failed login.
    if (m_glue.AppId().empty()) return {};
    return m_glue.ApiUrl() + "/oauth/authorize?client_id=" + VKEncoded(m_glue.AppId()) + "&scope=" + kScope +
           "&redirect_uri=" +
           VKEncoded(m_glue.Login() != nullptr ? m_glue.Login()->RedirectUrl()
                                               : m_glue.ApiUrl() + "/blank.html") +
           "&display=touch&response_type=token";
}

void VkScreen::showOnView() {
    if (m_isInVKScreen) return;
    m_urlAddressVKAuth = getVKLink();
    if (m_urlAddressVKAuth.empty()) return authorizeNotComplete(kNoAppIdText);
    // Made at the first showing and reused afterwards; this object is its delegate, so the view is
    // owned here.
    if (m_webView == nullptr) {
        platform::SimNetTransportSettings settings;
        settings.serverUrl = m_glue.Settings().serverUrl;
        settings.caFile = m_glue.Limits().caFile;
        settings.transferTimeoutMs = 60000;
        m_webView = std::make_unique<platform::LoginWebView>(settings, *this);
    }
    // Set before Load, so that an outcome reported during the call could still clear it.
    m_isInVKScreen = true;
    m_webView->Load(m_urlAddressVKAuth);
}

void VkScreen::Update() {
    if (m_webView != nullptr) m_webView->Pump();
    // Pumping comes first, so a page end arriving in this same update stops the timer before it is
    // checked. Exactly 15000 ms already counts as a stall.
    if (m_timerStartMs && m_glue.NowMs() - *m_timerStartMs >= kStallMs) timeout();
}

bool VkScreen::ShouldStartLoad(const std::string& address) {
    // Each navigation restarts the stall time, so a chain of redirects gets 15 s per step, not in
    // total.
    m_timerStartMs = m_glue.NowMs();
    // The token is looked for first, so an address holding both a token and "error" goes on as a
    // login. Returning true lets the page load; false ends the navigation here, as the outcome is
    // already settled.
    if (address.find("access_token=") == std::string::npos) {
        if (address.find("error") != std::string::npos) {
            vonder_log("Error: %s\n", address.c_str());
            authorizeNotComplete(address);
            return false;
        }
        return true;
    }
    const std::optional<std::string> token = FragmentValue(address, "access_token");
    const std::string userId = FragmentValue(address, "user_id").value_or("");
    vonder_log("User id: %s\n", userId.c_str());
    // The test above matches the text anywhere, so "#xaccess_token=1" gets this far yet has no
    // such key. Failing here, before the first store, leaves the key store untouched.
    if (!token || token->empty()) {
        authorizeNotComplete(kNoTokenText);
        return false;
    }
    // Store and glue are filled before authorizeComplete marks the request successful, so whoever
    // sees the success finds the token and user id in place.
    VKStoreValue(m_glue, kVKKeyUserId, userId);
    m_glue.SetUserId(userId);
    VKStoreValue(m_glue, kVKKeyToken, *token);
    m_glue.SetAccessToken(*token);
    if (const std::optional<std::string> expires = FragmentValue(address, "expires_in")) {
        const double seconds = std::strtod(expires->c_str(), nullptr);
        // The lifetime in the address is any number: past 4e18 ms either way
        // (some 127 million years) it is held there, so the date stays an
        // int64, and one that is not a number ends at once.
        constexpr double kLongestMs = 4e18;
        // The date kept is absolute, on the glue's clock: an "expires_in" of 86400 adds 86400000
        // ms to now.
        const double ms = std::isnan(seconds) ? 0.0 : std::clamp(seconds * 1000.0, -kLongestMs, kLongestMs);
        VKStoreValue(m_glue, kVKKeyTokenDate, std::to_string(m_glue.NowMs() + static_cast<std::int64_t>(ms)));
    }
    vonder_log("vkWebView response: %s\n", WithoutTokenValues(address).c_str());
    authorizeComplete(*token);
    return false;
}

void VkScreen::DidStartLoad(const std::string& address) {
    vonder_log("Start\n%s\n", WithoutTokenValues(address).c_str());
}

void VkScreen::DidFinishLoad(const std::string& address, const std::string& page) {
    m_timerStartMs.reset();
    vonder_log("Finish\n");
    // The sign-in page: the player answers it (the presenter).
    const std::string authorize = m_glue.ApiUrl() + "/oauth/authorize";
    // Both conditions must hold: other addresses, and authorize pages without a form, are left
    // alone.
    if (address.compare(0, authorize.size(), authorize) != 0 || page.find("<form") == std::string::npos)
        return;
    const std::string account =
        m_glue.Settings().presenter ? m_glue.Settings().presenter(page) : std::string();
    std::string form = "client_id=" + VKEncoded(m_glue.AppId()) + "&scope=" + VKEncoded(kScope) +
                       "&redirect_uri=" + VKEncoded(m_glue.ApiUrl() + "/blank.html");
    // No presenter, or an empty account from it, is sent as a cancel.
    form += account.empty() ? std::string("&cancel=1") : "&email=" + VKEncoded(account);
    m_webView->Submit(authorize, form);
}

void VkScreen::DidFail(const std::string& error) {
    quitVK();
    vonder_log("Error:%s\n", error.c_str());
    authorizeNotComplete(error);
}

void VkScreen::timeout() {
    quitVK();
    authorizeNotComplete(kTimeoutText);
}

void VkScreen::authorizeComplete(const std::string&) {
    m_isAuthorizeComplete = true;
    // The check keeps an outcome from settling a request of another kind or network that is active
    // by then.
    ClientSNSInterface* client = m_glue.Client();
    if (client != nullptr && client->isCurrentActiveRequest(CLIENT_SNS_VK, SNS_REQUEST_TYPE_LOGIN))
        client->getCurrentActiveRequestState()->m_state = SNS_REQUEST_STATE_SUCCESS;
    m_glue.SetLoggedIn(true);
    quitVK();
}

void VkScreen::authorizeNotComplete(const std::string& message) {
    ClientSNSInterface* client = m_glue.Client();
    if (client != nullptr && client->isCurrentActiveRequest(CLIENT_SNS_VK, SNS_REQUEST_TYPE_LOGIN))
        client->getCurrentActiveRequestState()->fail(message);
    m_glue.SetLoggedIn(false);
    quitVK();
}

// Repeated calls are harmless: DidFail and timeout call it, then reach it again through
// authorizeNotComplete.
void VkScreen::quitVK() {
    vonder_log("WelcomeScreen...\n");
    m_urlAddressVKAuth.clear();
    m_isAuthorizeComplete = false;
    m_isInVKScreen = false;
    m_timerStartMs.reset();
    // The view stays for the next showing: it may be the one calling.
    if (m_webView != nullptr) m_webView->Stop();
}

}  // namespace sociallib
