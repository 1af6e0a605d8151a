// The frog-pond lottery's states over the demo town with the game's own
// tables and the shipped pond, play, menu and popup layouts: the selection
// (the free pond's cooldown, the template's prices, an exact balance, the
// rubies shop when short, the quest markers, one selection at a time, the
// previews' first delays) and one play on a seeded generator (the prize
// drawn at the start, the tap that pays and credits once, the help text's
// cycle, the zoom, the text and the end, the pause menu and its tap block,
// the resume question).

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/MinigameTables.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/actors/MinigameGiver.h"
#include "game/application/Game.h"
#include "game/application/tests/ShippedGame.h"
#include "game/application/tests/ShippedLayouts.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/features/MinigameMenuLayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/MinigameMenuGui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/TownElementKinds.h"
#include "game/map/TownGroundMap.h"
#include "game/minigames/lottery/Frog.h"
#include "game/minigames/lottery/FrogScene.h"
#include "game/minigames/lottery/PondSounds.h"
#include "game/minigames/lottery/PrizeLevelScene.h"
#include "game/minigames/lottery/PrizePresentation.h"
#include "game/minigames/pond/LotteryPlay.h"
#include "game/minigames/pond/PondSelection.h"
#include "game/onlinecore/PackManager.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_Shire.h"
#include "game/states/TownNeighbours.h"
#include "game/states/TownSessions.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/testing/TownVisit.h"
#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SpriteArt.h"

namespace {

using game::GS_Lottery;
using game::GS_Pond;
using game::LotteryGui;
using game::PondGui;

constexpr int kPondGiver = 50315;
constexpr int kWinEvent = 36206;

class PondSoundLog : public game::Lottery::IPondSounds {
public:
    int Play(const char* file, bool loop) override {
        log.push_back(std::string(loop ? "loop " : "play ") + file);
        return static_cast<int>(log.size());
    }
    void Stop(int) override {}
    void StopAll(float) override {}
    void StopMusic(int ms) override { log.push_back("music off " + std::to_string(ms)); }
    void PlayMusic(const char* file) override { log.push_back(std::string("music ") + file); }
    void PauseGroups(unsigned mask, float) override { log.push_back("pause " + std::to_string(mask)); }
    void ResumeGroups(unsigned mask, float) override { log.push_back("resume " + std::to_string(mask)); }
    float GetLength(const char*) override { return 0.5f; }
    bool IsOtherMusicPlaying(const char* file) const override { return !music.empty() && music != file; }
    std::vector<std::string> log;
    std::string music;
};

class PondStatesTest : public apptest::ShippedTownTest {
protected:
    // The placeholder sprites of the play, drawn once: taps find a frog by
    // its frames, the chosen frog's prize effect and the prize level's
    // stages end by theirs.
    static void SetUpTestSuite() {
        for (const char* name : {"frog_anim", "fx", "level1", "level2", "level3"}) {
            Json::Value spec;
            std::string error;
            ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath(std::string("sprites/") + name + ".json"),
                                               spec, error))
                << error;
            kesto::Pellis::SpriteFile file;
            std::vector<std::uint8_t> texture;
            ASSERT_TRUE(larktool::DrawSprite(spec, "", file, texture, error)) << error;
            kesto::stream::MemoryStream out;
            ASSERT_TRUE(file.Write(out));
            s_sprites[std::string(name) + ".bsprite"].assign(out.GetData(), out.GetData() + out.Size());
            s_sprites[std::string(name) + ".tga"] = std::move(texture);
        }
    }
    void SetUp() override {
        for (const auto& [name, bytes] : s_sprites) m_data.Put(name, bytes);
        const int menu = game::GetMinigameMenuLayout().layout;
        EnterDemoTown(
            [] {
                TMinigameWorkerManager::CreateInstance();
                TMinigameRewardItemManager::CreateInstance();
                TMinigameRewardCategoryManager::CreateInstance();
            },
            std::max(game::CPopupGui::kLayout, menu),
            [menu](int index) {
                return index == PondGui::kLayout || index == LotteryGui::kPhoneLayout ||
                       index == LotteryGui::kTabletLayout || index == game::CPopupGui::kLayout ||
                       index == game::CPortraitPopupGui::kLayout || index == menu;
            });
        auto workers = TMinigameWorkerManager::GetInstance();
        ASSERT_NE(workers, nullptr);
        auto pond = workers->GetItemById(kPondGiver);
        ASSERT_NE(pond, nullptr) << "the pond's giver in the shipped tables";
        m_giver = static_cast<game::CWorkerMinigameGiver*>(
            m_map->AddWorker(std::make_unique<game::CWorkerMinigameGiver>(*m_map, pond)));
    }
    void TearDown() override {
        // The sprites hand their streams back before the streams go.
        m_game.reset();
        m_map.reset();
        game::SpriteCache::ResetForTests();
        LeaveDemoTown([] {
            TMinigameRewardCategoryManager::DestroyInstance();
            TMinigameRewardItemManager::DestroyInstance();
            TMinigameWorkerManager::DestroyInstance();
        });
    }

    // A selection over the town, shown and updated once.
    PondGui& Open(int highlighted = -1) {
        m_town->PushSubState(new GS_Pond(m_session, *m_giver, -1, 7, highlighted, m_sounds), true, 0, false);
        // The idle tool gives way at this update: the selection is shown, not yet updated.
        m_game->Update();
        auto* pond = dynamic_cast<GS_Pond*>(m_town->GetCurrentSubState());
        EXPECT_NE(pond, nullptr);
        return pond->GetWindow();
    }
    GS_Lottery* Play() const { return dynamic_cast<GS_Lottery*>(m_town->GetCurrentSubState()); }
    // A point on the frog in `slot`, or (-1, -1).
    static kesto::core::Vector2f OnFrog(const game::Lottery::FrogScene& scene, int slot) {
        const game::Lottery::Frog* frog = scene.GetFrog(slot);
        for (float up = 0.0f; up < 150.0f; up += 10.0f) {
            const kesto::core::Vector2f point{frog->GetPosition().x, frog->GetPosition().y - up};
            if (scene.FindFrogAt(point) == frog) return point;
        }
        return {-1.0f, -1.0f};
    }
    static void TapWindow(LotteryGui& window, kesto::core::Vector2f point) {
        window.OnTouchPress(0, {point.x, point.y});
        window.OnTouchRelease(0, {point.x, point.y});
    }
    // The popup of that class on the window stack; null for none.
    template <class Popup = game::CPopupGui>
    static Popup* Find() {
        for (game::CGui* window : game::GUIStack::GetInstance()->GetWindows()) {
            if (auto* popup = dynamic_cast<Popup*>(window)) return popup;
        }
        return nullptr;
    }
    static bool Shown(const game::CGui* window) {
        return game::GUIStack::GetInstance()->Contains(const_cast<game::CGui*>(window));
    }

    static inline std::map<std::string, std::vector<std::uint8_t>> s_sprites;
    PondSoundLog m_sounds;
    game::CWorkerMinigameGiver* m_giver = nullptr;
};

// The free pond waits the giver's cooldown (minutes x 60 after the last
// play); its preview neither grows nor shows meanwhile. Only one selection.
TEST_F(PondStatesTest, TheFreePondWaitsOutTheGiversCooldown) {
    const std::int64_t cooldown = std::int64_t{60} * m_giver->GetTemplate().GetCooldown();
    ASSERT_EQ(86400, cooldown) << "the shipped giver's 1440 minutes";
    const struct {
        std::int64_t ago;
        int wait;
    } cases[] = {{0, 86400}, {cooldown - 1, 1}, {cooldown, 0}, {cooldown + 60, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ago);
        m_giver->StampLastPlayTime();
        m_game->AdvanceMillis(c.ago * 1000);
        PondGui& window = Open();
        EXPECT_FALSE(GS_Pond::CanOpen());
        EXPECT_EQ(c.wait, window.GetFreePondWait());
        EXPECT_EQ(c.wait == 0, window.GetFreeStateText() == game::Lottery::Text(PondGui::kFreeKey));
        game::Lottery::PrizePresentation* free = window.GetPreview(game::Lottery::kFreePond);
        ASSERT_NE(free, nullptr);
        const int phase = free->GetPhase();
        window.Update(100);
        EXPECT_EQ(c.wait == 0, free->GetPhase() != phase) << "the free preview runs only while free";
        // A tap on a waiting free pond starts nothing.
        window.OnButtonClicked(PondGui::kFirstFreeZone);
        m_game->Update();
        EXPECT_EQ(c.wait == 0, Play() != nullptr);
        if (Play() != nullptr) Play()->Exit();
        m_game->Update();
        window.OnButtonClicked(PondGui::kClose);
        m_game->Update();
        EXPECT_TRUE(GS_Pond::CanOpen());
    }
}

// Prices from the minigame template; exactly the price starts the pond, one
// ruby short offers the rubies shop (section 1025) and starts nothing.
TEST_F(PondStatesTest, PaidPondsStartFromTheirExactPriceAndOfferTheRubiesShopBelowIt) {
    const struct {
        int kind;
        int zone;
        int price;
        int extra;
    } cases[] = {{1, PondGui::kFirstSilverZone, 5, 0},
                 {1, PondGui::kFirstSilverZone + 3, 5, -1},
                 {2, PondGui::kFirstGoldenZone, 15, 0},
                 {2, PondGui::kLastGoldenZone, 15, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone * 100 + c.extra);
        PondGui& window = Open();
        EXPECT_EQ(c.price, window.GetPrice(c.kind));
        m_purse.rubies = c.price + c.extra;
        m_tracking.events.clear();
        window.OnButtonClicked(c.zone);
        m_game->Update();
        if (c.extra == 0) {
            ASSERT_NE(Play(), nullptr);
            EXPECT_EQ(c.kind, Play()->GetPondKind());
            EXPECT_EQ(c.price, Play()->GetPrice());
            ASSERT_EQ(1, m_tracking.Count(PondGui::kStartEvent));
            EXPECT_EQ((std::vector<std::int64_t>{7, 36190 + c.kind, m_tracking.events[0].second[2]}),
                      m_tracking.events[0].second);
            EXPECT_EQ(c.price, m_purse.rubies) << "paid at the frog's tap, not before";
            Play()->Exit();
            m_game->Update();
        } else {
            EXPECT_EQ(Play(), nullptr);
            EXPECT_EQ(0, m_tracking.Count(PondGui::kStartEvent));
            auto* popup = Find<game::CPortraitPopupGui>();
            ASSERT_NE(popup, nullptr) << "the not-enough-rubies popup";
            popup->OnButtonClicked(game::CPortraitPopupGui::kOkZone);
            m_game->Update();
            auto* shop = dynamic_cast<game::GS_BuyElementState*>(m_town->GetCurrentSubState());
            ASSERT_NE(shop, nullptr) << "the rubies shop over the selection";
            EXPECT_EQ(GS_Pond::kRubyShop, shop->GetCategory());
            EXPECT_FALSE(Shown(&window)) << "the selection waits under the shop";
            shop->PopState(false);
            m_game->Update();
        }
        ASSERT_NE(dynamic_cast<GS_Pond*>(m_town->GetCurrentSubState()), nullptr) << "back to the selection";
        EXPECT_TRUE(Shown(&window));
        window.OnButtonClicked(PondGui::kClose);
        m_game->Update();
    }
}

// The marker of the highlighted pond only; a play hides them all and they
// stay hidden when the selection returns. The previews start on their
// kind's delay.
TEST_F(PondStatesTest, QuestMarkersFollowTheHighlightedPondUntilAPlayStarts) {
    for (int highlighted : {-1, 0, 1, 2}) {
        SCOPED_TRACE(highlighted);
        PondGui& window = Open(highlighted);
        for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(kind == highlighted, window.IsMarkerShown(kind));
        for (int kind = 0; kind < 3; ++kind) {
            using game::Lottery::PrizePresentation;
            const PrizePresentation* preview = window.GetPreview(kind);
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(PrizePresentation::kWaiting, preview->GetPhase());
            EXPECT_EQ(500 * kind, preview->GetTimer()) << "first delays 0, 500 and 1000 ms";
        }
        window.OnButtonClicked(PondGui::kFirstFreeZone);
        m_game->Update();
        ASSERT_NE(Play(), nullptr);
        Play()->Exit();
        m_game->Update();
        for (int kind = 0; kind < 3; ++kind) EXPECT_FALSE(window.IsMarkerShown(kind));
        window.OnButtonClicked(PondGui::kClose);
        m_game->Update();
        // The free pond is free again for the next case.
        m_game->AdvanceMillis(std::int64_t{86401} * 1000);
    }
}

// One play per pond kind on a seeded generator: the prize is drawn at the
// start; the first frog tapped pays (rubies, or the free pond's stamp),
// raises the quest event, credits with its tracking event and saves the
// giver; a second tap does nothing; the prize level zooms, its text comes
// after 2 s and the play ends 6 s later, back on the selection.
TEST_F(PondStatesTest, OnePlayPaysAndCreditsAtTheFirstFrogTapAndEndsOnItsPrize) {
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        kesto::core::RandomSeedWith(20 + kind);
        PondGui& window = Open();
        const int price = window.GetPrice(kind);
        m_purse.rubies = price + 2;
        m_purse.changes.clear();
        m_quests.events.clear();
        m_tracking.events.clear();
        window.OnButtonClicked(kind == 0   ? PondGui::kFirstFreeZone
                               : kind == 1 ? PondGui::kFirstSilverZone
                                           : PondGui::kFirstGoldenZone);
        m_game->Update();
        GS_Lottery* play = Play();
        ASSERT_NE(play, nullptr);
        EXPECT_FALSE(Shown(&window));
        game::Lottery::PlayController& controller = play->GetController();
        const game::Lottery::Prize prize = controller.prize;
        EXPECT_GE(prize.type, 1);
        EXPECT_LE(prize.type, 9);
        EXPECT_GT(prize.level, 0);
        EXPECT_FALSE(controller.credited);

        // Help: the first 4 s of every 12 s.
        const struct {
            int at;
            bool shown;
        } help[] = {{3900, true}, {4200, false}, {11900, false}, {12300, true}};
        int elapsed = game::harness::HeadlessGame::kStepMillis;
        for (const auto& h : help) {
            while (elapsed < h.at) {
                m_game->Update();
                elapsed += game::harness::HeadlessGame::kStepMillis;
            }
            EXPECT_EQ(h.shown, controller.GetPlaying().IsHelpShown()) << h.at;
        }

        const double before = m_giver->GetPlays().lastPlayTime;
        const kesto::core::Vector2f point = OnFrog(controller.GetFrogScene(), 1);
        ASSERT_GE(point.x, 0.0f) << "no point on the middle frog";
        TapWindow(play->GetWindow(), point);
        TapWindow(play->GetWindow(), OnFrog(controller.GetFrogScene(), 0));
        EXPECT_TRUE(controller.credited);
        EXPECT_FALSE(controller.GetPlaying().IsHelpShown());
        EXPECT_EQ(kind == 0 ? price + 2 : 2, m_purse.rubies + (prize.type == 7 ? -prize.amount : 0));
        EXPECT_EQ(kind == 0, m_giver->GetPlays().lastPlayTime != before) << "only the free pond stamps";
        EXPECT_EQ((std::vector<std::vector<int>>{{GS_Lottery::kQuestEvent, 100001 + kind, 1}}),
                  m_quests.events);
        ASSERT_EQ(1, m_tracking.Count(kWinEvent));
        EXPECT_EQ(price, m_tracking.events.back().second.at(7));
        // The giver's record holds what it keeps in memory.
        game::CWorkerMinigameGiver reread(*m_map,
                                          TMinigameWorkerManager::GetInstance()->GetItemById(kPondGiver));
        reread.LoadLastPlayTime();
        EXPECT_EQ(m_giver->GetPlays(), reread.GetPlays());

        // The prize level: zoom 1.1 to 1.4 over 2 s, text 2 s later, end 6 s after.
        int steps = 0;
        while (Play() != nullptr && controller.GetStateIndex() == 0 && steps++ < 1000) m_game->Update();
        ASSERT_EQ(1, controller.GetStateIndex()) << "no prize level";
        game::Lottery::PrizeLevelScene& level = controller.GetPrizeLevelScene();
        EXPECT_TRUE(level.IsZooming());
        int zoomMs = 0;
        while (level.IsZooming() && zoomMs < 5000) {
            m_game->Update();
            zoomMs += game::harness::HeadlessGame::kStepMillis;
        }
        EXPECT_NEAR(2000, zoomMs, 40);
        EXPECT_NEAR(1.4f, level.GetZoom(), 0.01f);
        int textMs = 0;
        while (!controller.GetFinal().IsTextVisible() && textMs < 5000) {
            m_game->Update();
            textMs += game::harness::HeadlessGame::kStepMillis;
        }
        EXPECT_NEAR(2000, textMs, 40);
        int endMs = 0;
        while (Play() != nullptr && endMs < 10000) {
            m_game->Update();
            endMs += game::harness::HeadlessGame::kStepMillis;
        }
        EXPECT_NEAR(6000, endMs, 60);
        ASSERT_NE(dynamic_cast<GS_Pond*>(m_town->GetCurrentSubState()), nullptr);
        EXPECT_TRUE(Shown(&window));
        EXPECT_EQ(1, m_tracking.Count(kWinEvent)) << "credited once per play";
        window.OnButtonClicked(PondGui::kClose);
        m_game->Update();
    }
}

// The menu button pauses (the play holds, taps are ignored) and its
// closing blocks taps for 300 ms; the app's pause asks to resume unless the
// menu is open, and the question's OK resumes the play.
TEST_F(PondStatesTest, TheMenuPausesThePlayAndTheResumeQuestionResumesIt) {
    PondGui& window = Open();
    window.OnButtonClicked(PondGui::kFirstFreeZone);
    m_game->Update();
    GS_Lottery* play = Play();
    ASSERT_NE(play, nullptr);
    LotteryGui& screen = play->GetWindow();
    game::Lottery::PlayController& controller = play->GetController();

    screen.OnButtonClicked(LotteryGui::kMenuButton);
    EXPECT_TRUE(screen.IsPaused());
    EXPECT_TRUE(Shown(&screen.GetPauseMenu()));
    const int help = controller.GetPlaying().GetHelpTimer();
    for (int i = 0; i < 10; ++i) m_game->Update();
    EXPECT_EQ(help, controller.GetPlaying().GetHelpTimer()) << "the play went on while paused";
    TapWindow(screen, OnFrog(controller.GetFrogScene(), 1));
    EXPECT_FALSE(controller.credited);
    // The app's pause over the open menu asks nothing.
    play->SetPaused(true, true);
    EXPECT_EQ(Find(), nullptr);

    screen.OnButtonClicked(LotteryGui::kMenuButton);
    EXPECT_FALSE(screen.IsPaused());
    EXPECT_FALSE(Shown(&screen.GetPauseMenu()));
    EXPECT_EQ(LotteryGui::kTouchBlockMs, screen.GetTouchBlock());
    TapWindow(screen, OnFrog(controller.GetFrogScene(), 1));
    EXPECT_FALSE(controller.credited) << "a tap within 300 ms of the menu's closing";
    for (int ms = 0; ms <= LotteryGui::kTouchBlockMs; ms += game::harness::HeadlessGame::kStepMillis)
        m_game->Update();

    play->SetPaused(true, true);
    game::CPopupGui* question = Find();
    ASSERT_NE(question, nullptr) << "the resume question";
    EXPECT_TRUE(screen.IsPaused());
    EXPECT_FALSE(Shown(&screen.GetPauseMenu()));
    question->OnButtonClicked(game::CPopupGui::kFirstZone);
    m_game->Update();
    EXPECT_FALSE(screen.IsPaused());
    EXPECT_EQ("resume 1", m_sounds.log.at(m_sounds.log.size() - 2));
    TapWindow(screen, OnFrog(controller.GetFrogScene(), 1));
    EXPECT_TRUE(controller.credited);
}

// The selection shows at once and lets only the lottery's music play.
TEST_F(PondStatesTest, TheSelectionShowsAtOnceAndStopsOtherMusic) {
    m_sounds.music = "music_town_day.mpc";
    PondGui& window = Open();
    EXPECT_FALSE(window.IsOpened());
    m_game->Update();
    EXPECT_TRUE(window.IsOpened()) << "one update step shows it whole";
    EXPECT_EQ("music off 0", m_sounds.log.back());
    m_sounds.music = GS_Lottery::kMusic;
    m_sounds.log.clear();
    window.Update(17);
    EXPECT_TRUE(m_sounds.log.empty());
}

}  // namespace
