#pragma once
// ICommunityScreen: what the social-network manager asks of the shell's
// community screens for network 6: the login the shell keeps, its login
// screen (which reports once, with the login or without), and signing the
// screens out. The null form keeps no login, opens nothing (so no answer
// comes) and signs nothing out. Main thread only.

#include <functional>
#include <string>

namespace game::sns {

class ICommunityScreen {
public:
    using Credentials = std::function<void(bool ok, const std::string& user, const std::string& password)>;

    virtual ~ICommunityScreen() = default;
    // The kept user name and password; empty texts when none is kept.
    virtual void GetSavedLogin(std::string& user, std::string& password) = 0;
    // Opens the login screen in the text language (its index), sized to the
    // screen; `answer` is called once when the player logs in or gives up.
    virtual void OpenLogin(int language, int width, int height, Credentials answer) = 0;
    virtual void SignOut() = 0;
};

ICommunityScreen& NullCommunityScreen();

}  // namespace game::sns
