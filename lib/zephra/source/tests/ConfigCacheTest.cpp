// The configuration facade's cache against a larkserver of the test's own,
// with a documents folder of the test's own: downloads through the server's
// chain (tags, 304, the chain's expiries, 305), the sealed files and their
// index, the purge, the removal, and the table read back as written.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "iap/oi/ConfigEnvelope.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Kelvane.h"
#include "lib/zephra/source/tests/FacadeTestSupport.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using zephra::Zephra_Kelvane;

constexpr std::uint32_t k2030 = 1893456000;  // 2030-01-01 00:00:00Z
constexpr std::uint32_t k2031 = 1924992000;  // 2031-01-01 00:00:00Z

Json::Value Parsed(const std::string& text) {
    Json::Value value;
    std::istringstream in(text);
    Json::parseFromStream(Json::CharReaderBuilder(), in, &value, nullptr);
    return value;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class ConfigCacheTest : public zephra_test::FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        if (HasFatalFailure()) return;
        zephra::ClientSettings settings = Settings();
        settings.documentsFolder = documents.Path();
        client = std::make_unique<zephra::Zephra>(settings);
        ASSERT_EQ(client->Init("larkhollow"), 0);
        SeedChain(R"([{"expiry": "2030-01-01 00:00:00Z", "n": 1},
                      {"expiry": "2031-01-01 00:00:00Z", "n": 2},
                      {"expiry": "", "n": 3}])");
    }
    void TearDown() override {
        client.reset();
        FacadeTest::TearDown();
    }
    void SeedChain(const std::string& configs) {
        Json::Value body(Json::objectValue);
        body["configs"] = Parsed(configs);
        ASSERT_TRUE(server.control("PUT", "/configs", body)) << server.lastError();
    }
    Zephra_Kelvane& Facade() { return client->GetZephraKelvane(); }
    int Download(int count, Zephra_Kelvane::DownloadReport* report = nullptr) {
        return Facade().DownloadConfig(
            count,
            [report](const Zephra_Kelvane::DownloadReport& r) {
                if (report != nullptr) *report = r;
            },
            false, nullptr, nullptr);
    }
    // The expiries of the table, and whether each file opens to its number.
    std::string Table() {
        std::string text;
        for (const auto& [expiry, entry] : Facade().GetConfigTable()) {
            std::string payload;
            const std::string sealed = FileBytes(Path(entry[0]));
            const int opened =
                iap::OpenEnvelope(sealed.data(), sealed.size(), client->GetConfigKey(), payload);
            text += std::to_string(expiry) + ":" + entry[0] + ":" +
                    (opened == 0 ? std::to_string(Parsed(payload)["n"].asInt())
                                 : "sealed " + std::to_string(opened)) +
                    (entry[1].empty() ? ":no tag" : "") + " ";
        }
        return text;
    }
    std::string Path(const std::string& name) { return documents / name; }
    // The "now" fields the configuration requests sent after `since`, "-" for none.
    std::string NowsSent(uint64_t since) {
        std::string nows;
        for (const auto& request : RequestsTo("/configs/users/me", since)) {
            const std::string now = request.queryField("now");
            nows +=
                (now.empty() ? "-" : now) + (request.header("If-None-Match").empty() ? "" : " tag") + "; ";
        }
        return nows;
    }
    // A fresh facade over the same folder, as the next run starts.
    std::unique_ptr<zephra::Zephra> NextRun() {
        zephra::ClientSettings settings = Settings();
        settings.documentsFolder = documents.Path();
        auto next = std::make_unique<zephra::Zephra>(settings);
        EXPECT_EQ(next->Init("larkhollow"), 0);
        return next;
    }

    kesto_test::TempDir documents;
    std::unique_ptr<zephra::Zephra> client;
};

TEST_F(ConfigCacheTest, DownloadsFollowTheChainIntoSealedFiles) {
    uint64_t since = server.lastSeq();
    Zephra_Kelvane::DownloadReport report;
    EXPECT_EQ(Download(4, &report), Zephra_Kelvane::kChainEnded);
    EXPECT_TRUE(report.updated);
    EXPECT_FALSE(report.failed);
    // Pass 0 as the player, then 150 s past each expiry; the far future ends it unasked.
    EXPECT_EQ(NowsSent(since), "-; 2030-01-01 00:02:30Z; 2031-01-01 00:02:30Z; ");
    EXPECT_EQ(Table(),
              "1893456000:config1893456000:1 1924992000:config1924992000:2 "
              "2145938400:config2145938400:3 ");
    for (const auto& [expiry, entry] : Facade().GetConfigTable()) {
        EXPECT_FALSE(entry[1].empty());
        EXPECT_EQ(FileBytes(Path(entry[0])).find("\"n\""), std::string::npos) << "stored in the clear";
    }
    EXPECT_EQ(FileBytes(Path("filesConfig.dat")).find("config"), std::string::npos) << "stored in the clear";
    std::string current;
    ASSERT_EQ(Facade().GetCurrentConfig(current), 0);
    EXPECT_EQ(Parsed(current)["n"].asInt(), 1);

    // Again with the tags: every pass 304, nothing written.
    const auto written = std::filesystem::last_write_time(Path("config1893456000"));
    since = server.lastSeq();
    EXPECT_EQ(Download(4, &report), Zephra_Kelvane::kChainEnded);
    EXPECT_TRUE(report.updated);
    EXPECT_EQ(NowsSent(since), "- tag; 2030-01-01 00:02:30Z tag; 2031-01-01 00:02:30Z tag; ");
    EXPECT_EQ(std::filesystem::last_write_time(Path("config1893456000")), written);

    // The next run reads the index back, tags in their places.
    auto next = NextRun();
    EXPECT_EQ(next->GetZephraKelvane().GetCachedConfigCount(), 3);
    EXPECT_EQ(next->GetZephraKelvane().GetConfigTable(), Facade().GetConfigTable());

    // A changed configuration replaces the first entry and those after it.
    SeedChain(R"([{"expiry": "2030-01-01 00:00:00Z", "n": 11}, {"expiry": "", "n": 13}])");
    EXPECT_EQ(Download(3), Zephra_Kelvane::kChainEnded);
    EXPECT_EQ(Table(), "1893456000:config1893456000:11 2145938400:config2145938400:13 ");
    EXPECT_FALSE(std::filesystem::exists(Path("config1924992000")));

    // One changed byte in the current file: -4.
    std::string sealed = FileBytes(Path("config1893456000"));
    sealed[7] ^= 0x01;
    WriteBytes(Path("config1893456000"), sealed);
    current.clear();
    EXPECT_EQ(Facade().GetCurrentConfig(current), Zephra_Kelvane::kTampered);
    EXPECT_TRUE(current.empty());
}

TEST_F(ConfigCacheTest, AnEmptyExpiryIsTheFarFutureAndEndsTheChain) {
    SeedChain(R"([{"expiry": "", "n": 7}])");
    const uint64_t since = server.lastSeq();
    EXPECT_EQ(Download(3), Zephra_Kelvane::kChainEnded);
    EXPECT_EQ(NowsSent(since), "-; ");
    EXPECT_EQ(Table(), "2145938400:config2145938400:7 ");
    // A second download of a known expiry writes nothing and answers 0.
    const auto written = std::filesystem::last_write_time(Path("config2145938400"));
    const auto sealedTable = FileBytes(Path("filesConfig.dat"));
    std::vector<zephra::BaseJSONServiceResponse> items{
        zephra::BaseJSONServiceResponse(Parsed(R"({"expiry": "", "n": 8})"))};
    EXPECT_EQ(Facade().StoreDownloadedConfig(items, "other"), 0);
    EXPECT_EQ(Table(), "2145938400:config2145938400:7 ");
    EXPECT_EQ(std::filesystem::last_write_time(Path("config2145938400")), written);
    EXPECT_EQ(FileBytes(Path("filesConfig.dat")), sealedTable);
}

TEST_F(ConfigCacheTest, WhatADownloadRefusesToStore) {
    struct Case {
        const char* name;
        const char* config;
        int code;
    };
    const Case cases[] = {
        {"no expiry", R"({"n": 1})", Zephra_Kelvane::kNoExpiry},
        {"an expiry of another type", R"({"expiry": 5})", Zephra_Kelvane::kNoExpiry},
        {"an expiry of another form", R"({"expiry": "soon"})", Zephra_Kelvane::kNoExpiry},
        {"a null expiry", R"({"expiry": null})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<zephra::BaseJSONServiceResponse> items{zephra::BaseJSONServiceResponse(Parsed(c.config))};
        EXPECT_EQ(Facade().StoreDownloadedConfig(items, ""), c.code);
    }
    EXPECT_EQ(Facade().StoreDownloadedConfig({}, ""), Zephra_Kelvane::kNothing);
    EXPECT_EQ(Table(), "2145938400:config2145938400:0:no tag ");
}

TEST_F(ConfigCacheTest, AFailedFirstPassIsReported) {
    ASSERT_GT(server.addScript(R"({"path": "/configs/users/me", "status": 503, "times": 1})"), 0);
    Zephra_Kelvane::DownloadReport report;
    EXPECT_EQ(Download(3, &report), 503);
    EXPECT_TRUE(report.failed);
    EXPECT_FALSE(report.updated);
    EXPECT_EQ(report.log, "Failed to download config, error: 503 \n");
    EXPECT_TRUE(Facade().GetConfigTable().empty());
    EXPECT_TRUE(Facade().IsReady());
}

TEST_F(ConfigCacheTest, NotReadyWhileTheFirstPassRuns) {
    EXPECT_EQ(Facade().GetCachedConfigCount(), 0) << "no table: 0";
    ASSERT_GT(server.addScript(R"({"path": "/configs/users/me", "hold": true, "times": 1})"), 0);
    std::promise<int> done;
    ASSERT_EQ(Facade().DownloadConfig(
                  1, nullptr, true,
                  [](int, const std::string&, int result, void* data) {
                      static_cast<std::promise<int>*>(data)->set_value(result);
                  },
                  &done),
              0);
    ASSERT_TRUE(server.waitHeld(1));
    EXPECT_EQ(Facade().GetCachedConfigCount(), Zephra_Kelvane::kNotReady);
    server.release();
    EXPECT_EQ(done.get_future().get(), 0);
    EXPECT_EQ(Facade().GetCachedConfigCount(), 1);
}

TEST_F(ConfigCacheTest, PurgeRemovalAndForeignNames) {
    ASSERT_EQ(Download(4), Zephra_Kelvane::kChainEnded);
    // RemoveConfigsFrom at and past the count removes nothing.
    for (std::size_t position : {3U, 4U, 100U}) {
        EXPECT_EQ(Facade().RemoveConfigsFrom(position), 0);
        EXPECT_EQ(Facade().GetConfigTable().size(), 3U);
    }
    // Everything expired: the newest of them stays.
    clock = static_cast<std::int64_t>(Zephra_Kelvane::kForEver) + 10;
    Facade().PurgeExpiredConfigs();
    EXPECT_EQ(Table(), "2145938400:config2145938400:3 ");
    EXPECT_FALSE(std::filesystem::exists(Path("config1893456000")));
    EXPECT_FALSE(std::filesystem::exists(Path("config1924992000")));
    EXPECT_EQ(NextRun()->GetZephraKelvane().GetCachedConfigCount(), 1);
    EXPECT_EQ(Facade().RemoveConfigsFrom(0), Zephra_Kelvane::kNothing);
    EXPECT_TRUE(Facade().GetConfigTable().empty());
    EXPECT_FALSE(std::filesystem::exists(Path("config2145938400")));

    // An index naming other files: refused at reading, and nothing deleted.
    WriteBytes(documents / "x", "keep");
    WriteBytes(documents / "configA", "keep");
    struct Case {
        const char* name;
        std::string table;
        int code;
        std::size_t entries;
    };
    const Case cases[] = {
        {"a parent path", "1;../x;t;", Zephra_Kelvane::kNoAddress, 0},
        {"after a good entry", "5;config5;t;6;configA;t;", Zephra_Kelvane::kNoAddress, 1},
        {"an incomplete entry", "5;config5;", Zephra_Kelvane::kNoAddress, 0},
        {"an expiry not decimal", "5x;config5;t;", Zephra_Kelvane::kNoAddress, 0},
        {"empty tags kept in place", "5;config5;;6;config6;t;", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string sealed;
        ASSERT_EQ(iap::SealEnvelope(c.table, client->GetConfigKey(), sealed), 0);
        WriteBytes(Path("filesConfig.dat"), sealed);
        auto next = NextRun();
        Zephra_Kelvane& facade = next->GetZephraKelvane();
        EXPECT_EQ(facade.LoadConfigTable(), c.code);
        EXPECT_EQ(facade.GetConfigTable().size(), c.entries);
        facade.RemoveConfigsFrom(0);
    }
    EXPECT_EQ(FileBytes(documents / "x"), "keep");
    EXPECT_EQ(FileBytes(documents / "configA"), "keep");
    WriteBytes(Path("filesConfig.dat"), "not sealed");
    EXPECT_EQ(NextRun()->GetZephraKelvane().LoadConfigTable(), Zephra_Kelvane::kNotOpened);
    EXPECT_EQ(NextRun()->GetZephraKelvane().GetCachedConfigCount(), 0);
}

TEST(ConfigTimes, ExpiriesAreUtcInAnyTimeZone) {
    const char* before = std::getenv("TZ");
    const std::string saved = before != nullptr ? before : "";
    // A zone in the POSIX form, 9 hours east: no zone files needed.
    setenv("TZ", "XST-9", 1);
    tzset();
    std::tm parts{};
    strptime("2030-01-01 00:00:00", "%Y-%m-%d %H:%M:%S", &parts);
    ASSERT_EQ(std::mktime(&parts), k2030 - 9 * 3600) << "the zone is in effect";
    EXPECT_EQ(Zephra_Kelvane::ParseExpiry("2030-01-01 00:00:00Z"), k2030);
    EXPECT_EQ(Zephra_Kelvane::ParseExpiry("2031-01-01 00:00:00Z"), k2031);
    EXPECT_EQ(Zephra_Kelvane::FormatTime(k2030 + 150), "2030-01-01 00:02:30Z");
    EXPECT_EQ(Zephra_Kelvane::FormatTime(Zephra_Kelvane::kForEver), "2038-01-01 06:00:00Z");
    EXPECT_EQ(Zephra_Kelvane::ParseExpiry(""), -1);
    EXPECT_EQ(Zephra_Kelvane::ParseExpiry("2030-01-01"), -1);
    if (before != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
