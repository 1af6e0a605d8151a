/*
 * Runs the state machine on a clock, screen and input queues that the test controls. Construction
 * replaces the process-wide managers with fresh ones, and destruction empties the machine before
 * taking them down. Each update step moves the clock, applies touches, updates the top state and
 * drops the keys; rendering is a separate call. The recording alert box holds a button handler
 * from its showing until a press or a dismissal.
 */
#include "game/states/testing/HeadlessGame.h"

#include <cstdio>
#include <cstdlib>

#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUIStack.h"
#include "game/gui/MineralSourceUpgradeElement.h"
#include "game/gui/NativePopupMgr.h"
#include "game/gui/PlacementWindows.h"
#include "game/gui/TownWindows.h"
#include "game/gui/TutorialGates.h"
#include "game/input/SoundMgr.h"
#include "game/input/TouchManager.h"
#include "game/market/ShopWindow.h"
#include "game/states/GameEventManager.h"
#include "game/states/GameStateMachine.h"
#include "game/states/TownNeighbours.h"
#include "game/states/TownSessions.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Random.h"

namespace game {
namespace harness {

namespace {

// At file level because the clock function is handed to the engine without an object; this is why
// two games could not run side by side.
std::int64_t g_nowMillis = 0;
bool g_alive = false;

std::int64_t Clock() {
    return g_nowMillis;
}

}  // namespace

HeadlessGame::HeadlessGame() : HeadlessGame(Options{}) {}

// All three must switch together, or the states and the windows would answer through different
// sessions.
void HeadlessGame::UseSession(Session& session) {
    m_active = &session;
    m_machine->UseSession(session);
    GUIStack::GetInstance()->UseSession(session);
}

// The session is built before the machine, which takes it in its constructor, so the declaration
// order of these members matters. The session gets this object as its host while construction is
// still under way.
HeadlessGame::HeadlessGame(const Options& options)
    : m_session{.buyStateMaker = OwnBuyStateMaker(),
                .gameHost = *this,
                .loadingStateFactory =
                    options.loadingStates != nullptr ? *options.loadingStates : NullLoadingStateFactory(),
                .mineUpgradeRows = MineUpgradeStageCells(),
                .placementWindowFactory = PlainPlacementWindows(),
                .shopWindowFactory = PlainShopWindows(),
                .townStateMakers = TownOwnStateMakers(),
                .townSessionHooks = GetTownSessions(),
                .townWindowFactory = PlainTownWindows()},
      m_machine(std::make_unique<GameStateMachine>(m_session)),
      m_freeStorageBytes(options.freeStorageBytes),
      m_introStoryFinished(options.introStoryFinished) {
    if (g_alive) {
        std::fprintf(stderr, "HeadlessGame: one at a time\n");
        std::abort();
    }
    g_alive = true;
    SetScreen(options.screenWidth, options.screenHeight, options.screenType);
    // Set before the source is installed, so the first reading already gives the chosen start
    // time.
    g_nowMillis = options.startMillis;
    kesto::SystemImpl::SetTimeSource(&Clock);
    ResetGameClock();
    kesto::core::RandomSeedWith(options.randomSeed);
    m_application.SetFrameTime(kStepMillis);
    // An application registered earlier by a test is left in place; touch timing then follows that
    // one's frame time.
    if (kesto::System::GetApplication() == nullptr) kesto::System::SetApplicationInfo("", &m_application, "");
    TouchManager::DestroyInstance();
    TouchManager::CreateInstance();
    GUIStack::ResetForTests();
    GUIStack::GetInstance()->UseSession(m_session);
    KeyEventManager::DestroyInstance();
    KeyEventManager::CreateInstance();
    SoundMgr::DestroyInstance();
    if (options.soundEngine != nullptr) new SoundMgr(options.soundEngine);
    GameEventManager::DestroyInstance();
    StringMgr::DestroyInstance();
    if (!options.texts.empty()) StringMgr::CreateInstance()->LoadFromText(options.texts);
    ResetTutorialGatesForTests();
    ForgetLastShopPlace();
    NativePopupMgr::DestroyInstance();
    new NativePopupMgr(&alertBox, {});
}

HeadlessGame::~HeadlessGame() {
    // The states go while everything they may reach still stands.
    m_machine->PopAllStates();
    m_machine.reset();
    // The manager was given the address of the alert box, a member, so it has to go before the
    // members do.
    NativePopupMgr::DestroyInstance();
    GameEventManager::DestroyInstance();
    StringMgr::DestroyInstance();
    SoundMgr::DestroyInstance();
    GUIStack::ResetForTests();
    KeyEventManager::DestroyInstance();
    TouchManager::DestroyInstance();
    ResetTutorialGatesForTests();
    ForgetLastShopPlace();
    ResetGameClock();
    kesto::SystemImpl::SetTimeSource(nullptr);
    // Only this game's own registration is undone; it would otherwise point to a destroyed member.
    if (kesto::System::GetApplication() == &m_application) kesto::System::SetApplicationInfo("", nullptr, "");
    g_alive = false;
}

GameState* HeadlessGame::GetCurrentState() {
    return m_machine->GetCurrentState();
}

std::int64_t HeadlessGame::NowMillis() const {
    return g_nowMillis;
}

// Moves the clock alone: no state is updated and the animation time stays as it is.
void HeadlessGame::AdvanceMillis(std::int64_t ms) {
    g_nowMillis += ms;
}

void HeadlessGame::TouchBegin(std::int32_t id, float x, float y) {
    TouchManager::GetInstance()->QueueTouchBegin(id, x, y);
}

void HeadlessGame::TouchMove(std::int32_t id, float x, float y) {
    TouchManager::GetInstance()->QueueTouchMove(id, x, y);
}

void HeadlessGame::TouchEnd(std::int32_t id, float x, float y) {
    TouchManager::GetInstance()->QueueTouchEnd(id, x, y);
}

void HeadlessGame::TouchCancel(std::int32_t id, float x, float y) {
    TouchManager::GetInstance()->QueueTouchCancel(id, x, y);
}

void HeadlessGame::Tap(std::int32_t id, float x, float y) {
    TouchBegin(id, x, y);
    TouchEnd(id, x, y);
}

void HeadlessGame::Key(int key, int kind) {
    KeyEventManager::GetInstance()->AddEvent(key, kind);
}

// Time moves first, so touches and states see the new time. Keys are cleared last: one queued
// between steps is there for exactly one machine update, and one added during that update is
// dropped with it.
void HeadlessGame::Update() {
    AdvanceMillis(kStepMillis);
    animationMillis += kStepMillis;
    TouchManager::GetInstance()->Update();
    m_machine->UpdateCurrentState();
    KeyEventManager::GetInstance()->Clear();
}

void HeadlessGame::Render() {
    m_machine->RenderCurrentState();
}

void HeadlessGame::Frame() {
    Update();
    Render();
}

// Whole steps only, so the time can overshoot: 100 ms takes six frames and ends at 102. Zero or
// less runs none.
void HeadlessGame::RunFor(std::int64_t ms) {
    const std::int64_t end = NowMillis() + ms;
    while (NowMillis() < end) Frame();
}

// A nonzero type lasts until the next call; calling again without one returns to the class derived
// from the size.
void HeadlessGame::SetScreen(float width, float height, std::int32_t screenType) {
    m_width = width;
    m_height = height;
    m_screenType = screenType != 0 ? screenType : ScreenTypeFor(width, height);
}

// Judged from the size alone, so a screen type set by hand does not change the answer.
bool HeadlessGame::IsWideScreen() const {
    return ScreenTypeFor(m_width, m_height) == kScreenWidePhone;
}

// A second showing replaces the waiting handler without calling it.
void RecordingAlertBox::Show(const platform::AlertContent& alert, ButtonHandler onButton) {
    shown.push_back(alert);
    log.push_back("show " + alert.message);
    m_onButton = std::move(onButton);
    m_showing = true;
}

void RecordingAlertBox::Dismiss() {
    log.push_back("dismiss");
    m_showing = false;
    m_onButton = nullptr;
}

// Button 0 is accepted on every alert, button 1 only when the latest has another button. Any other
// index returns false and leaves the alert up.
bool RecordingAlertBox::PressButton(int buttonIndex) {
    if (!m_showing) return false;
    const int last = shown.back().hasOtherButton ? 1 : 0;
    if (buttonIndex < 0 || buttonIndex > last) return false;
    // The handler is taken out and the box marked closed before the call, because the handler may
    // lead to a new showing; clearing afterwards would wipe that alert's state.
    ButtonHandler handler = std::move(m_onButton);
    m_showing = false;
    log.push_back("press " + std::to_string(buttonIndex));
    if (handler) handler(buttonIndex);
    return true;
}

}  // namespace harness
}  // namespace game
