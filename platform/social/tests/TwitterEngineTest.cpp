// The simulated Twitter engine against a larkserver the test starts: the
// status and user answers reach the delegate as the transport's thread read
// them, not copied in a frame.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/social/TwitterEngine.h"
#include "server/testing/ServerFixture.h"

namespace {

using namespace platform;

// Keeps what the engine reported last, along with the address of the text it was shown. Assigning
// a fresh Recorder clears the fields in place, so the engine goes on calling the same object.
class Recorder final : public TwitterEngineDelegate {
public:
    void requestSucceeded(const std::string&) override {}
    void requestFailed(const std::string&, const TwitterError* error) override {
        done = true;
        failure = error != nullptr ? error->localizedDescription : "failed";
    }
    void statusesReceived(const Json::Value& statuses, const std::string&) override {
        done = true;
        if (statuses.size() == 1 && statuses[0]["text"].isString()) Keep(statuses[0]["text"]);
    }
    void userInfoReceived(const std::vector<Json::Value>* users, const std::string&) override {
        done = true;
        // The scripted lookup answer holds a user and a bare 5. Asking for exactly one entry means
        // the 5 must have been left out before the delegate is called.
        if (users != nullptr && users->size() == 1 && (*users)[0]["text"].isString())
            Keep((*users)[0]["text"]);
    }
    void unparsedJsonReceived(const std::string&, const std::string&) override {}
    void storeCachedOAuthData(const std::string&, const std::string&) override {}
    std::string cachedOAuthData(const std::string&) override {
        return "oauth_token=t0k&user_id=21&screen_name=ann";
    }

    void Keep(const Json::Value& value) {
        text = value.asString();
        // `asCString` points into the value's own storage, while `asString` above makes a copy.
        // Moving a Json::Value carries that storage along and copying it allocates another, so
        // this address tells the two apart. It is only compared later, never read through.
        at = value.asCString();
    }

    bool done = false;
    std::string failure;
    std::string text;
    const void* at = nullptr;  // where the delegate found the answer's text
};

// The text's storage the delegate sees is the one the reading made: moved,
// never copied on the pumping thread.
TEST(TwitterEngineTest, StatusesAndUsersReachTheDelegateAsTheyWereRead) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const std::string text(4096, 'w');
    const struct {
        const char* name;
        const char* path;
        std::string body;
    } cases[] = {
        {"a status", "/simnet/twitter/statuses/update", R"({"id": 7, "text": ")" + text + "\"}"},
        {"users", "/simnet/twitter/users/lookup", R"([{"id": 21, "text": ")" + text + "\"}, 5]"},
    };
    std::mutex lock;
    // Written by the parse hook on the reading thread and compared on the test's thread, hence the
    // lock on both sides.
    const void* read = nullptr;
    SimNetTransportSettings settings;
    settings.serverUrl = server.servicesUrl();
    settings.caFile = server.caFile();
    // Does the ordinary reading, then notes where the text lies before the value is handed on. An
    // unreadable body returns false and leaves `read` alone.
    settings.parse = [&](const std::string& body, Json::Value& value) {
        if (!ParseAnswerJson(body, value)) return false;
        std::lock_guard<std::mutex> hold(lock);
        // The lookup answers with an array whose first element is the user; the update answers
        // with the status object itself.
        const Json::Value& holder = value.isArray() ? value[0] : value;
        read = holder["text"].asCString();
        return true;
    };
    Recorder recorder;
    TwitterEngine engine(settings, recorder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value answer(Json::objectValue);
        answer["path"] = c.path;
        answer["status"] = 200;
        answer["body"] = c.body;
        const int script = server.addScript(answer);
        ASSERT_GT(script, 0) << server.lastError();
        // Clears `done` as well, without which the wait below would end at once on the previous
        // case's answer.
        recorder = Recorder();
        // The row's name picks the engine call, and the path scripted above has to be the one that
        // call requests.
        const std::string sent =
            std::string(c.name) == "users" ? engine.getUserInformationFor("ann") : engine.sendUpdate("hello");
        ASSERT_FALSE(sent.empty());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!recorder.done && std::chrono::steady_clock::now() < until) {
            engine.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(recorder.done);
        EXPECT_EQ(recorder.failure, "");
        EXPECT_EQ(recorder.text, text);
        std::lock_guard<std::mutex> hold(lock);
        EXPECT_NE(read, nullptr);
        // Equal text alone would also pass for a copy; equal addresses show that the delegate was
        // given the very storage the reading filled.
        EXPECT_EQ(recorder.at, read) << "copied in the frame";
        server.removeScript(script);
    }
    EXPECT_TRUE(server.stop()) << server.errorOutput();
}

}  // namespace
