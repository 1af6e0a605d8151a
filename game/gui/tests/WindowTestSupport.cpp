/*
 * Implements the fixtures and logging receivers that the window tests share. SetUp builds a
 * headless game over sound files held in memory and pushes one state, which passes each update and
 * render on to the window stack. Input given to the game thus reaches the LoggingWindow and
 * LoggingBackground objects, which write to the log they were given. TearDown takes things apart
 * with the game first, before the streams and the layouts below it.
 */
#include "game/gui/tests/WindowTestSupport.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/player/Player.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace guitest {

namespace {

// The state a map would be: it drives the window stack.
struct StackState : game::GameState {
    void ResumeState() override {}
    // Time advances by the harness's fixed step and not by a clock, which makes the fade values in
    // the tests exact.
    void UpdateState() override {
        game::GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis);
    }
    void RenderState() override { game::GUIStack::GetInstance()->Render(); }
};

}  // namespace

// The log is written to without a check, so it must be non-null and outlive the window; `deleted`
// may be null.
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

// Logged before the base class decides, so the log shows presses offered, whether or not they are
// taken.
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

// Counts the calls, so a test can tell a window closed twice from one closed once.
void LoggingWindow::OnClose() {
    ++closed;
    CGui::OnClose();
}

void LoggingWindow::Update(int elapsedMs) {
    ++updates;
    CGui::Update(elapsedMs);
    // Asked after the base update and again in each later one, as long as the flag is set.
    if (closeInUpdate) Close();
}

void LoggingWindow::RenderBackground() {
    m_log->push_back(m_name + " render");
}

void LoggingWindow::OnButtonClicked(int element) {
    clicks.push_back(element);
}

void LoggingWindow::OnNestedButtonClicked(int layoutIndex, int element) {
    nestedClicks.emplace_back(layoutIndex, element);
}

game::TouchReceiver* LoggingBackground::OnTouchPress(int, kesto::core::TVector2D<float>) {
    m_log->push_back("map press");
    return takes ? this : nullptr;
}

// The key counts as taken whatever it is; `takes` governs presses alone.
bool LoggingBackground::OnKeyPress(int key) {
    m_log->push_back("map key down " + std::to_string(key));
    return true;
}

bool LoggingBackground::OnKeyRelease(int key) {
    m_log->push_back("map key up " + std::to_string(key));
    return true;
}

// The streams are reset and the sound files registered before the game is made, so the sounds can
// be found by name from its start.
void WindowTest::SetUp() {
    LayoutTest::SetUp();
    // The windows' amounts as the English texts group them.
    game::SetNumberFormatForLanguage(0);
    kesto::stream::StreamManager::ResetForTests();
    m_files = std::make_shared<kestotest::MemoryFiles>();
    for (const char* sound : {"sfx_ui_button_click.mpc", "sfx_ui_close_window.mpc", "sfx_ui_open_window.mpc",
                              "sfx_bubble_opens.mpc"}) {
        // Three placeholder bytes are enough, as the recording engine plays nothing.
        m_files->files[kesto::String((std::string("sounds/") + sound).c_str())] = {1, 2, 3};
    }
    kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                           m_files);
    game::harness::HeadlessGame::Options options;
    options.soundEngine = &m_sound;
    options.texts = m_texts;
    m_game = std::make_unique<game::harness::HeadlessGame>(options);
    // Without this state a step would update and render no windows.
    m_game->Machine().PushState(new StackState());
}

void WindowTest::TearDown() {
    // The game goes first, while the sound engine and the streams it was given still exist.
    m_game.reset();
    game::SetNumberFormatForLanguage(-1);
    kesto::stream::StreamManager::ResetForTests();
    LayoutTest::TearDown();
}

// Starts at the current layout count, so layouts already added stay and demo indexes below the
// count are passed over. From an empty manager, `last` 2 with demo {1} gives an empty layout,
// level2.json and another empty one.
void WindowTest::AddLayoutsUpTo(int last, std::initializer_list<int> demo) {
    for (int index = game::GUIMgr::GetInstance()->GetLayoutCount(); index <= last; ++index) {
        if (std::find(demo.begin(), demo.end(), index) != demo.end()) {
            AddDemoLayout(index + 1);
        } else {
            Add(R"({"elements": []})");
        }
    }
}

// A window asked to hide or close still counts as open until the update that takes it off.
bool WindowTest::IsOpen(const game::CGui* window) {
    return game::GUIStack::GetInstance()->Contains(window);
}

std::vector<std::string> WindowTest::DrawnTexts() {
    // Drops what earlier steps drew, so the result holds the texts of this one step.
    m_fonts.draws.clear();
    Step();
    std::vector<std::string> texts;
    for (const auto& draw : m_fonts.draws) texts.push_back(draw.text);
    return texts;
}

std::unique_ptr<game::CGameMap> WindowTest::MakeTownMap(game::Session& session) {
    m_game->UseSession(session);
    auto map = std::make_unique<game::CGameMap>(session, 960.0f, 640.0f);
    CMapStateEntity town;
    town.SetMapWidth(40);
    town.SetMapHeight(40);
    map->CreateMapObjects(town, nullptr, true);
    return map;
}

// Finds the first zone that belongs to the element and taps its centre, shifted by the layout's
// offset. A zone from 100 to 200 across and 100 to 150 down is tapped at (150, 125) when the
// offset is 0.
void WindowTest::TapElement(int layout, int element) {
    game::GUILayout& l = Layout(layout);
    for (int zone = 0; zone < l.GetZoneCount(); ++zone) {
        if (l.GetZoneElementIndex(zone) != element) continue;
        const game::GUILayout::ZoneRect r = l.GetZoneRect(zone);
        const float x = l.GetOffsetX() + (r.left + r.right) / 2.0f;
        const float y = l.GetOffsetY() + (r.top + r.bottom) / 2.0f;
        m_game->Tap(7, x, y);
        Step();
        Step();
        return;
    }
    // Records a failure without stopping the test, so the caller runs on with nothing tapped.
    ADD_FAILURE() << "layout " << layout << " has no zone of element " << element;
}

// Returns the index the layout got in the manager, which need not match the file number. If the
// file can't be read the test is marked failed, but goes on with an empty text.
int WindowTest::AddDemoLayout(int number) {
    std::ifstream in(std::string(LARK_DEMO_GUI_DIR) + "/level" + std::to_string(number) + ".json");
    EXPECT_TRUE(in.good()) << "no demo layout " << number;
    std::stringstream json;
    json << in.rdbuf();
    return Add(json.str());
}

void TownWindowTest::TearDown() {
    // The stack is reset before the player and the map go, and the base class takes the game down
    // last.
    game::GUIStack::ResetForTests();
    m_player.reset();
    m_map.reset();
    CTemplateManager::DestroyInstance();
    WindowTest::TearDown();
}

}  // namespace guitest
