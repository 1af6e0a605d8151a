// larkserver killed with SIGKILL at random instants while four players write
// their saves, and started again on its data each time: every write it
// acknowledged reads back afterwards. The instants come from a seed, printed;
// LARK_KILL_SEED=N runs the same ones again.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/core/Codec.h"
#include "server/testing/ServerFixture.h"

namespace {

using larkserver_test::ServerFixture;

constexpr int kKills = 20;
constexpr int kWriters = 4;

std::unique_ptr<httplib::Client> Secure(int port, const std::string& ca) {
    auto client = std::make_unique<httplib::Client>("https://127.0.0.1:" + std::to_string(port));
    client->set_ca_cert_path(ca);
    client->enable_server_certificate_verification(true);
    client->set_keep_alive(true);
    client->set_connection_timeout(2, 0);
    client->set_read_timeout(10, 0);
    return client;
}

TEST(ServerKills, EveryAcknowledgedWriteSurvivesAKill) {
    const char* given = std::getenv("LARK_KILL_SEED");
    const unsigned seed =
        given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : 20261229u;
    std::printf("kill instants from seed %u (LARK_KILL_SEED=%u repeats them)\n", seed, seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // A writer's TLS connection may be mid-write when its server dies.
    std::signal(SIGPIPE, SIG_IGN);

    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    std::vector<std::string> tokens;
    for (int w = 0; w < kWriters; ++w) {
        const httplib::Result answer =
            Secure(server.httpsPort(), server.caFile())
                ->Post("/authorize",
                       "client_id=game&username=iphone%3Awriter" + std::to_string(w) +
                           "&password=pw&grant_type=password&scope=storage"
                           "&access_token_only=1",
                       "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer && answer->status == 200);
        tokens.push_back(answer->body);
    }

    // The port of the running server, 0 while it is down.
    std::atomic<int> port{server.httpsPort()};
    std::atomic<bool> done{false};
    std::atomic<int> acknowledgedNow{0};  // since the last start
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> acknowledged;  // key, data
    const std::string ca = server.caFile();
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            std::unique_ptr<httplib::Client> client;
            int clientPort = 0;
            for (int n = 0; !done.load(); ++n) {
                const int now = port.load();
                if (now == 0) {
                    client.reset();
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    continue;
                }
                if (client == nullptr || clientPort != now) {
                    client = Secure(now, ca);
                    clientPort = now;
                }
                const std::string key = "w" + std::to_string(w) + "-" + std::to_string(n);
                const std::string data = key + std::string(200 + n % 300, static_cast<char>('a' + n % 26));
                const httplib::Result answer =
                    client->Post("/data/me/" + key, "access_token=" + tokens[w] + "&data=" + data,
                                 "application/x-www-form-urlencoded");
                if (!answer || answer->status != 200) {
                    client.reset();  // the server went down: a new connection to the next one
                    continue;
                }
                std::lock_guard<std::mutex> hold(lock);
                acknowledged.emplace_back(key, data);
                ++acknowledgedNow;
            }
        });
    }

    std::uniform_int_distribution<int> instant(0, 150);
    for (int k = 0; k < kKills; ++k) {
        // Writes are going on: the kill falls among them.
        for (int waited = 0; acknowledgedNow.load() < kWriters && waited < 20000; waited += 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(instant(random)));
        ASSERT_TRUE(server.kill()) << server.lastError();
        port = 0;
        larkserver_test::StartOptions again;
        again.dataDir = server.dataDir();
        ASSERT_TRUE(server.start(again)) << "after kill " << k << ": " << server.lastError();
        acknowledgedNow = 0;
        port = server.httpsPort();
    }
    done = true;
    for (std::thread& writer : writers) writer.join();

    ASSERT_GT(acknowledged.size(), static_cast<std::size_t>(kKills * kWriters));
    auto reader = Secure(server.httpsPort(), server.caFile());
    std::size_t lost = 0;
    for (const auto& [key, data] : acknowledged) {
        const int writer = key[1] - '0';
        const httplib::Result answer = reader->Get("/data/me/" + key + "?access_token=" + tokens[writer]);
        ASSERT_TRUE(answer) << key;
        if (answer->status != 200 || answer->body != data) {
            ++lost;
            ADD_FAILURE() << key << " was acknowledged, then read back " << answer->status;
        }
    }
    std::printf("%zu acknowledged writes across %d kills, %zu lost\n", acknowledged.size(), kKills, lost);
    EXPECT_TRUE(server.stop()) << server.lastError();
}

}  // namespace
