// The simulated Facebook client package against a larkserver the test
// starts: how answers are handed over, the session kept in the key store
// only (never logged), and server and transport errors through the error
// utility.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/keystore/SecureItemStore.h"
#include "platform/social/FacebookPackage.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Log.h"

namespace {

using namespace platform;

// Handlers run inside Pump on this thread, so waiting without pumping would see no answer. The
// condition is tested before each pump, and after 20 seconds the wait gives up with false instead
// of hanging the test.
bool PumpUntil(FacebookPackage& package, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        package.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(FacebookPackageResult, ObjectsAndListsAsTheyAreAnythingElseWrapped) {
    const char* key = FacebookPackage::kNonJsonResultKey;
    EXPECT_EQ(ReadPackageResult(R"({"id": "1"})")["id"].asString(), "1");
    EXPECT_EQ(ReadPackageResult("[1, 2]").size(), 2u);
    EXPECT_TRUE(ReadPackageResult("true")[key].isBool());
    EXPECT_TRUE(ReadPackageResult("true")[key].asBool());
    EXPECT_FALSE(ReadPackageResult("false")[key].asBool());
    EXPECT_EQ(ReadPackageResult("42")[key].asInt(), 42);
    EXPECT_EQ(ReadPackageResult("not json")[key].asString(), "not json");
    // A valid list followed by more text is no JSON answer: the whole body comes back as text, not
    // the list read so far.
    EXPECT_EQ(ReadPackageResult("[1] trailing")[key].asString(), "[1] trailing");
    EXPECT_EQ(ReadPackageResult(std::string(2000, '['))[key].asString().size(), 2000u) << "too deep: text";
}

// Compares two routes to one result: the body parsed beforehand and then passed to PackageResult,
// against ReadPackageResult on the raw text. The empty body is included, so both must agree on
// that too.
TEST(FacebookPackageResult, AnAnswerReadOffTheMainLoopGivesWhatItsBodyGave) {
    const std::string bodies[] = {
        R"({"id": "1"})",       "[1, 2]", "true", "false", "42", "not json", "[1] trailing",
        std::string(2000, '['), ""};
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 20));
        SimNetAnswer answer;
        answer.status = 200;
        answer.reached = true;
        answer.body = body;
        answer.json = ParseAnswerJson(body, answer.value);
        // Storage lent to PackageResult for a result that must be wrapped. PackageResult returns a
        // reference, so this has to outlive its use.
        Json::Value wrapped;
        EXPECT_EQ(PackageResult(answer, wrapped), ReadPackageResult(body));
    }
}

// As the package's transport hands an answer over, its result is made: the
// frame takes the answer's own value and wraps nothing.
TEST(FacebookPackageResult, APreparedAnswerIsItsOwnResult) {
    // The last body is 1 << 20 = 1048576 characters of plain text, so a long answer that needs
    // wrapping is covered as well.
    const std::string bodies[] = {R"({"id": "1"})",
                                  "[1, 2]",
                                  "true",
                                  "false",
                                  "42",
                                  "not json",
                                  "[1] trailing",
                                  std::string(2000, '['),
                                  std::string(1 << 20, 'x')};
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 20));
        SimNetAnswer answer;
        answer.status = 200;
        answer.reached = true;
        answer.body = body;
        PreparePackageAnswer(answer);
        Json::Value wrapped;
        const Json::Value& result = PackageResult(answer, wrapped);
        // Compares addresses, not contents: an equal copy would pass the value check below but
        // fail here.
        EXPECT_EQ(&result, &answer.value) << "wrapped in the frame";
        EXPECT_TRUE(wrapped.isNull());
        EXPECT_EQ(result, ReadPackageResult(body));
    }
}

class FacebookPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test's body; TearDown still runs.
        ASSERT_TRUE(server.start()) << server.lastError();
        ovwebtools::SetLogSink([this](int, const std::string& text) { logged.push_back(text); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it is taken out before the fixture is destroyed.
        ovwebtools::SetLogSink(nullptr);
        EXPECT_TRUE(server.stop()) << server.errorOutput();
    }
    // Each call names the same key store file, so packages made one after another in a test share
    // the kept session. No presenter is set; a test that needs the login screen adds one.
    FacebookPackageSettings Settings() const {
        FacebookPackageSettings settings;
        settings.serverUrl = server.servicesUrl();
        settings.caFile = server.caFile();
        settings.keyStorePath = folder / "secure-items";
        return settings;
    }
    // Opens the active session; the states its handler heard.
    std::vector<FacebookSessionState> Open(FacebookPackage& package, bool allowLoginUI,
                                           bool* opened = nullptr) {
        // Shared with the handler, which the package may keep after this function returns; a later
        // state change then still writes to live storage.
        auto states = std::make_shared<std::vector<FacebookSessionState>>();
        const bool began = package.OpenActiveSessionWithReadPermissions(
            {"email"}, allowLoginUI,
            [states](FacebookSession&, FacebookSessionState state, const FacebookError*) {
                states->push_back(state);
            });
        if (opened != nullptr) *opened = began;
        // When nothing began, no state will come, and the second condition ends the wait at once
        // instead of after 20 seconds.
        PumpUntil(package, [&] { return !states->empty() || !began; });
        // Further pumps give an unwanted second state the chance to arrive. The tests compare the
        // whole list, so an extra state fails them.
        for (int i = 0; i < 20; ++i) package.Pump();
        return *states;
    }

    larkserver_test::ServerFixture server;
    kesto_test::TempDir folder;
    std::vector<std::string> logged;
};

TEST_F(FacebookPackageTest, TheSessionIsKeptInTheKeyStoreOnly) {
    std::string token;
    {
        // The inner scope destroys the first package before the file is examined, so a later
        // package can get the session only from the key store.
        FacebookPackageSettings settings = Settings();
        settings.presenter = AutoPresenter("mira");
        FacebookPackage package(settings);
        EXPECT_EQ(Open(package, true), std::vector<FacebookSessionState>{FacebookSessionState::kOpen});
        token = package.ActiveSession()->AccessToken();
        // Fatal on purpose: the search of the log at the end needs a real token, since an empty
        // one would be found in every line.
        ASSERT_EQ(token.size(), 32u);
        EXPECT_EQ(package.ActiveSession()->Permissions(), std::vector<std::string>{"email"});
    }
    struct stat kept {};
    ASSERT_EQ(stat((folder / "secure-items").c_str(), &kept), 0);
    // The mask removes the file type bits: 0100600 & 0777 is 0600, read and write for the owner
    // alone.
    EXPECT_EQ(kept.st_mode & 0777, 0600u);
    // rfind with position 0 tests for a prefix, so a name that goes on after "secure-items" is
    // accepted too.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_EQ(entry.path().filename().string().rfind("secure-items", 0), 0u)
            << entry.path() << ": no other file, no preferences";

    // A later package opens from it without any screen; the server knows the token.
    FacebookPackage again(Settings());
    EXPECT_EQ(Open(again, false), std::vector<FacebookSessionState>{FacebookSessionState::kOpen});
    EXPECT_EQ(again.ActiveSession()->AccessToken(), token);
    std::string me;
    again.StartForMe([&me](const Json::Value* result, const FacebookError*) {
        // A failure also fills `me`, so the wait ends promptly and the comparison below reports
        // it.
        me = result != nullptr ? (*result)["name"].asString() : "(failed)";
    });
    ASSERT_TRUE(PumpUntil(again, [&] { return !me.empty(); }));
    EXPECT_EQ(me, "mira") << "the server knows the kept token";
    again.ActiveSession()->CloseAndClearTokenInformation();
    for (int i = 0; i < 5; ++i) again.Pump();
    EXPECT_EQ(again.ActiveSession()->State(), FacebookSessionState::kClosed);

    // Forgotten: without the login interface nothing opens and no handler runs.
    FacebookPackage forgotten(Settings());
    // Starts as true so that the false checked below must come from Open.
    bool began = true;
    EXPECT_TRUE(Open(forgotten, false, &began).empty());
    EXPECT_FALSE(began);
    EXPECT_EQ(forgotten.ActiveSession()->State(), FacebookSessionState::kCreated);
    // The sink has gathered lines from all three packages by now, so opening, reopening and
    // closing are covered.
    for (const std::string& line : logged) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(FacebookPackageTest, ErrorsThroughTheErrorUtility) {
    FacebookPackageSettings settings = Settings();
    settings.presenter = AutoPresenter("mira");
    FacebookPackage package(settings);
    ASSERT_EQ(Open(package, true), std::vector<FacebookSessionState>{FacebookSessionState::kOpen});
    // The body is JSON held as an escaped string inside the script's own JSON; the package
    // receives it as the text of a 400 answer.
    ASSERT_GE(server.addScript(R"({"path": "/simnet/facebook/graph/me", "status": 400, "body":
        "{\"error\": {\"message\": \"Session expired\", \"type\": \"OAuthException\", \"code\": 190,
                    \"error_subcode\": 463, \"error_user_msg\": \"Please log in again.\"}}"})"),
              0);
    bool answered = false;
    // The handler copies the error here, so the checks can read it after the handler has returned.
    FacebookError seen;
    const auto keep = [&](const Json::Value* result, const FacebookError* error) {
        answered = true;
        EXPECT_EQ(result, nullptr);
        if (error != nullptr) seen = *error;
    };
    package.StartForMe(keep);
    ASSERT_TRUE(PumpUntil(package, [&] { return answered; }));
    EXPECT_EQ(FacebookErrorUtility::Code(seen), 190);
    EXPECT_EQ(FacebookErrorUtility::Subcode(seen), 463);
    // Code 190 with subcode 463 is sorted as a session to reopen. The text for the user is taken
    // from error_user_msg, while "message" ends up in userInfo.
    EXPECT_EQ(FacebookErrorUtility::Category(seen), FacebookErrorCategory::kAuthenticationReopenSession);
    EXPECT_TRUE(FacebookErrorUtility::ShouldNotifyUser(seen));
    EXPECT_EQ(FacebookErrorUtility::UserMessage(seen), "Please log in again.");
    EXPECT_EQ(seen.userInfo["error_msg"].asString(), "Session expired");

    // A change answered with the plain text true comes back wrapped.
    bool wrapped = false;
    ASSERT_GE(
        server.addScript(R"({"path": "/simnet/facebook/graph/1/likes", "status": 200, "body": "true"})"), 0);
    package.StartGraphRequest(
        "1/likes", {}, "POST", [&](const Json::Value* result, const FacebookError* error) {
            EXPECT_EQ(error, nullptr);
            wrapped = result != nullptr && (*result)[FacebookPackage::kNonJsonResultKey].asBool();
        });
    // Waits for the request to finish, not for `wrapped`: a wrong answer would leave that false
    // and cost the full 20 seconds.
    ASSERT_TRUE(PumpUntil(package, [&] { return package.Pending() == 0; }));
    EXPECT_TRUE(wrapped);

    // No server behind the address: the transport's error.
    FacebookPackageSettings nowhere = Settings();
    nowhere.serverUrl = "https://127.0.0.1:1";
    FacebookPackage lost(nowhere);
    // Still true from the first request; without the reset the wait would end before the new
    // answer came.
    answered = false;
    lost.StartForMe(keep);
    ASSERT_TRUE(PumpUntil(lost, [&] { return answered; }));
    EXPECT_EQ(FacebookErrorUtility::Code(seen), FacebookError::kNoNetwork);
    // Unlike the server error above, a lost connection carries nothing to show the user.
    EXPECT_FALSE(FacebookErrorUtility::ShouldNotifyUser(seen));
}

}  // namespace
