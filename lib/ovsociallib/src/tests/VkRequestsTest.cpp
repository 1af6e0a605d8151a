// The VK adapter's profile calls against a larkserver the test starts, with
// the real request manager: what each request ends with and what reached the
// server (path, parameters in order, encoded values, no token: profile calls
// carry none); the avatar sizes; the routing of every kind of answer, a busy
// manager and a time-out reported once; the cleanup order of the program's
// social library with a VK request still queued.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/ovsociallib/src/adapters/vk/VKUser.h"
#include "lib/ovsociallib/src/adapters/vk/VKWebComponent.h"
#include "lib/ovsociallib/src/tests/VkTestSupport.h"

namespace sociallib_test {
namespace {

using namespace sociallib;
using larkserver_test::Fields;

// Writes the ids as the request's single parameter: first the count, then the array.
void Ids(SNSRequestState& request, const std::vector<std::string>& ids) {
    request.writeParamCount(1);
    request.writeStringArrayParam(ids);
}

// Fixture for whole requests: each is queued on a signed-in device, goes through the glue and the
// request manager to the test server, and comes back as a finished SNSRequestState. The signed-in
// user is kAnn, uid 11, until a test calls SetUserId.
class VkRequests : public VkNetworkTest {
protected:
    void SetUp() override {
        VkNetworkTest::SetUp();
        // A fatal failure here leaves SetUp at once, and gtest then skips the test body, so no
        // test runs on a device that did not start.
        ASSERT_TRUE(device->Init());
        device->SignIn();
    }
    SNSRequestState Name() { return device->Run(SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName); }
    SNSRequestState Avatar(int size) {
        // The size goes in through m_resultInt. It is passed on unchecked, so a test can also ask
        // for a size that does not exist.
        return device->Run(SNS_REQUEST_TYPE_AVATAR, &SNSWrapperBase::getAvatar,
                           [size](SNSRequestState& request) { request.m_resultInt = size; });
    }
};

TEST_F(VkRequests, ProfileCallsEndWithTheirRequestMembersAndSendNoToken) {
    // Marks the end of the server's log. Sent(since) then lists only what arrived later, so the
    // mark has to be renewed before each call that is checked.
    uint64_t since = server.lastSeq();
    const SNSRequestState name = Name();
    EXPECT_EQ(name.m_state, SNS_REQUEST_STATE_SUCCESS) << name.m_resultString;
    EXPECT_EQ(name.m_responseType, SNS_RESPONSE_STRING);
    EXPECT_EQ(name.m_resultString, "Ann Lee");
    std::vector<VkSent> sent = Sent(since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/vk/method/getProfiles");
    EXPECT_TRUE(sent[0].tls);
    // The uid comes from the signed-in user, as the request carries no parameter of its own.
    EXPECT_EQ(sent[0].fields, (Fields{{"uids", "11"}, {"fields", "first_name,last_name"}}));

    since = server.lastSeq();
    const SNSRequestState names =
        device->Run(SNS_REQUEST_TYPE_USER_NAMES, &SNSWrapperBase::getUserNames, [](SNSRequestState& request) {
            Ids(request, {kAnn, kTerror, kCy});
        });
    EXPECT_EQ(names.m_state, SNS_REQUEST_STATE_SUCCESS) << names.m_resultString;
    // "Terror" holds the letters "error": still a good answer.
    EXPECT_EQ(names.m_userNames,
              (std::map<std::string, std::string>{{"11", "Ann Lee"}, {"12", "Terror Ann"}, {"13", "Cy "}}));
    sent = Sent(since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].fields, (Fields{{"uids", "11,12,13"}, {"fields", "first_name,last_name"}}));
    // The fields above are compared decoded, so the raw target is needed to see the encoding: the
    // commas between the ids must travel as %2C.
    EXPECT_NE(sent[0].target.find("uids=11%2C12%2C13&fields="), std::string::npos) << sent[0].target;

    for (const bool pictures : {false, true}) {
        SCOPED_TRACE(pictures ? "with pictures" : "without pictures");
        since = server.lastSeq();
        const SNSRequestState data = device->Run(SNS_REQUEST_TYPE_USER_DATA, &SNSWrapperBase::getUserData,
                                                 [pictures](SNSRequestState& r) {
                                                     Ids(r, {kAnn, kTerror});
                                                     // m_flag decides whether the picture bytes are
                                                     // fetched as well. The address is in the fields
                                                     // either way.
                                                     r.m_flag = pictures;
                                                     // A leftover that the call must clear: the result
                                                     // list is expected to be empty afterwards.
                                                     r.m_resultList = {"stale"};
                                                 });
        EXPECT_EQ(data.m_state, SNS_REQUEST_STATE_SUCCESS) << data.m_resultString;
        EXPECT_EQ(data.m_responseType, SNS_RESPONSE_USER_DATA);
        EXPECT_TRUE(data.m_resultList.empty());
        ASSERT_EQ(data.m_userData.size(), 2u);
        const SNSUserData& ann = data.m_userData.at(kAnn);
        EXPECT_EQ(ann.fields(),
                  (SNSUserData::Fields{{"id", "11"},
                                       {"name", "Ann Lee"},
                                       {"gender", "female"},
                                       {"picture", server.servicesUrl() + "/vk/photos/11/50"}}));
        EXPECT_EQ(ann.hasData(), pictures);
        if (pictures) {
            CDynamicMemoryStream bytes = ann.data();
            std::string text(bytes.getSize(), '\0');
            // The stream is rewound before reading, so that the read covers the bytes from the
            // first one on, wherever the position stood.
            bytes.seek(0, 0);
            bytes.read(text.data(), bytes.getSize());
            EXPECT_EQ(text, "JPEG ann");
        }
        const SNSUserData& terror = data.m_userData.at(kTerror);
        EXPECT_EQ(terror.fields(),
                  (SNSUserData::Fields{{"id", "12"}, {"name", "Terror Ann"}, {"gender", "male"}}));
        EXPECT_FALSE(terror.hasData()) << "no picture, nothing downloaded";
        sent = Sent(since);
        // With pictures there is the profile call plus one download. Ann has a picture and the
        // other user has none, so two users still make 2 requests and not 3.
        ASSERT_EQ(sent.size(), pictures ? 2u : 1u) << "the picture comes from its address";
        EXPECT_EQ(sent[0].fields,
                  (Fields{{"uids", "11,12"}, {"fields", "uid,first_name,last_name,sex,photo"}}));
        if (pictures) {
            EXPECT_EQ(sent[1].path, "/vk/photos/11/50");
        }
    }
    // Goes over the server's whole log rather than one section, so the picture downloads are
    // covered too.
    for (const larkserver_test::LoggedRequest& logged : server.requests())
        EXPECT_EQ(logged.queryField("access_token"), "") << "profile calls carry no token: " << logged.target;
}

TEST_F(VkRequests, AValueHoldingSeparatorsArrivesAsOneValue) {
    const uint64_t since = server.lastSeq();
    // Unencoded, "a&b=c" would split at the "&" into uids=a and a second parameter b=c. Arriving
    // as one field shows that both separators were encoded.
    const SNSRequestState names = device->Run(SNS_REQUEST_TYPE_USER_NAMES, &SNSWrapperBase::getUserNames,
                                              [](SNSRequestState& request) { Ids(request, {"a&b=c"}); });
    const std::vector<VkSent> sent = Sent(since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].fields, (Fields{{"uids", "a&b=c"}, {"fields", "first_name,last_name"}}));
    // The server refuses a uid that is no number with VK's error object.
    EXPECT_EQ(names.m_state, SNS_REQUEST_STATE_ERROR);
    // rfind with position 0 only matches at the start, so this is a prefix test. The server's JSON
    // follows "Reason:", and its wording is left open apart from the error code.
    EXPECT_EQ(names.m_resultString.rfind("VKOVSocialLib::OnRequestFailure\n Reason:{", 0), 0u)
        << names.m_resultString;
    EXPECT_NE(names.m_resultString.find("\"error_code\":113"), std::string::npos) << names.m_resultString;
}

TEST_F(VkRequests, AnAvatarMustComeInTheSizeAsked) {
    struct Case {
        int size;
        const char* field;
        const char* user;
        const char* script;  // a scripted answer instead of the server's
        const char* error;   // empty: success with ann's picture
    };
    // The fields are looked at from small to large and the first one present decides. With "photo"
    // and "photo_big" both in the answer, a request for the large size fails, and its text names
    // SNS_AVATAR_SMALL, the size found rather than the size asked. The texts must match exactly,
    // including the spaces around the line break.
    const Case cases[] = {
        {SNS_AVATAR_SMALL, "photo", kAnn, nullptr, ""},
        {SNS_AVATAR_LARGE, "photo_big", kAnn, nullptr, ""},
        {SNS_AVATAR_MEDIUM, "photo_medium", kAnn, nullptr, ""},
        {SNS_AVATAR_LARGE, "photo_big", kCy, nullptr,
         "VKUser::ProcessAvatarUrlFromJSON -> ELSE currentSnsRequest->m_intData == SNS_AVATAR_LARGE"},
        {SNS_AVATAR_LARGE, "photo_big", kAnn, R"({"response":[{"uid":11,"photo":"x","photo_big":"y"}]})",
         "VKUser::ProcessAvatarUrlFromJSON -> ELSE currentSnsRequest->m_intData == SNS_AVATAR_SMALL \n "
         "requested "
         "different size of photo"},
        {SNS_AVATAR_SMALL, "photo", kAnn, R"({"response":[{"uid":11,"photo_medium":"x"}]})",
         "VKUser::ProcessAvatarUrlFromJSON -> ELSE currentSnsRequest->m_intData == SNS_AVATAR_MEDIUM \n "
         "requested "
         "different size of photo"},
        {SNS_AVATAR_MEDIUM, "photo_medium", kAnn, R"({"response":[{"uid":11,"photo_big":"x"}]})",
         "VKUser::ProcessAvatarUrlFromJSON -> currentSnsRequest->m_intData == SNS_AVATAR_LARGE \n requested "
         "different size of photo"},
        {SNS_AVATAR_SMALL, "photo", kAnn, R"({"response":[]})",
         "VKUser::ProcessAvatarUrlFromJSON : Error parsing JSON json_root['response'].size()<=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " for " + c.user + (c.script ? " scripted" : ""));
        if (c.script != nullptr) {
            ASSERT_TRUE(Script(200, c.script));
        }
        // An avatar request names no user, so the glue's user id selects whose picture is asked
        // for.
        device->Glue().SetUserId(c.user);
        const uint64_t since = server.lastSeq();
        const SNSRequestState avatar = Avatar(c.size);
        const std::vector<VkSent> sent = Sent(since);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0].fields, (Fields{{"uids", c.user}, {"fields", c.field}}));
        if (*c.error == '\0') {
            ASSERT_EQ(avatar.m_state, SNS_REQUEST_STATE_SUCCESS) << avatar.m_resultString;
            // The 8 bytes are the length of "JPEG ann", the content the user data test reads back.
            EXPECT_EQ(avatar.m_resultData.getSize(), 8u) << "ann's picture";
            ASSERT_EQ(sent.size(), 2u);
            // Only the start of the path is compared, as the rows ask for different sizes and the
            // last part belongs to the picture.
            EXPECT_EQ(sent[1].path.rfind("/vk/photos/11/", 0), 0u) << sent[1].path;
        } else {
            EXPECT_EQ(avatar.m_state, SNS_REQUEST_STATE_ERROR);
            EXPECT_EQ(avatar.m_resultString, c.error);
            EXPECT_EQ(sent.size(), 1u) << "nothing downloaded";
        }
    }
    const uint64_t since = server.lastSeq();
    // 3 is none of the three sizes. The glue refuses it before anything is sent, so the text is
    // the glue's own and not one of the parser's.
    const SNSRequestState wrong = Avatar(3);
    EXPECT_EQ(wrong.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(wrong.m_resultString, "VKOVSocialLib::OnRequestFailure\n Reason:PhotoSizeError");
    EXPECT_TRUE(Sent(since).empty()) << "an unknown size sends nothing";
}

TEST_F(VkRequests, EveryKindOfAnswerEndsTheRequestAsItsRowSays) {
    const std::string error = R"({"error":{"error_code":6,"error_msg":"Too many requests per second"}})";
    // The rows show the order of the checks. A failed status gives the status as the reason and
    // ignores the body "boom". With status 200, an empty body is a network error, the bodies 606
    // and 403 mean cancelled, and a root "error" member is a failure with the whole answer as its
    // reason. What remains goes to the parser, which rejects "<html>" itself.
    const VkAnswerCase cases[] = {
        {"success flag false", 500, "boom", SNS_REQUEST_STATE_ERROR,
         "VKOVSocialLib::OnRequestFailure\n Reason:500"},
        {"empty", 200, "", SNS_REQUEST_STATE_ERROR, "VKSocialLib::OnNetworkError"},
        {"606 with the flag set", 200, "606", SNS_REQUEST_STATE_ERROR, VKWebComponent::kCancelledText},
        {"403 with the flag set", 200, "403", SNS_REQUEST_STATE_ERROR, VKWebComponent::kCancelledText},
        {"an error member", 200, error, SNS_REQUEST_STATE_ERROR,
         "VKOVSocialLib::OnRequestFailure\n Reason:" + error},
        {"error only inside values", 200,
         R"({"response":[{"uid":11,"first_name":"error","last_name":"Terror"}]})", SNS_REQUEST_STATE_SUCCESS,
         "error Terror"},
        {"not JSON", 200, "<html>", SNS_REQUEST_STATE_ERROR,
         "VKUser::ProcessNameFromJSON : Error parsing JSON"},
    };
    for (const VkAnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Script(c.status, c.body));
        const SNSRequestState done = Name();
        EXPECT_EQ(done.m_state, c.state);
        EXPECT_EQ(done.m_resultString, c.text);
        // The manager must be free after failures as well, or it would refuse the next row's send.
        EXPECT_FALSE(device->manager->IsBusy());
    }
}

TEST_F(VkRequests, ABusyManagerRefusesASendWithTheNetworkError) {
    // Makes the server hold its answer, which keeps the manager busy until release is called.
    ASSERT_TRUE(Script(0, "", true));
    device->Push(SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName);
    // Waits until the request has really reached the server. The mark taken after this leaves the
    // first request out of the later count.
    ASSERT_TRUE(device->UpdateUntil([this] { return server.held() == 1; }));
    ASSERT_TRUE(device->manager->IsBusy());
    const uint64_t since = server.lastSeq();
    // The glue is called directly to force a second send while the first is in flight. The refusal
    // ends whichever request is active, so the first request takes the network error although its
    // own send went well.
    EXPECT_EQ(device->Glue().HandleEventGetName(FUNCTION_VK_GET_USER_NAMES, kTerror), 0);
    EXPECT_EQ(log.Count("Can not continuously send,Please wait response or timeout"), 1);
    const SNSRequestState refused = device->Finish();
    EXPECT_EQ(refused.m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(refused.m_resultString, "VKSocialLib::OnNetworkError");
    // The first request's answer still arrives; no request is left to end.
    EXPECT_EQ(server.release(), 1);
    // The answer now arrives with the queue already empty. The manager must become free again, and
    // the answer must find nothing to end.
    ASSERT_TRUE(device->UpdateUntil([this] { return !device->manager->IsBusy(); }));
    EXPECT_EQ(device->social->queueSize(), 0u);
    EXPECT_TRUE(Sent(since).empty()) << "the refused send reached nothing";
}

TEST_F(VkRequests, ATimedOutRequestFailsOnceAndItsLateAnswerEndsNothing) {
    ASSERT_TRUE(Script(0, "", true));
    device->Push(SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName);
    ASSERT_TRUE(device->UpdateUntil([this] { return server.held() == 1; }));
    // Moves the device's clock instead of waiting. Exactly kTimeoutMs is enough for the time-out
    // to strike.
    device->nowMs += OVWTManager::kTimeoutMs;
    // The update that times the request out also ends it.
    ASSERT_TRUE(device->social->update());
    // The pointer is good only until removeCurrentRequestIfDone below takes the request out, so
    // its checks come first.
    SNSRequestState* active = device->social->getCurrentActiveRequestState();
    EXPECT_EQ(active->m_state, SNS_REQUEST_STATE_ERROR);
    EXPECT_EQ(active->m_resultString, "VKOVSocialLib::OnRequestTimeout\n");
    device->social->removeCurrentRequestIfDone();

    // The late answer is let go while its connection is still open: the next
    // request's start cancels that connection, and the server would drop the
    // hold first. The late answer ends nothing; the next request is answered
    // on its own.
    EXPECT_EQ(server.release(), 1);
    // A different user makes a mix-up visible: the late answer would give "Ann Lee", the next
    // request's own answer gives "Terror Ann".
    device->Glue().SetUserId(kTerror);
    device->Push(SNS_REQUEST_TYPE_NAME, &SNSWrapperBase::getName);
    const SNSRequestState next = device->Finish();
    EXPECT_EQ(next.m_state, SNS_REQUEST_STATE_SUCCESS) << next.m_resultString;
    EXPECT_EQ(next.m_resultString, "Terror Ann");
    // One time-out line and no failure line together show that the component reported the lost
    // request once, even after the late answer.
    EXPECT_EQ(log.Count("VKSocialLib::OnRequestTimeout-- func_id: 222"), 1);
    EXPECT_EQ(log.Count("VKSocialLib::OnRequestFailure"), 0) << "no second failure from the component";
}

// The program's social library: its manager goes before the adapters, so a
// VK request still queued at the end is cancelled while its component lives.
TEST(VkSocialLibrary, AQueuedVkRequestHearsTheCancelWhileItsComponentLives) {
    // Declared outside the block so that it outlives the library. The line checked at the end is
    // logged while the library is being destroyed.
    VkLog log;
    {
        VKSettings settings;
        settings.serverUrl = "https://127.0.0.1:9";
        // Filled in by makeAdapter below, while the library owns the adapter. It is declared
        // before the library because the lambda holds a reference to it, and the object it points
        // to may only be used inside this block.
        VkSNSWrapper* adapter = nullptr;
        ClientSNSInterface::Settings client;
        client.readFile = [](const char* name) {
            return std::string(name) == ClientSNSInterface::kConfigFile ? VkConfig(kVkAppId) : std::string();
        };
        client.makeAdapter = [&adapter, settings](int id) -> std::unique_ptr<SNSWrapperBase> {
            // Other networks get no adapter, so VK is the only one this library can support.
            if (id != CLIENT_SNS_VK) return nullptr;
            auto made = std::make_unique<VkSNSWrapper>(settings);
            adapter = made.get();
            return made;
        };
        ClientSocialLibrary library(std::move(client));
        library.InitNetwork(CLIENT_SNS_VK);
        library.Pump();
        library.Pump();
        ASSERT_TRUE(library.IsNetworkSupported(CLIENT_SNS_VK));
        // Sets the state directly, so the request can run without a login going through first.
        adapter->Glue().SetLoggedIn(true);
        // Inactive, unlike the requests of the parser tests, so that the library itself starts it
        // on the next Pump.
        auto request = std::make_unique<SNSRequestState>(CLIENT_SNS_VK, &SNSWrapperBase::getUserNames,
                                                         SNS_REQUEST_TYPE_USER_NAMES, SNS_RESPONSE_NONE,
                                                         SNS_REQUEST_STATE_INACTIVE);
        // The ids have to be written before the push, because `request` is null once it has been
        // moved.
        Ids(*request, {kAnn});
        library.Client().pushRequest(std::move(request));
        // One Pump only: it takes the request as far as the manager's queue, where it counts as
        // pending. The block then ends, and destroying the library is what cancels it.
        library.Pump();
        ASSERT_EQ(library.CommunityManager().PendingCount(), 1u) << "queued, not started yet";
    }
    // The error 606 in the line is the cancel code. If the adapter went first, no component would
    // be left to log it and the count would be 0.
    EXPECT_EQ(log.Count("VKSocialLib::OnRequestFailure func_in: 233, error_if: 606"), 1)
        << "the component heard the cancel";
}

}  // namespace
}  // namespace sociallib_test
