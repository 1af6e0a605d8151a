// The pending popups' queue: level-ups shown one per call in order, other
// kinds dropped, every change saved, and a saved queue read back whole,
// once, whatever count a damaged blob claims.

#include <gtest/gtest.h>

#include <cstdint>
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
        RegisterGameEntityReaders();
        m_popups.SetStore([this](const std::vector<std::uint8_t>& blob) { m_saved.push_back(blob); });
        m_popups.SetLevelUpShower([this](int level) { m_shown.push_back(level); });
    }

    void TearDown() override { CEntityRWRegistry::ResetForTests(); }

    CPendingPopupsManager m_popups;
    std::vector<std::vector<std::uint8_t>> m_saved;
    std::vector<int> m_shown;
};

TEST_F(PendingPopupsTest, LevelUpsShowOnePerCallInOrderAndEveryChangeIsSaved) {
    for (int level : {5, 6, 7}) m_popups.AddLevelUpPopup(level);
    EXPECT_EQ(m_saved.size(), 3u);
    for (std::size_t call = 1; call <= 4; ++call) {
        m_popups.ShowNextPopup();
        EXPECT_EQ(m_shown.size(), std::min<std::size_t>(call, 3)) << call;
    }
    EXPECT_EQ(m_shown, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(m_popups.GetCount(), 0u);
    EXPECT_EQ(m_saved.size(), 6u) << "each taken entry is saved; an empty pop saves nothing";
}

TEST_F(PendingPopupsTest, AnotherKindIsDroppedAtTheFront) {
    auto other = std::make_unique<CPendingPopupInfoEntity>();
    other->SetPopupType(3);
    m_popups.AddPopup(std::move(other));
    m_popups.AddLevelUpPopup(4);
    m_popups.ShowNextPopup();
    EXPECT_TRUE(m_shown.empty());
    m_popups.ShowNextPopup();
    EXPECT_EQ(m_shown, std::vector<int>{4});
}

TEST_F(PendingPopupsTest, ASavedQueueReadsBackInOrderOnceAndSafely) {
    m_popups.AddLevelUpPopup(2);
    m_popups.AddLevelUpPopup(3);
    const std::vector<std::uint8_t> two = m_popups.Save();
    std::vector<std::uint8_t> claimsNine = two;
    claimsNine[0] = 9;
    std::vector<std::uint8_t> cut(two.begin(), two.end() - 3);
    const std::vector<std::uint8_t> none = {0, 0, 0, 0};
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* blob;
        int loads;
        std::vector<int> levels;
    };
    const std::vector<Case> cases = {
        {"two entries", &two, 1, {2, 3}},
        {"loaded twice", &two, 2, {2, 3}},
        {"a count beyond the blob", &claimsNine, 1, {2, 3}},
        {"a record cut short", &cut, 1, {2}},
        {"a count of 0", &none, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPendingPopupsManager restarted;
        std::vector<int> shown;
        restarted.SetLevelUpShower([&shown](int level) { shown.push_back(level); });
        for (int i = 0; i < c.loads; ++i) restarted.Load(c.blob->data(), c.blob->size());
        EXPECT_EQ(restarted.GetCount(), c.levels.size());
        while (restarted.GetCount() > 0) restarted.ShowNextPopup();
        EXPECT_EQ(shown, c.levels);
    }
}

}  // namespace
