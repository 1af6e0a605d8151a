// The free-cash button query against a larkserver the test starts: the
// decoded query the server kept, the answers that show or hide the button,
// one query at a time, a failure keeping the previous answer, and no request
// at all without the cipher.
#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

#include "game/ads/controller/FreeCashQuery.h"
#include "game/ads/testing/AdTestSupport.h"

namespace {

using namespace game::ads;

// Gives each test one query object on the loader of the server fixture. The answer is kept in that
// object, so within a test each query starts from what the previous one left.
class FreeCashQueryTest : public adtest::ServerTest {
protected:
    void SetUp() override {
        // The base comes first: the loader and the online settings used below are its own.
        adtest::ServerTest::SetUp();
        FreeCashQuery::Settings settings;
        settings.redirectBase = online.redirectServer;
        settings.key = online.adServerKey;
        settings.device = adtest::Device();
        query = std::make_unique<FreeCashQuery>(*loader, settings);
    }
    void TearDown() override {
        // The query was built on the fixture's loader, so it is released before the base takes its
        // parts down.
        query.reset();
        adtest::ServerTest::TearDown();
    }
    // One query to its end.
    void Ask(int language = 0, const std::string& version = "1.2.0") {
        // The returned value is ignored on purpose: it is the answer known before this query, and
        // callers read the new one after the pump.
        query->IsShowFreeCashButton(language, "BRMR", version);
        ASSERT_TRUE(query->IsRunning());
        ASSERT_TRUE(Pump([this] { return !query->IsRunning(); }));
    }
    std::unique_ptr<FreeCashQuery> query;
};

TEST_F(FreeCashQueryTest, SendsTheQueryKeyByKeyWithTheBase64RawInTheAddress) {
    // A version whose Base64 holds "+" or "/", so the address shows them raw.
    std::string version;
    // Counts up through 1.2.0, 1.2.1 and so on until the encoded query holds one of the two
    // characters; finding one is the only way out of the loop.
    for (int i = 0;; ++i) {
        version = "1.2." + std::to_string(i);
        std::string address;
        // Built from the same language, game, device and key that the real query uses, so the
        // version found here gives the same characters in the request.
        ASSERT_TRUE(MakeScriptAddress("", "", FreeCashQueryText(4, "BRMR", version, adtest::Device()),
                                      online.adServerKey, address));
        if (address.find_first_of("+/") != std::string::npos) break;
    }
    Ask(4, version);
    // A language index without a code of its own, to see the fallback in the second kept query.
    Ask(12, "2.0");
    const Json::Value kept = Queries("?script=appleads.php");
    ASSERT_EQ(kept.size(), 2u);
    const AdDeviceValues device = adtest::Device();
    // The order matters as well as the values, because the pairs are compared by position. The
    // idfa is the zero UUID here, not the device's advertising id.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"game_code", "BRMR"}, {"udid", device.macUpper}, {"idfa", kZeroUuid}, {"idfv", device.vendorId},
        {"d", "x86_64"},       {"f", "6.1.0-test"},       {"lg", "SP"},        {"freecash", "1"},
        {"game_ver", version}};
    const Json::Value& pairs = kept[0]["pairs"];
    // The count is checked first, so an extra pair at the end cannot go unnoticed and the loop
    // stays within range.
    ASSERT_EQ(pairs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(pairs[static_cast<int>(i)][0].asString(), expected[i].first) << i;
        EXPECT_EQ(pairs[static_cast<int>(i)][1].asString(), expected[i].second) << i;
    }
    EXPECT_FALSE(kept[0]["terminated"].asBool()) << "no terminating zero in this query";
    EXPECT_EQ(kept[0]["device"].asString(), device.macUpper);
    // Position 6 is the lg pair, which was SP for index 4 in the first query.
    EXPECT_EQ(kept[1]["pairs"][6][1].asString(), "EN") << "index 12";
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/redir/appleads.php");
    // Only the first request is sure to hold such a character, as its version was picked for that.
    EXPECT_NE(seen[0].query.find_first_of("+/"), std::string::npos) << seen[0].query;
    EXPECT_EQ(seen[0].query.find('%'), std::string::npos) << "nothing escaped";
    // The last six characters are the whole of "&enc=2", so nothing follows it.
    EXPECT_EQ(seen[0].query.substr(seen[0].query.size() - 6), "&enc=2");
}

TEST_F(FreeCashQueryTest, TheAnswerShowsTheButtonOnlyWhenItNamesANetwork) {
    struct Case {
        std::string body;
        bool visible;
    };
    // The expected results alternate between shown and hidden, so a query that kept the old answer
    // would fail on the next case. Names are matched with their case, and a body with invalid
    // UTF-8 bytes hides the button even though it begins with a known name.
    const Case cases[] = {
        {"TAPVIDEO ADCOLONY", true}, {"ORVELLE", false}, {"FLURRY", true},   {"OV_VIDEOSWALL", false},
        {"BURSTLY", true},           {"flurry", false},  {"ADCOLONY", true}, {"FLURRY\xff\xfe", false},
        {"TAPVIDEO", true},          {"", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetAnswer("appleads.php", c.body)) << server.lastError();
        Ask();
        EXPECT_EQ(query->IsCashButtonVisible(), c.visible) << c.body;
        // A body that names no network is still a good answer: the button is hidden and no failure
        // is recorded.
        EXPECT_EQ(query->LastFailure(), FreeCashQuery::Failure::kNone);
    }
}

TEST_F(FreeCashQueryTest, OneQueryAtATimeAndAFailureKeepsThePreviousAnswer) {
    ASSERT_TRUE(SetAnswer("appleads.php", "FLURRY"));
    Ask();
    ASSERT_TRUE(query->IsCashButtonVisible());
    // Holds back the reply to the next request only, which keeps that query running while the
    // calls below are made.
    ASSERT_GT(server.addScript(R"({"path": "/redir/appleads.php", "hold": true, "times": 1})"), 0);
    // Starts the held query and returns at once with what the last one found.
    EXPECT_TRUE(query->IsShowFreeCashButton(0, "BRMR", "1.0")) << "the previous answer";
    ASSERT_TRUE(server.waitHeld(1));
    EXPECT_TRUE(query->IsShowFreeCashButton(0, "BRMR", "1.0"));
    EXPECT_TRUE(query->IsShowFreeCashButton(0, "BRMR", "1.0"));
    // Gives a wrongly started third request the chance to go out before the count.
    for (int i = 0; i < 20; ++i) loader->Pump();
    // The first Ask and the held query make two; the calls made meanwhile added none.
    EXPECT_EQ(server.requests().size(), 2u) << "the running query decides";
    // Changed while the request is held, so the released query brings NONE and hides the button.
    ASSERT_TRUE(SetAnswer("appleads.php", "NONE"));
    server.release();
    ASSERT_TRUE(Pump([this] { return !query->IsRunning(); }));
    EXPECT_FALSE(query->IsCashButtonVisible());
    // A server error, a closed connection: the answer so far stays.
    ASSERT_TRUE(SetAnswer("appleads.php", "ADCOLONY"));
    Ask();
    ASSERT_TRUE(query->IsCashButtonVisible());
    // The body of the 500 reply says NONE. If it were read it would hide the button, so a visible
    // button shows that it was ignored.
    for (const char* fault : {R"({"path": "/redir/appleads.php", "status": 500, "body": "NONE", "times": 1})",
                              R"({"path": "/redir/appleads.php", "close": true, "times": 1})"}) {
        ASSERT_GT(server.addScript(fault), 0);
        Ask();
        EXPECT_TRUE(query->IsCashButtonVisible()) << fault;
        EXPECT_EQ(query->LastFailure(), FreeCashQuery::Failure::kTransport) << fault;
    }
}

TEST_F(FreeCashQueryTest, OnlyTheFinalResponsesBodyCounts) {
    Json::Value hop(Json::objectValue);
    hop["path"] = "/redir/appleads.php";
    hop["status"] = 302;
    hop["headers"]["Location"] = server.servicesUrl() + "/blobs/final";
    // The redirect's own body names a network and the final page does not, so reading the wrong
    // body would show the button.
    hop["body"] = "FLURRY";
    hop["times"] = 1;
    ASSERT_GT(server.addScript(hop), 0);
    ASSERT_TRUE(server.putBlob("final", "no network here", "text/plain"));
    Ask();
    EXPECT_FALSE(query->IsCashButtonVisible());
}

TEST_F(FreeCashQueryTest, WithoutTheCipherNoQueryIsSent) {
    {
        // Works for the length of this block only; the checks after it run with the cipher back in
        // place.
        adtest::CipherMissing missing;
        EXPECT_FALSE(query->IsShowFreeCashButton(0, "BRMR", "1.0"));
        EXPECT_FALSE(query->IsRunning());
        EXPECT_EQ(query->LastFailure(), FreeCashQuery::Failure::kNoCipher);
    }
    // The request count is taken after some pumping, so one that was only queued would be seen
    // too.
    for (int i = 0; i < 20; ++i) loader->Pump();
    EXPECT_TRUE(server.requests().empty());
    // The other way to be without a cipher: settings that carry no key. The result is the same, no
    // query and a hidden button.
    FreeCashQuery::Settings keyless;
    keyless.redirectBase = online.redirectServer;
    FreeCashQuery without(*loader, keyless);
    EXPECT_FALSE(without.IsShowFreeCashButton(0, "BRMR", "1.0"));
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
