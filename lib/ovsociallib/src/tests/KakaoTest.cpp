// The Kakao adapter and platform class over the simulated client package,
// against a larkserver each test starts: the login through the redirect
// address and its outcomes, the tokens in the key store, the local user's
// loads, the friends lists, the story post and the invitation, as the
// server received and answered them.
#include <json/value.h>

#include <set>
#include <thread>

#include "lib/ovsociallib/src/adapters/kakao/KakaoSNSWrapper.h"
#include "lib/ovsociallib/src/tests/WeiboRenrenTestSupport.h"
#include "platform/keystore/SecureItemStore.h"

namespace sociallib_test {
namespace {

using namespace sociallib;
using larkserver_test::Fields;
using KakaoDevice = NetDevice<KakaoSNSWrapper, KakaoSettings>;

// The server is seeded with this value as the application's client_secret, and TearDown() checks
// that it never got into the log.
constexpr const char* kSecret = "kakao-s3cret";
constexpr const char* kClientId = "5000001";
// The id and the secret are repeated here as plain text, so they must stay equal to kClientId and
// kSecret. The id is also part of the redirect address the tests expect.
constexpr const char* kConfig =
    R"({"snsConfig":{"iPhone":{"Kakao":{"appID":"5000001","appSecret":"kakao-s3cret"}}}})";

// SetUp() starts and seeds a server and makes a device, but leaves Init() to the test, so a test
// can put another device in its place first. The device's callbacks read the fixture's members
// when they are called: a test steers a login through `decision` and time through `nowMs` without
// making a new device.
class Kakao : public NetServerTest {
protected:
    void SetUp() override {
        // The text starts with a comma because it continues a JSON list of accounts. Account 14
        // uses the application, which makes it the one friend that type 0 lists in FriendsByType.
        StartServer("kakao", R"(, {"id": "14", "handle": "dee", "name": "Dee", "uses_app": true})");
        Json::Value seed;
        // Friendships are a list of pairs, so an empty array is appended first and then filled,
        // giving [["11","14"]].
        seed["friendships"].append(Json::Value(Json::arrayValue));
        seed["friendships"][0].append("11");
        seed["friendships"][0].append("14");
        seed["applications"][0]["id"] = kClientId;
        seed["applications"][0]["name"] = "Larkhollow";
        seed["applications"][0]["fields"]["client_secret"] = kSecret;
        ASSERT_TRUE(server.control("POST", "/simnet/kakao/seed", seed)) << server.lastError();
        device = Make();
    }
    // This also runs when SetUp() failed before the device was made, hence the null checks. The
    // order matters: the current token is read from the device for the log check, then the device
    // goes, and only then does the base class tear down the server that the device talks to.
    void TearDown() override {
        std::vector<std::string> secrets = {kSecret};
        // The adapter can name only its current token. Tokens that were replaced or forgotten by a
        // logout are checked only if the test put them in `seen`.
        for (const std::string& token : seen) secrets.push_back(token);
        if (device != nullptr && device->adapter != nullptr)
            secrets.push_back(device->adapter->getAccessToken());
        ExpectLogHoldsNone(secrets);
        device.reset();
        NetServerTest::TearDown();
    }
    // The callbacks capture the fixture, so a device made from these settings must not outlive it.
    KakaoSettings Settings() {
        KakaoSettings settings;
        settings.serverUrl = server.servicesUrl();
        settings.caFile = server.caFile();
        settings.keyStorePath = dir / "secure-items";
        // The decision is read anew at each login, so changing the member between two logins
        // changes the outcome of the second.
        settings.presenter = [this] { return decision; };
        settings.download = [this](CDynamicMemoryStream& stream, const std::string& url) {
            // The thread is noted before the download starts, so a download that fails is recorded
            // too.
            downloadThreads.insert(std::this_thread::get_id());
            DownloadLimits limits;
            limits.caFile = server.caFile();
            downloadUrlToStream(stream, url, limits);
        };
        return settings;
    }
    // The two setters receive the appID and appSecret of kConfig. The client's clock is `nowMs`,
    // which stands still until a test moves it, so a slow run cannot make a request time out by
    // this clock.
    std::unique_ptr<KakaoDevice> Make(KakaoSettings settings) {
        return std::make_unique<KakaoDevice>(
            CLIENT_SNS_KAKAO, kConfig, std::move(settings),
            [](PlatformSetters& setters) {
                setters.kakaoAppId = &kakaoSetClientId;
                setters.kakaoAppSecret = &kakaoSetClientSecret;
            },
            [this](ClientSNSInterface::Settings& client) { client.monotonicMs = [this] { return nowMs; }; });
    }
    std::unique_ptr<KakaoDevice> Make() { return Make(Settings()); }
    SNSRequestState Login() { return device->Run(SNS_REQUEST_TYPE_LOGIN, &SNSWrapperBase::login); }
    // Both tokens go into `seen` so that TearDown() looks for them in the log even if the test
    // later loses them. A failed ASSERT in here returns from this helper only; the test that
    // called it goes on with the failure recorded.
    void LogIn() {
        ASSERT_TRUE(device->Init());
        const SNSRequestState login = Login();
        ASSERT_EQ(login.m_state, SNS_REQUEST_STATE_SUCCESS) << login.m_resultString;
        ASSERT_TRUE(device->adapter->isLoggedIn());
        seen.push_back(device->adapter->getAccessToken());
        seen.push_back(device->adapter->Platform()->refreshToken());
    }
    // A store is opened on the same path at each call, so this reads what was kept there and not
    // what the adapter remembers. An empty result means that the item was not found or could not
    // be read.
    std::string Kept(const char* name) {
        platform::SecureItem item;
        const platform::SecureItemStore store(dir / "secure-items");
        return store.Find({platform::kKakaoKeyService, "", name}, item) == platform::SecureItemStore::kOk
                   ? item.data
                   : std::string();
    }
    // The count is written first and equals the parameters that follow: the list type, then an
    // empty list of ids.
    SNSRequestState Friends(int type) {
        return device->Run(SNS_REQUEST_TYPE_FRIENDS, &SNSWrapperBase::getFriends,
                           [type](SNSRequestState& request) {
                               request.writeParamCount(2);
                               request.writeIntParam(type);
                               request.writeStringArrayParam({});
                           });
    }
    SNSRequestState UserData(const std::vector<std::string>& ids) {
        return device->Run(SNS_REQUEST_TYPE_USER_DATA, &SNSWrapperBase::getUserData,
                           [ids](SNSRequestState& request) {
                               WriteIds(request, ids);
                               // The flag asks for the pictures along with the records; the user
                               // data test then expects the picture's bytes for each user.
                               request.m_flag = true;
                           });
    }
    // The size is passed along because picture data may contain zero bytes, at which a plain C
    // string would end.
    static std::string Bytes(const CDynamicMemoryStream& stream) {
        return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getSize());
    }
    static std::string Header(const larkserver_test::LoggedRequest& logged, const std::string& name) {
        return logged.header(name);
    }

    // By default the user signs in as ann. The third part is the error, which shows in the result
    // only for kFail.
    platform::KakaoLoginDecision decision{platform::KakaoLoginDecision::kSignIn, "ann", {}};
    std::set<std::thread::id> downloadThreads;
    std::vector<std::string> seen;
    std::int64_t nowMs = 1000;  // the client interface's clock
    std::unique_ptr<KakaoDevice> device;
};

// One session is followed from the first login to the logout, comparing what the server received,
// what the adapter reports and what the key store holds at each stage.
TEST_F(Kakao, LoginThroughTheRedirectKeepsTheTokensAndLogoutForgetsThem) {
    ASSERT_TRUE(device->Init());
    EXPECT_EQ(device->adapter->getAccessToken(), "") << "no login yet";
    // The address is "kakao", the application id and "://exec", so it changes with the appID in
    // the configuration.
    EXPECT_EQ(device->adapter->Platform()->redirectUri(), "kakao5000001://exec");
    const uint64_t since = server.lastSeq();
    const SNSRequestState login = Login();
    ASSERT_EQ(login.m_state, SNS_REQUEST_STATE_SUCCESS) << login.m_resultString;
    const std::vector<NetSent> sent = Sent(since);
    // A login takes two requests: one obtains a code through the redirect address, the other
    // exchanges the code for the tokens.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].path, "/simnet/kakao/oauth/authorize");
    EXPECT_EQ(
        sent[0].fields,
        (Fields{{"client_id", kClientId}, {"redirect_uri", "kakao5000001://exec"}, {"account", "ann"}}));
    EXPECT_EQ(sent[1].path, "/simnet/kakao/oauth/token");
    ASSERT_EQ(sent[1].fields.size(), 4u);
    // Fields are compared by position, so their order is part of the check. The code is known only
    // to the server, so just its name is compared.
    EXPECT_EQ(sent[1].fields[0], (std::pair<std::string, std::string>{"grant_type", "authorization_code"}));
    EXPECT_EQ(sent[1].fields[1].first, "code");
    EXPECT_EQ(sent[1].fields[3], (std::pair<std::string, std::string>{"client_secret", kSecret}));

    const std::string token = device->adapter->getAccessToken();
    const std::string refresh = device->adapter->Platform()->refreshToken();
    // The logout below makes the adapter forget both tokens, so they are noted now for the log
    // check in TearDown().
    seen = {token, refresh};
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(refresh.size(), 32u);
    // getAppSecret() returns the access token here, not the application's secret from the
    // configuration.
    EXPECT_EQ(device->adapter->getAppSecret(), token) << "the second token query";
    EXPECT_EQ(Kept(platform::kKakaoKeyAccessToken), token);
    EXPECT_EQ(Kept(platform::kKakaoKeyRefreshToken), refresh);

    // A device made later finds the kept tokens: logged in without a login.
    {
        const uint64_t before = server.lastSeq();
        // This device shares the key store path with the first one, which is how it finds the
        // tokens. It counts as logged in right after Init(), while the token itself may take some
        // updates to reach the adapter, so that is waited for. Nothing is sent to the server.
        std::unique_ptr<KakaoDevice> later = Make();
        ASSERT_TRUE(later->Init());
        EXPECT_TRUE(later->adapter->isLoggedIn());
        ASSERT_TRUE(later->UpdateUntil([&] { return later->adapter->getAccessToken() == token; }));
        EXPECT_TRUE(Sent(before).empty());
    }

    // The mark is taken after the second device is done, so that the one request counted below is
    // the logout.
    const uint64_t beforeLogout = server.lastSeq();
    const SNSRequestState logout = device->Run(SNS_REQUEST_TYPE_LOGOUT, &SNSWrapperBase::logout);
    EXPECT_EQ(logout.m_state, SNS_REQUEST_STATE_SUCCESS) << logout.m_resultString;
    const std::vector<larkserver_test::LoggedRequest> out = server.requests(beforeLogout);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].path, "/simnet/kakao/v1/user/logout");
    EXPECT_EQ(Header(out[0], "Authorization"), "Bearer " + token);
    EXPECT_FALSE(device->adapter->isLoggedIn());
    // isLoggedIn() is false as soon as the request ends, but the adapter's token may empty only in
    // a later update. The key store is looked at after that.
    ASSERT_TRUE(device->UpdateUntil([&] { return device->adapter->getAccessToken().empty(); }));
    EXPECT_EQ(Kept(platform::kKakaoKeyAccessToken), "");
    EXPECT_EQ(Kept(platform::kKakaoKeyRefreshToken), "");
}

// The rows run on one device, so each must leave it logged out for the next. An exchange answered
// with status 0 but no tokens is an error whose text is only the prefix, as there is no
// description to add.
TEST_F(Kakao, LoginOutcomes) {
    struct Case {
        const char* name;
        platform::KakaoLoginDecision::Kind kind;
        const char* tokenAnswer;  // scripted answer of the code exchange, null: the server's
        int state;
        const char* text;
    };
    const Case cases[] = {
        {"signed in", platform::KakaoLoginDecision::kSignIn, nullptr, SNS_REQUEST_STATE_SUCCESS, ""},
        {"no error, no tokens", platform::KakaoLoginDecision::kSignIn, R"({"status":0})",
         SNS_REQUEST_STATE_ERROR, "Kakao error: "},
        {"cancelled", platform::KakaoLoginDecision::kCancel, nullptr, SNS_REQUEST_STATE_ERROR,
         "Kakao error: The user cancelled the login."},
        {"failed", platform::KakaoLoginDecision::kFail, nullptr, SNS_REQUEST_STATE_ERROR,
         "Kakao error: The account is locked."},
    };
    ASSERT_TRUE(device->Init());
    for (const Case& c : cases) {
        // The error is filled in for each row, yet only the failed one reports it: a cancelled
        // login has a text of its own.
        decision = {c.kind, "ann", {7, "The account is locked."}};
        if (c.tokenAnswer != nullptr) {
            ASSERT_TRUE(Script("/simnet/kakao/oauth/token", 200, c.tokenAnswer));
        }
        const SNSRequestState login = Login();
        EXPECT_EQ(login.m_state, c.state) << c.name;
        EXPECT_EQ(login.m_resultString, c.text) << c.name;
        // Only a row that succeeded gets here. Its token is noted first, because the logout makes
        // the adapter forget it.
        if (device->adapter->isLoggedIn()) {
            seen.push_back(device->adapter->getAccessToken());
            ASSERT_EQ(device->Run(SNS_REQUEST_TYPE_LOGOUT, &SNSWrapperBase::logout).m_state,
                      SNS_REQUEST_STATE_SUCCESS);
        }
    }
}

// With openUrl set, the redirect address is handed to the test and the login stops halfway, until
// handleOpenURL() gets that address. The other tests leave openUrl unset, and their logins
// complete without such a step.
TEST_F(Kakao, TheOpenedRedirectAddressCompletesTheLogin) {
    std::vector<std::string> opened;
    KakaoSettings settings = Settings();
    settings.openUrl = [&opened](const std::string& url) { opened.push_back(url); };
    // This takes the place of the device from SetUp(), which was never initialised.
    device = Make(std::move(settings));
    ASSERT_TRUE(device->Init());
    device->Push(SNS_REQUEST_TYPE_LOGIN, &SNSWrapperBase::login);
    ASSERT_TRUE(device->UpdateUntil([&] { return !opened.empty(); }));
    // The updates give the login the chance to end by itself; it must still be processing after
    // twenty of them.
    for (int i = 0; i < 20; ++i) device->social->update();
    EXPECT_EQ(device->social->getCurrentActiveRequestState()->m_state, SNS_REQUEST_STATE_PROCESSING)
        << "the login waits for its address";
    ASSERT_EQ(opened[0].rfind("kakao5000001://exec?code=", 0), 0u) << opened[0];
    // These are refused for a missing code, another application's id and another scheme. None of
    // them may use up the waiting login, since the right address still has to complete it
    // afterwards.
    for (const char* other : {"kakao5000001://exec", "kakao5000002://exec?code=1", "https://x/?code=1"})
        EXPECT_FALSE(device->adapter->handleOpenURL(other)) << other;
    EXPECT_TRUE(device->adapter->handleOpenURL(opened[0]));
    const SNSRequestState login = device->Finish();
    EXPECT_EQ(login.m_state, SNS_REQUEST_STATE_SUCCESS) << login.m_resultString;
    EXPECT_TRUE(device->adapter->isLoggedIn());
    seen.push_back(device->adapter->getAccessToken());
}

// Each row is one load with either the server's own answer or a scripted one. The status must be
// the number 0: the text "0" fails just as 1 does, and so does a nickname that is a number. An
// avatar without an address is no error but a success without bytes.
TEST_F(Kakao, LocalUserLoadsFinishOnTheMainThread) {
    LogIn();
    struct Case {
        const char* name;
        int type;
        SNSOperation operation;
        const char* reply;  // scripted, null: the server's own
        int state;
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"uid", SNS_REQUEST_TYPE_UID, &SNSWrapperBase::getUid, nullptr, SNS_REQUEST_STATE_SUCCESS, "11", ""},
        {"name", SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName, nullptr, SNS_REQUEST_STATE_SUCCESS,
         "Ann Lee", ""},
        {"avatar", SNS_REQUEST_TYPE_AVATAR, &SNSWrapperBase::getAvatar, nullptr, SNS_REQUEST_STATE_SUCCESS,
         "", kPicture},
        {"avatar without address", SNS_REQUEST_TYPE_AVATAR, &SNSWrapperBase::getAvatar,
         R"({"status":0,"user_id":"11","nickname":"Ann","profile_image_url":""})", SNS_REQUEST_STATE_SUCCESS,
         "", ""},
        {"status 1", SNS_REQUEST_TYPE_UID, &SNSWrapperBase::getUid, R"({"status":1,"user_id":"11"})",
         SNS_REQUEST_STATE_ERROR, "", ""},
        {"status as a text", SNS_REQUEST_TYPE_UID, &SNSWrapperBase::getUid,
         R"({"status":"0","user_id":"11"})", SNS_REQUEST_STATE_ERROR, "", ""},
        {"numeric nickname", SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName, R"({"status":0,"nickname":5})",
         SNS_REQUEST_STATE_ERROR, "", ""},
        {"server error", SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName, "", SNS_REQUEST_STATE_ERROR, "",
         ""},
    };
    for (const Case& c : cases) {
        // A null reply leaves the server to answer. An empty reply stands for a failing server and
        // is sent with 500, any other with 200.
        if (c.reply != nullptr) {
            ASSERT_TRUE(Script("/simnet/kakao/v1/user/me", *c.reply != '\0' ? 200 : 500, c.reply));
        }
        const uint64_t since = server.lastSeq();
        const SNSRequestState done = device->Run(c.type, c.operation);
        EXPECT_EQ(done.m_state, c.state) << c.name;
        EXPECT_EQ(done.m_resultString, c.text) << c.name;
        EXPECT_EQ(Bytes(done.m_resultData), c.bytes) << c.name;
        std::vector<std::string> paths;
        for (const NetSent& sent : Sent(since)) paths.push_back(sent.path);
        // Each load asks for the user again, even right after another load, so nothing is answered
        // from an earlier reply. The picture is requested only where bytes are expected: one path
        // for the name, two for the avatar.
        std::vector<std::string> expected = {"/simnet/kakao/v1/user/me"};
        if (!c.bytes.empty()) expected.push_back("/simnet/kakao/picture/11");
        EXPECT_EQ(paths, expected) << c.name;
    }
    // Comparing the whole set shows two things at once: a download did take place, and none ran on
    // another thread.
    EXPECT_EQ(downloadThreads, (std::set<std::thread::id>{std::this_thread::get_id()}))
        << "the picture is read where the request is written: the main thread";
}

// The package is used directly here, without the adapter, to show the difference between its two
// loads: the local user's completion comes on another thread, the friends' on the thread that
// calls Pump().
TEST_F(Kakao, ThePackageCompletesTheLocalUserOnAThreadOfItsOwn) {
    LogIn();
    platform::KakaoPackageSettings settings;
    settings.serverUrl = server.servicesUrl();
    settings.caFile = server.caFile();
    platform::KakaoAuth auth(kClientId, kSecret, "kakao5000001://exec", device->adapter->getAccessToken(), "",
                             settings);
    // The two completions run on different threads, so the results they write and the wait below
    // reads are guarded by this lock.
    std::mutex mutex;
    std::thread::id user, friends;
    bool userDone = false, friendsDone = false;
    auth.LocalUser()->LoadLocalUser([&](const Json::Value* reply, const platform::KakaoError*) {
        std::lock_guard<std::mutex> lock(mutex);
        user = std::this_thread::get_id();
        // A completion with an error passes no reply and leaves the flag false, so the wait below
        // would fail instead of taking the error for an answer.
        userDone = reply != nullptr;
    });
    auth.LocalUser()->LoadFriends([&](const Json::Value* reply, const platform::KakaoError*) {
        std::lock_guard<std::mutex> lock(mutex);
        friends = std::this_thread::get_id();
        friendsDone = reply != nullptr;
    });
    ASSERT_TRUE(device->UpdateUntil([&] {
        // Pump() must run before the lock is taken: the friends' completion runs on this same
        // thread and locks the mutex itself, which would deadlock if it were already held here.
        auth.Pump();
        std::lock_guard<std::mutex> lock(mutex);
        // Waiting for Pending() to reach 0 matters as well as the flags, because the completions
        // refer to locals of this test that are gone once it returns.
        return userDone && friendsDone && auth.Pending() == 0;
    }));
    EXPECT_NE(user, std::this_thread::get_id());
    EXPECT_EQ(friends, std::this_thread::get_id());
}

// Type 0 gives the friends who use the application, 1 the others and 2 both, with 12 and 13 before
// 14. Type 3 gives nobody but still succeeds, and it sends the same single request as the rest.
TEST_F(Kakao, FriendsByType) {
    LogIn();
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {0, {"14"}}, {1, {"12", "13"}}, {2, {"12", "13", "14"}}, {3, {}}};
    for (const auto& [type, ids] : cases) {
        const uint64_t since = server.lastSeq();
        const SNSRequestState done = Friends(type);
        EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS) << type;
        EXPECT_EQ(done.m_resultList, ids) << type;
        const std::vector<larkserver_test::LoggedRequest> sent = server.requests(since);
        ASSERT_EQ(sent.size(), 1u) << type;
        EXPECT_EQ(sent[0].method + " " + sent[0].path, "GET /simnet/kakao/v1/friends");
        EXPECT_EQ(Header(sent[0], "Authorization"), "Bearer " + device->adapter->getAccessToken());
    }
    // The answer is valid JSON with status 200, but an array instead of an object, so it is
    // refused with a text of its own.
    ASSERT_TRUE(Script("/simnet/kakao/v1/friends", 200, "[1]"));
    const SNSRequestState array = Friends(2);
    EXPECT_EQ(array.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(array.m_resultString, "Kakao error: friendsInfo is null or it's not a dictionary");
    // Here the load itself fails, and the "busy" of the answer does not reach the result text.
    ASSERT_TRUE(Script("/simnet/kakao/v1/friends", 503, R"({"error_msg":"busy"})"));
    const SNSRequestState failed = Friends(2);
    EXPECT_EQ(failed.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(failed.m_resultString, "") << "a failed load ends without a text";
}

TEST_F(Kakao, UserDataTakesTheListedIdsOnceWithTheFriendsInfoRecord) {
    LogIn();
    const std::string picture = server.servicesUrl() + "/simnet/kakao/picture/11";
    const auto entry = [&picture](const char* id, const char* name) {
        return std::string(R"({"user_id":")") + id + R"(","nickname":")" + name +
               R"(","profile_image_url":")" + picture + R"("})";
    };
    // Several records test the choice. 123 is in both lists, and the one in friends_info wins. 456
    // is a number in friends_info and so is passed over for the text "456" in app_friends_info.
    // The bare 7 is no record at all and must be skipped, and 789 is never asked for.
    const std::string reply = R"({"status":0,"friends_info":[)" + entry("1", "One") + "," +
                              entry("11", "Ann") + "," + entry("12", "Bo") + "," + entry("13", "Cy") + "," +
                              entry("123", "From friends") + "," + entry("789", "Far") +
                              R"(,{"user_id":456}],"app_friends_info":[)" + entry("123", "From app") + "," +
                              entry("456", "Six") + ",7]}";
    // An empty list of ids is a success without users, not a request for everybody.
    const std::vector<std::pair<std::vector<std::string>, std::map<std::string, std::string>>> cases = {
        {{"11", "12", "13"}, {{"11", "Ann"}, {"12", "Bo"}, {"13", "Cy"}}},
        {{"11"}, {{"11", "Ann"}}},
        {{}, {}},
        {{"123", "456"}, {{"123", "From friends"}, {"456", "Six"}}},
    };
    for (const auto& [ids, names] : cases) {
        ASSERT_TRUE(Script("/simnet/kakao/v1/friends", 200, reply));
        const SNSRequestState done = UserData(ids);
        EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS);
        // The names are gathered and compared as a whole, so a user who was not asked for fails
        // the test just as a missing one does.
        std::map<std::string, std::string> got;
        for (const auto& [id, user] : done.m_userData) {
            got[id] = user.getValue(SNSUserData::kName);
            EXPECT_EQ(user.getValue(SNSUserData::kId), id);
            EXPECT_EQ(user.getValue(SNSUserData::kPicture), picture);
            EXPECT_EQ(Bytes(user.data()), kPicture) << "pictures were asked for";
        }
        EXPECT_EQ(got, names) << ids.size();
    }
}

// The completion is called once with the outcome and again when the view closes. Only the first
// call may end the request, in success and in failure alike.
TEST_F(Kakao, AStoryPostWhoseCompletionFiresTwiceEndsOnce) {
    LogIn();
    const std::vector<std::string> texts = {"message", "link", "name",
                                            server.servicesUrl() + "/simnet/kakao/picture/11"};
    const auto post = [&] {
        return device->Run(SNS_REQUEST_TYPE_POST_TO_WALL, &SNSWrapperBase::postMessageToWall,
                           [&texts](SNSRequestState& request) { WritePost(request, texts); });
    };
    const SNSRequestState posted = post();
    EXPECT_EQ(posted.m_state, SNS_REQUEST_STATE_SUCCESS) << posted.m_resultString;
    EXPECT_EQ(posted.m_resultString, "") << "the view's closing call changed nothing";
    const Json::Value posts = Posts("kakao");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["kind"].asString(), "story");
    // The post was given a picture address, but the server got the picture itself: the size it
    // noted equals the picture's bytes.
    EXPECT_EQ(posts[0]["fields"]["image_bytes"].asUInt64(), std::string(kPicture).size());
    const Json::Value& meta = posts[0]["fields"]["meta"];
    // The order is fixed, android before ios, and the key is compared exactly as it is spelled in
    // the request.
    ASSERT_EQ(meta.size(), 2u);
    EXPECT_EQ(meta[0]["os"].asString() + " " + meta[0]["executeurl"].asString(), "android custum_var=1");
    EXPECT_EQ(meta[1]["os"].asString() + " " + meta[1]["executeurl"].asString(), "ios custum_var=2");

    // The number in the text is the HTTP status 500, not the -1 of the body, and the body's
    // error_msg follows it. The second call must not replace this text.
    ASSERT_TRUE(Script("/simnet/kakao/v1/story/post", 500, R"({"status":-1,"error_msg":"story down"})"));
    const SNSRequestState failed = post();
    EXPECT_EQ(failed.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(failed.m_resultString, "The operation couldn't be completed. (kakao error 500.) story down")
        << "the first call's description, no prefix";
}

// An empty list is refused before anything is sent. Of several friends only the first is invited,
// so 12 and 13 make one request to 12. A receiver who is no friend is refused by the server, and
// its message ends up in the result text behind "Request failed with".
TEST_F(Kakao, Invitations) {
    LogIn();
    struct Case {
        std::vector<std::string> friends;
        int state;
        const char* text;
        bool sent;
    };
    const Case cases[] = {
        {{}, SNS_REQUEST_STATE_ERROR, "Kakao error: you didn't set any user to be invited!", false},
        {{"12", "13"}, SNS_REQUEST_STATE_SUCCESS, "", true},
        {{"999"},
         SNS_REQUEST_STATE_ERROR,
         "Request failed with The operation couldn't be completed. (kakao error 400.) receiver_id must be a "
         "friend",
         true},
    };
    for (const Case& c : cases) {
        const uint64_t since = server.lastSeq();
        const std::vector<std::string> friends = c.friends;
        const SNSRequestState done =
            device->Run(SNS_REQUEST_TYPE_GAME_REQUEST, &SNSWrapperBase::sendGameRequestToFriends,
                        [&friends](SNSRequestState& request) {
                            request.writeParamCount(3);
                            request.writeStringArrayParam(friends);
                            request.writeStringParam("Come and play");
                            // The third text does not reach the server: execute_url is expected to
                            // be empty although a text was given.
                            request.writeStringParam("unused");
                        });
        EXPECT_EQ(done.m_state, c.state) << c.text;
        EXPECT_EQ(done.m_resultString, c.text);
        const std::vector<NetSent> sent = Sent(since);
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.text;
        if (c.sent) {
            EXPECT_EQ(
                sent[0].fields,
                (Fields{{"receiver_id", c.friends[0]}, {"message", "Come and play"}, {"execute_url", ""}}));
        }
    }
    Json::Value store;
    ASSERT_TRUE(server.control("GET", "/simnet/kakao/store", Json::Value(), &store));
    // Three rows leave one stored invitation: the first never reached the server and the last was
    // refused there.
    ASSERT_EQ(store["requests"].size(), 1u);
    EXPECT_EQ(store["requests"][0]["message"].asString(), "Come and play");
    ASSERT_EQ(store["requests"][0]["recipients"].size(), 1u) << "one invitation, to the first friend only";
    EXPECT_EQ(store["requests"][0]["recipients"][0].asString(), "12");
}

// The client interface drops a request that timed out: an invitation's
// answer that comes later finishes nothing, not the request then active.
TEST_F(Kakao, ALateInvitationAnswerLeavesTheNextRequestAlone) {
    // Two answers are held back so that their order can be chosen: the invitation's must arrive
    // while the name request is the active one.
    LogIn();
    Json::Value hold;
    hold["path"] = "/simnet/kakao/v1/messages/link";
    hold["times"] = 1;
    hold["hold"] = true;
    ASSERT_GT(server.addScript(hold), 0);
    hold["path"] = "/simnet/kakao/v1/user/me";
    ASSERT_GT(server.addScript(hold), 0);
    device->Push(SNS_REQUEST_TYPE_GAME_REQUEST, &SNSWrapperBase::sendGameRequestToFriends,
                 [](SNSRequestState& request) {
                     request.writeParamCount(3);
                     request.writeStringArrayParam({"12"});
                     request.writeStringParam("Come and play");
                     request.writeStringParam("");
                 });
    // The clock may move only once the invitation has reached the server, so that what times out
    // is a request whose answer is still to come.
    ASSERT_TRUE(device->UpdateUntil([&] { return server.held() == 1; }));
    // This is ten minutes on the client's own clock, so the timeout comes at the next updates
    // without a real wait.
    nowMs += 600000;
    const SNSRequestState dropped = device->Finish();
    EXPECT_EQ(dropped.m_resultString, ClientSNSInterface::kTimedOutText);
    device->Push(SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName);
    // Both requests are now held, the invitation's being the earlier one.
    ASSERT_TRUE(device->UpdateUntil([&] { return server.held() == 2; }));
    ASSERT_EQ(server.release(1), 1);
    // The count falls from 2 to 1 when the late answer has been handled on the client's side.
    // Checking the name request before that would prove nothing, as the answer might still be on
    // its way.
    ASSERT_TRUE(device->UpdateUntil([&] { return device->adapter->Platform()->Pending() == 1; }));
    EXPECT_EQ(device->social->getCurrentActiveRequestState()->m_state, SNS_REQUEST_STATE_PROCESSING)
        << "the invitation's answer finished the name request";
    // Only the name request is still held, so exactly one is released and the load can end with
    // its own answer.
    ASSERT_EQ(server.release(), 1);
    const SNSRequestState name = device->Finish();
    EXPECT_EQ(name.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(name.m_resultString, "Ann Lee");
}

TEST_F(Kakao, AnExpiredTokenIsRefreshedOnceAndTheLoadSentAgain) {
    LogIn();
    const std::string before = device->adapter->getAccessToken();
    // Thirteen hours, 46,800,000 ms, pass on the server's clock only. The device does not know
    // that its token has expired until the load is refused.
    ASSERT_TRUE(server.shiftClock(13LL * 3600 * 1000));
    const uint64_t since = server.lastSeq();
    const SNSRequestState done = device->Run(SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName);
    EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(done.m_resultString, "Ann Lee");
    std::vector<std::string> paths;
    for (const NetSent& sent : Sent(since)) paths.push_back(sent.path);
    // The refused load, the refresh and the repeated load are three requests, but the caller sees
    // one request that succeeded.
    EXPECT_EQ(paths, (std::vector<std::string>{"/simnet/kakao/v1/user/me", "/simnet/kakao/oauth/token",
                                               "/simnet/kakao/v1/user/me"}));
    // The adapter may report the new token only some updates after the load has ended, so the
    // change is waited for before the key store is compared with it.
    ASSERT_TRUE(device->UpdateUntil([&] { return device->adapter->getAccessToken() != before; }));
    // LogIn() noted the old pair; the new one is added so that the log is checked for both.
    seen.push_back(device->adapter->getAccessToken());
    seen.push_back(device->adapter->Platform()->refreshToken());
    EXPECT_EQ(Kept(platform::kKakaoKeyAccessToken), device->adapter->getAccessToken());
}

// Init() is enough here, as these kinds fail without a login. The first three end with the "not
// marked" text although kConfig does list Kakao, because that text also covers kinds the adapter
// does not support. Posting without a dialog gets past that check and fails with a text naming its
// type.
TEST_F(Kakao, KindsKakaoDoesNotServeFailAtOnce) {
    ASSERT_TRUE(device->Init());
    const std::string notMarked =
        "ERROR: You didn't mark SNS CLIENT_SNS_KAKAO in snsConfig.json as being supported or Device/OS "
        "Firmware "
        "doesn't currently support it!\n";
    struct Case {
        int type;
        SNSOperation operation;
        std::string text;
    };
    const Case cases[] = {
        {SNS_REQUEST_TYPE_USER_NAMES, &SNSWrapperBase::getUserNames, notMarked},
        {SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL, &SNSWrapperBase::postMessageToFriendsWall, notMarked},
        {SNS_REQUEST_TYPE_USER_SCORE, &SNSWrapperBase::getUserScore, notMarked},
        {SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG, &SNSWrapperBase::postMessageToWallWithoutDialog,
         "ERROR: CLIENT_SNS_KAKAO does not support request or it hasn't been implemented yet: "
         "SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG!\n"},
    };
    const uint64_t since = server.lastSeq();
    for (const Case& c : cases) {
        // Each kind is given the same single text as its parameters, since it fails whatever they
        // are.
        const SNSRequestState done =
            device->Run(c.type, c.operation, [](SNSRequestState& request) { WritePost(request, {"m"}); });
        EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_ERROR) << c.type;
        EXPECT_EQ(done.m_resultString, c.text);
    }
    // The mark was taken before the first row, so this covers all four: none of them reached the
    // server.
    EXPECT_TRUE(Sent(since).empty());
}

}  // namespace
}  // namespace sociallib_test
