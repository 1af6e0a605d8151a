// The options services' community row: StartCommunity and the community's
// logout (network 6) reach the shell through their hooks; another network's
// logout does not, and unset hooks do nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/application/GameOptionsServices.h"

namespace {

TEST(OptionsServicesTest, TheCommunityRowReachesTheShellsHooks) {
    std::vector<std::string> calls;
    game::OptionsHost host;
    host.startCommunity = [&calls] { calls.push_back("start"); };
    host.logoutCommunity = [&calls] { calls.push_back("logout"); };
    game::GameOptionsServices services(host);
    struct Case {
        const char* what;
        int network;  // -1: StartCommunity
        std::vector<std::string> calls;
    } cases[] = {
        {"start", -1, {"start"}},
        {"the community's logout", 6, {"logout"}},
        {"Facebook's logout", 0, {}},
        {"another network's logout", 5, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        if (c.network < 0)
            services.StartCommunity();
        else
            services.Logout(c.network);
        EXPECT_EQ(calls, c.calls) << c.what;
    }
    game::GameOptionsServices unset{game::OptionsHost()};
    unset.StartCommunity();
    unset.Logout(6);
}

}  // namespace
