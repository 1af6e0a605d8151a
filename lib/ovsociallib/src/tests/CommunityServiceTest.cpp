// One player's session with the community components against a seeded
// larkserver answering from its community functions: register, log in,
// keep alive, the friend list, user information, the avatar and its data, a
// score and the rank list, a message, the logout. Every reply reaches the
// component's hooks, and what the components keep is what the server holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ovlive/OVWTLeaderboard.h"
#include "lib/ovsociallib/src/ovlive/OVWTLogin.h"
#include "lib/ovsociallib/src/ovlive/OVWTMessage.h"
#include "lib/ovsociallib/src/ovlive/OVWTUser.h"
#include "lib/ovsociallib/src/ovlive/OVWTUserFriend.h"
#include "lib/ovsociallib/src/tests/CommunityTestSupport.h"
#include "webtools/Codecs.h"

namespace sociallib_test {
namespace {

using namespace sociallib;

std::string CommunityServiceOr(const char* text) {
    return text == nullptr ? "null" : text;
}

class CommunityService : public CommunityFixture {
protected:
    void SetUpWithServer() override {
        Json::Value seed = CommunityUsersSeed();
        AddAvatars(seed, "iVBORw0KGgo=", "AAH+/w==");
        ASSERT_TRUE(server.server.control("POST", "/community/seed", seed)) << server.server.lastError();
        UseCommunityRoute();
    }
    // Sends with `send`, then runs the manager until the answer was handled.
    void Step(const char* what, const std::function<int()>& send) {
        const std::size_t heard = client.events.size();
        ASSERT_EQ(send(), 1) << what;
        ASSERT_TRUE(UpdateUntil(*manager, [&] { return !manager->IsBusy(); })) << what;
        ASSERT_EQ(client.events.size(), heard + 1) << what;
    }
    std::string Sql(const std::string& query) {
        const auto rows = server.server.sql(query);
        return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
    }
};

TEST_F(CommunityService, APlayersSessionFromRegistrationToLogout) {
    OVWTLogin login(*context);
    Step("register", [&] {
        return login.sendRegister("dan", "pw-dan", "dan@example.org", "US", 0, nullptr, 0, nullptr, 1);
    });
    EXPECT_EQ(client.events.back(), "success 11 u|dan|un|100004|");

    Step("login", [&] { return login.SendLogin("ann", "pw-ann", "", 0, "", "EN", 1, ""); });
    ASSERT_TRUE(login.isLoggedIn()) << client.events.back();
    EXPECT_EQ(login.GetUserName(), "ann");
    EXPECT_EQ(login.GetUserNumber(), "100001");
    EXPECT_EQ(login.GetN(), "Ann");
    EXPECT_EQ(std::to_string(login.GetSessionT()), Sql("SELECT t FROM community_sessions"));
    EXPECT_EQ(login.GetSid(), Sql("SELECT sid FROM community_sessions"));
    EXPECT_EQ(login.GetToken(), Sql("SELECT token FROM community_sessions"));
    EXPECT_EQ(login.GetTokenExpiry(), 3600);

    nowMs += OVWTLogin::kKeepAliveMs + 1;
    Step("keep-alive", [&] {
        login.KeepAliveTick();
        return manager->IsBusy() ? 1 : 0;
    });
    EXPECT_EQ(std::to_string(login.GetSessionT()), Sql("SELECT t FROM community_sessions")) << "refreshed";

    // The other components carry the logged-in name, as the community client gives it.
    OVWTUserFriend friends(*context);
    OVWTUser user(*context);
    OVWTLeaderboard board(*context);
    OVWTMessage message(*context);
    for (OVWTWebComponent* component :
         std::initializer_list<OVWTWebComponent*>{&friends, &user, &board, &message})
        component->SetUserName(login.GetUserName());

    Step("friends", [&] { return friends.sendGetUserFriends(0, 20, 0, 1); });
    ASSERT_EQ(friends.getFriendCount(), 2);
    EXPECT_STREQ(friends.getFriendName(0), "bob");
    EXPECT_STREQ(friends.getUserNumber(0), "100002");
    EXPECT_STREQ(friends.getFriendCountry(0), "FR");
    EXPECT_EQ(friends.getFriendState(0), 2);
    EXPECT_STREQ(friends.getCurrentGame(0), "7");
    EXPECT_STREQ(friends.getFriendLanguage(0), "fr");
    EXPECT_EQ(CommunityServiceOr(friends.getFriendPicture(0)),
              server.configBase() + "/community_avatars/av-bob");
    EXPECT_STREQ(friends.getFriendImageChangeTime(0), "1800");
    EXPECT_EQ(friends.isFlagSet(0), 1) << "bob plays this game";
    EXPECT_STREQ(friends.getFriendName(1), "cat");
    EXPECT_EQ(friends.isFlagSet(1), 0);

    Step("own information", [&] { return user.sendGetUserInfo(nullptr, 0); });
    EXPECT_STREQ(user.getUserName(), "ann");
    EXPECT_STREQ(user.getEmail(), "ann@example.org");
    EXPECT_STREQ(user.getCountry(), "DE");
    EXPECT_STREQ(user.getFirstName(), "Ann");
    EXPECT_STREQ(user.getLastName(), "Lee");
    EXPECT_TRUE(user.isFemale());
    EXPECT_STREQ(user.getBirthday(), "1990-01-02");
    EXPECT_EQ(user.getReputation(), 42.0);
    EXPECT_EQ(user.getTotalTrophy(), 10);
    EXPECT_STREQ(user.getAvatarId(), "av-ann");
    EXPECT_STREQ(user.getImageChangeTime(), "1700");
    Step("bob's information", [&] { return user.sendGetUserInfo("bob", 0); });
    EXPECT_STREQ(user.getUserName(), "bob");
    EXPECT_STREQ(user.getEmail(), "") << "another user's address is not shown";
    EXPECT_STREQ(user.getCountry(), "FR");

    Step("bob's avatar", [&] { return user.sendGetUserAvatar("bob", 0); });
    EXPECT_STREQ(user.getNamedAvatarId(), "av-bob");
    EXPECT_STREQ(user.getNamedImageChangeTime(), "1800");
    EXPECT_EQ(CommunityServiceOr(user.getNamedPictureUrl()),
              server.configBase() + "/community_avatars/av-bob");
    Step("avatar data", [&] { return user.sendGetUserAvatar(user.getNamedAvatarId()); });
    const std::string data = CommunityServiceOr(user.getAvatarData());
    ASSERT_GT(data.size(), 1u);
    // What the community client does with it: the text after the first character is Base64.
    EXPECT_EQ(ovwebtools::Base64DecodeBytes(data.substr(1), 0),
              (std::vector<std::uint8_t>{0x00, 0x01, 0xFE, 0xFF}));

    Step("score", [&] { return board.sendHighscore(1500, 1, 1, false); });
    EXPECT_EQ(board.getPlayerRank(), 1);
    Step("rank list", [&] { return board.sendRankRows(1, -5, 10, 1, 0); });
    EXPECT_EQ(board.getPlayerRank(), 1);
    EXPECT_EQ(board.getPlayerScore(), 1500);
    ASSERT_EQ(board.getRowCount(), 3);
    EXPECT_STREQ(board.getRowName(0), "ann");
    EXPECT_STREQ(board.getRowName(1), "cat");
    EXPECT_EQ(board.getRowScore(1), 1200);
    EXPECT_EQ(board.getRowRank(2), 3);
    EXPECT_STREQ(board.getRowName(2), "bob");

    Step("message", [&] { return message.SendOnlineMessage("bob", 2, "Hi", "Hello", -1, false); });
    EXPECT_EQ(server.server.sql("SELECT r.name, m.kind, m.subject, m.body FROM community_messages m"
                                " JOIN community_users r ON r.id = m.recipient"),
              (std::vector<std::vector<std::string>>{{"bob", "2", "Hi", "Hello"}}));

    Step("logout", [&] { return login.SendLogout(); });
    EXPECT_FALSE(login.isLoggedIn());
    EXPECT_EQ(Sql("SELECT count(*) FROM community_sessions"), "0");

    // Every reply reached its hook, and each one was a success.
    const std::vector<std::string> functions = {"11", "15",  "16",  "61",  "81", "81",
                                                "70", "101", "110", "111", "77", "17"};
    ASSERT_EQ(client.events.size(), functions.size());
    for (std::size_t i = 0; i < functions.size(); ++i)
        EXPECT_EQ(client.events[i].rfind("success " + functions[i] + " ", 0), 0u) << client.events[i];
}

}  // namespace
}  // namespace sociallib_test
