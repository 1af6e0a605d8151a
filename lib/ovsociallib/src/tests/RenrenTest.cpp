// The Renren adapter and platform class over the simulated connect centre,
// against a larkserver each test starts: the "method" dictionaries as the
// server received them, the answers' handling, the dialogs' outcomes.
#include <json/value.h>

#include "lib/ovsociallib/src/adapters/renren/RenrenSNSWrapper.h"
#include "lib/ovsociallib/src/tests/WeiboRenrenTestSupport.h"

namespace sociallib_test {
namespace {

using namespace sociallib;
using larkserver_test::Fields;
using RenrenDevice = NetDevice<RenrenSNSWrapper, RenrenSettings>;

// The same literal stands in the text Config builds. TearDown searches the log for this constant,
// so the two have to change together, or the search looks for a key the device never had.
constexpr const char* kRenrenSecret = "s3cret-of-renren";
// Seventeen digits, above 2^53: passed through a double, this id would come back ending in 8
// instead of 7. SetUp gives the server a user with this id.
constexpr const char* kLong = "12345678901234567";
const std::string kMethod = "/simnet/renren/restserver.do";

// Without an id the "appID" key is left out altogether rather than written with an empty value.
std::string Config(bool withAppId) {
    return std::string(R"({"snsConfig":{"iPhone":{"Renren":{"apiKey":"rk1","secretKey":"s3cret-of-renren")") +
           (withAppId ? R"(,"appID":"3001")" : "") + "}}}}";
}

// Each test gets its own server and a logged-out device with an application id. A test that needs
// another configuration replaces the device through Make while the server stays.
class Renren : public NetServerTest {
protected:
    void SetUp() override {
        StartServer("renren", R"(, {"id": "12345678901234567", "handle": "long", "name": "Long Id"})");
        device = Make(true);
    }
    // The order matters: the access token is read from the adapter, so the log is searched before
    // the device is reset, and the device goes before the base class tears down.
    void TearDown() override {
        std::vector<std::string> secrets = {kRenrenSecret};
        // The null tests cover a SetUp that stopped before a device or its adapter existed.
        if (device != nullptr && device->adapter != nullptr)
            secrets.push_back(device->adapter->getAccessToken());
        ExpectLogHoldsNone(secrets);
        device.reset();
        NetServerTest::TearDown();
    }
    std::unique_ptr<RenrenDevice> Make(bool withAppId) {
        // The keys are process-wide: a configuration without an id leaves none.
        renrenSetAppId("");
        RenrenSettings settings;
        settings.serverUrl = server.servicesUrl();
        settings.caFile = server.caFile();
        // Signs in as "ann" without asking anybody. The uid "11", the name "Ann Lee" and the
        // friend "12" expected further down are those of this account.
        settings.presenter.login = [](const std::string&) {
            platform::RenrenLoginDecision decision;
            decision.kind = platform::RenrenLoginDecision::kSignIn;
            decision.account = "ann";
            return decision;
        };
        // Reads the member when the dialog asks and not when the device is made, so a test can
        // still turn sharing into a cancel after logging in.
        settings.presenter.share = [this](const platform::RenrenParams&) { return share; };
        return std::make_unique<RenrenDevice>(CLIENT_SNS_RENREN, Config(withAppId), settings,
                                              [](PlatformSetters& setters) {
                                                  setters.renrenApiKey = &renrenSetApiKey;
                                                  setters.renrenSecretKey = &renrenSetSecretKey;
                                                  setters.renrenAppId = &renrenSetAppId;
                                              });
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the checks after
    // the call still run.
    void LogIn() {
        ASSERT_TRUE(device->Init());
        const SNSRequestState login = device->Run(SNS_REQUEST_TYPE_LOGIN, &SNSWrapperBase::login);
        ASSERT_EQ(login.m_state, SNS_REQUEST_STATE_SUCCESS) << login.m_resultString;
        ASSERT_TRUE(device->adapter->isLoggedIn());
    }
    // Writes the parameter count first, then the filter and the wanted fields. Filter 2 asks for
    // all friends and 0 for those in the application; 1 and 5 are refused without a request.
    SNSRequestState Friends(int filter) {
        return device->Run(SNS_REQUEST_TYPE_FRIENDS, &SNSWrapperBase::getFriends,
                           [filter](SNSRequestState& request) {
                               request.writeParamCount(2);
                               request.writeIntParam(filter);
                               request.writeStringArrayParam({"id"});
                           });
    }
    // The type picks the adapter method as well, so the two cannot disagree: user data goes to
    // getUserData, and another type goes to getUserNames.
    SNSRequestState UserData(const std::vector<std::string>& ids, int type = SNS_REQUEST_TYPE_USER_DATA) {
        return device->Run(
            type,
            type == SNS_REQUEST_TYPE_USER_DATA ? &SNSWrapperBase::getUserData : &SNSWrapperBase::getUserNames,
            [ids](SNSRequestState& request) { WriteIds(request, ids); });
    }

    // The share dialog's answer: true shares, false cancels.
    bool share = true;
    std::unique_ptr<RenrenDevice> device;
};

// The dictionary ends at the first value that is missing. With no application id, "app_id" is not
// sent and neither is "api_key" after it, although that key is configured, which leaves "method"
// alone. An empty value does not end it: "page_id" is still sent as "".
TEST_F(Renren, MethodDictionariesAreSentInOrderUpToTheFirstMissingValue) {
    struct MethodCase {
        const char* name;
        bool withAppId;
        std::function<SNSRequestState()> run;
        Fields fields;
    };
    // The functions reach the device through `this`, so each runs on the device made for its own
    // round and not on the one that existed when the table was built.
    const MethodCase cases[] = {
        {"all friends",
         true,
         [this] { return Friends(2); },
         {{"method", "friends.getFriends"}, {"page", "1"}, {"pageSize", "0"}}},
        {"friends data: page + 1",
         true,
         [this] {
             return device->Run(SNS_REQUEST_TYPE_FRIENDS_DATA, &SNSWrapperBase::getFriendsData,
                                [](SNSRequestState& request) {
                                    // Filter 2, page 0, page size 20. The caller counts pages from
                                    // 0 and the network from 1, so page 0 goes out as "1".
                                    WriteInts(request, {2, 0, 20});
                                });
         },
         {{"method", "friends.getFriends"}, {"page", "1"}, {"pageSize", "20"}}},
        {"friends in the application",
         true,
         [this] { return Friends(0); },
         {{"method", "app.getFriendsInApp"}, {"app_id", "3001"}, {"api_key", "rk1"}}},
        {"no application id", false, [this] { return Friends(0); }, {{"method", "app.getFriendsInApp"}}},
        {"the first id only",
         true,
         [this] {
             // Two ids are asked for, but a single request with uid "12" is expected; "13" is not
             // sent in a second one.
             return UserData({"12", "13"});
         },
         {{"method", "profile.getInfo"}, {"uid", "12"}}},
        {"like",
         true,
         [this] {
             return device->Run(SNS_REQUEST_TYPE_LIKE, &SNSWrapperBase::likeApplication,
                                [](SNSRequestState& request) {
                                    request.writeParamCount(1);
                                    request.writeStringParam("page-7");
                                });
         },
         {{"method", "like.addUser"}, {"gid_str", "page-7"}}},
        {"share without the dialog",
         true,
         [this] {
             return device->Run(
                 SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG,
                 &SNSWrapperBase::postMessageToWallWithoutDialog, [](SNSRequestState& request) {
                     // The order is message, link, title, picture, description. They arrive as
                     // "comment", "url", "title", "thumb_url" and "desc".
                     WritePost(request, {"msg", "https://l.example", "Title", "https://p.example", "Desc"});
                 });
         },
         {{"method", "share.publishLink"},
          {"title", "Title"},
          {"url", "https://l.example"},
          {"desc", "Desc"},
          {"thumb_url", "https://p.example"},
          {"comment", "msg"},
          {"page_id", ""}}},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The application id is part of the configuration, so a new device is made for each case.
        device = Make(c.withAppId);
        LogIn();
        // Taken after the login, so that the login's own requests do not count among those sent.
        const uint64_t since = server.lastSeq();
        const SNSRequestState done = c.run();
        // Without an application id only the request sent is checked, not how it ended.
        if (c.withAppId) {
            EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS) << done.m_resultString;
        }
        const std::vector<NetSent> sent = Sent(since);
        // Has to stop the test on failure, since the next lines read the first element.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].path, kMethod);
        // Compares the whole dictionary, so an additional field fails the test just as a missing
        // one does.
        EXPECT_EQ(sent[0].fields, c.fields);
    }
}

TEST_F(Renren, AnswersAreReadAsTheNetworkShapesThem) {
    LogIn();
    // Ids are taken from "id" or "user_id", as a number or as a text: 12 becomes "12" and "34"
    // stays. The bare 5 is no object and is passed over without failing the request.
    ASSERT_TRUE(Script(kMethod, 200, R"({"friend_list": [{"id": 12}, {"user_id": "34"}, 5]})"));
    const SNSRequestState friends = Friends(2);
    EXPECT_EQ(friends.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(friends.m_resultList, (std::vector<std::string>{"12", "34"}));

    // A list without a single friend under "friends" ends as an error, not as a success with an
    // empty result.
    ASSERT_TRUE(Script(kMethod, 200, R"({"friends": []})"));
    const SNSRequestState none = Friends(2);
    EXPECT_EQ(none.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(none.m_resultString, renren::kErrorUsersField);

    // One object instead of a list is accepted too. "user_id" and "user_name" are stored as "id"
    // and "name", and the number 12 becomes the key "12".
    ASSERT_TRUE(Script(kMethod, 200, R"({"user_id": 12, "user_name": "Bo"})"));
    const SNSRequestState plain = UserData({"12"});
    ASSERT_EQ(plain.m_userData.size(), 1u);
    EXPECT_EQ(plain.m_userData.at("12").fields(), (SNSUserData::Fields{{"id", "12"}, {"name", "Bo"}}));

    // The request succeeds and still brings no names, so success alone does not tell a caller that
    // there is something to read.
    const SNSRequestState names = UserData({"12"}, SNS_REQUEST_TYPE_USER_NAMES);
    EXPECT_EQ(names.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_TRUE(names.m_userNames.empty());

    const SNSRequestState wide = UserData({kLong});
    EXPECT_EQ(wide.m_state, SNS_REQUEST_STATE_SUCCESS) << wide.m_resultString;
    // The id has to keep all its digits both as the key of the map and as the field inside the
    // record.
    ASSERT_EQ(wide.m_userData.count(kLong), 1u);
    EXPECT_EQ(wide.m_userData.at(kLong).getValue("id"), kLong);
    EXPECT_EQ(wide.m_userData.at(kLong).getValue("name"), "Long Id");

    // The server's own friend list: ann's friends with their records.
    const SNSRequestState data = device->Run(SNS_REQUEST_TYPE_FRIENDS_DATA, &SNSWrapperBase::getFriendsData,
                                             [](SNSRequestState& request) {
                                                 // Page 0 with a page size of 1, so just one of ann's
                                                 // friends comes back.
                                                 WriteInts(request, {2, 0, 1});
                                             });
    ASSERT_EQ(data.m_userData.size(), 1u);
    EXPECT_EQ(data.m_userData.at("12").getValue("picture"),
              server.servicesUrl() + "/simnet/renren/picture/12/head");

    // The user is unknown to the server. The result text joins the error number with the server's
    // own message.
    const SNSRequestState failed = UserData({"99"});
    EXPECT_EQ(failed.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(failed.m_resultString, "The operation couldn't be completed. (renren error 400.) no such user");
}

TEST_F(Renren, CurrentUserAnswersComeAtOnce) {
    LogIn();
    const uint64_t since = server.lastSeq();
    EXPECT_EQ(device->Run(SNS_REQUEST_TYPE_UID, &SNSWrapperBase::getUid).m_resultString, "11");
    EXPECT_EQ(device->Run(SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName).m_resultString, "Ann Lee");
    // The uid and the name were answered from what the login had left, without a request.
    EXPECT_TRUE(Sent(since).empty());
    const SNSRequestState avatar = device->Run(SNS_REQUEST_TYPE_AVATAR, &SNSWrapperBase::getAvatar,
                                               [](SNSRequestState& request) { WriteInts(request, {1}); });
    // Built with an explicit length, so a zero byte inside the picture would not cut the
    // comparison short.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(avatar.m_resultData.getBuffer()),
                          avatar.m_resultData.getSize()),
              kPicture);
    const std::vector<NetSent> sent = Sent(since);
    // The avatar does need the network: one request, for the picture of uid 11.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/simnet/renren/picture/11/head");
}

// Goes through the cancel twice: first through the queue, to see what its user gets to know, then
// by stepping the adapter by hand, to see the request before it is dropped.
TEST_F(Renren, ACancelledShareIsDroppedUnreported) {
    LogIn();
    share = false;
    device->Push(SNS_REQUEST_TYPE_POST_TO_WALL, &SNSWrapperBase::postMessageToWall,
                 [](SNSRequestState& request) {
                     WritePost(request, {"m", "l", "t", "p", "d"});
                 });
    bool reported = false;
    SNSRequestState seen(0, nullptr, 0, 0, 0);
    // Each pass copies the active request before it updates, so `seen` holds the last state
    // visible from outside. Nothing active is not enough to stop, as the request may still be
    // waiting in the queue.
    ASSERT_TRUE(device->UpdateUntil([&] {
        if (SNSRequestState* active = device->social->getCurrentActiveRequestState(); active != nullptr) {
            seen = *active;
            reported = reported || active->m_state == SNS_REQUEST_STATE_SUCCESS;
        } else if (device->social->queueSize() == 0) {
            return true;
        }
        // A true result from update() counts as a report as well, besides an active request seen
        // as successful.
        if (device->social->update()) reported = true;
        return false;
    }));
    EXPECT_FALSE(reported);
    // The request turned into an error and left the queue within one update, so the last copy
    // still shows it in progress.
    EXPECT_EQ(seen.m_state, SNS_REQUEST_STATE_PROCESSING);
    EXPECT_EQ(device->social->queueSize(), 0u);

    // The request as the cancel left it, before the queue dropped it.
    share = false;
    device->Push(SNS_REQUEST_TYPE_POST_TO_WALL, &SNSWrapperBase::postMessageToWall,
                 [](SNSRequestState& request) {
                     WritePost(request, {"m", "l", "t", "p", "d"});
                 });
    SNSRequestState* active = nullptr;
    device->social->update();  // starts it: the dialog opens at the next update
    active = device->social->getCurrentActiveRequestState();
    ASSERT_NE(active, nullptr);
    SNSRequestState* const request = active;
    // Updates the adapter and not the queue's owner, because a pass of the queue would drop the
    // request before it could be looked at.
    device->adapter->update();  // opens the dialog
    device->adapter->update();  // its cancel
    EXPECT_EQ(request->m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(request->m_resultString, renren::kErrorShareCancelled);
    EXPECT_TRUE(request->m_discard);
    EXPECT_TRUE(request->m_cancelledByUser);
    // Drops the request without reporting it. The checks through `request` come before this, while
    // the queue still holds it.
    EXPECT_FALSE(device->social->update());
    EXPECT_EQ(device->social->queueSize(), 0u);
}

TEST_F(Renren, UnservedKindsFailWithTheirTexts) {
    LogIn();
    const uint64_t since = server.lastSeq();
    // Filter 5 is refused with the text for a wrong filter, whereas filter 1 below is refused as
    // something this network does not support.
    EXPECT_EQ(Friends(5).m_resultString, renren::kErrorFriendsFilter);
    // rfind from position 0 compares the start of the text only; what follows it is left open.
    EXPECT_EQ(Friends(1).m_resultString.rfind("ERROR: CLIENT_SNS_RENREN does not support", 0), 0u);
    EXPECT_EQ(UserData({}).m_resultString.rfind("ERROR: CLIENT_SNS_RENREN does not support", 0), 0u);
    EXPECT_EQ(device->Run(SNS_REQUEST_TYPE_GAME_REQUEST, &SNSWrapperBase::sendGameRequestToFriends)
                  .m_resultString.rfind("ERROR: You didn't mark SNS CLIENT_SNS_RENREN", 0),
              0u);
    // The four refusals above were decided in the client, and the server saw none of them.
    EXPECT_TRUE(Sent(since).empty());
}

}  // namespace
}  // namespace sociallib_test
