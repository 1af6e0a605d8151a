// The pet screen's food and toy windows on the shipped layout 62 over the pet
// room fixture (the Puppy House's foods and toys, the real scene) with a
// player profile: which press kind a press begins (and that a release acts
// only on the zone it began in), the detail panel's place, feeding, the rest
// skips and their refusals, purchases with the money offers, the pond toy's
// win button and the pet tutorial's gates.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/contracts/PopupServices.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/format/LayoutFile.h"
#include "game/petroom/PetFoodGui.h"
#include "game/petroom/PetToyGui.h"
#include "game/petroom/tests/PetRoomFixture.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"

namespace {

using game::CPetFoodGui;
using game::CPetToyGui;
using Point = kesto::core::TVector2D<float>;
using namespace petroomtest;

constexpr int kCake = 4352;   // ruby food, second by nutrition
// Hatched(1100) in SetUp gives a pet of level 3, which keeps this food locked in these tests.
constexpr int kFeast = 4353;  // locked below pet level 4
// The ball is the player's (a bought one): its flag set.
constexpr int kRope = 4302, kRopePrice = 400;       // coins, regular price 500
constexpr int kFrisbee = 4303, kFrisbeePrice = 12;  // rubies, won in the pond
constexpr int kPurchaseEvent = 13040, kSkipEvent = 36183;

// Keeps each event's id and values in the order sent, so a test can check both how often an event
// went out and what it carried.
struct Tracking : game::IPopupServices {
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        events.emplace_back(id, values);
    }
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
};

// The height can be changed while a window is open; the panel test uses this to place the same
// panel on screens of different heights.
struct Host : game::NoGameHost {
    float GetScreenHeight() const override { return height; }
    float height = 640.0f;
};

class PetWindowsTest : public PetRoomTest {
protected:
    void SetUp() override {
        PetRoomTest::SetUp();
        game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
        // Layouts are looked up by their position in the manager, so empty ones fill the places
        // below kLayout and just the last one gets real records.
        for (int i = 0; i <= game::pet_list::kLayout; ++i) {
            auto layout = std::make_unique<game::GUILayout>();
            if (i == game::pet_list::kLayout) layout->SetRecords(gametest::ShippedLayout(i));
            layouts->AddLayout(std::move(layout));
        }
        // These amounts are the starting point of the sums in the tests: 10 rubies less a skip of
        // 2 leave 8, and 1000 coins less the rope's 400 leave 600.
        m_profile.GetRecord().SetCoins(1000);
        m_profile.GetRecord().SetRubies(10);
        m_profile.GetRecord().SetLevel(10);
        m_profile.AddPetFood(kBiscuit, 3);
        Hatched(1100);  // level 3
        Room(m_windowSession);
    }
    // The order matters: windows leave the stack before they are destroyed, as the stack was given
    // plain pointers to them, and the layouts go after the windows, because a window writes its
    // meter's width back to its layout when it is removed.
    void TearDown() override {
        // The test owns its windows, closed or not.
        for (const auto& window : m_windows) game::GUIStack::GetInstance()->RemoveGui(window.get());
        m_windows.clear();
        game::GUIStack::ResetForTests();
        game::GUIMgr::DestroyInstance();
        PetRoomTest::TearDown();
    }

    // Creates a window, puts it on the stack and keeps it in m_windows until TearDown. The
    // returned reference stays valid when the owning pointer moves into the vector, since the
    // window itself does not move. For a toy window the ball is marked as owned; the window's
    // index is used on the pet's own toy list, so both must have the same order.
    template <class Window>
    Window& Open() {
        auto window = std::make_unique<Window>(m_owner, *m_room, m_windowSession);
        Window& shown = *window;
        game::GUIStack::GetInstance()->AddGui(window.get());
        if constexpr (std::is_same_v<Window, CPetToyGui>)
            m_pet->GetToy(Index(shown, kBall))->SetOwnedFlag(true);
        m_windows.push_back(std::move(window));
        return shown;
    }
    game::GUILayout& Layout() const {
        return *game::GUIMgr::GetInstance()->GetLayout(game::pet_list::kLayout);
    }
    // The centre of `element` moved down by `dy`.
    Point Centre(int element, float dy) const {
        // The rectangle is left, top, right, bottom, so the centre is the mean of entries 0 and 2
        // and of entries 1 and 3.
        float r[4] = {};
        game::pet_list::CellRect(Layout(), element, dy, r);
        return {(r[0] + r[2]) / 2.0f, (r[1] + r[3]) / 2.0f};
    }
    static float CellY(game::CPetItemListGui& window, int cell) {
        return window.GetList().GetItemOffset(cell).y;
    }
    // Looks items up by id because their place in the list depends on sorting and locks. An
    // unknown id fails the test without stopping it, and the caller goes on with item 0.
    int Index(game::CPetItemListGui& window, int id) const {
        for (int i = 0; i < window.GetItemCount(); ++i)
            if (window.GetItem(i)->GetId() == id) return i;
        ADD_FAILURE() << "no item " << id;
        return 0;
    }
    // A press and its release, both on the screen.
    static void Tap(game::CGui& window, Point press, Point release) {
        // Passing two different points presses one zone and releases on another, which is how the
        // tests check that a release elsewhere has no effect.
        window.OnTouchPress(1, press);
        window.OnTouchRelease(1, release);
    }
    // All uses of `item` spent just now: it rests for its cooldown.
    void Rest(game::CPetItem& item) {
        // Both values are needed: the full count makes the item rest, and the stamp sets when that
        // rest began. Moving the clock with SetNow afterwards shortens what is left.
        item.SetUseCount(item.GetMaxUses());
        item.SetUseStamp(Now());
    }
    // The pet back to its idle action alone, so that it takes a request.
    void Settle() {
        // Ends running animations for up to four rounds. The ASSERT leaves just this helper, so
        // after a failure the calling test still continues.
        for (int i = 0; i < 4 && !Scene().IsIdleAndAlone(); ++i) {
            EndAnimation();
            Step();
        }
        ASSERT_TRUE(Scene().IsIdleAndAlone());
    }
    // The comparison adds 1 for a match and 0 otherwise.
    int EventCount(int id) const {
        int n = 0;
        for (const auto& event : m_tracking.events) n += event.first == id;
        return n;
    }

    // m_windowSession refers to the profile, its purse, the tracking and the host, so these must
    // be declared before it. Members are initialised in the order of declaration, and GetPurse
    // needs a constructed profile.
    CPlayer m_profile;
    Tracking m_tracking;
    Host m_host;
    game::Session m_windowSession{.gameHost = m_host,
                                  .mapHost = m_saves,
                                  .popupServices = m_tracking,
                                  .purse = m_profile.GetPurse(),
                                  .questEvents = m_quests,
                                  .townPlayer = m_player};
    std::vector<std::unique_ptr<game::CGui>> m_windows;
};

// What a pet item shows at each save of the player's purse.
struct AtSave : game::NullPlayerHost {
    // Calls the given function at each save and keeps the answers in order. A test can thus see
    // the state an item had at the very moment of saving, which a check after the tap could not
    // show.
    explicit AtSave(std::function<bool()> r) : read(std::move(r)) {}
    void SaveGame() override { atSaves.push_back(read()); }
    std::function<bool()> read;
    std::vector<bool> atSaves;
};

// Each row presses one zone, checks the press kind and whether the window took the touch, then
// releases at (1, 1). Rows with a selected item open its panel first, as the same touch means
// something else while a panel is shown.
TEST_F(PetWindowsTest, AFoodPressTakesTheKindOfItsZoneAndTheFood) {
    CPetFoodGui& window = Open<CPetFoodGui>();
    const int biscuit = Index(window, kBiscuit), cake = Index(window, kCake), feast = Index(window, kFeast);
    EXPECT_LT(biscuit, cake) << "unlocked by nutrition, then the locked ones";
    EXPECT_LT(cake, feast);
    // Food has one zone for use and skip, so the cake must rest for the same element to give kSkip
    // where the ready biscuit gives kUse.
    Rest(*window.GetItem(cake));
    struct Case {
        const char* name;
        int selected;  // the panel's item, -1 none
        int element;
        int cell;  // whose offset moves the element
        int kind;
        bool taken;  // the window holds the touch
    };
    const Case cases[] = {
        {"use a ready food", -1, CPetFoodGui::kUseZone, biscuit, CPetFoodGui::kUse, true},
        {"skip a resting food", -1, CPetFoodGui::kUseZone, cake, CPetFoodGui::kSkip, true},
        {"information", -1, CPetFoodGui::kInfoZone, biscuit, CPetFoodGui::kInfo, true},
        {"a locked food is the list's", -1, CPetFoodGui::kUseZone, feast, CPetFoodGui::kNone, false},
        {"nothing outside the list", -1, game::pet_list::kTitle, -1, CPetFoodGui::kOutside, true},
        {"panel close", biscuit, CPetFoodGui::kPanelCloseZone, -1, CPetFoodGui::kPanelClose, true},
        {"panel use", biscuit, CPetFoodGui::kPanelActionZone, -1, CPetFoodGui::kPanelUse, true},
        {"panel skip", cake, CPetFoodGui::kPanelActionZone, -1, CPetFoodGui::kPanelSkip, true},
        {"panel, on no button", biscuit, 57, -1, CPetFoodGui::kNone, true},
        {"outside the panel", biscuit, game::pet_list::kTitle, -1, CPetFoodGui::kOutsidePanel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.selected >= 0) {
            // Tapping the information zone opens the panel of that cell.
            window.OnTouchPress(1, Centre(CPetFoodGui::kInfoZone, CellY(window, c.selected)));
            window.OnTouchRelease(1, Centre(CPetFoodGui::kInfoZone, CellY(window, c.selected)));
            ASSERT_EQ(window.GetSelected(), c.selected);
        }
        // Elements of a cell move with the cell's offset, those of the panel with the panel's
        // offset. Element 55 moves with neither, so its centre is taken at 0.
        const float dy = c.cell >= 0 ? CellY(window, c.cell) : window.GetPanelOffset();
        const game::TouchReceiver* taker =
            window.OnTouchPress(1, Centre(c.element, c.element == 55 ? 0.0f : dy));
        EXPECT_EQ(window.GetPressKind(), c.kind);
        // For the locked food the window does not return itself as the taker, which leaves the
        // touch to the scrolling list.
        EXPECT_EQ(taker == &window, c.taken);
        // Released far from any zone: nothing acts but an outside press.
        if (c.taken) window.OnTouchRelease(1, Point{1.0f, 1.0f});
        if (c.kind == CPetFoodGui::kOutside) {
            EXPECT_TRUE(window.IsCloseRequested());
        }
        // A press outside an open panel closes just the panel, while the same press with no panel
        // open asks the window to close.
        if (c.kind == CPetFoodGui::kOutsidePanel) {
            EXPECT_EQ(window.GetSelected(), -1);
        }
        // An untaken press gets its release here as well, so that no touch stays open into the
        // next row.
        if (!c.taken) window.OnTouchRelease(1, Point{1.0f, 1.0f});
        window.ResetShowState();
        // Closes a panel that is still open. With none open the tap counts as outside the list and
        // asks the window to close, so the show state is reset once more afterwards.
        Tap(window, Point{1.0f, 1.0f}, Point{1.0f, 1.0f});
        window.ResetShowState();
        m_owner.calls.clear();
    }
    EXPECT_EQ(m_profile.GetPetFoodCount(kBiscuit), 3) << "no release ended on its zone";
}

// The first tap starts on the use button and ends on the information button of the same cell: the
// stock stays at 3. The second ends where it began and takes one biscuit.
TEST_F(PetWindowsTest, UsingAFoodFeedsThePetFromTheStockOnlyWhenReleasedOnItsButton) {
    CPetFoodGui& window = Open<CPetFoodGui>();
    const int biscuit = Index(window, kBiscuit);
    const Point use = Centre(CPetFoodGui::kUseZone, CellY(window, biscuit));
    Tap(window, use, Centre(CPetFoodGui::kInfoZone, CellY(window, biscuit)));
    EXPECT_EQ(m_profile.GetPetFoodCount(kBiscuit), 3);
    Tap(window, use, use);
    // The tap requests the feeding; the animation is checked after the scene has advanced.
    Step();
    EXPECT_EQ(m_profile.GetPetFoodCount(kBiscuit), 2);
    // rfind with position 0 matches at the start alone, so this tests for the prefix "AnimFeed"
    // and accepts any ending.
    EXPECT_EQ(Played().rfind("AnimFeed", 0), 0u) << Played();
    EXPECT_EQ(window.GetPressKind(), CPetFoodGui::kNone);
    EXPECT_EQ(window.GetHighlight(), -1);
}

TEST_F(PetWindowsTest, ARestingFoodsSkipPaysRubiesOrOffersThemOrRefusesWhenFull) {
    CPetFoodGui& window = Open<CPetFoodGui>();
    const int cake = Index(window, kCake);
    game::CPetItem& food = *window.GetItem(cake);
    Rest(food);
    // Moves the clock to 601 seconds before the end of the rest. That is one second over ten
    // minutes, shown as 00:10:01 and priced at 2 rubies.
    SetNow(Now() + food.GetCooldown() - 601);
    EXPECT_EQ(food.GetCooldownSkipPrice(), 2) << "601 s left";
    EXPECT_EQ(game::pet_list::Clock(601), "00:10:01");
    const Point skip = Centre(CPetFoodGui::kUseZone, CellY(window, cake));
    // The skip and its rubies are one save: never paid with the food resting.
    AtSave ready([&food] { return food.IsReady(); });
    CPlayer::Services services = m_profile.GetServices();
    // The profile's services are changed through a copy that must be set back. The host is cleared
    // again after the tap because the profile outlives this local object.
    services.host = &ready;
    m_profile.SetServices(services);
    Tap(window, skip, skip);
    services.host = nullptr;
    m_profile.SetServices(services);
    // One element means exactly one save took place, and true means the food was already ready in
    // it.
    EXPECT_EQ(ready.atSaves, std::vector<bool>{true}) << "saved paid with the food still resting";
    EXPECT_EQ(m_profile.GetMoney(CPlayer::MONEY_RUBIES), 8);
    ASSERT_EQ(EventCount(kSkipEvent), 1);
    // The event carries the rubies left after paying (8) and the price (2), followed by the skip
    // code and the level value.
    EXPECT_EQ(m_tracking.events.back().second,
              (std::vector<std::int64_t>{8, 2, CPetFoodGui::kSkipCode, game::GetTrackingLevelValue()}));
    EXPECT_TRUE(food.IsReady());
    EXPECT_EQ(food.GetUseRatio(), 0.0f);
    // Short of rubies: the pet screen's offer, nothing paid.
    Rest(food);
    // A single ruby is less than the price of a full rest, so the tap leads to the offer. The
    // recorded call names rubies as 1 and coins as 0, followed by the price.
    m_profile.GetRecord().SetRubies(1);
    Tap(window, skip, skip);
    EXPECT_EQ(m_owner.calls,
              (std::vector<std::string>{"money 1 " + std::to_string(food.GetCooldownSkipPrice())}));
    EXPECT_EQ(m_profile.GetMoney(CPlayer::MONEY_RUBIES), 1);
    // A full food gauge: the gauge blinks, the pet refuses, nothing is paid.
    m_owner.calls.clear();
    m_pet->SetStatValue(Stat::kFood, m_pet->GetStatMax(Stat::kFood));
    // With 10 rubies again and the food still resting, the full gauge is the reason left for the
    // refusal.
    m_profile.GetRecord().SetRubies(10);
    Tap(window, skip, skip);
    EXPECT_EQ(m_owner.calls, (std::vector<std::string>{"blink food"}));
    EXPECT_EQ(m_profile.GetMoney(CPlayer::MONEY_RUBIES), 10);
    Step();
    EXPECT_FALSE(Scene().IsIdleAndAlone()) << "the refusal replaced the idle action";
    // Still the one event of the paid skip: neither the offer nor the refusal sent another.
    EXPECT_EQ(EventCount(kSkipEvent), 1);
}

TEST_F(PetWindowsTest, ThePanelSitsAtItsCellButInsideTheScreenBottomAndNeverAboveZero) {
    CPetFoodGui& window = Open<CPetFoodGui>();
    const game::GUILayout& layout = Layout();
    const float y95 = static_cast<float>(layout.GetWord(95, game::kLayoutWordY));
    const float y101 = static_cast<float>(layout.GetWord(101, game::kLayoutWordY));
    const float h101 = static_cast<float>(layout.GetWord(101, game::layout_word::kBoxHeight));
    for (const float height : {640.0f, 560.0f, 300.0f}) {
        m_host.height = height;
        for (int cell = 0; cell < window.GetItemCount(); ++cell) {
            if (window.GetItem(cell)->IsLockedAtLevel(m_pet->GetLevel())) continue;
            SCOPED_TRACE(testing::Message() << height << " px, cell " << cell);
            const Point info = Centre(CPetFoodGui::kInfoZone, CellY(window, cell));
            Tap(window, info, info);
            // The lowest offset at which the panel still ends inside the screen: the height in
            // layout units, less the panel's height and its own top position.
            const float bottom = height / layout.GetScale() - h101 - (layout.GetOffsetY() + y101);
            // The panel is first aligned with its cell, then pulled up to the bottom limit, and
            // zero wins last. If, say, the scale were 1, the layout offset 0, y101 100 and h101
            // 250, a 300 px screen would give a limit of -50 and the panel would stay at 0.
            const float expected = std::max(0.0f, std::min(CellY(window, cell) + (y101 - y95), bottom));
            EXPECT_FLOAT_EQ(window.GetPanelOffset(), expected);
            // Closed again by a tap outside it.
            Tap(window, Point{1.0f, 1.0f}, Point{1.0f, 1.0f});
            EXPECT_EQ(window.GetSelected(), -1);
        }
    }
    // The cake is the last unlocked food, so its panel would reach past a 560 px screen and the
    // bottom limit decides its place. CellRect gives screen pixels, which is why the frame's
    // bottom can be compared with the height itself.
    m_host.height = 560.0f;
    const int last = Index(window, kCake);
    const Point info = Centre(CPetFoodGui::kInfoZone, CellY(window, last));
    Tap(window, info, info);
    float frame[4];
    game::pet_list::CellRect(layout, 101, window.GetPanelOffset(), frame);
    EXPECT_FLOAT_EQ(frame[3], 560.0f) << "the last cell's panel ends at the screen's bottom";
}

TEST_F(PetWindowsTest, DuringThePetTutorialAFoodActsOnlyAtItsSteps) {
    m_pet->SetTutorialPet(true);
    CPetFoodGui& window = Open<CPetFoodGui>();
    const Point use = Centre(CPetFoodGui::kUseZone, CellY(window, Index(window, kBiscuit)));
    int stock = 3;
    // The refused steps lie on both sides of 19, so neither an earlier nor a later step lets the
    // food be used.
    for (const auto& [step, acts] : {std::pair{21, false}, std::pair{18, false}, std::pair{19, true}}) {
        SCOPED_TRACE(step);
        m_keeper.step = step;
        // A busy pet would not take the request either, so it is made idle first and the step
        // remains the deciding condition.
        Settle();
        Tap(window, use, use);
        if (acts) --stock;
        EXPECT_EQ(m_profile.GetPetFoodCount(kBiscuit), stock);
    }
}

// Toys have separate zones for use, skip, buy and win, and which one counts depends on the toy:
// the owned ball is used, the rope is bought and the frisbee is won in the pond.
TEST_F(PetWindowsTest, AToyPressTakesTheKindOfItsZoneAndTheToy) {
    CPetToyGui& window = Open<CPetToyGui>();
    const int ball = Index(window, kBall), rope = Index(window, kRope), frisbee = Index(window, kFrisbee);
    struct Case {
        const char* name;
        int selected;
        int element;
        int cell;
        int kind;
    };
    const Case cases[] = {
        {"use an owned toy", -1, CPetToyGui::kUseZone, ball, CPetToyGui::kUse},
        {"buy", -1, CPetToyGui::kBuyZone, rope, CPetToyGui::kBuy},
        {"information", -1, CPetToyGui::kInfoZone, rope, CPetToyGui::kInfo},
        {"win the pond toy", -1, CPetToyGui::kWinZone, frisbee, CPetToyGui::kWin},
        {"nothing outside the list", -1, game::pet_list::kTitle, -1, CPetToyGui::kOutside},
        {"panel close", rope, CPetToyGui::kPanelCloseZone, -1, CPetToyGui::kPanelClose},
        {"panel buy", rope, CPetToyGui::kPanelActionZone, -1, CPetToyGui::kPanelBuy},
        {"panel use", ball, CPetToyGui::kPanelUseZone, -1, CPetToyGui::kPanelUse},
        {"panel win", frisbee, CPetToyGui::kPanelWinZone, -1, CPetToyGui::kPanelWin},
        {"panel, on no button", rope, 57, -1, CPetToyGui::kNone},
        {"outside the panel", rope, game::pet_list::kTitle, -1, CPetToyGui::kOutsidePanel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.selected >= 0) {
            const Point info = Centre(CPetToyGui::kInfoZone, CellY(window, c.selected));
            Tap(window, info, info);
            ASSERT_EQ(window.GetSelected(), c.selected);
        }
        const float dy = c.cell >= 0 ? CellY(window, c.cell) : window.GetPanelOffset();
        window.OnTouchPress(1, Centre(c.element, c.element == 55 ? 0.0f : dy));
        EXPECT_EQ(window.GetPressKind(), c.kind);
        window.OnTouchRelease(1, Point{1.0f, 1.0f});
        // Leaving the toy window by an outside press also tells the owner to forget the toy. The
        // calls are cleared after each row, so this entry comes from the current press.
        if (c.kind == CPetToyGui::kOutside) {
            EXPECT_EQ(m_owner.calls, (std::vector<std::string>{"forget toy"}));
        }
        window.ResetShowState();
        // Taps outside just when a panel is open; without one the tap would be another outside
        // press on the window.
        if (window.GetSelected() >= 0) Tap(window, Point{1.0f, 1.0f}, Point{1.0f, 1.0f});
        m_owner.calls.clear();
    }
    // A resting owned toy offers its skip.
    Rest(*window.GetItem(ball));
    // The ball now rests, so its skip zone counts, which is a different element from the use zone
    // pressed in the first row.
    window.OnTouchPress(1, Centre(CPetToyGui::kSkipZone, CellY(window, ball)));
    EXPECT_EQ(window.GetPressKind(), CPetToyGui::kSkip);
    window.OnTouchRelease(1, Point{1.0f, 1.0f});
    // The buy and skip presses above were released elsewhere, so both balances are as SetUp left
    // them.
    EXPECT_EQ(m_profile.GetMoney(CPlayer::MONEY_COINS), 1000) << "no release ended on its zone";
    EXPECT_EQ(m_profile.GetMoney(CPlayer::MONEY_RUBIES), 10);
}

TEST_F(PetWindowsTest, ACoinToyIsBoughtAtOnceOrThroughTheExchangeOfferWhileTheCoinsStillCoverIt) {
    CPetToyGui& window = Open<CPetToyGui>();
    const int rope = Index(window, kRope);
    auto& toy = static_cast<game::CPetToy&>(*window.GetItem(rope));
    const Point buy = Centre(CPetToyGui::kBuyZone, CellY(window, rope));
    // One expected event for both ways of buying: a purchase through the offer reports the same
    // values as a direct one.
    const std::vector<std::int64_t> paid{
        10, 0, kRopePrice, kRope, 7, CPetToyGui::kPurchaseLocation, 0, game::GetTrackingLevelValue()};
    struct Case {
        const char* name;
        int coins;       // at the press
        int coinsLater;  // when the offer's yes runs (-1: no offer)
        bool bought;
    };
    const Case cases[] = {
        {"enough", 1000, -1, true},
        {"short, the exchange covers it", 100, kRopePrice, true},
        {"short, then spent before the yes", 100, kRopePrice - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one toy and one profile, so ownership, events, the pending offer and the
        // coins are reset. The play gauge goes to 0 as well, since a full one refuses the purchase
        // and a rise from 0 shows that the toy was played with.
        toy.SetOwnedFlag(false);
        m_tracking.events.clear();
        m_owner.pay = nullptr;
        m_pet->SetStatValue(Stat::kPlay, 0);
        Settle();
        m_owner.calls.clear();
        m_profile.GetRecord().SetCoins(c.coins);
        const int saves = m_saves.saves;
        // What the player's saves hold of the toy: it is never saved paid
        // and not owned.
        AtSave owned([&toy] { return toy.GetOwnedFlag(); });
        CPlayer::Services services = m_profile.GetServices();
        services.host = &owned;
        m_profile.SetServices(services);
        Tap(window, buy, buy);
        if (c.coinsLater >= 0) {
            EXPECT_EQ(m_owner.calls, (std::vector<std::string>{"money 0 " + std::to_string(kRopePrice)}));
            ASSERT_TRUE(m_owner.pay);
            // Stands for what happens between the offer and the yes. The callback has to check the
            // coins again: 400 cover the rope exactly, while 399 leave the toy unbought and the
            // coins untouched.
            m_profile.GetRecord().SetCoins(c.coinsLater);
            m_owner.pay();
        }
        // The coins held when payment is tried, 1000, 400 or 399; a purchase takes 400 from them
        // and leaves 600 or 0.
        const int left = c.coinsLater >= 0 ? c.coinsLater : c.coins;
        EXPECT_EQ(m_profile.GetMoney(CPlayer::MONEY_COINS), c.bought ? left - kRopePrice : left);
        EXPECT_EQ(toy.GetOwnedFlag(), c.bought);
        EXPECT_EQ(EventCount(kPurchaseEvent), c.bought ? 1 : 0);
        if (c.bought) {
            EXPECT_EQ(m_tracking.events.front().second, paid);
            EXPECT_GE(m_saves.saves, saves + 1);
            // Exactly one save of the profile, with the toy already owned in it. If the coins were
            // paid and saved first, the list would hold false.
            EXPECT_EQ(owned.atSaves, std::vector<bool>{true}) << "saved paid before the toy was owned";
        }
        services.host = nullptr;
        m_profile.SetServices(services);
        EXPECT_EQ(m_pet->GetStatValue(Stat::kPlay) > 0, c.bought) << "played with at once";
    }
    // The change is relative to the regular price: (400 - 500) / 500 is -20% and (120 - 100) / 100
    // is 20%. For 1 against 3 it is -66.67, which loses its fraction instead of being rounded to
    // -67.
    EXPECT_EQ(game::pet_list::PriceChangeText(kRopePrice, 500), "-20%");
    EXPECT_EQ(game::pet_list::PriceChangeText(120, 100), "20%");
    EXPECT_EQ(game::pet_list::PriceChangeText(1, 3), "-66%") << "truncated toward zero";
}

TEST_F(PetWindowsTest, ARubyToyShortOfRubiesOnlyOffersThemAndAToysRestSkipPaysRubies) {
    m_keeper.level = 4;
    m_profile.GetRecord().SetLevel(4);
    CPetToyGui& window = Open<CPetToyGui>();
    const int frisbee = Index(window, kFrisbee);
    EXPECT_TRUE(window.GetItem(frisbee)->IsLockedAtLevel(m_pet->GetLevel()))
        << "a pond toy waits for level 5";
    m_keeper.level = 10;
    // Buying through the purchase path directly: the pond toy has its ruby price.
    m_profile.GetRecord().SetRubies(kFrisbeePrice - 1);
    window.Purchase(frisbee);
    EXPECT_EQ(m_owner.calls, (std::vector<std::string>{"money 1 " + std::to_string(kFrisbeePrice)}));
    EXPECT_FALSE(m_owner.pay) << "rubies come from the shop only";
    EXPECT_EQ(m_profile.GetMoney(CPlayer::MONEY_RUBIES), kFrisbeePrice - 1);
    // The ball's rest of 1 second costs 1 ruby; the ball is ready at once.
    m_profile.GetRecord().SetRubies(10);
    const int ball = Index(window, kBall);
    game::CPetItem& toy = *window.GetItem(ball);
    Rest(toy);
    // Leaves one second of the rest, for which the skip still costs a whole ruby: 10 become 9.
    SetNow(Now() + toy.GetCooldown() - 1);
    const Point skip = Centre(CPetToyGui::kSkipZone, CellY(window, ball));
    AtSave rested([&toy] { return !toy.IsCoolingDown(); });
    CPlayer::Services services = m_profile.GetServices();
    services.host = &rested;
    m_profile.SetServices(services);
    Tap(window, skip, skip);
    services.host = nullptr;
    m_profile.SetServices(services);
    // As with food, there must be one save, and the ball must already be free of its rest in it.
    EXPECT_EQ(rested.atSaves, std::vector<bool>{true}) << "saved paid with the toy still resting";
    EXPECT_EQ(m_profile.GetMoney(CPlayer::MONEY_RUBIES), 9);
    ASSERT_EQ(EventCount(kSkipEvent), 1);
    EXPECT_EQ(m_tracking.events.back().second,
              (std::vector<std::int64_t>{9, 1, CPetToyGui::kSkipCode, game::GetTrackingLevelValue()}));
    EXPECT_FALSE(toy.IsCoolingDown());
    EXPECT_EQ(toy.GetUseRatio(), 0.0f);
}

TEST_F(PetWindowsTest, TheWinButtonClosesTheWindowForThePondAndAFullPlayGaugeRefusesBuying) {
    CPetToyGui& window = Open<CPetToyGui>();
    const Point win = Centre(CPetToyGui::kWinZone, CellY(window, Index(window, kFrisbee)));
    Tap(window, win, win);
    // The order is checked too: the owner forgets the toy before it is sent to the pond with the
    // frisbee's id.
    EXPECT_EQ(m_owner.calls, (std::vector<std::string>{"forget toy", "pond " + std::to_string(kFrisbee)}));
    EXPECT_TRUE(window.IsCloseRequested());
    m_owner.calls.clear();
    // The first window has asked to close but stays in m_windows, so a second one can be opened
    // beside it. The calls were cleared before, which leaves just those of the new window.
    CPetToyGui& again = Open<CPetToyGui>();
    m_pet->SetStatValue(Stat::kPlay, m_pet->GetStatMax(Stat::kPlay));
    const Point buy = Centre(CPetToyGui::kBuyZone, CellY(again, Index(again, kRope)));
    // Released anywhere: the press on a buy button refuses.
    Tap(again, buy, Point{1.0f, 1.0f});
    // The gauge blinks and no money call follows, although 1000 coins would pay for the rope.
    EXPECT_EQ(m_owner.calls, (std::vector<std::string>{"blink play"}));
    EXPECT_EQ(m_profile.GetMoney(CPlayer::MONEY_COINS), 1000);
}

// Skipping is open at more steps than buying and using: 20, 28 and 33 allow the skip alone, 30 and
// 36 allow all three, and 25 none.
TEST_F(PetWindowsTest, DuringThePetTutorialBuyUseAndSkipActOnlyAtTheirSteps) {
    m_pet->SetTutorialPet(true);
    CPetToyGui& window = Open<CPetToyGui>();
    const int ball = Index(window, kBall), rope = Index(window, kRope);
    auto& ropeToy = static_cast<game::CPetToy&>(*window.GetItem(rope));
    struct Case {
        int step;
        bool buys, uses, skips;
    };
    const Case cases[] = {{25, false, false, false}, {20, false, false, true}, {28, false, false, true},
                          {30, true, true, true},    {33, false, false, true}, {36, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        m_keeper.step = c.step;
        // Money, ownership and the ball's uses are restored for each step, so a refusal comes from
        // the step and not from what an earlier round spent.
        m_profile.GetRecord().SetCoins(1000);
        m_profile.GetRecord().SetRubies(10);
        ropeToy.SetOwnedFlag(false);
        game::CPetItem& ballToy = *window.GetItem(ball);
        ballToy.SetUseCount(0);
        Settle();
        const Point buy = Centre(CPetToyGui::kBuyZone, CellY(window, rope));
        Tap(window, buy, buy);
        EXPECT_EQ(ropeToy.GetOwnedFlag(), c.buys);
        // A bought rope is played with at once, which keeps the pet busy and raises its gauge. The
        // pet must be idle and the gauge at 0 again before the ball is tried.
        Settle();
        m_pet->SetStatValue(Stat::kPlay, 0);
        const int plays = Scene().GetPlayCount();
        const Point use = Centre(CPetToyGui::kUseZone, CellY(window, ball));
        Tap(window, use, use);
        Step();
        // The count shows that something new was played and the name that it was the ball, so
        // neither the rope just bought nor a play from an earlier round can pass for it.
        EXPECT_EQ(Scene().GetPlayCount() > plays && Played() == "toy_ball", c.uses);
        Rest(ballToy);
        // A full play gauge must not decide the outcome of the skip, so it is emptied after the
        // ball may have been played with.
        m_pet->SetStatValue(Stat::kPlay, 0);
        const Point skip = Centre(CPetToyGui::kSkipZone, CellY(window, ball));
        Tap(window, skip, skip);
        EXPECT_EQ(!ballToy.IsCoolingDown(), c.skips);
    }
}

// The meter is drawn by changing the width of an element in the layout, and that layout belongs to
// the manager, not to the window. The loaded width must return when the window goes, or the next
// window on this layout would start from a narrowed meter.
TEST_F(PetWindowsTest, TheMeterNarrowsElement100WhileDrawingAndTheWindowGivesItsWidthBack) {
    CPetToyGui& window = Open<CPetToyGui>();
    const int loaded = window.GetMeterWidth();
    ASSERT_GT(loaded, 0);
    game::CPetItem& ball = *window.GetItem(Index(window, kBall));
    ASSERT_EQ(ball.GetMaxUses(), 3);
    // One use of three, stamped now so that no time has passed since it, fills a third of the
    // meter. The division is in whole numbers: a loaded width of 100 would give 33.
    ball.SetUseCount(1);
    ball.SetUseStamp(Now());
    window.RenderOverlay();
    EXPECT_EQ(Layout().GetWord(game::pet_list::kMeterClip, game::layout_word::kBoxWidth), loaded / 3);
    // TearDown removes this window again, so removing one that has already left the stack has to
    // be accepted.
    game::GUIStack::GetInstance()->RemoveGui(&window);
    EXPECT_EQ(Layout().GetWord(game::pet_list::kMeterClip, game::layout_word::kBoxWidth), loaded);
}

}  // namespace
