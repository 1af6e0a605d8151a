// The VK login screen against a larkserver the test starts: the redirect
// addresses it reads (one table), the stored login in the key store (kept,
// restored, wiped when expired and at logout), the stall timer on the
// injected clock, the sign-in page answered by the presenter (as an account,
// or cancelled), outcomes leaving a non-VK request alone, and two players
// with their own key stores finding each other as friends.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/adapters/vk/VKLogin.h"
#include "lib/ovsociallib/src/adapters/vk/VKiOSOVSocialLib.h"
#include "lib/ovsociallib/src/adapters/vk/VkScreen.h"
#include "lib/ovsociallib/src/tests/VkTestSupport.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace sociallib_test {
namespace {

using namespace sociallib;
using larkserver_test::Fields;

// Both markers are required. Without the closing one there is no result rather than the rest of
// the text, so a token that stands last in an address has to be read in another way; the redirect
// table below has a row for that.
TEST(VkStringBetween, TakesTheTextBetweenTheMarkers) {
    EXPECT_EQ(stringBetweenString("x=1&a=2&b=3", "a=", "&"), std::optional<std::string>("2"));
    EXPECT_EQ(stringBetweenString("x=1&a=2", "a=", "&"), std::nullopt);
    EXPECT_EQ(stringBetweenString("x=1", "a=", "&"), std::nullopt);
}

// Replaces the base fixture's device with one that keeps its login in a folder of this test and
// answers the sign-in page through `presented`. A second device made over the same folder stands
// for the application started again.
class VkLoginScreen : public VkNetworkTest {
protected:
    void SetUp() override {
        VkNetworkTest::SetUp();
        ASSERT_FALSE(folder.Path().empty());
        device = MakeDevice(folder / "secure-items", &presented);
    }
    // Looks only for the tokens a test has put into `tokens`, so a test that handles a new token
    // has to add it there.
    void TearDown() override {
        for (const std::string& line : log.Lines())
            for (const std::string& token : tokens)
                EXPECT_EQ(line.find(token), std::string::npos) << "a log line holds a token: " << line;
        VkNetworkTest::TearDown();
    }
    // A device keeping its login in `keyStore`; its presenter signs in as `*account` (empty: cancels).
    std::unique_ptr<VkDevice> MakeDevice(const std::string& keyStore, const std::string* account) {
        // The presenter keeps the pointer and reads the account when the page is shown. A test can
        // thus change the answer after the device is made, but the text has to live as long as the
        // device does.
        return std::make_unique<VkDevice>(
            server.servicesUrl(), server.caFile(), VkConfig(kVkAppId), VKSettings::Downloader(),
            [keyStore, account](VKSettings& settings) {
                settings.keyStorePath = keyStore;
                settings.presenter = [account](const std::string&) { return *account; };
            });
    }
    // Valid only after Init: before it the glue has no platform object, and there is nothing to
    // take the controller from.
    VkScreen& Screen(VkDevice& on) { return *on.Glue().Platform()->Controller(); }
    // A VK request of `type` made active with nothing to do: what the screen's outcome finds.
    SNSRequestState* Active(VkDevice& on, int type) {
        on.Push(type, &SNSWrapperBase::noOperation);
        // Pushing only queues the request; the update makes it the active one. The pointer
        // returned is for use until Drop removes the request.
        on.social->update();
        return on.social->getCurrentActiveRequestState();
    }
    // Only a finished request can be removed, so one that is still running is set to an error
    // first. Otherwise it would remain the active one, and the next call of Active would find it
    // instead of its own.
    void Drop(VkDevice& on) {
        SNSRequestState* active = on.social->getCurrentActiveRequestState();
        if (active != nullptr && !active->isFinished()) active->m_state = SNS_REQUEST_STATE_ERROR;
        on.social->removeCurrentRequestIfDone();
    }
    std::string Stored(VkDevice& on, const char* name) { return VKStoredValue(on.Glue(), name); }
    SNSRequestState Login(VkDevice& on) { return on.Run(SNS_REQUEST_TYPE_LOGIN, &SNSWrapperBase::login); }
    // Signs the network's browser out of the application: the sign-in page is shown.
    void SignOutBrowser() {
        ASSERT_EQ(device->Glue().Login()->SendLogout(), 1);
        // The logout is sent outside the request queue, so there is no request state to wait for;
        // the idle manager tells that it is over.
        ASSERT_TRUE(device->UpdateUntil([this] { return !device->manager->IsBusy(); }));
    }
    std::vector<larkserver_test::LoggedRequest> Logged(uint64_t since) {
        std::vector<larkserver_test::LoggedRequest> vk;
        for (larkserver_test::LoggedRequest& logged : server.requests(since))
            if (logged.path.rfind("/vk/", 0) == 0) vk.push_back(std::move(logged));
        return vk;
    }

    kesto_test::TempDir folder;
    std::string presented = "cy";
    std::vector<std::string> tokens;
};

// Hands addresses to the screen as the web view would, without loading anything. An address that
// carries an outcome ends the login and must not be loaded, so the answer is false; any other
// address may load and leaves the login running.
TEST_F(VkLoginScreen, EachRedirectAddressEndsTheLoginAsItsRowSays) {
    ASSERT_TRUE(device->Init());
    const std::string blank = device->Glue().ApiUrl() + "/blank.html";
    struct Case {
        const char* name;
        std::string address;
        bool load;  // the view may load it
        int state;  // the LOGIN afterwards
        std::string token, userId;
    };
    const Case cases[] = {
        {"the token followed by &", blank + "#access_token=tok1&expires_in=86400&user_id=11", false,
         SNS_REQUEST_STATE_SUCCESS, "tok1", "11"},
        {"the token as the last parameter", blank + "#expires_in=86400&user_id=12&access_token=tok2", false,
         SNS_REQUEST_STATE_SUCCESS, "tok2", "12"},
        {"access denied", blank + "#error=access_denied&error_reason=user_denied", false,
         SNS_REQUEST_STATE_ERROR, "", ""},
        {"neither", device->Glue().ApiUrl() + "/oauth/authorize?client_id=5601", true,
         SNS_REQUEST_STATE_PROCESSING, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with an empty store, so the values read afterwards can only come from
        // its own address.
        clearVKLogin(device->Glue());
        // The row without an outcome starts logged in and the others logged out. That way a login
        // wrongly ended by an ordinary address would show, and so would a success that forgot to
        // set the flag.
        device->Glue().SetLoggedIn(c.state == SNS_REQUEST_STATE_PROCESSING);
        // The request has to be active before the address is handed over, because the outcome is
        // written to whichever request is active then.
        SNSRequestState* login = Active(*device, SNS_REQUEST_TYPE_LOGIN);
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(Screen(*device).ShouldStartLoad(c.address), c.load);
        EXPECT_EQ(login->m_state, c.state);
        EXPECT_EQ(Stored(*device, kVKKeyToken), c.token);
        EXPECT_EQ(Stored(*device, kVKKeyUserId), c.userId);
        if (c.state == SNS_REQUEST_STATE_SUCCESS) {
            EXPECT_TRUE(device->Glue().IsLoggedIn());
            EXPECT_EQ(device->Glue().AccessToken(), c.token);
            EXPECT_EQ(device->Glue().UserId(), c.userId);
            // The store holds the moment of expiry, not the lifetime: 86400 seconds are 86400000
            // ms, added to the clock of the device. That clock is injected and stands still, so
            // the sum can be compared exactly.
            EXPECT_EQ(Stored(*device, kVKKeyTokenDate), std::to_string(device->wallMs.load() + 86400000));
        } else if (c.state == SNS_REQUEST_STATE_ERROR) {
            EXPECT_FALSE(device->Glue().IsLoggedIn());
            // A failed login gives the whole address as its text, which keeps the reason from the
            // server readable.
            EXPECT_EQ(login->m_resultString, c.address);
            EXPECT_EQ(Stored(*device, kVKKeyTokenDate), "");
        } else {
            EXPECT_TRUE(device->Glue().IsLoggedIn()) << "an address that is neither changes nothing";
        }
        Drop(*device);
    }
    tokens = {"tok1", "tok2"};
}

// The lifetime in the address is read as any number: one past what a date
// in milliseconds holds is held at 4e18 ms either way, one that is not a
// number ends at once.
TEST_F(VkLoginScreen, ATokenLifetimePastWhatADateHoldsIsHeldAtTheLongest) {
    ASSERT_TRUE(device->Init());
    const std::string blank = device->Glue().ApiUrl() + "/blank.html";
    const std::int64_t now = device->wallMs.load();
    // The lifetime is in seconds, so 60 adds 60000 ms. The limit holds on both sides of zero,
    // which is why -1e300 lands at now - 4e18, and a 64-bit date has room for either sum. For
    // "nan" the lifetime is 0, so the date is the present moment.
    const struct {
        const char* expiresIn;
        std::int64_t date;
    } cases[] = {
        {"60", now + 60000},
        {"1e300", now + 4000000000000000000},
        {"inf", now + 4000000000000000000},
        {"-1e300", now - 4000000000000000000},
        {"nan", now},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expiresIn);
        clearVKLogin(device->Glue());
        device->Glue().SetLoggedIn(false);
        ASSERT_NE(Active(*device, SNS_REQUEST_TYPE_LOGIN), nullptr);
        EXPECT_FALSE(Screen(*device).ShouldStartLoad(blank + "#access_token=tok5&expires_in=" + c.expiresIn +
                                                     "&user_id=11"));
        EXPECT_EQ(Stored(*device, kVKKeyTokenDate), std::to_string(c.date));
        Drop(*device);
    }
    tokens = {"tok5"};
}

// A login is live only while its date lies after the clock: now + 1 is restored, and a date equal
// to now already counts as expired.
TEST_F(VkLoginScreen, AStoredTokenIsRestoredUntilItExpires) {
    ASSERT_TRUE(device->Init());
    const std::int64_t now = device->wallMs.load();
    struct Case {
        const char* name;
        std::int64_t expires;
        bool restored;
    };
    const Case cases[] = {{"unexpired", now + 1, true}, {"expired", now, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written through the first device and read by the second, which opens the same key store.
        // All three values are written anew because the expired row wipes what it finds.
        ASSERT_TRUE(VKStoreValue(device->Glue(), kVKKeyUserId, kAnn));
        ASSERT_TRUE(VKStoreValue(device->Glue(), kVKKeyToken, "stored-token"));
        ASSERT_TRUE(VKStoreValue(device->Glue(), kVKKeyTokenDate, std::to_string(c.expires)));
        std::unique_ptr<VkDevice> next = MakeDevice(folder / "secure-items", &presented);
        // Has to come before Init, which is where the stored date is compared with the clock.
        next->wallMs = now;
        ASSERT_TRUE(next->Init());
        EXPECT_EQ(next->Glue().IsLoggedIn(), c.restored);
        EXPECT_EQ(next->Glue().AccessToken(), c.restored ? "stored-token" : "");
        EXPECT_EQ(next->Glue().UserId(), c.restored ? kAnn : "");
        // An expired token is not merely ignored: it and its date are gone from the key store as
        // well.
        EXPECT_EQ(Stored(*next, kVKKeyToken), c.restored ? "stored-token" : "");
        EXPECT_EQ(Stored(*next, kVKKeyTokenDate), c.restored ? std::to_string(c.expires) : "");
    }
    tokens = {"stored-token"};
}

// Follows a whole login: the authorize page is loaded, the presenter's account is posted, and the
// redirect to the blank page is caught by the screen and never requested. That leaves two requests
// at the server, the GET and the POST.
TEST_F(VkLoginScreen, TheSignInPageIsAnsweredByThePresenter) {
    ASSERT_TRUE(device->Init());
    SignOutBrowser();
    const uint64_t since = server.lastSeq();
    const SNSRequestState done = Login(*device);
    ASSERT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS) << done.m_resultString;
    EXPECT_TRUE(device->Glue().IsLoggedIn());
    EXPECT_EQ(device->Glue().UserId(), kCy);
    const std::string token = device->Glue().AccessToken();
    // Noted before the remaining checks, so that the log is searched for this token from here on.
    tokens = {token};
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(Stored(*device, kVKKeyToken), token);
    EXPECT_EQ(Stored(*device, kVKKeyUserId), kCy);
    EXPECT_FALSE(Screen(*device).isInVKScreen());
    // The server's log is read after the login is over, so a load of the blank page would be in it
    // as a third request.
    const std::vector<larkserver_test::LoggedRequest> sent = Logged(since);
    ASSERT_EQ(sent.size(), 2u) << "the blank page is never loaded";
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].path, "/vk/oauth/authorize");
    EXPECT_TRUE(sent[0].tls);
    const std::string redirect = device->Glue().ApiUrl() + "/blank.html";
    EXPECT_EQ(sent[0].queryFields, (Fields{{"client_id", kVkAppId},
                                           {"scope", "wall,photos,friends"},
                                           {"redirect_uri", redirect},
                                           {"display", "touch"},
                                           {"response_type", "token"}}));
    EXPECT_EQ(sent[1].method, "POST");
    // The account name the presenter returned is what goes into the form's email field.
    EXPECT_EQ(sent[1].formField("email"), "cy");
    // The token works: the profile of the user it names.
    const SNSRequestState uid = device->Run(SNS_REQUEST_TYPE_UID, &SNSWrapperBase::getUid);
    EXPECT_EQ(uid.m_state, SNS_REQUEST_STATE_SUCCESS);

    // Logout wipes the stored login: the next screen starts logged out.
    EXPECT_EQ(device->Run(SNS_REQUEST_TYPE_LOGOUT, &SNSWrapperBase::logout).m_state,
              SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(Stored(*device, kVKKeyToken), "");
    EXPECT_EQ(Stored(*device, kVKKeyUserId), "");
    EXPECT_EQ(Stored(*device, kVKKeyTokenDate), "");
    // A new device has nothing in memory, so being logged out here shows that the stored login
    // itself is gone.
    std::unique_ptr<VkDevice> next = MakeDevice(folder / "secure-items", &presented);
    ASSERT_TRUE(next->Init());
    EXPECT_FALSE(next->Glue().IsLoggedIn());
}

TEST_F(VkLoginScreen, ACancelledSignInFailsTheLoginWithTheAddress) {
    ASSERT_TRUE(device->Init());
    SignOutBrowser();
    // The device holds a pointer to this text, so clearing it now is enough to make the presenter
    // cancel.
    presented.clear();
    const SNSRequestState done = Login(*device);
    EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_ERROR);
    // Compared as a prefix, since the server may add more parameters after the error.
    EXPECT_EQ(done.m_resultString.rfind(device->Glue().ApiUrl() + "/blank.html#error=access_denied", 0), 0u)
        << done.m_resultString;
    EXPECT_FALSE(device->Glue().IsLoggedIn());
    EXPECT_EQ(Stored(*device, kVKKeyToken), "");
}

// The clock is moved by hand, so the test does not wait for real time. The authorize request is
// held by the server, which leaves the stall timer as the only thing that can end the login.
TEST_F(VkLoginScreen, AStalledPageFailsTheLoginAfterFifteenSeconds) {
    ASSERT_TRUE(device->Init());
    ASSERT_TRUE(Script(0, "", true, "/vk/oauth/authorize"));
    const uint64_t since = server.lastSeq();
    device->Push(SNS_REQUEST_TYPE_LOGIN, &SNSWrapperBase::login);
    // The timer has to be running before the clock moves, or the time added below would not count
    // towards it.
    ASSERT_TRUE(device->UpdateUntil([this] { return Screen(*device).StallTimerRunning(); }));
    // Shown already: a second showing loads nothing more.
    ASSERT_TRUE(server.waitHeld(1));
    Screen(*device).showOnView();
    // One millisecond short of the limit an update changes nothing; the next one makes the elapsed
    // time exactly kStallMs, and that is enough to end the login.
    device->wallMs += VkScreen::kStallMs - 1;
    device->social->update();
    EXPECT_TRUE(Screen(*device).isInVKScreen());
    device->wallMs += 1;
    const SNSRequestState done = device->Finish();
    EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(done.m_resultString, VkScreen::kTimeoutText);
    EXPECT_FALSE(Screen(*device).isInVKScreen());
    // One request was still held, so the screen gave up without any answer from the server.
    EXPECT_EQ(server.release(), 1);
    EXPECT_EQ(Logged(since).size(), 1u) << "one authorize load";
}

// Outcomes are written to a login request only. The login itself still goes through: the token
// address logs the device in while the friends request stays in progress.
TEST_F(VkLoginScreen, AnOutcomeLeavesANonLoginRequestAlone) {
    ASSERT_TRUE(device->Init());
    const std::string blank = device->Glue().ApiUrl() + "/blank.html";
    SNSRequestState* friends = Active(*device, SNS_REQUEST_TYPE_FRIENDS);
    ASSERT_NE(friends, nullptr);
    EXPECT_FALSE(Screen(*device).ShouldStartLoad(blank + "#error=access_denied"));
    EXPECT_EQ(friends->m_state, SNS_REQUEST_STATE_PROCESSING);
    EXPECT_FALSE(Screen(*device).ShouldStartLoad(blank + "#access_token=tok3&expires_in=60&user_id=11"));
    EXPECT_EQ(friends->m_state, SNS_REQUEST_STATE_PROCESSING);
    EXPECT_TRUE(device->Glue().IsLoggedIn());
    // Called directly, since the timer is not needed to show that a timeout too leaves the request
    // alone.
    Screen(*device).timeout();
    EXPECT_EQ(friends->m_state, SNS_REQUEST_STATE_PROCESSING);
    Drop(*device);
    tokens = {"tok3"};
}

// The presenter would sign in as cy if it were asked, so the failure can only come from the empty
// application id. Nothing reaches the server, which shows that the id is checked before the page
// is loaded.
TEST_F(VkLoginScreen, NoApplicationIdFailsTheLogin) {
    device = std::make_unique<VkDevice>(server.servicesUrl(), server.caFile(), VkConfig(""),
                                        VKSettings::Downloader(), [](VKSettings& settings) {
                                            settings.presenter = [](const std::string&) {
                                                return std::string("cy");
                                            };
                                        });
    ASSERT_TRUE(device->Init());
    const uint64_t since = server.lastSeq();
    const SNSRequestState done = Login(*device);
    EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(done.m_resultString, VkScreen::kNoAppIdText);
    EXPECT_TRUE(Logged(since).empty());
}

TEST_F(VkLoginScreen, NoPlatformObjectFailsTheLogin) {
    // Never initialised: the adapter made no platform object.
    ASSERT_EQ(device->Glue().Platform(), nullptr);
    // The queue works without Init, so a login can be active although no screen exists to serve
    // it.
    SNSRequestState* login = Active(*device, SNS_REQUEST_TYPE_LOGIN);
    ASSERT_NE(login, nullptr);
    ASSERT_EQ(login->m_state, SNS_REQUEST_STATE_PROCESSING);
    // Has to fail the active login at once, because without a platform object no later event would
    // end it.
    showVKLoginScreen(device->Glue());
    EXPECT_EQ(login->m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(login->m_resultString, VkSNSWrapper::kNoLoginScreenText);
    Drop(*device);
}

// Neither account is seeded as a user of the application. Each becomes one by logging in, and only
// then can the other find it.
TEST_F(VkLoginScreen, TwoPlayersLogInAndFindEachOther) {
    ASSERT_TRUE(server.control("POST", "/simnet/vk/seed", [] {
        Json::Value seed;
        seed["accounts"][0]["id"] = "31";
        seed["accounts"][0]["handle"] = "alice";
        seed["accounts"][0]["name"] = "Alice Vale";
        seed["accounts"][1]["id"] = "32";
        seed["accounts"][1]["handle"] = "bob";
        seed["accounts"][1]["name"] = "Bob Rook";
        seed["friendships"][0][0] = "31";
        seed["friendships"][0][1] = "32";
        return seed;
    }()));
    ASSERT_TRUE(device->Init());
    SignOutBrowser();
    // Both names and the second folder are declared before `players`, so they are destroyed after
    // the devices that use them.
    const std::string alice = "alice", bob = "bob";
    kesto_test::TempDir other;
    // Separate key stores, because with a shared one the second player would start with the login
    // of the first.
    std::unique_ptr<VkDevice> players[] = {MakeDevice(folder / "secure-items", &alice),
                                           MakeDevice(other / "secure-items", &bob)};
    for (std::unique_ptr<VkDevice>& player : players) {
        ASSERT_TRUE(player->Init());
        const SNSRequestState login = Login(*player);
        ASSERT_EQ(login.m_state, SNS_REQUEST_STATE_SUCCESS) << login.m_resultString;
        tokens.push_back(player->Glue().AccessToken());
    }
    EXPECT_EQ(players[0]->Glue().UserId(), "31");
    EXPECT_EQ(players[1]->Glue().UserId(), "32");
    EXPECT_NE(Stored(*players[0], kVKKeyToken), Stored(*players[1], kVKKeyToken));
    const std::vector<std::string> expected[] = {{"32"}, {"31"}};
    // A loop of its own, as both logins have to be over first: alice would not find bob among the
    // application's users while he had yet to log in.
    for (int i = 0; i < 2; ++i) {
        const SNSRequestState found = players[i]->Run(SNS_REQUEST_TYPE_FRIENDS, &SNSWrapperBase::getFriends,
                                                      [](SNSRequestState& request) {
                                                          request.writeParamCount(2);
                                                          // Type 0 asks for the friends who use the
                                                          // application.
                                                          request.writeIntParam(0);
                                                          request.writeStringArrayParam({});
                                                      });
        EXPECT_EQ(found.m_state, SNS_REQUEST_STATE_SUCCESS) << found.m_resultString;
        EXPECT_EQ(found.m_resultList, expected[i]);
    }
}

}  // namespace
}  // namespace sociallib_test
