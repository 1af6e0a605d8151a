// The collection progress panel (its slots, target point, slide and
// closing, the large-screen start) and the reward icons that jump over a
// window (splitting, the sound, taps at the frame's edge, collecting all).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/gen/CCollectionItemEntity.h"
#include "datarecords/entities/gen/CInventoryItemsTemplateEntity.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/CollectionProgressGui.h"
#include "game/gui/FlyingIconOverGuiManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace {

using game::CCollectionProgressGui;
using game::CFlyingIconOverGuiManager;
using Vec = kesto::core::Vector2f;

// Just the large-screen flag matters here. It can be switched in the middle of a test, and panels
// built afterwards see the new value through the session.
struct LargeScreenHost : game::IMapHost {
    void SaveGame() override {}
    void ShowTutorialForCurrentLevel() override {}
    void TrackEvent(int, int, int) override {}
    bool IsLargeScreen() const override { return large; }
    bool large = false;
};

// Layout 3 from the shipped description; collection 1 holds items 11 to
// 15, collection 2 items 21 and 22; the player owns three of item 13.
class CollectionPanelTest : public guitest::WindowTest {
protected:
    // Set in the constructor, which gtest runs before SetUp(), so the text is in place when the
    // base fixture sets up. Collection 2 gets no title text.
    CollectionPanelTest() { m_texts = "STR_COLLECTION_1#$#Gnomes\n"; }
    void SetUp() override {
        WindowTest::SetUp();
        AddLayoutsUpTo(CCollectionProgressGui::kLayout, {CCollectionProgressGui::kLayout});
        m_player = std::make_unique<CPlayer>();
        // The template managers are singletons that outlive a fixture object, so they are created
        // here and destroyed in TearDown(); otherwise one test's items would still be there in the
        // next.
        auto* items = CCollectibleItemTemplateManager::CreateInstance();
        // Item 31 belongs to collection 9, for which no category is added below. It serves as the
        // item without a collection.
        for (auto [id, collection] : std::vector<std::pair<int, int>>{
                 {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {21, 2}, {22, 2}, {31, 9}}) {
            auto item = std::make_shared<CCollectionItemTemplateEntity>();
            item->SetId(id);
            item->SetCollectionId(collection);
            items->Insert(id, item);
        }
        auto* collections = CCollectionCategoryTemplateManager::CreateInstance();
        for (int id : {1, 2}) {
            auto collection = std::make_shared<CCollectionCategoryTemplateEntity>();
            collection->SetId(id);
            collection->SetTextId("STR_COLLECTION_" + std::to_string(id));
            collections->Insert(id, collection);
        }
        m_player->SetCollectionItemCount(13, 3);
    }
    void TearDown() override {
        CCollectibleItemTemplateManager::DestroyInstance();
        CCollectionCategoryTemplateManager::DestroyInstance();
        m_player.reset();
        WindowTest::TearDown();
    }
    // Looks the item up in the singleton, so it works only between SetUp() and TearDown().
    static std::shared_ptr<const CCollectionItemTemplateEntity> Item(int id) {
        return CCollectibleItemTemplateManager::GetInstance()->GetItemById(id);
    }
    game::GUILayout& PanelLayout() { return Layout(CCollectionProgressGui::kLayout); }
    // The width of element 22 in layout units. Callers multiply it by the layout's scale to get
    // screen pixels.
    float SlideWidth() { return static_cast<float>(PanelLayout().GetWord(22, game::layout_word::kBoxWidth)); }

    // Declared before m_session, which is initialised from it; members are built in order of
    // declaration.
    LargeScreenHost m_host;
    game::Session m_session{.mapHost = m_host};
    std::unique_ptr<CPlayer> m_player;
};

TEST_F(CollectionPanelTest, TheThirdItemsSlotIsTheTargetOnceSlidIn) {
    SetScreen(960.0f, 640.0f, 1.0f);
    // A named variable and not a temporary, because the panel may change the start it is given.
    Vec start(960.0f, 100.0f);
    CCollectionProgressGui panel(m_session, Item(13), start, CCollectionProgressGui::kDisplayMs);
    EXPECT_EQ(panel.GetTitle(), "Gnomes");
    ASSERT_EQ(panel.GetSlotCount(), 5);
    // Slots follow the order of the item ids, so item 13 is slot 2 and shows the three the player
    // owns; slot 0 is item 11, which the player lacks.
    EXPECT_EQ(panel.GetCountText(2), "3");
    EXPECT_EQ(panel.GetCountText(0), "0");
    game::GUILayout& layout = PanelLayout();
    namespace w = game::layout_word;
    // Each slot has its looks three elements apart: the missing look at 1 + 3 x slot and the owned
    // look at 3 + 3 x slot. For slot 2 these are elements 7 and 9, and just one of the two is
    // visible.
    EXPECT_EQ(layout.GetWord(3 + 3 * 2, w::kSpriteVisible), 1) << "the owned look of slot 2";
    EXPECT_EQ(layout.GetWord(1 + 3 * 2, w::kSpriteVisible), 0);
    EXPECT_EQ(layout.GetWord(1 + 3 * 0, w::kSpriteVisible), 1) << "the missing look of slot 0";
    EXPECT_EQ(layout.GetWord(3 + 3 * 0, w::kSpriteVisible), 0);
    // The centre of element 19, where it is once the panel slid in.
    ASSERT_NE(panel.GetTargetPoint(), nullptr);
    const float scale = layout.GetScale();
    const float x = static_cast<float>(layout.GetWord(19, game::kLayoutWordX));
    const float y = static_cast<float>(layout.GetWord(19, game::kLayoutWordY));
    const float width = static_cast<float>(layout.GetWord(19, w::kBoxWidth));
    const float height = static_cast<float>(layout.GetWord(19, w::kBoxHeight));
    const Vec anchor = game::LayoutScreen::Current().GetAnchor(layout.GetElementAnchor(19));
    // The panel has not moved yet, but the target is already given for its final place: the
    // element's centre, scaled and anchored, less the whole slide. An icon sent there early
    // therefore meets the slot when the panel has arrived.
    EXPECT_FLOAT_EQ(panel.GetTargetPoint()->x,
                    scale * (layout.GetOffsetX() + x + width / 2.0f) + anchor.x - SlideWidth() * scale);
    EXPECT_FLOAT_EQ(panel.GetTargetPoint()->y, scale * (layout.GetOffsetY() + y + height / 2.0f) + anchor.y);
    EXPECT_LT(panel.GetTargetPoint()->x, start.x) << "left of the start by the slide";
}

// A missing item's icon is drawn dimmed and greyed, an owned one in its
// own colours (the player owns only item 13, slot 2).
TEST_F(CollectionPanelTest, AMissingItemsIconIsDrawnDimmedAnOwnedOneInFullColour) {
    SetScreen(960.0f, 640.0f, 1.0f);
    Vec start(960.0f, 100.0f);
    m_player->SetCollectionItemCount(14, 0);  // an entry held at 0 is missing too
    CCollectionProgressGui panel(m_session, Item(13), start, CCollectionProgressGui::kDisplayMs);
    ASSERT_EQ(panel.GetSlotCount(), 5);
    for (int slot = 0; slot < 5; ++slot) {
        SCOPED_TRACE(slot);
        // The colour is packed with alpha in the top byte, then the three colour channels. Green
        // is the reference that the other two must equal for the tint to be a pure grey.
        const std::uint32_t colour = panel.GetIcon(slot).color;
        const std::uint32_t alpha = colour >> 24;
        const std::uint32_t green = (colour >> 8) & 0xFFu;
        if (slot == 2) {
            // All four channels at full, so the owned icon is neither dimmed nor tinted.
            EXPECT_EQ(colour, 0xFFFFFFFFu);
        } else {
            // For missing items a range is checked and not one exact shade: alpha from 96 to 192
            // of 255, and grey no brighter than 160.
            EXPECT_LE(alpha, 0xC0u) << "see-through";
            EXPECT_GE(alpha, 0x60u) << "still seen";
            EXPECT_LE(green, 0xA0u) << "greyed";
            EXPECT_EQ(colour & 0xFFu, green) << "grey, not tinted";
            EXPECT_EQ((colour >> 16) & 0xFFu, green);
        }
    }
}

TEST_F(CollectionPanelTest, ItSlidesForHalfASecondAndClosesAfterItsDisplayTime) {
    SetScreen(960.0f, 640.0f, 1.0f);
    Vec start(960.0f, 100.0f);
    // The panel is handed to the GUI stack and not deleted here. The pointer is not used again
    // after Step(), which takes the panel off the stack.
    auto* panel = new CCollectionProgressGui(m_session, Item(11), start, CCollectionProgressGui::kDisplayMs);
    game::GUIStack::GetInstance()->AddGui(panel);
    const float from = panel->GetPosition().x;
    std::vector<float> xs;
    // Entry i holds the position after (i + 1) x 100 ms, so xs[3] is the one at 400 ms and xs[4]
    // the one at 500 ms.
    for (int t = 100; t <= 700; t += 100) {
        panel->Update(100);
        xs.push_back(panel->GetPosition().x);
    }
    for (std::size_t i = 1; i < 4; ++i) EXPECT_LT(xs[i], xs[i - 1]) << "sliding left at step " << i;
    // The update at 500 ms is no longer moved: the 400 ms position stays.
    EXPECT_EQ(xs[4], xs[3]);
    EXPECT_EQ(xs[6], xs[3]);
    // The last move happens at 400 ms, before the slide time is over, so with steps this coarse
    // the panel rests a little to the right of its full slide.
    EXPECT_GT(xs[3], from - SlideWidth()) << "stopped short of the full slide";
    EXPECT_FALSE(panel->IsCloseRequested());
    // Another item keeps it its display time longer; the elapsed time runs on.
    panel->ResetDisplayTime();
    // The 700 ms before the reset still count: 700 + 2799 = 3499, one millisecond short of
    // closing.
    panel->Update(2799);  // 3499 ms
    EXPECT_FALSE(panel->IsCloseRequested());
    panel->Update(1);  // display time + 500
    EXPECT_TRUE(panel->IsCloseRequested());
    // Update() only raises the close request; the panel stays on the stack until the next step
    // removes it.
    Step();
    EXPECT_EQ(game::GUIStack::GetInstance()->FindGuiByLayout(CCollectionProgressGui::kLayout), nullptr);
}

TEST_F(CollectionPanelTest, LargeScreensHalveTheStartAndTheSlide) {
    SetScreen(960.0f, 640.0f, 1.0f);
    Vec normalStart(2048.0f, 100.0f);
    CCollectionProgressGui normal(m_session, Item(11), normalStart, CCollectionProgressGui::kDisplayMs);
    // Switched between the two panels. The slide offset of the first is read after this and is
    // still the full one, so a panel settles its offset when it is built.
    m_host.large = true;
    Vec largeStart(2048.0f, 100.0f);
    CCollectionProgressGui large(m_session, Item(11), largeStart, CCollectionProgressGui::kDisplayMs);
    EXPECT_FLOAT_EQ(largeStart.x * 2.0f, normalStart.x) << "the start is adjusted in place";
    EXPECT_FLOAT_EQ(large.GetSlideOffset().x * 2.0f, normal.GetSlideOffset().x);
    // A negative offset means the slide goes left. Without this check two zero offsets would
    // satisfy the halving above.
    EXPECT_LT(normal.GetSlideOffset().x, 0.0f);
}

TEST_F(CollectionPanelTest, ShortCollectionsShowTheirItemsAndStrangersNoTarget) {
    Vec start(960.0f, 100.0f);
    CCollectionProgressGui two(m_session, Item(22), start, CCollectionProgressGui::kDisplayMs);
    // The slot count follows the collection, so two items give two slots and not the five of
    // collection 1.
    EXPECT_EQ(two.GetSlotCount(), 2);
    EXPECT_NE(two.GetTargetPoint(), nullptr);
    // Can be asked without building a panel, from the item alone.
    EXPECT_FALSE(CCollectionProgressGui::HasCollection(*Item(31)));
    EXPECT_TRUE(CCollectionProgressGui::HasCollection(*Item(21)));
    Vec again(960.0f, 100.0f);
    // Building a panel for such an item still works, but it has no slots and its target point is
    // null, so a caller has to check the pointer before sending an icon to it.
    CCollectionProgressGui none(m_session, Item(31), again, CCollectionProgressGui::kDisplayMs);
    EXPECT_EQ(none.GetSlotCount(), 0);
    EXPECT_EQ(none.GetTargetPoint(), nullptr);
}

// Icons over a window of the headless game.
class IconsOverGuiTest : public guitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A fixed seed, so the random parts of the jumps are the same in each run.
        kesto::core::RandomSeedWith(3);
        m_files->files[kesto::String("sounds/sfx_rewards_jumping_icons.mpc")] = {1, 2, 3};
        AddLayoutsUpTo(1, {});
        m_player = std::make_unique<CPlayer>();
        m_window = std::make_unique<game::CGui>(1, false, false, false, 0);
        // The manager keeps a plain pointer to the window, so it is made after the window and has
        // to go first; TearDown() resets them in that order.
        m_icons = std::make_unique<CFlyingIconOverGuiManager>(game::NullSession(), m_window.get());
    }
    void TearDown() override {
        m_icons.reset();
        m_window.reset();
        m_player.reset();
        WindowTest::TearDown();
    }
    // Amounts come in the order the icons were added, which is how the split is checked piece by
    // piece.
    std::vector<int> Amounts() const {
        std::vector<int> out;
        for (const auto& icon : m_icons->GetIcons()) out.push_back(icon->GetAmount());
        return out;
    }
    std::vector<int> Animations() const {
        std::vector<int> out;
        for (const auto& icon : m_icons->GetIcons()) out.push_back(icon->GetPlayer().GetAnim());
        return out;
    }

    std::unique_ptr<CPlayer> m_player;
    std::unique_ptr<game::CGui> m_window;
    std::unique_ptr<CFlyingIconOverGuiManager> m_icons;
};

TEST_F(IconsOverGuiTest, RewardsSplitByTheirMultipliedUnits) {
    struct Case {
        int amount, type, multiplier;
        std::vector<int> amounts, animations;
    };
    // Amounts are split into the largest units that fit, with the rest on a last icon: 500 is 210
    // + 210 + 80. The multiplier scales the units, so 21000 at x100 is one unit of 210 x 100 and
    // needs a single icon. An amount of 0 makes no icon. The pieces add up to the amount in each
    // row.
    const std::vector<Case> cases = {
        {500, 0, 1, {210, 210, 80}, {2, 2, 1}},
        {21000, 0, 100, {21000}, {2}},
        {31, 1, 1, {30, 1}, {0, 0}},  // rubies count in tens here
        {13, 2, 1, {12, 1}, {11, 9}},
        {0, 0, 1, {}, {}},
    };
    for (const Case& c : cases) {
        // Clears the icons of the previous case. The update after it starts a new frame, without
        // which the once-a-frame limit on the jump sound would swallow the next case's sound.
        m_icons->CollectAll();
        m_icons->Update(16);
        const int sounds = m_sound.started;
        m_icons->AddIcons(c.amount, c.type, Vec(200.0f, 150.0f), nullptr, c.multiplier, std::nullopt);
        EXPECT_EQ(Amounts(), c.amounts) << c.amount << " x" << c.multiplier;
        EXPECT_EQ(Animations(), c.animations) << c.amount << " x" << c.multiplier;
        // One sound for the whole call, however many icons it makes, and none when there are no
        // icons.
        EXPECT_EQ(m_sound.started - sounds, c.amounts.empty() ? 0 : 1);
    }
    m_icons->AddIcons(5, 0, Vec(0.0f, 0.0f), nullptr, 1, std::nullopt);
    // Counted after the first call has had its chance to play. No Update() follows, so the second
    // call falls in the same frame.
    const int sounds = m_sound.started;
    m_icons->AddIcons(5, 0, Vec(0.0f, 0.0f), nullptr, 1, std::nullopt);
    EXPECT_EQ(m_sound.started, sounds) << "the jump sound plays once a frame";
}

TEST_F(IconsOverGuiTest, ATapAtTheFrameEdgeCollectsAndCollectAllPaysTheRest) {
    std::vector<std::pair<int, int>> paid;
    // The callback holds a reference to the local list, so this icon has to be collected before
    // the test body ends; the tap below does that.
    m_icons->AddIcons(
        30, 4, Vec(100.0f, 100.0f), [&paid](int a, int t) { paid.emplace_back(a, t); }, 1,
        kesto::core::Rectf(0.0f, 0.0f, 400.0f, 300.0f));
    m_icons->AddIcons(500, 0, Vec(300.0f, 100.0f), nullptr, 1, std::nullopt);
    for (int i = 0; i < 30; ++i) m_icons->Update(16);
    // Rendered before the rectangle is read, so the tap is measured against the frame as last
    // drawn.
    m_icons->Render();
    const auto& first = *m_icons->GetIcons().front();
    kesto::core::Rectf r;
    first.GetPlayer().GetRect(r);
    // The rectangle is relative to the player, so the player's position is added to get screen
    // coordinates.
    const float right = r.max.x + first.GetPlayer().x;
    const float bottom = r.max.y + first.GetPlayer().y;
    // The miss is tried first, because a hit collects the icon and leaves nothing to compare with.
    // Half a pixel beyond the right edge is outside.
    EXPECT_FALSE(m_icons->TouchIcons(right + 0.5f, bottom));
    EXPECT_TRUE(m_icons->TouchIcons(right, bottom)) << "the edge belongs to the frame";
    // With a callback the amount goes there and the player's mana stays at 0. The coin icons have
    // none, so CollectAll() below credits the player with 210 + 210 + 80.
    EXPECT_EQ(paid, (std::vector<std::pair<int, int>>{{30, 4}})) << "the callback pays, not the player";
    EXPECT_EQ(m_player->GetResource(CPlayer::RES_MANA), 0);
    EXPECT_EQ(m_icons->GetParticles().size(), 1u);
    // Before the window closes it collects everything, oldest first.
    m_icons->CollectAll();
    EXPECT_TRUE(m_icons->GetIcons().empty());
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), 500);
}

TEST_F(IconsOverGuiTest, ExpiredIconsAreCollectedAndItemIconsAddTheirItem) {
    auto item = std::make_shared<CInventoryItemsTemplateEntity>();
    item->SetId(88);
    m_icons->AddInventoryItemIcon(Vec(50.0f, 50.0f), item);
    m_icons->AddIcons(9, 4, Vec(50.0f, 50.0f), nullptr, 1, std::nullopt);
    // 400 x 20 = 8000 ms in all. An update collects icons that were already expired when it began
    // and then ages the rest, so an icon whose life ends in one update remains for the whole of
    // it.
    for (int i = 0; i < 400; ++i) m_icons->Update(20);
    EXPECT_EQ(m_icons->GetIcons().size(), 2u) << "expired in the last update, collected in the next";
    EXPECT_TRUE(m_icons->GetIcons().front()->IsExpired());
    m_icons->Update(20);
    EXPECT_TRUE(m_icons->GetIcons().empty());
    // An item icon stands for one piece of its item, and expiry pays out just as a tap would:
    // nothing is lost if the user ignores the icons.
    EXPECT_EQ(m_player->GetInventoryItemCount(88), 1);
    EXPECT_EQ(m_player->GetResource(CPlayer::RES_MANA), 9);
}

// Given a generator of its own, every draw of the icons' jumps and trails
// comes from it: the shared sequence goes on where it was, and one seed
// makes the same jumps again.
TEST_F(IconsOverGuiTest, AnOwnGeneratorLeavesTheSharedSequenceAndRepeatsItsJumps) {
    struct Played {
        std::vector<float> positions;
        int nextShared;
    };
    // Runs one fixed script with the given generator. The shared sequence is reseeded first, so
    // the shared number drawn at the end tells whether the icons took any from it.
    auto play = [this](kesto::core::RandomStream* stream) {
        m_icons->SetRandomStream(stream);
        kesto::core::RandomSeedWith(11);
        Played played;
        m_icons->AddIcons(500, 0, Vec(200.0f, 150.0f), nullptr, 1, std::nullopt);
        for (int i = 0; i < 10; ++i) m_icons->Update(16);
        for (const auto& icon : m_icons->GetIcons()) {
            played.positions.push_back(icon->GetScreenX());
            played.positions.push_back(icon->GetScreenY());
        }
        // The three ways to collect are covered in turn: a tap, CollectAll() and, with the icon
        // added below, expiry.
        m_icons->TouchIcons(m_icons->GetIcons().front()->GetDrawnX(),
                            m_icons->GetIcons().front()->GetDrawnY());
        m_icons->CollectAll();
        m_icons->AddIcons(9, 4, Vec(50.0f, 50.0f), nullptr, 1, std::nullopt);
        m_icons->Update(game::CFlyingIconOverGui::kLifeMs + 1);
        m_icons->Update(16);  // collected as expired: its trail draws too
        EXPECT_TRUE(m_icons->GetIcons().empty());
        // Uses the same seed and range as the reference draw below; with another range the two
        // numbers could not be compared.
        played.nextShared = kesto::core::Random(0, 1 << 30);
        return played;
    };
    // The reference: the first shared number after seed 11 when nothing else has drawn from the
    // sequence.
    kesto::core::RandomSeedWith(11);
    const int untouched = kesto::core::Random(0, 1 << 30);
    // Two generators with the same seed, since the first has moved on after its run and would not
    // repeat its jumps.
    kesto::core::RandomStream first(5);
    kesto::core::RandomStream again(5);
    const Played own = play(&first);
    const Played repeated = play(&again);
    EXPECT_EQ(own.nextShared, untouched);
    // 500 coins make three icons with an x and a y each. The count also makes sure that the
    // comparison below is not between two empty lists.
    EXPECT_EQ(own.positions.size(), 6u);
    EXPECT_EQ(own.positions, repeated.positions);
    // Also detaches the manager from the local generators. It lives until TearDown(), after they
    // are gone, so it must not be left pointing at one of them.
    const Played shared = play(nullptr);
    EXPECT_NE(shared.nextShared, untouched) << "without a generator of its own the icons draw the shared one";
}

}  // namespace
