// The player's town in the cloud: the snapshot written as one online save
// record in Base64, put under the device account, read back from the
// server's store with the entity reader; and put again under the account of
// a login that came after.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/gen/CLandExpansionEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/online/session/SyndraManager.h"
#include "game/online/testing/SyndraTestSupport.h"
#include "webtools/Codecs.h"

namespace syndra_test {
namespace {

// Runs the manager against a server with the entity readers registered, so a stored snapshot can
// be decoded back into entities and compared field by field.
class SyndraTownTest : public SyndraTest {
protected:
    // The registry is process-wide, so it is emptied before the game's readers are registered;
    // what an earlier test left there cannot mix in. Decode depends on these readers.
    void SetUp() override {
        CEntityRWRegistry::ResetForTests();
        RegisterGameEntityReaders();
        SyndraTest::SetUp();
    }
    // Undoes SetUp in reverse: the base fixture goes first, while the readers are still
    // registered, and the registry is emptied last.
    void TearDown() override {
        SyndraTest::TearDown();
        CEntityRWRegistry::ResetForTests();
    }
    // The base host with a fixed level and name, the two values the town info record carries
    // beside the snapshot.
    game::sns::SyndraHost TownHost() {
        game::sns::SyndraHost host = Host();
        host.playerLevel = [] { return 12; };
        host.townName = [] { return std::string("Hollow"); };
        return host;
    }
    // A town of `elements` elements and two expansions, named "Hollow", at level 12.
    static std::function<void(COSPSaveGameEntity&)> Town(int elements) {
        // `elements` is captured by value because the returned function runs after this call has
        // ended.
        return [elements](COSPSaveGameEntity& save) { FillTown(save, elements, "Hollow", 12, 64); };
    }
    // The stored "townData" of the one account that holds it, read back.
    std::unique_ptr<COSPSaveGameEntity> Decode(const std::string& base64) {
        // Reverses the stored form: Base64 to bytes, then the registry's reader to an entity.
        // `bytes` must outlive the read, as the input buffer is given a pointer into it.
        const std::vector<std::uint8_t> bytes = ovwebtools::Base64DecodeBytes(base64, 0);
        CRecordBufferInput in(bytes.data(), static_cast<int>(bytes.size()));
        std::unique_ptr<CEntity> entity = CEntityRWRegistry::GetInstance().ReadEntity(in);
        // Another entity type, or none, gives null, and `entity` still owns and frees whatever was
        // read. Ownership is released after the type is known to match.
        if (dynamic_cast<COSPSaveGameEntity*>(entity.get()) == nullptr) return nullptr;
        return std::unique_ptr<COSPSaveGameEntity>(static_cast<COSPSaveGameEntity*>(entity.release()));
    }
};

TEST_F(SyndraTownTest, TheSnapshotIsStoredAsOneOnlineSaveRecord) {
    ASSERT_EQ(client->Init("larkhollow"), 0);
    manager = std::make_unique<game::sns::CSyndraManager>(client.get(), TownHost());
    ASSERT_TRUE(manager->UpdateTownSnapshot(Town(3)));
    EXPECT_TRUE(manager->IsTownDataPending());
    EXPECT_TRUE(manager->IsTownInfoPending()) << "the level and name came with it";
    // Both records are waited for, because they are put separately and either may finish first.
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsTownDataPending() && !manager->IsTownInfoPending(); }));
    const auto stored = server.sql("SELECT data, visibility FROM storage_data WHERE key = 'townData'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][1], "public");
    // The server must hold exactly the text the manager kept, so the decoding below speaks for
    // both copies.
    EXPECT_EQ(stored[0][0], manager->GetTownDataText());
    const std::unique_ptr<COSPSaveGameEntity> town = Decode(stored[0][0]);
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->GetString1(), "Hollow");
    EXPECT_EQ(town->GetInt1(), 12);
    // Sizes are asserted before indexing. The last element and the last expansion are the ones
    // looked at, so a list cut short or written out of order shows.
    ASSERT_EQ(town->m_mapElements.size(), 3u);
    EXPECT_EQ(town->m_mapElements[2]->GetTemplateId(), 302);
    ASSERT_EQ(town->m_landExpansions.size(), 2u);
    EXPECT_EQ(town->m_landExpansions[1]->GetStartX(), 10);
    auto* record = dynamic_cast<CMapStateEntity*>(town->m_entity1.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetMapWidth(), 64);
    const auto info = server.sql("SELECT data FROM storage_data WHERE key = 'townInfo'");
    ASSERT_EQ(info.size(), 1u);
    // The whole record is compared, final newline included: the name in Base64 under "kn", the
    // level as a plain number under "lvl".
    EXPECT_EQ(info[0][0], "{\"kn\":\"SG9sbG93\",\"lvl\":12}\n");
}

// A snapshot taken before the town's name is known (the host answers none)
// waits: nothing goes to the cloud until the name comes.
TEST_F(SyndraTownTest, NothingIsPutBeforeTheTownsNameIsKnown) {
    ASSERT_EQ(client->Init("larkhollow"), 0);
    std::string name;
    game::sns::SyndraHost host = TownHost();
    // Captured by reference, so assigning `name` later changes what the host answers without
    // making a new manager.
    host.townName = [&name] { return name; };
    manager = std::make_unique<game::sns::CSyndraManager>(client.get(), host);
    ASSERT_TRUE(manager->UpdateTownSnapshot(Town(3)));
    // Moves the clock past the put interval, so the missing name is the one thing left that can
    // hold the puts back.
    now += game::sns::CSyndraManager::kPutInterval + 1;
    ASSERT_TRUE(FramesUntilIdle());
    EXPECT_TRUE(RequestsWith("/townData", "POST").empty());
    EXPECT_TRUE(RequestsWith("/townInfo", "POST").empty());
    EXPECT_TRUE(manager->IsTownDataPending());
    // Named later (the intro's name entry): the waiting snapshot goes with the name.
    name = "Hollow";
    // No second snapshot is taken and SetTownName is not called: frames alone must notice the
    // host's new answer and send what was waiting.
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsTownDataPending() && !manager->IsTownInfoPending(); }));
    const auto info = server.sql("SELECT data FROM storage_data WHERE key = 'townInfo'");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_NE(info[0][0].find(ovwebtools::Base64EncodeText("Hollow")), std::string::npos) << info[0][0];
    EXPECT_NE(info[0][0].find("\"lvl\":12"), std::string::npos) << "the level came with the name";
}

// An empty fill function stands for having no town. The update is refused and leaves neither a
// pending flag nor text behind.
TEST_F(SyndraTownTest, WithoutATownThereIsNoSnapshot) {
    MakeManager();
    EXPECT_FALSE(manager->UpdateTownSnapshot(nullptr));
    EXPECT_FALSE(manager->IsTownDataPending());
    EXPECT_TRUE(manager->GetTownDataText().empty());
}

TEST_F(SyndraTownTest, ALoginAfterThePutsPutsTheRecordsAgainUnderItsAccount) {
    ASSERT_EQ(client->Init("larkhollow"), 0);
    manager = std::make_unique<game::sns::CSyndraManager>(client.get(), TownHost());
    ASSERT_TRUE(manager->UpdateTownSnapshot(Town(2)));
    // The first puts must be finished under the device account before the login, or the flag
    // checked after it could be left over from them.
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsTownDataPending() && !manager->IsTownInfoPending(); }));
    // The social manager's Facebook login of "fay".
    OpenFacebook("fay");
    // A fatal failure inside OpenFacebook ends just that helper, so the test has to look for it
    // before going on.
    ASSERT_FALSE(HasFatalFailure());
    bool loggedIn = false;
    manager->Login(4, [&](bool ok) { loggedIn = ok; });
    ASSERT_TRUE(FramesUntil([&] { return loggedIn; }));
    // Nothing in the town changed since the last put. The login alone has to mark the snapshot
    // pending again.
    EXPECT_TRUE(manager->IsTownDataPending());
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsTownDataPending() && !manager->IsTownInfoPending(); }));
    // Joins each record to the credentials of its account, giving one row per credential and key.
    // The ordering makes the result comparable with a fixed list.
    const auto rows = server.sql(
        "SELECT c.credential, d.key FROM storage_data d JOIN auth_credentials c ON c.account = d.account "
        "ORDER BY c.credential, d.key");
    std::vector<std::string> stored;
    // Keeps the credential's part before the colon, since the rest differs between runs or users:
    // "facebook:..." with key "townData" becomes "facebook townData".
    for (const auto& row : rows) stored.push_back(row[0].substr(0, row[0].find(':')) + " " + row[1]);
    // Four rows, two per account: the login adds records under its own account and the device
    // account keeps the ones it had.
    EXPECT_EQ(stored, (std::vector<std::string>{"facebook townData", "facebook townInfo", "iphone townData",
                                                "iphone townInfo"}));
    // Reads the copy under the login's own account, to show that it is a whole save record and not
    // just a row with the right key.
    const auto mine = server.sql(
        "SELECT d.data FROM storage_data d JOIN auth_credentials c ON c.account = "
        "d.account WHERE c.credential = 'facebook:" +
        socialUser + "' AND d.key = 'townData'");
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_NE(Decode(mine[0][0]), nullptr);
}

}  // namespace
}  // namespace syndra_test
