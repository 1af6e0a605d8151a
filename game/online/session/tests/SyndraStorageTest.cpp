// The storage operations against a larkserver of the test's own: a put
// under another key, and the reads of a player's records by their owner's
// credential, with what a failed read answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "game/online/session/SyndraManager.h"
#include "game/online/session/SyndraOperation.h"
#include "game/online/testing/SyndraTestSupport.h"
#include "webtools/Codecs.h"

namespace syndra_test {
namespace {

using game::sns::ISNSOperation;

// Gives the tests a started manager whose client already holds the device credential, so records
// can be put and read back at once.
class SyndraStorageTest : public SyndraTest {
protected:
    // ASSERT failures in the base SetUp just return from that function, so the fatal-failure check
    // is what stops the manager being built on a half-made fixture. The credential fetched last
    // ends up in `device`, which the tests pass as the owner when they read their own records.
    void SetUp() override {
        SyndraTest::SetUp();
        if (HasFatalFailure()) return;
        MakeStartedManager();
        ASSERT_EQ(client->GetCredentialDetails(16, 2, device), 0);
    }
    // Runs frames until the operation reports done and returns its state. A timeout is a non-fatal
    // failure: the state is still returned and the caller's own comparison goes on.
    int Run(const std::shared_ptr<ISNSOperation>& operation) {
        EXPECT_TRUE(FramesUntil([&] { return operation->IsDone(); }));
        return operation->GetState();
    }
    std::string device;
};

TEST_F(SyndraStorageTest, APutUnderAnotherKeyLeavesThePendingFlags) {
    // The first name is put and its flag clears, which starts the put interval. The clock is not
    // moved afterwards, so the second name has to stay pending while the unrelated put goes
    // through.
    manager->SetTownName("abc");
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsTownInfoPending(); }));
    // Within the put interval: the new name waits.
    manager->SetTownName("abd");
    // A direct put finishes on its own operation. Its success under "other" must not be taken for
    // the success of the waiting town info put.
    EXPECT_EQ(Run(manager->QueuePutData(16, "{}", "other")), ISNSOperation::kSucceeded);
    EXPECT_TRUE(manager->IsTownInfoPending());
    EXPECT_FALSE(manager->IsTownDataPending());
    const auto stored = server.sql("SELECT data, visibility FROM storage_data WHERE key = 'other'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0], "{}");
    EXPECT_EQ(stored[0][1], "public");
}

// A town record's put that fails (500, a closed connection, or a 200 whose
// body does not read) stays pending and goes again after a wait that
// doubles; the failure is logged once; the put after the server recovered
// stores it and clears the flag.
TEST_F(SyndraStorageTest, AFailedTownPutGoesAgainWithAGrowingWaitUntilStored) {
    const char* faults[] = {
        R"({"path": "/data/*/townInfo", "method": "POST", "status": 500})",
        R"({"path": "/data/*/townInfo", "method": "POST", "close": true})",
        R"({"path": "/data/*/townInfo", "method": "POST", "status": 200, "body": "<html>"})"};
    // Gives every fault its own name ("town0", "town1", "town2"), so each round has a changed
    // record to put and the stored text shows which round wrote it.
    int round = 0;
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        ASSERT_GE(server.addScript(fault), 0);
        // Logs and requests pile up over the rounds, so both sizes are taken here and later checks
        // look at what was added since.
        const std::size_t logsBefore = Logged().size();
        const std::size_t putsBefore = RequestsWith("/townInfo", "POST").size();
        const auto puts = [&] { return RequestsWith("/townInfo", "POST").size() - putsBefore; };
        const std::string name = "town" + std::to_string(round++);
        manager->SetTownName(name);
        // Past the put interval of the round before.
        now += game::sns::CSyndraManager::kPutInterval + 1;
        // In one round the first put fails and sets a wait of 120, the second 240, the third 480.
        // The fourth, sent after the last wait, is the one that gets stored.
        for (const std::uint32_t wait : {120u, 240u, 480u}) {
            ASSERT_TRUE(FramesUntil([&] { return manager->PutRetryWait("townInfo") == wait; })) << wait;
            const std::size_t sent = puts();
            EXPECT_TRUE(manager->IsTownInfoPending());
            // Not before its wait.
            now += wait - 1;
            ASSERT_TRUE(FramesUntilIdle());
            EXPECT_EQ(puts(), sent);
            now += 2;
            // The fault is lifted during the last wait, before frames run again, so the put that
            // ends this wait meets a working server.
            if (wait == 480u) {
                ASSERT_TRUE(server.clearScripts());
            }
            ASSERT_TRUE(FramesUntil([&] { return puts() > sent; }));
        }
        ASSERT_TRUE(FramesUntil([&] { return !manager->IsTownInfoPending(); }));
        // Success resets the wait to 0. The next round relies on this, since it expects to begin
        // at 120 again.
        EXPECT_EQ(manager->PutRetryWait("townInfo"), 0u);
        const auto stored = server.sql("SELECT data FROM storage_data WHERE key = 'townInfo'");
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_NE(stored[0][0].find(ovwebtools::Base64EncodeText(name)), std::string::npos) << stored[0][0];
        std::vector<std::string> lines = Logged();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(logsBefore));
        // Three puts failed in this round, yet one line is expected: repeats of the same failure
        // stay out of the log.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("was not stored") != std::string::npos;
                                }),
                  1);
    }
}

TEST_F(SyndraStorageTest, ARecordReadGoesToItsHandlerByTheKeySent) {
    manager->SetTownName("abc");
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsTownInfoPending(); }));
    // Puts plain text straight under the town data key, so the read below can be compared byte for
    // byte without building a snapshot.
    EXPECT_EQ(Run(manager->QueuePutData(16, "town bytes", "townData")), ISNSOperation::kSucceeded);
    std::vector<std::string> seen;
    game::sns::SyndraFriendHandlers handlers;
    // The two handlers tag what they receive, so `seen` records the text, the order and which
    // handler was called.
    handlers.info = [&](zephra::ZephraRequest& request) {
        std::string text;
        request.GetResponseText(text);
        seen.push_back("info " + text);
    };
    handlers.town = [&](zephra::ZephraRequest& request) {
        std::string text;
        request.GetResponseText(text);
        seen.push_back("town " + text);
    };
    manager->SetFriendHandlers(handlers);
    EXPECT_EQ(Run(manager->QueueGetData(16, device, "townInfo")), ISNSOperation::kSucceeded);
    EXPECT_EQ(Run(manager->QueueGetData(16, device, "townData")), ISNSOperation::kSucceeded);
    // A key with neither handler: the read itself succeeds, and the expected list below has no
    // third entry for it.
    EXPECT_EQ(Run(manager->QueuePutData(16, "x", "other")), ISNSOperation::kSucceeded);
    EXPECT_EQ(Run(manager->QueueGetData(16, device, "other")), ISNSOperation::kSucceeded);
    EXPECT_EQ(seen, (std::vector<std::string>{"info {\"kn\":\"YWJj\",\"lvl\":0}\n", "town town bytes"}));
}

TEST_F(SyndraStorageTest, AFailedReadAnswersItsOwnersErrorCallbackOnly) {
    int errors = 0;
    // The first callback is for success, the second for an error. The entry is keyed by the full
    // owner credential, the same text given to the read.
    manager->FriendTownCallbacks()["facebook:known"] = {[] {},
                                                        [&](const std::string& text) {
                                                            EXPECT_TRUE(text.empty());
                                                            ++errors;
                                                        }};
    EXPECT_EQ(Run(manager->QueueGetData(16, "facebook:known", "townInfo")), ISNSOperation::kFailed);
    EXPECT_EQ(errors, 1);
    // An owner without callbacks gets an empty entry and nothing is called.
    EXPECT_EQ(Run(manager->QueueGetData(16, "facebook:nobody", "townInfo")), ISNSOperation::kFailed);
    // The count is checked before the entry is indexed, because indexing a map adds a missing key
    // and would make this check pass by itself.
    ASSERT_EQ(manager->FriendTownCallbacks().count("facebook:nobody"), 1u);
    EXPECT_FALSE(manager->FriendTownCallbacks()["facebook:nobody"].onError);
    EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace syndra_test
