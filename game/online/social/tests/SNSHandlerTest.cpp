// The social request handlers' table over the scripted networks: what each
// friends result reads, stores, counts and announces by kind and network,
// the federated ids and the friend ids that cannot make one, the sign-in
// chain's tracking, and the share queue the wall posts' results empty.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/core/graphics/LevelRecord.h"
#include "game/online/social/SNSHandler.h"
#include "game/online/testing/SocialLayerFixture.h"

namespace sociallayer_test {
namespace {

using game::sns::SNSHandler;
using game::sns::TSNSData;

// Hands built request states straight to the handler table, and for one test runs a whole sign-in
// through the manager and the scripted library. The effects gather in logs: reads for friend info,
// heard for events, tracked for tracking, and friendCounts for the last count by type. These logs
// only grow until a test clears them, so a case that checks a whole log must clear it first.
constexpr int kGameCenter = sociallib::CLIENT_SNS_GAME_CENTER;

class SNSHandlerTest : public ::testing::Test, protected SocialWorld {
protected:
    void SetUp() override {
        // The hook goes in before Start so that the host has it from the beginning; the logs are
        // emptied afterwards, so tests do not see what the start itself recorded.
        moreHost = [this](game::sns::SNSHost& host) {
            host.readFriendInfo = [this](int type, const std::string& federated) {
                reads.push_back(std::to_string(type) + " " + federated);
            };
        };
        Start();
        reads.clear();
        friendCounts.clear();
    }
    void TearDown() override { Stop(); }

    // A cast to a reference throws std::bad_cast if the dispatcher is of another type, so a wrong
    // setup fails here and not later through a null pointer.
    SNSHandler& Handler() { return dynamic_cast<SNSHandler&>(manager->Dispatcher()); }
    // A friends result of `kind` on `network` with `ids`, handed to the table.
    bool Friends(int network, int kind, const std::vector<std::string>& ids, bool failed = false) {
        // A failed result differs in its state alone: it still carries the kind and the ids, which
        // lets a test prove that the handler ignores them.
        SNSRequestState request(
            network, nullptr, sociallib::SNS_REQUEST_TYPE_FRIENDS, 0,
            failed ? sociallib::SNS_REQUEST_STATE_ERROR : sociallib::SNS_REQUEST_STATE_SUCCESS);
        request.writeParamCount(1);
        request.writeIntParam(kind);
        request.m_resultList = ids;
        return Handler().HandleRequest(request);
    }
    // The result names no share, so the handler can only pair it with the head of its queue.
    bool Post(bool failed) {
        SNSRequestState request(
            kFacebook, nullptr, sociallib::SNS_REQUEST_TYPE_POST_TO_WALL, 0,
            failed ? sociallib::SNS_REQUEST_STATE_ERROR : sociallib::SNS_REQUEST_STATE_SUCCESS);
        return Handler().HandleRequest(request);
    }
    std::string Level() const { return std::to_string(game::GetTrackingLevelValue()); }

    std::vector<std::string> reads;
};

TEST_F(SNSHandlerTest, FriendsResultsByKindAndNetwork) {
    // An entry of reads is the info type and the federated id, "12 weibo:42"; the same type, as
    // text, is the key in counts. In tracked, the three numbers after 48956 are the new count, the
    // friends gained and the friends lost.
    struct Row {
        const char* what;
        int network;
        int kind;
        std::vector<std::string> ids;
        int slot;
        std::vector<std::string> reads;
        Log heard;
        Log tracked;
        std::map<std::string, int> counts;
    };
    // The count is the number of ids in the result, not of those read: four ids give "4 4 0"
    // though only "ok" makes a federated id. On Game Center the id list still reaches the cache;
    // it is the count that is not written.
    const std::vector<Row> rows = {
        {"kind 2 on Sina Weibo: stored in slot 2, read and counted",
         kWeibo,
         2,
         {"42", "43"},
         TSNSData::kFriendsToInvite,
         {"12 weibo:42", "12 weibo:43"},
         {"205 ok 10"},
         {"48956 2 2 0 52011 " + Level()},
         {{"12", 2}}},
        {"kind 1 on Facebook: stored, neither read nor counted",
         kFacebook,
         1,
         {"7", "8"},
         TSNSData::kFriendsToInvite,
         {},
         {"205 ok 4"},
         {},
         {}},
        {"kind 0 on Facebook: read and counted under \"0\"",
         kFacebook,
         0,
         {"1001"},
         TSNSData::kFriendsPlaying,
         {"0 facebook:1001"},
         {"204 ok 4"},
         {"48956 1 1 0 52009 " + Level()},
         {{"0", 1}}},
        {"a changed count on Game Center: read, neither tracked nor stored",
         kGameCenter,
         0,
         {"G:1", "g2"},
         TSNSData::kFriendsPlaying,
         {"13 gamecenter:g2"},
         {"204 ok 5"},
         {},
         {}},
        {"friend ids with \":\" or of 200 bytes are skipped, the others read",
         kFacebook,
         0,
         {"a:b", std::string(200, '9'), "ok", std::string("c\x01", 2)},
         TSNSData::kFriendsPlaying,
         {"0 facebook:ok"},
         {"204 ok 4"},
         {"48956 4 4 0 52009 " + Level()},
         {{"0", 4}}},
        {"kind 5: stored in slot 2, no event",
         kFacebook,
         5,
         {"9"},
         TSNSData::kFriendsToInvite,
         {},
         {},
         {},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        reads.clear();
        friendCounts.clear();
        heard.clear();
        tracked.clear();
        // Some rows make the handler queue follow-up requests, such as the friends' data for kind
        // 2 on Sina Weibo, and these must not pile up from row to row.
        library().cancelAllRequests();
        // Success is reported for kind 5 too, although it raises no event.
        EXPECT_TRUE(Friends(row.network, row.kind, row.ids));
        EXPECT_EQ(manager->GetDataCache(row.network)->GetList(row.slot), row.ids);
        EXPECT_EQ(reads, row.reads);
        EXPECT_EQ(heard, row.heard);
        EXPECT_EQ(tracked, row.tracked);
        EXPECT_EQ(friendCounts, row.counts);
    }

    // The same count again is not tracked; fewer friends track the removed ones.
    tracked.clear();
    // With a stored count of 1, one id is no change and stays silent. The empty list then gives
    // count 0, gained 0, lost 1, and 0 becomes the stored count.
    friendCounts = {{"0", 1}};
    EXPECT_TRUE(Friends(kFacebook, 0, {"1001"}));
    EXPECT_TRUE(tracked.empty());
    EXPECT_TRUE(Friends(kFacebook, 0, {}));
    EXPECT_EQ(tracked, Log{"48956 0 0 1 52009 " + Level()});
    EXPECT_EQ(friendCounts["0"], 0);

    // A failed result stores, reads and counts nothing, and says it failed.
    reads.clear();
    tracked.clear();
    heard.clear();
    EXPECT_FALSE(Friends(kFacebook, 0, {"5", "6"}, true));
    // The empty list handled before this left the slot empty, so finding it empty again proves
    // that "5" and "6" were not stored.
    EXPECT_TRUE(manager->GetDataCache(kFacebook)->GetList(TSNSData::kFriendsPlaying).empty());
    EXPECT_TRUE(reads.empty());
    EXPECT_TRUE(tracked.empty());
    EXPECT_EQ(heard, Log{"204 failed 4"});
}

TEST_F(SNSHandlerTest, TheSignInChainTracksTheUserIdAndTheFriendsReadTheirTowns) {
    networks[kFacebook]->name = "Ben";
    networks[kFacebook]->uid = "1002";
    // The scripted network has no user data for "1001", so the last event of the chain, 207, names
    // no user.
    networks[kFacebook]->friends[0] = {"1001"};
    manager->Login(kFacebook);
    Serve();
    EXPECT_EQ(heard, (Log{"200 ok 4", "201 ok 4", "203 ok 4", "204 ok 4", "207 ok 4"}));
    EXPECT_EQ(reads, (std::vector<std::string>{"0 facebook:1001"}));
    ASSERT_GE(tracked.size(), 2u);
    // This entry holds both the id and the name, so it can be written only after the name's step
    // (201) has filled the cache; the friends' count follows it.
    EXPECT_EQ(tracked[0], "51820 52018 52014 0 52009 1002 Ben " + Level());
    EXPECT_EQ(tracked[1], "48956 1 1 0 52009 " + Level());
    EXPECT_EQ(friendCounts["0"], 1);
    std::string name, id;
    EXPECT_TRUE(manager->GetDataCache(kFacebook)->GetString(TSNSData::kName, name));
    EXPECT_TRUE(manager->GetDataCache(kFacebook)->GetString(TSNSData::kUserId, id));
    EXPECT_EQ(name + " " + id, "Ben 1002");
}

TEST_F(SNSHandlerTest, WallPostResultsEmptyTheShareQueueInOrder) {
    game::sns::ShareInfo none;
    none.network = kFacebook;
    game::sns::ShareInfo counted = none;
    // Both later shares carry the same id, 77, so a single tracking entry at the end shows that
    // the failed one was dropped and not tried again.
    counted.trackingId = 77;
    Handler().QueueShare(none);
    Handler().QueueShare(counted);
    Handler().QueueShare(counted);
    EXPECT_TRUE(Post(false));
    EXPECT_TRUE(tracked.empty()) << "share id 0: no event";
    EXPECT_FALSE(Post(true));
    EXPECT_TRUE(tracked.empty()) << "a failed post tracks nothing";
    EXPECT_EQ(Handler().QueuedShares(), 1u) << "and still removes the head share";
    EXPECT_TRUE(Post(false));
    EXPECT_EQ(tracked, Log{"13049 77 52009 " + Level()});
    // Three shares were queued and this is the fourth result: it finds the queue empty, still
    // succeeds and raises 202, but tracks nothing.
    EXPECT_TRUE(Post(false));
    EXPECT_EQ(Handler().QueuedShares(), 0u);
    EXPECT_EQ(heard, (Log{"202 ok 4", "202 failed 4", "202 ok 4", "202 ok 4"}));

    SNSRequestState unknown(kFacebook, nullptr, 99, 0, sociallib::SNS_REQUEST_STATE_SUCCESS);
    EXPECT_FALSE(Handler().HandleRequest(unknown)) << "a type without a handler";
}

}  // namespace
}  // namespace sociallayer_test
