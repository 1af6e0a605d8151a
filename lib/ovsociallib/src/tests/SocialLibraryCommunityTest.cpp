// The program's social library and its community part: the request manager
// behind the queue (pumped by it, holding it back while busy, trusting the
// CA file "oconf.bar" names), and the version entries the game reads, from
// the configuration or a complete saved one.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/ovsociallib/src/ovlive/OVWTServerConfig.h"
#include "lib/ovsociallib/src/ovlive/OVWTWebComponent.h"
#include "lib/ovsociallib/src/tests/CommunityTestSupport.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace sociallib_test {
namespace {

using namespace sociallib;

class Answers : public OVWTWebComponent {
public:
    using OVWTWebComponent::OVWTWebComponent;
    void OnUpdateResponse(int, std::string& reply, bool success) override {
        heard.push_back(reply + (success ? " (200)" : " (failed)"));
    }
    std::vector<std::string> heard;
};

// The shipped files: snsconfig.json supports the test network, oconf.bar as given.
ClientSNSInterface::Settings Shipped(const std::string& oconf) {
    ClientSNSInterface::Settings settings;
    settings.readFile = [oconf](const char* name) {
        return std::string(name) == "oconf.bar" ? oconf : R"({"snsConfig":{"iPhone":{"Test":{}}}})";
    };
    return settings;
}

bool PumpUntil(ClientSocialLibrary& social, const std::function<bool()>& done) {
    return StepUntil([&social] { social.Pump(); }, done);
}

TEST(SocialLibraryCommunity, TheQueuesManagerTrustsTheShippedCaFileAndHoldsTheQueueBack) {
    CommunityServer server;
    ASSERT_TRUE(server.start()) << server.server.lastError();
    ASSERT_TRUE(server.script(16, "f|16|r|s|"));
    ASSERT_GE(server.server.addScript(R"({"path": "/ope/community", "hold": true, "times": 1})"), 0);
    char* encoded = vonder_encodeString("f|16|i|41527|");
    const std::string query = "b=" + std::string(encoded);
    delete[] encoded;
    {
        ClientSocialLibrary social(Shipped("OGI:41527\nCAFilePath:" + server.server.caFile() + "\n"));
        Answers answers(social.Context());
        ASSERT_TRUE(social.CommunityManager().SendRequest(16, &answers, server.communityUrl(), query, true));
        social.InitNetwork(CLIENT_SNS_TEST);
        social.Pump();  // starts the transfer, not the INIT
        ASSERT_TRUE(server.server.waitHeld(1));
        for (int i = 0; i < 5; ++i) social.Pump();
        EXPECT_FALSE(social.IsNetworkSupported(CLIENT_SNS_TEST))
            << "no request starts while the manager is busy";
        ASSERT_EQ(server.server.release(), 1);
        ASSERT_TRUE(PumpUntil(social, [&] { return !answers.heard.empty(); }));
        EXPECT_EQ(answers.heard, std::vector<std::string>{"f|16|r|s| (200)"});
        ASSERT_TRUE(PumpUntil(social, [&] { return social.IsNetworkSupported(CLIENT_SNS_TEST); }));
    }
    {
        // Without a CA file of its own the connection trusts the system's bundle only.
        ClientSocialLibrary social(Shipped("OGI:41527\nCAFilePath:\n"));
        Answers answers(social.Context());
        ASSERT_TRUE(social.CommunityManager().SendRequest(16, &answers, server.communityUrl(), query, true));
        ASSERT_TRUE(PumpUntil(social, [&] { return !answers.heard.empty(); }));
        EXPECT_EQ(answers.heard, std::vector<std::string>{" (failed)"});
    }
    EXPECT_EQ(server.texts(), std::vector<std::string>{"f|16|i|41527|"}) << "the second never got through";
    EXPECT_TRUE(server.server.stop());
}

TEST(SocialLibraryCommunity, VersionsComeFromTheConfigurationOrACompleteSavedOne) {
    kesto_test::TempDir dir;
    const std::string host = "https://127.0.0.1:20443";
    const std::string complete = "type: 1\r\nmin: 9.0.0\r\nlatest: 9.1.0\r\nVonderURL: " + host +
                                 "/ope/community\r\nVonderPHPVerNo: 1\r\n";
    const struct {
        const char* name;
        std::string saved;
        bool found;
    } files[] = {
        {"complete", complete, true},
        {"without type", "min: 9.0.0\r\nlatest: 9.1.0\r\nVonderURL: " + host + "/x\r\nVonderPHPVerNo: 1\r\n",
         false},
        {"for another host",
         "type: 1\r\nmin: 9.0.0\r\nlatest: 9.1.0\r\nVonderURL: https://elsewhere/x\r\n"
         "VonderPHPVerNo: 1\r\n",
         false},
        {"missing", "", false},
    };
    for (const auto& f : files) {
        CommunitySettings community;
        community.serverUrl = host;
        community.savedConfigPath = dir / (std::string(f.name) + ".sav");
        if (!f.saved.empty()) {
            ASSERT_FALSE(dir.Put(std::string(f.name) + ".sav", f.saved).empty());
        }
        ClientSocialLibrary social(Shipped("OGI:41527\nGameVer:1.0.0a\n"), community);
        std::string minimum = "kept", latest = "kept";
        EXPECT_FALSE(social.GetMinimumVersion(minimum)) << "nothing read before the adapter: " << f.name;
        social.CreateCommunityAdapter();
        ASSERT_NE(social.ServerConfig(), nullptr);
        EXPECT_EQ(social.ServerConfig()->getGameVersion(), "1.0.0a");
        EXPECT_EQ(social.GetMinimumVersion(minimum), f.found) << f.name;
        EXPECT_EQ(social.GetLatestVersion(latest), f.found) << f.name;
        EXPECT_EQ(minimum, f.found ? "9.0.0" : "kept") << f.name;
        EXPECT_EQ(latest, f.found ? "9.1.0" : "kept") << f.name;
        EXPECT_FALSE(social.CommunityConfiguration().loaded)
            << "a saved configuration does not stop the fetch";

        // The configuration's own entries answer first; once loaded, only they do.
        social.CommunityConfiguration().table["min"] = "2.0.0";
        EXPECT_TRUE(social.GetMinimumVersion(minimum));
        EXPECT_EQ(minimum, "2.0.0");
        social.CommunityConfiguration().loaded = true;
        EXPECT_FALSE(social.GetLatestVersion(latest = "kept"));
        EXPECT_EQ(latest, "kept");
    }
}

}  // namespace
}  // namespace sociallib_test
