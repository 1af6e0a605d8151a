// The VK user component's answer parsers and the glue's endings, on a device
// without a server: each parser's results and error texts, its guard (an
// answer of another kind is left unread), VK's error test, the token mask of
// the login failures, and which requests the glue's endings touch.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/adapters/vk/VKLogin.h"
#include "lib/ovsociallib/src/adapters/vk/VKUser.h"
#include "lib/ovsociallib/src/adapters/vk/VKWebComponent.h"
#include "lib/ovsociallib/src/tests/VkTestSupport.h"

namespace sociallib_test {
namespace {

using namespace sociallib;

// Fixture for calling the parsers and the glue's endings directly, with empty server addresses.
// The parsers take only the answer text and write into the social library's active request, so a
// test queues one with Active, calls the parser, checks the request and then calls Clear before
// the next case.
class VkOffline : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda stands in for the picture download. It notes the address before deciding, so
        // a failed download is still recorded in `downloaded`. The "missing" address leaves the
        // stream at 0 bytes, and the others give the 3 bytes "PIC".
        made = std::make_unique<VkDevice>("", "", VkConfig(kVkAppId),
                                          [this](CDynamicMemoryStream& stream, const std::string& url) {
                                              downloaded.push_back(url);
                                              if (url != "https://pictures.example/missing")
                                                  stream.write("PIC", 3);
                                          });
        // User() dereferences the component this call makes. On a device that skips it, the glue
        // reports "m_pVKUser NULL", as the components test further down shows.
        made->Glue().CreateComponents();
    }
    // A processing request of `type`, the active one unless another is queued before it.
    SNSRequestState& Active(int type, int network = CLIENT_SNS_VK) {
        // The request starts out as processing with noOperation as its work, so nothing is sent
        // and only the code under test can change its state.
        auto request = std::make_unique<SNSRequestState>(network, &SNSWrapperBase::noOperation, type,
                                                         SNS_RESPONSE_NONE, SNS_REQUEST_STATE_PROCESSING);
        // Taken before the move, because `request` is null afterwards. The reference is good until
        // Clear removes the request from the queue, so checks on it must come before Clear.
        SNSRequestState& held = *request;
        made->social->pushRequest(std::move(request));
        return held;
    }
    // Empties the queue whatever state a test left behind. A request still processing would not
    // count as done and the loop would not end, so each one is first set to the error state and
    // then removed.
    void Clear() {
        while (made->social->queueSize() > 0) {
            made->social->getCurrentActiveRequestState()->m_state = SNS_REQUEST_STATE_ERROR;
            made->social->removeCurrentRequestIfDone();
        }
    }
    VKUser& User() { return *made->Glue().User(); }
    // Each answer fails a fresh request of `type` with its text.
    void ExpectFailures(int type, void (VKUser::*parse)(const std::string&),
                        const std::map<std::string, std::string>& answers) {
        // Being a map, the answers run in key order rather than in the order written, and each
        // text can appear once. That does no harm here, because no answer depends on the one
        // before it.
        for (const auto& [answer, text] : answers) {
            SCOPED_TRACE(answer);
            SNSRequestState& failed = Active(type);
            (User().*parse)(answer);
            EXPECT_EQ(failed.m_state, SNS_REQUEST_STATE_ERROR);
            EXPECT_EQ(failed.m_resultString, text);
            Clear();
        }
    }

    // Declared before the device, so it is constructed first and destroyed last. It is therefore
    // there for lines logged while the device is set up and taken down.
    VkLog log;
    std::unique_ptr<VkDevice> made;
    std::vector<std::string> downloaded;
};

TEST_F(VkOffline, TheNameParserTakesTheFirstProfile) {
    struct Case {
        std::string answer;
        int state;
        std::string text;
    };
    // The name is the first name, a space and the last name, with a missing part left empty: no
    // first name gives " Lee", and the entry 7, which is no object, gives " ". An empty list is a
    // success with an empty name. The failure texts are compared exactly, down to the method name
    // and the "->" or ":" in them.
    const Case cases[] = {
        {R"({"response":[{"uid":11,"first_name":"Ann","last_name":"Lee"},{"first_name":"Other"}]})",
         SNS_REQUEST_STATE_SUCCESS, "Ann Lee"},
        {R"({"response":[{"uid":11,"last_name":"Lee"}]})", SNS_REQUEST_STATE_SUCCESS, " Lee"},
        {R"({"response":[]})", SNS_REQUEST_STATE_SUCCESS, ""},
        {R"({"response":[7]})", SNS_REQUEST_STATE_SUCCESS, " "},
        {R"({"response":{"uid":11}})", SNS_REQUEST_STATE_ERROR,
         "VKUser::ProcessNameFromJSON -> Error parsing JSON"},
        {R"({"error":{"error_code":5}})", SNS_REQUEST_STATE_ERROR,
         "VKUser::ProcessAvatarUrlFromJSON : Error parsing JSON"},
        {R"({"response":[)", SNS_REQUEST_STATE_ERROR, "VKUser::ProcessNameFromJSON : Error parsing JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        SNSRequestState& request = Active(SNS_REQUEST_TYPE_NAME);
        User().ProcessNameFromJSON(c.answer);
        EXPECT_EQ(request.m_state, c.state);
        EXPECT_EQ(request.m_resultString, c.text);
        // Checked for failures too: Active starts with SNS_RESPONSE_NONE, so the parser has to set
        // the type whichever way the answer turns out.
        EXPECT_EQ(request.m_responseType, SNS_RESPONSE_STRING);
        Clear();
    }
}

TEST_F(VkOffline, TheUserNamesParserSkipsProfilesWithoutAnIntegerUidAndKeepsTheFirstOfAUid) {
    SNSRequestState& request = Active(SNS_REQUEST_TYPE_USER_NAMES);
    // An entry from before the call, which a good answer must replace rather than add to.
    request.m_userNames = {{"stale", "x"}};
    // Uid 11 comes twice and "Ann Lee" stays. The text uid "12", the profile without a uid and the
    // bare 4 are skipped. 12345678901234567 lies above 2^53, so passing it through a double would
    // turn its last digit into 8; the key expected below has the exact digits.
    User().ProcessUserNamesFromJSON(R"({"response":[
        {"uid":11,"first_name":"Ann","last_name":"Lee"}, {"first_name":"NoUid"}, {"uid":11,"first_name":"Again"},
        {"uid":"12","first_name":"TextUid"}, {"uid":12345678901234567,"first_name":"Long"},
        {"uid":13,"last_name":"Cy"}, 4]})");
    EXPECT_EQ(request.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(request.m_userNames, (std::map<std::string, std::string>{
                                       {"11", "Ann Lee"}, {"12345678901234567", "Long"}, {"13", " Cy"}}));
    Clear();
    for (const char* answer : {R"({"response":{}})", R"({"error":{}})", "not json"}) {
        SCOPED_TRACE(answer);
        SNSRequestState& failed = Active(SNS_REQUEST_TYPE_USER_NAMES);
        failed.m_userNames = {{"stale", "x"}};
        User().ProcessUserNamesFromJSON(answer);
        EXPECT_EQ(failed.m_state, SNS_REQUEST_STATE_ERROR);
        EXPECT_EQ(failed.m_resultString, "VKUser::ProcessUserNamesFromJSON : Error parsing JSON");
        // The expected value differs by row. {"response":{}} has the member, so the old names are
        // dropped before its wrong kind is noticed. The other two fail earlier and keep the
        // "stale" entry.
        EXPECT_EQ(failed.m_userNames.empty(), std::string(answer) == R"({"response":{}})")
            << "emptied only once the answer was read";
        Clear();
    }
}

TEST_F(VkOffline, TheUserDataParserConvertsEachProfile) {
    SNSRequestState& request = Active(SNS_REQUEST_TYPE_USER_DATA);
    // Unlike the names map, the user data map keeps what it held. Entry 99 plus the new 11, 12 and
    // 13 make the 4 expected below.
    request.m_userData.emplace("99", SNSUserData(SNSUserData::Fields{{"id", "99"}}));
    // A sex of 0 becomes "male" and 1 becomes "female", while the text "1" gives no gender at all.
    // "photo" wins over "photo_big", which serves only uid 12, where "photo" is absent. The second
    // profile with uid 11 does not overwrite the first.
    User().ProcessUserDataFromJSON(R"({"response":[
        {"uid":11,"first_name":"Ann","last_name":"Lee","sex":0,"photo":"https://p/s","photo_big":"https://p/b"},
        {"uid":12,"last_name":"Only","sex":"1","photo_big":"https://p/b12"},
        {"uid":13,"sex":1}, {"uid":11,"first_name":"Twice"}, {"first_name":"NoUid"}]})");
    EXPECT_EQ(request.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(request.m_responseType, SNS_RESPONSE_USER_DATA);
    ASSERT_EQ(request.m_userData.size(), 4u) << "the earlier entry stays";
    EXPECT_EQ(request.m_userData.at("11").fields(),
              (SNSUserData::Fields{
                  {"id", "11"}, {"name", "Ann Lee"}, {"gender", "male"}, {"picture", "https://p/s"}}));
    // A name with one part has no extra space here, unlike the " Cy" of the user names parser. Uid
    // 13 has neither part and so gets no name field.
    EXPECT_EQ(request.m_userData.at("12").fields(),
              (SNSUserData::Fields{{"id", "12"}, {"name", "Only"}, {"picture", "https://p/b12"}}));
    EXPECT_EQ(request.m_userData.at("13").fields(),
              (SNSUserData::Fields{{"id", "13"}, {"gender", "female"}}));
    // The picture address is kept as a field, but the bytes are fetched only when the request's
    // m_flag asks for them, and this test leaves it unset.
    EXPECT_FALSE(request.m_userData.at("11").hasData());
    EXPECT_TRUE(downloaded.empty()) << "no pictures asked";
    // One line for the one profile without a uid. It is skipped and logged, and the request still
    // succeeds.
    EXPECT_EQ(log.Count("VKUser::ProcessUserDataFromJSON -> Error parsing JSON no \"uid\" member"), 1);
    Clear();
    ExpectFailures(SNS_REQUEST_TYPE_USER_DATA, &VKUser::ProcessUserDataFromJSON,
                   {{R"({"response":"x"})", "VKUser::ProcessNameFromJSON -> Error parsing JSON"},
                    {R"({"error":{}})", "VKUser::ProcessUserDataFromJSON : Error parsing JSON"},
                    {"[[[", "VKUser::ProcessUserDataFromJSON : Error parsing JSON"}});
}

TEST_F(VkOffline, TheAvatarParserDownloadsThePictureOfTheSizeAsked) {
    SNSRequestState& request = Active(SNS_REQUEST_TYPE_AVATAR);
    // For an avatar request m_resultInt carries the wanted size in. The answer offers medium and
    // big, and only the medium address may be downloaded.
    request.m_resultInt = SNS_AVATAR_MEDIUM;
    User().ProcessAvatarUrlFromJSON(
        R"({"response":[{"uid":11,"photo_medium":"https://p/m","photo_big":"https://p/b"}]})");
    EXPECT_EQ(request.m_state, SNS_REQUEST_STATE_SUCCESS);
    EXPECT_EQ(request.m_resultData.getSize(), 3u);
    EXPECT_EQ(downloaded, (std::vector<std::string>{"https://p/m"}));
    Clear();
    // The size keeps its default here, which the "photo" field satisfies. The download then writes
    // nothing, and the request still ends as a success with empty data.
    SNSRequestState& missing = Active(SNS_REQUEST_TYPE_AVATAR);
    User().ProcessAvatarUrlFromJSON(
        R"({"response":[{"uid":11,"photo":"https://pictures.example/missing"}]})");
    EXPECT_EQ(missing.m_state, SNS_REQUEST_STATE_SUCCESS) << "a picture that cannot be had is empty";
    EXPECT_EQ(missing.m_resultData.getSize(), 0u);
    Clear();
    ExpectFailures(SNS_REQUEST_TYPE_AVATAR, &VKUser::ProcessAvatarUrlFromJSON,
                   {{R"({"response":{}})", "VKUser::ProcessAvatarUrlFromJSON -> Error parsing JSON"},
                    {R"({"error":"x"})", "VKUser::ProcessAvatarUrlFromJSON : Error parsing JSON"},
                    {"", "VKUser::ProcessAvatarUrlFromJSON : Error parsing JSON"}});
}

TEST_F(VkOffline, AParserLeavesAnAnswerOfAnotherKindUnread) {
    const std::string names = R"({"response":[{"uid":11,"first_name":"Ann"}]})";
    SNSRequestState& facebook = Active(SNS_REQUEST_TYPE_NAME, CLIENT_SNS_FACEBOOK);
    User().ProcessNameFromJSON(names);
    EXPECT_EQ(facebook.m_state, SNS_REQUEST_STATE_PROCESSING) << "another network's request";
    // The Facebook request has to go first. Left at the front, it would stay the active one and
    // the checks below would only repeat the network guard instead of testing the request type.
    Clear();
    SNSRequestState& userNames = Active(SNS_REQUEST_TYPE_USER_NAMES);
    // Three parsers are tried on one VK request of a fourth type. Each must return before touching
    // the state, the text or the user data, even though the answer itself is well formed.
    User().ProcessNameFromJSON(names);
    User().ProcessAvatarUrlFromJSON(names);
    User().ProcessUserDataFromJSON(names);
    EXPECT_EQ(userNames.m_state, SNS_REQUEST_STATE_PROCESSING);
    EXPECT_TRUE(userNames.m_userData.empty());
    EXPECT_EQ(userNames.m_resultString, "");
}

TEST_F(VkOffline, TheGlueEndsOnlyTheVkRequestItsAnswerBelongsTo) {
    struct Case {
        int functionId;
        int type;
        int state;
    };
    // Each row pairs the function id of an answer with the type of the active request. A login
    // answer leaves a logout request alone, and the wall post id does not end a name request.
    // FUNCTION_VK_GET_NAME leaves even its own request processing, since ProcessNameFromJSON is
    // what ends that one.
    const Case cases[] = {
        {FUNCTION_VK_LOGIN, SNS_REQUEST_TYPE_LOGOUT, SNS_REQUEST_STATE_PROCESSING},
        {FUNCTION_VK_LOGOUT, SNS_REQUEST_TYPE_LOGOUT, SNS_REQUEST_STATE_SUCCESS},
        {FUNCTION_VK_LOGIN, SNS_REQUEST_TYPE_LOGIN, SNS_REQUEST_STATE_SUCCESS},
        {FUNCTION_VK_GET_USER_FRIENDS, SNS_REQUEST_TYPE_FRIENDS, SNS_REQUEST_STATE_SUCCESS},
        {FUNCTION_VK_POST_TO_WALL, SNS_REQUEST_TYPE_POST_TO_WALL, SNS_REQUEST_STATE_SUCCESS},
        {FUNCTION_VK_POST_TO_WALL_WITHOUT_PHOTO, SNS_REQUEST_TYPE_POST_TO_FRIENDS_WALL_WITHOUTDIALOG,
         SNS_REQUEST_STATE_SUCCESS},
        {FUNCTION_VK_POST_TO_WALL_WITHOUT_PHOTO, SNS_REQUEST_TYPE_NAME, SNS_REQUEST_STATE_PROCESSING},
        {FUNCTION_VK_GET_NAME, SNS_REQUEST_TYPE_NAME, SNS_REQUEST_STATE_PROCESSING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.functionId) + " " + RequestTypeDisplayText(c.type));
        SNSRequestState& request = Active(c.type);
        made->Glue().OnRequestSuccess(c.functionId, nullptr, 0);
        EXPECT_EQ(request.m_state, c.state);
        Clear();
    }
    // The eight calls of the loop log this text once in total. The spelling and the trailing space
    // are part of what is matched.
    EXPECT_EQ(log.Count("VVKOVSocialLib::OnRequestSuccess "), 1);

    SNSRequestState& timedOut = Active(SNS_REQUEST_TYPE_NAME);
    // The same request serves both ids and the real time-out that follows, which shows that the
    // ids made the difference and not the request.
    for (const int id : {16, 115}) made->Glue().OnRequestTimeout(id);
    EXPECT_EQ(timedOut.m_state, SNS_REQUEST_STATE_PROCESSING) << "16 and 115 are not timed out here";
    made->Glue().OnRequestTimeout(FUNCTION_VK_GET_NAME);
    EXPECT_EQ(timedOut.m_resultString, "VKOVSocialLib::OnRequestTimeout\n");
    EXPECT_EQ(timedOut.m_state, SNS_REQUEST_STATE_ERROR);
    Clear();

    SNSRequestState& failed = Active(SNS_REQUEST_TYPE_USER_DATA);
    // Set beforehand so the check can tell a type that was kept from one the failure reset. Active
    // alone would leave SNS_RESPONSE_NONE.
    failed.m_responseType = SNS_RESPONSE_USER_DATA;
    made->Glue().OnRequestFailure(7, "x");
    EXPECT_EQ(failed.m_resultString, "VKOVSocialLib::OnRequestFailure\n Reason:x");
    EXPECT_EQ(failed.m_responseType, SNS_RESPONSE_USER_DATA) << "the response type stays";
    Clear();

    SNSRequestState& other = Active(SNS_REQUEST_TYPE_NAME, CLIENT_SNS_FACEBOOK);
    made->Glue().OnNetworkError();
    made->Glue().OnRequestFailure(-1, "x");
    made->Glue().OnRequestTimeout(FUNCTION_VK_GET_NAME);
    EXPECT_EQ(other.m_state, SNS_REQUEST_STATE_PROCESSING) << "another network's request is left alone";
    Clear();
    // The queue is empty now, so this call has no active request to fail and must cope with that.
    // The two log lines counted come from here and from the call made with the Facebook request
    // queued.
    made->Glue().OnNetworkError();
    EXPECT_EQ(log.Count("VKOVSocialLib::OnNetworkError"), 2) << "logged with or without a request";
}

TEST_F(VkOffline, WithoutItsComponentsTheGlueFailsAfterItsLogLine) {
    // A second device on which CreateComponents is not called, so the glue has neither a user nor
    // a login component. The fixture's own device stays idle.
    VkDevice bare("", "", VkConfig(kVkAppId));
    SNSRequestState& name = *[&] {
        auto request = std::make_unique<SNSRequestState>(CLIENT_SNS_VK, &SNSWrapperBase::noOperation,
                                                         SNS_REQUEST_TYPE_NAME, SNS_RESPONSE_NONE,
                                                         SNS_REQUEST_STATE_PROCESSING);
        // The plain pointer is taken before ownership moves to the queue. It stays usable through
        // the test, because the failed request is not removed.
        SNSRequestState* held = request.get();
        bare.social->pushRequest(std::move(request));
        return held;
    }();
    // The return value is 0 although the request fails. The failure is seen only in the request's
    // state and text.
    EXPECT_EQ(bare.Glue().HandleEventGetName(FUNCTION_VK_GET_NAME, kAnn), 0);
    EXPECT_EQ(name.m_resultString, "VKOVSocialLib::OnRequestFailure\n Reason:m_pVKUser NULL");
    const std::vector<std::string> lines = log.Lines();
    // Both start at lines.size(), meaning not found. The two checks after the loop together prove
    // that both lines exist: failure is below the size, and handle is below failure.
    std::size_t handle = lines.size(), failure = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("VKOVSocialLib::HandleEventGetName") != std::string::npos) handle = i;
        if (lines[i].find("OnRequestFailure func_in: -1, error_if: m_pVKUser NULL") != std::string::npos)
            failure = i;
    }
    EXPECT_LT(handle, failure) << "the operation's line comes before its work";
    EXPECT_LT(failure, lines.size());
    EXPECT_EQ(bare.Glue().HandleEventLogout(), 0);
    // The same request is still the active one although it has already failed, so the second
    // failure replaces its text.
    EXPECT_EQ(name.m_resultString, "VKOVSocialLib::OnRequestFailure\n Reason:m_pVKLogin NULL");
}

TEST(VkAnswers, AnErrorIsARootObjectWithAnErrorMemberAndTokensAreMasked) {
    // The member's presence decides and not its value, so null counts as an error too. An array
    // root, the word inside a value and bare text do not count. The 100000 open brackets check
    // that very deep nesting ends in a plain "no" rather than exhausting the stack.
    const std::map<std::string, bool> errors = {
        {R"({"error":{"error_code":5}})", true},
        {R"({"error":null})", true},
        {R"([{"error":1}])", false},
        {R"({"response":[{"first_name":"error"}]})", false},
        {"error", false},
        {std::string(100000, '['), false},
        {"", false},
    };
    // The trace is cut to 40 characters because one key is 100000 characters long.
    for (const auto& [answer, error] : errors)
        EXPECT_EQ(IsVKErrorAnswer(answer), error) << answer.substr(0, 40);
    // A value runs up to the next "&" or the end of the text. Each occurrence is masked, also one
    // that sits inside another parameter's value, as in "x=access_token=cd".
    EXPECT_EQ(WithoutTokenValues("https://h/blank.html#access_token=ab12&expires_in=1&x=access_token=cd"),
              "https://h/blank.html#access_token=***&expires_in=1&x=access_token=***");
    EXPECT_EQ(WithoutTokenValues("no token here"), "no token here");
    // An empty value gets the same three stars, so the masked text does not reveal that there was
    // none.
    EXPECT_EQ(WithoutTokenValues("access_token="), "access_token=***");
}

}  // namespace
}  // namespace sociallib_test
