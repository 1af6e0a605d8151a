#pragma once
// What the session manager's tests share: a larkserver of the test's own, a
// real online client over it (a fixed device identity and install id, a
// short tick, no link refresh), a game clock the test moves, reachability
// the test sets, and a manager over both with the player's answers as the
// test sets them. Frames run the manager's Update and give the client's
// threads a moment between them.

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "datarecords/entities/gen/CLandExpansionEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/online/session/SyndraManager.h"
#include "lib/zephra/source/DeviceDescription.h"
#include "lib/zephra/source/DeviceIdentity.h"
#include "lib/zephra/source/Zephra.h"
#include "server/testing/ServerFixture.h"

namespace syndra_test {

// A town of `elements` elements and two expansions, its record named and levelled as given.
inline void FillTown(COSPSaveGameEntity& save, int elements, const std::string& name, int level,
                     int width = 40) {
    for (int i = 0; i < elements; ++i) {
        auto element = std::make_unique<CMapElementEntity>();
        element->SetElementId(i + 1);
        element->SetTemplateId(300 + i % 50);
        element->SetTileX(i % 40);
        element->SetTileY((i / 40) % 40);
        save.m_mapElements.Append(std::move(element));
    }
    for (int i = 0; i < 2; ++i) {
        auto expansion = std::make_unique<CLandExpansionEntity>();
        expansion->SetStartX(10 * i);
        expansion->SetSizeX(8);
        save.m_landExpansions.Append(std::move(expansion));
    }
    auto town = std::make_unique<CMapStateEntity>();
    town->SetMapWidth(width);
    town->SetMapHeight(40);
    town->SetString1("someone else");
    save.m_entity1 = std::move(town);
    save.SetString1(name);
    save.SetInt1(level);
}

// The tracking events the manager sent, in order.
struct TrackedEvents {
    struct Event {
        int id;
        std::vector<game::TrackingValue> values;
    };
    std::vector<Event> events;
};

// The fixed install id of the tests' clients (zephra::SetDeviceProvider({}) undoes it).
inline void UseTestDevice() {
    zephra::DeviceProvider provider;
    provider.installId = [](std::string& id) {
        id = "00112233445566778899aabbccddeeff";
        return true;
    };
    zephra::SetDeviceProvider(provider);
}

// A client of `server` with a device identity of its own (byte i of its id
// is i * `seed`), a short tick and no link refresh; its documents in
// `documents` (none: nothing is written).
inline std::unique_ptr<zephra::Zephra> MakeTestClient(larkserver_test::ServerFixture& server,
                                                      const std::string& documents = std::string(),
                                                      std::uint8_t seed = 17) {
    zephra::ClientSettings settings;
    settings.serverAddress = server.bootstrapUrl();
    settings.caFile = server.caFile();
    settings.tickMs = 5;
    settings.documentsFolder = documents;
    auto identity = std::make_shared<zephra::SettableDeviceIdentity>();
    zephra::DeviceIdBytes id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(i * seed);
    identity->Set(id, "device secret");
    settings.identity = identity;
    settings.refreshLinks = false;
    return std::make_unique<zephra::Zephra>(settings);
}

class SyndraTest : public ::testing::Test {
protected:
    void SetUp() override {
        larkserver_test::StartOptions options;
        options.logFile = true;
        ASSERT_TRUE(server.start(options)) << server.lastError();
        UseTestDevice();
        client = MakeClient(17);
    }
    // A client of the test's server with a device identity of its own
    // (byte i of its id is i * `seed`).
    std::unique_ptr<zephra::Zephra> MakeClient(std::uint8_t seed) {
        return MakeTestClient(server, std::string(), seed);
    }
    // A Facebook session of `account` on the simulated network: its user id and token.
    void FacebookSession(const std::string& account, std::string& user, std::string& token) {
        httplib::Client http(server.servicesUrl());
        http.set_ca_cert_path(server.caFile());
        http.enable_server_certificate_verification(true);
        const auto answer =
            http.Post("/simnet/facebook/session",
                      "account=" + account + "&app_id=77&permissions=", "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->body;
        Json::Value body;
        Json::Reader().parse(answer->body, body);
        user = body["user_id"].asString();
        token = body["access_token"].asString();
        ASSERT_FALSE(user.empty());
        ASSERT_FALSE(token.empty());
    }
    // The same as the manager's own social login.
    void OpenFacebook(const std::string& account) { FacebookSession(account, socialUser, socialToken); }
    void TearDown() override {
        manager.reset();
        client.reset();
        zephra::SetDeviceProvider({});
    }

    game::sns::SyndraHost Host() {
        game::sns::SyndraHost host;
        host.now = [this] { return now.load(); };
        host.reachable = [this] { return reachable.load(); };
        host.clientId = [] { return std::string("larkhollow"); };
        host.gameId = 1234;
        host.pushToken = [] { return std::string("push-token-1"); };
        host.hasPlayer = [] { return true; };
        host.isCoppaLimited = [this] { return limited.load(); };
        host.trackingLevel = [] { return 3; };
        host.hasExternalQuests = [this] { return externalQuests; };
        host.userId = [this](int network) { return network == socialNetwork ? socialUser : std::string(); };
        host.accessToken = [this](int network) {
            return network == socialNetwork ? socialToken : std::string();
        };
        host.languageCode = [] { return std::string("EN"); };
        host.track = [this](int eventId, const std::vector<game::TrackingValue>& values) {
            tracked.events.push_back({eventId, values});
        };
        host.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> guard(logLock);
            logged.push_back(line);
        };
        return host;
    }
    void MakeManager() { manager = std::make_unique<game::sns::CSyndraManager>(client.get(), Host()); }
    // The manager with an initialised client (started synchronously).
    void MakeStartedManager() {
        ASSERT_EQ(client->Init("larkhollow"), 0);
        MakeManager();
    }

    // Full frames until `done` holds (10 s at most); false when it never did.
    bool FramesUntil(const std::function<bool()>& done, bool fullFrame = true) {
        return FramesOf(*manager, done, fullFrame);
    }
    // The same with another manager of the test.
    bool FramesOf(game::sns::CSyndraManager& who, const std::function<bool()>& done, bool fullFrame = true) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            who.Update(fullFrame);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return false;
    }
    // Frames until both queues are empty.
    bool FramesUntilIdle() {
        return FramesUntil(
            [this] { return manager->MainQueueSize() == 0 && manager->StorageQueueSize() == 0; });
    }
    std::vector<larkserver_test::LoggedRequest> RequestsTo(const std::string& path, std::uint64_t since = 0) {
        std::vector<larkserver_test::LoggedRequest> found;
        for (auto& request : server.requests(since))
            if (request.path == path) found.push_back(std::move(request));
        return found;
    }
    // The requests by `method` whose path ends with `ending`.
    std::vector<larkserver_test::LoggedRequest> RequestsWith(const std::string& ending,
                                                             const std::string& method) {
        std::vector<larkserver_test::LoggedRequest> found;
        for (auto& request : server.requests())
            if (request.method == method && request.path.size() >= ending.size() &&
                request.path.compare(request.path.size() - ending.size(), ending.size(), ending) == 0)
                found.push_back(std::move(request));
        return found;
    }
    std::vector<std::string> Logged() {
        std::lock_guard<std::mutex> guard(logLock);
        return logged;
    }

    larkserver_test::ServerFixture server;
    std::unique_ptr<zephra::Zephra> client;
    std::unique_ptr<game::sns::CSyndraManager> manager;
    std::atomic<std::uint32_t> now{100000};
    std::atomic<bool> reachable{true};
    std::atomic<bool> limited{false};
    bool externalQuests = false;
    int socialNetwork = 4;
    std::string socialUser;
    std::string socialToken;
    TrackedEvents tracked;
    std::mutex logLock;
    std::vector<std::string> logged;
};

}  // namespace syndra_test
