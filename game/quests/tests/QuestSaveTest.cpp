// The "questdata" block: a round trip through the file, progress lists
// padded or cut to the tasks, one write per frame, and damaged blocks that
// are refused whole.

#include <filesystem>

#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "game/player/SaveBlocks.h"
#include "game/quests/tests/QuestTestSupport.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace {

using questtest::QuestTest;

// Three tasks shared by the tests. NotifyEvent takes kind, object and amount, so the rows in SetUp
// decide which event moves which task: (2, 100, n) moves task 1, (33, -1, n) task 2 and (7, -1, n)
// task 3. The targets 3, 50 and 1 decide when a quest completes and its status goes away, so a
// test that wants to see saved progress has to stay below them.
class QuestSaveTest : public QuestTest {
protected:
    void SetUp() override {
        QuestTest::SetUp();
        AddTask(1, 2, 3, 100);
        AddTask(2, 33, 50, -1);
        AddTask(3, 7, 1, -1);
    }
    // The introduction is marked as seen in each status, so a flag lost on the way through the
    // bytes shows up as 0 instead of 1.
    static std::unique_ptr<CQuestStatusEntity> Status(std::vector<int32_t> progress, int32_t notice = 0) {
        auto status = std::make_unique<CQuestStatusEntity>();
        status->m_taskProgress = std::move(progress);
        status->SetNoticeTimeMs(notice);
        status->SetIntroSeen(1);
        return status;
    }
    static std::vector<uint8_t> Blob(game::save::QuestDataBlock& block) {
        std::vector<uint8_t> blob;
        // An EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_TRUE(game::save::EncodeQuestData(block, blob));
        return blob;
    }
    // Wraps the blob in a block file and puts it where Load looks for it, so it has to run before
    // Load. A failed ASSERT leaves this helper but not the test that called it.
    void WriteBlock(const std::vector<uint8_t>& blob) {
        std::vector<uint8_t> file;
        ASSERT_TRUE(game::save::MakeBlockFile("questdata", &blob, file));
        ASSERT_TRUE(kesto::stream::WriteFileAtomically(Path("questdata"), file.data(), file.size()));
    }
};

TEST_F(QuestSaveTest, TheBlockComesBackAsItWasSaved) {
    AddQuest(1, {1, 2});
    AddQuest(2, {3});
    AddQuest(3, {1});
    // A save before the load must not write: it would put the empty starting state over the
    // progress already on disk.
    m_quests->Save();
    EXPECT_FALSE(kesto::stream::FileExists(Path("questdata"))) << "nothing before the load";
    m_quests->Load();
    ASSERT_EQ(m_quests->GetStatuses().size(), 3u);
    // Quests 1 and 3 both contain task 1, so this one event brings both to 2 of 3. The next one
    // adds 20 of 50 to the second task of quest 1, and both quests stay open with progress to
    // save.
    m_quests->NotifyEvent(2, 100, 2);
    m_quests->NotifyEvent(33, -1, 20);
    m_quests->NotifyEvent(7, -1, 1);  // completes quest 2
    m_quests->FindQuestStatus(1)->SetIntroSeen(1);
    ASSERT_TRUE(m_quests->Save());

    // The new manager starts without the old one's state while the folder and the tables stay, so
    // what is checked below has to come from the file.
    RestartManager();
    m_quests->Load();
    EXPECT_TRUE(m_quests->IsLoaded());
    EXPECT_EQ(m_quests->GetCompletionCount(2), 1);
    EXPECT_EQ(m_quests->FindQuestStatus(2), nullptr) << "a completed quest stays unavailable";
    EXPECT_EQ(Progress(1), (std::vector<int32_t>{2, 20}));
    EXPECT_EQ(Progress(3), (std::vector<int32_t>{2}));
    EXPECT_EQ(m_quests->FindQuestStatus(1)->GetIntroSeen(), 1);
    EXPECT_EQ(m_quests->FindQuestStatus(3)->GetIntroSeen(), 0);
}

TEST_F(QuestSaveTest, TheByteLayoutIsCountsThenStatuses) {
    game::save::QuestDataBlock block;
    block.completions = {{4, 2}};
    block.statuses[1] = Status({7});
    const std::vector<uint8_t> blob = Blob(block);
    // Five little-endian 32-bit numbers: one completion, quest 4 completed 2 times, then one
    // status, for quest 1. The status record itself follows, so just these 20 bytes are compared.
    const std::vector<uint8_t> head = {1, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // Without this check a shorter blob would send the iterator below past its end.
    ASSERT_GT(blob.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(blob.begin(), blob.begin() + head.size()), head);
    game::save::QuestDataBlock back;
    ASSERT_TRUE(game::save::DecodeQuestData(blob, back));
    EXPECT_EQ(back.completions, block.completions);
    // Checked first because operator[] on a missing id would insert an empty pointer, and the next
    // line would dereference it.
    ASSERT_EQ(back.statuses.count(1), 1u);
    EXPECT_EQ(back.statuses[1]->m_taskProgress, (std::vector<int32_t>{7}));
    EXPECT_EQ(back.statuses[1]->GetIntroSeen(), 1);
}

TEST_F(QuestSaveTest, ProgressListsArePaddedOrCutToTheTasks) {
    AddQuest(1, {1, 2});
    AddQuest(2, {1, 2});
    AddQuest(5, {3});
    game::save::QuestDataBlock block;
    block.completions = {{5, 1}};
    // One value for two tasks: the missing second one is filled with 0, giving {1, 0}. Quest 2 has
    // the opposite case, where {1, 2, 3} loses its third value and the notice time stays.
    block.statuses[1] = Status({1});
    block.statuses[2] = Status({1, 2, 3}, 300);
    block.statuses[9] = Status({4});  // its quest is gone
    WriteBlock(Blob(block));
    m_quests->Load();
    EXPECT_EQ(Progress(1), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(Progress(2), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(m_quests->FindQuestStatus(2)->GetNoticeTimeMs(), 300);
    EXPECT_EQ(m_quests->FindQuestStatus(9), nullptr);
    EXPECT_EQ(m_quests->FindQuestStatus(5), nullptr) << "completed once";
}

TEST_F(QuestSaveTest, TheEventsOfAFrameAreSavedOnceAtItsEnd) {
    AddQuest(1, {1, 2});
    m_quests->Load();
    // Loading puts quest 1 on offer, but that alone leaves nothing to save, so this flush must not
    // create the file.
    m_quests->FlushPendingSave();
    EXPECT_FALSE(kesto::stream::FileExists(Path("questdata")));
    // 1 of 3 and 5 of 50 keep the quest open, so its status is still there to be written.
    m_quests->NotifyEvent(2, 100, 1);
    m_quests->NotifyEvent(33, -1, 5);
    EXPECT_TRUE(m_quests->IsSavePending());
    EXPECT_FALSE(kesto::stream::FileExists(Path("questdata"))) << "not before the frame ends";
    m_quests->FlushPendingSave();
    EXPECT_FALSE(m_quests->IsSavePending());
    std::vector<uint8_t> blob;
    // Reads the file directly instead of through a second manager, so the check covers what was
    // written and not what a load makes of it.
    ASSERT_EQ(game::save::ReadBlockFile(Path("questdata"), "questdata", blob),
              game::save::BlockRead::kLoaded);
    game::save::QuestDataBlock saved;
    ASSERT_TRUE(game::save::DecodeQuestData(blob, saved));
    EXPECT_EQ(saved.statuses[1]->m_taskProgress, (std::vector<int32_t>{1, 5}));
}

TEST_F(QuestSaveTest, DamagedBlocksAreRefusedWhole) {
    game::save::QuestDataBlock block;
    block.completions = {{4, 2}, {6, 1}};
    block.statuses[1] = Status({1, 2});
    block.statuses[3] = Status({5});
    const std::vector<uint8_t> blob = Blob(block);
    // Stops one short of the full size, so each proper prefix is tried, the empty one included.
    for (std::size_t size = 0; size < blob.size(); ++size) {
        game::save::QuestDataBlock out;
        // A marker entry: a decoder that filled the output while still reading would have replaced
        // it by the time it met the cut.
        out.completions = {{99, 1}};
        const std::vector<uint8_t> cut(blob.begin(), blob.begin() + size);
        EXPECT_FALSE(game::save::DecodeQuestData(cut, out)) << size;
        EXPECT_EQ(out.completions, (game::save::IdToInt{{99, 1}})) << "untouched at " << size;
        EXPECT_TRUE(out.statuses.empty());
    }
    // Counts far beyond the bytes are refused before anything is allocated.
    for (std::size_t at : {std::size_t{0}, std::size_t{20}}) {
        // Offset 0 holds the completion count. Offset 20 holds the status count, after 4 bytes of
        // count and two pairs of 8 bytes. Either count goes from 2 to 0x7FFF0002, which is
        // 2147418114: still positive, so a test for negative counts would not catch it.
        std::vector<uint8_t> big = blob;
        big[at + 2] = 0xFF;
        big[at + 3] = 0x7F;
        game::save::QuestDataBlock out;
        EXPECT_FALSE(game::save::DecodeQuestData(big, out)) << at;
    }
    // Every single-byte change decodes or is refused, never read out of range.
    for (std::size_t i = 0; i < blob.size(); ++i) {
        // All bits clear, the top bit alone and all bits set: in the high byte of a number the
        // last two make it negative.
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0x80}, uint8_t{0xFF}}) {
            std::vector<uint8_t> mutated = blob;
            mutated[i] = value;
            game::save::QuestDataBlock out;
            if (game::save::DecodeQuestData(mutated, out)) {
                // A status in an accepted block must exist, since code that uses the map
                // dereferences the pointers.
                for (const auto& [id, status] : out.statuses) EXPECT_NE(status, nullptr);
            }
        }
    }
}

// A block that decodes but holds what the game never writes is damage:
// kept aside, the quests start afresh; the last values written load.
TEST_F(QuestSaveTest, ABlockTheGameNeverWritesIsKeptAside) {
    AddQuest(1, {1, 2});
    // The rows sit on both sides of the limits: 0 completions and a flag of 1 are still accepted,
    // -1 and 2 are the first values beyond.
    const struct {
        const char* what;
        int32_t completions;
        uint8_t introSeen;
        bool loads;
    } cases[] = {
        {"never completed, the introduction seen", 0, 1, true},
        {"completions below 0", -1, 1, false},
        {"an introduction seen 2", 1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game::save::QuestDataBlock block;
        block.completions = {{5, c.completions}};
        block.statuses[1] = Status({1, 0});
        block.statuses[1]->SetIntroSeen(static_cast<int8_t>(c.introSeen));
        WriteBlock(Blob(block));
        // Clears what the previous case left, the copy on disk here and the list of kept-aside
        // saves below; otherwise the count after the load would include it. Removing a file that
        // does not exist is no error, so the first case passes too.
        std::filesystem::remove(Path("questdata.damaged"));
        game::save::TakeKeptAsideSaves();
        RestartManager();
        m_quests->Load();
        EXPECT_EQ(game::save::TakeKeptAsideSaves().size(), c.loads ? 0u : 1u);
        EXPECT_EQ(m_quests->GetCompletionCount(5), c.loads ? c.completions : 0);
        ASSERT_NE(m_quests->FindQuestStatus(1), nullptr);
        // This tells a loaded block from a fresh start: the accepted case has 0 completions, the
        // same as after a reset, but its progress is {1, 0} and not {0, 0}.
        EXPECT_EQ(Progress(1), c.loads ? (std::vector<int32_t>{1, 0}) : (std::vector<int32_t>{0, 0}));
    }
}

TEST_F(QuestSaveTest, ATruncatedFileLeavesTheResetStateAndOffersQuests) {
    AddQuest(1, {1, 2});
    game::save::QuestDataBlock block;
    block.completions = {{1, 1}};
    block.statuses[7] = Status({1});
    std::vector<uint8_t> blob = Blob(block);
    // The cut falls in the status at the end and leaves the completion of quest 1 at the front
    // whole. A decoder that kept what it had read so far would report quest 1 as completed and not
    // offer it.
    blob.resize(blob.size() - 3);
    // The file is built from the blob already cut, so it is the block inside that is short.
    WriteBlock(blob);
    m_quests->Load();
    EXPECT_TRUE(m_quests->IsLoaded());
    EXPECT_EQ(m_quests->GetCompletionCount(1), 0) << "nothing of the damaged block is kept";
    EXPECT_NE(m_quests->FindQuestStatus(1), nullptr);
    EXPECT_EQ(m_quests->FindQuestStatus(7), nullptr);
}

}  // namespace
