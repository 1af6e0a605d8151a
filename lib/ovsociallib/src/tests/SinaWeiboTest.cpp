// The Sina Weibo adapter and platform class over the simulated client
// package, against a larkserver each test starts: the kept login, the API
// requests as the server received them, the answers' handling and the
// posts.
#include <json/value.h>

#include "lib/ovsociallib/src/adapters/sinaweibo/SinaWeiboSNSWrapper.h"
#include "lib/ovsociallib/src/tests/WeiboRenrenTestSupport.h"
#include "platform/keystore/SecureItemStore.h"

namespace sociallib_test {
namespace {

using namespace sociallib;
using larkserver_test::Fields;
using WeiboDevice = NetDevice<SinaWeiboSNSWrapper, SinaWeiboSettings>;

constexpr const char* kSinaWeiboSecret = "s3cret-of-weibo";
constexpr const char* kConfig =
    R"({"snsConfig":{"iPhone":{"SinaWeibo":{"appID":"2001","appSecret":"s3cret-of-weibo"}}}})";
const char* const kItems[] = {kSinaWeiboKeyToken, kSinaWeiboKeyExpiry, kSinaWeiboKeyUserId};

class SinaWeibo : public NetServerTest {
protected:
    void SetUp() override {
        StartServer("sinaweibo");
        keyStore = dir / "secure-items";
        device = Make();
    }
    void TearDown() override {
        std::vector<std::string> secrets = {kSinaWeiboSecret};
        for (const std::string& token : tokens) secrets.push_back(token);
        if (device != nullptr && device->adapter != nullptr)
            secrets.push_back(device->adapter->getAccessToken());
        ExpectLogHoldsNone(secrets);
        device.reset();
        NetServerTest::TearDown();
    }
    std::unique_ptr<WeiboDevice> Make() {
        SinaWeiboSettings settings;
        settings.serverUrl = server.servicesUrl();
        settings.caFile = server.caFile();
        settings.keyStorePath = keyStore;
        settings.presenter = [this] { return decision; };
        return std::make_unique<WeiboDevice>(CLIENT_SNS_SINA_WEIBO, kConfig, settings,
                                             [](PlatformSetters& setters) {
                                                 setters.sinaWeiboAppKey = &sinaWeiboSetAppKey;
                                                 setters.sinaWeiboAppSecret = &sinaWeiboSetAppSecret;
                                             });
    }
    // Initialised and logged in as ann.
    void LogIn() {
        ASSERT_TRUE(device->Init());
        decision.kind = platform::SinaWeiboLoginDecision::kSignIn;
        decision.account = "ann";
        const SNSRequestState login = device->Run(SNS_REQUEST_TYPE_LOGIN, &SNSWrapperBase::login);
        ASSERT_EQ(login.m_state, SNS_REQUEST_STATE_SUCCESS) << login.m_resultString;
        ASSERT_TRUE(device->adapter->isLoggedIn());
        tokens.push_back(device->adapter->getAccessToken());
    }
    std::string Kept(const char* name) {
        platform::SecureItem item;
        return platform::SecureItemStore(keyStore).Find({kSinaWeiboKeyService, "", name}, item) ==
                       platform::SecureItemStore::kOk
                   ? item.data
                   : std::string("(none)");
    }
    SNSRequestState Friends(int filter) {
        return device->Run(SNS_REQUEST_TYPE_FRIENDS, &SNSWrapperBase::getFriends,
                           [filter](SNSRequestState& request) {
                               request.writeParamCount(2);
                               request.writeIntParam(filter);
                               request.writeStringArrayParam({"id"});
                           });
    }
    SNSRequestState FriendsData(int filter, int page, int size, bool pictures = false) {
        return device->Run(SNS_REQUEST_TYPE_FRIENDS_DATA, &SNSWrapperBase::getFriendsData,
                           [=](SNSRequestState& request) {
                               WriteInts(request, {filter, page, size});
                               request.m_flag = pictures;
                           });
    }
    SNSRequestState Avatar(int large) {
        return device->Run(SNS_REQUEST_TYPE_AVATAR, &SNSWrapperBase::getAvatar,
                           [large](SNSRequestState& request) { WriteInts(request, {large}); });
    }

    std::string keyStore;
    platform::SinaWeiboLoginDecision decision;
    std::vector<std::string> tokens;
    std::unique_ptr<WeiboDevice> device;
};

TEST_F(SinaWeibo, AKeptLoginIsRestoredAtInitOnlyWhenAllThreeItemsAreThere) {
    LogIn();
    for (const char* item : kItems) EXPECT_NE(Kept(item), "(none)") << item;
    EXPECT_EQ(Kept(kSinaWeiboKeyToken), device->adapter->getAccessToken());
    EXPECT_EQ(Kept(kSinaWeiboKeyUserId), "11");
    device.reset();

    // Each item left out in turn, then all three there.
    const platform::SecureItemStore store(keyStore);
    std::vector<platform::SecureItem> items(3);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(store.Find({kSinaWeiboKeyService, "", kItems[i]}, items[i]), 0);
    for (int missing = 0; missing <= 3; ++missing) {
        for (int i = 0; i < 3; ++i) {
            store.Delete({kSinaWeiboKeyService, "", kItems[i]});
            if (i != missing) {
                ASSERT_EQ(store.Add({kSinaWeiboKeyService, "", kItems[i]}, items[i]), 0);
            }
        }
        device = Make();
        ASSERT_TRUE(device->Init());
        EXPECT_EQ(device->adapter->isLoggedIn(), missing == 3)
            << "without " << (missing < 3 ? kItems[missing] : "none");
        EXPECT_EQ(device->adapter->getAccessToken().empty(), missing != 3);
        device.reset();
    }

    // The restored login serves a query.
    device = Make();
    ASSERT_TRUE(device->Init());
    const SNSRequestState uid = device->Run(SNS_REQUEST_TYPE_UID, &SNSWrapperBase::getUid);
    EXPECT_EQ(uid.m_state, SNS_REQUEST_STATE_SUCCESS) << uid.m_resultString;
    EXPECT_EQ(uid.m_resultString, "11");
}

TEST_F(SinaWeibo, TheLogoutEventRemovesTheKeptLogin) {
    LogIn();
    const SNSRequestState logout = device->Run(SNS_REQUEST_TYPE_LOGOUT, &SNSWrapperBase::logout);
    EXPECT_EQ(logout.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_FALSE(device->adapter->isLoggedIn());
    device->social->update();  // the logged-out event
    for (const char* item : kItems) EXPECT_EQ(Kept(item), "(none)") << item;
    device = Make();
    ASSERT_TRUE(device->Init());
    EXPECT_FALSE(device->adapter->isLoggedIn());
}

TEST_F(SinaWeibo, LoginsThatDoNotSignInFailWithTheirTexts) {
    ASSERT_TRUE(device->Init());
    decision.kind = platform::SinaWeiboLoginDecision::kCancel;
    SNSRequestState login = device->Run(SNS_REQUEST_TYPE_LOGIN, &SNSWrapperBase::login);
    EXPECT_EQ(login.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(login.m_resultString, sinaweibo::kErrorLoginCancelled);
    decision.kind = platform::SinaWeiboLoginDecision::kFail;
    decision.error.description = " (no network)";
    login = device->Run(SNS_REQUEST_TYPE_LOGIN, &SNSWrapperBase::login);
    EXPECT_EQ(login.m_resultString, std::string(sinaweibo::kErrorAuthentication) + " (no network)");
    EXPECT_EQ(Kept(kSinaWeiboKeyToken), "(none)");
}

TEST_F(SinaWeibo, FriendQueriesSendTheirParametersExactly) {
    LogIn();
    uint64_t since = server.lastSeq();
    const SNSRequestState friends = Friends(2);
    EXPECT_EQ(friends.m_state, SNS_REQUEST_STATE_SUCCESS) << friends.m_resultString;
    EXPECT_EQ(friends.m_resultList, (std::vector<std::string>{"12", "13"}));
    std::vector<NetSent> sent = Sent(since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/simnet/sinaweibo/2/friendships/friends/ids.json");
    EXPECT_EQ(sent[0].fields, Fields{});

    since = server.lastSeq();
    const SNSRequestState data = FriendsData(2, 0, 50, true);
    EXPECT_EQ(data.m_state, SNS_REQUEST_STATE_SUCCESS) << data.m_resultString;
    sent = Sent(since);
    ASSERT_GE(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/simnet/sinaweibo/2/friendships/friends.json");
    EXPECT_EQ(sent[0].fields, (Fields{{"cursor", "0"}, {"count", "50"}, {"uid", "11"}}));
    ASSERT_EQ(data.m_userData.size(), 2u);
    const SNSUserData& bo = data.m_userData.at("12");
    EXPECT_EQ(bo.fields(),
              (SNSUserData::Fields{{"name", "Bo"},
                                   {"gender", "m"},
                                   {"picture", server.servicesUrl() + "/simnet/sinaweibo/picture/12/50"}}));
    EXPECT_TRUE(bo.hasData());  // fetched, though bo has no picture: empty bytes

    since = server.lastSeq();
    const SNSRequestState user = device->Run(SNS_REQUEST_TYPE_USER_DATA, &SNSWrapperBase::getUserData,
                                             [](SNSRequestState& request) { WriteIds(request, {"13"}); });
    EXPECT_EQ(user.m_state, SNS_REQUEST_STATE_SUCCESS) << user.m_resultString;
    EXPECT_EQ(user.m_userData.at("13").getValue("id"), "13");
    sent = Sent(since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].fields, (Fields{{"uid", "13"}}));

    const SNSRequestState name = device->Run(SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName);
    EXPECT_EQ(name.m_resultString, "Ann Lee");
}

TEST_F(SinaWeibo, AnswersAreReadAsTheNetworkShapesThem) {
    LogIn();
    const std::string ids = "/simnet/sinaweibo/2/friendships/friends/ids.json";
    const std::string users = "/simnet/sinaweibo/2/friendships/friends.json";
    const std::string show = "/simnet/sinaweibo/2/users/show.json";

    ASSERT_TRUE(Script(ids, 200, R"({"ids": [1, 2, "3"]})"));
    EXPECT_EQ(Friends(2).m_resultList, (std::vector<std::string>{"1", "2"}));

    ASSERT_TRUE(Script(users, 200, R"({"users": [{"idstr": "5", "name": "First", "profile_image_url": "u"},
        {"idstr": "5", "name": "Second", "profile_image_url": "v"}, {"idstr": "6", "name": "No picture"}]})"));
    const SNSRequestState data = FriendsData(2, 0, 50);
    ASSERT_EQ(data.m_userData.size(), 1u);
    EXPECT_EQ(data.m_userData.at("5").getValue("name"), "First");
    EXPECT_FALSE(data.m_userData.at("5").hasData());

    ASSERT_TRUE(Script(show, 200, R"(["Ann"])"));
    const SNSRequestState name = device->Run(SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName);
    EXPECT_EQ(name.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(name.m_resultString, sinaweibo::kErrorNameField);

    struct AvatarCase {
        int large;
        std::string answer;  // empty: the server's own
        int state;
        std::string text;  // the error, or the picture address's end
    };
    const AvatarCase cases[] = {
        {1, "", SNS_REQUEST_STATE_SUCCESS, "/picture/11/180"},
        {0, "", SNS_REQUEST_STATE_SUCCESS, "/picture/11/50"},
        {1, R"({"avatar_large": 7, "profile_image_url": "x"})", SNS_REQUEST_STATE_ERROR,
         sinaweibo::kErrorAvatarUrl},
        {0, R"({"avatar_large": "x", "profile_image_url": 7})", SNS_REQUEST_STATE_ERROR,
         sinaweibo::kErrorAvatarUrl},
        {0, R"("x")", SNS_REQUEST_STATE_ERROR, sinaweibo::kErrorAvatarResponse},
    };
    for (const AvatarCase& c : cases) {
        SCOPED_TRACE(c.text);
        if (!c.answer.empty()) {
            ASSERT_TRUE(Script(show, 200, c.answer));
        }
        const uint64_t since = server.lastSeq();
        const SNSRequestState avatar = Avatar(c.large);
        EXPECT_EQ(avatar.m_state, c.state);
        if (c.state == SNS_REQUEST_STATE_ERROR) {
            EXPECT_EQ(avatar.m_resultString, c.text);
            continue;
        }
        const std::vector<NetSent> sent = Sent(since);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].path, "/simnet/sinaweibo" + c.text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(avatar.m_resultData.getBuffer()),
                              avatar.m_resultData.getSize()),
                  kPicture);
    }
}

TEST_F(SinaWeibo, AFailedRequestGivesTheDescriptionAndTheNetworksMessage) {
    LogIn();
    const SNSRequestState user = device->Run(SNS_REQUEST_TYPE_USER_DATA, &SNSWrapperBase::getUserData,
                                             [](SNSRequestState& request) { WriteIds(request, {"99"}); });
    EXPECT_EQ(user.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(user.m_resultString,
              "The operation couldn't be completed. (sinaweibo error 400.) User does not exists");
}

TEST_F(SinaWeibo, UnservedFiltersFailWithoutARequest) {
    LogIn();
    const uint64_t since = server.lastSeq();
    struct FilterCase {
        bool data;
        int filter;
        std::string text;
    };
    const FilterCase cases[] = {
        {false, 5, sinaweibo::kErrorFriendsFilter},
        {true, -1, sinaweibo::kErrorFriendsFilter},
        {false, 1, "ERROR: CLIENT_SNS_SINA_WEIBO does not support"},
        {true, 0, "ERROR: CLIENT_SNS_SINA_WEIBO does not support"},
    };
    for (const FilterCase& c : cases) {
        const SNSRequestState done = c.data ? FriendsData(c.filter, 0, 10) : Friends(c.filter);
        EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_ERROR) << c.filter;
        EXPECT_EQ(done.m_resultInt, c.filter);
        EXPECT_EQ(done.m_resultString.rfind(c.text, 0), 0u) << done.m_resultString;
    }
    EXPECT_TRUE(Sent(since).empty());
}

TEST_F(SinaWeibo, PostsSendTheStatusWithThePicture) {
    LogIn();
    const std::string picture = server.servicesUrl() + "/simnet/sinaweibo/picture/11/180";
    const SNSRequestState post = device->Run(
        SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG, &SNSWrapperBase::postMessageToWallWithoutDialog,
        [&picture](SNSRequestState& request) {
            WritePost(request, {"message", "https://link.example/town", "title", picture, "My town"});
        });
    EXPECT_EQ(post.m_state, SNS_REQUEST_STATE_SUCCESS) << post.m_resultString;
    EXPECT_TRUE(sinaWeiboPostPhotoToWall("From the camera", "JPEG photo"));
    // The camera's answer arrives with no request active: it finishes none.
    ASSERT_TRUE(device->UpdateUntil([this] { return device->adapter->Platform()->Pending() == 0; }));
    const Json::Value posts = Posts("sinaweibo");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0]["fields"]["status"].asString(), "My town https://link.example/town");
    EXPECT_EQ(posts[0]["fields"]["pic_bytes"].asUInt(), std::string(kPicture).size());
    EXPECT_EQ(posts[1]["fields"]["status"].asString(), "From the camera");
    EXPECT_EQ(posts[1]["fields"]["pic_bytes"].asUInt(), 10u);

    // No picture at the address: nothing is sent.
    const SNSRequestState bare = device->Run(
        SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG, &SNSWrapperBase::postMessageToWallWithoutDialog,
        [this](SNSRequestState& request) {
            WritePost(request,
                      {"m", "l", "t", server.servicesUrl() + "/simnet/sinaweibo/picture/12/180", "d"});
        });
    EXPECT_EQ(bare.m_resultString, sinaweibo::kErrorImageOrMessage);
    EXPECT_EQ(Posts("sinaweibo").size(), 2u);
}

TEST_F(SinaWeibo, AppIdAndSecretComeFromTheConfiguration) {
    ASSERT_TRUE(device->Init());
    const SNSRequestState id = device->Run(SNS_REQUEST_TYPE_APP_ID, &SNSWrapperBase::getAppId);
    EXPECT_EQ(id.m_resultString, "2001");
    EXPECT_EQ(device->adapter->getAppSecret(), kSinaWeiboSecret);
    EXPECT_EQ(device->adapter->getAccessToken(), "");
    const SNSRequestState uid = device->Run(SNS_REQUEST_TYPE_UID, &SNSWrapperBase::getUid);
    EXPECT_EQ(uid.m_resultString.rfind("ERROR: User is not logged into CLIENT_SNS_SINA_WEIBO", 0), 0u)
        << uid.m_resultString;
}

}  // namespace
}  // namespace sociallib_test
