// The VK friends component and the wall posts against a larkserver the test
// starts, seeded with ann's friends (12, 23 who uses the application, 123 who
// does not): the three friends roads and the friends data with what reached
// the server, the ids 23 and 123 kept apart, every failed answer of any call
// failing the request; the wall.post payloads and the posts the server kept;
// the wall photo road (upload address, multipart upload, saveWallPhoto) with
// the form the server checked, and each of its failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/adapters/vk/VKLogin.h"
#include "lib/ovsociallib/src/adapters/vk/VKUserFriend.h"
#include "lib/ovsociallib/src/adapters/vk/VKiOSOVSocialLib.h"
#include "lib/ovsociallib/src/tests/VkTestSupport.h"

namespace sociallib_test {
namespace {

using namespace sociallib;
using larkserver_test::Fields;

// Takes the answer of one authorize request: the redirect carrying the token.
class AuthorizeAnswer : public VKWebComponent {
public:
    using VKWebComponent::VKWebComponent;
    // The wait in VkFriends::SetUp polls `answer` until it is no longer empty, so an empty
    // response counts there as none at all.
    void OnUpdateResponse(int, std::string& response, bool) override { answer = response; }
    std::string answer;
};

// The first `key=` found in the address counts, and the value runs to the next `&` or to the end.
// In "u#access_token=t1&expires_in=5" the key is at 2, the value starts at 2 + 12 + 1 = 15 and the
// `&` is at 17, which gives "t1". A key that is not there gives an empty text.
std::string FragmentValue(const std::string& address, const std::string& key) {
    const std::size_t at = address.find(key + "=");
    if (at == std::string::npos) return "";
    const std::size_t start = at + key.size() + 1;
    // With no `&` after the value, find returns npos; npos - start is still more than what is
    // left, and substr cuts the length down to the end of the text.
    return address.substr(start, address.find('&', start) - start);
}

// Logs ann in without the login screen: SetUp fetches a token straight from the authorize address
// and puts it into the glue, so the tests start from a logged-in device and compare what was sent
// against `token`.
class VkFriends : public VkNetworkTest {
protected:
    void SetUp() override {
        VkNetworkTest::SetUp();
        // The id 23 is the tail of 123, so code that matched ids by part of their text would mix
        // the two up. The friendship of 13 with 23 gives 13 a friend who is not ann, and the wall
        // test uses 13 as a wall ann may not post to.
        ASSERT_TRUE(server.control("POST", "/simnet/vk/seed", Parsed(R"({
            "accounts": [{"id": "23", "handle": "dee", "name": "Dee Park", "uses_app": true},
                         {"id": "123", "handle": "eve", "name": "Eve Stone"}],
            "friendships": [["11", "12"], ["11", "23"], ["11", "123"], ["13", "23"]]})")))
            << server.lastError();
        ASSERT_TRUE(device->Init());
        // A live token of ann's, as the login screen would take it from the redirect.
        AuthorizeAnswer authorize(device->Glue());
        // The redirect address is itself a value inside form text, so it goes through VKEncoded;
        // its own separators would otherwise be read as part of the form. The call returns 1 when
        // the request was taken, and the answer comes later, during updates.
        ASSERT_EQ(authorize.SendRequest(
                      FUNCTION_VK_LOGIN, &authorize, device->Glue().ApiUrl() + "/oauth/authorize",
                      std::string("client_id=") + kVkAppId + "&response_type=token&redirect_uri=" +
                          VKEncoded(device->Glue().Login()->RedirectUrl())),
                  1);
        ASSERT_TRUE(device->UpdateUntil([&authorize] { return !authorize.answer.empty(); }));
        token = FragmentValue(authorize.answer, "access_token");
        ASSERT_FALSE(token.empty()) << "no token in the redirect";
        // These three values are what a finished login leaves behind. The expected fields of the
        // tests rest on them: `uid` and `owner_id` are ann's id, and `access_token` is this token.
        device->Glue().SetUserId(kAnn);
        device->Glue().SetAccessToken(token);
        device->Glue().SetLoggedIn(true);
    }
    // Runs after the tests of VkWallPhoto as well, since that fixture inherits it, so a new log
    // line that prints a request with its token fails whichever test caused it. It reads the log
    // before the base fixture is torn down.
    void TearDown() override {
        for (const std::string& line : log.Lines())
            EXPECT_EQ(line.find(token), std::string::npos) << "a log line holds the token: " << line;
        VkNetworkTest::TearDown();
    }
    // The check is an EXPECT because gtest's ASSERT macros only work in functions that return
    // void. A text that does not parse therefore marks the test as failed, prints the text, and
    // still returns a value.
    static Json::Value Parsed(const std::string& text) {
        Json::Value value;
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, nullptr)) << text;
        return value;
    }
    // Runs one friends request to its end and returns its final state. The number picks the road:
    // 0 for friends who use the application, 1 for those who do not, 2 for all of them. The second
    // parameter is an empty array of strings, and the count written first has to match the two
    // parameters that follow.
    SNSRequestState Friends(int friendsType) {
        return device->Run(SNS_REQUEST_TYPE_FRIENDS, &SNSWrapperBase::getFriends,
                           [friendsType](SNSRequestState& request) {
                               request.writeParamCount(2);
                               request.writeIntParam(friendsType);
                               request.writeStringArrayParam({});
                           });
    }
    SNSRequestState FriendsData() {
        return device->Run(SNS_REQUEST_TYPE_FRIENDS_DATA, &SNSWrapperBase::getFriendsData);
    }

    std::string token;
};

// The not-playing road needs two calls: it saves the ids of friends.get, then takes out those of
// friends.getAppUsers. Here 12, 23 and 123 are saved and 23 is taken out, which leaves 12 and 123.
// The order of the paths is checked too, because the second call works on what the first one
// saved.
TEST_F(VkFriends, EachRoadEndsWithItsIdsAfterItsCalls) {
    struct Case {
        int friendsType;
        std::vector<std::string> ids;
        std::vector<std::string> paths;
    };
    const std::string get = "/vk/method/friends.get";
    const std::string appUsers = "/vk/method/friends.getAppUsers";
    const Case cases[] = {
        {0, {"23"}, {appUsers}},
        // 123 holds 23 and is still not playing.
        {1, {"12", "123"}, {get, appUsers}},
        {2, {"12", "23", "123"}, {get}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.friendsType);
        // Taken before the request, so that Sent(since) holds only the calls of this row and not
        // those of the rows before it.
        const uint64_t since = server.lastSeq();
        const SNSRequestState done = Friends(c.friendsType);
        EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS) << done.m_resultString;
        EXPECT_EQ(done.m_responseType, SNS_RESPONSE_LIST);
        EXPECT_EQ(done.m_resultList, c.ids);
        const std::vector<VkSent> sent = Sent(since);
        // Fatal on purpose: the loop below indexes c.paths by the position in `sent`, so the two
        // sizes have to agree first.
        ASSERT_EQ(sent.size(), c.paths.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].path, c.paths[i]);
            EXPECT_TRUE(sent[i].tls);
            // Only friends.get names the user; friends.getAppUsers carries nothing but the token.
            // The fields are compared in order, so the token must also come last.
            const Fields expected = sent[i].path == get ? Fields{{"uid", kAnn}, {"access_token", token}}
                                                        : Fields{{"access_token", token}};
            EXPECT_EQ(sent[i].fields, expected);
        }
    }
}

TEST_F(VkFriends, FriendsDataHoldsOneRecordPerFriend) {
    const uint64_t since = server.lastSeq();
    const SNSRequestState done = FriendsData();
    EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS) << done.m_resultString;
    // Fatal because `at` throws for an id that is not in the map, and a wrong count makes that
    // likely.
    ASSERT_EQ(done.m_userData.size(), 3u);
    EXPECT_EQ(done.m_userData.at("123").fields().at("name"), "Eve Stone");
    EXPECT_EQ(done.m_userData.at("23").fields().at("name"), "Dee Park");
    // 12 is not among the accounts seeded in SetUp, so its gender comes from what the server
    // already holds.
    EXPECT_EQ(done.m_userData.at("12").fields().at("gender"), "male");
    const std::vector<VkSent> sent = Sent(since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/vk/method/friends.get");
    // One friends.get with the list of wanted fields brings the whole data; there is no further
    // call per friend.
    EXPECT_EQ(sent[0].fields,
              (Fields{{"uid", kAnn}, {"fields", VKUserFriend::kDataFields}, {"access_token", token}}));
}

// Each row scripts the answer of one method and leaves the others to the server. On the
// not-playing road `path` therefore decides which of the two calls goes wrong, and the first three
// rows of that road with an error show that a failure of either one ends the request.
TEST_F(VkFriends, EveryFailedOrOddAnswerEndsTheRequestAsItsRowSays) {
    const std::string get = "/vk/method/friends.get";
    const std::string appUsers = "/vk/method/friends.getAppUsers";
    const std::string reason = "VKOVSocialLib::OnRequestFailure\n Reason:";
    const std::string error = R"({"error":{"error_code":15,"error_msg":"Access denied"}})";
    struct Case {
        const char* name;
        int friendsType;  // -1: friends data
        std::string path;
        int status;
        std::string body;
        int state;
        std::string text;
        std::vector<std::string> ids;
    };
    // An error member puts the whole body into the text, while a 500 puts in only the status, so
    // "boom" does not appear. A response that is an object is an error, but an array of objects is
    // a success without ids. With no application users nothing is taken out, and the not-playing
    // road ends with 12, 23 and 123.
    const Case cases[] = {
        {"an error member", 2, get, 200, error, SNS_REQUEST_STATE_ERROR, reason + error, {}},
        {"a 500", 0, appUsers, 500, "boom", SNS_REQUEST_STATE_ERROR, reason + "500", {}},
        {"an error on the second call of the not-playing road",
         1,
         appUsers,
         200,
         error,
         SNS_REQUEST_STATE_ERROR,
         reason + error,
         {}},
        {"a 500 on the first call of the not-playing road",
         1,
         get,
         500,
         "",
         SNS_REQUEST_STATE_ERROR,
         reason + "500",
         {}},
        {"a 500 to friends data", -1, get, 500, "", SNS_REQUEST_STATE_ERROR, reason + "500", {}},
        {"not JSON on the not-playing road",
         1,
         get,
         200,
         "<html>",
         SNS_REQUEST_STATE_ERROR,
         "VKUserFriend::SaveFriendsList : Error parsing JSON",
         {}},
        {"a response object",
         2,
         get,
         200,
         R"({"response":{"count":1}})",
         SNS_REQUEST_STATE_ERROR,
         "VKUser::ProcessNameFromJSON -> Error parsing JSON",
         {}},
        {"objects instead of ids",
         2,
         get,
         200,
         R"({"response":[{"uid":12}]})",
         SNS_REQUEST_STATE_SUCCESS,
         "",
         {}},
        {"no application users: every saved id",
         1,
         appUsers,
         200,
         R"({"response":[]})",
         SNS_REQUEST_STATE_SUCCESS,
         "",
         {"12", "23", "123"}},
        {"friends data without a response",
         -1,
         get,
         200,
         R"({"count":2})",
         SNS_REQUEST_STATE_ERROR,
         "VKUserFriend::ProcessFriendsData -> Error parsing JSON",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Script(c.status, c.body, false, c.path));
        const SNSRequestState done = c.friendsType < 0 ? FriendsData() : Friends(c.friendsType);
        EXPECT_EQ(done.m_state, c.state);
        EXPECT_EQ(done.m_resultString, c.text);
        // Ids are compared for successful rows only; for a failed request the rows promise nothing
        // about the list.
        if (c.state == SNS_REQUEST_STATE_SUCCESS) {
            EXPECT_EQ(done.m_resultList, c.ids);
        }
        // The request can be over while the manager still has work, so the row waits for it to go
        // idle. The script is cleared only after that, and before the next row, which would
        // otherwise meet this row's answer.
        EXPECT_TRUE(device->UpdateUntil([this] { return !device->manager->IsBusy(); }));
        ASSERT_TRUE(server.clearScripts());
    }
}

// Of the numbers 0, -1 and 7, the first and last arrive as `count` and `lid`, and the one between
// them is not sent. Zero is a real value here: it asks for no friends, and the list comes back
// empty. The empty text before "nom" is left out in the same way.
TEST_F(VkFriends, OnlyMinusOneLeavesANumberOut) {
    // The component is called directly below, with arguments the friends roads of this fixture do
    // not offer. Its answer still has to end some request, so one that does nothing is pushed, and
    // the update makes it the active one.
    device->Push(SNS_REQUEST_TYPE_FRIENDS, &SNSWrapperBase::noOperation);
    device->social->update();
    const uint64_t since = server.lastSeq();
    ASSERT_EQ(device->Glue().UserFriend()->sendGetUserFriends(FUNCTION_VK_GET_USER_FRIENDS, false, kCy, "",
                                                              "nom", 0, -1, 7, "hints"),
              1);
    // Waits for the pushed request, which the answer to the direct call brings to its end.
    const SNSRequestState done = device->Finish();
    EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS) << done.m_resultString;
    EXPECT_EQ(done.m_resultList, std::vector<std::string>()) << "count 0: no friend";
    const std::vector<VkSent> sent = Sent(since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].fields, (Fields{{"uid", kCy},
                                      {"name_case", "nom"},
                                      {"count", "0"},
                                      {"lid", "7"},
                                      {"order", "hints"},
                                      {"access_token", token}}));
}

// Three records come in and one is kept: the second one under 12 does not replace the first, and
// the one without a uid is skipped without failing the request.
TEST_F(VkFriends, TwoRecordsUnderOneIdKeepTheFirst) {
    ASSERT_TRUE(Script(200,
                       R"({"response":[{"uid":12,"first_name":"First"},{"uid":12,"first_name":"Second"},)"
                       R"({"first_name":"No uid"}]})",
                       false, "/vk/method/friends.get"));
    const SNSRequestState done = FriendsData();
    EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS) << done.m_resultString;
    ASSERT_EQ(done.m_userData.size(), 1u);
    EXPECT_EQ(done.m_userData.at("12").fields().at("name"), "First");
}

// The photo comes first in `attachments`, then a comma and the link; with neither, the field is
// not sent at all. `message` is sent even when it is empty. Texts such as "a=b&c" have to arrive
// as one value, which they do only if `&` and `=` are encoded on the way out.
TEST_F(VkFriends, AWallPostCarriesItsAttachmentsAndMessageAsOneValueEach) {
    const std::string post = "/vk/method/wall.post";
    struct Case {
        const char* name;
        std::string friendId;  // empty: the user's own wall
        std::string message, link, picture;
        Fields fields;  // after owner_id and access_token
        int state;
    };
    const Case cases[] = {
        {"photo and link",
         "",
         "Look & see",
         "https://l/1",
         "photo11_5",
         {{"attachments", "photo11_5,https://l/1"}, {"message", "Look & see"}},
         SNS_REQUEST_STATE_SUCCESS},
        {"link alone",
         "",
         "hi",
         "https://l/2",
         "",
         {{"attachments", "https://l/2"}, {"message", "hi"}},
         SNS_REQUEST_STATE_SUCCESS},
        {"photo alone",
         "23",
         "",
         "",
         "photo11_6",
         {{"attachments", "photo11_6"}, {"message", ""}},
         SNS_REQUEST_STATE_SUCCESS},
        {"neither, on a friend's wall",
         "23",
         "a=b&c",
         "",
         "",
         {{"message", "a=b&c"}},
         SNS_REQUEST_STATE_SUCCESS},
        {"not a friend's wall", "13", "x", "", "", {{"message", "x"}}, SNS_REQUEST_STATE_ERROR},
    };
    // Counts the rows the server accepted. Four of the five succeed, so the store must end with
    // four posts.
    int kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t since = server.lastSeq();
        // Chooses between two request types whose parameters differ: the friend's wall puts the id
        // of the friend first and has one more text at the end.
        const bool own = c.friendId.empty();
        const SNSRequestState done =
            own ? device->Run(SNS_REQUEST_TYPE_POST_TO_WALL_WITHOUT_DIALOG,
                              &SNSWrapperBase::postMessageToWallWithoutDialog,
                              [&c](SNSRequestState& request) {
                                  // The order is message, link, name, picture, description. The
                                  // name and the description are written because the request has
                                  // places for them, yet neither shows up among the expected
                                  // fields.
                                  request.writeParamCount(5);
                                  for (const std::string& text : {c.message, c.link, std::string("name"),
                                                                  c.picture, std::string("description")})
                                      request.writeStringParam(text);
                              })
                : device->Run(SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL_WITHOUTDIALOG,
                              &SNSWrapperBase::postMessageToFriendsWallWithoutDialog,
                              [&c](SNSRequestState& request) {
                                  // The same five texts stand between the friend's id and a
                                  // seventh one, which does not reach the server either.
                                  request.writeParamCount(7);
                                  for (const std::string& text :
                                       {c.friendId, c.message, c.link, std::string("name"), c.picture,
                                        std::string("description"), std::string("seventh")})
                                      request.writeStringParam(text);
                              });
        EXPECT_EQ(done.m_state, c.state) << done.m_resultString;
        const std::vector<VkSent> sent = Sent(since);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].path, post);
        // Unlike in the friends calls, the token is second here and the fields of the row follow
        // it, so the order in this list matters.
        Fields expected{{"owner_id", own ? std::string(kAnn) : c.friendId}, {"access_token", token}};
        expected.insert(expected.end(), c.fields.begin(), c.fields.end());
        EXPECT_EQ(sent[0].fields, expected);
        // A refused post adds nothing to the store, so its last entry would belong to an earlier
        // row and the checks below would compare the wrong post.
        if (c.state != SNS_REQUEST_STATE_SUCCESS) continue;
        ++kept;
        Json::Value store;
        ASSERT_TRUE(server.control("GET", "/simnet/vk/store", Json::Value(), &store));
        // The store holds the posts in the order they came, so the last one belongs to this row.
        // `account` is the writer and `target` the owner of the wall; they differ when ann writes
        // to 23.
        const Json::Value& last = store["posts"][store["posts"].size() - 1];
        EXPECT_EQ(last["account"].asString(), kAnn);
        EXPECT_EQ(last["target"].asString(), own ? std::string(kAnn) : c.friendId);
        EXPECT_EQ(last["kind"].asString(), "wall");
        EXPECT_EQ(last["fields"]["message"].asString(), c.message);
    }
    Json::Value store;
    ASSERT_TRUE(server.control("GET", "/simnet/vk/store", Json::Value(), &store));
    EXPECT_EQ(static_cast<int>(store["posts"].size()), kept) << "the refused post was not kept";
}

// Adds the photo upload to the logged-in fixture: a request that runs the whole road, and two
// views of what the server saw, the raw requests and the posts it kept by kind.
class VkWallPhoto : public VkFriends {
protected:
    // The request takes the address of the picture, not its bytes; the library downloads the
    // picture itself before it uploads it.
    SNSRequestState Upload(const std::string& picture) {
        return device->Run(SNS_REQUEST_TYPE_UPLOAD_PHOTO, &SNSWrapperBase::uploadPhoto,
                           [&picture](SNSRequestState& request) {
                               request.writeParamCount(2);
                               request.writeStringParam(picture);
                               request.writeStringParam(kAnn);
                           });
    }
    std::string PictureUrl() const { return server.servicesUrl() + "/vk/photos/11/50"; }
    // Returns the whole logged requests, since the upload checks need headers and parts. Searching
    // backwards from position 0 can only match at 0, so rfind tests for the prefix and drops
    // requests outside /vk/, such as the calls to /simnet/.
    std::vector<larkserver_test::LoggedRequest> Logged(uint64_t since) {
        std::vector<larkserver_test::LoggedRequest> vk;
        for (larkserver_test::LoggedRequest& logged : server.requests(since))
            if (logged.path.rfind("/vk/", 0) == 0) vk.push_back(std::move(logged));
        return vk;
    }
    // Starts from an empty array, so a kind with no posts gives a size of 0.
    Json::Value Posts(const std::string& kind) {
        Json::Value store, kept(Json::arrayValue);
        EXPECT_TRUE(server.control("GET", "/simnet/vk/store", Json::Value(), &store));
        for (const Json::Value& post : store["posts"])
            if (post["kind"].asString() == kind) kept.append(post);
        return kept;
    }
};

// Four requests in a fixed order: ask for the upload address, fetch the picture, post it as a
// form, save it. Each one needs something from those before it, and the last gives the id. The
// result text is "photo", the owner, an underscore and that id, the same form a wall post takes as
// its picture.
TEST_F(VkWallPhoto, TheRoadUploadsTheFormAndEndsWithTheSavedPhotosId) {
    const uint64_t since = server.lastSeq();
    const SNSRequestState done = Upload(PictureUrl());
    ASSERT_EQ(done.m_state, SNS_REQUEST_STATE_SUCCESS) << done.m_resultString;
    const Json::Value saved = Posts("wall_photo");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(done.m_resultString, "photo11_" + saved[0]["id"].asString());
    const Json::Value uploads = Posts("upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["fields"]["bytes"].asInt(), 8) << "the picture's bytes, whole";
    // The upload answers with a piece of JSON as text, for instance [{"upload":4}] for an upload
    // with id 4. The library has to hand that text back to photos.saveWallPhoto unchanged.
    const std::string photo = "[{\"upload\":" + uploads[0]["id"].asString() + "}]";
    EXPECT_EQ(saved[0]["fields"]["photo"].asString(), photo);

    const std::vector<larkserver_test::LoggedRequest> sent = Logged(since);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].path, "/vk/method/photos.getWallUploadServer");
    EXPECT_EQ(sent[0].queryFields, (Fields{{"access_token", token}}));
    EXPECT_EQ(sent[1].path, "/vk/photos/11/50");
    EXPECT_EQ(sent[2].method, "POST");
    EXPECT_EQ(sent[2].path, "/vk/upload/wall/11");
    EXPECT_TRUE(sent[2].tls);
    ASSERT_EQ(sent[2].parts.size(), 1u);
    EXPECT_EQ(sent[2].parts[0].name, "photo");
    EXPECT_EQ(sent[2].parts[0].filename, "photo.jpg");
    EXPECT_EQ(sent[2].parts[0].contentType, "image/jpg");
    // These eight characters are the whole picture, the same count the server noted as `bytes`.
    EXPECT_EQ(sent[2].parts[0].content, "JPEG ann");
    EXPECT_EQ(sent[2].header("Content-Transfer-Encoding"), "8bit");
    // Compared character by character, including the two spaces before `boundary`.
    EXPECT_EQ(sent[2].header("Content-Type"),
              std::string("multipart/form-data;  boundary=") + kVKPhotoBoundary);
    EXPECT_EQ(sent[3].path, "/vk/method/photos.saveWallPhoto");
    ASSERT_EQ(sent[3].queryFields.size(), 5u);
    EXPECT_EQ(sent[3].queryFields[0], (std::pair<std::string, std::string>("server", "101")));
    EXPECT_EQ(sent[3].queryFields[1], (std::pair<std::string, std::string>("photo", photo)));
    // Only the name is checked, as the server makes the value. A wrong one would not go unnoticed:
    // the server refuses a hash that does not belong to the photo, and the request above would not
    // have succeeded.
    EXPECT_EQ(sent[3].queryFields[2].first, "hash");
    EXPECT_EQ(sent[3].queryFields[3], (std::pair<std::string, std::string>("uid", kAnn)));
    EXPECT_EQ(sent[3].queryFields[4], (std::pair<std::string, std::string>("access_token", token)));
}

// A failure at one step has to stop the road there. `saved` tells whether the last call went out:
// it stays false for the rows that fail at the upload address or on reading the upload's answer.
TEST_F(VkWallPhoto, EachFailedStepEndsTheRequestWithItsText) {
    const std::string uploadServer = "/vk/method/photos.getWallUploadServer";
    // The upload address ends in the user's id, so the script matches it with a star.
    const std::string upload = "/vk/upload/wall/*";
    const std::string save = "/vk/method/photos.saveWallPhoto";
    const std::string reason = "VKOVSocialLib::OnRequestFailure\n Reason:";
    const std::string error = R"({"error":{"error_code":5,"error_msg":"no"}})";
    struct Case {
        const char* name;
        std::string path;  // the step scripted
        int status;
        std::string body;
        std::string text;
        bool saved;  // photos.saveWallPhoto was sent
    };
    // The types are strict in both directions: `server` must be a number, so "101" is refused,
    // while the saved photo's `id` must be a text, so 7 is refused. An upload answered with a 500
    // is reported as unreadable JSON, not by its status. The row with the wrong hash passes the
    // library's own checks, and the refusal comes from the server at the save step.
    const Case cases[] = {
        {"an error member for the upload address", uploadServer, 200, error, reason + error, false},
        {"no upload address", uploadServer, 200, R"({"response":{"mid":11}})",
         "VKUser::ProcessUploadServerFromJSON -> Error parsing upload_url field from JSON", false},
        {"a response that is no object", uploadServer, 200, R"({"response":[1]})",
         "VKUser::ProcessUploadServerFromJSON -> Error parsing JSON", false},
        {"an upload with no answer", upload, 500, "", "VKUser::ProcessAvatarUrlFromJSON : Error parsing JSON",
         false},
        {"a server that is a text", upload, 200, R"({"server":"101","photo":"p","hash":"h"})",
         "VKUser::ProcessPostPhotoToServerJSON : Error No \"server\" param", false},
        {"no hash", upload, 200, R"({"server":101,"photo":"p"})",
         "VKUser::ProcessPostPhotoToServerJSON : Error No \"hash\" param", false},
        {"an empty hash", upload, 200, R"({"server":101,"photo":"p","hash":""})",
         "VKUser::ProcessPostPhotoToServerJSON : Error empty \"photo\" or \"hash\" param", false},
        {"an empty photo", upload, 200, R"({"server":101,"photo":"","hash":"h"})",
         "VKUser::ProcessPostPhotoToServerJSON : Error empty \"photo\" or \"hash\" param", false},
        {"a hash not of the photo", upload, 200, R"({"server":101,"photo":"[{\"upload\":1}]","hash":"00"})",
         reason + R"({"error":{"error_code":121,"error_msg":"Invalid hash"}})", true},
        {"a saved photo whose id is a number", save, 200, R"({"response":[{"id":7}]})",
         "VKUser::ProcessSaveWallPhotoJSON : Error No \"id\" param inside array", true},
        {"no saved photo", save, 200, R"({"response":[]})",
         "VKUser::ProcessSaveWallPhotoJSON : Error array member does not contain an object", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Script(c.status, c.body, false, c.path));
        const uint64_t since = server.lastSeq();
        const SNSRequestState done = Upload(PictureUrl());
        EXPECT_EQ(done.m_state, SNS_REQUEST_STATE_ERROR);
        EXPECT_EQ(done.m_resultString, c.text);
        bool saved = false;
        for (const larkserver_test::LoggedRequest& logged : Logged(since))
            saved = saved || logged.path == save;
        EXPECT_EQ(saved, c.saved);
        EXPECT_TRUE(device->UpdateUntil([this] { return !device->manager->IsBusy(); }));
        ASSERT_TRUE(server.clearScripts());
    }
    // Whatever step a row broke, no photo was kept: the save was not reached, was refused, or was
    // answered by a script.
    EXPECT_EQ(Posts("wall_photo").size(), 0u);
}

// Checks both ends of the form: the exact bytes VKPhotoFormBody makes, and that the server refuses
// forms that differ from them, so a passing upload elsewhere in these tests means a well-formed
// one.
TEST_F(VkWallPhoto, TheUploadAddressTakesOnlyAWholeOnePhotoForm) {
    const std::string boundary = kVKPhotoBoundary;
    const std::string head = "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"photo\"; "
                             "filename=\"photo.jpg\"\r\nContent-Type: image/jpg\r\n\r\n";
    const std::string good = VKPhotoFormBody("abc");
    // Pins the layout first, because the broken forms below are built from `head` and `good`.
    EXPECT_EQ(good, head + "abc\r\n--" + boundary + "--\r\n");
    struct Case {
        const char* name;
        std::string body;
        int status;
    };
    // The cut form keeps `head` and "ab", so the picture and the closing delimiter are both
    // incomplete. For the second part, substr skips the two dashes, the boundary and the line end,
    // boundary.size() + 4 characters, because the delimiter has just been written by hand; what
    // remains is the part's headers.
    const Case cases[] = {
        {"the whole form", good, 200},
        {"no closing delimiter", head + "abc\r\n--" + boundary + "\r\n", 400},
        {"cut inside the picture", good.substr(0, head.size() + 2), 400},
        {"no picture", head + "\r\n--" + boundary + "--\r\n", 400},
        {"another part name",
         "--" + boundary +
             "\r\nContent-Disposition: form-data; name=\"file\"; "
             "filename=\"photo.jpg\"\r\n\r\nabc\r\n--" +
             boundary + "--\r\n",
         400},
        {"a second part",
         head + "abc\r\n--" + boundary + "\r\n" + head.substr(boundary.size() + 4) + "d\r\n--" + boundary +
             "--\r\n",
         400},
    };
    // The test server's address uses TLS, so the download code needs the server's own CA file to
    // accept its certificate.
    DownloadLimits limits;
    limits.caFile = server.caFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        std::string answer;
        // True means that an HTTP answer came, even a 400; whether the form was accepted is told
        // by `status` alone.
        ASSERT_TRUE(postToUrl(server.servicesUrl() + "/vk/upload/wall/11", c.body,
                              {{"Content-Type", "multipart/form-data;  boundary=" + boundary}}, limits,
                              status, answer));
        EXPECT_EQ(status, c.status) << answer;
    }
    // Of the six forms only the whole one was kept.
    EXPECT_EQ(Posts("upload").size(), 1u);
    int status = 0;
    std::string answer;
    // An address that is not HTTP fails the call itself, and the status still reads 0.
    EXPECT_FALSE(postToUrl("ftp://127.0.0.1/x", good, {}, limits, status, answer));
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace sociallib_test
