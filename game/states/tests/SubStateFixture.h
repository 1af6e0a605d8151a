#pragma once
// What the tests of the states over a map state share: a map state that
// runs its sub-states and then the window stack, a tool that gives way only
// when forced, and a fixture with a headless game whose machine holds one
// such map state.

#include <gtest/gtest.h>

#include <memory>

#include "game/core/graphics/SpriteCache.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/InputGameState.h"
#include "game/states/testing/HeadlessGame.h"

namespace game::harness {

// A map state: its sub-states first, then the windows.
struct WindowedMapState : CompositeGameState {
    void UpdateState() override {
        CompositeGameState::UpdateState();
        GUIStack::GetInstance()->Update(HeadlessGame::kStepMillis);
    }
};

// A tool that does nothing and gives way only when forced.
struct IdleTool : InputGameState {
    void ResumeState() override {}
    void UpdateState() override {}
    void RenderState() override {}
};

class SubStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        GUIMgr::CreateInstance();
        m_game = std::make_unique<HeadlessGame>();
        m_map = new WindowedMapState();
        m_game->Machine().PushState(m_map);
    }
    void TearDown() override {
        m_game.reset();
        GUIMgr::DestroyInstance();
        SpriteCache::ResetForTests();
    }
    GameState* Top() { return m_map->GetCurrentSubState(); }

    std::unique_ptr<HeadlessGame> m_game;
    WindowedMapState* m_map = nullptr;
};

}  // namespace game::harness
