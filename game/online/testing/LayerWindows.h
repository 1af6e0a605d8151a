#pragma once
// What the layer's window tests share: the layouts of GUIMgr up to the one a
// window uses, the demo layouts of data/gui (file numbers are index + 1)
// where asked and empty ones elsewhere, and a headless game whose one state
// drives the window stack.

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/testing/HeadlessGame.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"

namespace layerwindows {

struct StackState : game::GameState {
    void ResumeState() override {}
    void UpdateState() override {
        game::GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis);
    }
    void RenderState() override { game::GUIStack::GetInstance()->Render(); }
};

inline std::vector<game::LayoutRecord> DemoLayout(int number) {
    std::ifstream in(std::string(LARK_DEMO_GUI_DIR) + "/level" + std::to_string(number) + ".json");
    EXPECT_TRUE(in.good()) << "no demo layout " << number;
    std::stringstream json;
    json << in.rdbuf();
    Json::Value spec;
    std::string error;
    std::vector<game::LayoutRecord> records;
    EXPECT_TRUE(larktool::ParseJson(json.str(), spec, error)) << error;
    EXPECT_TRUE(larktool::LayoutFromJson(spec, records, error)) << error;
    return records;
}

// Made by a test's SetUp over its session, ended by its TearDown.
class Windows {
public:
    Windows(game::Session& session, std::initializer_list<int> demo) {
        game::LayoutScreen::ResetForTests();
        game::GUILayout::ResetForTests();
        game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
        layouts->UseSession(session);
        int last = 0;
        for (const int index : demo) last = std::max(last, index);
        for (int index = 0; index <= last; ++index) {
            auto layout = std::make_unique<game::GUILayout>();
            for (const int wanted : demo) {
                if (wanted == index) layout->SetRecords(DemoLayout(index + 1));
            }
            layouts->AddLayout(std::move(layout));
        }
        game = std::make_unique<game::harness::HeadlessGame>();
        game->UseSession(session);
        game::GUIStack::GetInstance()->UseSession(session);
        game->Machine().PushState(new StackState());
    }
    ~Windows() {
        game.reset();
        game::GUIMgr::DestroyInstance();
        game::LayoutScreen::ResetForTests();
        game::GUILayout::ResetForTests();
    }
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    std::unique_ptr<game::harness::HeadlessGame> game;
};

}  // namespace layerwindows
