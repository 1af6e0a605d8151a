// The collection row and its item cells on the shipped layout 26 with the
// real profile: trades (counts, button, reward lines, money and experience,
// the reward item and its limit, the quest events, achievement and tracking
// event), purchases through a cell (owned count, owned look, the limit, a
// shortfall, the tracking event), the drag handed to the list, and a
// collection of three items.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/gen/CAchievementEntity.h"
#include "datarecords/entities/gen/CCollectionCategoryTemplateEntity.h"
#include "datarecords/entities/gen/CCollectionItemTemplateEntity.h"
#include "datarecords/entities/gen/CInventoryItemEntity.h"
#include "datarecords/entities/gen/CSpellInventoryItemTemplateEntity.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/CollectionElement.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/ItemInfoBubbleGui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/TradePopupGui.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "game/player/ProfileAnswers.h"

namespace {

using game::CCollectionElement;
using game::CCollectionItemCell;
using Point = kesto::core::TVector2D<float>;
using RowLog = std::vector<std::string>;

// Collections: experience and coins (five items), coins only (three items),
// a spell potion, another item.
constexpr int kRowCharms = 4101, kRowShells = 4102, kRowGnomes = 4001, kRowOrchard = 684;
constexpr int kRowPotion = 4501, kRowEmerald = 4512, kRowTradeAchievement = 1003;
// All four collections get this price in rubies per item, so a purchase from a purse of 10 leaves
// 7.
constexpr int kRowPrice = 3;

// Writes a call as one line that tests can compare as text: what "quest", id 19 and values {4001,
// 1} become "quest 19 4001 1".
std::string TradeLine(const std::string& what, int id, const std::vector<std::int64_t>& values) {
    std::string line = what + " " + std::to_string(id);
    for (std::int64_t v : values) line += " " + std::to_string(v);
    return line;
}

// The popups' tracking and the quest events, in one log; the profile's
// tracking in the same log.
struct TradeRecorder : game::IPopupServices, game::IQuestEvents, game::ITrackingServices {
    bool OpenShop(int, int, int, int) override { return true; }
    // Uses the same "event" prefix as SendEvent below, so the log keeps the order of both sources
    // but does not tell which interface an event came through.
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        log.push_back(TradeLine("event", id, values));
    }
    // The kind follows the word "quest", then the object id, then the value, which is the order
    // the expected lines are written in.
    void NotifyEvent(int kind, int objectId, int value) override {
        log.push_back(TradeLine("quest", kind, {objectId, value}));
    }
    void SetupEventParameters(const std::string&, const std::string&) override {}
    void SendEvent(int id, const std::vector<std::int64_t>& values) override {
        log.push_back(TradeLine("event", id, values));
    }
    void Update() override {}
    void OnApplicationPause() override {}
    // Grows over the whole test. Tests that compare it clear it after building the row and just
    // before the action, so setup calls do not count.
    RowLog log;
};

// Plays the list around the row and records what reaches it, so a test can see both that a gesture
// was handed over and in which order its parts arrived.
struct RowList : game::TouchReceiver {
    RowList() : TouchReceiver(false) {}
    // Returning itself means the press is taken.
    game::TouchReceiver* OnTouchPress(int, Point) override {
        log.push_back("press");
        return this;
    }
    void OnTouchDrag(int, Point) override { log.push_back("drag"); }
    void OnTouchRelease(int, Point) override { log.push_back("release"); }
    RowLog log;
};

// Holds a fresh player, session and set of templates per test. A test sets counts and purse on
// m_player, builds a row with Row(), acts on it, then reads the player, the row, the window stack
// and the recorder.
class CollectionRowTest : public guitest::WindowTest {
protected:
    CollectionRowTest() {
        // Keys and texts alternate, split by #$#. The line break ending a text does not belong to
        // what is shown: the title check expects "Lucky Charms" alone. Set in the constructor so
        // that it is in place before SetUp runs.
        m_texts =
            "STR_CHARMS#$#Lucky Charms\n#$#STR_UI_TRADE#$#Trade\n#$#STR_POP_TOOMANY_ITEMS#$#Too many\n#$#"
            "STR_POP_LIMIT_COLLECTIONS#$#At most 99\n#$#STR_POP_COLLECTION_TRADE#$#Traded\n";
    }
    void SetUp() override {
        WindowTest::SetUp();
        AddLayoutsUpTo(
            game::CItemInfoBubbleGui::kLayout,
            {26, game::CPopupGui::kLayout, game::CTradePopupGui::kLayout, game::CItemInfoBubbleGui::kLayout});
        // These calls must come before the template inserts below, because AddCollection is what
        // creates CTemplateManager. Reward fields not named here stay 0, which means no reward of
        // that sort.
        AddCollection(kRowCharms, 5, {.experience = 20, .coins = 100});
        AddCollection(kRowShells, 3, {.coins = 40});
        AddCollection(kRowGnomes, 2, {.item = kRowPotion});
        AddCollection(kRowOrchard, 2, {.item = kRowEmerald});
        auto potion = std::make_shared<CSpellInventoryItemTemplateEntity>();
        potion->SetId(kRowPotion);
        // A value that occurs nowhere else in the setup, so it can be recognised in the tracking
        // line that the trade test expects.
        potion->SetTrackingItemId(77);
        potion->SetTrackingItemType(3);
        CTemplateManager::GetInstance()->Insert(kRowPotion, potion);
        // A plain template where the potion is a spell template. The limit test expects 999 as the
        // most that can be held of this one and 99 of the potion.
        auto emerald = std::make_shared<CTemplateEntity>();
        emerald->SetId(kRowEmerald);
        CTemplateManager::GetInstance()->Insert(kRowEmerald, emerald);
        auto achievement = std::make_shared<CAchievementEntity>();
        achievement->SetId(kRowTradeAchievement);
        achievement->SetKind(990);
        // The first tier lies at 5, so the single trade in the achievement test moves the progress
        // to 1 without reaching a tier.
        achievement->m_tierThresholds = {5, 25, 100};
        CAchievementEntityManager::CreateInstance()->Insert(kRowTradeAchievement, achievement);
        // Levels 1 to 3, far apart: a trade's experience counts without a level-up.
        for (int level = 1; level <= 3; ++level) {
            auto row = std::make_shared<CLevelUpInfoEntity>();
            row->SetId(level);
            row->SetLevel(static_cast<std::int16_t>(level));
            // Gives 0, 10000 and 20000, against the 20 experience that a charms trade adds.
            row->SetXpRequired((level - 1) * 10000);
            CLevelUpEntityManager::CreateInstance()->Insert(level, row);
        }

        m_player = std::make_unique<CPlayer>();
        // The player reports to the same recorder as the session does, which is why profile events
        // and trade events can be compared in one sequence.
        m_player->SetServices({.tracking = &m_recorder, .session = &m_session});
        m_game->UseSession(m_session);
    }
    // Windows go first, then the player, then the managers holding the records, and the base class
    // last. The managers are shared instances that outlive a fixture, so they must be destroyed
    // here: AddCollection creates one only when none exists and would otherwise add to the records
    // of the previous test.
    void TearDown() override {
        CloseBubble();
        game::GUIStack::ResetForTests();
        m_player.reset();
        CAchievementEntityManager::DestroyInstance();
        CLevelUpEntityManager::DestroyInstance();
        CCollectionCategoryTemplateManager::DestroyInstance();
        CCollectibleItemTemplateManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        WindowTest::TearDown();
    }

    // The stack deletes the open bubble once it is closed.
    static void CloseBubble() {
        // With no bubble open GetCurrent gives null and nothing happens, so this can be called
        // before a first bubble as well as after one.
        if (game::CItemInfoBubbleGui* shown = game::CItemInfoBubbleGui::GetCurrent()) shown->Close();
    }
    // Zero in a field means that the collection does not give that reward.
    struct Reward {
        int experience = 0;
        int coins = 0;
        int item = 0;
    };
    void AddCollection(int id, int items, const Reward& reward) {
        auto collection = std::make_shared<CCollectionCategoryTemplateEntity>();
        collection->SetId(id);
        // The charms alone get a name, the one the trade popup's title is checked against.
        collection->SetTextId(id == kRowCharms ? "STR_CHARMS" : "");
        collection->SetExperienceReward(reward.experience);
        collection->SetCoinReward(reward.coins);
        collection->SetRewardItemId(reward.item);
        // An item reward is a single piece, so a trade with 98 potions held ends at 99.
        collection->SetRewardItemCount(reward.item != 0 ? 1 : 0);
        collection->SetItemPrice(kRowPrice);
        // Differs from the collection's own id so that a tracking event carrying the wrong one is
        // noticed: the gnomes, 4001, must be reported as 4002.
        collection->SetTrackingItemId(id + 1);
        // SetUp calls this method four times. Creating the manager just once keeps the collections
        // that earlier calls inserted.
        if (CCollectionCategoryTemplateManager::GetInstance() == nullptr)
            CCollectionCategoryTemplateManager::CreateInstance();
        CCollectionCategoryTemplateManager::GetInstance()->Insert(id, collection);
        if (CCollectibleItemTemplateManager::GetInstance() == nullptr)
            CCollectibleItemTemplateManager::CreateInstance();
        if (CTemplateManager::GetInstance() == nullptr) CTemplateManager::CreateInstance();
        for (int k = 0; k < items; ++k) {
            auto item = std::make_shared<CCollectionItemTemplateEntity>();
            item->SetId(ItemOf(id, k));
            item->SetCollectionId(id);
            // Again set apart from the item id: the fifth charm, 41014, is tracked as 42014.
            item->SetTrackingItemId(ItemOf(id, k) + 1000);
            CCollectibleItemTemplateManager::GetInstance()->Insert(item->GetId(), item);
        }
    }
    // Collection 4101 has items 41010 to 41014 and collection 4102 starts at 41020. The ids stay
    // distinct as long as a collection has at most ten items.
    static int ItemOf(int collection, int k) { return collection * 10 + k; }
    std::shared_ptr<const CCollectionCategoryTemplateEntity> Collection(int id) {
        return CCollectionCategoryTemplateManager::GetInstance()->GetItemById(id);
    }
    // Sets the first kinds of a collection and leaves the others as they were, so Own(kRowCharms,
    // 4, 1) on a new player leaves the fifth missing. It writes to the player and not to a row, so
    // call it before Row().
    void Own(int collection, int items, int count) {
        for (int k = 0; k < items; ++k) m_player->SetCollectionItemCount(ItemOf(collection, k), count);
    }
    // Builds a row whose callbacks write into the fixture: a rewarded item goes to m_rewarded, a
    // shortfall to the recorder as "short kind amount", with the continuation it is given dropped.
    // The callbacks hold this, so the row must not outlive the fixture; the tests keep it in a
    // local variable.
    std::unique_ptr<CCollectionElement> Row(int id, game::TouchReceiver* list = nullptr) {
        auto row = std::make_unique<CCollectionElement>(
            m_session, Layout(26), Collection(id),
            [this](int item) { m_rewarded.push_back(std::to_string(item)); }, list,
            [this](int kind, int amount, std::function<void()>) {
                m_recorder.log.push_back(TradeLine("short", kind, {amount}));
            });
        // Drawn at 0, 0, the same origin that Centre measures from, so touch points and drawn
        // elements agree.
        row->Render(0.0f, 0.0f, 0, false);
        return row;
    }
    // The rectangle comes as left, top, width and height. dx moves it sideways to reach a later
    // cell: four times the pitch gives the fifth. A missing element is reported with EXPECT, since
    // ASSERT cannot be used in a function that returns a value.
    Point Centre(int element, float dx = 0.0f) {
        float r[4] = {};
        EXPECT_TRUE(Layout(26).GetElementRect(element, dx, 0.0f, r));
        return {r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f};
    }
    // The release goes to whichever receiver took the press, which need not be the one passed in.
    // A press that nobody takes fails here, but the ASSERT leaves only this helper and the calling
    // test runs on.
    void Tap(game::TouchReceiver& receiver, Point at) {
        game::TouchReceiver* taken = receiver.OnTouchPress(1, at);
        ASSERT_NE(taken, nullptr);
        taken->OnTouchRelease(1, at);
    }
    // Null when no such popup is on the stack. The trade popup has its own layout and is not found
    // by this.
    const game::CPopupGui* Popup() {
        return dynamic_cast<const game::CPopupGui*>(
            game::GUIStack::GetInstance()->FindGuiByLayout(game::CPopupGui::kLayout));
    }

    // Declared before m_session because members are built in this order and the session is given
    // the recorder.
    TradeRecorder m_recorder;
    game::Session m_session{
        .popupServices = m_recorder, .purse = game::ProfilePurse(), .questEvents = m_recorder};
    std::unique_ptr<CPlayer> m_player;
    // Item ids as text, in the order the reward callback received them.
    RowLog m_rewarded;
};

// One copy and two copies are the two sides of the rule: after the trade the button may stay
// active only if a full set remains.
TEST_F(CollectionRowTest, ATradeTakesOneOfEachAndKeepsTheButtonActiveOnlyForSecondCopies) {
    for (int owned : {1, 2}) {
        SCOPED_TRACE(owned);
        // Removes the popup of the previous pass, so the one found further down comes from this
        // trade.
        game::GUIStack::ResetForTests();
        Own(kRowCharms, 5, owned);
        m_player->GetRecord().SetCoins(10);
        // Kept as a starting value because the player lives through both passes and its experience
        // adds up.
        const int xp = m_player->GetXp();
        const std::unique_ptr<CCollectionElement> row = Row(kRowCharms);
        ASSERT_EQ(row->GetItemCount(), 5);
        EXPECT_EQ(row->GetOwned(), 5);
        EXPECT_EQ(row->GetButtonState(), CCollectionElement::kActive);
        EXPECT_EQ(row->GetSpriteSlot(1), CCollectionElement::kTrade);
        Tap(*row, Centre(CCollectionElement::kTradeTouch));
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(m_player->GetCollectionItemCount(ItemOf(kRowCharms, k)), owned - 1);
            EXPECT_EQ(row->GetCell(k).GetCount(), owned - 1);
        }
        // GetOwned counts kinds and not copies. Two of each leave one of each, still 5 kinds; one
        // of each leaves none.
        EXPECT_EQ(row->GetOwned(), owned == 2 ? 5 : 0);
        EXPECT_EQ(row->GetButtonState(),
                  owned == 2 ? CCollectionElement::kActive : CCollectionElement::kDisabled);
        EXPECT_EQ(row->GetSpriteSlot(1),
                  owned == 2 ? CCollectionElement::kTrade : CCollectionElement::kTradeDisabled);
        // Money 0 is the coins: the 10 set above plus the reward of 100.
        EXPECT_EQ(m_player->GetMoney(0), 110);
        EXPECT_EQ(m_player->GetXp(), xp + 20);
        const auto* popup = dynamic_cast<const game::CTradePopupGui*>(
            game::GUIStack::GetInstance()->FindGuiByLayout(game::CTradePopupGui::kLayout));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetTitle(), "Lucky Charms");
        EXPECT_EQ(popup->GetMessage(), "Traded");
    }
    // One kind missing: a press on the disabled button is not taken.
    m_player->SetCollectionItemCount(ItemOf(kRowCharms, 4), 0);
    // The pass with two copies left one of each, so four kinds remain after the fifth is set to 0.
    // A new row is built from these counts.
    const std::unique_ptr<CCollectionElement> row = Row(kRowCharms);
    EXPECT_EQ(row->GetButtonState(), CCollectionElement::kDisabled);
    EXPECT_EQ(row->OnTouchPress(1, Centre(CCollectionElement::kTradeTouch)), nullptr);
    // The count of 1 left over from the loop is untouched, so the press took nothing.
    EXPECT_EQ(m_player->GetCollectionItemCount(ItemOf(kRowCharms, 0)), 1);
}

// The lines fill from the top: without experience the coins move up into the first line. In the
// table -1 marks a slot that shows nothing, and an item reward uses neither line.
TEST_F(CollectionRowTest, TheRewardLinesShowExperienceThenCoins) {
    const struct {
        int collection;
        int firstFrame, secondFrame;
        const char* first;
        const char* second;
    } cases[] = {
        {kRowCharms, CCollectionElement::kExperienceFrame, CCollectionElement::kCoinFrame, "+20", "+100"},
        {kRowShells, CCollectionElement::kCoinFrame, -1, "+40", ""},
        {kRowGnomes, -1, -1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.collection);
        const std::unique_ptr<CCollectionElement> row = Row(c.collection);
        EXPECT_EQ(row->GetSpriteSlot(3), c.firstFrame);
        EXPECT_EQ(row->GetSpriteSlot(4), c.secondFrame);
        EXPECT_EQ(row->GetTextSlot(2), c.firstFrame != -1 ? CCollectionElement::kFirstLine : -1);
        EXPECT_EQ(row->GetTextSlot(3), c.secondFrame != -1 ? CCollectionElement::kSecondLine : -1);
        EXPECT_EQ(row->GetText(2), c.first);
        EXPECT_EQ(row->GetText(3), c.second);
        EXPECT_EQ(row->HasItemReward(), c.collection == kRowGnomes);
    }
}

// Tests both sides of the limit: 98 potions become 99 and 99 are refused, likewise 998 and 999
// emeralds. A refused trade must leave the collection items, money and experience alone and not
// call the reward callback.
TEST_F(CollectionRowTest, AnItemRewardStopsAtItsLimitAndChangesNothingThen) {
    const struct {
        int collection;
        int item;
        int limit;
    } cases[] = {{kRowGnomes, kRowPotion, 99}, {kRowOrchard, kRowEmerald, 999}};
    for (const auto& c : cases) {
        for (int held : {c.limit - 1, c.limit}) {
            SCOPED_TRACE(std::to_string(c.item) + " held " + std::to_string(held));
            game::GUIStack::ResetForTests();
            m_rewarded.clear();
            // The player is kept over the four passes, so the pieces from the pass before must go
            // or they would add to the held count.
            m_player->GetInventory().clear();
            m_player->AddInventoryItem(c.item, held);
            m_player->GetRecord().SetCoins(50);
            m_player->GetRecord().SetRubies(5);
            const int xp = m_player->GetXp();
            // Needed in each pass, since an accepted trade uses up the items.
            Own(c.collection, 2, 1);
            const std::unique_ptr<CCollectionElement> row = Row(c.collection);
            row->Trade();
            const bool refused = held >= c.limit;
            EXPECT_EQ(m_player->GetInventoryItemCount(c.item), refused ? held : held + 1);
            EXPECT_EQ(m_player->GetCollectionItemCount(ItemOf(c.collection, 0)), refused ? 1 : 0);
            EXPECT_EQ(row->GetOwned(), refused ? 2 : 0);
            EXPECT_EQ(m_player->GetMoney(0), 50);
            EXPECT_EQ(m_player->GetMoney(1), 5);
            EXPECT_EQ(m_player->GetXp(), xp);
            EXPECT_EQ(m_rewarded, refused ? RowLog{} : RowLog{std::to_string(c.item)});
            // No popup counts as an empty text, which is what an accepted item trade must leave.
            const game::CPopupGui* popup = Popup();
            EXPECT_EQ(popup != nullptr ? popup->GetText() : "", refused ? "Too many" : "");
        }
    }
}

TEST_F(CollectionRowTest, ATradeReportsItsQuestEventsAchievementAndTracking) {
    Own(kRowGnomes, 2, 1);
    m_player->GetRecord().SetCoins(7);
    const std::unique_ptr<CCollectionElement> row = Row(kRowGnomes);
    m_recorder.log.clear();
    row->Trade();
    // Read from the same source as the event's last value, so the expected line does not depend on
    // a fixed level.
    const std::string level = std::to_string(::GetTrackingLevelValue());
    // Compares the whole log, so an extra event or a changed order fails too. For the gnomes it
    // reads "quest 19 4001 1", "quest 18 -1 1", then the tracking event with 4002 for the
    // collection and 77 for the potion.
    EXPECT_EQ(m_recorder.log,
              (RowLog{"quest 19 " + std::to_string(kRowGnomes) + " 1", "quest 18 -1 1",
                      "event 13065 0 " + std::to_string(kRowGnomes + 1) + " 3 77 0 " + level}));
    EXPECT_EQ(m_player->GetAchievementProgress(kRowTradeAchievement), 1);
}

TEST_F(CollectionRowTest, AZeroRewardIsNoCreditAndReportsNoEmptyPurse) {
    // Coins only: the rubies and experience of 0 are not credited, so an
    // empty ruby purse is not reported emptied again.
    Own(kRowShells, 3, 1);
    m_player->GetRecord().SetRubies(0);
    const std::unique_ptr<CCollectionElement> row = Row(kRowShells);
    m_recorder.log.clear();
    row->Trade();
    // rfind with position 0 matches only at the start of the line, so this asks whether a line
    // begins with that event. Other lines are allowed.
    for (const std::string& line : m_recorder.log)
        EXPECT_EQ(line.rfind("event 36182", 0), std::string::npos) << line;
    EXPECT_EQ(m_player->GetMoney(1), 0);
}

// The reward item must answer whether or not the set is complete. Both cases are run because a
// press shows the button as held, and the release has to bring back the earlier state, disabled
// with nothing owned and active with one of each.
TEST_F(CollectionRowTest, TheRewardItemOpensItsBubbleAndLeavesTheButtonAsItWas) {
    for (int owned : {0, 1}) {
        SCOPED_TRACE(owned);
        // Closes the bubble of the previous pass, so the one checked at the end was opened by this
        // release.
        CloseBubble();
        game::GUIStack::ResetForTests();
        Own(kRowGnomes, 2, owned);
        const std::unique_ptr<CCollectionElement> row = Row(kRowGnomes);
        const int state = owned == 1 ? CCollectionElement::kActive : CCollectionElement::kDisabled;
        const Point item = Centre(CCollectionElement::kRewardTouch);
        ASSERT_EQ(row->HitTest(item), 1);
        // The row itself takes this press even with the trade disabled, unlike a press on the
        // disabled trade button.
        ASSERT_EQ(row->OnTouchPress(1, item), row.get());
        EXPECT_EQ(row->GetButtonState(), CCollectionElement::kHeld);
        EXPECT_EQ(row->GetSpriteSlot(2), CCollectionElement::kRewardFrameHeld);
        row->OnTouchRelease(1, item);
        EXPECT_EQ(row->GetButtonState(), state);
        EXPECT_EQ(row->GetSpriteSlot(2), CCollectionElement::kRewardFrame);
        EXPECT_NE(game::CItemInfoBubbleGui::GetCurrent(), nullptr);
        EXPECT_EQ(m_player->GetCollectionItemCount(ItemOf(kRowGnomes, 0)), owned) << "no trade";
    }
}

// The pitch is the larger of 690 / 6 = 115 and the card's width. Cards of 115 and 116 sit on
// either side of the change.
TEST_F(CollectionRowTest, ItsCardsStandSixToTheRowWidthOrACardsWidthApartWhenWider) {
    // The shipped row is 690 wide: 115 a card. A layout's wider cards keep their own width.
    const struct {
        int cardWidth;
        float pitch;
    } cases[] = {{84, 115.0f}, {115, 115.0f}, {116, 116.0f}, {122, 122.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cardWidth);
        // Changed before the row is built. The next pass overwrites the word again.
        Layout(26).SetWord(CCollectionItemCell::kTouch, game::layout_word::kBoxWidth, c.cardWidth);
        const std::unique_ptr<CCollectionElement> row = Row(kRowCharms);
        EXPECT_EQ(row->GetCellPitch(), c.pitch);
    }
}

TEST_F(CollectionRowTest, ACellBuysOneForRubiesUpToTheLimit) {
    Own(kRowCharms, 4, 1);  // the fifth missing
    m_player->GetRecord().SetRubies(10);
    const std::unique_ptr<CCollectionElement> row = Row(kRowCharms);
    CCollectionItemCell& fifth = row->GetCell(4);
    EXPECT_EQ(row->GetOwned(), 4);
    EXPECT_EQ(fifth.GetOwnedElement(), CCollectionItemCell::kNotOwned);
    // The cells share one layout element, so the fifth is reached by shifting the first by four
    // pitches.
    const Point cell = Centre(CCollectionItemCell::kTouch, 4 * row->GetCellPitch());
    m_recorder.log.clear();
    Tap(*row, cell);
    EXPECT_EQ(fifth.GetCount(), 1);
    EXPECT_EQ(fifth.GetCountText(), "1");
    EXPECT_EQ(fifth.GetOwnedElement(), CCollectionItemCell::kOwned);
    EXPECT_EQ(row->GetOwned(), 5);
    EXPECT_EQ(row->GetButtonState(), CCollectionElement::kActive);
    EXPECT_EQ(m_player->GetMoney(1), 10 - kRowPrice);
    // The event carries the rubies left after the payment, so the values begin with 7 and 42014;
    // the price of 3 and the tracking level come last.
    EXPECT_EQ(
        m_recorder.log,
        (RowLog{TradeLine("event", CCollectionItemCell::kBuyEvent,
                          {10 - kRowPrice, ItemOf(kRowCharms, 4) + 1000, CCollectionItemCell::kBuyEventCode,
                           kRowPrice, game::GetTrackingLevelValue()})}));

    // A second of the kind: no new kind owned.
    Tap(*row, cell);
    EXPECT_EQ(m_player->GetCollectionItemCount(ItemOf(kRowCharms, 4)), 2);
    EXPECT_EQ(row->GetOwned(), 5);

    // At 99: the limit popup, no charge.
    m_player->SetCollectionItemCount(ItemOf(kRowCharms, 4), 99);
    // Two purchases have left 10 - 3 - 3 = 4 rubies, enough for a third, so the refusal below
    // comes from the limit and not from the purse.
    const int rubies = m_player->GetMoney(1);
    fifth.Buy();
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Popup()->GetText(), "At most 99");
    EXPECT_EQ(m_player->GetCollectionItemCount(ItemOf(kRowCharms, 4)), 99);
    EXPECT_EQ(m_player->GetMoney(1), rubies);

    // Short of rubies: the money callback with the price, nothing bought.
    m_player->GetRecord().SetRubies(kRowPrice - 1);
    m_recorder.log.clear();
    // Uses the first cell, which holds one copy. The fifth stands at its limit and so could not
    // show the shortfall.
    row->GetCell(0).Buy();
    // Kind 1 is the rubies, as in GetMoney(1). The amount is the full price of 3, although only
    // one ruby is missing.
    EXPECT_EQ(m_recorder.log, RowLog{TradeLine("short", 1, {kRowPrice})});
    EXPECT_EQ(m_player->GetCollectionItemCount(ItemOf(kRowCharms, 0)), 1);
    EXPECT_EQ(m_player->GetMoney(1), kRowPrice - 1);
}

// Runs the same gesture from the trade button and from the first cell. Everything a tap would
// trigger is ready, a full set and enough rubies, so unchanged counts and money show that the drag
// cancelled the tap.
TEST_F(CollectionRowTest, ADragOfEightPixelsScrollsTheListAndNeitherTradesNorBuys) {
    Own(kRowCharms, 5, 1);
    m_player->GetRecord().SetRubies(10);
    RowList list;
    const std::unique_ptr<CCollectionElement> row = Row(kRowCharms, &list);
    for (int element : {CCollectionElement::kTradeTouch, CCollectionItemCell::kTouch}) {
        SCOPED_TRACE(element);
        list.log.clear();
        const Point at = Centre(element);
        game::TouchReceiver* taken = row->OnTouchPress(1, at);
        ASSERT_NE(taken, nullptr);
        // Distance is measured from the press: 7 pixels still belong to a tap and the list hears
        // nothing.
        taken->OnTouchDrag(1, {at.x + 7.0f, at.y});
        EXPECT_TRUE(list.log.empty()) << "7 pixels";
        // At 8 pixels the list gets a press, to start its own gesture, and then the drag.
        taken->OnTouchDrag(1, {at.x + 8.0f, at.y});
        // Back at the starting point the list still receives the drag: once handed over, the
        // gesture does not return to the button.
        taken->OnTouchDrag(1, {at.x, at.y});
        // Released where a tap would have traded or bought. The release reaches the list instead.
        taken->OnTouchRelease(1, at);
        EXPECT_EQ(list.log, (RowLog{"press", "drag", "drag", "release"}));
        EXPECT_EQ(m_player->GetCollectionItemCount(ItemOf(kRowCharms, 0)), 1);
        EXPECT_EQ(m_player->GetMoney(1), 10);
        // Button and cell must also look released again, or they would stay drawn as pressed after
        // the list took over.
        EXPECT_EQ(row->GetButtonState(), CCollectionElement::kActive);
        EXPECT_EQ(row->GetSpriteSlot(1), CCollectionElement::kTrade);
        EXPECT_EQ(row->GetCell(0).GetButtonElement(), CCollectionItemCell::kButton);
    }
}

// Completeness is measured against the collection's own number of items: with three kinds, two are
// too few and the third makes the trade possible.
TEST_F(CollectionRowTest, ACollectionOfThreeTradesOnceTheThreeAreOwned) {
    Own(kRowShells, 2, 1);
    const std::unique_ptr<CCollectionElement> row = Row(kRowShells);
    EXPECT_EQ(row->GetItemCount(), 3);
    EXPECT_EQ(row->GetButtonState(), CCollectionElement::kDisabled);
    m_player->SetCollectionItemCount(ItemOf(kRowShells, 2), 1);
    // A second row is built because the count was set directly on the player after the first row
    // was made.
    const std::unique_ptr<CCollectionElement> complete = Row(kRowShells);
    EXPECT_EQ(complete->GetButtonState(), CCollectionElement::kActive);
    m_player->GetRecord().SetCoins(0);
    Tap(*complete, Centre(CCollectionElement::kTradeTouch));
    EXPECT_EQ(m_player->GetMoney(0), 40);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m_player->GetCollectionItemCount(ItemOf(kRowShells, k)), 0);
}

}  // namespace
