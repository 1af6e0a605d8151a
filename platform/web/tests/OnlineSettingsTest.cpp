// The online settings: the shipped file, a missing one, members refused one
// by one (logged by name, never by value), and larkserver reading the same
// file's sender.

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/web/OnlineSettings.h"
#include "server/testing/ServerFixture.h"

namespace {

using platform::LoadOnlineSettings;
using platform::OnlineSettings;
using platform::ReadOnlineSettings;

// Has no slash at its end: the expected defaults are this address alone or with a path such as
// "/portal/" put straight after it.
const char* const kServer = "https://127.0.0.1:20443";

// Each line ends in a line break, so entries can't run together when a test searches the result
// for a member's name.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

TEST(OnlineSettingsTest, TheShippedFileReadsWhole) {
    std::vector<std::string> log;
    const OnlineSettings settings = LoadOnlineSettings(LARK_ONLINE_SETTINGS, kServer, log);
    // An empty log means no member of the file was refused, so a changed file that breaks a rule
    // fails here with the reader's own lines printed.
    EXPECT_TRUE(log.empty()) << Joined(log);
    EXPECT_EQ(settings.redirectServer, kServer);
    EXPECT_EQ(settings.communityWebApp, std::string(kServer) + "/webapp/");
    EXPECT_EQ(settings.storeLinkPrefixes.size(), 2u);
    // The two keys are checked by length alone, so they can be replaced in the file without
    // touching this test. The sender and the access group are compared whole and have to be
    // changed here too.
    EXPECT_EQ(settings.adServerKey.size(), 8u);
    EXPECT_EQ(settings.communityRequestKey.size(), 8u);
    EXPECT_EQ(settings.customerCareSender, "game:customercare");
    EXPECT_EQ(settings.communityAccessGroup, "larkhollow.shared");
}

TEST(OnlineSettingsTest, AMissingFileGivesTheDefaultsAndOneLine) {
    kesto_test::TempDir folder;
    std::vector<std::string> log;
    // Nothing was put in the new folder, so the path names no file.
    const OnlineSettings settings = LoadOnlineSettings(folder / "online.json", kServer, log);
    // Has to be an ASSERT: the next line reads log[0], which an empty log doesn't have.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("missing"), std::string::npos) << log[0];
    EXPECT_EQ(settings.offerServer, kServer);
    EXPECT_EQ(settings.gamePortal, std::string(kServer) + "/portal/");
    // No key without the file: their users send nothing.
    EXPECT_TRUE(settings.adServerKey.empty());
    EXPECT_TRUE(settings.communityRequestKey.empty());
    EXPECT_TRUE(settings.customerCareSender.empty());
}

TEST(OnlineSettingsTest, WrongMembersAreRefusedOneByOneNamedNeverShown) {
    // The json delimiter is needed: the store prefixes hold a bracket followed by a quote, which
    // would end a plain raw string there. Each bad member is wrong in its own way, such as plain
    // http to a host that isn't loopback, a number for an address, a key of 15 characters or a
    // name the reader doesn't know.
    const std::string text = R"json({
        "redirectServer": "http://maker.example/redir-base",
        "offerServer": "http://127.0.0.1:9000/offers",
        "gamePortal": "https://portal.example/",
        "staticImages": "ftp://images.example/",
        "makerSite": "/our site/",
        "communityWebApp": 5,
        "storeLinkPrefixes": ["/store/", "javascript:alert(1)"],
        "adServerKey": "SECRET-TOO-LONG",
        "communityRequestKey": "K3y8chr!",
        "customerCareSender": "no-colon-here",
        "communityAccessGroup": "../other group",
        "debugBackdoor": "let-me-in"
    })json";
    std::vector<std::string> log;
    const OnlineSettings settings = ReadOnlineSettings(text, kServer, log);
    const OnlineSettings defaults = platform::DefaultOnlineSettings(kServer);
    // Taken: a loopback http address, an absolute https one, a good key.
    EXPECT_EQ(settings.offerServer, "http://127.0.0.1:9000/offers");
    EXPECT_EQ(settings.gamePortal, "https://portal.example/");
    EXPECT_EQ(settings.communityRequestKey, "K3y8chr!");
    // Refused: each keeps its default.
    EXPECT_EQ(settings.redirectServer, defaults.redirectServer);
    EXPECT_EQ(settings.staticImages, defaults.staticImages);
    EXPECT_EQ(settings.makerSite, defaults.makerSite);
    EXPECT_EQ(settings.communityWebApp, defaults.communityWebApp);
    // One bad entry costs the whole list: the default list is expected, not the entries that would
    // pass.
    EXPECT_EQ(settings.storeLinkPrefixes, defaults.storeLinkPrefixes);
    EXPECT_TRUE(settings.adServerKey.empty());
    EXPECT_TRUE(settings.customerCareSender.empty());
    EXPECT_EQ(settings.communityAccessGroup, "larkhollow.shared");
    const std::string all = Joined(log);
    for (const char* member :
         {"redirectServer", "staticImages", "makerSite", "communityWebApp", "storeLinkPrefixes",
          "adServerKey", "customerCareSender", "communityAccessGroup", "debugBackdoor"})
        EXPECT_NE(all.find(std::string("\"") + member + "\""), std::string::npos) << member << "\n" << all;
    // The text has twelve members and three are taken, which leaves nine lines: eight refused
    // values and one unknown name. The bad prefix list therefore gets one line, not one for each
    // entry.
    EXPECT_EQ(log.size(), 9u) << all;
    // Fragments are searched for, so a value logged in part is caught as well. One belongs to the
    // accepted key, which must stay out of the log too.
    for (const char* value :
         {"maker.example", "SECRET", "K3y8chr", "no-colon", "let-me-in", "javascript", "ftp", "other group"})
        EXPECT_EQ(all.find(value), std::string::npos) << value << "\n" << all;
}

TEST(OnlineSettingsTest, NotAnObjectGivesTheDefaultsAndOneLine) {
    // In the text with a repeated member the first key has the right length, yet no key is
    // expected: the text is refused whole instead of keeping the first value.
    const std::vector<std::string> texts = {"",
                                            "[1, 2]",
                                            "{\"a\": 1,}",
                                            "{\"adServerKey\": \"12345678\", \"adServerKey\": \"x\"}",
                                            "{} extra",
                                            std::string(100, '[')};
    for (const std::string& text : texts) {
        // A new log for each text, or the count of one would include the lines of the texts
        // before.
        std::vector<std::string> log;
        const OnlineSettings settings = ReadOnlineSettings(text, kServer, log);
        EXPECT_EQ(log.size(), 1u) << text;
        EXPECT_TRUE(settings.adServerKey.empty()) << text;
        EXPECT_EQ(settings.redirectServer, kServer) << text;
    }
}

TEST(OnlineSettingsTest, LarkserverReadsTheSameSender) {
    kesto_test::TempDir folder;
    // The sender differs from the shipped file's, so a server that ignored this file would fail
    // the last comparison. The folder is declared before the server and so outlives it.
    const std::string file = folder.Put("online.json", R"({"customerCareSender": "game:helpdesk"})");
    ASSERT_FALSE(file.empty());
    std::vector<std::string> log;
    const OnlineSettings settings = LoadOnlineSettings(file, kServer, log);
    ASSERT_EQ(settings.customerCareSender, "game:helpdesk");

    larkserver_test::ServerFixture server;
    larkserver_test::StartOptions options;
    // Must be set before start, which takes the options.
    options.onlineSettings = file;
    ASSERT_TRUE(server.start(options)) << server.lastError();
    // A recipient, then customer care posted without a sender.
    const std::string recipient = "corvale:ann";
    Json::Value password(Json::objectValue);
    password["password"] = "pw";
    ASSERT_TRUE(server.control("PUT", "/accounts/" + recipient, password)) << server.lastError();
    Json::Value message(Json::objectValue);
    // The body is a string that itself holds JSON text, not a nested object.
    message["body"] = "{\"message\": \"a gift\"}";
    ASSERT_TRUE(server.control("POST", "/messages/secured/" + recipient, message)) << server.lastError();
    const auto rows = server.sql("SELECT sender FROM messaging_messages WHERE transport = 'secured'");
    // Guards rows[0][0] below, and shows that one post stored one secured message.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], settings.customerCareSender);
    EXPECT_TRUE(server.stop()) << server.lastError();
}

}  // namespace
