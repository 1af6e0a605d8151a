// The community server configuration: its request and answers against a
// larkserver the test starts (the saved file written exactly, the refusals,
// the saved file standing in after a time-out, error 101), the version
// format, the readers of "oconf.bar" and "serverConfig.sav", and a kill
// while the saved file is rewritten.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/ovsociallib/src/ovlive/OVWTServerConfig.h"
#include "lib/ovsociallib/src/tests/CommunityTestSupport.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace sociallib_test {
namespace {

using namespace sociallib;

// Mixes line ends and spacing on purpose of the reader: "OGI" has a space after the colon and ends
// in CR LF, "GameVer" has neither. The last key has no value.
constexpr const char* kShipped = "OGI: 41527\r\nGameVer:1.0.0a\nCAFilePath:\n";

std::string ReadFile(const std::string& path) {
    std::string text;
    if (!kesto::stream::ReadWholeFile(path, text)) return "(missing)";
    return text;
}

class ServerConfigTest : public CommunityFixture {
protected:
    void SetUpWithServer() override {
        settings.serverUrl = server.configBase();
        // Looks at `shipped` on each call, so a test can change the text before it makes a
        // component. Other names read as empty.
        settings.readFile = [this](const char* name) {
            return std::string(name) == "oconf.bar" ? shipped : "";
        };
        settings.savedConfigPath = saved();
        // A fixed day, so the saved "Date: 126-182" line can be compared exactly.
        settings.today = [](int& year, int& day) {
            year = 126;
            day = 182;
        };
    }

    std::string saved() const { return dir / "serverConfig.sav"; }
    // Destroys the component made before, so a reference from an earlier call must not be used
    // again.
    OVWTServerConfig& Make(const char* version = "1.0.0a") {
        component = std::make_unique<OVWTServerConfig>(*context, version, 0);
        return *component;
    }
    // Starts function 1 and updates until the client heard of it.
    bool Fetch() {
        // 99 is none of the results expected here, so a call that leaves the variable untouched is
        // noticed.
        int result = 99;
        if (component->GetWebConfig(&result) != 1 || result != 0) return false;
        // Waits for the list of events to be non-empty. Before a second fetch the events have to
        // be cleared, or this returns at once on the old one.
        return UpdateUntil(*manager, [&] { return !client.events.empty(); });
    }
    std::string OwnCommunityUrl() const { return server.communityUrl(); }

    kesto_test::TempDir dir;
    // A reference and no copy: changes made here reach the fixture's own settings.
    sociallib::CommunitySettings& settings = communitySettings;
    std::string shipped = kShipped;
    std::unique_ptr<OVWTServerConfig> component;
};

TEST_F(ServerConfigTest, ACompleteAnswerIsSavedExactlyAndReported) {
    Json::Value entries(Json::objectValue);
    entries["min"] = Json::Value();  // the answer: VonderURL, type, VonderPHPVerNo, latest
    entries["configured"] = "1";
    ASSERT_TRUE(server.setConfig(entries));
    OVWTServerConfig& configuration = Make();
    EXPECT_EQ(configuration.GetUrl(), server.configBase() + "/ope/ServerConfig.php");
    EXPECT_EQ(configuration.getGameId(), 41527);
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(client.events, std::vector<std::string>{"success 1 "});
    EXPECT_TRUE(config.loaded);
    EXPECT_EQ(config.table.count("configured"), 0u) << "\"configured\" never enters the table";
    // Compared byte for byte, so the three header lines, the order of the entries and the CR LF
    // ends all belong to the expected format.
    EXPECT_EQ(ReadFile(saved()),
              "GameVer: 1.0.0a\r\nOGI: 41527\r\nDate: 126-182\r\n"
              "type: 1\r\nlatest: 1.0.0\r\nVonderURL: " +
                  OwnCommunityUrl() + "\r\nVonderPHPVerNo: 1\r\n");
    // The text as the server decoded it; the query carries no version.
    EXPECT_EQ(server.texts(), std::vector<std::string>{"f|1|i|41527|v|1.0.0a|"});
    const auto logged = server.server.requests();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].path, "/ope/ServerConfig.php");
    EXPECT_EQ(logged[0].queryFields.size(), 1u);

    // Every other component now sends there, with its version.
    OVWTWebComponent other(*context);
    other.Init();
    EXPECT_EQ(other.GetUrl(), OwnCommunityUrl());
    EXPECT_EQ(other.GetVersion(), "1");
    EXPECT_EQ(other.GetGameId(), 41527);

    // The call returns 1 both times. The result tells the cases apart: 0 when a request was
    // started, as in Fetch, and 1 when the configuration is already loaded.
    int result = 99;
    EXPECT_EQ(configuration.GetWebConfig(&result), 1);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(manager->IsBusy()) << "a loaded configuration sends nothing";
    EXPECT_EQ(server.server.requests().size(), 1u);
}

TEST_F(ServerConfigTest, AnAnswerWithoutARequiredEntryFailsWith40) {
    // A null value takes the entry out of the answer. The addresses are refused for being empty,
    // for plain HTTP, for another host and for a user name in front of the host; each ends in the
    // same code 40.
    const struct {
        const char* name;
        Json::Value value;
    } cases[] = {
        {"type", Json::Value()},
        {"VonderPHPVerNo", Json::Value()},
        {"VonderURL", ""},
        {"VonderURL", "http://127.0.0.1:1/ope/community"},
        {"VonderURL", "https://elsewhere.example/ope/community"},
        {"VonderURL", "https://someone@127.0.0.1/ope/community"},
    };
    for (const auto& c : cases) {
        Json::Value entries(Json::objectValue);
        entries[c.name] = c.value;
        ASSERT_TRUE(server.setConfig(entries));
        // A loaded configuration sends nothing, so each round starts from an empty one.
        config = CommunityConfig();
        client.events.clear();
        Make();
        ASSERT_TRUE(Fetch()) << c.name;
        EXPECT_EQ(client.events, std::vector<std::string>{"failure 1 40"})
            << c.name << " " << c.value.toStyledString();
        EXPECT_FALSE(config.loaded);
        // A refused answer must not reach the disk, where a later time-out would load it.
        EXPECT_EQ(ReadFile(saved()), "(missing)");
        ASSERT_TRUE(server.server.control("DELETE", "/community/requests", Json::Value()));
        Json::Value back(Json::objectValue);
        // Puts the entry back, so that the next round has only its own entry wrong.
        back[c.name] = std::string(c.name) == "type" || std::string(c.name) == "VonderPHPVerNo"
                           ? Json::Value("1")
                           : Json::Value();
        ASSERT_TRUE(server.setConfig(back));
    }
}

TEST_F(ServerConfigTest, ErrorsReportTheirCodeAnd101FillsLatestAndMin) {
    ASSERT_GE(
        server.server.addScript(
            R"({"path": "/ope/ServerConfig.php", "status": 200, "body": "f|1|r|e|101|latest|2.0.0|min|1.5.0|", "times": 1})"),
        0);
    OVWTServerConfig& configuration = Make();
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(client.events, std::vector<std::string>{"failure 1 101"});
    // Error 101 still carries both versions, which the caller can read although the configuration
    // does not count as loaded.
    EXPECT_EQ(configuration.getLatestVersion(), "2.0.0");
    EXPECT_EQ(configuration.getMinVersion(), "1.5.0");
    EXPECT_FALSE(config.loaded);

    ASSERT_GE(
        server.server.addScript(
            R"({"path": "/ope/ServerConfig.php", "status": 200, "body": "g|1|r|e|55|latest|9.0.0|", "times": 1})"),
        0);
    // Without this Fetch would be satisfied by the failure already in the list.
    client.events.clear();
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(client.events, std::vector<std::string>{"failure 1 55"});
    EXPECT_EQ(configuration.getLatestVersion(), "") << "only 101 carries entries; the send emptied the table";
}

TEST_F(ServerConfigTest, ATimeOutIsAnsweredByACompleteSavedFile) {
    const std::string url = OwnCommunityUrl();
    ASSERT_FALSE(dir.Put("serverConfig.sav", "GameVer: 1.0.0a\r\nOGI: 41527\r\nDate: 125-10\r\n").empty());
    OVWTServerConfig& configuration = Make();
    // Returns 0 for an incomplete file, yet the lines it did read are in the table, as the next
    // check shows.
    EXPECT_EQ(configuration.loadConfigFromLocal(), 0) << "only the header lines";
    EXPECT_EQ(config.Value("GameVer"), "1.0.0a");
    EXPECT_FALSE(configuration.OnWebConfigTimeout(1));

    // Holds the required "type", "VonderURL" and "VonderPHPVerNo". Its date lies in the year
    // before the one `today` gives, and it is accepted all the same.
    ASSERT_FALSE(dir.Put("serverConfig.sav",
                         "GameVer: 1.0.0a\r\nOGI: 41527\r\nDate: 125-10\r\ntype: 2\r\nmin: 1.0.0\r\n"
                         "latest: 3.1.0\r\nVonderURL: " +
                             url + "\r\nVonderPHPVerNo: 4\r\n")
                     .empty());
    // The server keeps the request open without answering, so only the clock can end it.
    ASSERT_GE(server.server.addScript(R"({"path": "/ope/ServerConfig.php", "hold": true, "times": 1})"), 0);
    int result = 99;
    ASSERT_EQ(configuration.GetWebConfig(&result), 1);
    manager->Update();
    // The clock moves on only once the request has reached the server; otherwise the time-out
    // could come before anything was sent.
    ASSERT_TRUE(server.server.waitHeld(1)) << server.server.lastError();
    // The test moves the clock itself by exactly the limit, and no real time has to pass.
    nowMs += OVWTManager::kTimeoutMs;
    manager->Update();
    ASSERT_EQ(manager->GetTimedOutFunctionId(), 1);
    // The time-out alone tells the client nothing. The success event comes from the call below,
    // which loads the saved file.
    EXPECT_TRUE(client.events.empty());
    EXPECT_TRUE(configuration.OnWebConfigTimeout(1));
    EXPECT_EQ(client.events, std::vector<std::string>{"success 1 "});
    EXPECT_TRUE(config.loaded);
    EXPECT_EQ(configuration.getLatestVersion(), "3.1.0");
    EXPECT_EQ(configuration.getVonderPHPVerNo(), "4");
    // Read back from "Date: 125-10", the day the file was saved and not the present one.
    EXPECT_EQ(configuration.SavedYear(), 125);
    EXPECT_EQ(configuration.SavedDay(), 10);
    EXPECT_FALSE(configuration.OnWebConfigTimeout(16)) << "only function 1";
}

TEST_F(ServerConfigTest, ASavedFileSteeringElsewhereDoesNotLoad) {
    for (const std::string& address : {std::string("http://127.0.0.1:9/ope/community"),
                                       std::string("https://elsewhere.example/ope/community")}) {
        config = CommunityConfig();
        OVWTServerConfig& configuration = Make();
        // All three required entries are there, so the address alone makes the load fail.
        ASSERT_FALSE(
            dir.Put("serverConfig.sav", "type: 1\r\nVonderPHPVerNo: 1\r\nVonderURL: " + address + "\r\n")
                .empty());
        EXPECT_EQ(configuration.loadConfigFromLocal(), 0) << address;
        // A refused address is not even kept in the table, unlike the header lines of an
        // incomplete file.
        EXPECT_EQ(config.table.count("VonderURL"), 0u) << address;
    }
}

TEST_F(ServerConfigTest, WhatGetWebConfigRefusesSendsNothing) {
    // A result of -2 stands for a version in the wrong format; a missing game identifier, server
    // or file reader gives -1.
    const struct {
        const char* name;
        std::string shipped;
        std::string server;
        bool reader;
        const char* version;
        int result;
    } cases[] = {
        {"no game identifier", "GameVer:1.0.0a\n", server.configBase(), true, "1.0.0a", -1},
        {"game identifier 0", "OGI:0\n", server.configBase(), true, "1.0.0a", -1},
        {"a version of two groups", kShipped, server.configBase(), true, "1.0", -2},
        {"no version", kShipped, server.configBase(), true, "", -2},
        {"a plain-HTTP server", kShipped, server.server.bootstrapUrl(), true, "1.0.0a", -1},
        {"no server", kShipped, "", true, "1.0.0a", -1},
        {"the file read failed", kShipped, server.configBase(), false, "1.0.0a", -1},
    };
    for (const auto& c : cases) {
        shipped = c.shipped;
        settings.serverUrl = c.server;
        // The reader is not put back afterwards, so the case without one has to stay last in the
        // table.
        if (!c.reader) settings.readFile = nullptr;
        config = CommunityConfig();
        OVWTServerConfig& configuration = Make(c.version);
        int result = 99;
        EXPECT_EQ(configuration.GetWebConfig(&result), 0) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_FALSE(manager->IsBusy()) << c.name;
        if (!c.reader) {
            // With nothing to read, the identifier falls back to the default, and the fetch is
            // refused nevertheless.
            EXPECT_EQ(configuration.getGameId(), OVWTServerConfig::kDefaultGameId);
        }
    }
    EXPECT_TRUE(server.server.requests().empty());
}

TEST(ServerConfigFormat, VersionsAreTwoDottedGroupsAndAThirdWithOneLetter) {
    // Each group has one or two digits, and one letter may follow the third. "12.34.56Z" passes;
    // "123.4.5" has a group of three digits, "1.0.0ab" has two letters, and "1.2.3-" ends in
    // something that is no letter.
    const struct {
        const char* version;
        bool valid;
    } cases[] = {{"1.0.0", true},     {"12.34.56", true}, {"1.2.3a", true},   {"1.0.0a", true},
                 {"12.34.56Z", true}, {"1.0", false},     {"1.0.0.1", false}, {"1.0.0ab", false},
                 {"123.4.5", false},  {"1.2.345", false}, {"a.1.2", false},   {"1..2", false},
                 {"1.2.3-", false},   {" 1.2.3", false},  {"", false}};
    for (const auto& c : cases) EXPECT_EQ(OVWTServerConfig::IsVersionFormat(c.version), c.valid) << c.version;
}

TEST(ServerConfigFormat, SettingLinesAreCutAtTheirBuffers) {
    // Both are longer than what is kept: of the 40 characters of the key 31 remain, and of the 300
    // of the value 255.
    const std::string longKey(40, 'k'), longValue(300, 'v');
    // A line is split at its first colon, so the address keeps its own. A line without a colon
    // gives a key with an empty value. The empty line ends the reading, which is why "after" is
    // not expected.
    const std::string text = "OGI: 41527\r\n  GameVer:  1.0.0a\nnocolon\nurl:https://h:1/p\n" + longKey +
                             ":" + longValue + "\n\nafter: the empty line\n";
    std::vector<std::pair<std::string, std::string>> lines;
    ReadSettingLines(
        text, [&](const std::string& key, const std::string& value) { lines.emplace_back(key, value); });
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"OGI", "41527"},
        {"GameVer", "1.0.0a"},
        {"nocolon", ""},
        {"url", "https://h:1/p"},
        {longKey.substr(0, 31), longValue.substr(0, 255)},
    };
    EXPECT_EQ(lines, expected);
    // Of a repeated key the last value counts, here without its leading space and the CR.
    EXPECT_EQ(LastSetting("GameVer:1.0.0\nGameVer: 2.1.0\r\n", "GameVer"), "2.1.0");
    EXPECT_EQ(LastSetting("CAFilePath:\n", "CAFilePath"), "");
    // The slash at the end of the server address is not doubled.
    EXPECT_EQ(ConfigurationAddress("https://127.0.0.1:20443/"),
              "https://127.0.0.1:20443/ope/ServerConfig.php");
    EXPECT_EQ(ConfigurationAddress("http://127.0.0.1:20001"), "");
    // Scheme and host are compared without regard to case, and the port and path may differ: 9
    // against 20443 still matches.
    EXPECT_TRUE(IsCommunityUrl("HTTPS://LocalHost:9/x", "https://localhost:20443/ope/ServerConfig.php"));
    // The host has to match as a whole; beginning with the right name is not enough.
    EXPECT_FALSE(IsCommunityUrl("https://localhost.evil/x", "https://localhost:20443/ope/ServerConfig.php"));
}

// Needs no server: SaveProfile only writes the table and the header lines to a file in the
// temporary directory.
class SaveTest : public ::testing::Test {
protected:
    SaveTest() {
        settings.savedConfigPath = dir / "serverConfig.sav";
        settings.readFile = [](const char*) { return std::string(kShipped); };
        settings.today = [](int& year, int& day) {
            year = 126;
            day = 0;
        };
        component = std::make_unique<OVWTServerConfig>(context, "1.0.0a", 0);
    }
    kesto_test::TempDir dir;
    OVWTManager manager;
    NullCommunityClient client;
    CommunityConfig config;
    CommunitySettings settings;
    CommunityContext context{manager, client, config, settings};
    // Declared last and therefore destroyed first, while the context it was made with still
    // exists.
    std::unique_ptr<OVWTServerConfig> component;
};

TEST_F(SaveTest, AnEntryThatDoesNotFitOneLineIsLeftOut) {
    std::vector<std::string> log;
    vonder_setLogSink([&](const std::string& line) { log.push_back(line); });
    config.table["a"] = std::string(249, 'x');  // "a: " + 249 + "\r\n": 254 characters
    // One character more than "a" makes a line of 255, which is already too long; 254 is the most
    // that is written.
    config.table["b"] = std::string(250, 'x');
    // Written out, the line break would start a second line that reads as a key of its own.
    config.table["c"] = "two\nlines";
    // The reader splits at the first colon and would give back the key "d" with another value.
    config.table["d:e"] = "colon";
    ASSERT_EQ(component->SaveProfile(), 1);
    // The sink refers to the local `log`, so it is taken off before that goes out of scope.
    vonder_setLogSink(nullptr);
    EXPECT_EQ(ReadFile(settings.savedConfigPath),
              "GameVer: 1.0.0a\r\nOGI: 41527\r\nDate: 126-0\r\na: " + std::string(249, 'x') + "\r\n");
    int leftOut = 0;
    // Each comparison adds 1 or 0. Three lines are expected, one each for "b", "c" and "d:e".
    for (const std::string& line : log) leftOut += line.find("left out") != std::string::npos;
    EXPECT_EQ(leftOut, 3);
}

// Rewrites the saved file forever, between two configurations.
[[noreturn]] void RewriteForever(OVWTServerConfig& component, CommunityConfig& config) {
    for (unsigned k = 0;; ++k) {
        // These pairs must equal the ones the test below writes first; with other values the
        // parent would find a text it does not know.
        config.table["latest"] = k % 2 == 0 ? "2.0.0" : "10.20.30b";
        config.table["note"] = k % 2 == 0 ? "short" : std::string(200, 'n');
        component.SaveProfile();
    }
}

TEST_F(SaveTest, AKillWhileRewritingLeavesTheOldOrTheNewText) {
    config.table = {{"VonderURL", "https://127.0.0.1/x"}, {"type", "1"}, {"VonderPHPVerNo", "1"}};
    std::string texts[2];
    // Writes both configurations once without disturbance, to learn the exact bytes that are
    // allowed after a kill.
    for (int k = 0; k < 2; ++k) {
        config.table["latest"] = k == 0 ? "2.0.0" : "10.20.30b";
        config.table["note"] = k == 0 ? "short" : std::string(200, 'n');
        ASSERT_EQ(component->SaveProfile(), 1);
        texts[k] = ReadFile(settings.savedConfigPath);
    }
    // With different lengths, a short text written over the long one would leave a rest behind
    // that the comparison finds.
    ASSERT_NE(texts[0].size(), texts[1].size());
    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 random(1391);
    std::uniform_int_distribution<int> delayUs(0, 8000);
    int seen[2] = {0, 0};
    for (int round = 0; round < 60; ++round) {
        // The child works on its own copy of the component and the table; only the file is shared
        // with the parent.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // Never returns, so the child cannot run on into the parent's part of the test.
        if (child == 0) RewriteForever(*component, config);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up a write.
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Waits until the child is gone, so that nothing writes while the file is read and the
        // next round starts alone.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string text = ReadFile(settings.savedConfigPath);
        // A mixture, a shortened text or "(missing)" fails here: at each moment one whole text has
        // to be in place.
        ASSERT_TRUE(text == texts[0] || text == texts[1]) << "round " << round << ":\n" << text;
        ++seen[text == texts[1] ? 1 : 0];
    }
    // The counts are printed and not checked, because how often each text is found depends on
    // timing.
    std::printf("after 60 kills: the first text %d times, the second %d times\n", seen[0], seen[1]);
}

}  // namespace
}  // namespace sociallib_test
