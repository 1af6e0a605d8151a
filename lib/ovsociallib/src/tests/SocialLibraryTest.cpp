// The program's answer to the game: networks start through the queue, count
// as supported once their adapter finished initialising, and the pump logs
// and removes what finished.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ovsociallib/src/SocialLibrary.h"
#include "webtools/Log.h"

namespace sociallib {
namespace {

class SocialLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ovwebtools::SetLogSink([this](int level, const std::string& text) {
            if (text.rfind("sociallib: ", 0) == 0 && level <= ovwebtools::kLogInfo) lines.push_back(text);
        });
    }
    void TearDown() override { ovwebtools::SetLogSink(nullptr); }

    static ClientSNSInterface::Settings Config(const char* text) {
        ClientSNSInterface::Settings settings;
        settings.readFile = [text](const char*) { return std::string(text); };
        return settings;
    }
    // The pump's own lines.
    std::vector<std::string> Reports() const {
        std::vector<std::string> reports;
        for (const std::string& line : lines) {
            if (line.find(" queued)") != std::string::npos) reports.push_back(line);
        }
        return reports;
    }

    std::vector<std::string> lines;
};

TEST_F(SocialLibraryTest, SupportedOnceInitialised) {
    ClientSocialLibrary social(Config(R"({"snsConfig":{"iPhone":{"Test":{}}}})"));
    social.InitNetwork(CLIENT_SNS_TEST);
    EXPECT_FALSE(social.IsNetworkSupported(CLIENT_SNS_TEST)) << "queued, not served";
    social.Pump();
    EXPECT_TRUE(social.IsNetworkSupported(CLIENT_SNS_TEST));
    EXPECT_EQ(social.Client().queueSize(), 1u) << "reported on the next frame";
    social.Pump();
    EXPECT_EQ(social.Client().queueSize(), 0u);
    EXPECT_EQ(Reports(),
              std::vector<std::string>{"sociallib: SNS_REQUEST_TYPE_INIT of network 2 done (0 queued)"});
    EXPECT_FALSE(social.IsNetworkSupported(CLIENT_SNS_LDAP));
    std::string version = "kept";
    EXPECT_FALSE(social.GetMinimumVersion(version));
    EXPECT_FALSE(social.GetLatestVersion(version));
    EXPECT_EQ(version, "kept");
}

TEST_F(SocialLibraryTest, TheGamesFourNetworksFailWhenNoneIsNamed) {
    ClientSocialLibrary social(Config(R"({"snsConfig":{"iPhone":{}}})"));
    for (const int network : {9, 6, 4, 10}) social.InitNetwork(network);
    social.CreateCommunityAdapter();
    for (int frame = 0; frame < 6; ++frame) social.Pump();
    EXPECT_EQ(social.Client().queueSize(), 0u);
    EXPECT_EQ(Reports(),
              (std::vector<std::string>{
                  "sociallib: SNS_REQUEST_TYPE_INIT of network 9 failed: ERROR: You didn't mark SNS  in "
                  "snsconfig.json as being supported! (3 queued)",
                  "sociallib: SNS_REQUEST_TYPE_INIT of network 6 failed: ERROR: You didn't mark SNS "
                  "CLIENT_SNS_OVLIVE in snsconfig.json as being supported! (2 queued)",
                  "sociallib: SNS_REQUEST_TYPE_INIT of network 4 failed: ERROR: You didn't mark SNS "
                  "CLIENT_SNS_FACEBOOK in snsconfig.json as being supported! (1 queued)",
                  "sociallib: SNS_REQUEST_TYPE_INIT of network 10 failed: ERROR: You didn't mark SNS "
                  "CLIENT_SNS_SINA_WEIBO in snsconfig.json as being supported! (0 queued)"}));
    for (const int network : {9, 6, 4, 10}) EXPECT_FALSE(social.IsNetworkSupported(network));
}

}  // namespace
}  // namespace sociallib
