/*
 * Runs one whack-a-worm round as a game state with its own window. The state fills a setup that
 * refers to the window as the round's screen and to a small host object, and the window creates
 * and owns the playfield from it. Frames, drawing and taps go from the window to the playfield,
 * which calls back into the window for pick-ups and progress. Window and host must therefore
 * outlive the playfield. The state polls the playfield and pops itself when the round is finished
 * or could not start.
 */
#include "game/minigames/whackaworm/WormRoundState.h"

#include "datarecords/entities/gen/CWhackAWormEntity.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// Ten columns of ground cells from the left edge, five rows under the
// round's bar; the pick-ups fly to the top left.
constexpr WormCells kCells{0.0f, 150.0f, 80.0f, 238.0f};
constexpr kesto::core::Rectf kHud(0.0f, 0.0f, 200.0f, 60.0f);
constexpr int kBackdropFrame = 0;

}  // namespace

class WormRoundState::Host : public IWormRoundHost {
public:
    explicit Host(int templateId) : m_templateId(templateId) {}
    int GetTemplateId() const override { return m_templateId; }
    // Handed out by reference so that the playfield can fill and reset the slot itself.
    std::shared_ptr<CWhackAWormEntity>& MinigameEntitySlot() override { return m_entity; }

private:
    int m_templateId;
    std::shared_ptr<CWhackAWormEntity> m_entity;
};

WormFieldWindow::WormFieldWindow()
    : CGui(kLayout, true, true, true, 2),
      m_backdrop(kesto::stream::StreamManager::GetMainGroup(), kesto::String(kWormUiSprite), kCells.left,
                 kCells.top) {
    SetOwnership(WindowOwnership::kOwner);
    m_backdrop.SetFrame(kBackdropFrame);
}

WormFieldWindow::~WormFieldWindow() {
    // The playfield's popups leave the stack before the window does.
    m_field.reset();
}

// Returns false when the tables cannot make a round; the window then has no playfield, which is
// why the other methods test for null.
bool WormFieldWindow::StartRound(WormRoundSetup setup) {
    m_field = CWormPlayfield::Create(setup);
    return m_field != nullptr;
}

TouchReceiver* WormFieldWindow::OnTouchPress(int, kesto::core::TVector2D<float>) {
    return this;
}

// A tap counts on release, at the point where the finger is lifted; the press only claims the
// touch.
void WormFieldWindow::OnTouchRelease(int, kesto::core::TVector2D<float> pos) {
    if (m_field != nullptr) m_field->HandleTap(pos, m_whirlActive);
}

void WormFieldWindow::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    if (m_field != nullptr) m_field->Update(elapsedMs);
}

void WormFieldWindow::RenderBackground() {
    // Drawn first so that the field's tiles and worms lie over it.
    m_backdrop.Draw();
    if (m_field != nullptr) m_field->Render();
}

void WormFieldWindow::SetProgress(float value, bool isMaximum) {
    (isMaximum ? m_progressMaximum : m_progress) = value;
}

// There is no flight here: the reward is credited before the call returns, so position and target
// go unused.
void WormFieldWindow::SpawnRewardPickup(int amount, int kind, kesto::core::Vector2f, Collected collected,
                                        const kesto::core::Rectf&) {
    if (collected) collected(amount, kind);
}

void WormFieldWindow::SpawnWhirlPickup(kesto::core::Vector2f, kesto::Pellis::Sprite*,
                                       const kesto::core::Rectf&) {
    ++m_magicWhirls;
}

// The round is made right here; a failure is only kept in m_started, and UpdateState acts on it.
WormRoundState::WormRoundState(Session& session, int hostTemplateId)
    : MinigameGameState(session.townHost), m_host(std::make_unique<Host>(hostTemplateId)) {
    // Screen and audio are references and must be bound on creation; savedWith stays null, so
    // CommitRound writes the rounds file itself.
    WormRoundSetup setup{.screen = m_window, .audio = GameWormAudio()};
    // Holds the session by reference, as the clock function below does, so the session must
    // outlive this state.
    setup.track = [&session](int id, const std::vector<std::int64_t>& values) {
        session.popupServices.SendTrackingEvent(id, values);
    };
    setup.host = m_host.get();
    setup.cells = kCells;
    setup.hud = kHud;
    setup.progressPath = kesto::System::GetUserFolder("whackawormdata");
    const GameClock& clock = session.clock;
    setup.gameTime = [&clock] { return clock.GetGameTime(); };
    setup.startTime = clock.GetGameTime();
    m_started = m_window.StartRound(std::move(setup));
}

WormRoundState::~WormRoundState() {
    // Takes the window off the stack before it is destroyed as a member; otherwise the stack would
    // keep a dangling pointer.
    SuspendState();
}

void WormRoundState::ResumeState() {
    GUIStack* stack = GUIStack::GetInstance();
    // The Contains test keeps a repeated resume from adding the window twice.
    if (m_started && !stack->Contains(&m_window)) stack->AddGui(&m_window);
}

void WormRoundState::SuspendState() {
    if (!GUIStack::HasInstance()) return;
    GUIStack* stack = GUIStack::GetInstance();
    if (stack->Contains(&m_window)) stack->RemoveGui(&m_window);
}

void WormRoundState::UpdateState() {
    const CWormPlayfield* field = m_window.GetPlayfield();
    // A round that failed to start is popped on the first update, without its window ever being
    // shown.
    if (!m_started || field == nullptr || field->GetState() == CWormPlayfield::kFinished) PopState(true);
}

void WormRoundState::SetPaused(bool paused, bool) {
    if (CWormPlayfield* field = m_window.GetPlayfield()) field->SetPaused(paused);
}

namespace {

class GameWormRounds : public IWormRounds {
public:
    GameState* MakeRound(Session& session, int hostTemplateId) override {
        // Nothing here keeps the pointer, so the caller takes it over; a state is returned even if
        // its round could not start.
        return new WormRoundState(session, hostTemplateId);
    }
};

}  // namespace

IWormRounds& WhackAWormRounds() {
    static GameWormRounds rounds;
    return rounds;
}

}  // namespace game
