/*
 * Builds the addresses of VK's authorize and logout requests, hands them to SendRequest under a
 * function id, and sorts the answers by that id. OnUpdateResponse decides on the answer text and
 * passes it to OnUpdateSuccess or OnUpdateFailure, which report to the glue; the glue then ends
 * the client's active request. A login answer may hold the access token, so the logs show its size
 * and failure reasons go through WithoutTokenValues.
 */
#include "lib/ovsociallib/src/adapters/vk/VKLogin.h"

#include "lib/ovsociallib/src/adapters/vk/VKOVSocialLib.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

namespace {

// Whether `answer` is the redirect page whose fragment names "access_token",
// "expires_in" and "user_id": the same words elsewhere (a sign-in page's
// script, another address) log nobody in.
bool IsTokenRedirect(const std::string& answer, const std::string& redirect) {
    if (answer.compare(0, redirect.size() + 1, redirect + "#") != 0) return false;
    bool token = false, expires = false, user = false;
    std::size_t at = redirect.size() + 1;
    // The bound is <= so that an empty fragment or a trailing '&' gives one last empty pair, which
    // matches nothing. For the last pair end is answer.size(), so at becomes size() + 1 and the
    // loop stops.
    while (at <= answer.size()) {
        std::size_t end = answer.find('&', at);
        if (end == std::string::npos) end = answer.size();
        const std::string pair = answer.substr(at, end - at);
        // Names are compared whole, so "my_access_token=1" does not count. Without an '=' find
        // gives npos and the entire pair is the name.
        const std::string name = pair.substr(0, pair.find('='));
        token = token || name == "access_token";
        expires = expires || name == "expires_in";
        user = user || name == "user_id";
        at = end + 1;
    }
    return token && expires && user;
}

}  // namespace

std::string WithoutTokenValues(const std::string& text) {
    static const std::string kKey = "access_token=";
    std::string out;
    std::size_t at = 0;
    while (true) {
        const std::size_t key = text.find(kKey, at);
        if (key == std::string::npos) break;
        const std::size_t value = key + kKey.size();
        std::size_t end = text.find_first_of("&#\"' \r\n<", value);
        if (end == std::string::npos) end = text.size();
        // Copies up to and including the '=', then leaves at on the delimiter so that the next
        // copy keeps it: "#access_token=abc&user_id=7" becomes "#access_token=***&user_id=7".
        out.append(text, at, value - at);
        out += "***";
        at = end;
    }
    out.append(text, at, std::string::npos);
    return out;
}

VKLogin::VKLogin(VKOVSocialLib& glue) : VKWebComponent(glue) {}

std::string VKLogin::RedirectUrl() const {
    return Glue().ApiUrl() + "/blank.html";
}

int VKLogin::SendLogin() {
    const std::string url = Glue().ApiUrl() + "/oauth/authorize?client_id=" + VKEncoded(Glue().AppId()) +
                            "&scope=" + kScope + "&redirect_uri=" + VKEncoded(RedirectUrl()) +
                            "&display=touch&response_type=token";
    return SendRequest(FUNCTION_VK_LOGIN, this, url, "");
}

int VKLogin::SendLogout() {
    const std::string url = Glue().ApiUrl() + "/oauth/logout?client_id=" + VKEncoded(Glue().AppId());
    return SendRequest(FUNCTION_VK_LOGOUT, this, url, "");
}

void VKLogin::Update() {}

void VKLogin::OnUpdateResponse(int functionId, std::string& response, bool) {
    if (functionId == FUNCTION_VK_LOGOUT) {
        if (response == "606") {
            vonder_log("VKLogin::OnUpdateResponse() error, cancel request.\n");
            OnUpdateFailure(functionId, response);
        } else {
            OnUpdateSuccess(functionId, response);
        }
        return;
    }
    if (functionId != FUNCTION_VK_LOGIN) return;
    if (response.empty()) {
        vonder_log("VKLogin::OnUpdateResponse() error, null ptr.\n");
        Glue().OnNetworkError();
    } else if (response == "606") {
        vonder_log("VKLogin::OnUpdateResponse() error, cancel request.\n");
    } else if (IsTokenRedirect(response, RedirectUrl())) {
        // Has to be tested before the plain prefix below: a token redirect begins with the
        // redirect page too and would otherwise end as a failure.
        OnUpdateSuccess(functionId, response);
    } else if (response.rfind(RedirectUrl(), 0) == 0) {
        OnUpdateFailure(functionId, response);
    }
    // Anything else (a sign-in page) ends nothing.
}

int VKLogin::OnUpdateSuccess(int functionId, std::string& response) {
    // Login answers carry the token: their size only.
    if (functionId == FUNCTION_VK_LOGOUT) {
        vonder_log("VKLogin::OnUpdateSuccess LOGOUT response of %d bytes\n",
                   static_cast<int>(response.size()));
        // The flag changes even when no VK request is active, since OnRequestSuccess then returns
        // without effect.
        Glue().SetLoggedIn(false);
        Glue().OnRequestSuccess(FUNCTION_VK_LOGOUT, nullptr, 0);
    } else if (functionId == FUNCTION_VK_LOGIN) {
        vonder_log("VKLogin::OnUpdateSuccess LOGIN response of %d bytes\n",
                   static_cast<int>(response.size()));
        Glue().SetLoggedIn(true);
        Glue().OnRequestSuccess(FUNCTION_VK_LOGIN, response.c_str(), static_cast<int>(response.size()));
    }
    return 1;
}

int VKLogin::OnUpdateFailure(int functionId, std::string& response) {
    // The glue both logs the reason and stores it in the request's result, so the token has to be
    // masked before the call.
    Glue().OnRequestFailure(functionId, WithoutTokenValues(response));
    return 1;
}

}  // namespace sociallib
