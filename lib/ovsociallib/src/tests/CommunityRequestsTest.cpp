// The request texts of the community components, sent over the real
// manager to a larkserver the test starts and compared with the decoded
// texts its community routes kept (passwords masked there, and in the
// client's log); refused requests reach no server. Then the keep-alive's
// timing on the injected clock and the logout that waits for it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/ovsociallib/src/ovlive/OVWTLeaderboard.h"
#include "lib/ovsociallib/src/ovlive/OVWTLogin.h"
#include "lib/ovsociallib/src/ovlive/OVWTMessage.h"
#include "lib/ovsociallib/src/ovlive/OVWTUser.h"
#include "lib/ovsociallib/src/ovlive/OVWTUserFriend.h"
#include "lib/ovsociallib/src/tests/CommunityTestSupport.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib_test {
namespace {

using namespace sociallib;

class CommunityRequests : public CommunityFixture {
protected:
    void SetUpWithServer() override { UseCommunityRoute(); }
    // Until the request in flight was answered.
    bool Answered() {
        return UpdateUntil(*manager, [this] { return !manager->IsBusy(); });
    }

    CapturedLog log;
};

struct RequestCase {
    RequestCase(const char* what_, std::function<int()> send_, std::string text_,
                std::vector<std::string> refusal_ = {})
        : what(what_), send(std::move(send_)), text(std::move(text_)), refusal(std::move(refusal_)) {}
    const char* what;
    std::function<int()> send;
    std::string text;                  // as the server kept it; empty: refused
    std::vector<std::string> refusal;  // what the client heard of a refusal
};

TEST_F(CommunityRequests, ComponentsSendTheirTexts) {
    for (const int function :
         {0, 11, 12, 15, 17, 52, 53, 59, 61, 70, 77, 81, 83, 85, 97, 101, 110, 111, 115, 128})
        ASSERT_TRUE(server.script(function, "f|" + std::to_string(function) + "|r|s|")) << function;
    OVWTLogin login(*context);
    OVWTLeaderboard board(*context);
    OVWTMessage message(*context);
    OVWTUser user(*context);
    OVWTUser anonymous(*context);
    OVWTUserFriend friends(*context);
    OVWTUserFriend lonely(*context);
    for (OVWTWebComponent* component :
         std::initializer_list<OVWTWebComponent*>{&login, &board, &message, &user, &friends})
        component->SetUserName("ann");
    const int one[] = {5};
    const int three[] = {1, 2, 3};
    const std::vector<RequestCase> cases = {
        // Registration: every piece, then without the optional ones; -100 without a needed one.
        {"register",
         [&] { return login.sendRegister("ann", "s3cret", "ann@example.org", "DE", 1, "m1", 2, "Phone", 1); },
         "f|11|i|7|u|ann|p|***|e|ann@example.org|c|DE|ef|1|o|2|d|Phone|mac|m1|ovlive|1|"},
        {"register, plain",
         [&] { return login.sendRegister("ann", "s3cret", "x@y", "DE", 0, nullptr, 0, nullptr, 1); },
         "f|11|i|7|u|ann|p|***|e|x@y|c|DE|ef|0|o|0|ovlive|1|"},
        {"register, no user",
         [&] { return login.sendRegister(nullptr, "s", "e", "c", 0, nullptr, 0, nullptr, 1); },
         "",
         {"failure 11 -100"}},
        {"register, no password",
         [&] { return login.sendRegister("a", nullptr, "e", "c", 0, nullptr, 0, nullptr, 1); },
         "",
         {"failure 11 -100"}},
        {"register, no email",
         [&] { return login.sendRegister("a", "s", nullptr, "c", 0, nullptr, 0, nullptr, 1); },
         "",
         {"failure 11 -100"}},
        {"register, no country",
         [&] { return login.sendRegister("a", "s", "e", nullptr, 0, nullptr, 0, nullptr, 1); },
         "",
         {"failure 11 -100"}},
        // Login: the pieces of the edge list in their order, then every piece.
        {"login", [&] { return login.SendLogin("ann", "s3cret", "", 0, "", "EN", 1, ""); },
         "f|15|i|7|u|ann|p|***|un|1|n|1|l|EN|ovlive|1|"},
        {"login, all pieces",
         [&] {
             config.gameVersion = "1.2.3";
             const int sent = login.SendLogin("ann", "s3cret", "m1", 2, "Phone", "DE", 0, "sid1");
             config.gameVersion.clear();
             return sent;
         },
         "f|15|i|7|u|ann|p|***|o|2|d|Phone|un|1|n|1|l|DE|mac|m1|ovlive|0|ver|1.2.3|sid|sid1|"},
        {"login, no user",
         [&] { return login.SendLogin("", "s3cret", "", 0, "", "EN", 1, ""); },
         "",
         {"failure 15 46"}},
        {"login, no password",
         [&] { return login.SendLogin("ann", "", "", 0, "", "EN", 1, ""); },
         "",
         {"failure 15 47"}},
        {"push information", [&] { return login.SendGetAPNSInfo(0); }, "f|83|i|7|u|ann|t|0|"},
        {"logout", [&] { return login.SendLogout(); }, "f|17|i|7|u|ann|"},
        // Scores and rank lists: no "l" below 0; a negative first row asks from 0.
        {"score", [&] { return board.sendHighscore(1500, -1, 1, false); }, "f|110|i|7|u|ann|t|1|s|1500|"},
        {"score, first form", [&] { return board.sendHighscore(10, 2, 1, true); },
         "f|0|i|7|u|ann|l|2|t|1|s|10|"},
        {"rank rows", [&] { return board.sendRankRows(3, -5, 10, 1, 0); },
         "f|111|i|7|u|ann|p|10|t|1|x|0|c|0|l|3|"},
        {"ranks, first form", [&] { return board.sendRankGet(-1, 0, 5, 1, 1, true); },
         "f|12|i|7|u|ann|p|5|t|1|x|0|c|1|"},
        // Messages: kind 1 is refused; kind 8 needs only a recipient.
        {"message kind 1",
         [&] { return message.SendOnlineMessage("bob", 1, "s", "b", -1, false); },
         "",
         {"failure 77 -100"}},
        {"message kind 8", [&] { return message.SendOnlineMessage("bob", 8, "", "", -1, false); },
         "f|77|i|7|u|ann|t|8|l||o||n|bob|"},
        {"message kind 8, no recipient",
         [&] { return message.SendOnlineMessage("", 8, "s", "b", -1, false); },
         "",
         {"failure 77 -100"}},
        {"message kind 2", [&] { return message.SendOnlineMessage("100002", 2, "Hi", "Hello", 5, true); },
         "f|77|i|7|u|ann|t|2|l|Hi|o|Hello|un|100002|level|5|"},
        {"message kind 2, no body",
         [&] { return message.SendOnlineMessage("bob", 2, "Hi", "", -1, false); },
         "",
         {"failure 77 -100"}},
        // Users.
        {"one trophy", [&] { return user.sendAwardTrophy(one, 1); }, "f|85|i|7|u|ann|t|5|"},
        {"three trophies", [&] { return user.sendAwardTrophy(three, 3); }, "f|85|i|7|u|ann|t|1,2,3|"},
        {"no trophy", [&] { return user.sendAwardTrophy(three, 0); }, "", {"failure 85 -100"}},
        {"trophy, no user", [&] { return anonymous.sendAwardTrophy(one, 1); }, "", {"failure 85 -100"}},
        {"state 1", [&] { return user.sendSetUserState(1); }, "", {"failure 97 -100"}},
        {"state 4", [&] { return user.sendSetUserState(4); }, "", {"failure 97 -100"}},
        {"state 2", [&] { return user.sendSetUserState(2); }, "f|97|i|7|u|ann|a|2|"},
        {"state 3, no user", [&] { return anonymous.sendSetUserState(3); }, "", {"failure 97 -100"}},
        {"information, nobody", [&] { return anonymous.sendGetUserInfo(nullptr, 0); }, "f|81|i|7"},
        {"information, own", [&] { return user.sendGetUserInfo(nullptr, 0); }, "f|81|i|7|u|ann"},
        {"information, number", [&] { return user.sendGetUserInfo("100002", 1); },
         "f|81|i|7|u|ann|un|100002|"},
        {"information, name", [&] { return user.sendGetUserInfo("bob", 0); }, "f|81|i|7|u|ann|n|bob|"},
        {"avatar, number", [&] { return user.sendGetUserAvatar("100002", 1); }, "f|70|i|7|u|ann|un|100002|"},
        {"avatar, own", [&] { return anonymous.sendGetUserAvatar(nullptr, 0); }, "f|70|i|7|"},
        {"avatar data", [&] { return user.sendGetUserAvatar("av1"); }, "f|101|i|7|u|ann|d|av1|"},
        {"device report", [&] { return user.sendAppleUserInfo("m1", "Phone", 1, "EN"); },
         "f|115|i|7|u|Orvelle|d|Phone|mac|m1|s|free|l|EN|"},
        {"device report, full", [&] { return anonymous.sendAppleUserInfo("m1", "Phone", 0, "EN"); },
         "f|115|i|7|u|Orvelle|d|Phone|mac|m1|s|full|l|EN|"},
        {"device report, no mac",
         [&] { return user.sendAppleUserInfo(nullptr, "Phone", 1, "EN"); },
         "",
         {"failure 115 98"}},
        {"country", [&] { return user.sendGetCountry("ann", "bob", 1); }, "f|53|i|7|u|ann|n|bob|nf|1|"},
        {"country, no user", [&] { return user.sendGetCountry(nullptr, "bob", 1); }, "", {"failure 54 -100"}},
        {"password", [&] { return user.sendRetrievalPassword("ann"); }, "f|52|i|7|u|ann|"},
        {"password, no user", [&] { return user.sendRetrievalPassword(""); }, "", {"failure 52 46"}},
        {"wall", [&] { return user.sendPostOnMyWall("hi there"); }, "f|128|i|7|u|ann|m|hi there|"},
        {"wall, no message", [&] { return user.sendPostOnMyWall(nullptr); }, "", {"failure 128 98"}},
        // Friends.
        {"add friend", [&] { return friends.sendAddUserFriend("100002", "hi", 1); },
         "f|59|i|7|u|ann|un|100002|m|hi|"},
        {"add friend, bare", [&] { return friends.sendAddUserFriend(nullptr, nullptr, 0); },
         "f|59|i|7|u|ann|"},
        {"friend list", [&] { return friends.sendGetUserFriends(0, 20, 1, 0); },
         "f|61|i|7|u|ann|s|0|c|20|hp|1|avt|0|"},
        {"friend list, no user",
         [&] { return lonely.sendGetUserFriends(0, 20, 1, 0); },
         "",
         {"failure 61 -100"}},
    };
    for (const RequestCase& c : cases) {
        client.events.clear();
        const std::size_t kept = server.texts().size();
        const int sent = c.send();
        if (c.text.empty()) {
            EXPECT_EQ(sent, 0) << c.what;
            EXPECT_EQ(client.events, c.refusal) << c.what;
            EXPECT_FALSE(manager->IsBusy()) << c.what;
            EXPECT_EQ(server.texts().size(), kept) << c.what << ": nothing reaches the server";
            continue;
        }
        EXPECT_EQ(sent, 1) << c.what;
        ASSERT_TRUE(Answered()) << c.what;
        const std::vector<std::string> texts = server.texts();
        ASSERT_EQ(texts.size(), kept + 1) << c.what;
        EXPECT_EQ(texts.back(), c.text) << c.what;
    }
    // The client's log shows the login and the registration with the password masked.
    EXPECT_TRUE(log.Has("[Login] f|15|i|7|u|ann|p|***|un|1|n|1|l|EN|ovlive|1|"));
    EXPECT_TRUE(log.Has("sendRegister before String2Blob -> buffer = f|11|i|7|u|ann|p|***|"));
    for (const std::string& line : log.lines) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(CommunityRequests, KeepAliveGoesOutOnlyAfter90001Milliseconds) {
    ASSERT_TRUE(server.script(15, "f|15|r|s|u|ann|t|5|"));
    ASSERT_TRUE(server.script(16, "f|16|r|s|t|6|"));
    OVWTLogin login(*context);
    login.KeepAliveTick();
    EXPECT_FALSE(manager->IsBusy()) << "logged out: no keep-alive";
    ASSERT_EQ(login.SendLogin("ann", "s3cret", "", 0, "", "EN", 1, ""), 1);
    ASSERT_TRUE(Answered());
    ASSERT_TRUE(login.isLoggedIn());
    EXPECT_EQ(login.GetLastKeepAliveMs(), 5000);
    nowMs = 5000 + OVWTLogin::kKeepAliveMs;
    login.KeepAliveTick();
    EXPECT_FALSE(manager->IsBusy()) << "90,000 ms: not yet";
    nowMs = 5000 + OVWTLogin::kKeepAliveMs + 1;
    login.KeepAliveTick();
    EXPECT_TRUE(manager->IsBusy()) << "90,001 ms: sent";
    ASSERT_TRUE(Answered());
    EXPECT_EQ(server.texts().back(), "f|16|i|7|u|ann|");
    EXPECT_EQ(login.GetSessionT(), 6);
    EXPECT_EQ(login.GetLastKeepAliveMs(), 95001);
    login.KeepAliveTick();
    EXPECT_FALSE(manager->IsBusy()) << "counted from the keep-alive just sent";
}

TEST_F(CommunityRequests, ALogoutAskedWhileBusyGoesOutOnTheNextKeepAliveAnswer) {
    ASSERT_TRUE(server.script(15, "f|15|r|s|u|ann|t|5|"));
    ASSERT_TRUE(server.script(17, "f|17|r|s|"));
    OVWTLogin login(*context);
    ASSERT_EQ(login.SendLogin("ann", "s3cret", "", 0, "", "EN", 1, ""), 1);
    ASSERT_TRUE(Answered());
    // Once after a keep-alive's success, once after its error.
    for (const std::string& answer : {std::string("f|16|r|s|t|8|"), std::string("f|16|r|e|49|")}) {
        Json::Value body(Json::objectValue);
        body["function"] = 16;
        body["reply"] = answer;
        body["delay_ms"] = 200;
        body["times"] = 1;
        ASSERT_TRUE(server.server.control("POST", "/community/scripts", body));
        log.lines.clear();
        ASSERT_EQ(login.SendKeepAlive(), 1);
        EXPECT_EQ(login.SendLogout(), 0);
        EXPECT_TRUE(login.IsLogoutPostponed());
        EXPECT_TRUE(login.isLoggedIn());
        EXPECT_TRUE(log.Has("logout cannot be invoked right now so it's postponed"));
        ASSERT_TRUE(UpdateUntil(*manager, [&] { return !login.IsLogoutPostponed(); })) << answer;
        EXPECT_FALSE(login.isLoggedIn());
        EXPECT_TRUE(log.Has("call postponed SendLogout"));
        ASSERT_TRUE(Answered());
        const std::vector<std::string> texts = server.texts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[texts.size() - 2], "f|16|i|7|u|ann|") << answer;
        EXPECT_EQ(texts.back(), "f|17|i|7|u|ann|") << answer;
        std::string again = "u|ann|t|5|";
        login.OnUpdateSuccess(15, again);  // logged in for the next round
    }
}

}  // namespace
}  // namespace sociallib_test
