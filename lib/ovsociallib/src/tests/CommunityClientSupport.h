#pragma once
// What the community client's tests share: a seeded larkserver, the
// program's social library over it (the community network supported, the
// server's certificate trusted, one injected clock for the queue and the
// manager), the community client it makes, and the steps that run the
// social queue until a request finished, returning what it ended with.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/ovsociallib/src/ovlive/OVLiveOVSocialLib.h"
#include "lib/ovsociallib/src/tests/CommunityTestSupport.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "webtools/Codecs.h"

namespace sociallib_test {

using sociallib::CLIENT_SNS_OVLIVE;
using sociallib::ClientSNSInterface;
using sociallib::ClientSocialLibrary;
using sociallib::SNSOperation;
using sociallib::SNSRequestState;

// The seeded picture: a PNG of one pixel.
inline const std::vector<std::uint8_t>& SeededPng() {
    static const std::vector<std::uint8_t> png = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
        0xDA, 0x63, 0x64, 0x60, 0xF8, 0x5F, 0x0F, 0x00, 0x02, 0x87, 0x01, 0x80, 0xEB, 0x47,
        0xBA, 0x92, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    return png;
}

inline std::vector<std::uint8_t> Bytes(const CDynamicMemoryStream& stream) {
    return {stream.getBuffer(), stream.getBuffer() + stream.getSize()};
}

// The community seed with the one-pixel PNG as both avatars.
inline Json::Value CommunitySeed() {
    Json::Value seed = CommunityUsersSeed();
    const std::string png = ovwebtools::Base64EncodeText(std::string(SeededPng().begin(), SeededPng().end()));
    AddAvatars(seed, png, png);
    return seed;
}

class CommunityClientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.server.lastError();
        ASSERT_TRUE(server.server.control("POST", "/community/seed", CommunitySeed()))
            << server.server.lastError();
        MakeSocial();
    }
    void TearDown() override {
        social.reset();
        EXPECT_TRUE(server.server.stop()) << server.server.errorOutput();
    }

    // A fresh social library and community client (the earlier one goes first).
    void MakeSocial() {
        social.reset();
        ClientSNSInterface::Settings settings;
        const std::string oconf = "OGI:7\nGameVer:1.0.0\nCAFilePath:" + server.server.caFile() + "\n";
        settings.readFile = [oconf](const char* name) {
            return std::string(name) == "oconf.bar" ? oconf : R"({"snsConfig":{"iPhone":{"OVLive":{}}}})";
        };
        settings.monotonicMs = [this] { return nowMs.load(); };
        communitySettings.serverUrl = withServer ? server.configBase() : std::string();
        communitySettings.savedConfigPath = dir / "serverConfig.sav";
        social = std::make_unique<ClientSocialLibrary>(std::move(settings), communitySettings);
        social->CreateCommunityAdapter();
        ASSERT_NE(social->Community(), nullptr);
        texts = server.texts().size();
    }
    sociallib::ClientSNSInterface& Sns() { return social->Client(); }
    sociallib::OVLiveOVSocialLib& Community() { return *social->Community(); }

    // Runs the queue until its active request finished: a copy of it, then removed.
    SNSRequestState Finish() {
        bool finished = false;
        const bool ended = StepUntil([&] { finished = Sns().update(); }, [&] { return finished; });
        EXPECT_TRUE(ended) << "the request did not finish";
        SNSRequestState* active = Sns().getCurrentActiveRequestState();
        if (!ended || active == nullptr)
            return SNSRequestState(0, nullptr, 0, 0, sociallib::SNS_REQUEST_STATE_INACTIVE);
        SNSRequestState done = *active;
        Sns().removeCurrentRequestIfDone();
        return done;
    }
    // Queues a request the client interface has no builder for.
    SNSRequestState Serve(std::unique_ptr<SNSRequestState> request) {
        Sns().pushRequest(std::move(request));
        return Finish();
    }
    // The request texts the server kept since the last call.
    std::vector<std::string> NewTexts() {
        std::vector<std::string> all = server.texts();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(texts, all.size())),
                                       all.end());
        texts = all.size();
        return fresh;
    }
    // The configuration and ann's login.
    void InitAndLogIn() {
        social->InitNetwork(CLIENT_SNS_OVLIVE);
        const SNSRequestState init = Finish();
        ASSERT_EQ(init.m_state, sociallib::SNS_REQUEST_STATE_SUCCESS) << init.m_resultString;
        Community().setUserName("ann");
        Community().setPassword("pw-ann");
        Sns().login(CLIENT_SNS_OVLIVE);
        const SNSRequestState login = Finish();
        ASSERT_EQ(login.m_state, sociallib::SNS_REQUEST_STATE_SUCCESS) << login.m_resultString;
        NewTexts();
    }
    // The next request of `function` is answered `reply`; held until
    // released with `hold`.
    bool AnswerOnce(int function, const std::string& reply, bool hold = false) {
        Json::Value body(Json::objectValue);
        body["function"] = function;
        body["reply"] = reply;
        body["no_answer"] = hold;
        body["times"] = 1;
        return server.server.control("POST", "/community/scripts", body);
    }
    bool Hold(int function, const std::string& reply) { return AnswerOnce(function, reply, true); }

    CommunityServer server;
    kesto_test::TempDir dir;
    sociallib::CommunitySettings communitySettings;
    std::atomic<std::int64_t> nowMs{5000};
    std::unique_ptr<sociallib::ClientSocialLibrary> social;
    std::size_t texts = 0;
    bool withServer = true;  // the community settings name the server
};

// A request of the community network that no builder makes.
inline std::unique_ptr<SNSRequestState> Request(int type, SNSOperation operation) {
    return std::make_unique<SNSRequestState>(CLIENT_SNS_OVLIVE, operation, type, sociallib::SNS_RESPONSE_NONE,
                                             sociallib::SNS_REQUEST_STATE_INACTIVE);
}

}  // namespace sociallib_test
