// The redirect server's encrypted scripts and the offer server in this
// process: what a decoded query keeps, what the routes refuse, and the
// offer items' retrieve and clear steps.
#include <gtest/gtest.h>

#include <string>

#include "server/core/QueryCipher.h"
#include "server/core/RequestLog.h"
#include "server/routes/Routes.h"
#include "server/tests/RouteTestSupport.h"

namespace {

using namespace larkserver;

// Plays both sides of the ad and offer servers: a test seeds answers, outcomes, balances or items
// with a control PUT, sends what a game would send, then reads back through control routes what
// was kept. Queries for the redirect scripts are encrypted here with kKey, which SetUp also puts
// in the shared context, so the two must stay the same. The offer routes take plain forms and have
// a fixture and schema of their own. An expected status of -1 means that the listener has no such
// route, which is different from a refusal with 400.
const char* const kKey = "Kx7mPq2w";

class AdServerRoutes : public larkserver_test::RouteTest {
protected:
    // The key is in the shared context before Open adds the routes, so it is there whenever they
    // come to read it.
    void SetUp() override {
        context.shared.adServerKey = kKey;
        Open(AdServerSchema(), {AddAdServerRoutes});
    }
    // `filter` is appended as it stands, so it brings its own "?" and its values already
    // percent-encoded; without one, all kept queries come back. The checks are EXPECTs because
    // gtest's ASSERT macros cannot be used in a function that returns a value, so a failure here
    // is reported and the test goes on.
    Json::Value Queries(const std::string& filter = "") {
        const Answer answer = Send("GET", "/adserver/queries" + filter, "", Listener::Control);
        EXPECT_EQ(answer.status, 200) << answer.body;
        Json::Value reply;
        std::string error;
        EXPECT_TRUE(ReadJson(answer.body, reply, error)) << error;
        return reply["queries"];
    }
    static Json::Value Body(const Answer& answer) {
        Json::Value value;
        std::string error;
        EXPECT_TRUE(ReadJson(answer.body, value, error)) << answer.body;
        return value;
    }
};

TEST_F(AdServerRoutes, KeepsEachDecodedQueryUnderItsScriptAndDevice) {
    // A text whose Base64 holds "+" or "/": they stand raw in the address.
    std::string plain, data;
    // Counts up the end of game_ver until the encrypted text happens to hold one of the two
    // characters. `data` starts empty, where find_first_of also gives npos, so the body runs at
    // least once.
    for (int i = 0; data.find_first_of("+/") == std::string::npos; ++i) {
        plain = "game_code=BRMR&udid=02:AB:00:00:00:01&lg=EN&freecash=1&game_ver=1." + std::to_string(i);
        data = EncryptQueryData(kKey, plain);
        // An empty result means that the encryption failed; without this stop the loop would never
        // find its character and never end.
        ASSERT_FALSE(data.empty());
    }
    Answer answer = Send("GET", "/redir/appleads.php?data=" + data + "&enc=2");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "NONE") << "the default answer names no network";
    // The new answer holds for the next request at once: the same encrypted query that just got
    // "NONE" gets the seeded text below.
    ASSERT_EQ(Send("PUT", "/adserver/answers", R"({"entries": {"appleads.php": "FLURRY,ADCOLONY"}})",
                   Listener::Control)
                  .status,
              200);
    EXPECT_EQ(Send("GET", "/redir/appleads.php?data=" + data + "&enc=2").body, "FLURRY,ADCOLONY");
    // The tracker's texts carry their terminating zero; its action names no script.
    const std::string loading = "game=BRMR&udid=02:CD:00:00:00:02&resume=1";
    // Adding the char '\0' to a std::string really appends a byte, so the encrypted text is one
    // byte longer than `loading`. The kept query must equal `loading` without that byte and say so
    // in "terminated".
    EXPECT_EQ(
        Send("GET", "/redir/iphoneloading.php?data=" + EncryptQueryData(kKey, loading + '\0') + "&enc=2")
            .status,
        200);
    EXPECT_EQ(
        Send("GET", "/redir/?data=" + EncryptQueryData(kKey, "from=BRMR&udid=02:CD:00:00:00:02") + "&enc=2")
            .status,
        200);

    const Json::Value all = Queries();
    // The entries stand in the order sent: 0 and 1 are the two appleads.php requests, 2 is the
    // loading query with its zero and 3 is the one sent to the bare folder.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]["script"].asString(), "appleads.php");
    EXPECT_EQ(all[0]["device"].asString(), "02:AB:00:00:00:01");
    EXPECT_EQ(all[0]["query"].asString(), plain);
    EXPECT_FALSE(all[0]["terminated"].asBool());
    // Pairs are [name, value] arrays in the query's own order, so index 1 is "udid", which follows
    // game_code.
    EXPECT_EQ(all[0]["pairs"][1][0].asString(), "udid");
    EXPECT_EQ(all[0]["pairs"][1][1].asString(), "02:AB:00:00:00:01");
    EXPECT_EQ(all[2]["query"].asString(), loading);
    EXPECT_TRUE(all[2]["terminated"].asBool());
    EXPECT_EQ(all[3]["script"].asString(), "");
    EXPECT_EQ(Queries("?script=iphoneloading.php").size(), 1u);
    // The loading query and the bare folder's share this device, hence two. Both filters must
    // match together: appleads.php was asked only by the other device, so the next line finds
    // none.
    EXPECT_EQ(Queries("?device=02%3ACD%3A00%3A00%3A00%3A02").size(), 2u);
    EXPECT_EQ(Queries("?script=appleads.php&device=02%3ACD%3A00%3A00%3A00%3A02").size(), 0u);
    EXPECT_EQ(Send("GET", "/adserver/queries").status, -1) << "a control route";
}

TEST_F(AdServerRoutes, RefusesDataThatIsNoEncryptedQueryAndKeepsNothing) {
    const std::string good = EncryptQueryData(kKey, "a=1");
    struct Case {
        const char* what;
        std::string query;
    };
    // The cases go from the outside in: the parameters, the Base64, the cipher, and last the
    // decrypted text, which must be a list of name=value pairs. A zero is taken only as the
    // terminator after such a text, not alone and not in the middle. The last case passes the
    // length 7 because a plain C string would end at the zero after "a=1".
    const Case cases[] = {
        {"no data", "enc=2"},
        {"no enc", "data=" + good},
        {"another enc", "data=" + good + "&enc=1"},
        {"not Base64", "data=not*base64!&enc=2"},
        {"Base64 cut short", "data=" + good.substr(0, good.size() - 1) + "&enc=2"},
        {"not a block", "data=QUJD&enc=2"},
        {"another key", "data=" + EncryptQueryData("Other-k1", "a=1") + "&enc=2"},
        {"no query", "data=" + EncryptQueryData(kKey, "") + "&enc=2"},
        {"a zero byte only", "data=" + EncryptQueryData(kKey, std::string(1, '\0')) + "&enc=2"},
        {"no pair", "data=" + EncryptQueryData(kKey, "justtext") + "&enc=2"},
        {"a zero inside", "data=" + EncryptQueryData(kKey, std::string("a=1\0b=2", 7)) + "&enc=2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Send("GET", "/redir/appleads.php?" + c.query).status, 400) << c.what;
    // One look after the loop covers all eleven requests: a refused query must not be kept, not
    // even one that decrypted well.
    EXPECT_EQ(Queries().size(), 0u);
    // The key's Base64 reads back, and strict Base64 refuses what it is not.
    std::string bytes;
    EXPECT_TRUE(DecodeBase64Strict("TWFu", bytes));
    EXPECT_EQ(bytes, "Man");
    EXPECT_TRUE(DecodeBase64Strict("TWE=", bytes));
    EXPECT_EQ(bytes, "Ma");
    // A text refused after a group that read leaves no bytes either.
    for (const char* bad : {"TWE", "T=Fu", "TW=u", "TWFu====", "TW\nu", "TW u", "TWFuTW*u"}) {
        // On the first pass `bytes` still holds "Ma" from the call above, so the second check
        // proves that a refusal clears the output and does not just leave it alone. The texts
        // cover missing, early and surplus padding, white space, and a bad character in a second
        // group.
        EXPECT_FALSE(DecodeBase64Strict(bad, bytes)) << bad;
        EXPECT_TRUE(bytes.empty()) << bad;
    }
}

TEST_F(AdServerRoutes, TheLogMasksAnEncryptedQuerysData) {
    LoggedRequest request = Request("GET", "/redir/appleads.php?data=SECRET%2B&enc=2", "");
    const LoggedRequest masked = MaskedRequest(request);
    // The whole value is replaced, its escaped "%2B" included, while the field names, their order
    // and "enc" stay readable.
    EXPECT_EQ(masked.query, "data=***&enc=2");
    // MaskedLogLine gets the unmasked request, so it has to do the masking itself.
    EXPECT_EQ(MaskedLogLine(request).find("SECRET"), std::string::npos);
    // A "data" field without "enc" is no encrypted query.
    EXPECT_EQ(MaskedRequest(Request("GET", "/x?data=plain", "")).query, "data=plain");
}

TEST_F(AdServerRoutes, ThePlacementScriptAnswersPerPlacementAndThePagesCarryTheirLinks) {
    // A key "script#placement" answers one placement, the bare script name is what a placement
    // without its own entry falls back to. Values are texts, so a page is described by JSON inside
    // a JSON string, which is why its quotes are escaped.
    ASSERT_EQ(
        Send("PUT", "/adserver/answers",
             R"({"entries": {"appleads.php": "FLURRY", "appleads.php#interstitials": "INTERSTITIALS:TAPJOY",
                                   "appleads.php#cinema": "CINEMA:ORVELLE", "appleads.php#banner": "APPLE|ORVELLE",
                                   "ads/interstitial_view.php":
                                     "{\"title\": \"Try <Orchard>\", \"links\": [[\"Go\", \"goto:shop\"]]}"}})",
             Listener::Control)
            .status,
        200);
    const auto script = [this](const std::string& path, const std::string& plain) {
        return Send("GET", "/redir/" + path + "?data=" + EncryptQueryData(kKey, plain) + "&enc=2");
    };
    struct Case {
        const char* query;
        const char* answer;
    };
    // A placement counts when its field is 1. With none set the banner entry answers, and
    // interstitials=0 is the same as none. freecash=1 does name a placement, so it gets the
    // script's own "FLURRY" and not the banner's text.
    const Case cases[] = {
        {"game_code=G&udid=U&interstitials=1&igp_rev=2", "INTERSTITIALS:TAPJOY"},
        {"game_code=G&udid=U&cinema=1", "CINEMA:ORVELLE"},
        {"game_code=G&udid=U&qainf=X&igp_rev=2", "APPLE|ORVELLE"},
        {"game_code=G&udid=U&freecash=1", "FLURRY"},  // no "#freecash": the script's own answer
        {"game_code=G&udid=U&interstitials=0", "APPLE|ORVELLE"},
    };
    for (const Case& c : cases) EXPECT_EQ(script("appleads.php", c.query).body, c.answer) << c.query;
    const Answer page = script("ads/interstitial_view.php", "from=G&udid=U&lg=EN");
    EXPECT_EQ(page.status, 200);
    // The title was seeded with raw angle brackets and must come out escaped, or it would be read
    // as a tag. Each link is a [text, address] pair.
    EXPECT_NE(page.body.find("<title>Try &lt;Orchard&gt;</title>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("<a href=\"goto:shop\">Go</a>"), std::string::npos) << page.body;
    EXPECT_NE(script("freecash/ro_view.php", "from=G&udid=U").body.find("href=\"exit:\""), std::string::npos)
        << "an unset page closes";
    // Page queries are kept as well, under the script's name with its folder.
    EXPECT_EQ(Queries("?script=ads/interstitial_view.php&device=U").size(), 1u);
    // A page entry with "redirect" in place of a title and links is answered with a 302 to that
    // address instead of a page.
    ASSERT_EQ(Send("PUT", "/adserver/answers",
                   R"({"entries": {"freecash/rv_view.php": "{\"redirect\": \"unavailable:\"}"}})",
                   Listener::Control)
                  .status,
              200);
    const Answer gone = script("freecash/rv_view.php", "from=G&udid=U");
    EXPECT_EQ(gone.status, 302);
    ASSERT_NE(gone.Header("Location"), nullptr);
    EXPECT_EQ(*gone.Header("Location"), "unavailable:");
    // The data is a good query, so the -1 comes from the path alone.
    EXPECT_EQ(Send("GET", "/redir/other/page.php?data=" + EncryptQueryData(kKey, "a=1") + "&enc=2").status,
              -1)
        << "no route for another folder";
}

// Outcomes are keyed by network and placement, balances by network and device. The client's GET
// brings both together, which is why BURSTLY, with no outcome set, still answers D1's balance,
// while D2, never seeded, reads 0.
TEST_F(AdServerRoutes, TheSimulatedNetworksAnswerOutcomesAndKeepImpressionsAndBalances) {
    EXPECT_EQ(Body(Send("GET", "/simnet/ads/TAPJOY/interstitial?device=D1"))["outcome"].asString(), "failed")
        << "unset outcomes fail";
    ASSERT_EQ(Send("PUT", "/simnet/ads/outcomes",
                   R"({"entries": {"ADCOLONY/freecash": "{\"outcome\": \"loaded\", \"seconds\": 3,
                                   \"currency\": \"Rubies\", \"amount\": 5}"}})",
                   Listener::Control)
                  .status,
              200);
    ASSERT_EQ(
        Send("PUT", "/simnet/ads/balances",
             R"({"balances": [{"token": "BURSTLY", "device": "D1", "balance": 40}]})", Listener::Control)
            .status,
        200);
    const Json::Value outcome = Body(Send("GET", "/simnet/ads/ADCOLONY/freecash?device=D1"));
    EXPECT_EQ(outcome["outcome"].asString(), "loaded");
    EXPECT_EQ(outcome["seconds"].asInt(), 3);
    EXPECT_EQ(outcome["amount"].asInt(), 5);
    EXPECT_EQ(Body(Send("GET", "/simnet/ads/BURSTLY/freecash?device=D1"))["balance"].asInt(), 40);
    EXPECT_EQ(Body(Send("GET", "/simnet/ads/BURSTLY/freecash?device=D2"))["balance"].asInt(), 0);
    EXPECT_EQ(Send("POST", "/simnet/ads/ADCOLONY/impressions", R"({"device": "D1", "placement": "freecash"})")
                  .status,
              200);
    // The answer carries the balance after the decrease: 40 - 15 = 25.
    EXPECT_EQ(
        Body(Send("POST", "/simnet/ads/BURSTLY/balance", R"({"device": "D1", "decrease": 15})"))["balance"]
            .asInt(),
        25);
    // An empty body, an array, a missing device, a negative decrease and a decrease given as text
    // are each refused, and the 25 read back below shows that none of them touched the balance.
    for (const char* bad : {"", "[]", R"({"placement": "x"})", R"({"device": "D1", "decrease": -1})",
                            R"({"device": "D1", "decrease": "3"})"})
        EXPECT_EQ(Send("POST", "/simnet/ads/BURSTLY/balance", bad).status, 400) << bad;
    EXPECT_EQ(Send("GET", "/simnet/ads/BURSTLY/freecash").status, 400) << "no device";
    const Json::Value kept = Body(Send("GET", "/simnet/ads/kept?device=D1", "", Listener::Control));
    ASSERT_EQ(kept["impressions"].size(), 1u);
    EXPECT_EQ(kept["impressions"][0]["token"].asString(), "ADCOLONY");
    EXPECT_EQ(kept["impressions"][0]["placement"].asString(), "freecash");
    ASSERT_EQ(kept["balances"].size(), 1u);
    EXPECT_EQ(kept["balances"][0]["balance"].asInt(), 25);
    EXPECT_EQ(Send("GET", "/simnet/ads/kept").status, -1) << "a control route";
}

// A claim lowers the balance once: sent again it is answered as applied,
// for another amount it is refused; a claim that is no short text is refused.
TEST_F(AdServerRoutes, ABalanceClaimIsAppliedOnce) {
    ASSERT_EQ(
        Send("PUT", "/simnet/ads/balances",
             R"({"balances": [{"token": "BURSTLY", "device": "D1", "balance": 50}]})", Listener::Control)
            .status,
        200);
    // The same body goes out twice, as a client would repeat it after losing the answer. The first
    // lowers 50 to 0; the second answers that balance with "again" set.
    const char* claim = R"({"device": "D1", "decrease": 50, "claim": "c1"})";
    const Json::Value first = Body(Send("POST", "/simnet/ads/BURSTLY/balance", claim));
    EXPECT_EQ(first["balance"].asInt(), 0);
    EXPECT_EQ(first["claim"].asString(), "c1");
    EXPECT_FALSE(first["again"].asBool());
    const Json::Value again = Body(Send("POST", "/simnet/ads/BURSTLY/balance", claim));
    EXPECT_EQ(again["balance"].asInt(), 0) << "not lowered twice";
    EXPECT_TRUE(again["again"].asBool());
    // A claim is bound to its amount: c1 was applied for 50, so asking 20 under it conflicts.
    EXPECT_EQ(
        Send("POST", "/simnet/ads/BURSTLY/balance", R"({"device": "D1", "decrease": 20, "claim": "c1"})")
            .status,
        409);
    for (const char* bad : {R"({"device": "D1", "decrease": 1, "claim": ""})",
                            R"({"device": "D1", "decrease": 1, "claim": 7})"})
        EXPECT_EQ(Send("POST", "/simnet/ads/BURSTLY/balance", bad).status, 400) << bad;
    const Json::Value kept = Body(Send("GET", "/simnet/ads/kept?device=D1", "", Listener::Control));
    ASSERT_EQ(kept["balances"].size(), 1u);
    EXPECT_EQ(kept["balances"][0]["balance"].asInt(), 0);
}

class OfferRoutes : public larkserver_test::RouteTest {
protected:
    void SetUp() override { Open(OfferServerSchema(), {AddOfferServerRoutes}); }
    Json::Value Body(const Answer& answer) {
        Json::Value value;
        std::string error;
        EXPECT_TRUE(ReadJson(answer.body, value, error)) << answer.body;
        return value;
    }
};

// Ids are unique only within one user, so both users get an item 7 and the test can tell whose was
// removed.
TEST_F(OfferRoutes, RetrievesTheSeededItemsAndClearsExactlyTheListedIds) {
    ASSERT_EQ(
        Send(
            "PUT", "/offers/1234/AA:BB",
            R"({"items": [{"id": "7", "type": "ruby", "amount": "5"}, {"id": "8", "type": "xp", "amount": "10"},
                                 {"id": "9", "type": "coins", "amount": "100"}]})",
            Listener::Control)
            .status,
        200);
    ASSERT_EQ(Send("PUT", "/offers/1234/mac:ff", R"({"items": [{"id": "7", "type": "ruby", "amount": "1"}]})",
                   Listener::Control)
                  .status,
              200);
    Json::Value items =
        Body(Send("POST", "/ope/flurry/", "action=retrieveItems&game=1234&user=AA:BB&idfa=0&idfv=0"));
    EXPECT_EQ(items["status"].asInt(), 0);
    ASSERT_EQ(items["items"].size(), 3u);
    EXPECT_EQ(items["items"][2]["amount"].asString(), "100");
    // Each wall's own retrieve spelling.
    EXPECT_EQ(Send("POST", "/ope/flurry/", "action=retrieveitems&game=1234&user=AA:BB").status, 400);
    // This wall takes the lower-case spelling that the flurry address refuses just above.
    EXPECT_EQ(
        Body(Send("POST", "/ope/tapjoy.php", "action=retrieveitems&game=1234&user=mac:ff"))["items"].size(),
        1u);
    // Ids the user does not hold, and a quote meant for the SQL, remove nothing.
    EXPECT_EQ(Body(Send("POST", "/ope/flurry/",
                        "action=clearItems&game=1234&user=AA:BB&items=5:6:7'%20OR%20'1'='1"))["status"]
                  .asInt(),
              0);
    // Had the quote reached the SQL as syntax, its OR would have matched every row; three ids left
    // show that the list was compared as plain values.
    EXPECT_EQ(Body(Send("GET", "/offers/1234/AA:BB", "", Listener::Control))["ids"].size(), 3u);
    EXPECT_EQ(Body(Send("POST", "/ope/flurry/",
                        "action=clearItems&game=1234&type=ruby&user=AA:BB&items=7:9"))["status"]
                  .asInt(),
              0);
    // Ids are separated by colons, so 7 and 9 go and 8 stays. The form's type=ruby does not narrow
    // this: item 9 is coins and is removed too.
    const Json::Value left = Body(Send("GET", "/offers/1234/AA:BB", "", Listener::Control))["ids"];
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].asString(), "8");
    EXPECT_EQ(Body(Send("GET", "/offers/1234/mac:ff", "", Listener::Control))["ids"].size(), 1u)
        << "another user's item of the same id stays";
}

TEST_F(OfferRoutes, RefusesRequestsAndSeedsThatDoNotRead) {
    // A form needs game, user and a known action, and clearItems needs its items as well.
    for (const char* form : {"", "action=retrieveItems&game=1", "action=retrieveItems&user=u",
                             "action=x&game=1&user=u", "action=clearItems&game=1&user=u"})
        EXPECT_EQ(Send("POST", "/ope/flurry/", form).status, 400) << form;
    for (const char* body :
         {"", "[]", R"({"items": {}})", R"({"items": [{"id": 7}]})", R"({"items": [{"id": "x"}]})",
          R"({"items": [{"type": "xp"}]})", R"({"items": [3]})"})
        EXPECT_EQ(Send("PUT", "/offers/1/u", body, Listener::Control).status, 400) << body;
    EXPECT_EQ(Send("PUT", "/offers/1/u", R"({"items": []})", Listener::Https).status, -1);
}

}  // namespace
