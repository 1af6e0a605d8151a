// larkserver killed with SIGKILL at random instants while eight players
// write, two of each kind: saves (storage), inbox sends with their message
// id, purchase reports with their receipts, and tracking packages. It is
// started again on its data each time. A writer whose answer is lost sends
// the same write again (as the game does) until it is acknowledged. Every
// acknowledged write reads back afterwards, and none is kept twice. The
// instants come from a seed, printed; LARK_KILL_SEED=N runs the same ones
// again.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/devicestore/receipt/StoreReceipt.h"
#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/testing/ServerFixture.h"

namespace {

using larkserver_test::ServerFixture;

constexpr int kKills = 20;
enum class Kind { Storage, Inbox, Purchase, Tracking };
constexpr Kind kWriters[] = {Kind::Storage, Kind::Inbox, Kind::Purchase, Kind::Tracking,
                             Kind::Storage, Kind::Inbox, Kind::Purchase, Kind::Tracking};
constexpr int kWriterCount = static_cast<int>(std::size(kWriters));
constexpr const char* kForm = "application/x-www-form-urlencoded";

std::unique_ptr<httplib::Client> Secure(int port, const std::string& ca) {
    auto client = std::make_unique<httplib::Client>("https://127.0.0.1:" + std::to_string(port));
    client->set_ca_cert_path(ca);
    client->enable_server_certificate_verification(true);
    client->set_keep_alive(true);
    client->set_connection_timeout(2, 0);
    client->set_read_timeout(10, 0);
    return client;
}

// One write of writer `w`, its `n`th: its name (unique across writers) and
// the request that makes it, the same on every retry but for the purchase
// report's nonce (a fresh one each time, as the partner wants).
struct Write {
    std::string name;
    std::string data;  // storage: the value
};

httplib::Result Send(httplib::Client& client, Kind kind, const Write& write, const std::string& token,
                     const std::string& storeKey, int attempt) {
    switch (kind) {
        case Kind::Storage:
            return client.Post("/data/me/" + write.name, "access_token=" + token + "&data=" + write.data,
                               kForm);
        case Kind::Inbox: {
            Json::Value message(Json::objectValue);
            message["body"] = write.name;
            return client.Post("/messages/inbox/iphone:mailbox",
                               "access_token=" + token + "&message_id=" + write.name +
                                   "&message=" + larkserver::UrlEncode(larkserver::WriteJson(message)),
                               kForm);
        }
        case Kind::Purchase: {
            const std::string receipt = platform::SignReceipt({write.name, "gems", 1, 1798675200}, storeKey);
            const httplib::Headers headers = {{"X-App", "game"},
                                              {"X-App-Version", "1"},
                                              {"X-App-Nounce", write.name + "-" + std::to_string(attempt)}};
            return client.Post("/partners/inapp_crm/", headers,
                               "action=end_transaction&token=" + token + "&content_id=gems&device_id=kill" +
                                   "&rdata=" + larkserver::UrlEncode(larkserver::EncodeBase64(receipt)),
                               kForm);
        }
        default: {
            // Tracking: package n ends at n + 1 of one file of the writer's own device.
            Json::Value package(Json::objectValue);
            const std::size_t dash = write.name.find('-');
            package["ogid"] = 7;
            package["udid"] = write.name.substr(0, dash);
            package["pkg_id"] = std::to_string(std::stoi(write.name.substr(dash + 1)) + 1) + " | 1";
            package["events"].append(write.name);
            return client.Post("/", larkserver::WriteJson(package), "application/json");
        }
    }
}

TEST(ServerKills, EveryAcknowledgedWriteSurvivesAKillOnce) {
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
    std::string storeKey, error;
    ASSERT_TRUE(platform::ReadStoreKeyFile(server.storeKeyFile(), storeKey, error)) << error;
    std::vector<std::string> tokens;
    for (int w = 0; w < kWriterCount + 1; ++w) {
        // The last is the inbox's recipient.
        const std::string user = w < kWriterCount ? "writer" + std::to_string(w) : "mailbox";
        const httplib::Result answer =
            Secure(server.httpsPort(), server.caFile())
                ->Post("/authorize",
                       "client_id=game&username=iphone%3A" + user +
                           "&password=pw&grant_type=password&scope=storage%20message"
                           "&access_token_only=1",
                       kForm);
        ASSERT_TRUE(answer && answer->status == 200);
        tokens.push_back(answer->body);
    }

    // The port of the running server, 0 while it is down.
    std::atomic<int> port{server.httpsPort()};
    std::atomic<bool> done{false};
    std::atomic<int> acknowledgedNow{0};  // since the last start
    std::atomic<int> retries{0};
    std::mutex lock;
    std::vector<std::pair<int, Write>> acknowledged;  // writer, write
    const std::string ca = server.caFile();
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriterCount; ++w) {
        writers.emplace_back([&, w] {
            std::unique_ptr<httplib::Client> client;
            int clientPort = 0;
            int attempt = 0;
            for (int n = 0; !done.load();) {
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
                const std::string name = "w" + std::to_string(w) + "-" + std::to_string(n);
                const Write write{name, name + std::string(200 + n % 300, static_cast<char>('a' + n % 26))};
                const httplib::Result answer =
                    Send(*client, kWriters[w], write, tokens[w], storeKey, attempt);
                if (!answer || answer->status != 200) {
                    // The server went down: the same write again, on a new connection to the next one.
                    client.reset();
                    ++attempt;
                    ++retries;
                    continue;
                }
                std::lock_guard<std::mutex> hold(lock);
                acknowledged.emplace_back(w, write);
                ++acknowledgedNow;
                ++n;
                attempt = 0;
            }
        });
    }

    std::uniform_int_distribution<int> instant(0, 150);
    for (int k = 0; k < kKills; ++k) {
        // Writes are going on: the kill falls among them.
        for (int waited = 0; acknowledgedNow.load() < kWriterCount && waited < 20000; waited += 2)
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

    ASSERT_GT(acknowledged.size(), static_cast<std::size_t>(kKills * kWriterCount));
    // How many times each write is kept, by kind, for every write (acknowledged or not).
    std::map<std::string, int> inbox, purchases, tracking;
    for (const auto& row : server.sql("SELECT body FROM messaging_messages")) ++inbox[row[0]];
    // A purchase is kept once by its transaction id; a retried report must
    // count as a repeat, never as a receipt used twice.
    for (const auto& row : server.sql("SELECT transaction_id FROM ecomm_receipts")) ++purchases[row[0]];
    EXPECT_TRUE(server.sql("SELECT transaction_id FROM ecomm_refusals").empty());
    for (const auto& row : server.sql("SELECT event FROM tracking_events")) ++tracking[row[0]];
    ASSERT_FALSE(inbox.empty() || purchases.empty() || tracking.empty()) << server.lastError();
    for (const auto* kept : {&inbox, &tracking})
        for (const auto& [name, count] : *kept)
            EXPECT_EQ(count, 1) << name << " is kept " << count << " times";

    auto reader = Secure(server.httpsPort(), server.caFile());
    std::size_t lost = 0;
    for (const auto& [w, write] : acknowledged) {
        bool kept = false;
        switch (kWriters[w]) {
            case Kind::Storage: {
                const httplib::Result answer =
                    reader->Get("/data/me/" + write.name + "?access_token=" + tokens[w]);
                ASSERT_TRUE(answer) << write.name;
                kept = answer->status == 200 && answer->body == write.data;
                break;
            }
            case Kind::Inbox:
                kept = inbox.count(write.name) != 0;
                break;
            case Kind::Purchase:
                kept = purchases.count(write.name) != 0;
                break;
            case Kind::Tracking:
                kept = tracking.count("\"" + write.name + "\"") != 0;
                break;
        }
        if (!kept) {
            ++lost;
            ADD_FAILURE() << write.name << " was acknowledged, then not found";
        }
    }
    std::printf("%zu acknowledged writes of four kinds across %d kills, %d retried sends, %zu lost\n",
                acknowledged.size(), kKills, retries.load(), lost);
    EXPECT_TRUE(server.stop()) << server.lastError();
}

}  // namespace
