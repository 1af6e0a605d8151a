// A sleeping pet in a headless run of the program: once the own town shows,
// a Puppy House stands on it with a puppy that has 1105 game seconds of
// sleep left, and the session's pet screen opens for it. At the shipped time
// ratio (12) game time is far past 32 bits, so this shows that the sleep
// start the building keeps is whole. The main window's sleep timer counts
// the time left down; a tap on the skip button opens its confirmation. One
// ruby short, its button offers rubies, and the offer's yes opens the ruby
// shop over the suspended pet screen, which comes back when the shop closes.
// With the rubies, the button pays the market's price (2 rubies for more
// than 600 s) and wakes the pet: the payment is tracked with the balance,
// the price and the pet sleep's item id. Coins short of a price, the screen's
// offer exchanges rubies for them and then pays; the coin counter opens the
// coin shop over the screen. The pet kind's ambient sound loops while the screen
// shows. Screenshots of the timer, the ruby shop and the woken pet are kept.

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CPetAnimationTemplateEntity.h"
#include "datarecords/entities/gen/CPetBuildingTemplateEntity.h"
#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/petroom/GS_Pets.h"
#include "game/petroom/PetMainGui.h"
#include "game/pets/PetData.h"
#include "game/player/Player.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/PetVisit.h"
#include "larkhollow/tests/RunTracking.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/Screenshot.h"
#include "renderer/gl/GLCalls.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kDrawEvery = 16;
constexpr int kOpenFrame = 400;
constexpr int kTimerFrame = 433;
constexpr int kSkipFrame = 450;
constexpr int kShortFrame = 470;
constexpr int kOfferYesFrame = 490;
constexpr int kRubyShopFrame = 529;
constexpr int kAlertOkFrame = 535;
// The ruby shop's cells once the alert went: the handful's price in real money.
constexpr int kRubyCellsFrame = 545;
constexpr int kShopCloseFrame = 550;
constexpr int kBackFrame = 570;
constexpr int kSkipAgainFrame = 580;
constexpr int kConfirmFrame = 600;
constexpr int kWokenFrame = 625;
constexpr int kCoinsFrame = 640;
constexpr int kExchangeFrame = 660;
constexpr int kCoinCounterFrame = 690;
constexpr int kCoinShopFrame = 720;
constexpr int kFrames = 740;
// The game takes a touch at its next frame: what a tap did shows after its
// release (two frames after the press) has been taken.
constexpr int kSeen = 4;
static_assert((kTimerFrame - 1) % kDrawEvery == 0 && (kWokenFrame - 1) % kDrawEvery == 0);
static_assert((kRubyShopFrame - 1) % kDrawEvery == 0 && (kRubyCellsFrame - 1) % kDrawEvery == 0);
constexpr int kRubies = 30;
constexpr int kShortRubies = 1;
constexpr int kMissingCoins = 100;
// The run's clock (ms since 1970): late 2027.
constexpr long long kStartMs = 1820000000000LL;
// A level 2 puppy (data/tables/petlevelstats.json: Experience 300, a 10 s
// sleep) that fell asleep so that 1105 s are left.
constexpr int kPetXp = 300;
constexpr int kSleepSeconds = 10;
constexpr std::int64_t kLeft = 1105;

std::vector<unsigned char> ReadFrame() {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
    kesto::video::gl::ReadPixels(0, 0, kWidth, kHeight, kesto::video::gl::RGBA,
                                 kesto::video::gl::UNSIGNED_BYTE, rgba.data());
    return rgba;
}

std::pair<int, int> Centre(const kesto::core::Rectf& r) {
    return {static_cast<int>((r.min.x + r.max.x) / 2), static_cast<int>((r.min.y + r.max.y) / 2)};
}

// The timer's text for `seconds`, as a clock reads.
std::string ClockText(std::int64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

// Plays like the run's engine and keeps the bytes of each sound loaded and
// which sound each emitter plays, looping or not.
struct KeepingEngine : larktest::PlayingEngine {
    game::SoundDataHandle LoadDataSource(int, const game::SoundMemoryBlock& block, int, int) override {
        loads.emplace_back(static_cast<const char*>(block.address), block.size);
        return {static_cast<std::int64_t>(loads.size() - 1)};
    }
    game::SoundEmitterHandle CreateEmitter(game::SoundDataHandle data, std::uint32_t voice) override {
        emitters.push_back({data.id, false});
        return PlayingEngine::CreateEmitter(data, voice);
    }
    bool Play(game::SoundEmitterHandle e, bool loop, float) override {
        emitters[static_cast<std::size_t>(e.id)].loop = loop;
        return true;
    }
    struct Emitter {
        std::int64_t data;
        bool loop;
    };
    std::vector<std::string> loads;
    std::vector<Emitter> emitters;
};

// The built sound `name` (data/sounds), empty when the build made none.
std::string BuiltSound(const std::string& name) {
    std::ifstream file(std::string(LARK_DATA_DIR) + "/sounds/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The emitters from `first` on that played the sound whose bytes are
// `bytes` once, not looping.
int PlayedOnce(const KeepingEngine& engine, const std::string& bytes, std::size_t first) {
    int count = 0;
    for (std::size_t i = first; i < engine.emitters.size(); ++i) {
        const KeepingEngine::Emitter& e = engine.emitters[i];
        if (e.data >= 0 && engine.loads[static_cast<std::size_t>(e.data)] == bytes && !e.loop) ++count;
    }
    return count;
}

// The sound files the loaded pet tables name: the pet kinds' ambiences and
// the pet animations' sounds ("error.mpc" names none).
std::vector<std::string> PetTableSounds() {
    std::vector<std::string> names;
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (templates == nullptr) return names;
    for (const auto& [id, entry] : templates->GetItems()) {
        std::string name;
        if (const auto* animation = dynamic_cast<const CPetAnimationTemplateEntity*>(entry.get()))
            name = animation->GetSoundFile();
        if (const auto* building = dynamic_cast<const CPetBuildingTemplateEntity*>(entry.get()))
            name = building->GetSoundFile();
        if (!name.empty() && name != "error.mpc") names.push_back(name);
    }
    return names;
}

// The emitters playing the sound whose bytes are `bytes`, looping, and
// not stopped.
int PlayingLooped(const KeepingEngine& engine, const std::string& bytes) {
    int count = 0;
    for (std::size_t i = 0; i < engine.emitters.size(); ++i) {
        const KeepingEngine::Emitter& e = engine.emitters[i];
        if (e.data >= 0 && engine.loads[static_cast<std::size_t>(e.data)] == bytes && e.loop &&
            !engine.stopped[i])
            ++count;
    }
    return count;
}

// The centre of a window's element on the screen.
std::pair<int, int> ElementCentre(const game::CGui* window, int element) {
    float r[4];
    if (window == nullptr || !window->GetLayout()->GetElementRect(element, r)) return {-1, -1};
    return {static_cast<int>(r[0] + r[2] / 2), static_cast<int>(r[1] + r[3] / 2)};
}

// What a shop over the pet screen showed.
struct ShopSeen {
    int category = -1;
    bool petsSuspended = false;  // not active, its main window off the stack
};

class SleepGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr) return;
        if (frames == kOpenFrame) {
            Open(*town);
            tableSounds = PetTableSounds();
        }
        if (frames == kOpenFrame + 2) pets = dynamic_cast<game::GS_Pets*>(town->GetCurrentSubState());
        if (pets == nullptr) return;
        game::CPetMainGui& main = *pets->GetMainWindow();
        game::CPetData& pet = pets->GetPetData();
        game::GUIStack& stack = *game::GUIStack::GetInstance();
        CPlayer& player = *CPlayer::GetInstance();
        const std::int64_t now = town->GetSession().clock.GetGameTime();
        if (frames == kTimerFrame) {
            ambience = PlayingLooped(engine, ambienceBytes);
            timer = main.GetTimerText();
            timerElapsed = now - openedAt;
            leftAtTimer = pet.GetSleepLeft();
            timerShot = app::WritePng(timerShotPath, ReadFrame(), kWidth, kHeight);
        }
        // One ruby short: the skip offers rubies; its yes opens the ruby shop
        // over the pet screen, which comes back when the shop closes.
        Tap(kSkipFrame, [&] { return Centre(main.GetSkipButtonRect()); });
        if (frames == kSkipFrame + kSeen) panelOpen = main.IsSkipPanelOpen();

        Tap(kShortFrame, [&] { return Centre(main.GetSkipConfirmRect()); });
        if (frames == kShortFrame + kSeen) {
            offer = stack.FindGuiByLayout(game::CPortraitPopupGui::kLayout);
            rubiesShort = player.GetMoney(CPlayer::MONEY_RUBIES);
            leftShort = pet.GetSleepLeft();
        }
        Tap(kOfferYesFrame, [&] {
            return ElementCentre(stack.FindGuiByLayout(game::CPortraitPopupGui::kLayout),
                                 game::CPortraitPopupGui::kOkZone);
        });
        if (frames == kRubyShopFrame) {
            rubyShop = Shop(*town);
            rubyShopShot = app::WritePng(rubyShopShotPath, ReadFrame(), kWidth, kHeight);
        }
        // The store cannot be reached in a test: its alert's OK, then the
        // shop's close button (as data/gui shows them at 960 x 640).
        Tap(kAlertOkFrame, [] { return std::pair{480, 386}; });
        if (frames == kRubyCellsFrame)
            rubyCellsShot = app::WritePng(std::string(LARK_SHOT_DIR) + "/pet-ruby-shop-cells.png",
                                          ReadFrame(), kWidth, kHeight);
        Tap(kShopCloseFrame, [] { return std::pair{910, 600}; });
        if (frames == kShopCloseFrame) player.GetRecord().SetRubies(kRubies);
        if (frames == kBackFrame) back = pets->IsActive() && stack.Contains(&main) && !main.IsSkipPanelOpen();
        // Enough rubies now: the skip pays the market's price.
        Tap(kSkipAgainFrame, [&] { return Centre(main.GetSkipButtonRect()); });
        if (frames == kConfirmFrame) {
            emittersAtConfirm = engine.emitters.size();
            rubiesBefore = player.GetMoney(CPlayer::MONEY_RUBIES);
            leftAtConfirm = pet.GetSleepLeft();
        }
        Tap(kConfirmFrame, [&] { return Centre(main.GetSkipConfirmRect()); });
        if (frames == kConfirmFrame + kSeen) {
            rubiesAfter = player.GetMoney(CPlayer::MONEY_RUBIES);
            leftAfter = pet.GetSleepLeft();
        }
        if (frames == kWokenFrame) {
            wokenTimer = main.GetTimerText();
            wokenShot = app::WritePng(wokenShotPath, ReadFrame(), kWidth, kHeight);
        }
        // Coins short of a price: the offer exchanges rubies for the missing
        // coins and then pays.
        if (frames == kCoinsFrame) {
            coinsBefore = player.GetMoney(CPlayer::MONEY_COINS);
            rubiesBeforeExchange = player.GetMoney(CPlayer::MONEY_RUBIES);
            pets->ShowNotEnoughMoney(game::GS_Pets::kCoins, coinsBefore + kMissingCoins, [] { ++paid; });
            exchange = stack.FindGuiByLayout(game::CPortraitPopupGui::kLayout);
        }
        Tap(kExchangeFrame, [&] {
            return ElementCentre(stack.FindGuiByLayout(game::CPortraitPopupGui::kLayout),
                                 game::CPortraitPopupGui::kOkZone);
        });
        if (frames == kExchangeFrame + kSeen) {
            coinsAfter = player.GetMoney(CPlayer::MONEY_COINS);
            rubiesAfterExchange = player.GetMoney(CPlayer::MONEY_RUBIES);
        }
        // The coin counter opens the coin shop over the pet screen.
        Tap(kCoinCounterFrame, [&] { return ElementCentre(&main, game::CPetMainGui::kCoinShop); });
        if (frames == kCoinShopFrame) coinShop = Shop(*town);
    }

    static inline KeepingEngine engine;
    static inline std::string ambienceBytes;
    static inline int ambience = -1;
    static inline std::vector<std::string> tableSounds;
    static inline std::size_t emittersAtConfirm = 0;
    static inline int frames = 0;
    static inline bool opened = false;
    static inline game::GS_Pets* pets = nullptr;
    static inline std::int64_t openedAt = 0;
    static inline std::string timer;
    static inline std::int64_t timerElapsed = -1;
    static inline std::int64_t leftAtTimer = 0;
    static inline bool panelOpen = false;
    static inline game::CGui* offer = nullptr;
    static inline int rubiesShort = -1;
    static inline std::int64_t leftShort = 0;
    static inline ShopSeen rubyShop;
    static inline bool back = false;
    static inline int rubiesBefore = -1;
    static inline int rubiesAfter = -1;
    static inline std::int64_t leftAtConfirm = 0;
    static inline std::int64_t leftAfter = 1;
    static inline std::string wokenTimer;
    static inline game::CGui* exchange = nullptr;
    static inline int coinsBefore = -1, coinsAfter = -1;
    static inline int rubiesBeforeExchange = -1, rubiesAfterExchange = -1;
    static inline int paid = 0;
    static inline ShopSeen coinShop;
    static inline std::string timerShotPath;
    static inline std::string rubyShopShotPath;
    static inline std::string wokenShotPath;
    static inline bool timerShot = false;
    static inline bool rubyShopShot = false;
    static inline bool rubyCellsShot = false;
    static inline bool wokenShot = false;

private:
    // A press at `frame` and its release two frames later, where `where`
    // says at the press.
    template <class Where>
    void Tap(int frame, Where where) {
        if (frames == frame) at = where();
        if (at.first < 0 || (frames != frame && frames != frame + 2)) return;
        if (frames == frame) {
            OnTouchPressed(1, at.first, at.second);
        } else {
            OnTouchReleased(1, at.first, at.second);
        }
    }
    ShopSeen Shop(game::GS_Shire& town) const {
        ShopSeen seen;
        const auto* shop = dynamic_cast<const game::GS_BuyElementState*>(town.GetCurrentSubState());
        if (shop == nullptr) return seen;
        seen.category = shop->GetCategory();
        seen.petsSuspended =
            !pets->IsActive() && !game::GUIStack::GetInstance()->Contains(pets->GetMainWindow());
        return seen;
    }
    void Open(game::GS_Shire& town) {
        CPlayer* player = CPlayer::GetInstance();
        if (town.IsIntroMode() || player == nullptr) return;
        player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        player->GetRecord().SetRubies(kShortRubies);
        openedAt = town.GetSession().clock.GetGameTime();
        const std::int64_t now = openedAt;
        opened = larktest::VisitNewPuppyHouse(town, [now](CPetBuildingEntity& pet) {
                     pet.SetPetXp(kPetXp);
                     pet.SetPetName("Rex");
                     pet.SetSleepStart(now - kSleepSeconds + kLeft);
                 }) != nullptr;
    }

    static inline std::pair<int, int> at{-1, -1};
};

TEST(PetSleepRun, ASleepingPetsTimerCountsDownAndARubySkipWakesItAtTheMarketPrice) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "# the taps come from the game, where the windows are\n";
    SleepGame::timerShotPath = std::string(LARK_SHOT_DIR) + "/pet-sleep-timer.png";
    SleepGame::wokenShotPath = std::string(LARK_SHOT_DIR) + "/pet-sleep-skipped.png";
    SleepGame::rubyShopShotPath = std::string(LARK_SHOT_DIR) + "/pet-ruby-shop.png";
    const std::string lastShot = std::string(LARK_SHOT_DIR) + "/pet-sleep-last.png";
    // The pet kind's ambience (data/tables/petbuildingtemplate.json), as the build made it.
    std::ifstream file(std::string(LARK_DATA_DIR) + "/sounds/sfx_pet_ambience_puppy.mpc", std::ios::binary);
    SleepGame::ambienceBytes.assign(std::istreambuf_iterator<char>(file), {});
    ASSERT_FALSE(SleepGame::ambienceBytes.empty());
    ASSERT_EQ(0, larktest::RunScripted(
                     kFrames, kDrawEvery, lastShot, user, LARK_DATA_DIR, script,
                     [] {
                         Game::Services services;
                         services.soundEngine = &SleepGame::engine;
                         return larktest::WithServices(std::make_unique<SleepGame>(), services);
                     },
                     kStartMs));

    ASSERT_TRUE(SleepGame::opened) << "the own town did not show by frame " << kOpenFrame;
    ASSERT_NE(SleepGame::pets, nullptr) << "the pet screen did not open";
    EXPECT_GT(SleepGame::openedAt, std::int64_t{1} << 32) << "game time at the shipped ratio";
    EXPECT_EQ(SleepGame::ambience, 1) << "the pet kind's ambience loops while the screen shows";
    {
        SCOPED_TRACE("the pet's sounds");
        // Every sound the pet tables name is built (data/sounds).
        EXPECT_GE(SleepGame::tableSounds.size(), 2u) << "the Puppy House's ambience and the wag's bark";
        for (const std::string& name : SleepGame::tableSounds) EXPECT_FALSE(BuiltSound(name).empty()) << name;
        // The pet's animations play the sounds their scene file names
        // (data/levels/pet.json): the yawn as it falls asleep at the visit,
        // the yip as the paid skip wakes it.
        const std::string yawn = BuiltSound("sfx_pet_yawn.mpc");
        const std::string yip = BuiltSound("sfx_pet_yip.mpc");
        ASSERT_FALSE(yawn.empty() || yip.empty());
        EXPECT_EQ(PlayedOnce(SleepGame::engine, yawn, 0), 1) << "no yawn as the pet fell asleep";
        EXPECT_EQ(PlayedOnce(SleepGame::engine, yip, 0),
                  PlayedOnce(SleepGame::engine, yip, SleepGame::emittersAtConfirm))
            << "a yip before the pet woke";
        EXPECT_GE(PlayedOnce(SleepGame::engine, yip, SleepGame::emittersAtConfirm), 1)
            << "no yip as the pet woke";
    }
    {
        SCOPED_TRACE("the timer");
        ASSERT_GE(SleepGame::timerElapsed, 0);
        EXPECT_EQ(SleepGame::leftAtTimer, kLeft - SleepGame::timerElapsed);
        EXPECT_EQ(SleepGame::timer, ClockText(kLeft - SleepGame::timerElapsed));
    }
    {
        SCOPED_TRACE("one ruby short: the offer, its ruby shop over the pet screen");
        EXPECT_TRUE(SleepGame::panelOpen) << "the skip button's confirmation";
        EXPECT_NE(SleepGame::offer, nullptr) << "no ruby offer";
        EXPECT_EQ(SleepGame::rubiesShort, kShortRubies);
        EXPECT_GT(SleepGame::leftShort, 0) << "still asleep";
        EXPECT_EQ(SleepGame::rubyShop.category, game::CPopupGui::kRubyShop);
        EXPECT_TRUE(SleepGame::rubyShop.petsSuspended);
        EXPECT_TRUE(SleepGame::back) << "the pet screen back when the shop closed";
    }
    {
        SCOPED_TRACE("the paid skip");
        ASSERT_GT(SleepGame::leftAtConfirm, 600);
        ASSERT_LE(SleepGame::leftAtConfirm, 1200);
        EXPECT_EQ(SleepGame::rubiesBefore, kRubies);
        EXPECT_EQ(SleepGame::rubiesAfter, kRubies - 2) << "one ruby per started 600 s";
        EXPECT_LE(SleepGame::leftAfter, 0) << "awake";
        EXPECT_NE(SleepGame::wokenTimer, SleepGame::timer);
    }
    {
        SCOPED_TRACE("coins short: the exchange offer, then the coin shop");
        EXPECT_NE(SleepGame::exchange, nullptr) << "no exchange offer";
        EXPECT_EQ(SleepGame::coinsAfter, SleepGame::coinsBefore + kMissingCoins);
        EXPECT_LT(SleepGame::rubiesAfterExchange, SleepGame::rubiesBeforeExchange);
        EXPECT_EQ(SleepGame::paid, 1);
        EXPECT_EQ(SleepGame::coinShop.category, game::CPopupGui::kCoinShop);
        EXPECT_TRUE(SleepGame::coinShop.petsSuspended);
    }
    ASSERT_TRUE(SleepGame::timerShot && SleepGame::wokenShot && SleepGame::rubyShopShot &&
                SleepGame::rubyCellsShot);
    const Shot timer(SleepGame::timerShotPath);
    const Shot woken(SleepGame::wokenShotPath);
    ASSERT_TRUE(timer.Valid() && woken.Valid());
    // The level's avatar (data/sprites/puppy_avatar.json) in the portrait
    // box, element 63 of data/gui/level51.json; once awake, the care button.
    const Colour avatar{0xb0, 0x7a, 0x45};
    EXPECT_GT(timer.Count(16, 92, 116, 192, avatar, 16), 3000) << "no avatar in the portrait";
    EXPECT_GT(woken.Count(16, 92, 116, 192, avatar, 16), 3000) << "no avatar in the portrait";
    EXPECT_LT(timer.Count(824, 564, 944, 624, Colour{0x4e, 0x9a, 0x48}, 10), 500) << "care while asleep";
    EXPECT_GT(woken.Count(824, 564, 944, 624, Colour{0x4e, 0x9a, 0x48}, 10), 5000) << "no care button";
}

}  // namespace
