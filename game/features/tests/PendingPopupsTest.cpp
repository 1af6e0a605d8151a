// The pending popups' queue: level-ups shown one per call in order, other
// kinds dropped, every change saved. (Its save block: BlockMutationTest.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "datarecords/entities/gen/CPendingPopupInfoEntity.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/features/PendingPopupsManager.h"

namespace {

class PendingPopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The entity registry outlives a single test, so TearDown resets what is registered here
        // and the next test registers anew.
        RegisterGameEntityReaders();
        // Each save leaves the queue's length at that moment, so m_saved is the history of
        // lengths: three adds and three takes read 1, 2, 3, 2, 1, 0.
        m_popups.SetStore(
            [this](const CPendingPopupsManager::Queue& queue) { m_saved.push_back(queue.size()); });
        m_popups.SetLevelUpShower([this](int level) { m_shown.push_back(level); });
    }

    void TearDown() override { CEntityRWRegistry::ResetForTests(); }

    CPendingPopupsManager m_popups;
    std::vector<std::size_t> m_saved;
    std::vector<int> m_shown;
};

TEST_F(PendingPopupsTest, LevelUpsShowOnePerCallInOrderAndEveryChangeIsSaved) {
    for (int level : {5, 6, 7}) m_popups.AddLevelUpPopup(level);
    EXPECT_EQ(m_saved, (std::vector<std::size_t>{1, 2, 3}));
    for (std::size_t call = 1; call <= 4; ++call) {
        m_popups.ShowNextPopup();
        // The fourth call meets an empty queue: min(4, 3) keeps the shown count at 3.
        EXPECT_EQ(m_shown.size(), std::min<std::size_t>(call, 3)) << call;
    }
    EXPECT_EQ(m_shown, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(m_popups.GetCount(), 0u);
    EXPECT_EQ(m_saved, (std::vector<std::size_t>{1, 2, 3, 2, 1, 0}))
        << "each taken entry is saved; an empty pop saves nothing";
}

TEST_F(PendingPopupsTest, AnotherKindIsDroppedAtTheFront) {
    auto other = std::make_unique<CPendingPopupInfoEntity>();
    other->SetPopupType(3);
    m_popups.AddPopup(std::move(other));
    m_popups.AddLevelUpPopup(4);
    // This call uses itself up on the entry of kind 3: it takes it off, shows nothing and does not
    // go on to the level-up behind it. The next call shows level 4.
    m_popups.ShowNextPopup();
    EXPECT_TRUE(m_shown.empty());
    m_popups.ShowNextPopup();
    EXPECT_EQ(m_shown, std::vector<int>{4});
}

}  // namespace
