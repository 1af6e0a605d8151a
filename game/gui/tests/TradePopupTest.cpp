// The trade popup over the shipped layout: its icons in both forms, the
// share button under child protection, the share bubble and OK.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/Session.h"
#include "game/contracts/TradePopup.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUIAnimatedSprite.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/TradePopupGui.h"
#include "game/gui/tests/WindowTestSupport.h"

namespace {

using game::CTradePopupGui;
using game::GUIStack;
using game::TradeRewards;

// The id SetUp files its one item template under. A reward naming it resolves to that template,
// while id 0 in the cases below stands for no item.
constexpr int kItem = 41;

// The session refers to this object, so a test can flip `limited` between windows without building
// a new session.
struct Coppa : game::ICoppaAccessor {
    bool IsCoppaLimited() const override { return limited; }
    bool limited = false;
};

class TradePopupTest : public guitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        AddLayoutsUpTo(CTradePopupGui::kLayout, {CTradePopupGui::kLayout});
        m_game->UseSession(m_session);
        // The animation is given as text, "3", and the cases below expect the item's icon to play
        // number 3.
        auto item = std::make_shared<CTemplateEntity>();
        item->SetId(kItem);
        item->SetAnimation("3");
        CTemplateManager::CreateInstance()->Insert(kItem, item);
    }
    // The template manager is a singleton, so it is destroyed here to keep item 41 from reaching
    // the next test.
    void TearDown() override {
        CTemplateManager::DestroyInstance();
        WindowTest::TearDown();
    }
    // Builds the rewards form with no picture file and animation -1. The window gets only a
    // pointer to `rewards`, and a caller may pass a temporary, as `Rewards({})` does, so nothing
    // may read through that pointer after the calling statement ends.
    std::unique_ptr<CTradePopupGui> Rewards(const TradeRewards& rewards) {
        auto window = std::make_unique<CTradePopupGui>([this] { ++m_oks; }, nullptr, "Trade", "Well done",
                                                       "OK", "Share", &rewards, "", -1);
        // The test's unique_ptr stays in charge of the window, which is still queried after OK has
        // closed it.
        window->SetOwnership(game::WindowOwnership::kOwner);
        return window;
    }
    static game::GUILayout& Layout() {
        return *game::GUIMgr::GetInstance()->GetLayout(CTradePopupGui::kLayout);
    }
    // Whether the icon stands inside icon place `place`.
    static bool InPlace(const game::SpritePlayer& icon, int place) {
        // Holds left, top, width and height. Edges count as inside: {10, 20, 30, 40} accepts x
        // from 10 to 40 and y from 20 to 60.
        float r[4];
        Layout().GetElementRect(CTradePopupGui::kFirstIcon + place, r);
        return icon.x >= r[0] && icon.x <= r[0] + r[2] && icon.y >= r[1] && icon.y <= r[1] + r[3];
    }

    // The session is initialised from the two members above it, so they must stay declared before
    // it.
    Coppa m_coppa;
    guitest::Bubbles m_bubbles;
    game::Session m_session{.coppaAccessor = m_coppa, .shareBubbleMaker = m_bubbles};
    int m_oks = 0;
};

TEST_F(TradePopupTest, ARewardsIconsAreItsItemExperienceAndCoinsInThatOrder) {
    struct Case {
        TradeRewards rewards;
        std::vector<int> animations;  // item: its own (3)
    };
    // An item needs a count above zero: {kItem, 0, 0, 0, 5} gives no icons, which also shows that
    // the last number adds none. Zero experience drops only its icon, so {kItem, 2, 0, 100, 0}
    // gives 3 and then the coin.
    const std::vector<Case> cases = {
        {{0, 0, 20, 100, 0}, {CTradePopupGui::kExperienceAnim, CTradePopupGui::kCoinAnim}},
        {{kItem, 1, 20, 100, 5}, {3, CTradePopupGui::kExperienceAnim, CTradePopupGui::kCoinAnim}},
        {{kItem, 0, 0, 0, 5}, {}},
        {{kItem, 2, 0, 100, 0}, {3, CTradePopupGui::kCoinAnim}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const std::unique_ptr<CTradePopupGui> window = Rewards(cases[i].rewards);
        EXPECT_FALSE(window->IsOpaque());
        EXPECT_EQ(window->GetOrder(), 5);
        ASSERT_EQ(window->GetIconCount(), static_cast<int>(cases[i].animations.size()));
        for (int icon = 0; icon < window->GetIconCount(); ++icon) {
            EXPECT_EQ(window->GetIcon(icon).GetAnim(), cases[i].animations[static_cast<std::size_t>(icon)]);
            // Icons close up with no gaps: experience stands in place 0 when there is no item and
            // in place 1 when there is one.
            EXPECT_TRUE(InPlace(window->GetIcon(icon), icon)) << icon;
        }
        EXPECT_EQ(window->GetPicture().GetSpriteFile(), game::GUIAnimatedSprite::kPortraitSpriteFile)
            << "no picture: a citizen's portrait";
    }
}

TEST_F(TradePopupTest, TheIconsFormTakesItsIconsOverAndIsOpaque) {
    // These stay raw pointers because the window takes the sprites over; deleting them here would
    // free them twice.
    std::vector<game::SpritePlayer*> icons;
    for (int anim : {7, 8}) {
        icons.push_back(new game::SpritePlayer());
        icons.back()->SetAnim(anim, true);
    }
    CTradePopupGui window(nullptr, nullptr, "Gem", "Shines", "OK", "Share", "gems.bsprite", 4, icons);
    EXPECT_TRUE(window.IsOpaque());
    EXPECT_EQ(window.GetOrder(), 4);
    ASSERT_EQ(window.GetIconCount(), 2);
    // Comparing addresses shows the window uses the very sprites passed in, not copies.
    EXPECT_EQ(&window.GetIcon(0), icons[0]);
    EXPECT_TRUE(InPlace(window.GetIcon(1), 1));
    EXPECT_EQ(window.GetPicture().GetSpriteFile(), "gems.bsprite");
    EXPECT_EQ(window.GetPicture().GetAnimation(), 4);
}

TEST_F(TradePopupTest, ChildProtectionLeavesTheLoneOkAndShareTogglesTheBubble) {
    m_bubbles.on = true;
    for (bool limited : {false, true}) {
        SCOPED_TRACE(limited);
        // Set before the window is built, so the whole life of the popup sees one value.
        m_coppa.limited = limited;
        const std::unique_ptr<CTradePopupGui> window = Rewards({});
        GUIStack::GetInstance()->AddGui(window.get());
        Steps(30);
        for (int element : {CTradePopupGui::kOkZone, CTradePopupGui::kShareZone})
            EXPECT_EQ(Layout().IsElementEnabled(element), !limited) << element;
        EXPECT_EQ(Layout().IsElementEnabled(CTradePopupGui::kLoneOkZone), limited);
        if (!limited) {
            TapElement(CTradePopupGui::kLayout, CTradePopupGui::kShareZone);
            ASSERT_TRUE(IsOpen(window->GetShareBubble()->GetWindow()));
            EXPECT_EQ(m_bubbles.made.back()->placed, "87/12");
            TapElement(CTradePopupGui::kLayout, CTradePopupGui::kShareZone);
            EXPECT_FALSE(IsOpen(window->GetShareBubble()->GetWindow()));
            // A third tap opens the bubble again, so that the check after OK has an open bubble to
            // see closed.
            TapElement(CTradePopupGui::kLayout, CTradePopupGui::kShareZone);
        }
        // The counter runs on across both passes of the loop, so each pass compares with its own
        // starting value: 0 to 1, then 1 to 2.
        const int oks = m_oks;
        TapElement(CTradePopupGui::kLayout, limited ? CTradePopupGui::kLoneOkZone : CTradePopupGui::kOkZone);
        Steps(30);
        EXPECT_EQ(m_oks, oks + 1);
        EXPECT_FALSE(IsOpen(window.get())) << "OK closes it";
        if (!limited) {
            EXPECT_FALSE(IsOpen(window->GetShareBubble()->GetWindow())) << "the bubble goes with it";
        }
    }
}

TEST_F(TradePopupTest, TheSessionsMakerMakesTheIconsForm) {
    // Declared before `window` because the callback holds a reference to it and must not outlive
    // it.
    bool first = false;
    game::TradePopupContent content;
    content.title = "Gem";
    content.icons.push_back(new game::SpritePlayer());
    std::unique_ptr<game::CGui> window;
    game::TradePopupWindows().Make([&first] { first = true; }, nullptr, content, window);
    // The maker hands back a plain CGui, so the cast also proves which window it made.
    auto* trade = dynamic_cast<CTradePopupGui*>(window.get());
    ASSERT_NE(trade, nullptr);
    EXPECT_EQ(trade->GetIconCount(), 1);
    // The click goes straight to the window, which is on no stack here, and the first callback
    // must still run.
    trade->OnButtonClicked(CTradePopupGui::kOkZone);
    EXPECT_TRUE(first);
}

}  // namespace
