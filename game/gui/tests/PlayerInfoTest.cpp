/*
 * Checks the bar with the player's level, experience, energy, balances, town name and avatar,
 * along with the energy popup it owns. The width and text rules are tested as plain functions
 * first; after that a real bar is put on the window stack, frames are run, and the drawn texts,
 * clips and layout words are compared. Clicks go straight to OnButtonClicked, and a recording
 * service writes down what the bar asked for. The avatar goes through a database in a temporary
 * user folder, and parts of its state outlive a bar, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/gen/CAvatarItemsTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/PlayerInfoServices.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/EnergyHudPopupGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PlayerAvatar.h"
#include "game/gui/PlayerInfoGui.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/map/GameMap.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "game/player/ProfileAnswers.h"
#include "game/prices/MarketPriceManager.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {

using game::CPlayerInfoGui;
using game::EnergyHudPopupGui;
using game::GUIStack;
using Log = std::vector<std::string>;

// The refill text ends in a space because the time follows it directly, as in "+1 in 2:05".
const char* const kPlayerInfoTexts =
    "STR_UI_FILLS_IN#$#+1 in \n#$#STR_UI_HUD_ENERGY_FULL#$#Energy full\n#$#"
    "STR_POPUP_DEFAULT_NAME#$#My Town\n";

// What the bar asked of the states.
struct RecordingServices : game::IPlayerInfoServices {
    // The tests set this flag to stand for a running minigame.
    bool IsMapInputActive() const override { return inputState; }
    // The flag is logged as 0 or 1, so a call reads like "shop 13450 1024 0" and a test can
    // compare calls and their order as plain strings.
    void OpenShop(int trackingCode, int category, bool input) override {
        log.push_back("shop " + std::to_string(trackingCode) + " " + std::to_string(category) + " " +
                      std::to_string(input));
    }
    void OpenAvatarInventory() override { log.push_back("inventory"); }
    void OpenTownNameEntry(const std::string& name) override { log.push_back("name " + name); }
    bool inputState = false;
    Log log;
};

// A town map is up: running short of energy tells the observers.
struct TownUp : game::NullPlayerHost {
    bool HasTownMap() const override { return true; }
};

// The town the map shows: the own town unless told otherwise.
struct TownQueries : game::IMapQueries {
    bool HasTownMap() const override { return true; }
    bool HasWorldGrid() const override { return false; }
    int GetVisitMode() const override { return visitMode; }
    // 0 is the own town, 1 a friend's. It can be changed while the map is up.
    int visitMode = 0;
};

// Holds the player, the services and, when a test asks for them, a map and a bar. Singletons for
// levels, items and prices are created and destroyed here, so that no test sees the rows of
// another.
class PlayerInfoTest : public guitest::WindowTest {
protected:
    PlayerInfoTest() { m_texts = kPlayerInfoTexts; }
    void SetUp() override {
        WindowTest::SetUp();
        AddLayoutsUpTo(CPlayerInfoGui::kPopupLayoutTablet,
                       {CPlayerInfoGui::kLayoutPhone, CPlayerInfoGui::kPopupLayoutPhone,
                        CPlayerInfoGui::kLayoutTablet, CPlayerInfoGui::kPopupLayoutTablet});
        // With an empty path the user folder set on the next line would be "/", so the setup stops
        // here.
        ASSERT_FALSE(m_dir.Path().empty());
        m_shell = std::make_unique<kesto_test::UserFolderShell>(m_dir.Path() + "/");
        // From here on the user folder lies in the temporary directory, so avatar files are
        // written there. TearDown takes the shell out again before it is destroyed.
        kesto::System::SetShell(m_shell.get());
        CLevelUpEntityManager::DestroyInstance();
        // Level 1 starts at 0 experience, level 2 at 100 and level 3 at 300. Level 3 is the last,
        // which the experience bar treats by a rule of its own.
        LoadLevels({0, 100, 300});
        m_player = std::make_unique<CPlayer>();
        m_game->UseSession(m_session);
        CPlayer::Services services;
        services.host = &m_playerHost;
        m_player->SetServices(services);
        // During the tutorial the bar shows a default name, so the tutorial must be over for
        // "Larkton" to appear.
        m_player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        m_player->SetTownName("Larkton");
        m_player->SetPopulationText("42");
        // AddAvatar uses GetInstance without creating the manager, so it has to exist before a
        // test adds items.
        CInventoryItemsTemplateManager::CreateInstance();
        game::PlayerAvatar::ResetForTests();
        CPlayerInfoGui::ResetForTests();
    }
    void TearDown() override {
        // The bar goes first because it watches the player and draws from the map and the item
        // templates. The player goes before the level table it is measured against.
        m_bar.reset();
        m_map.reset();
        game::PlayerAvatar::ResetForTests();
        CInventoryItemsTemplateManager::DestroyInstance();
        TMarketPriceManager::DestroyInstance();
        m_player.reset();
        CLevelUpEntityManager::DestroyInstance();
        kesto::System::SetShell(nullptr);
        WindowTest::TearDown();
    }

    // Index i becomes the row with id and level i + 1: for {0, 100, 300}, i = 1 gives level 2 from
    // 100 experience. The energy cap is 10 at all levels.
    static void LoadLevels(const std::vector<int>& xp) {
        for (std::size_t i = 0; i < xp.size(); ++i) {
            auto row = std::make_shared<CLevelUpInfoEntity>();
            row->SetId(static_cast<int>(i) + 1);
            row->SetLevel(static_cast<int16_t>(i + 1));
            row->SetXpRequired(xp[i]);
            row->SetMaxEnergy(10);
            CLevelUpEntityManager::CreateInstance()->Insert(row->GetId(), row);
        }
    }
    // An avatar item; a price entry when it is sold.
    void AddAvatar(int id, bool sold, const char* animation = "0") {
        auto item = std::make_shared<CAvatarItemsTemplateEntity>();
        item->SetId(id);
        item->SetSprite("sprites/icons/avatars.sprite");
        item->SetAnimation(animation);
        CInventoryItemsTemplateManager::GetInstance()->Insert(id, item);
        // Being sold means having a price entry, so an avatar that is not sold simply gets none.
        if (!sold) return;
        auto price = std::make_shared<CMarketPriceEntity>();
        // The price has an id different from the item's, so the two can be matched by the template
        // id alone.
        price->SetId(id + 7);
        price->SetTemplateId(id);
        TMarketPriceManager::CreateInstance()->Insert(price->GetId(), price);
    }
    void StoreAvatarRecord(const tamsa::Record& record) {
        tamsa::RecordDB db(kesto::System::GetUserFolder("avatar"));
        db.Set(kesto::String("avatarID"), record);
        ASSERT_TRUE(db.Save());
    }
    static tamsa::Record IntRecord(int value) {
        tamsa::Record record(tamsa::Record::TYPE_INT);
        record.SetInt(value);
        return record;
    }
    // The id the "avatar" database holds now; -1 when none.
    int StoredAvatar() const {
        // Opens the database anew on each call, so the answer is what was saved to disk and not
        // what a bar holds in memory. A record that is not an integer counts as none.
        tamsa::RecordDB db(kesto::System::GetUserFolder("avatar"));
        db.Load();
        const tamsa::Record& record = db.Get(kesto::String("AVATARID"));
        return record.GetType() == tamsa::Record::TYPE_INT ? record.GetInt() : -1;
    }
    CPlayerInfoGui& OpenBar(bool tablet = false) {
        // The fixture owns the bar and the stack gets a plain pointer, so a test that deletes the
        // bar early removes it from the stack first.
        m_bar = std::make_unique<CPlayerInfoGui>(m_session, tablet);
        GUIStack::GetInstance()->AddGui(m_bar.get());
        Steps(10);  // faded in
        return *m_bar;
    }
    // The own town's map, on its town island.
    void ShowTown(bool onTownIsland = true) {
        m_map = std::make_unique<game::CGameMap>(m_session, 960.0f, 640.0f);
        m_map->SetTownState(&m_town);
        m_map->SetOnTownIsland(onTownIsland);
    }
    // The texts one frame draws, in order.
    bool PopupShown() const { return GUIStack::GetInstance()->Contains(m_bar->GetEnergyPopup()); }
    // This is the phone layout, so it says nothing about a bar opened with tablet set.
    game::GUILayout& BarLayout() { return Layout(CPlayerInfoGui::kLayoutPhone); }

    kesto_test::TempDir m_dir;
    std::unique_ptr<kesto_test::UserFolderShell> m_shell;
    std::unique_ptr<CPlayer> m_player;
    // Declared ahead of m_session, whose initialiser names it.
    RecordingServices m_services;
    // The bar's services and the profile's answers, as the game gives them.
    game::Session m_session{.playerInfoServices = m_services,
                            .playerQueries = game::ProfileQueries(),
                            .purse = game::ProfilePurse(),
                            .townPlayer = game::ProfileTownPlayer()};
    TownQueries m_town;
    TownUp m_playerHost;
    std::unique_ptr<game::CGameMap> m_map;
    std::unique_ptr<CPlayerInfoGui> m_bar;
};

TEST_F(PlayerInfoTest, BarWidthsFollowTheirShareAndTheLastLevelRule) {
    // The width is the share of the level's span, rounded down: 200 between 100 and 300 is 100 of
    // 200, so 60 of 120, while 101 gives 0.6 and shows 0. On the last level, where both bounds are
    // equal, the excess is measured against the level's own start: 450 - 300 = 150 of 300 gives
    // 60. If that start is 0 too, the bar is full.
    const struct {
        const char* name;
        int xp, current, next, width;
    } experience[] = {
        {"level start", 100, 100, 300, 0}, {"half way", 200, 100, 300, 60},
        {"truncated", 101, 100, 300, 0},   {"threshold", 300, 100, 300, 120},
        {"last level", 450, 300, 300, 60}, {"last level at its start", 300, 300, 300, 0},
        {"no span at all", 0, 0, 0, 120},  {"below the level", 50, 100, 300, 0},
    };
    for (const auto& c : experience) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CPlayerInfoGui::ExperienceBarWidth(c.xp, c.current, c.next, 120), c.width);
    }
    // 7 of 10 gives 84 of 120. Energy is held between nothing and the cap, so -3 shows an empty
    // bar and 15 of 10 a full one, and a cap of zero or less counts as full instead of being
    // divided by.
    const struct {
        int energy, cap, width;
    } energy[] = {{10, 10, 120}, {0, 10, 0},   {7, 10, 84}, {1, 3, 40},
                  {5, 0, 120},   {5, -2, 120}, {-3, 10, 0}, {15, 10, 120}};
    for (const auto& c : energy) {
        SCOPED_TRACE(std::to_string(c.energy) + " of " + std::to_string(c.cap));
        EXPECT_EQ(CPlayerInfoGui::BarWidth(c.energy, c.cap, 120), c.width);
    }
    // Large totals do not overflow on the way.
    EXPECT_EQ(CPlayerInfoGui::ExperienceBarWidth(3'000'000'000LL, 0, 4'000'000'000LL, 120), 90);
}

TEST_F(PlayerInfoTest, RenderedBarsClipTheirFillsToThePlayersShare) {
    // Read before the bar is opened, because drawing writes the current fill width into this same
    // layout word. Read later, it would give the last fill and not the full width.
    const int full = BarLayout().GetWord(CPlayerInfoGui::kExperienceWindow, game::layout_word::kBoxWidth);
    ASSERT_GT(full, 0) << "the layout gives the bar a width";
    // The second case sits exactly on the next level's threshold, the third is past the start of
    // the last level. In the fourth the cap of 0 is not taken over, so 3 energy is measured
    // against the cap set before, 10.
    const struct {
        int level, xp, energy, cap;
    } cases[] = {{2, 200, 7, 10}, {2, 300, 10, 10}, {3, 450, 0, 10}, {1, 0, 3, 0}};
    CPlayerInfoGui& bar = OpenBar();
    (void)bar;
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", energy " + std::to_string(c.energy));
        m_player->GetRecord().SetLevel(static_cast<int16_t>(c.level));
        m_player->GetRecord().SetXP(c.xp);
        m_player->GetRecord().SetCurrency2(c.energy);
        m_player->SetMaxEnergy(c.cap);
        const int cap = m_player->GetMaxEnergy();  // a cap of 0 keeps the old one
        // Cleared right before the frame, so the two clips counted below come from this frame
        // alone.
        m_canvas.clips.clear();
        Step();
        // The formulas have a test of their own above. Here they supply the expected value, and
        // what is checked is that drawing uses it.
        const int xpWidth = CPlayerInfoGui::ExperienceBarWidth(c.xp, m_player->GetCurrentLevelXp(),
                                                               m_player->GetNextLevelXp(), full);
        const int energyWidth = CPlayerInfoGui::BarWidth(c.energy, cap, full);
        EXPECT_EQ(BarLayout().GetWord(CPlayerInfoGui::kExperienceWindow, game::layout_word::kBoxWidth),
                  xpWidth);
        EXPECT_EQ(BarLayout().GetWord(CPlayerInfoGui::kEnergyWindow, game::layout_word::kBoxWidth),
                  energyWidth);
        // The fills are drawn clipped to those widths, experience first.
        ASSERT_EQ(m_canvas.clips.size(), 2u);
        EXPECT_FLOAT_EQ(m_canvas.clips[0].w, static_cast<float>(xpWidth));
        EXPECT_FLOAT_EQ(m_canvas.clips[1].w, static_cast<float>(energyWidth));
    }
}

TEST_F(PlayerInfoTest, BalancesShowTheDisplayedAmountsClosingOnTheCredit) {
    OpenBar();
    m_player->AddMoney(12345, CPlayer::MONEY_COINS, true);
    m_player->AddMoney(1500, CPlayer::MONEY_RUBIES, true);
    std::vector<int> coinsShown;
    for (int frame = 0; frame < 120; ++frame) {
        // The displayed amounts move with the player's own update, so each round advances the
        // player by one step before a frame is drawn.
        m_player->Update(game::harness::HeadlessGame::kStepMillis);
        const Log texts = DrawnTexts();
        ASSERT_GE(texts.size(), 3u);
        // Level, then coins and rubies last.
        EXPECT_EQ(texts[texts.size() - 2],
                  game::FormatNumber(m_player->GetDisplayedAmount(CPlayer::RES_COINS)));
        EXPECT_EQ(texts.back(), game::FormatNumber(m_player->GetDisplayedAmount(CPlayer::RES_RUBIES)));
        coinsShown.push_back(m_player->GetDisplayedAmount(CPlayer::RES_COINS));
    }
    EXPECT_GT(coinsShown.front(), 0);
    EXPECT_LT(coinsShown.front(), 12345) << "the first frame shows a step, not the credit";
    // The shown coins may pause but never fall on the way to the credit.
    EXPECT_TRUE(std::is_sorted(coinsShown.begin(), coinsShown.end()));
    const Log last = DrawnTexts();
    EXPECT_EQ(last[last.size() - 2], "12,345");
    EXPECT_EQ(last.back(), "1,500");
}

TEST_F(PlayerInfoTest, TownNameAndPopulationShowWithTheTownMap) {
    // Without a map, name and population are left out and the level comes first. In the tutorial
    // the name is the default "My Town", although the player's own is set.
    const struct {
        const char* name;
        bool map;
        int tutorialStep;
        Log texts;  // town name, population, level
    } cases[] = {
        {"no town map", false, CPlayer::kTutorialDone, {"1"}},
        {"own town", true, CPlayer::kTutorialDone, {"Larkton", "42", "1"}},
        {"tutorial", true, 5, {"My Town", "42", "1"}},
    };
    OpenBar();
    m_player->GetRecord().SetLevel(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bar stays open while maps come and go, so it has to look for the town each time it
        // draws. The old map is gone before a new one is made.
        m_map.reset();
        if (c.map) ShowTown();
        m_player->GetRecord().SetTutorialStep(static_cast<int16_t>(c.tutorialStep));
        Log texts = DrawnTexts();
        ASSERT_GE(texts.size(), 2u);
        texts.resize(texts.size() - 2);  // the balances
        EXPECT_EQ(texts, c.texts);
    }
}

TEST_F(PlayerInfoTest, TheAvatarFallsBackFromTheStoredOneToTheDefaultToTheFirstUnsold) {
    // The stored id wins if an item has it, sold or not. Otherwise 50001 is taken, even when 4601
    // comes earlier and is unsold too. Without 50001 the first item with no price is used: with
    // 50002 to 50004 and 50002 sold, that is 50003. If none is left, the bar has no avatar.
    const struct {
        const char* name;
        int stored;  // -1: no file; -2: a text record
        std::vector<int> items;
        std::vector<int> sold;
        int applied;  // -1: none, the default picture
    } cases[] = {
        {"no file", -1, {4601, 50001, 50002}, {}, 50001},
        {"the stored one", 50002, {4601, 50001, 50002}, {50002}, 50002},
        {"an id no item has", 0, {4601, 50001}, {}, 50001},
        {"a record of another type", -2, {50001, 50003}, {}, 50001},
        {"no default: first unsold", 77, {50002, 50003, 50004}, {50002}, 50003},
        {"no file, no default", -1, {50002, 50004}, {50002}, 50004},
        {"every avatar sold", 77, {50002}, {50002}, -1},
        {"no avatar items", 50001, {}, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from nothing: no avatar in memory, no items, no prices and no file.
        // Removing a file that is not there is no error for this call.
        game::PlayerAvatar::ResetForTests();
        CInventoryItemsTemplateManager::GetInstance()->Clear();
        TMarketPriceManager::DestroyInstance();
        std::filesystem::remove(kesto::System::GetUserFolder("avatar"));
        for (int id : c.items) AddAvatar(id, std::find(c.sold.begin(), c.sold.end(), id) != c.sold.end());
        if (c.stored == -2) {
            tamsa::Record text(tamsa::Record::TYPE_STRING);
            StoreAvatarRecord(text);
        } else if (c.stored != -1) {
            StoreAvatarRecord(IntRecord(c.stored));
        }
        // Hidden beforehand, so a visible picture after the next line is the constructor's doing.
        BarLayout().SetWord(CPlayerInfoGui::kDefaultPicture, game::layout_word::kSpriteVisible, 0);
        // Constructing the bar is enough to choose the avatar, so it is never put on the stack.
        CPlayerInfoGui bar(m_session, false);
        EXPECT_EQ(game::GetCurrentAvatarId(), c.applied);
        EXPECT_EQ(BarLayout().GetWord(CPlayerInfoGui::kDefaultPicture, game::layout_word::kSpriteVisible),
                  c.applied == -1 ? 1 : 0)
            << "the default picture shows only without an avatar";
        EXPECT_EQ(game::GetAvatarSprite() != nullptr, c.applied != -1);
        if (c.applied != -1) {
            // Holds for a fallback as well: an unusable stored id is replaced in the file by the
            // avatar that was chosen.
            EXPECT_EQ(StoredAvatar(), c.applied) << "the applied avatar is stored";
        }
    }
}

TEST_F(PlayerInfoTest, AnAppliedAvatarIsRestoredByTheNextBar) {
    AddAvatar(50001, false, "0");
    AddAvatar(50002, true, "3");
    {
        CPlayerInfoGui bar(m_session, false);
        ASSERT_EQ(game::GetCurrentAvatarId(), 50001);
        // A sold avatar can be selected, though the fallback would have passed it over.
        EXPECT_TRUE(game::SelectAvatar(50002));
        ASSERT_NE(game::GetAvatarSprite(), nullptr);
        EXPECT_EQ(game::GetAvatarSprite()->GetAnim(), 3) << "the item's animation plays";
        // No item has this id. The selection has to be refused before anything changes, so the
        // check below still finds 50002.
        EXPECT_FALSE(game::SelectAvatar(12345));
        EXPECT_EQ(game::GetCurrentAvatarId(), 50002) << "a failed selection keeps the avatar";
    }
    EXPECT_EQ(game::GetAvatarSprite(), nullptr) << "the sprite goes with the bar";
    EXPECT_EQ(game::GetCurrentAvatarId(), 50002) << "the id outlives it";
    // Forgets the id in memory, so the next bar can get 50002 only from the file. Without this the
    // test would pass even if nothing had been saved.
    game::PlayerAvatar::ResetForTests();
    CPlayerInfoGui next(m_session, false);
    EXPECT_EQ(game::GetCurrentAvatarId(), 50002);
    EXPECT_EQ(StoredAvatar(), 50002);
}

TEST_F(PlayerInfoTest, AFailedAvatarSaveIsLoggedAndTheAvatarStays) {
    AddAvatar(50001, false);
    // A folder where the save's temporary file belongs: it cannot be written.
    std::filesystem::create_directory(kesto::System::GetUserFolder("avatar") + ".saving");
    // The capture has to begin before the bar exists, because the save happens in its constructor.
    testing::internal::CaptureStderr();
    CPlayerInfoGui bar(m_session, false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(game::GetCurrentAvatarId(), 50001);
    EXPECT_NE(log.find("could not be saved"), std::string::npos) << log;
}

TEST_F(PlayerInfoTest, EnergyPopupTexts) {
    // Minutes stand unpadded until there are hours: 125 seconds are 2:05, while 3,725 are 1:02:05.
    // A time of zero or less gives no text, and full energy hides the countdown whatever the
    // seconds say.
    const struct {
        int energy, cap, seconds;
        const char* refill;
    } cases[] = {
        {7, 10, 125, "+1 in 2:05"},
        {7, 10, 3725, "+1 in 1:02:05"},
        {7, 10, 59, "+1 in 0:59"},
        {7, 10, 0, ""},
        {7, 10, -4, ""},
        {10, 10, 125, "Energy full"},
        {12, 10, 125, "Energy full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.energy) + "/" + std::to_string(c.cap) + " " +
                     std::to_string(c.seconds));
        EXPECT_EQ(EnergyHudPopupGui::RefillText(c.energy, c.cap, c.seconds), c.refill);
    }
    EXPECT_EQ(EnergyHudPopupGui::EnergyText(7, 10), "7/10");
    // The text does not stop at the cap, unlike the bar's width.
    EXPECT_EQ(EnergyHudPopupGui::EnergyText(12, 10), "12/10");
}

TEST_F(PlayerInfoTest, EnergyPopupModesDrawTheirParts) {
    const int xpFrame =
        Layout(CPlayerInfoGui::kPopupLayoutPhone).GetElementFrame(EnergyHudPopupGui::kExperienceBackground);
    const int energyFrame =
        Layout(CPlayerInfoGui::kPopupLayoutPhone).GetElementFrame(EnergyHudPopupGui::kEnergyBackground);
    // The parts are told apart by the frames they paint, so equal frames would make the comparison
    // below meaningless.
    ASSERT_NE(xpFrame, energyFrame);
    m_canvas.sprites.resize(19);
    // The canvas needs an entry for this sprite with enough frames for the higher of the two
    // numbers, hence the + 1.
    m_canvas.sprites[18].frames = std::max(xpFrame, energyFrame) + 1;  // the HUD sprite
    m_player->GetRecord().SetXP(12500);
    m_player->GetRecord().SetCurrency2(10);
    m_player->SetMaxEnergy(10);
    m_player->Update(60000);  // the displayed experience reaches the real one
    // The mode works as two bits: 1 is the experience part, 2 the energy part, and 3 shows both,
    // experience first.
    const struct {
        int mode;
        Log texts;
        std::vector<int> frames;
    } cases[] = {
        {1, {"12,500"}, {xpFrame}},
        {2, {"Energy full", "10/10"}, {energyFrame}},
        {3, {"12,500", "Energy full", "10/10"}, {xpFrame, energyFrame}},
    };
    EnergyHudPopupGui popup(CPlayerInfoGui::kPopupLayoutPhone);
    EXPECT_EQ(popup.GetMode(), 1);
    GUIStack::GetInstance()->AddGui(&popup);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        popup.SetMode(c.mode);
        m_canvas.paints.clear();
        // DrawnTexts draws the frame, so it has to run before the paints are read.
        EXPECT_EQ(DrawnTexts(), c.texts);
        std::vector<int> frames;
        for (const auto& paint : m_canvas.paints) frames.push_back(paint.frame);
        EXPECT_EQ(frames, c.frames);
    }
    // The popup is a local variable, and the stack must let go of it before it is destroyed.
    GUIStack::GetInstance()->RemoveGui(&popup);
}

TEST_F(PlayerInfoTest, EnergyPopupShowsThreeSecondsThenFadesAndAReshowRestartsIt) {
    CPlayerInfoGui& bar = OpenBar();
    EnergyHudPopupGui& popup = *bar.GetEnergyPopup();
    bar.ShowEnergyPopup(2);
    EXPECT_EQ(popup.GetMode(), 2);
    // 10 ms short of the 3,000 the popup stays. The next 150 end at 3,140, about halfway through
    // the 300 ms fade, so the alpha is strictly between 0 and 1.
    m_game->RunFor(2990);
    EXPECT_TRUE(PopupShown());
    EXPECT_FLOAT_EQ(popup.GetAlpha(), 1.0f);
    m_game->RunFor(150);
    EXPECT_GT(popup.GetAlpha(), 0.0f);
    EXPECT_LT(popup.GetAlpha(), 1.0f) << "fading after 3000 ms";
    // Shown again while it fades: full alpha, another 3000 ms.
    bar.ShowEnergyPopup(3);
    EXPECT_EQ(popup.GetMode(), 3);
    EXPECT_FLOAT_EQ(popup.GetAlpha(), 1.0f);
    m_game->RunFor(2950);
    EXPECT_TRUE(PopupShown());
    EXPECT_FLOAT_EQ(popup.GetAlpha(), 1.0f);
    // 2,950 + 400 = 3,350 ms since the popup was shown again, past the 3,300 at which the fade is
    // over.
    m_game->RunFor(400);
    EXPECT_FALSE(PopupShown()) << "gone after the 300 ms fade";
    EXPECT_FLOAT_EQ(popup.GetAlpha(), 0.0f);
    // Kept by the bar: it shows again.
    bar.ShowEnergyPopup(1);
    // Fading out takes the popup off the stack without destroying it, so the same object can be
    // put back.
    EXPECT_TRUE(PopupShown());
}

TEST_F(PlayerInfoTest, RunningShortOfEnergyShowsTheEnergyPart) {
    CPlayerInfoGui& bar = OpenBar();
    // Energy comes last because the popup stays up once shown, and a case after it would find it
    // there.
    const struct {
        int kind;
        bool shown;
    } cases[] = {{CPlayer::RES_COINS, false}, {CPlayer::RES_XP, false}, {CPlayer::RES_ENERGY, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        bar.Notify(c.kind, 0);
        EXPECT_EQ(PopupShown(), c.shown);
        if (c.shown) {
            EXPECT_EQ(bar.GetEnergyPopup()->GetMode(), EnergyHudPopupGui::kModeEnergy);
        }
    }
    // The player tells it when it lacks energy.
    GUIStack::GetInstance()->RemoveGui(bar.GetEnergyPopup());
    // Cleared together with the stack, so a popup in energy mode below can only come from the
    // player's own notice.
    bar.GetEnergyPopup()->SetMode(0);
    m_player->GetRecord().SetCurrency2(2);
    // Asking is what sets it off: 2 of the 5 needed is too little, so the player tells its
    // observers, the bar among them.
    EXPECT_FALSE(m_player->HasEnoughEnergy(5));
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(bar.GetEnergyPopup()->GetMode(), EnergyHudPopupGui::kModeEnergy);
}

TEST_F(PlayerInfoTest, ButtonsActAndShowThePopupOnlyWithoutAMinigame) {
    // The shop opens in both states and is handed the flag, while inventory and name entry are
    // dropped when it is set. The popup appears only when it is clear, also for 36 and 40, which
    // do nothing else. 32 and 41 do nothing at all.
    const struct {
        int element;
        bool inputState;
        Log actions;
        bool popup;
    } cases[] = {
        {33, false, {"inventory"}, true},
        {33, true, {}, false},
        {38, false, {"inventory"}, true},
        {34, false, {"shop 13450 1024 0"}, true},
        {34, true, {"shop 13450 1024 1"}, false},
        {35, false, {"shop 13451 1025 0"}, true},
        {35, true, {"shop 13451 1025 1"}, false},
        {37, false, {"shop 13452 128 0"}, true},
        {37, true, {"shop 13452 128 1"}, false},
        {36, false, {}, true},
        {40, false, {}, true},
        {36, true, {}, false},
        {39, false, {"name Larkton"}, true},
        {39, true, {}, false},
        {32, false, {}, false},
        {41, false, {}, false},
    };
    // Inventory and name entry ask for the own town's map, so without it their rows would log
    // nothing.
    ShowTown();
    CPlayerInfoGui& bar = OpenBar();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.element) + (c.inputState ? " over a minigame" : ""));
        m_services.log.clear();
        m_services.inputState = c.inputState;
        // Popup and mode are put back before each click, so that nothing left by the previous case
        // counts as shown.
        GUIStack::GetInstance()->RemoveGui(bar.GetEnergyPopup());
        bar.GetEnergyPopup()->SetMode(0);
        m_game->AdvanceMillis(1000);  // a new game second for the name entry
        // The sound counter runs on through the test, so the click is judged by the difference.
        const int sounds = m_sound.started;
        bar.OnButtonClicked(c.element);
        EXPECT_EQ(m_services.log, c.actions);
        EXPECT_EQ(PopupShown(), c.popup);
        if (c.popup) {
            EXPECT_EQ(bar.GetEnergyPopup()->GetMode(), 3);
        }
        EXPECT_EQ(m_sound.started - sounds, c.actions == Log{"inventory"} ? 1 : 0) << "the click sound";
    }
}

TEST_F(PlayerInfoTest, InventoryAndNameEntryNeedTheOwnTownIsland) {
    // The inventory needs a town map on its town island, and the name entry needs the town to be
    // the player's own besides. In a friend's town the first still opens and the second does not.
    const struct {
        const char* name;
        bool map, island;
        int visitMode;
        bool inventory, nameEntry;
    } cases[] = {
        {"own town island", true, true, 0, true, true},
        {"no town map", false, true, 0, false, false},
        {"another island", true, false, 0, false, false},
        {"a friend's town", true, true, 1, true, false},
    };
    CPlayerInfoGui& bar = OpenBar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_map.reset();
        if (c.map) ShowTown(c.island);
        m_town.visitMode = c.visitMode;
        m_services.log.clear();
        // The name entry opens once per game second, so without this step the click of one case
        // could block that of the next.
        m_game->AdvanceMillis(1000);
        bar.OnButtonClicked(CPlayerInfoGui::kAvatarButton);
        bar.OnButtonClicked(CPlayerInfoGui::kTownNameButton);
        Log expected;
        if (c.inventory) expected.push_back("inventory");
        if (c.nameEntry) expected.push_back("name Larkton");
        EXPECT_EQ(m_services.log, expected);
    }
}

TEST_F(PlayerInfoTest, TheNameEntryOpensOncePerGameSecond) {
    ShowTown();
    CPlayerInfoGui& bar = OpenBar();
    // Goes to the next full second: at 2,300 ms it adds 700. The 900 ms below then stay within
    // that second, which they might not from an arbitrary start.
    m_game->AdvanceMillis(1000 - m_game->NowMillis() % 1000);  // the start of a second
    bar.OnButtonClicked(CPlayerInfoGui::kTownNameButton);
    m_game->AdvanceMillis(900);
    bar.OnButtonClicked(CPlayerInfoGui::kTownNameButton);
    EXPECT_EQ(m_services.log, Log{"name Larkton"});
    // The refused click does not prolong the wait: a new second has begun 100 ms after it, and the
    // entry opens again.
    m_game->AdvanceMillis(100);
    bar.OnButtonClicked(CPlayerInfoGui::kTownNameButton);
    EXPECT_EQ(m_services.log, (Log{"name Larkton", "name Larkton"}));
}

TEST_F(PlayerInfoTest, TheNameButtonIsEnabledOnlyWithoutAMinigame) {
    OpenBar();
    // Goes there and back, so that both switching the button off and switching it on again are
    // seen. The state is taken over in a frame, hence the Step.
    for (bool input : {true, false, true}) {
        m_services.inputState = input;
        Step();
        EXPECT_EQ(BarLayout().IsElementEnabled(CPlayerInfoGui::kTownNameButton), !input);
    }
}

TEST_F(PlayerInfoTest, TheBarWatchesThePlayerAndTakesItsPopupAlong) {
    CPlayerInfoGui& bar = OpenBar(true);
    EXPECT_EQ(bar.GetLayoutIndex(), CPlayerInfoGui::kLayoutTablet);
    EXPECT_EQ(bar.GetEnergyPopup()->GetLayoutIndex(), CPlayerInfoGui::kPopupLayoutTablet);
    EXPECT_EQ(bar.GetOrder(), 3);
    EXPECT_FALSE(bar.IsModal() || bar.IsOpaque() || bar.BlocksBackground());
    bar.ShowEnergyPopup(3);
    ASSERT_TRUE(PopupShown());
    // Counted with the popup showing, so bar and popup are both in the number and two windows must
    // be gone afterwards.
    const std::size_t windows = GUIStack::GetInstance()->GetWindows().size();
    GUIStack::GetInstance()->RemoveGui(m_bar.get());
    m_bar.reset();
    EXPECT_EQ(GUIStack::GetInstance()->GetWindows().size(), windows - 2) << "the popup left with the bar";
    // A player out of energy no longer reaches the deleted bar (the address
    // sanitizer would see it).
    m_player->GetRecord().SetCurrency2(0);
    EXPECT_FALSE(m_player->HasEnoughEnergy(5));
}

}  // namespace
