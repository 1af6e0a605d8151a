#pragma once
// What the Game Center tests share: a larkserver whose simulated game kit
// holds three players (ann, friend of ben and cy; ann and ben with photos),
// and a device: its key store, game kit of a chosen system version over that
// server, a game view that shows what it is given, the social client and
// the Game Center adapter, with the pumps that run requests to their end.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <stb_image_write.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/gamecenter/GameCenterSNSWrapper.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/keystore/SecureItemStore.h"
#include "platform/social/GameKit.h"
#include "server/testing/ServerFixture.h"

namespace gamecenter_test {

using namespace sociallib;

constexpr const char* kAnn = "100000000000001";
constexpr const char* kBen = "100000000000002";
constexpr const char* kCy = "100000000000003";
constexpr const char* kMarker = GCEncoding::kMarker;

inline Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string error;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &error)) << text;
    return value;
}

inline void AppendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// A small picture whose pixels depend on `seed`, and its PNG bytes.
struct Picture {
    int width = 3, height = 2;
    std::vector<unsigned char> rgba;
    std::string png;
    explicit Picture(unsigned char seed) {
        for (int i = 0; i < width * height * 4; ++i) rgba.push_back(static_cast<unsigned char>(seed + i * 7));
        stbi_write_png_to_func(&AppendTo, &png, width, height, 4, rgba.data(), width * 4);
    }
};

class GameKitNetwork {
public:
    bool Start() {
        return server.start() && server.control("POST", "/simnet/gamecenter/seed", Parse(R"({
            "accounts": [{"id": "100000000000001", "handle": "ann", "name": "Ann"},
                         {"id": "100000000000002", "handle": "ben", "name": "Ben"},
                         {"id": "100000000000003", "handle": "cy", "name": "Cy"}],
            "friendships": [["100000000000001", "100000000000002"],
                            ["100000000000001", "100000000000003"]]})")) &&
               server.putPicture("gamecenter", kAnn, annPhoto.png) &&
               server.putPicture("gamecenter", kBen, benPhoto.png);
    }
    bool Seed(const std::string& json) {
        return server.control("POST", "/simnet/gamecenter/kit/seed", Parse(json));
    }
    Json::Value Store() {
        Json::Value store;
        server.control("GET", "/simnet/gamecenter/kit/store", Json::Value(), &store);
        return store;
    }
    // The game kit's requests after `since`, as "METHOD path".
    std::vector<std::string> Since(uint64_t since) {
        std::vector<std::string> sent;
        for (const larkserver_test::LoggedRequest& logged : server.requests(since))
            if (logged.path.rfind("/simnet/gamecenter/", 0) == 0)
                sent.push_back(logged.method + " " + logged.path);
        return sent;
    }

    larkserver_test::ServerFixture server;
    Picture annPhoto{10}, benPhoto{90};
};

struct DeviceOptions {
    std::string account = "ann";  // who signs in; empty: the sign-in is cancelled
    std::string version = "6.1";
    bool hasLocalPlayer = true;
};

class GameKitDevice {
public:
    GameKitDevice(GameKitNetwork& network, DeviceOptions options = {}) {
        platform::GameKitSettings settings;
        settings.server.serverUrl = network.server.servicesUrl();
        settings.server.caFile = network.server.caFile();
        settings.systemVersion = options.version;
        settings.hasLocalPlayer = options.hasLocalPlayer;
        settings.presenter = platform::GameKitAutoPresenter(options.account);
        kit = std::make_shared<platform::GameKit>(settings);
        auto view = std::make_shared<GameCenterOVSocialLib::GameViewController>();
        view->present = [this](platform::GameKitViewController& controller) {
            shown.push_back(controller.ViewKind());
            controller.Appear();
        };
        view->dismiss = [this](platform::GameKitViewController&) { ++dismissed; };
        GameCenterOVSocialLib::Settings platformSettings;
        platformSettings.keyStorePath = keys / "secure-items";
        platformSettings.gameViewController = view;
        ClientSNSInterface::Settings client;
        client.readFile = [](const char*) {
            return std::string(R"({"snsConfig":{"iPhone":{"GameCenter":{}}}})");
        };
        client.device.gameCenterAvailable = [this] { return isGameCenterAvailable(kit.get()); };
        client.makeAdapter = [this, platformSettings](int id) -> std::unique_ptr<SNSWrapperBase> {
            if (id != CLIENT_SNS_GAME_CENTER) return nullptr;
            auto made = std::make_unique<GameCenterSNSWrapper>(kit, platformSettings);
            adapter = made.get();
            return made;
        };
        social = std::make_unique<ClientSNSInterface>(std::move(client));
    }

    // A key store item the token step reads.
    void Keep(const std::string& item, const std::string& account) {
        platform::SecureItem kept;
        kept.account = account;
        platform::SecureItemStore(keys / "secure-items").Add({"org.larkhollow.game", "", item}, kept);
    }
    // Updates until `done` holds (20 s at most).
    bool Until(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            social->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Updates until nothing is in flight: ten quiet updates in a row.
    void Settle() {
        for (int quiet = 0; quiet < 10;) {
            social->update();
            quiet = kit->Pending() == 0 ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Runs the front request to its end and hands it back, removed from the queue.
    SNSRequestState Finish() {
        EXPECT_TRUE(Until([&] {
            return social->queueSize() > 0 && social->getCurrentActiveRequestState()->isFinished();
        })) << "the request did not finish";
        SNSRequestState done = *social->getCurrentActiveRequestState();
        social->removeCurrentRequestIfDone();
        return done;
    }
    SNSRequestState Run(int type, SNSOperation operation,
                        const std::function<void(SNSRequestState&)>& params = {}) {
        auto request = std::make_unique<SNSRequestState>(CLIENT_SNS_GAME_CENTER, operation, type,
                                                         SNS_RESPONSE_NONE, SNS_REQUEST_STATE_INACTIVE);
        if (params) params(*request);
        social->pushRequest(std::move(request));
        return Finish();
    }
    // INIT and the LOGIN behind it (when one came), both to their end; the last.
    SNSRequestState SignIn() {
        social->initSNS(CLIENT_SNS_GAME_CENTER);
        SNSRequestState last = Finish();
        EXPECT_EQ(last.m_requestType, SNS_REQUEST_TYPE_INIT);
        if (social->queueSize() > 0) last = Finish();
        Settle();
        return last;
    }
    std::vector<int> QueuedTypes() const {
        std::vector<int> types;
        for (const SNSRequestState* request : social->queuedRequests())
            types.push_back(request->m_requestType);
        return types;
    }

    kesto_test::TempDir keys;
    std::shared_ptr<platform::GameKit> kit;
    std::unique_ptr<ClientSNSInterface> social;
    GameCenterSNSWrapper* adapter = nullptr;
    std::vector<platform::GameKitViewController::Kind> shown;
    int dismissed = 0;
};

}  // namespace gamecenter_test
