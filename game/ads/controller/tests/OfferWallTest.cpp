// The offer-wall reward clients against a larkserver the test starts: the
// retrieve and clear steps of both twins, what the answers credit (handed
// over and kept before the clear is asked), the amount bounds and repeated
// ids, a reward paid once through a lost answer, and the offer base's rule.
// Odd answers come from the server's scripts, the rest from the items the
// control interface seeds.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/controller/OfferRecord.h"
#include "game/ads/controller/OfferWall.h"
#include "game/ads/controller/tests/FilePurse.h"
#include "game/ads/testing/AdTestSupport.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using namespace game::ads;

// The fixture polls the walls with real clients and keeps what they credit. A client from Client()
// writes the sum of each answer's items into the shared rewards list and answers with keep;
// Cycle() drives one poll until the client is idle and returns the requests it made. The list
// grows across cycles and clients until a test clears it, so counts such as six rewards span
// several polls. The two plain tests at the end run the cycle's state machine and the paid-id
// record without any server.
class OfferWallTest : public adtest::ServerTest {
protected:
    // An empty base stands for the test server. The callback captures the fixture, so all clients
    // made here share rewards and keep, and the order of the cycles decides the order of the
    // entries.
    std::unique_ptr<OfferWallClient> Client(OfferWallClient::Wall wall, const std::string& base = "") {
        OfferWallClient::Settings settings;
        settings.wall = wall;
        settings.offerBase = base.empty() ? online.offerServer : base;
        settings.gameId = "1234";
        settings.device = adtest::Device();
        auto client = std::make_unique<OfferWallClient>(*loader, settings);
        client->SetItemsCallback([this](const std::vector<OfferItem>& items) {
            rewards.push_back(SumOfferItems(items));
            // This answer decides the second half of the cycle: true lets the clear go out, false
            // ends the cycle after the retrieve.
            return keep;
        });
        return client;
    }
    // One cycle to its end; the requests it sent.
    std::vector<larkserver_test::LoggedRequest> Cycle(OfferWallClient& client) {
        // Taken before the poll, so requests of earlier cycles stay out of the result. One request
        // then means a retrieve alone, two mean a retrieve and its clear.
        const uint64_t since = server.lastSeq();
        EXPECT_TRUE(client.CheckRewards());
        EXPECT_TRUE(Pump([&] { return client.GetState() == OfferCycle::kIdle; }));
        return server.requests(since);
    }
    // The game id in the path has to match the gameId given to the clients, and the user has to be
    // spelled as the wall spells it, or the retrieve finds no items. Text that does not parse
    // returns false, so a typing error in a case fails at its ASSERT instead of passing as an
    // empty wall.
    bool Seed(const std::string& user, const std::string& items) {
        Json::Value body;
        std::string error;
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(items.data(), items.data() + items.size(), &body, &error)) return false;
        return server.control("PUT", "/offers/1234/" + user, body);
    }
    // A reply left null counts as 0 too, so the EXPECT on the request is what tells a failed read
    // from an empty wall.
    std::size_t Pending(const std::string& user) {
        Json::Value reply;
        EXPECT_TRUE(server.control("GET", "/offers/1234/" + user, Json::Value(), &reply));
        return reply["ids"].size();
    }
    // The answer `body` of the script's own, once, to the step `action`.
    void AnswerOnce(const std::string& action, const std::string& body) {
        // The path pattern covers both walls and the action picks the step. With times at 1, the
        // next request of that kind goes to the server's own handling again.
        Json::Value script(Json::objectValue);
        script["path"] = "/ope/*";
        script["match"]["action"] = action;
        script["status"] = 200;
        script["body"] = body;
        script["times"] = 1;
        ASSERT_GT(server.addScript(script), 0) << server.lastError();
    }
    // One entry for each call of the callback, not for each item: four items in one answer make
    // one entry.
    std::vector<OfferReward> rewards;
    bool keep = true;  // the callback's answer: the items' reward saved
};

TEST_F(OfferWallTest, AnswersOfTheRetrieveAndClearSteps) {
    const std::string user = adtest::Device().macUpper;
    struct Case {
        const char* what;
        std::string seed;                     // seeded items, or empty
        std::string retrieve;                 // a scripted retrieve answer, or empty
        // Goes together with reward: an answer that hands over items has both, one that hands over
        // none has neither. The ids are joined by colons in the order of the items, each once.
        std::optional<std::string> clearIds;  // the clear's "items", none: no clear request
        // The fields stand in the order coins, rubies, experience. For the four items, ruby 5 and
        // cash 2 make 7 rubies beside 100 coins and 10 experience. A reward of zeros differs from
        // none: the callback ran and the items are cleared, though they were worth nothing.
        std::optional<OfferReward> reward;
    };
    // Items that credit nothing are still cleared, or they would come back at each poll. The
    // amount 50 sent as a number counts 0 because amounts are read from strings, an item without
    // an id is cleared as 0, and an unknown type such as gold adds nothing. Of -50, 20000 and
    // 10000 just the last lies within the bounds. Id 7 sent twice pays 4, not 8.
    const Case cases[] = {
        {"empty items", "", "", std::nullopt, std::nullopt},
        {"status 3", "", R"({"status": 3})", std::nullopt, std::nullopt},
        {"four items",
         R"({"items": [{"id": "11", "type": "xp", "amount": "10"}, {"id": "12", "type": "ruby", "amount": "5"},
                       {"id": "13", "type": "coins", "amount": "100"}, {"id": "14", "type": "cash", "amount": "2"}]})",
         "", std::string("11:12:13:14"), OfferReward{100, 7, 10}},
        {"a single object", "", R"({"status": 0, "items": {"id": "5", "type": "ruby", "amount": "3"}})",
         std::string("5"), OfferReward{0, 3, 0}},
        {"an amount as a number", "",
         R"({"status": 0, "items": [{"id": "6", "type": "coins", "amount": 50}]})", std::string("6"),
         OfferReward{0, 0, 0}},
        {"creation only", "", R"({"status": 0, "items": [{"creation": "2026-12-30"}]})", std::string("0"),
         OfferReward{0, 0, 0}},
        {"amounts out of bounds",
         R"({"items": [{"id": "21", "type": "ruby", "amount": "-50"}, {"id": "22", "type": "coins", "amount": "20000"},
                       {"id": "23", "type": "coin", "amount": "10000"}]})",
         "", std::string("21:22:23"), OfferReward{10000, 0, 0}},
        {"a repeated id", "",
         R"({"status": 0, "items": [{"id": "7", "type": "ruby", "amount": "4"}, {"id": "7", "type": "ruby", "amount": "4"},
                                    {"id": "8", "type": "gold", "amount": "9"}]})",
         std::string("7:8"), OfferReward{0, 4, 0}},
        {"not JSON", "", "status: 0", std::nullopt, std::nullopt},
        {"no items", "", R"({"status": 0})", std::nullopt, std::nullopt},
    };
    // One client serves all the cases, so this also shows that a bad answer leaves it able to
    // start the next cycle.
    auto client = Client(OfferWallClient::Wall::kFlurry);
    for (const Case& c : cases) {
        rewards.clear();
        if (!c.seed.empty()) {
            ASSERT_TRUE(Seed(user, c.seed)) << c.what;
        }
        if (!c.retrieve.empty()) AnswerOnce("retrieveItems", c.retrieve);
        const auto sent = Cycle(*client);
        // An ASSERT, because the lines below index into the list: a missing request must stop the
        // test before sent[0] or sent[1] is read.
        ASSERT_EQ(sent.size(), c.clearIds.has_value() ? 2u : 1u) << c.what;
        EXPECT_EQ(sent[0].formField("action"), "retrieveItems") << c.what;
        if (c.clearIds.has_value()) {
            EXPECT_EQ(sent[1].formField("items"), *c.clearIds) << c.what;
        }
        ASSERT_EQ(rewards.size(), c.reward.has_value() ? 1u : 0u) << c.what;
        if (c.reward.has_value()) {
            EXPECT_EQ(rewards[0].coins, c.reward->coins) << c.what;
            EXPECT_EQ(rewards[0].rubies, c.reward->rubies) << c.what;
            EXPECT_EQ(rewards[0].experience, c.reward->experience) << c.what;
        }
        EXPECT_EQ(Pending(user), 0u) << c.what << ": what was cleared is gone";
    }
}

// One item goes through every way a cycle can stop short of a confirmed clear. This callback keeps
// no record of ids, so the item is handed over again in each cycle; turning repeats away is the
// work of OfferRecord.
TEST_F(OfferWallTest, TheItemsAreHandedOverBeforeTheClearWhichGoesOnlyOnceTheyAreKept) {
    const std::string user = adtest::Device().macUpper;
    ASSERT_TRUE(Seed(user, R"({"items": [{"id": "31", "type": "ruby", "amount": "5"}]})"));
    auto client = Client(OfferWallClient::Wall::kFlurry);
    // Not kept: no clear, the server holds the item.
    keep = false;
    EXPECT_EQ(Cycle(*client).size(), 1u);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].rubies, 5);
    EXPECT_EQ(Pending(user), 1u);
    keep = true;
    // A status other than 0, text that is not JSON, and an object without a status are all no
    // confirmation. The script answers in the server's place, so the item stays pending although
    // the clear was sent.
    for (const char* refused : {R"({"status": 1})", "not json", R"({"items": []})"}) {
        AnswerOnce("clearItems", refused);
        EXPECT_EQ(Cycle(*client).size(), 2u) << refused;
        EXPECT_EQ(client->LastFailure(), OfferWallClient::Failure::kAnswer) << refused;
        EXPECT_EQ(Pending(user), 1u) << "the server still holds it";
    }
    // Here the connection closes without an answer, which is reported as kTransport, while an
    // answer that came but does not confirm is kAnswer.
    ASSERT_GT(server.addScript(R"({"path": "/ope/flurry/", "match": {"action": "clearItems"}, "close": true,
                                   "times": 1})"),
              0);
    EXPECT_EQ(Cycle(*client).size(), 2u);
    EXPECT_EQ(client->LastFailure(), OfferWallClient::Failure::kTransport);
    // Each cycle handed the same item over; the confirmed clear leaves none.
    EXPECT_EQ(Cycle(*client).size(), 2u);
    // The failure of the cycle before is gone after a good one, so LastFailure speaks of the
    // latest cycle.
    EXPECT_EQ(client->LastFailure(), OfferWallClient::Failure::kNone);
    // One cycle not kept, three with refused clears, one with the closed connection and the last
    // good one: 1 + 3 + 1 + 1 = 6.
    EXPECT_EQ(rewards.size(), 6u);
    EXPECT_EQ(Pending(user), 0u);
}

// A reward whose answer is lost on the way, paid through the record of
// handled ids kept in the purse's save: exactly once, and the server keeps
// nothing once a later cycle cleared it.
TEST_F(OfferWallTest, ARewardWhoseAnswerIsLostIsPaidOnce) {
    const std::string user = adtest::Device().macUpper;
    struct Case {
        const char* what;
        const char* script;
    };
    // The two halves come to 5 rubies by different ways. When the clear's answer is lost the
    // rubies are already saved, and if the id comes back the record turns it away. When the
    // retrieve's answer is lost nothing was paid yet, and a later poll pays.
    const Case cases[] = {
        {"the clear's answer cut (the server cleared)",
         R"({"path": "/ope/flurry/", "match": {"action": "clearItems"}, "cut_after": 0, "times": 1})"},
        {"the clear's answer past the time-out (the server cleared after)",
         R"({"path": "/ope/flurry/", "match": {"action": "clearItems"}, "delay_ms": 1500, "times": 1})"},
        {"the retrieve's answer cut",
         R"({"path": "/ope/flurry/", "match": {"action": "retrieveItems"}, "cut_after": 12, "times": 1})"},
        {"the retrieve's answer past the time-out",
         R"({"path": "/ope/flurry/", "match": {"action": "retrieveItems"}, "delay_ms": 1500, "times": 1})"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so the purse starts empty and the sums of 5 rubies and one
        // applied change hold for that case alone.
        const kesto_test::TempDir dir;
        adtest::FilePurse purse(dir.Path());
        OfferRecord record(purse, dir / "offerids.json");
        const std::string id = std::to_string(60 + index++);
        ASSERT_TRUE(Seed(user, R"({"items": [{"id": ")" + id + R"(", "type": "ruby", "amount": "5"}]})"));
        OfferWallClient::Settings settings;
        settings.wall = OfferWallClient::Wall::kFlurry;
        settings.offerBase = online.offerServer;
        settings.gameId = "1234";
        settings.device = adtest::Device();
        // Shorter than the scripts' delay of 1500 ms, so a delayed answer comes after the client
        // has given up. Raising it past the delay would leave those cases with nothing lost.
        settings.timeoutSeconds = 1.0;
        OfferWallClient client(*loader, settings);
        client.SetItemsCallback([&](const std::vector<OfferItem>& items) {
            // Pay's result goes straight back to the client: a reward that could not be saved
            // sends no clear. The first argument is the wall's index in the record, 1 for Flurry,
            // which IsHandled is asked with below.
            return record.Pay(1, items, [&](const OfferReward& reward) {
                game::PurseChange change;
                change.reason = game::PurseReason::kReward;
                change.amount = reward.rubies;
                // The currency that GetMoney(1) reads back, neither the wall's index nor the
                // offer's id.
                change.id = 1;
                return purse.Apply(change);
            });
        });
        ASSERT_GT(server.addScript(std::string(c.script)), 0) << server.lastError();
        Cycle(client);
        // Shows that the script really struck: without a failed first cycle the checks below would
        // prove nothing about lost answers.
        EXPECT_NE(client.LastFailure(), OfferWallClient::Failure::kNone);
        // Later polls, until the server holds nothing (a late route may clear it meanwhile).
        for (int poll = 0; poll < 3 && Pending(user) != 0; ++poll) Cycle(client);
        EXPECT_EQ(Pending(user), 0u);
        EXPECT_EQ(purse.GetMoney(1), 5);
        EXPECT_EQ(purse.applied, 1);
        // What was saved reads back: the rubies with the id that paid them.
        adtest::FilePurse again(dir.Path());
        OfferRecord kept(again, dir / "offerids.json");
        EXPECT_EQ(again.GetMoney(1), 5);
        EXPECT_TRUE(kept.IsHandled(1, std::stoll(id)));
        EXPECT_FALSE(kept.IsHandled(0, std::stoll(id))) << "each wall keeps its own";
    }
}

// The bodies are compared whole, so the order of the fields and the spelling of the actions count:
// Tapjoy retrieves with "retrieveitems" but clears with "clearItems". Flurry's user is the
// upper-case MAC; Tapjoy's is "mac:" and the MD5 of the lower-case one, 4 + 32 characters.
TEST_F(OfferWallTest, EachTwinsUserActionAndType) {
    const AdDeviceValues device = adtest::Device();
    const std::string tapjoyUser = "mac:" + Md5Lower(device.macLower);
    ASSERT_TRUE(Seed(device.macUpper, R"({"items": [{"id": "41", "type": "xp", "amount": "1"}]})"));
    ASSERT_TRUE(Seed(tapjoyUser, R"({"items": [{"id": "42", "type": "ruby", "amount": "2"}]})"));
    auto flurry = Client(OfferWallClient::Wall::kFlurry);
    auto tapjoy = Client(OfferWallClient::Wall::kTapjoy);
    // The cycles run one after the other because Cycle() returns everything the server logged
    // since its start; polls running together would mix their requests.
    const auto flurrySent = Cycle(*flurry);
    const auto tapjoySent = Cycle(*tapjoy);
    ASSERT_EQ(flurrySent.size(), 2u);
    ASSERT_EQ(tapjoySent.size(), 2u);
    EXPECT_EQ(flurrySent[0].path, "/ope/flurry/");
    EXPECT_EQ(flurrySent[0].body, "action=retrieveItems&game=1234&user=" + device.macUpper +
                                      "&idfa=" + kZeroUuid + "&idfv=" + device.vendorId);
    // The clear says type=ruby although item 41 is experience: Flurry's field does not follow the
    // item, and Tapjoy's clear has no such field.
    EXPECT_EQ(flurrySent[1].body, "action=clearItems&game=1234&type=ruby&user=" + device.macUpper +
                                      "&items=41&idfa=" + kZeroUuid + "&idfv=" + device.vendorId);
    EXPECT_EQ(tapjoySent[0].path, "/ope/tapjoy.php");
    EXPECT_EQ(tapjoySent[0].body, "action=retrieveitems&game=1234&user=" + tapjoyUser + "&idfa=" + kZeroUuid +
                                      "&idfv=" + device.vendorId);
    EXPECT_EQ(tapjoySent[1].body, "action=clearItems&game=1234&user=" + tapjoyUser +
                                      "&items=42&idfa=" + kZeroUuid + "&idfv=" + device.vendorId);
    EXPECT_EQ(tapjoyUser.size(), 4u + 32u);
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[0].experience, 1);
    EXPECT_EQ(rewards[1].rubies, 2);
}

// The address is judged before anything is sent: CheckRewards returns false at once and the client
// is still idle, with no pumping in between.
TEST_F(OfferWallTest, OnlyTheOfferBaseOverVerifiedHttpsIsAsked) {
    for (const char* base : {"http://example.com", "ftp://127.0.0.1", "file:///tmp"}) {
        auto client = Client(OfferWallClient::Wall::kTapjoy, base);
        EXPECT_FALSE(client->CheckRewards()) << base;
        EXPECT_EQ(client->LastFailure(), OfferWallClient::Failure::kRefusedAddress) << base;
        EXPECT_EQ(client->GetState(), OfferCycle::kIdle);
    }
    // Unreachable network: no cycle.
    OfferWallClient::Settings settings;
    settings.offerBase = online.offerServer;
    settings.reachable = [] { return false; };
    OfferWallClient offline(*loader, settings);
    EXPECT_FALSE(offline.CheckRewards());
    // Gives a request started by mistake the turns it needs to go out before the log is read.
    for (int i = 0; i < 20; ++i) loader->Pump();
    EXPECT_TRUE(server.requests().empty());
}

TEST(OfferCycle, ItemsCountOnlyWithinTheBoundsAndOnceAnId) {
    // Driven by hand in the order the client has to keep: RetrieveSent, OnAnswer with the items,
    // Kept, then OnAnswer with the clear's answer.
    OfferCycle cycle;
    cycle.RetrieveSent();
    const OfferCycle::Next next = cycle.OnAnswer(std::string(
        R"({"status": 0, "items": [{"id": " -3", "type": "xp", "amount": "10000"}, {"id": "x", "type": "ruby",
            "amount": "10001"}, {"id": "99999999999999999999", "type": "coins", "amount": "12abc"}, 5, null]})"));
    ASSERT_TRUE(next.items.has_value());
    // Five entries give three items, since 5 and null are not objects. Ids are read leniently: "
    // -3" gives -3, "x" gives 0, and twenty nines stop at the largest 64-bit value.
    ASSERT_EQ(next.items->size(), 3u);
    EXPECT_EQ((*next.items)[1].kind, 0) << "over 10,000 counts for nothing";
    EXPECT_EQ((*next.items)[2].amount, 12);
    const OfferReward reward = SumOfferItems(*next.items);
    EXPECT_EQ(reward.experience, 10000);
    EXPECT_EQ(reward.coins, 12);
    EXPECT_EQ(reward.rubies, 0);
    EXPECT_EQ(cycle.GetState(), OfferCycle::kItemsInHand);
    // The ids to clear include the item that counted for nothing, so it leaves the server with the
    // others.
    const std::optional<std::string> ids = cycle.Kept(true);
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(*ids, "-3:0:9223372036854775807");
    // The cycle's state tells what a text means: after Kept(true) the same kind of answer is read
    // as the clear's confirmation, not as a list of items.
    const OfferCycle::Next done = cycle.OnAnswer(std::string(R"({"status": 0})"));
    EXPECT_TRUE(done.cleared);
    EXPECT_EQ(cycle.GetState(), OfferCycle::kIdle);
    // No text, in any state: the cycle ends; a text while idle is ignored.
    EXPECT_FALSE(cycle.OnAnswer(std::string(R"({"status": 0, "items": [{"id": "1"}]})")).items.has_value());
    cycle.RetrieveSent();
    EXPECT_FALSE(cycle.OnAnswer(std::nullopt).items.has_value());
    EXPECT_EQ(cycle.GetState(), OfferCycle::kIdle);
    // Items not kept: no clear, the cycle ends.
    cycle.RetrieveSent();
    ASSERT_TRUE(cycle.OnAnswer(std::string(R"({"status": 0, "items": [{"id": "1"}]})")).items.has_value());
    EXPECT_FALSE(cycle.Kept(false).has_value());
    EXPECT_EQ(cycle.GetState(), OfferCycle::kIdle);
}

// The record: ids kept per wall, the newest kOfferIdsKept, each paid once,
// nothing recorded when the credit is refused; a file that does not read
// is kept aside.
TEST(OfferRecordFile, IdsArePaidOnceKeptPerWallAndADamagedFileIsKeptAside) {
    const kesto_test::TempDir dir;
    adtest::FilePurse purse(dir.Path());
    std::vector<std::string> log;
    std::vector<OfferReward> paid;
    bool accept = true;
    // Plays the purse's part: it notes the reward, or refuses it while accept is false. An entry
    // in paid therefore means that the record asked for a credit and got it.
    const auto credit = [&](const OfferReward& reward) {
        if (accept) paid.push_back(reward);
        return accept;
    };
    {
        OfferRecord record(purse, dir / "offerids.json");
        // Each item is kind, id, amount. Kind 2 adds rubies and kind 3 coins, so with the second
        // id 7 dropped the sum is 3 rubies and 40 coins.
        const std::vector<OfferItem> items{{2, 7, 3}, {3, 8, 40}, {2, 7, 3}};
        EXPECT_TRUE(record.Pay(0, items, credit));
        ASSERT_EQ(paid.size(), 1u);
        EXPECT_EQ(paid[0].rubies, 3) << "an id twice in one answer pays once";
        EXPECT_EQ(paid[0].coins, 40);
        // True without a new credit: Pay's result says that the items may be cleared, not that
        // something was paid just now.
        EXPECT_TRUE(record.Pay(0, items, credit));
        EXPECT_EQ(paid.size(), 1u) << "paid before: only its clear is left";
        accept = false;
        // A refused credit leaves id 9 unrecorded, so a later poll can still pay it. Recording it
        // first would lose the reward.
        EXPECT_FALSE(record.Pay(0, {{2, 9, 1}}, credit));
        EXPECT_FALSE(record.IsHandled(0, 9));
        accept = true;
        std::vector<OfferItem> many;
        for (std::int64_t id = 100; id < 100 + static_cast<std::int64_t>(OfferRecord::kOfferIdsKept); ++id)
            many.push_back({2, id, 1});
        EXPECT_TRUE(record.Pay(1, many, credit));
        EXPECT_EQ(paid.back().rubies, static_cast<int>(OfferRecord::kOfferIdsKept));
        EXPECT_EQ(record.Ids(1).size(), OfferRecord::kOfferIdsKept);
        // Id 1000 has to be new to the record, which holds while kOfferIdsKept is at most 900, as
        // the ids above start at 100. The new id then pushes out 100.
        EXPECT_TRUE(record.Pay(1, {{2, 1000, 1}}, credit));
        EXPECT_EQ(record.Ids(1).size(), OfferRecord::kOfferIdsKept);
        EXPECT_FALSE(record.IsHandled(1, 100)) << "the oldest goes";
    }
    {
        // Read from the file by a new record. Ids 7 and 8 outlived the full list of the other
        // wall, so the limit holds for each wall by itself.
        OfferRecord reread(purse, dir / "offerids.json");
        EXPECT_TRUE(reread.IsHandled(0, 7));
        EXPECT_TRUE(reread.IsHandled(0, 8));
        EXPECT_FALSE(reread.IsHandled(1, 7));
        EXPECT_TRUE(reread.IsHandled(1, 1000));
    }
    // A text cut short, an id that is a number instead of a string, and an id with a letter behind
    // it. One bad entry gives up the whole file, so both walls read as empty even where just one
    // list is damaged.
    for (const char* damaged : {"{\"tapjoy\": [\"7\"", "{\"tapjoy\": [7]}", "{\"flurry\": [\"1x\"]}"}) {
        SCOPED_TRACE(damaged);
        // Without this the copy from the round before could pass for this round's.
        std::filesystem::remove(dir / "offerids.json.damaged");
        std::ofstream(dir / "offerids.json") << damaged;
        OfferRecord record(purse, dir / "offerids.json",
                           [&](const std::string& line) { log.push_back(line); });
        EXPECT_TRUE(record.Ids(0).empty());
        EXPECT_TRUE(record.Ids(1).empty());
        EXPECT_TRUE(adtest::AnyHolds(log, "kept aside"));
        std::string aside;
        EXPECT_TRUE(kesto::stream::ReadWholeFile(dir / "offerids.json.damaged", aside));
        EXPECT_EQ(aside, damaged);
    }
}

}  // namespace
