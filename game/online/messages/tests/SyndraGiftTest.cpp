// Gifts between two players and customer care against a larkserver of the
// test's own: player A's manager sends, player B's manager fetches into B's
// real profile in a temporary folder, and what the server stored and B
// saved is read back.
#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CGiftDataEntity.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/online/messages/SyndraMessages.h"
#include "game/online/session/SyndraManager.h"
#include "game/online/session/SyndraOperation.h"
#include "game/online/testing/SyndraTestSupport.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "webtools/Codecs.h"

namespace syndra_test {
namespace {

using game::sns::ISNSOperation;

// The lantern has a template like the other three but is left out of the free-gift list in SetUp,
// so a body naming it must add nothing.
constexpr int kRose = 960, kTulip = 961, kAcorn = 962, kLantern = 700;

// The game's save: the player's blocks, as the game writes them.
struct SavingHost : game::NullPlayerHost {
    void SaveGame() override {
        // Counted before the player is looked up, so the number is of requests to save. Tests
        // compare it with an earlier reading, not with zero.
        ++saves;
        if (CPlayer* player = CPlayer::GetInstance()) player->Save();
    }
    int saves = 0;
};

// Runs two managers against one server: `manager` sends as A and `bob` fetches as B. Fetched
// messages pass through bob's handlers into `messages`, which changes the one CPlayer instance, so
// `player`, its save folder and `host.saves` all belong to B.
class SyndraGiftTest : public SyndraTest {
protected:
    void SetUp() override {
        CEntityRWRegistry::ResetForTests();
        RegisterGameEntityReaders();
        SyndraTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        auto* templates = CTemplateManager::CreateInstance();
        templates->Clear();
        for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{{kLantern, "lantern"},
                                                                               {kRose, "gift_rose"},
                                                                               {kTulip, "gift_tulip"},
                                                                               {kAcorn, "gift_acorn"}}) {
            auto item = std::make_shared<CTemplateEntity>();
            item->SetId(id);
            item->SetName(name);
            templates->Insert(id, item);
        }
        shell = std::make_unique<kesto_test::UserFolderShell>(folder.Path() + "/");
        // The shell must be in place before LoadPlayer, which reads the save from the user folder.
        kesto::System::SetShell(shell.get());
        CPlayer::ResetForTests();
        tracker = std::make_unique<game::common::SessionTrackingMgr>(0);
        LoadPlayer();

        // Player A on one client, B (who holds the profile) on another.
        ASSERT_EQ(client->Init("larkhollow"), 0);
        OpenFacebook("ann");
        ASSERT_FALSE(HasFatalFailure());
        // The next OpenFacebook call replaces socialUser, so A's id is copied first.
        annUser = socialUser;
        manager = std::make_unique<game::sns::CSyndraManager>(client.get(), Host());
        ASSERT_TRUE(LogIn(*manager));

        bobClient = MakeClient(29);
        ASSERT_EQ(bobClient->Init("larkhollow"), 0);
        OpenFacebook("bob");
        ASSERT_FALSE(HasFatalFailure());
        bobUser = socialUser;
        game::sns::SyndraMessagesHost messageHost;
        // The sender the shipped online settings name, which the server's control route uses.
        messageHost.customerCareSender = "game:customercare";
        // Deliberately not in ascending template id (961, 960, 962), so a test can tell the order
        // of the definitions from that of the ids.
        messageHost.freeGiftTemplates = [] { return std::vector<int>{kTulip, kRose, kAcorn}; };
        messageHost.readFeed = [this](const std::string& xml) { feeds.push_back(xml); };
        messageHost.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> guard(logLock);
            logged.push_back(line);
        };
        messages = std::make_unique<game::sns::SyndraMessages>(std::move(messageHost));
        bob = std::make_unique<game::sns::CSyndraManager>(bobClient.get(), Host());
        // The handlers call back into `messages`, so it is created before `bob` and destroyed
        // after it.
        bob->SetMessageHandlers(messages->Handlers());
        ASSERT_TRUE(LogIn(*bob));
        // The periodic fetches of both ran; what the test counts comes after.
        ASSERT_TRUE(FramesOf(*bob, [&] { return bob->MainQueueSize() == 0; }));
        // The baseline is taken once the login's own fetches have run, so a test can expect
        // exactly one more save.
        savesBefore = host.saves;
    }
    // Goes from users to what they use: bob before the handlers' object and the client he points
    // to, the player before the templates. The shell is unset before its member is destroyed.
    void TearDown() override {
        bob.reset();
        messages.reset();
        bobClient.reset();
        player.reset();
        tracker.reset();
        CTemplateManager::DestroyInstance();
        SyndraTest::TearDown();
        kesto::System::SetShell(nullptr);
        CEntityRWRegistry::ResetForTests();
    }
    void LoadPlayer() {
        // The old player goes before the new one is constructed, because the code under test finds
        // the player through CPlayer::GetInstance. Called a second time, this acts as a restart:
        // the new object holds what the save gives it.
        player.reset();
        CPlayer::Services services;
        services.host = &host;
        services.session = &session;
        player = std::make_unique<CPlayer>(services);
        CPlayer::LoadForGame(services);
    }
    bool LogIn(game::sns::CSyndraManager& who) {
        // Stays -1 until the callback runs, so a login that is never answered returns false just
        // as a refused one does.
        int result = -1;
        who.Login(4, [&result](bool ok) { result = ok ? 1 : 0; });
        FramesOf(who, [&] { return result >= 0; });
        return result == 1;
    }
    // B's inbox fetched once; its state.
    int FetchBob(int transport = 2) {
        // Transport 2 fetches what was posted to "inbox" and 3 what was posted to "secured".
        // Handling and saving are over when the operation is done, so callers can check the player
        // at once.
        const auto fetch = bob->QueueGetMessages(bob->GetCredentialType(), transport);
        FramesOf(*bob, [&] { return fetch->IsDone(); });
        return fetch->GetState();
    }
    // A message posted to B through the control route (no "from": customer care's).
    void PostToBob(const std::string& transport, const Json::Value& message) {
        std::string path = "/messages/" + transport + "/";
        // UrlEncode appends to its second argument, so the path keeps its prefix and gains the
        // encoded credential.
        ovwebtools::UrlEncode("facebook:" + bobUser, path);
        ASSERT_TRUE(server.control("POST", path, message)) << server.lastError();
    }
    // Builds the form posted to the server: the body is JSON written as text, and the type sits
    // under "params". The handlers look for "type" at the top level, so tests that call them
    // directly build their own object and take only "body" from here.
    static Json::Value GiftMessage(const std::vector<std::pair<std::string, std::string>>& gifts,
                                   const std::string& text = "", const std::string& type = "gift") {
        Json::Value body(Json::objectValue);
        // Set explicitly so that an empty list is written as an array and not as null.
        body["gifts"] = Json::Value(Json::arrayValue);
        for (const auto& [name, value] : gifts) {
            Json::Value gift(Json::objectValue);
            gift["name"] = name;
            gift["value"] = value;
            body["gifts"].append(gift);
        }
        if (!text.empty()) body["message"] = text;
        Json::Value message(Json::objectValue);
        message["body"] = Json::FastWriter().write(body);
        message["params"]["type"] = type;
        return message;
    }
    // Counts by sender as well as item, so a rose from another player does not disturb the
    // customer-care totals.
    int CareGifts(int templateId) {
        int n = 0;
        for (const auto& gift : player->GetGifts())
            n += gift->GetSender() == CPlayer::kCustomerCareSender && gift->GetTemplateId() == templateId;
        return n;
    }
    // A sends one gift to `recipient`; -1 unanswered, else 0 or 1.
    int Send(const std::string& recipient, int templateId) {
        int sent = -1;
        manager->SendGift("Annville", recipient, templateId, 1, [&sent](bool ok) { sent = ok ? 1 : 0; });
        FramesUntil([&] { return sent >= 0; });
        return sent;
    }
    // The gifts B's save holds: sender, template id, message.
    std::vector<std::string> SavedGifts() {
        // Reads the block file, not the live player, which proves that the gift was saved. A file
        // that does not load gives an empty list, so it is the non-empty expectations that show a
        // save was made.
        std::vector<std::uint8_t> blob;
        if (game::save::ReadBlockFile(kesto::System::GetUserFolder("giftData"), "giftdata", blob) !=
            game::save::BlockRead::kLoaded)
            return {};
        std::vector<std::string> out;
        for (const auto& gift : game::save::ReadEntitySequence<CGiftDataEntity>(blob))
            out.push_back(gift->GetSender() + " " + std::to_string(gift->GetTemplateId()) + " " +
                          gift->GetMessage());
        return out;
    }

    // Members are destroyed in reverse order: the folder outlasts the shell that points into it,
    // and the clock outlasts the session that takes it.
    kesto_test::TempDir folder;
    std::unique_ptr<kesto_test::UserFolderShell> shell;
    std::unique_ptr<game::common::SessionTrackingMgr> tracker;
    game::GameClock clock;
    game::Session session{.clock = clock};
    SavingHost host;
    std::unique_ptr<CPlayer> player;
    std::unique_ptr<zephra::Zephra> bobClient;
    std::unique_ptr<game::sns::SyndraMessages> messages;
    std::unique_ptr<game::sns::CSyndraManager> bob;
    std::string annUser, bobUser;
    std::vector<std::string> feeds;
    int savesBefore = 0;
};

TEST_F(SyndraGiftTest, AGiftFromAIsStoredForBAndAddedOnceByBsFetch) {
    // The level travels with the gift and is expected back below as "BMLV":"7" in the stored
    // params.
    manager->SetLevel(7);
    int sent = -1;
    // The recipient is given with a capital "Facebook:", yet the stored row is expected to say
    // "facebook:".
    manager->SendGift("Annville", "Facebook:" + bobUser, kRose, 1, [&sent](bool ok) { sent = ok ? 1 : 0; });
    // The answer is posted for a full frame: frames of the state alone leave it waiting.
    ASSERT_TRUE(FramesUntil([&] { return !server.sql("SELECT id FROM messaging_messages").empty(); }, false));
    // Forty more frames of the state alone must leave the answer undelivered; the full frames that
    // follow deliver it.
    for (int frame = 0; frame < 40; ++frame) FramesUntil([] { return true; }, false);
    EXPECT_EQ(sent, -1);
    ASSERT_TRUE(FramesUntil([&] { return sent >= 0; }));
    EXPECT_EQ(sent, 1);
    const auto stored =
        server.sql("SELECT transport, recipient, sender, sender_name, params, body FROM messaging_messages");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0], "inbox");
    EXPECT_EQ(stored[0][1], "facebook:" + bobUser);
    EXPECT_EQ(stored[0][2], "facebook:" + annUser);
    EXPECT_EQ(stored[0][3], "Annville");
    EXPECT_EQ(stored[0][4], "{\"BMLV\":\"7\",\"type\":\"gift\"}");
    EXPECT_EQ(stored[0][5],
              "{\n   \"gifts\" : [\n      {\n         \"name\" : \"gift_rose\",\n         \"value\" : \"1\"\n"
              "      }\n   ]\n}\n");

    // An unknown recipient (404) and an unknown item answer false.
    EXPECT_EQ(Send("facebook:nobody", kRose), 0);
    // No template has the id 12345, so the send fails without a request to the server.
    EXPECT_EQ(Send("facebook:" + bobUser, 12345), 0);
    EXPECT_EQ(server.sql("SELECT id FROM messaging_messages").size(), 1u);
    // Each send carries an id of its own, so that a retry of it is kept once.
    std::vector<std::string> ids;
    // The prefix test picks out the gift posts among the requests of both clients, logins and
    // fetches included.
    for (const auto& request : server.requests())
        if (request.method == "POST" && request.path.rfind("/messages/inbox/", 0) == 0)
            ids.push_back(request.formField("message_id"));
    ASSERT_EQ(ids.size(), 2u) << "the gift and the one to nobody; the unknown item is not sent";
    for (const std::string& id : ids)
        EXPECT_TRUE(id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos) << id;
    EXPECT_NE(ids[0], ids[1]);

    EXPECT_EQ(FetchBob(), ISNSOperation::kSucceeded);
    // Both the sender and the message are A's credential: ProcessPlayerMessage passes "reply_to"
    // as the gift's message.
    EXPECT_EQ(SavedGifts(), std::vector<std::string>{"facebook:" + annUser + " 960 facebook:" + annUser});
    EXPECT_TRUE(player->HasNewGifts());
    // One answer, one save, however many fields of the player the gift touched.
    EXPECT_EQ(host.saves, savesBefore + 1);
    // Saved, it was deleted by its id: the next fetch adds nothing and saves nothing.
    EXPECT_TRUE(FramesOf(*bob, [&] { return server.sql("SELECT id FROM messaging_messages").empty(); }));
    EXPECT_EQ(FetchBob(), ISNSOperation::kSucceeded);
    // Still one gift after the second fetch, and the save count below has not moved either.
    EXPECT_EQ(player->GetGifts().size(), 1u);
    EXPECT_EQ(host.saves, savesBefore + 1);
}

TEST_F(SyndraGiftTest, APlayerGiftAddsOneGiftPerFreeGiftItNamesOnceByItsId) {
    // The repeated rose collapses to one name in the body's map, and its value "2" is not used.
    // Walking the definitions tulip, rose, acorn finds the first two named, so two gifts are
    // expected from five elements.
    PostToBob("inbox", GiftMessage({{"gift_rose", "1"},
                                    {"gift_rose", "2"},
                                    {"lantern", "1"},
                                    {"gift_tulip", "1"},
                                    {"nothing", "1"}}));
    // Its type is "note", so it is dropped before its body is read and no acorn appears.
    Json::Value note = GiftMessage({{"gift_acorn", "1"}}, "", "note");
    PostToBob("inbox", note);
    EXPECT_EQ(FetchBob(), ISNSOperation::kSucceeded);
    // In the order of the definitions: the tulip's comes first; the lantern is no free gift.
    ASSERT_EQ(player->GetGifts().size(), 2u);
    EXPECT_EQ(player->GetGifts()[0]->GetTemplateId(), kTulip);
    EXPECT_EQ(player->GetGifts()[1]->GetTemplateId(), kRose);
    EXPECT_EQ(SavedGifts().size(), 2u);

    // The same message met again, or one without an id, changes nothing.
    Json::Value again(Json::objectValue);
    again["type"] = "gift";
    again["from"] = "facebook:mallory";
    again["body"] = GiftMessage({{"gift_acorn", "1"}})["body"];
    again["id"] = "77";
    // The first call adds the acorn and records id 77, the second stops at that id, and the one
    // after the id is removed stops at the empty id. That makes three gifts in all.
    messages->ProcessPlayerMessage(again);
    messages->ProcessPlayerMessage(again);
    again.removeMember("id");
    messages->ProcessPlayerMessage(again);
    // The direct calls above opened an answer; this closes it and saves, as the manager's
    // answerHandled callback would.
    messages->OnAnswerHandled();
    ASSERT_EQ(player->GetGifts().size(), 3u);
    EXPECT_EQ(player->GetGifts()[2]->GetTemplateId(), kAcorn);
    // The message had no "reply_to", so AddGift got an empty text; the gift is expected to show
    // the sender's credential in its place.
    EXPECT_EQ(player->GetGifts()[2]->GetMessage(), "facebook:mallory");
}

TEST_F(SyndraGiftTest, CustomerCareMessagesCreditWithinTheirBounds) {
    struct Row {
        const char* name;
        std::vector<Json::Value> answer;                     // posted together, fetched as one answer
        int roses;                                           // customer-care roses added
        std::map<std::string, std::pair<int, int>> credits;  // pending afterwards: kind, amount
    };
    // Carries both a credit and a gift, so the row shows that neither is taken from a sender other
    // than customer care.
    Json::Value stranger = GiftMessage({{"cash", "100"}, {"gift_rose", "1"}}, "stranger");
    stranger["from"] = "facebook:mallory";
    using Credits = std::map<std::string, std::pair<int, int>>;  // text: kind, amount
    // The kinds seen here are 0 for "cash" and 4 for "showCoppa", whose amount is 0.
    const Credits refund = {{"refund", {0, 100}}};
    const Credits ages = {{"refund", {0, 100}}, {"age one", {4, 0}}, {"age three", {4, 0}}};
    // The rows run in order on one player, so `credits` lists everything pending so far while
    // `roses` is what the row itself adds. In "refund" the cash is kept although setCoins with -5
    // is dropped. "age two" is missing because "age one" came earlier in its answer; "age three"
    // is recorded because a new answer starts with the flag false.
    const Row rows[] = {
        {"three gifts", {GiftMessage({{"gift_rose", "3"}}, "for you")}, 3, {}},
        {"zero and below", {GiftMessage({{"gift_rose", "0"}, {"gift_tulip", "-1"}}, "none")}, 0, {}},
        {"a count cut to 100", {GiftMessage({{"gift_rose", "5000"}}, "many")}, 100, {}},
        {"cash and a negative setCoins",
         {GiftMessage({{"cash", "100"}, {"setCoins", "-5"}}, "refund")},
         0,
         refund},
        {"two showCoppa in one answer",
         {GiftMessage({{"showCoppa", "1"}}, "age one"), GiftMessage({{"showCoppa", "1"}}, "age two")},
         0,
         {{"refund", {0, 100}}, {"age one", {4, 0}}}},
        {"showCoppa again in the next answer", {GiftMessage({{"showCoppa", "1"}}, "age three")}, 0, ages},
        {"another sender", {stranger}, 0, ages},
        {"cash above 10,000,000", {GiftMessage({{"cash", "20000000"}}, "too much")}, 0, ages},
        {"another type", {GiftMessage({{"cash", "5"}, {"gift_rose", "1"}}, "typed", "note")}, 0, ages},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int roses = CareGifts(kRose);
        const int saves = host.saves;
        // The whole row is posted before the fetch, so that its messages arrive in one answer; the
        // "showCoppa" pair depends on that.
        for (const Json::Value& message : row.answer) PostToBob("secured", message);
        ASSERT_EQ(FetchBob(3), ISNSOperation::kSucceeded);
        EXPECT_EQ(CareGifts(kRose) - roses, row.roses);
        Credits credits;
        for (const auto& [text, value] : player->GetGiftedValues())
            credits[text] = {value.kind, value.amount};
        EXPECT_EQ(credits, row.credits);
        // An answer that changed the player is saved once; one of messages ignored not at all.
        const bool ignored =
            row.name == std::string("another sender") || row.name == std::string("another type");
        // Rows that credit nothing, such as cash of 20,000,000 or a rose count of 0, still save
        // once, because the message's id was recorded. A wrong sender or type leaves no id behind
        // and so no save.
        EXPECT_EQ(host.saves, saves + (ignored ? 0 : 1));
    }
    // The refund's credit is kept with the message's id in the save: a
    // restart has it once.
    ASSERT_EQ(player->GetGiftedValues().count("refund"), 1u);
    // With B's manager gone nothing more can be fetched, so what the reloaded player holds comes
    // from the save alone.
    bob.reset();
    LoadPlayer();
    ASSERT_EQ(player->GetGiftedValues().count("refund"), 1u);
    EXPECT_EQ(player->GetGiftedValues().at("refund").amount, 100);
    // 3 from the first row and 100 from the one cut down from 5000.
    EXPECT_EQ(CareGifts(kRose), 103);
    const auto logs = Logged();
    // The expected line gives the kind of credential, facebook, and leaves out the user's part of
    // it.
    EXPECT_NE(
        std::find(logs.begin(), logs.end(), "a customer-care message from a facebook credential was ignored"),
        logs.end());
}

TEST_F(SyndraGiftTest, CustomerCareBodiesTooLargeAndRepeatedIdsCreditNothing) {
    // Gives a posted message the flat shape of a fetched one, with customer care as sender. An
    // empty id leaves the member out altogether, which is the case without an id.
    auto care = [](const Json::Value& posted, const std::string& id) {
        Json::Value message(Json::objectValue);
        message["type"] = "gift";
        message["from"] = "game:customercare";
        message["body"] = posted["body"];
        if (!id.empty()) message["id"] = id;
        return message;
    };
    // 70 KiB of gifts, and 101 elements: refused whole.
    Json::Value large = GiftMessage({{"cash", "5"}, {"filler", std::string(70 * 1024, 'x')}}, "large");
    // All 101 elements have the same name, which a map would hold once, so the refusal shows that
    // the limit counts elements and not distinct names.
    std::vector<std::pair<std::string, std::string>> many(101, {"gift_rose", "1"});
    EXPECT_FALSE(messages->ProcessCustomerCareMessage(care(large, "1"), false));
    EXPECT_FALSE(messages->ProcessCustomerCareMessage(care(GiftMessage(many, "many"), "2"), false));
    EXPECT_TRUE(player->GetGiftedValues().empty());
    EXPECT_EQ(CareGifts(kRose), 0);
    // The same id twice, and one without an id.
    const Json::Value twice = care(GiftMessage({{"Coins", "40"}, {"gift_rose", "2"}}, "twice"), "3");
    messages->ProcessCustomerCareMessage(twice, false);
    messages->ProcessCustomerCareMessage(twice, false);
    messages->ProcessCustomerCareMessage(care(GiftMessage({{"Coins", "40"}}, "no id"), ""), false);
    // Handling the repeated id again would make this 4.
    EXPECT_EQ(CareGifts(kRose), 2);
    // A credit from the message without an id would be a second entry, under the text "no id".
    ASSERT_EQ(player->GetGiftedValues().size(), 1u);
    // "Coins" is recorded as kind 2, beside 0 for cash and 4 for "showCoppa" in the test above.
    EXPECT_EQ(player->GetGiftedValues().at("twice").kind, 2);
    EXPECT_EQ(player->GetGiftedValues().at("twice").amount, 40);
}

// A body another player or the operator wrote that does not read (nested 30
// deep, cut) is refused, logged and handled: it gives nothing and cannot stop
// the game again.
TEST_F(SyndraGiftTest, BodiesThatDoNotReadAreRefusedAndHandledOnce) {
    // Thirty nested arrays inside an object go past the nesting limit of 20, although every
    // bracket is closed.
    const std::string nested = "{\"gifts\": " + std::string(30, '[') + std::string(30, ']') + "}";
    // Ends after the first gift, without the closing bracket and brace. The complete rose in front
    // of the cut must not be given.
    const std::string cut = R"({"gifts": [{"name": "gift_rose", "value": "1"})";
    int id = 0;
    for (const std::string& body : {nested, cut}) {
        SCOPED_TRACE(body);
        // Two bodies from two senders make four messages, bad1 to bad4, so both handlers meet both
        // kinds of damage.
        for (const char* from : {"facebook:mallory", "game:customercare"}) {
            Json::Value message(Json::objectValue);
            message["type"] = "gift";
            message["from"] = from;
            message["body"] = body;
            message["id"] = "bad" + std::to_string(++id);
            const bool care = std::string(from) == "game:customercare";
            // The second round meets an id already handled and has to return without reading the
            // body again.
            for (int time = 0; time < 2; ++time) {
                if (care) {
                    EXPECT_NO_THROW(EXPECT_FALSE(messages->ProcessCustomerCareMessage(message, false)));
                } else {
                    EXPECT_NO_THROW(messages->ProcessPlayerMessage(message));
                }
            }
            // A refused body still leaves its id behind; otherwise each later fetch would meet the
            // same message anew.
            EXPECT_TRUE(player->IsMessageHandled(message["id"].asString()));
        }
    }
    messages->OnAnswerHandled();
    EXPECT_TRUE(player->GetGifts().empty());
    EXPECT_TRUE(player->GetGiftedValues().empty());
    const auto logs = Logged();
    // Both handlers' refusals contain "does not read", so four messages give four lines. Eight
    // would mean that the second round read the bodies again.
    EXPECT_EQ(std::count_if(
                  logs.begin(), logs.end(),
                  [](const std::string& line) { return line.find("does not read") != std::string::npos; }),
              4)
        << "each refused once";
}

// The news fetched go whole, once, to the downloaded quests' feed reader,
// which refuses what is no feed.
TEST_F(SyndraGiftTest, TheNewsReachTheFeedReaderOnce) {
    // Handed over unparsed: the reader set in SetUp just stores the text, so the comparison below
    // is of the exact bytes served.
    const std::string feed = "<feed><entry><title>[CROSS-PROMO] [GOLD] Meadow</title></entry></feed>";
    ASSERT_TRUE(server.putFeed("2026/12/01", "en", feed));
    const auto news = bob->QueueGetGameNews(16);
    ASSERT_TRUE(FramesOf(*bob, [&] { return news->IsDone(); }));
    EXPECT_EQ(news->GetState(), ISNSOperation::kSucceeded);
    // Comparing with a list of one element checks the content and that it was delivered a single
    // time.
    EXPECT_EQ(feeds, std::vector<std::string>{feed});
}

}  // namespace
}  // namespace syndra_test
