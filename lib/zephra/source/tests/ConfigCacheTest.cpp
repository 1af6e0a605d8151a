// The configuration facade's cache against a larkserver of the test's own,
// with a documents folder of the test's own: downloads through the server's
// chain (tags, 304, the chain's expiries, 305), the sealed files and their
// index, the purge, the removal, and the table read back as written; then
// the start and the refreshes applying the cached or the default
// configuration to an offline catalogue and a marketing-action manager of
// the test's own and a purchase store that answers when the test says.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "iap/oi/ConfigEnvelope.h"
#include "iap/oi/OfflineStore.h"
#include "lib/zephra/source/CrmManager.h"
#include "lib/zephra/source/OnlineClient.h"
#include "lib/zephra/source/UserProfile.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Bramholt.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Kelvane.h"
#include "lib/zephra/source/tests/FacadeTestSupport.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using zephra::Zephra_Kelvane;

constexpr std::uint32_t k2030 = 1893456000;  // 2030-01-01 00:00:00Z
constexpr std::uint32_t k2031 = 1924992000;  // 2031-01-01 00:00:00Z

Json::Value ConfigCacheParsed(const std::string& text) {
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
        body["configs"] = ConfigCacheParsed(configs);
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
                    (opened == 0 ? std::to_string(ConfigCacheParsed(payload)["n"].asInt())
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
    EXPECT_EQ(ConfigCacheParsed(current)["n"].asInt(), 1);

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
        zephra::BaseJSONServiceResponse(ConfigCacheParsed(R"({"expiry": "", "n": 8})"))};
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
        std::vector<zephra::BaseJSONServiceResponse> items{
            zephra::BaseJSONServiceResponse(ConfigCacheParsed(c.config))};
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

// A purchase store that keeps the refreshes it is asked for and answers
// them when the test says; `refuse` is what it answers at once instead.
struct HeldStore : Zephra_Kelvane::PurchaseStore {
    std::uint32_t Refresh(const std::string& configuration, std::function<void(bool)> done) override {
        refreshed.push_back(configuration);
        if (refuse == 0) pending = std::move(done);
        return refuse;
    }
    void SetSyndraEnabled(bool enabled) override { switches.push_back(enabled); }
    bool Answer(bool ok) {
        if (!pending) return false;
        auto done = std::move(pending);
        pending = nullptr;
        done(ok);
        return true;
    }
    std::vector<std::string> refreshed;
    std::function<void(bool)> pending;
    std::uint32_t refuse = 0;
    std::vector<bool> switches;
};

// The offline catalogue's item names, joined by spaces.
std::string Items(const oi::OfflineStore& store) {
    if (store.GetItems() == nullptr) return "(none)";
    std::string names;
    for (std::size_t i = 0; i < store.GetItems()->GetCount(); ++i)
        names += (names.empty() ? "" : " ") + std::string(store.GetItems()->GetAt(i)->GetName());
    return names;
}

std::string Catalogue(const std::string& item) {
    return R"({"prices": [{"item": ")" + item +
           R"(", "quantity": 1, "billing_methods": [{"type": "virtual", "name": "shop", "price": [{"currency": "coins", "price": 5}]}]}]})";
}

bool CountEvents(void* data, bool, Json::Value) {
    ++*static_cast<int*>(data);
    return true;
}

class ConfigFacadeTest : public ConfigCacheTest {
protected:
    void SetUp() override {
        ConfigCacheTest::SetUp();
        if (HasFatalFailure()) return;
        Facade().SetConsumers({&offline, &crm, &store});
        const std::string text = R"({"expiry": "", "offline_store": )" + Catalogue("hut") +
                                 R"(, "iap": {"en": {"prices": "en"}, "fr": {"prices": "fr"}}})";
        ASSERT_EQ(iap::SealEnvelope(text, client->GetConfigKey(), sealedDefault), 0);
        parameters.language = "fr";
        parameters.defaultConfig = sealedDefault.data();
        parameters.defaultConfigLength = static_cast<std::int32_t>(sealedDefault.size());
        parameters.crmListener = &CountEvents;
        parameters.crmListenerData = &events;
    }
    // The chain's first configuration, with its sections.
    void SeedFull(const std::string& language = "fr") {
        SeedChain(R"([{"expiry": "2030-01-01 00:00:00Z", "n": 1, "offline_store": )" + Catalogue("well") +
                  R"(, "iap": {")" + language + R"(": {"prices": "cached"}}, "pointcut_actions": []}])");
    }
    int Start(std::vector<Zephra_Kelvane::InitReport>& reports) {
        return Facade().Initialize(
            parameters, [&reports](const Zephra_Kelvane::InitReport& r) { reports.push_back(r); }, false,
            nullptr, nullptr);
    }
    int RefreshCached(std::vector<Zephra_Kelvane::RefreshReport>& reports) {
        return Facade().RefreshFromCachedConfig(
            [&reports](const Zephra_Kelvane::RefreshReport& r) { reports.push_back(r); }, false, nullptr,
            nullptr);
    }
    // The profile the server keeps for the device, with a "credential" member.
    void NameProfileCredential(const std::string& credential) {
        Json::Value profile(Json::objectValue);
        profile["total_playtime"] = 0;
        profile["credential"] = credential;
        ASSERT_EQ(
            client->GetZephraBramholt().SetProfile(16, profile, 3, "me", "", "", false, nullptr, nullptr), 0);
        zephra::UserProfile* held = client->GetZephraBramholt().GetUserProfile();
        ASSERT_EQ(held->Initialize(16, false, nullptr, nullptr), 0);
        ASSERT_EQ(held->RefreshProfile(), 0);
    }

    oi::OfflineStore offline;
    zephra::CrmManager crm;
    HeldStore store;
    std::string sealedDefault;
    Zephra_Kelvane::InitParameters parameters;
    int events = 0;
};

TEST_F(ConfigFacadeTest, AFirstStartAppliesTheDefaultOnceTheStoreAnswered) {
    const uint64_t since = server.lastSeq();
    std::vector<Zephra_Kelvane::InitReport> reports;
    EXPECT_EQ(Start(reports), 0);
    EXPECT_TRUE(reports.empty()) << "the store has not answered";
    EXPECT_EQ(Items(offline), "hut");
    EXPECT_FALSE(crm.IsInitialized());
    EXPECT_EQ(store.refreshed, (std::vector<std::string>{R"({"prices":"fr"})"}));
    EXPECT_TRUE(client->GetZephraBramholt().GetUserProfile()->IsInitialized());
    const auto registered = RequestsTo("/devices/mydevice", since);
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].formField("language"), "fr");
    EXPECT_TRUE(RequestsTo("/configs/users/me", since).empty());

    ASSERT_TRUE(store.Answer(true));
    ASSERT_EQ(reports.size(), 1u);
    const Zephra_Kelvane::InitReport& report = reports[0];
    EXPECT_EQ(
        report.log,
        "Could not init local data, error: -14\n"
        "Error getting a stored config, the CrmManager will not be Initialized and Offline Items and IAP "
        "will be using the default game config \n");
    EXPECT_FALSE(report.error);
    EXPECT_TRUE(report.offlineStoreReady);
    EXPECT_FALSE(report.crmReady);
    EXPECT_TRUE(report.userProfileReady);
    EXPECT_TRUE(report.storeReady);
    EXPECT_TRUE(report.finished);
    EXPECT_FALSE(store.Answer(true));
    EXPECT_EQ(reports.size(), 1u) << "one answer, one report";
}

TEST_F(ConfigFacadeTest, AQueuedStartRunsOnTheParametersItCopied) {
    std::vector<Zephra_Kelvane::InitReport> reports;
    std::promise<int> done;
    {
        const Zephra_Kelvane::InitParameters gone = parameters;
        ASSERT_EQ(Facade().Initialize(
                      gone, [&reports](const Zephra_Kelvane::InitReport& r) { reports.push_back(r); }, true,
                      [](int code, const std::string&, int result, void* data) {
                          static_cast<std::promise<int>*>(data)->set_value(code * 1000 + result);
                      },
                      &done),
                  0);
    }
    EXPECT_EQ(done.get_future().get(), Zephra_Kelvane::kInitialize * 1000);
    EXPECT_EQ(Items(offline), "hut");
    EXPECT_EQ(store.refreshed, (std::vector<std::string>{R"({"prices":"fr"})"}));
    ASSERT_TRUE(store.Answer(true));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].finished);
}

TEST_F(ConfigFacadeTest, AStartWithACachedConfigurationAppliesItToTheThreeConsumers) {
    SeedFull();
    ASSERT_EQ(Download(1), 0);
    NameProfileCredential("other:someone");
    // Another player's profile: the cache was theirs, the default applies.
    std::vector<Zephra_Kelvane::InitReport> reports;
    EXPECT_EQ(Start(reports), 0);
    EXPECT_TRUE(Facade().GetConfigTable().empty());
    EXPECT_FALSE(std::filesystem::exists(Path("config1893456000")));
    EXPECT_FALSE(std::filesystem::exists(Path("filesConfig.dat")));
    EXPECT_EQ(Items(offline), "hut");
    ASSERT_TRUE(store.Answer(true));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].userProfileReady);

    // The same player: the cached configuration goes to all three.
    ASSERT_EQ(Download(1), 0);
    std::string details;
    ASSERT_EQ(client->GetCredentialDetails(16, 2, details), 0);
    NameProfileCredential(details);
    offline.Reset();
    reports.clear();
    store.refreshed.clear();
    EXPECT_EQ(Start(reports), 0);
    EXPECT_EQ(Items(offline), "well");
    EXPECT_TRUE(crm.IsInitialized());
    EXPECT_EQ(store.refreshed, (std::vector<std::string>{R"({"prices":"cached"})"}));
    ASSERT_TRUE(store.Answer(false));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].log,
              "OfflineItems initialized with the cached game config\n"
              "Failed to refresh IAP with cached config");
    EXPECT_TRUE(reports[0].error);
    EXPECT_TRUE(reports[0].offlineStoreReady);
    EXPECT_TRUE(reports[0].crmReady);
    EXPECT_FALSE(reports[0].storeReady);
    EXPECT_TRUE(Facade().GetConfigTable().size() == 1u) << "kept";
    crm.Dispatch(9, true, Json::Value());
    crm.Dispatch(12, true, Json::Value());
    EXPECT_EQ(events, 1) << "the listener hears the action events only";
}

TEST_F(ConfigFacadeTest, ACachedFileChangedOrAStoreRefusingFallsBack) {
    SeedFull("en");
    ASSERT_EQ(Download(1), 0);
    std::string sealed = FileBytes(Path("config1893456000"));
    sealed[7] ^= 0x01;
    WriteBytes(Path("config1893456000"), sealed);
    store.refuse = 0x80000003;
    std::vector<Zephra_Kelvane::InitReport> reports;
    EXPECT_EQ(Start(reports), 0);
    EXPECT_EQ(Items(offline), "hut") << "-4: the default";
    EXPECT_FALSE(crm.IsInitialized());
    EXPECT_FALSE(store.Answer(true));
    EXPECT_TRUE(reports.empty()) << "a refused refresh is never answered";

    // The refreshes: the cached file still does not open; the default's
    // store step refused, then answered.
    std::vector<Zephra_Kelvane::RefreshReport> refreshes;
    EXPECT_EQ(RefreshCached(refreshes), Zephra_Kelvane::kTampered);
    EXPECT_TRUE(refreshes.empty());
    EXPECT_EQ(Facade().RefreshFromDefaultConfig(
                  [&refreshes](const Zephra_Kelvane::RefreshReport& r) { refreshes.push_back(r); }, false,
                  nullptr, nullptr),
              static_cast<int>(0x80000003));
    store.refuse = 0;
    EXPECT_EQ(Facade().RefreshFromDefaultConfig(
                  [&refreshes](const Zephra_Kelvane::RefreshReport& r) { refreshes.push_back(r); }, false,
                  nullptr, nullptr),
              0);
    ASSERT_TRUE(store.Answer(true));
    ASSERT_EQ(refreshes.size(), 1u);
    // The first refresh's failure is in the report the answer completed.
    EXPECT_EQ(refreshes[0].log, "Failed to refresh IAP with default config, error: " +
                                    std::to_string(static_cast<std::int32_t>(0x80000003)) + "\n");
    EXPECT_TRUE(refreshes[0].error);
    EXPECT_TRUE(refreshes[0].offlineStoreReady);
    EXPECT_TRUE(refreshes[0].storeReady);
    EXPECT_EQ(store.refreshed.back(), R"({"prices":"fr"})");
}

TEST_F(ConfigFacadeTest, RefreshFromTheCacheAppliesAndReportsAfterReturning) {
    std::vector<Zephra_Kelvane::RefreshReport> reports;
    EXPECT_EQ(RefreshCached(reports), Zephra_Kelvane::kNothing);
    EXPECT_TRUE(store.refreshed.empty());
    // Without a start the facade has no language: English's entry.
    SeedFull("en");
    ASSERT_EQ(Download(1), 0);
    EXPECT_EQ(RefreshCached(reports), 0);
    EXPECT_TRUE(reports.empty()) << "reported once the store answered";
    EXPECT_EQ(Items(offline), "well");
    EXPECT_TRUE(crm.IsInitialized());
    EXPECT_EQ(store.refreshed, (std::vector<std::string>{R"({"prices":"cached"})"}));
    ASSERT_TRUE(store.Answer(true));
    ASSERT_EQ(reports.size(), 1u);
    // The report carries the earlier refusal's line, then the flags of this one.
    EXPECT_EQ(reports[0].log, "No cached config available");
    EXPECT_TRUE(reports[0].offlineStoreReady);
    EXPECT_TRUE(reports[0].crmReady);
    EXPECT_TRUE(reports[0].storeReady);

    // Queued: the operation's callback, then the report when the store answers.
    reports.clear();
    std::promise<int> done;
    ASSERT_EQ(Facade().RefreshFromCachedConfig(
                  [&reports](const Zephra_Kelvane::RefreshReport& r) { reports.push_back(r); }, true,
                  [](int code, const std::string&, int result, void* data) {
                      static_cast<std::promise<int>*>(data)->set_value(code * 1000 + result);
                  },
                  &done),
              0);
    EXPECT_EQ(done.get_future().get(), Zephra_Kelvane::kRefreshFromCachedConfig * 1000);
    ASSERT_TRUE(store.Answer(true));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].log.empty());
}

TEST_F(ConfigFacadeTest, NothingCountsOrAppliesWhileTheFirstPassRuns) {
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
    std::vector<Zephra_Kelvane::RefreshReport> reports;
    EXPECT_EQ(RefreshCached(reports), Zephra_Kelvane::kNotReady);
    EXPECT_TRUE(store.refreshed.empty());
    server.release();
    EXPECT_EQ(done.get_future().get(), 0);
    EXPECT_EQ(Facade().GetCachedConfigCount(), 1);
    EXPECT_EQ(store.switches, (std::vector<bool>{true}));
}

TEST_F(ConfigFacadeTest, TheGameCancelsTheRunningAndTheQueuedRequests) {
    ASSERT_GT(server.addScript(R"({"path": "/configs/users/me", "hold": true, "times": 1})"), 0);
    zephra_test::Callbacks calls;
    Zephra_Kelvane::DownloadReport report;
    ASSERT_EQ(Facade().DownloadConfig(
                  2, [&report](const Zephra_Kelvane::DownloadReport& r) { report = r; }, true,
                  &zephra_test::Callbacks::Record, &calls),
              0);
    ASSERT_TRUE(server.waitHeld(1));
    std::vector<zephra::BaseJSONServiceResponse> items;
    ASSERT_EQ(Facade().GetConfig(16, "", &items, "myprofile", "default", "", "", true,
                                 &zephra_test::Callbacks::Record, &calls),
              0);
    const uint64_t since = server.lastSeq();
    zephra::ZephraOnlineClient online(*client, &crm);
    online.CancelConfigurationRequests();
    ASSERT_TRUE(zephra_test::WaitFor([&] { return calls.Count() == 2; }));
    server.release();
    // Whichever finishes first: the download aborted, the queued request never sent.
    for (const auto& call : calls.Calls()) {
        SCOPED_TRACE(call.operationCode);
        EXPECT_TRUE(call.operationCode == Zephra_Kelvane::kDownloadConfig ||
                    call.operationCode == Zephra_Kelvane::kGetConfig);
        EXPECT_NE(call.result, 0);
        if (call.operationCode == Zephra_Kelvane::kGetConfig) {
            EXPECT_EQ(call.result, 606);
        }
    }
    EXPECT_TRUE(report.failed);
    EXPECT_TRUE(RequestsTo("/configs/users/me", since).empty());
    EXPECT_TRUE(Facade().GetConfigTable().empty());
}

TEST(ConfigSections, WhatAConfigurationGivesItsConsumers) {
    struct Case {
        const char* name;
        const char* text;
        bool read;
        const char* offline;
        const char* iap;
        std::int64_t expiry;
    };
    const Case cases[] = {
        {"the language's entry", R"({"expiry": "2030-01-01 00:00:00Z", "offline_store": {"prices": []},
          "iap": {"fr": 1, "en": 2}})",
         true, R"({"prices":[]})", "1", k2030},
        {"else English", R"({"expiry": "", "iap": {"de": 1, "en": 2}})", true, "null", "2",
         Zephra_Kelvane::kForEver},
        {"else the member whole", R"({"iap": {"de": 1}})", true, "null", R"({"de":1})", -1},
        {"an expiry of another form", R"({"expiry": "soon", "iap": [1]})", true, "null", "[1]", -1},
        {"a null expiry", R"({"expiry": null})", true, "null", "null", Zephra_Kelvane::kForEver},
        {"an expiry before 1970", R"({"expiry": "1015-01-01 00:00:00Z"})", true, "null", "null", -1},
        {"no object", "[1]", false, "", "", -1},
        {"no JSON", "{", false, "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Zephra_Kelvane::ConfigSections sections;
        EXPECT_EQ(Zephra_Kelvane::ReadConfigSections(c.text, "fr", sections), c.read);
        EXPECT_EQ(sections.offlineStore, c.offline);
        EXPECT_EQ(sections.iap, c.iap);
        EXPECT_EQ(sections.expiry, c.expiry);
    }
}

}  // namespace
