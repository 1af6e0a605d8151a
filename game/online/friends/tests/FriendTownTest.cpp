// Friend towns against a larkserver of the test's own: players A and B,
// two online clients of their own device identities, each logged in with
// its session of the server's simulated Facebook, where they are friends.
// A puts its town; B reads A's "townInfo" into its friend cache and A's
// "townData" into a target through the online manager's fetch, with its
// refusals, failures, time-out and cancel. Hostile records go through the
// same road (or to the readers, past what the server stores), and the
// random pick among cached friends follows the shared generator. A picture
// asked for through the session's friend cache arrives with its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "datarecords/entities/gen/CLandExpansionEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/contracts/NameFilter.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/online/friends/FriendTowns.h"
#include "game/online/services/OnlineServices.h"
#include "game/online/session/SyndraAnswers.h"
#include "game/online/session/SyndraManager.h"
#include "game/online/testing/SyndraTestSupport.h"
#include "lib/ovsociallib/src/SocialFiles.h"
#include "master_libs/Kesto/core/Random.h"
#include "webtools/Codecs.h"

namespace syndra_test {
namespace {

using game::sns::CSyndraManager;
using game::sns::ISNSOperation;

// SetUp checks that the simulated Facebook hands out this id for "anna". Credentials are built
// from it as "facebook:" plus the id, so a different id would break the record paths and the cache
// keys used below.
constexpr const char* kAnnaId = "100000000000201";
constexpr const char* kBenId = "100000000000202";
// Ben's host reports this as its level count, so it is the upper end for a level read from a
// friend: 1000000000 arrives as 60.
constexpr int kLevels = 60;

// Stars out "darn".
class DarnFilter : public game::INameFilter {
public:
    // An empty result means that nothing was found, not that the text is empty, so a caller must
    // then keep its own text. Just the first match is starred: "darn place" becomes "**** place".
    std::string CheckText(const std::string& text) const override {
        const std::size_t at = text.find("darn");
        if (at == std::string::npos) return std::string();
        std::string starred = text;
        starred.replace(at, 4, "****");
        return starred;
    }
};

// Writes the entity through the shared registry and returns the bytes as Base64 text, the form a
// stored record has. The check is an EXPECT because a function that returns a value cannot use
// ASSERT, so a failed write is reported and the test goes on.
std::string Encode(CEntity& entity) {
    CRecordBufferOutput out;
    EXPECT_TRUE(CEntityRWRegistry::GetInstance().Write(out, entity, 0));
    return ovwebtools::Base64EncodeText(std::string(out.Bytes().begin(), out.Bytes().end()));
}

// The name and level go into the record just as they are given, out of range or not, so that
// cleaning them is left to the reader under test. Rows that need a town too wide pass 41 instead
// of the default 40.
std::string TownText(int elements, const std::string& name, int level, int width = 40) {
    COSPSaveGameEntity save;
    FillTown(save, elements, name, level, width);
    return Encode(save);
}

class FriendTownTest : public SyndraTest {
protected:
    // The registry is emptied and filled first, because the town records are written and read
    // through it. A fatal failure in the base SetUp only leaves that function, so it has to be
    // asked for before the server is used.
    void SetUp() override {
        CEntityRWRegistry::ResetForTests();
        RegisterGameEntityReaders();
        SyndraTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server.seedFriends("facebook", {{kAnnaId, "anna"}, {kBenId, "ben"}}))
            << server.lastError();
        FacebookSession("anna", annaUser, annaToken);
        OpenFacebook("ben");
        ASSERT_EQ(annaUser, kAnnaId);

        // Anna gets a client of her own beside the fixture's, which stays Ben's. A result of 0
        // from Init is success.
        annaClient = MakeClient(1);
        ASSERT_EQ(annaClient->Init("larkhollow"), 0);
        game::sns::SyndraHost anna = Host();
        // The callbacks read the fixture's members when they are called, so the manager must be
        // gone before those members are. Network 4 is the one both log in to; another network gets
        // an empty string.
        anna.userId = [this](int network) { return network == 4 ? annaUser : std::string(); };
        anna.accessToken = [this](int network) { return network == 4 ? annaToken : std::string(); };
        // Level 12 and this name differ on purpose from the 7 and "Stored Name" written into the
        // town record below. That lets a test tell whether a value came from the summary or from
        // the record.
        anna.playerLevel = [] { return 12; };
        anna.townName = [] { return std::string("Anna's Town"); };
        annaManager = std::make_unique<CSyndraManager>(annaClient.get(), anna);

        ASSERT_EQ(client->Init("larkhollow"), 0);
        game::sns::SyndraHost ben = Host();
        ben.nameFilter = &filter;
        ben.levelCount = [] { return kLevels; };
        // Ben's random picks draw from the shared generator, which a test can seed and then
        // predict.
        ben.randomWord = [] { return kesto::core::RandomWord(); };
        manager = std::make_unique<CSyndraManager>(client.get(), ben);
        answers.Use(manager.get());

        int logins = 0;
        // A success adds 1 and a failure 100, so the sum is 2 only when both logins succeeded. One
        // failure gives at least 100 and the wait below runs out.
        annaManager->Login(4, [&](bool ok) { logins += ok ? 1 : 100; });
        manager->Login(4, [&](bool ok) { logins += ok ? 1 : 100; });
        ASSERT_TRUE(Frames([&] { return logins == 2; }));
        // The snapshot fills a town of three elements, and the wait ends when neither the summary
        // nor the town data is pending. Tests can therefore count on both of Anna's records being
        // stored before their first read.
        ASSERT_TRUE(annaManager->UpdateTownSnapshot(
            [](COSPSaveGameEntity& save) { FillTown(save, 3, "Stored Name", 7); }));
        ASSERT_TRUE(
            Frames([&] { return !annaManager->IsTownInfoPending() && !annaManager->IsTownDataPending(); }));
        ASSERT_TRUE(Idle());
    }
    // The order matters: the answers hold a plain pointer to Ben's manager and Anna's manager one
    // to her client, so each holder lets go or is destroyed before what it points to. The registry
    // is emptied last, once no manager is left to read records.
    void TearDown() override {
        answers.Use(nullptr);
        annaManager.reset();
        annaClient.reset();
        SyndraTest::TearDown();
        CEntityRWRegistry::ResetForTests();
    }

    // Frames of both managers until `done` holds (10 s at most).
    bool Frames(const std::function<bool()>& done) {
        // Anna's manager is updated inside the condition, so it advances each time the condition
        // is tested. The null check covers the time before SetUp has made it.
        return FramesUntil([&] {
            if (annaManager != nullptr) annaManager->Update(true);
            return done();
        });
    }
    bool Idle() {
        return Frames([this] {
            // Both queues of both managers have to be empty at the same moment, so an operation
            // that queues another one keeps the wait going.
            return manager->MainQueueSize() == 0 && manager->StorageQueueSize() == 0 &&
                   annaManager->MainQueueSize() == 0 && annaManager->StorageQueueSize() == 0;
        });
    }
    // One fetch through the online manager: "received", "failed" or "" (no answer in time).
    std::string Fetch(const std::shared_ptr<COSPSaveGameEntity>& save, const std::string& id) {
        // The callbacks append instead of assigning, so a second call during the Idle below shows
        // as "receivedfailed" or the like instead of hiding behind the first.
        std::string answer;
        answers.RequestFriendSave(
            save, id, false, [&] { answer += "received"; }, [&](const std::string&) { answer += "failed"; });
        Frames([&] { return !answer.empty(); });
        Idle();
        return answer;
    }
    // Puts `text` as A's record `key`; the put's end state.
    int PutAsAnna(const std::string& text, const std::string& key) {
        // Queues the put directly instead of going through the town snapshot, which lets a test
        // store text that is no proper record.
        const auto put = annaManager->QueuePutData(0, text, key);
        Frames([&] { return put->IsDone(); });
        return put->GetState();
    }
    // This form is both the id a fetch takes and the key of the friend cache.
    std::string Anna() const { return std::string("facebook:") + kAnnaId; }

    DarnFilter filter;
    std::string annaUser, annaToken;
    std::unique_ptr<zephra::Zephra> annaClient;
    std::unique_ptr<CSyndraManager> annaManager;
    game::sns::SyndraAnswers answers;
};

TEST_F(FriendTownTest, AFriendsTownArrivesWithItsElementsOwnerAndTheCachedNameAndLevel) {
    // Not cached yet: the record's own name and level.
    auto save = std::make_shared<COSPSaveGameEntity>();
    ASSERT_EQ(Fetch(save, Anna()), "received");
    EXPECT_EQ(save->GetString1(), "Stored Name");
    EXPECT_EQ(save->GetInt1(), 7);

    // Remembering the last sequence number keeps the requests of SetUp and of the first fetch out
    // of the search below.
    const std::uint64_t since = server.lastSeq();
    manager->RequestStoredData(0, Anna(), "townInfo");
    ASSERT_TRUE(Idle());
    ASSERT_EQ(manager->GetFriendCache().count(Anna()), 1u);
    const CFriendCacheDataEntity& cached = *manager->GetFriendCache().at(Anna());
    EXPECT_EQ(cached.GetFriendId(), Anna());
    EXPECT_EQ(cached.GetDisplayName(), "Anna's Town");
    EXPECT_EQ(cached.GetLevel(), 12);
    bool read = false;
    // The path is compared with the plain colon and the raw target with "%3A". One and the same
    // request has to match both, which shows that the credential was encoded on the wire and
    // understood by the server.
    for (const auto& request : server.requests(since))
        read = read || (request.method == "GET" && request.path == "/data/" + Anna() + "/townInfo" &&
                        request.target.find("facebook%3A" + std::string(kAnnaId)) != std::string::npos);
    EXPECT_TRUE(read) << "the read of A's record, its credential encoded";

    // A fresh target, so that no value of the first fetch can pass for one of the second.
    save = std::make_shared<COSPSaveGameEntity>();
    ASSERT_EQ(Fetch(save, Anna()), "received");
    EXPECT_EQ(save->GetString1(), "Anna's Town") << "the cached name wins";
    EXPECT_EQ(save->GetInt1(), 12);
    // The same filler with the same count gives the elements to compare with. Name and level are
    // left blank because they are not compared here.
    COSPSaveGameEntity own;
    FillTown(own, 3, "", 0);
    ASSERT_EQ(save->m_mapElements.size(), own.m_mapElements.size());
    for (std::size_t i = 0; i < own.m_mapElements.size(); ++i) {
        EXPECT_EQ(save->m_mapElements[i]->GetTemplateId(), own.m_mapElements[i]->GetTemplateId());
        EXPECT_EQ(save->m_mapElements[i]->GetTileX(), own.m_mapElements[i]->GetTileX());
        EXPECT_EQ(save->m_mapElements[i]->GetTileY(), own.m_mapElements[i]->GetTileY());
    }
    ASSERT_EQ(save->m_landExpansions.size(), 2u);
    EXPECT_EQ(save->m_landExpansions[1]->GetStartX(), 10);
    // The field is declared with a more general type, so the cast also proves that the reader made
    // a map state. The ASSERT stops the test before a null pointer would be used.
    const auto* town = dynamic_cast<const CMapStateEntity*>(save->m_entity1.get());
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->GetString1(), Anna()) << "the owner field names A";

    // B's own summary never enters B's cache.
    zephra::ZephraRequest ownInfo;
    // The answer is built by hand and given straight to the handler, without the server. Its
    // credential is Ben's own, so the cache must still hold only Anna's entry afterwards.
    ownInfo["credential"] = std::string("facebook:") + kBenId;
    ownInfo.SetResponse(std::string(R"({"kn":"QmVu","lvl":3})"));
    manager->OnFriendInfoReceived(ownInfo);
    EXPECT_EQ(manager->GetFriendCache().size(), 1u);
}

TEST_F(FriendTownTest, OwnIdMissingRecordTimeOutAndCancelAnswerAsTheContractSays) {
    // The player's own id fails before the call returns and queues nothing.
    auto save = std::make_shared<COSPSaveGameEntity>();
    std::string answer;
    // The failure callback runs inside this call, so its result can be checked without a frame.
    // The message is appended, and the comparison with plain "failed" therefore also demands that
    // it is empty. The ticket is 0 because nothing was queued.
    const int own = answers.RequestFriendSave(
        save, std::string("facebook:") + kBenId, false, [&] { answer += "received"; },
        [&](const std::string& message) { answer += "failed" + message; });
    EXPECT_EQ(own, 0);
    EXPECT_EQ(answer, "failed");
    EXPECT_EQ(manager->MainQueueSize(), 0u);

    // No record (404): failed, the target as it was.
    save->SetString1("kept");
    // No record was put under this id. The text "kept" set on the target beforehand would be gone
    // if the failed fetch had written to it.
    EXPECT_EQ(Fetch(save, "facebook:100000000000999"), "failed");
    EXPECT_EQ(save->GetString1(), "kept");
    EXPECT_EQ(save->m_entity1, nullptr);

    // An answer held past the time-out: neither callback, then or after the release.
    ASSERT_GE(server.addScript(R"({"path": "/data/*/townData", "method": "GET", "hold": true, "times": 1})"),
              0);
    answer.clear();
    answers.RequestFriendSave(
        save, Anna(), false, [&] { answer += "received"; }, [&](const std::string&) { answer += "failed"; });
    // The request must have reached the server before the clock is moved, otherwise the time-out
    // would not meet an answer that is being held.
    ASSERT_TRUE(Frames([&] { return server.held() == 1; }));
    // Moves the fixture's clock one second past the limit, so the time-out happens without real
    // waiting.
    now += ISNSOperation::kTimeoutSeconds + 1;
    ASSERT_TRUE(Frames([&] { return manager->MainQueueSize() == 0; }));
    server.release();
    // The queue is already empty, so there is no condition left to wait for. Fifty rounds give the
    // late answer its chance to reach a callback before the checks.
    for (int i = 0; i < 50; ++i) Frames([] { return true; });
    EXPECT_EQ(answer, "");
    EXPECT_EQ(save->GetString1(), "kept");

    // Cancelled, then answered: no callback (the asker is gone: AddressSanitizer would see a call).
    ASSERT_GE(server.addScript(R"({"path": "/data/*/townData", "method": "GET", "hold": true, "times": 1})"),
              0);
    // The asker lives on the heap and the callbacks hold a plain pointer to it, so a callback
    // after the reset below would touch freed memory.
    auto asker = std::make_unique<std::string>();
    std::string* alive = asker.get();
    const int ticket = answers.RequestFriendSave(
        save, Anna(), false, [alive] { *alive += "received"; },
        [alive](const std::string&) { *alive += "failed"; });
    ASSERT_TRUE(Frames([&] { return server.held() == 1; }));
    // The order is the point here: cancel while the server still holds the answer, destroy the
    // asker, then let the answer go. The ticket is what links the cancel to its request.
    answers.CancelFriendSave(ticket);
    asker.reset();
    server.release();
    ASSERT_TRUE(Idle());
    // Silence alone could also mean that the answer never came. The log line shows that it did
    // arrive and was dropped.
    const std::vector<std::string> lines = Logged();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("no one waits for") != std::string::npos;
    }));
    EXPECT_EQ(save->GetString1(), "kept");
}

TEST_F(FriendTownTest, HostileTownRecordsAreRefusedOrArriveFilteredAndClamped) {
    // A properly written record of another type, so decoding it works and the tag is what gets it
    // refused.
    CMapStateEntity otherTag;
    struct Row {
        const char* what;
        std::string text;
        bool accepted;
        std::string name;
        int level;
    };
    // Name and level count only for accepted rows; a refused row must leave "kept" in place. Level
    // -5 rises to 1 and 1000000000 falls to 60. The three control characters vanish, which turns
    // the name into "BadTown", and 100 letters are cut to 64.
    const std::vector<Row> rows = {
        {"not Base64", "@@ not a town @@", false, "", 0},
        {"10 MiB decoded", std::string(10u << 20, 'A') + "AAAA", false, "", 0},
        {"another tag", Encode(otherTag), false, "", 0},
        // 100,000 elements cannot be written (lists stop at 65,535): 60,000 are 6 times the cap.
        {"60,000 elements", TownText(60000, "Big", 3), false, "", 0},
        {"larger than the map", TownText(2, "Wide", 3, 41), false, "", 0},
        {"control characters, level -5", TownText(2, "Bad\x01\x02Town\x7f", -5), true, "BadTown", 1},
        {"a listed word, level 10^9", TownText(2, "darn place", 1000000000), true, "**** place", kLevels},
        {"a long name", TownText(1, std::string(100, 'n'), 5), true, std::string(64, 'n'), 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto save = std::make_shared<COSPSaveGameEntity>();
        save->SetString1("kept");
        if (row.text.size() > game::sns::FriendTownLimits::kMaxTownDataBytes) {
            // Past what the server stores: its put is refused, the reader refuses too.
            EXPECT_EQ(PutAsAnna(row.text, "townData"), ISNSOperation::kFailed);
            // The reader is called directly with the filter and level count that Ben's host
            // supplies, so it judges the text by the same rules as a fetch would.
            EXPECT_FALSE(game::sns::ReadTownData(row.text, {&filter, kLevels}, *save));
            EXPECT_EQ(save->GetString1(), "kept");
            continue;
        }
        // The put succeeds for refused rows as well: the server stores the text without judging
        // it, and the refusal comes from the reading side. No summary has been read in this test,
        // so the record's own name and level are what arrive.
        ASSERT_EQ(PutAsAnna(row.text, "townData"), ISNSOperation::kSucceeded);
        EXPECT_EQ(Fetch(save, Anna()), row.accepted ? "received" : "failed");
        EXPECT_EQ(save->GetString1(), row.accepted ? row.name : "kept");
        if (row.accepted) {
            EXPECT_EQ(save->GetInt1(), row.level);
        }
    }

    // Summaries: a name with control characters and a listed word, cut at its
    // zero byte; levels clamped; a text that is no JSON object is ignored.
    struct Info {
        std::string text;
        bool cached;
        std::string name;
        int level;
    };
    // The first name is built with its length of 15, because without it the string would end at
    // the zero byte and lose the tail. The control character sits inside the listed word, so it
    // must be removed before the filter looks: "da", \x01, "rn hill" first becomes "darn hill" and
    // then "**** hill". A summary without a name is still cached, with an empty one.
    const std::vector<Info> infos = {
        {R"({"kn":")" + ovwebtools::Base64EncodeText(std::string("da\x01rn hill\0tail", 15)) +
             R"(","lvl":-5})",
         true, "**** hill", 1},
        {R"({"kn":"QQ==","lvl":1000000000})", true, "A", kLevels},
        {R"({"lvl":4})", true, "", 4},
        {"[1,2]", false, "", 0},
        {"not json", false, "", 0},
        {R"({"lvl":)" + std::string(70, '[') + std::string(70, ']') + "}", false, "", 0},
    };
    for (const Info& info : infos) {
        SCOPED_TRACE(info.text);
        // Empties the friend cache, so that the entry of the row before cannot pass for this one.
        manager->ClearSession();
        ASSERT_EQ(PutAsAnna(info.text, "townInfo"), ISNSOperation::kSucceeded);
        manager->RequestStoredData(0, Anna(), "townInfo");
        ASSERT_TRUE(Idle());
        // An ASSERT, since at() below would throw for a missing entry.
        ASSERT_EQ(manager->GetFriendCache().count(Anna()), info.cached ? 1u : 0u);
        if (!info.cached) continue;
        EXPECT_EQ(manager->GetFriendCache().at(Anna())->GetDisplayName(), info.name);
        EXPECT_EQ(manager->GetFriendCache().at(Anna())->GetLevel(), info.level);
    }
}

TEST_F(FriendTownTest, TheRandomFriendFollowsTheSharedGenerator) {
    // With an empty cache the two layers answer differently: the manager returns an entry that is
    // not valid, never null, while the answers object turns that into null.
    manager->ClearSession();
    const std::shared_ptr<CFriendCacheDataEntity> none = manager->GetRandomFriend();
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->IsValid());
    EXPECT_TRUE(manager->GetFriendCache().empty()) << "the empty entry is not stored";
    EXPECT_EQ(answers.GetRandomCachedFriend(), nullptr);

    // Feeds a summary to the manager's handler as if it had just arrived, so the cache can be
    // filled with chosen credentials without a server record for each.
    const auto cache = [this](const std::string& credential) {
        zephra::ZephraRequest info;
        info["credential"] = credential;
        info.SetResponse(std::string(R"({"kn":"QQ==","lvl":2})"));
        manager->OnFriendInfoReceived(info);
    };
    // With a single entry the pick is the same whatever word the generator gives.
    cache("facebook:3");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(manager->GetRandomFriend()->GetFriendId(), "facebook:3");
    // The entries go in as 3, 1, 2, but the expected keys are sorted: the pick counts through the
    // cache in the order of its credentials, not in the order of arrival.
    cache("facebook:1");
    cache("facebook:2");
    const std::vector<std::string> keys = {"facebook:1", "facebook:2", "facebook:3"};
    // The words are drawn first and the generator is then seeded again, so the picks below see the
    // same sequence. This holds only while a pick takes exactly one word; one more or one less
    // would shift the rest.
    kesto::core::RandomSeedWith(1234);
    std::vector<std::uint32_t> words;
    for (int i = 0; i < 20; ++i) words.push_back(kesto::core::RandomWord());
    kesto::core::RandomSeedWith(1234);
    std::set<std::string> seen;
    for (const std::uint32_t word : words) {
        const std::string picked = manager->GetRandomFriend()->GetFriendId();
        // The top bit is masked off, the two lowest bits are dropped, and the rest is taken modulo
        // the number of friends. For the word 0x80000017 that is 0x17 = 23, then 5, then 5 % 3 =
        // 2, which is "facebook:3".
        EXPECT_EQ(picked, keys[((word & 0x7FFFFFFFu) >> 2) % keys.size()]);
        seen.insert(picked);
    }
    EXPECT_EQ(seen.size(), 3u);
}

// What the session sees of the friend cache through the layer's services:
// the session's friend cache, the town's and the world map's random friend.
TEST(FriendCacheAnswers, TheSessionsFriendsAndRandomFriendAreTheManagers) {
    // Declared before the services that are built on it, so it is destroyed after them.
    game::GameClock clock;
    game::sns::OnlineServices online(clock);
    EXPECT_TRUE(online.FriendCache().GetFriends().empty()) << "no manager: no friend";
    std::string friendId = "unchanged";
    EXPECT_FALSE(online.TownOnline().GetRandomCachedFriend(friendId));
    // From here on there is a manager with an empty cache. A false answer must still leave the
    // caller's string as it was.
    online.CreateOperationQueues();
    EXPECT_FALSE(online.TownOnline().GetRandomCachedFriend(friendId)) << "an empty cache answers false";
    EXPECT_EQ(friendId, "unchanged");
    EXPECT_EQ(online.OnlineManager().GetRandomCachedFriend(), nullptr);
    zephra::ZephraRequest info;
    info["credential"] = std::string("facebook:77");
    info.SetResponse(std::string(R"({"kn":"Qm8=","lvl":2})"));
    // Goes straight to the manager, with no login, and every service asked below must then show
    // the same single entry.
    online.Syndra()->OnFriendInfoReceived(info);
    ASSERT_EQ(online.FriendCache().GetFriends().size(), 1u);
    EXPECT_EQ(online.FriendCache().GetFriends().begin()->second->GetDisplayName(), "Bo");
    EXPECT_TRUE(online.TownOnline().GetRandomCachedFriend(friendId));
    EXPECT_EQ(friendId, "facebook:77");
    ASSERT_NE(online.OnlineManager().GetRandomCachedFriend(), nullptr);
    EXPECT_EQ(online.OnlineManager().GetRandomCachedFriend()->GetFriendId(), "facebook:77");
    // The portrait is asked for by the bare id, without the "facebook:" in front.
    EXPECT_EQ(online.FriendCache().GetLoadedPortrait("77"), nullptr) << "no portrait loaded";
    // Offline, a friend's town fails before the call returns.
    std::string answer;
    online.OnlineManager().RequestFriendSave(
        std::make_shared<COSPSaveGameEntity>(), "facebook:77", false, [&] { answer = "received"; },
        [&](const std::string&) { answer = "failed"; });
    EXPECT_EQ(answer, "failed");
    // After this the cache must read as empty again instead of reaching for the destroyed manager.
    online.DestroyOperationQueues();
    EXPECT_TRUE(online.FriendCache().GetFriends().empty());
}

// A window's ask through the session's friend cache: the manager's portrait
// map downloads the picture at a user's address in the background, and the
// cache hands out a copy of the user's data with it once it has arrived.
class FriendPictureTest : public SyndraTest {};

TEST_F(FriendPictureTest, APictureAskedForThroughTheFriendCacheArrivesWithItsBytes) {
    const std::string picture = "picture of anna";
    ASSERT_TRUE(server.putFile("anna.tga", picture));
    // Holding the file once makes the "not yet" check below certain instead of a race against the
    // download.
    ASSERT_GE(server.addScript(R"({"path": "/files/anna.tga", "hold": true, "times": 1})"), 0);
    game::sns::SyndraHost host = Host();
    sociallib::DownloadLimits limits;
    limits.caFile = server.caFile();
    // The limits are captured by value, since the manager keeps this callback and may call it from
    // its background work. They carry the server's own certificate file, which the download uses.
    host.portraits.download = [limits](CDynamicMemoryStream& stream, const std::string& url) {
        sociallib::downloadUrlToStream(stream, url, limits);
    };
    // No GL here: plain players.
    host.portraits.makePlayer = [](const sociallib::SNSUserData&) {
        return std::make_unique<game::SpritePlayer>();
    };
    // The host is moved into the manager, so it has to be complete by now.
    manager = std::make_unique<CSyndraManager>(client.get(), std::move(host));
    game::sns::SyndraAnswers answers;
    answers.Use(manager.get());
    // The test asks through the interface alone, as a window would.
    game::IFriendCache& cache = answers;

    const std::string address = server.servicesUrl() + "/files/anna.tga";
    // The entry maps the user's id to its text fields and to picture bytes that are still empty;
    // the download has to fill those in.
    cache.RequestPictures({{kAnnaId, {{{"id", kAnnaId}, {"name", "Anna"}, {"picture", address}}, {}}}});
    ASSERT_TRUE(server.waitHeld(1));
    game::SocialUserData user;
    EXPECT_FALSE(cache.GetDownloadedUser(kAnnaId, user)) << "held by the server: not yet";
    EXPECT_EQ(server.release(), 1);
    // Uses real time, because the download runs in the background and no frame drives it. If it
    // never arrives, the loop ends after ten seconds and the comparison of the bytes fails.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The picture was requested under the bare id and is asked for here with "facebook:" in front,
    // so the lookup has to accept the longer form too.
    while (!cache.GetDownloadedUser(std::string("facebook:") + kAnnaId, user) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(std::string(user.picture.begin(), user.picture.end()), picture);
    EXPECT_EQ(user.fields["name"], "Anna");
    // Drops the plain pointer before the fixture takes the manager down.
    answers.Use(nullptr);
}

}  // namespace
}  // namespace syndra_test
