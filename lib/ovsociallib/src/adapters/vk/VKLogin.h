#pragma once
// The VK login component: the OAuth authorize request over HTTPS (the login
// screen's road without a web view) and the logout request, and their
// answers turned into the glue's logged-in flag and the end of the VK LOGIN
// or LOGOUT request. Its routing reads the answer text, not the success flag:
//
//   logout (17): exactly "606" fails; any other answer (empty, an error too) succeeds
//   login (15):  empty: network error; "606": nothing (the glue reports the
//                time-out); the redirect page with "access_token", "expires_in"
//                and "user_id" in its fragment: success; any other answer
//                beginning with the redirect page: failure; else (a sign-in
//                page, another address): nothing, the login screen or the
//                watchdog ends it
//
// The token, its lifetime and the user id are the login screen's to take
// from a redirect; a failure's reason never holds the token's value.

#include <string>

#include "lib/ovsociallib/src/adapters/vk/VKWebComponent.h"

namespace sociallib {

class VKLogin : public VKWebComponent {
public:
    static constexpr const char* kScope = "friends,wall,photos";

    explicit VKLogin(VKOVSocialLib& glue);

    // GET <api>/oauth/authorize?client_id=<app id>&scope=friends,wall,photos&redirect_uri=<blank
    // page>&display=touch&response_type=token.
    int SendLogin();
    // GET <api>/oauth/logout?client_id=<app id>.
    int SendLogout();
    // The page the authorize request redirects to: <api>/blank.html.
    std::string RedirectUrl() const;
    // Called by the glue once per update; nothing to do.
    virtual void Update();

    void OnUpdateResponse(int functionId, std::string& response, bool success) override;
    int OnUpdateSuccess(int functionId, std::string& response) override;
    int OnUpdateFailure(int functionId, std::string& response) override;
};

// `text` with the value of every "access_token=" replaced by "***".
std::string WithoutTokenValues(const std::string& text);

}  // namespace sociallib
