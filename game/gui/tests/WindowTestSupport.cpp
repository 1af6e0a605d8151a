#include "game/gui/tests/WindowTestSupport.h"

#include <fstream>
#include <sstream>

#include "game/gui/GUIStack.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace guitest {

namespace {

// The state a map would be: it drives the window stack.
struct StackState : game::GameState {
    void ResumeState() override {}
    void UpdateState() override {
        game::GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis);
    }
    void RenderState() override { game::GUIStack::GetInstance()->Render(); }
};

}  // namespace

LoggingWindow::LoggingWindow(std::string name, int layout, const Options& options,
                             std::vector<std::string>* log, bool* deleted)
    : CGui(layout, options.modal, options.opaque, options.blocks, options.order),
      closeInUpdate(options.closeInUpdate),
      m_name(std::move(name)),
      m_takesKey(options.takesKey),
      m_log(log),
      m_deleted(deleted) {
    SetCoversScreen(options.covers);
}

LoggingWindow::~LoggingWindow() {
    if (m_deleted != nullptr) *m_deleted = true;
}

game::TouchReceiver* LoggingWindow::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    m_log->push_back(m_name + " press");
    return CGui::OnTouchPress(touch, pos);
}

bool LoggingWindow::OnKeyPress(int key) {
    m_log->push_back(m_name + " key down " + std::to_string(key));
    return key == m_takesKey;
}

bool LoggingWindow::OnKeyRelease(int key) {
    m_log->push_back(m_name + " key up " + std::to_string(key));
    return key == m_takesKey;
}

void LoggingWindow::OnOpened() {
    ++opened;
}

void LoggingWindow::OnClose() {
    ++closed;
    CGui::OnClose();
}

void LoggingWindow::Update(int elapsedMs) {
    ++updates;
    CGui::Update(elapsedMs);
    if (closeInUpdate) Close();
}

void LoggingWindow::RenderBackground() {
    m_log->push_back(m_name + " render");
}

void LoggingWindow::OnButtonClicked(int element) {
    clicks.push_back(element);
}

game::TouchReceiver* LoggingBackground::OnTouchPress(int, kesto::core::TVector2D<float>) {
    m_log->push_back("map press");
    return takes ? this : nullptr;
}

bool LoggingBackground::OnKeyPress(int key) {
    m_log->push_back("map key down " + std::to_string(key));
    return true;
}

bool LoggingBackground::OnKeyRelease(int key) {
    m_log->push_back("map key up " + std::to_string(key));
    return true;
}

void WindowTest::SetUp() {
    LayoutTest::SetUp();
    kesto::stream::StreamManager::ResetForTests();
    m_files = std::make_shared<kestotest::MemoryFiles>();
    m_files->files[kesto::String("sounds/sfx_ui_button_click.mpc")] = {1, 2, 3};
    kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                           m_files);
    game::harness::HeadlessGame::Options options;
    options.soundEngine = &m_sound;
    m_game = std::make_unique<game::harness::HeadlessGame>(options);
    m_game->Machine().PushState(new StackState());
}

void WindowTest::TearDown() {
    m_game.reset();
    kesto::stream::StreamManager::ResetForTests();
    LayoutTest::TearDown();
}

int WindowTest::AddDemoLayout(int number) {
    std::ifstream in(std::string(LARK_DEMO_GUI_DIR) + "/level" + std::to_string(number) + ".json");
    EXPECT_TRUE(in.good()) << "no demo layout " << number;
    std::stringstream json;
    json << in.rdbuf();
    return Add(json.str());
}

}  // namespace guitest
