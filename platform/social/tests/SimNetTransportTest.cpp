// The simulated networks' transport against a larkserver the test starts:
// an answer over the client's limit is cut off as it arrives and comes as no
// answer; one within it arrives whole.
#include <gtest/gtest.h>
#include <json/value.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/social/SimNetTransport.h"
#include "server/testing/ServerFixture.h"

namespace {

TEST(SimNetTransport, AnAnswerOverTheClientsLimitComesAsNoAnswer) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const struct {
        const char* path;
        std::size_t bytes;
        bool reached;
    } cases[] = {{"/simnet/big", 200u << 10, false}, {"/simnet/small", 20u << 10, true}};
    platform::SimNetTransportSettings settings;
    settings.serverUrl = server.servicesUrl();
    settings.caFile = server.caFile();
    settings.answerLimit = 64u << 10;
    platform::SimNetTransport transport(settings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Json::Value script(Json::objectValue);
        script["path"] = c.path;
        script["status"] = 200;
        script["body"] = std::string(c.bytes, 'x');
        ASSERT_GT(server.addScript(script), 0) << server.lastError();
        bool answered = false, reached = false;
        std::size_t size = 0;
        transport.Send("GET", c.path, "", "", "", [&](int, const std::string& body, bool got) {
            answered = true;
            reached = got;
            size = body.size();
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!answered && std::chrono::steady_clock::now() < until) {
            transport.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(answered);
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(size, c.reached ? c.bytes : 0u);
    }
    EXPECT_TRUE(server.stop()) << server.errorOutput();
}

}  // namespace
