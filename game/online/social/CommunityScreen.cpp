/*
 * Supplies the do-nothing community screen: it clears the caller's login texts, drops the login
 * answer uncalled, and is shared as one instance.
 */
#include "game/online/social/CommunityScreen.h"

namespace game::sns {

namespace {

class NoCommunityScreen : public ICommunityScreen {
public:
    void GetSavedLogin(std::string& user, std::string& password) override {
        user.clear();
        password.clear();
    }
    void OpenLogin(int, int, int, Credentials) override {}
    void SignOut() override {}
};

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference but
// do not own it.
ICommunityScreen& NullCommunityScreen() {
    static NoCommunityScreen screen;
    return screen;
}

}  // namespace game::sns
