// The first item of a kind explained by the trade popup state with the
// session's trade window, drawn in a headless frame on the shipped layout:
// the bubble, its share and OK buttons, and the item's icon on the first
// icon place. The frame is kept as "trade_popup.png" for a look after the run.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/contracts/FontText.h"
#include "game/contracts/ItemExplanation.h"
#include "game/contracts/Session.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/TradePopupGui.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_TradePopup.h"
#include "game/states/GameStateMachine.h"
#include "game/states/ItemExplanationPopup.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/tests/WindowFrameTest.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "platform/host/Screenshot.h"
#include "renderer/Painter.h"
#include "renderer/gl/GLCalls.h"

namespace {

using game::harness::HeadlessGame;
using gametest::Pixel;

struct MapState : game::CompositeGameState {
    void UpdateState() override {
        CompositeGameState::UpdateState();
        game::GUIStack::GetInstance()->Update(HeadlessGame::kStepMillis);
    }
};

class TradePopupDrawTest : public statestest::WindowFrameTest {
protected:
    void SetUp() override {
        WindowFrameTest::SetUp();
        if (HasFatalFailure()) return;
        PutIcon("gem", kIcon);
        game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
        for (int i = 0; i <= game::CTradePopupGui::kLayout; ++i) {
            auto layout = std::make_unique<game::GUILayout>();
            if (i == game::CTradePopupGui::kLayout) layout->SetRecords(gametest::ShippedLayout(i));
            layouts->AddLayout(std::move(layout));
        }
    }
    void TearDown() override {
        game::GUIMgr::DestroyInstance();
        GraphicsTest::TearDown();
    }

    static constexpr Pixel kIcon = {0, 0, 255, 255};
};

TEST_F(TradePopupDrawTest, TheFirstItemOfAKindShowsTheTradeWindow) {
    HeadlessGame game(HeadlessGame::Options{});
    game::NoFontText fonts;
    game::Session session{.fontText = fonts, .gameHost = game, .tradePopupMaker = game::TradePopupWindows()};
    game.UseSession(session);
    auto* map = new MapState();
    game.Machine().PushState(map);
    const std::unique_ptr<game::IItemExplanations> explanations = game::MakeItemExplanationPopup(game);
    game::ItemExplanation gem;
    gem.titleKey = "STR_ITEM_EXPLAIN_TITLE_GEMSTONE";
    gem.iconSprite = "gem.bsprite";
    gem.iconFolder = kesto::stream::StreamManager::GetMainGroup().c_str();
    explanations->Show(gem);
    for (int i = 0; i < 30; ++i) game.Update();
    auto* state = dynamic_cast<game::GS_TradePopup*>(map->GetCurrentSubState());
    ASSERT_NE(state, nullptr);
    auto* window = dynamic_cast<game::CTradePopupGui*>(state->GetPopup());
    ASSERT_NE(window, nullptr) << "the session's trade window";
    ASSERT_TRUE(game::GUIStack::GetInstance()->Contains(window));
    EXPECT_EQ(window->GetIconCount(), 1);

    DrawWindowStack("trade_popup.png");
    ASSERT_FALSE(HasFatalFailure());

    // data/gui/level88.json: the bubble (#f0e0c0) at (200, 110), the share
    // button (#4070c0) at (250, 450), OK (#60a040) at (510, 450), the first
    // icon place 100 x 90 at (300, 345).
    EXPECT_EQ(At(210, 120), (Pixel{0xf0, 0xe0, 0xc0, 255}));
    EXPECT_EQ(At(260, 500), (Pixel{0x40, 0x70, 0xc0, 255}));
    EXPECT_EQ(At(700, 500), (Pixel{0x60, 0xa0, 0x40, 255}));
    EXPECT_EQ(At(350, 390), kIcon) << "the item's icon at the first icon place's centre";
    EXPECT_NE(At(480, 390), kIcon) << "one icon only";

    state->OnFirstButton();
    game.Update();
    game.Update();
    EXPECT_EQ(map->GetCurrentSubState(), nullptr);
    EXPECT_FALSE(game::GUIStack::GetInstance()->Contains(window));
}

}  // namespace
