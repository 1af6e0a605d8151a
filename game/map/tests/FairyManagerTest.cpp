// The fairy manager: the blond share as a number of fairies, the player's
// changes of it, who goes out next, the fashion houses, and the percentage
// kept in its record database.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "game/map/WorkerFairyManager.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {

class FairyManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kesto::System::SetShell(&m_shell);
        m_fairies = CWorkerFairyManager::CreateInstance();
        m_fairies->Load();
    }
    void TearDown() override {
        CWorkerFairyManager::DestroyInstance();
        kesto::System::SetShell(nullptr);
    }

    // A manager loaded from the file as a new start would.
    int ReloadedPercentage() {
        CWorkerFairyManager::DestroyInstance();
        m_fairies = CWorkerFairyManager::CreateInstance();
        m_fairies->Load();
        return m_fairies->GetPercentage();
    }
    // The saved percentage: a blob record of the 32-bit little-endian value.
    void WritePercentage(const std::vector<std::uint8_t>& bytes) {
        tamsa::RecordDB db(CWorkerFairyManager::FilePath());
        tamsa::Record record;
        record.SetBlob(bytes.data(), bytes.size());
        db.Set(CWorkerFairyManager::kRecordKey, record);
        ASSERT_TRUE(db.Save());
    }
    // `total` fairies joined at percentage `percentage` (set through the file).
    void StartWith(int percentage, int total, int blondAssigned = 0) {
        WritePercentage({static_cast<std::uint8_t>(percentage), 0, 0, 0});
        ReloadedPercentage();
        for (int i = 0; i < total; ++i) m_fairies->AddFairies(1, i < blondAssigned);
    }

    kesto_test::TempDir m_user;
    kesto_test::UserFolderShell m_shell{m_user.Path() + "/"};
    CWorkerFairyManager* m_fairies = nullptr;
};

TEST_F(FairyManagerTest, TheBlondCountRoundsThePercentageOfTheFairiesHalfUp) {
    const struct {
        int percentage;
        int total;
        int blond;
    } cases[] = {{50, 3, 2}, {33, 3, 1}, {0, 3, 0}, {100, 4, 4}, {25, 2, 1}, {24, 2, 0}, {50, 0, 0}};
    for (const auto& c : cases) {
        StartWith(c.percentage, c.total);
        EXPECT_EQ(m_fairies->GetBlondFairyCount(), c.blond) << c.percentage << " % of " << c.total;
        EXPECT_EQ(m_fairies->GetNormalFairyCount(), c.total - c.blond);
        EXPECT_EQ(m_fairies->GetBlondToAssign(), c.blond) << "none of them wears the style yet";
    }
    // A fairy leaving with its house: the count follows, and a blond one
    // leaves the assigned count too.
    StartWith(50, 4, 2);
    EXPECT_EQ(m_fairies->GetBlondToAssign(), 0);
    m_fairies->AddFairies(-1, true);
    EXPECT_EQ(m_fairies->GetBlondFairyCount(), 2);  // floor(1.5 + 0.5)
    EXPECT_EQ(m_fairies->GetBlondAssigned(), 1);
    EXPECT_EQ(m_fairies->GetBlondToAssign(), 1);
}

TEST_F(FairyManagerTest, ThePlayersChangesMoveTheShareAndAreSavedOrRefused) {
    StartWith(33, 3, 1);
    ASSERT_EQ(m_fairies->GetBlondFairyCount(), 1);
    EXPECT_TRUE(m_fairies->AddBlondFairies(1));
    EXPECT_EQ(m_fairies->GetBlondFairyCount(), 2);
    EXPECT_EQ(m_fairies->GetPercentage(), 67);  // floor(66.67 + 0.5)
    EXPECT_EQ(m_fairies->GetBlondToAssign(), 1);
    EXPECT_EQ(ReloadedPercentage(), 67) << "the change is saved at once";

    StartWith(25, 4);
    ASSERT_EQ(m_fairies->GetBlondFairyCount(), 1);
    EXPECT_TRUE(m_fairies->RemoveBlondFairies(1));
    EXPECT_EQ(m_fairies->GetBlondFairyCount(), 0);
    EXPECT_EQ(m_fairies->GetPercentage(), 0);
    EXPECT_FALSE(m_fairies->RemoveBlondFairies(1)) << "below 0 fairies";
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(m_fairies->AddBlondFairies(1));
    EXPECT_EQ(m_fairies->GetPercentage(), 100);
    EXPECT_FALSE(m_fairies->AddBlondFairies(1)) << "more blond fairies than fairies";
    EXPECT_EQ(m_fairies->GetBlondFairyCount(), 4);

    // No fairies at all: nothing to choose, nothing saved.
    StartWith(40, 0);
    EXPECT_FALSE(m_fairies->AddBlondFairies(1));
    EXPECT_FALSE(m_fairies->RemoveBlondFairies(1));
    EXPECT_EQ(m_fairies->GetBlondFairyCount(), 0);
    EXPECT_EQ(m_fairies->GetNormalFairyCount(), 0);
    EXPECT_EQ(ReloadedPercentage(), 40);
}

TEST_F(FairyManagerTest, StylesFollowTheCountAsFairiesTurn) {
    StartWith(100, 2);
    ASSERT_EQ(m_fairies->GetBlondToAssign(), 2);
    m_fairies->OnFairyTurnedBlond();
    m_fairies->OnFairyTurnedBlond();
    EXPECT_EQ(m_fairies->GetBlondToAssign(), 0);
    EXPECT_EQ(m_fairies->GetBlondAssigned(), 2);
    // A cut of the share: blond fairies must turn normal one by one.
    EXPECT_TRUE(m_fairies->RemoveBlondFairies(2));
    EXPECT_EQ(m_fairies->GetBlondToAssign(), -2);
    m_fairies->OnFairyTurnedNormal();
    EXPECT_EQ(m_fairies->GetBlondToAssign(), -1);
    EXPECT_EQ(m_fairies->GetBlondAssigned(), 1);
}

TEST_F(FairyManagerTest, TheNextToGoOutKeepsTheShareOfThoseOutside) {
    const struct {
        int percentage;
        int normalOut;
        int blondOut;
        bool blondNext;
    } cases[] = {
        {51, 0, 0, true},  {50, 0, 0, false}, {0, 0, 0, false},  // nobody out: more than half
        {50, 1, 0, true},  {50, 1, 1, false}, {50, 2, 1, true},  // 33 % out blond
        {67, 1, 2, false},                                       // 67 % out blond: not below
        {68, 1, 2, true},
    };
    for (const auto& c : cases) {
        StartWith(c.percentage, 0);
        for (int i = 0; i < c.normalOut + 1; ++i) m_fairies->OnFairyWentOut(false);
        m_fairies->OnFairyCameHome(false);  // one came back again
        for (int i = 0; i < c.blondOut; ++i) m_fairies->OnFairyWentOut(true);
        EXPECT_EQ(m_fairies->ShouldNextBeBlond(), c.blondNext)
            << c.percentage << " %, out " << c.normalOut << " normal and " << c.blondOut << " blond";
    }
}

TEST_F(FairyManagerTest, TheLastFashionHouseGoneResetsTheShare) {
    StartWith(50, 4, 2);
    m_fairies->AddFashionHouse();
    m_fairies->AddFashionHouse();
    m_fairies->RemoveFashionHouse();
    EXPECT_EQ(m_fairies->GetPercentage(), 50) << "one fashion house is left";
    m_fairies->RemoveFashionHouse();
    EXPECT_EQ(m_fairies->GetPercentage(), 0);
    EXPECT_EQ(m_fairies->GetBlondFairyCount(), 2) << "recounted only by the next fairy";
    EXPECT_EQ(m_fairies->GetBlondToAssign(), 0);
    m_fairies->AddFairies(1, false);
    EXPECT_EQ(m_fairies->GetBlondFairyCount(), 0);
    EXPECT_EQ(m_fairies->GetBlondToAssign(), -2);
    EXPECT_EQ(ReloadedPercentage(), 0) << "the reset is saved";
}

TEST_F(FairyManagerTest, ThePercentageFileRoundTripsAndBadFilesReadAsZero) {
    // The file as written: one blob of the four little-endian bytes.
    StartWith(0, 2);
    ASSERT_TRUE(m_fairies->AddBlondFairies(1));
    tamsa::RecordDB db(CWorkerFairyManager::FilePath());
    ASSERT_EQ(db.Load(), 1);
    EXPECT_EQ(db.GetCount(), 1u);
    const tamsa::Record& record = db.Get(CWorkerFairyManager::kRecordKey);
    ASSERT_EQ(record.GetType(), tamsa::Record::TYPE_BLOB);
    EXPECT_EQ(record.GetBlob(), (tamsa::Record::Blob{50, 0, 0, 0}));
    EXPECT_TRUE(m_fairies->IsLoaded());
    m_fairies->Unload();
    EXPECT_FALSE(m_fairies->IsLoaded());

    const struct {
        std::vector<std::uint8_t> bytes;
        int percentage;
    } files[] = {{{0x2A, 0, 0, 0}, 42}, {{0x2A, 0, 0, 0, 9}, 42}, {{0x2A, 0, 0}, 0}, {{}, 0}};
    for (const auto& f : files) {
        WritePercentage(f.bytes);
        EXPECT_EQ(ReloadedPercentage(), f.percentage) << f.bytes.size() << " bytes";
    }
    // A record of another type, and no file at all.
    tamsa::RecordDB other(CWorkerFairyManager::FilePath());
    tamsa::Record number;
    number.SetInt(42);
    other.Set(CWorkerFairyManager::kRecordKey, number);
    ASSERT_TRUE(other.Save());
    EXPECT_EQ(ReloadedPercentage(), 0);
    ASSERT_TRUE(other.Remove());
    EXPECT_EQ(ReloadedPercentage(), 0);
    EXPECT_TRUE(m_fairies->IsLoaded());
}

TEST_F(FairyManagerTest, TheManagerAnswersTheMapWhileItExists) {
    // The game's session answers the map with the manager of the moment.
    game::IFairyManager& current = game::CurrentFairyManager();
    current.AddFairies(2, false);
    EXPECT_EQ(m_fairies->GetTotalFairies(), 2);
    CWorkerFairyManager::DestroyInstance();
    game::IFairyManager& none = game::CurrentFairyManager();
    none.AddFairies(3, false);
    EXPECT_EQ(none.GetBlondToAssign(), 0);
    EXPECT_FALSE(none.ShouldNextBeBlond());
    m_fairies = CWorkerFairyManager::CreateInstance();
}

}  // namespace
