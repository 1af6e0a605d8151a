// The player info bar's shop buttons on the game's states: over a minigame
// (an input game state) the shop goes on top of the suspended minigame and
// no popup shows; otherwise the shop replaces the idle tool and the energy
// popup shows both parts. Run with the bar, the states' answer to it and a
// composite state as the current state.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/contracts/BuyStateMaker.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/EnergyHudPopupGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PlayerInfoGui.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/InputGameState.h"
#include "game/states/PlayerInfoActions.h"
#include "game/states/testing/HeadlessGame.h"

namespace {

using game::CPlayerInfoGui;
using Log = std::vector<std::string>;

// A sub-state that logs being suspended; a minigame refuses to be replaced.
class Probe : public game::InputGameState {
public:
    // The log is held by reference and written to on suspend and resume, so it must outlive each
    // state that is still on a stack.
    Probe(std::string name, bool minigame, Log& log)
        : m_name(std::move(name)), m_minigame(minigame), m_log(log) {}
    void ResumeState() override { m_log.push_back(m_name + " resumed"); }
    void SuspendState() override { m_log.push_back(m_name + " suspended"); }
    void UpdateState() override {}
    void RenderState() override {}
    // An idle tool gives way only when forced, and a minigame not even then. This difference
    // decides whether the shop replaces the state below or lies on top of it.
    bool CanBeCancelled(bool force) override { return !m_minigame && force; }
    const std::string& GetName() const { return m_name; }

private:
    std::string m_name;
    bool m_minigame;
    Log& m_log;
};

// One object answers for the town, the shop maker and the tracking, and the probes share its log.
// The order of calls across all of them can thus be compared as one list.
struct Game : game::NoTownHost, game::IBuyStateMaker, game::IPopupServices {
    bool IsMapInputActive() const override { return minigame; }
    game::GameState* MakeBuyState(int itemId, int category, std::uint8_t visiting, int location,
                                  game::CGui* parent, int flag) override {
        // Written before hasShop is looked at, so a request that yields no shop is logged too.
        // "buy 0 1024 1 30506 0 0" reads item 0, category 1024, visiting 1, location 30506, no
        // parent, flag 0.
        log.push_back("buy " + std::to_string(itemId) + " " + std::to_string(category) + " " +
                      std::to_string(visiting) + " " + std::to_string(location) + " " +
                      std::to_string(parent != nullptr) + " " + std::to_string(flag));
        return hasShop ? new Probe("shop", false, log) : nullptr;
    }
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        std::string line = "event " + std::to_string(id);
        for (std::int64_t v : values) line += " " + std::to_string(v);
        log.push_back(line);
    }
    bool minigame = false;
    bool hasShop = true;
    Log log;
};

class PlayerInfoActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_headless = std::make_unique<game::harness::HeadlessGame>();
        game::GUIMgr::CreateInstance();
        // Blank layouts fill each index up to the tablet popup's, so that the bar and its popup
        // find one at theirs.
        for (int i = 0; i <= CPlayerInfoGui::kPopupLayoutTablet; ++i)
            game::GUIMgr::GetInstance()->AddLayout(std::make_unique<game::GUILayout>());
        m_headless->UseSession(m_session);
        m_town = new game::CompositeGameState();
        m_headless->Machine().PushState(m_town);
        m_bar = std::make_unique<CPlayerInfoGui>(m_session, false);
        game::GUIStack::GetInstance()->AddGui(m_bar.get());
    }
    // The bar goes while the layouts and the game still exist. The states are popped before the
    // fixture's members are destroyed, because a probe may still write to m_game's log.
    void TearDown() override {
        m_bar.reset();
        m_headless->Machine().PopAllStates();
        game::GUIMgr::DestroyInstance();
        m_headless.reset();
    }
    bool PopupShown() const { return game::GUIStack::GetInstance()->Contains(m_bar->GetEnergyPopup()); }

    std::unique_ptr<game::harness::HeadlessGame> m_headless;
    // m_headless is still empty when this is built; SetUp fills it later. The session below needs
    // a host at construction, before there is a game.
    game::harness::LateGameHost m_host{m_headless};
    Game m_game;
    game::PlayerInfoActions m_actions{m_host};
    game::Session m_session{.buyStateMaker = m_game,
                            .gameHost = m_host,
                            .playerInfoServices = m_actions,
                            .popupServices = m_game,
                            .townHost = m_game};
    game::CompositeGameState* m_town = nullptr;
    std::unique_ptr<CPlayerInfoGui> m_bar;
};

TEST_F(PlayerInfoActionsTest, ShopButtonsWithAndWithoutAMinigame) {
    const std::string level = std::to_string(game::GetTrackingLevelValue());
    // Buttons 34, 35 and 37 ask for categories 1024, 1025 and 128. Over a minigame the suspension
    // comes before the tracking event, while an idle tool is suspended after it. Without a shop
    // there is neither event nor state change, yet the energy popup still shows when no minigame
    // runs.
    const struct {
        int element;
        bool minigame;
        bool hasShop;
        Log log;
        const char* top;  // the current sub-state after the next update
        bool popup;
    } cases[] = {
        {34,
         true,
         true,
         {"buy 0 1024 1 30506 0 0", "minigame suspended", "event 13042 13450 " + level, "shop resumed"},
         "shop over minigame",
         false},
        {35,
         true,
         true,
         {"buy 0 1025 1 30506 0 0", "minigame suspended", "event 13042 13451 " + level, "shop resumed"},
         "shop over minigame",
         false},
        {37,
         true,
         true,
         {"buy 0 128 1 30506 0 0", "minigame suspended", "event 13042 13452 " + level, "shop resumed"},
         "shop over minigame",
         false},
        {34,
         false,
         true,
         {"buy 0 1024 0 30506 0 0", "event 13042 13450 " + level, "tool suspended", "shop resumed"},
         "shop",
         true},
        {37,
         false,
         true,
         {"buy 0 128 0 30506 0 0", "event 13042 13452 " + level, "tool suspended", "shop resumed"},
         "shop",
         true},
        {34, true, false, {"buy 0 1024 1 30506 0 0"}, "minigame", false},
        {34, false, false, {"buy 0 1024 0 30506 0 0"}, "tool", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.element) + (c.minigame ? " over a minigame" : "") +
                     (c.hasShop ? "" : ", no shop"));
        // The fixture is reused for all cases, so the last case's states and the bar's popup have
        // to go first. A popup left on the stack would make PopupShown true for the next case.
        m_town->GetSubStates().PopAllStates();
        game::GUIStack::GetInstance()->RemoveGui(m_bar->GetEnergyPopup());
        m_game.minigame = c.minigame;
        m_game.hasShop = c.hasShop;
        m_town->GetSubStates().PushState(new Probe(c.minigame ? "minigame" : "tool", c.minigame, m_game.log));
        // Clearing the old states and pushing the new probe may log lines of their own; they are
        // dropped so the log starts at the button.
        m_game.log.clear();
        m_bar->OnButtonClicked(c.element);
        // State changes still pending after the click are carried out here, so the log and stack
        // are compared after it.
        m_headless->Update();
        EXPECT_EQ(m_game.log, c.log);
        // The sub-states, top first.
        std::string stack;
        const auto& states = m_town->GetSubStates().GetStates();
        // The top state is last in the list, so walking backwards gives "shop over minigame". A
        // replaced tool leaves just "shop".
        for (auto it = states.rbegin(); it != states.rend(); ++it) {
            const auto* probe = dynamic_cast<const Probe*>(it->get());
            ASSERT_NE(probe, nullptr);
            stack += (stack.empty() ? "" : " over ") + probe->GetName();
        }
        EXPECT_EQ(stack, c.top);
        EXPECT_EQ(PopupShown(), c.popup);
        if (c.popup) {
            // Mode 3 is the one with both parts of the popup.
            EXPECT_EQ(m_bar->GetEnergyPopup()->GetMode(), 3);
        }
    }
}

}  // namespace
