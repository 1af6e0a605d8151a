/*
 * Runs one play of the pond lottery, in which the player touches a frog to reveal a prize that was
 * drawn beforehand. GS_Lottery owns the window, LotteryGui, which owns the PlayController, which
 * steps from PlayingState to FinalState. Touches, updates and drawing travel down that chain,
 * while the win travels back up through a callback to GS_Lottery::OnPrizeWon, where the price is
 * taken and the prize credited. StartPlay has to draw the prize before a frog is touched, because
 * the touch only pays out what the controller already holds.
 */
#include "game/minigames/pond/LotteryPlay.h"

#include <utility>

#include "game/actors/MinigameGiver.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/MinigameMenuGui.h"
#include "game/minigames/lottery/Frog.h"
#include "game/minigames/lottery/FrogScene.h"
#include "game/minigames/lottery/PondSounds.h"
#include "game/minigames/lottery/PrizeLevelScene.h"
#include "game/minigames/pond/PlayWindows.h"
#include "game/states/GS_Shire.h"
#include "game/states/TownServices.h"
#include "renderer/TextureLoader.h"

namespace game {

namespace {

bool HasSize(int type) {
    return type == 1 || type == 2 || type == 3 || type == 5;
}

// The prize level's stage for a prize level: cheap, medium, big; -1 keeps it.
int StageOf(int level) {
    // Level 4 gives stage 1 and level 7 gives stage 2, while 0 or a negative level falls through
    // to -1.
    if (level == 1 || level == 2) return 0;
    if (level == 3 || level == 4) return 1;
    return level >= 5 ? 2 : -1;
}

}  // namespace

namespace Lottery {

void State::Update(int ms) {
    m_scene.Update(ms);
}

void State::Render() {
    m_scene.Draw();
}

PlayingState::PlayingState(PlayController& controller, FrogScene& scene)
    : State(scene), m_controller(controller), m_frogs(scene) {}

void PlayingState::Start() {
    m_chosen = nullptr;
    m_frogs.ResetFrogs();
    m_helpTimer = kHelpCycle;
}

void PlayingState::Update(int ms) {
    State::Update(ms);
    // The tick after the timer runs out only restarts the cycle and does not subtract ms: with 10
    // left, a 30 ms tick gives -20, and the next one gives kHelpCycle.
    m_helpTimer = m_helpTimer <= 0 ? kHelpCycle : m_helpTimer - ms;
}

bool PlayingState::IsFinished() const {
    const MultiSpriteAnimatedObject* effect = m_frogs.GetPrizeEffect();
    // Both the frog's kiss and the prize effect must have ended. A missing effect counts as not
    // finished, so the play does not move on before the effect exists.
    return m_chosen != nullptr && m_chosen->IsKissAnimFinished() && effect != nullptr &&
           effect->IsAnimationFinished();
}

void PlayingState::Render() {
    State::Render();
    if (IsHelpShown() && m_controller.GetLayout() != nullptr)
        m_controller.GetLayout()->DrawText(Lottery::Text(kHelpKey), kHelpElement, 0.0f, 0.0f, false,
                                           0xFFFFFFFFu);
}

void PlayingState::OnTouch(const kesto::core::Vector2f& point) {
    // One frog per play: since choosing a frog pays the price, this guard also keeps a second
    // touch from paying and crediting again. Start clears it.
    if (m_chosen != nullptr) return;
    Frog* frog = m_frogs.FindFrogAt(point);
    if (frog == nullptr) return;
    m_chosen = frog;
    // Paid and credited before any animation.
    m_controller.NotifyPrizeWon();
    // The level comes from the prize drawn earlier, so whichever frog is touched shows the same
    // result.
    frog->SetPrizeLevel(m_controller.prize.level);
    m_frogs.ChooseFrog(frog);
}

FinalState::FinalState(PlayController& controller, PrizeLevelScene& scene)
    : State(scene), m_controller(controller), m_level(scene) {}

void FinalState::Start() {
    IPondSounds& sounds = m_controller.GetSounds();
    sounds.StopMusic(0);
    m_waitTimer = m_textTimer = 0;
    m_textVisible = false;
    m_reward = m_level.GetRewardObject();
    if (m_reward != nullptr) m_reward->PlayAnimation(0, true);
    // The sound callback is passed only in this call. Render builds the text again on each frame
    // without it, so the sounds are not requested again there.
    m_text = BuildPrizeText(m_controller, false, [&sounds](const char* file) { sounds.Play(file, false); });
    m_level.StartZoom();
    m_level.AnimateZoom(kZoomFrom, kZoomTo, kZoomMs);
}

void FinalState::Update(int ms) {
    State::Update(ms);
    // Neither timer runs during the zoom, so kTextWait is counted from its end.
    if (m_level.IsZooming()) return;
    // The tick that carries the timer past kTextWait still returns here; the text appears on the
    // following one.
    if (m_waitTimer <= kTextWait) {
        m_waitTimer += ms;
        return;
    }
    m_textVisible = true;
    m_textTimer += ms;
}

void FinalState::Render() {
    State::Render();
    if (!m_textVisible || m_controller.GetLayout() == nullptr) return;
    m_text = BuildPrizeText(m_controller, true);
    m_controller.GetLayout()->DrawText(m_text, kTextElement, 0.0f, 0.0f, false, 0xFFFFFFFFu);
}

PlayController::PlayController(float boxWidth, float boxHeight, int pondKind_, int price_, bool wideScreen,
                               GUILayout* layout, IPondSounds& sounds, std::function<void()> prizeWon)
    : m_sounds(sounds),
      m_frogScene(std::make_unique<FrogScene>(pondKind_, wideScreen, sounds)),
      m_levelScene(std::make_unique<PrizeLevelScene>(boxWidth, boxHeight, pondKind_, wideScreen, sounds)),
      m_layout(layout),
      m_prizeWon(std::move(prizeWon)) {
    pondKind = pondKind_;
    price = price_;
    ResetPrize();
    // The states take references to the scenes and to this controller, so both scenes exist before
    // them, and Start runs only once both states do.
    m_playing = std::make_unique<PlayingState>(*this, *m_frogScene);
    m_final = std::make_unique<FinalState>(*this, *m_levelScene);
    Current().Start();
}

PlayController::~PlayController() = default;

State& PlayController::Current() const {
    return m_index == 0 ? static_cast<State&>(*m_playing) : static_cast<State&>(*m_final);
}

void PlayController::ResetPrize() {
    prize = Prize{};
    credited = false;
}

void PlayController::DrawPrize(int scenePondKind) {
    // A newly drawn prize starts as not yet credited.
    credited = false;
    prize = Lottery::DrawPrize(pondKind);
    m_frogScene->SetPrizeLevel(prize.level);
    m_frogScene->PlayLoopedAnimation(scenePondKind);
    // The level scene is prepared now, though FinalState shows it later. A level without a stage
    // leaves its looped animation alone, but ShowPrize is still called.
    const int stage = StageOf(prize.level);
    if (stage >= 0) m_levelScene->PlayLoopedAnimation(stage);
    m_levelScene->ShowPrize(prize.entity, prize.amount, prize.type, prize.level);
}

void PlayController::Update(int ms) {
    if (m_index != 1 && Current().IsFinished()) {
        // Stop has to come before the index changes, because Current picks the state by m_index.
        // The new state is started and also gets this tick's Update; nothing here steps back to
        // index 0.
        Current().Stop();
        ++m_index;
        Current().Start();
    }
    Current().Update(ms);
}

void PlayController::Render() {
    Current().Render();
}

void PlayController::OnTouch(const kesto::core::Vector2f& point) {
    Current().OnTouch(point);
}

bool PlayController::IsFinished() const {
    return m_index == 1 && m_final->IsFinished();
}

void PlayController::NotifyPrizeWon() {
    if (m_prizeWon) m_prizeWon();
}

}  // namespace Lottery

namespace {

int PlayLayout(const IGameHost& host) {
    const float h = host.GetScreenHeight();
    // The height test avoids dividing by zero and falls back to the phone layout. For example,
    // 1024 by 768 is 1.33 and counts as a tablet, while 1920 by 1080 is 1.78 and does not.
    const bool tablet = h > 0.0f && host.GetScreenWidth() / h < 1.4f;
    return tablet ? LotteryGui::kTabletLayout : LotteryGui::kPhoneLayout;
}

}  // namespace

LotteryGui::LotteryGui(Session& session, GS_Lottery& owner, PauseCallback pause, std::function<bool()> paused,
                       std::function<void()> exit)
    : CGui(PlayLayout(session.gameHost), true, true, true, 2), m_pause(pause), m_exit(exit), m_owner(owner) {
    SetOwnership(WindowOwnership::kOwner);
    SetCoversScreen(true);
    // m_pause and m_exit took their copies in the initialiser list, so the parameters can be moved
    // into the menu here.
    m_menu = std::make_unique<CMinigameMenuGui2>(
        session, MinigameMenuBase::kPondCaption, kExitQuestion, std::move(pause), std::move(paused),
        std::move(exit),
        MinigameMenuTown{[&session]() -> CGui* {
                             // The town is looked up on each call instead of being stored, and the
                             // menu gets null when there is none.
                             GS_Shire* town = Lottery::Town(session);
                             return town != nullptr ? town->GetOptionsWindow() : nullptr;
                         },
                         {}});
    // The prize box size stays 0 by 0 if the layout or the element is missing, or if its type is
    // not one that HasSize accepts.
    float width = 0.0f, height = 0.0f;
    if (GUILayout* layout = GetLayout();
        layout != nullptr && layout->IsElement(kPrizeBox) && HasSize(layout->GetType(kPrizeBox))) {
        width = static_cast<float>(layout->GetWord(kPrizeBox, 5));
        height = static_cast<float>(layout->GetWord(kPrizeBox, 6));
    }
    m_controller = std::make_unique<Lottery::PlayController>(
        width, height, owner.GetPondKind(), owner.GetPrice(), session.gameHost.IsWideScreen(), GetLayout(),
        owner.GetSounds(), [&owner] { owner.OnPrizeWon(); });
}

LotteryGui::~LotteryGui() {
    Lottery::HideWindow(m_menu.get());
    m_controller.reset();
}

TouchReceiver* LotteryGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    // Only a press that the base class did not take may go on to the frogs on release. The window
    // returns itself in either case.
    if (CGui::OnTouchPress(touch, pos) == nullptr) m_touchPending = true;
    return this;
}

void LotteryGui::OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) {
    CGui::OnTouchRelease(touch, pos);
    if (m_paused || !m_touchPending) return;
    m_touchPending = false;
    // The pending flag is already cleared, so a touch released during the block is dropped, not
    // delivered later.
    if (m_touchBlock <= 0) m_controller->OnTouch({pos.x, pos.y});
}

void LotteryGui::Show() {
    CGui::Show();
    m_touchBlock = 0;
}

void LotteryGui::OnClose() {
    CGui::OnClose();
    Lottery::HideWindow(m_menu.get());
}

void LotteryGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // The count may end below zero, as 10 left minus 16 gives -6, which is why the release tests
    // for <= 0.
    if (m_touchBlock >= 1) m_touchBlock -= elapsedMs;
    // Pausing freezes the play by withholding updates; Render still draws the last scene.
    if (!m_paused) m_controller->Update(elapsedMs);
}

void LotteryGui::RenderBackground() {
    m_controller->Render();
}

void LotteryGui::RenderOverlay() {
    if (GUILayout* layout = GetLayout())
        layout->DrawText(Lottery::Text(kMenuKey), kMenuLabel, 0.0f, 0.0f, false, 0xFFFFFFFFu);
}

void LotteryGui::OnButtonClicked(int element) {
    // The button only asks for the change. The callback leads to GS_Lottery::SetPaused, which
    // calls SetPaused below and switches the sound groups with it.
    if (element == kMenuButton && m_pause) m_pause(!m_paused, false);
}

void LotteryGui::SetPaused(bool paused) {
    GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
    if (paused) {
        Lottery::ShowWindow(m_menu.get());
    } else if (stack != nullptr && stack->Contains(m_menu.get())) {
        stack->RemoveGui(m_menu.get());
        // Started only when the menu was really on the stack, so that a touch made while closing
        // it does not choose a frog.
        m_touchBlock = kTouchBlockMs;
    }
    m_paused = paused;
}

GS_Lottery::GS_Lottery(Session& session, CWorkerMinigameGiver& giver, int pondKind, int price,
                       Lottery::IPondSounds& sounds)
    : MinigameGameState(session.townHost),
      m_session(session),
      m_sounds(sounds),
      m_price(price),
      m_pondKind(pondKind),
      m_giver(giver) {
    // The window's constructor reads the pond kind, price and sounds back from this state, so it
    // is created only after those members are set.
    m_window = std::make_unique<LotteryGui>(
        session, *this, [this](bool paused, bool) { SetPaused(paused, false); },
        [this] { return IsPaused(); }, [this] { Exit(); });
    // Borrowed from the window and valid only as long as the window lives.
    m_controller = &m_window->GetController();
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(kKissSlot, kesto::String("minigames/kiss.bsprite"), kesto::String());
    m_sounds.PlayMusic(kMusic);
}

GS_Lottery::~GS_Lottery() {
    Lottery::HideWindow(m_window.get());
    m_sounds.Play("sfx_ui_close_window.mpc", false);
    m_sounds.Play("sfx_amb_choose_pond.mpc", true);
    // The controller's callback reaches this state: the window goes first.
    m_window.reset();
}

void GS_Lottery::ResumeState() {
    Lottery::ShowWindow(m_window.get());
    // The suspend gave the town its bars back: they would cover the play.
    m_bars.Hide(m_session);
    // Coming back from a suspend opens the pause menu and keeps the prize already drawn; StartPlay
    // here would draw another. The sound groups are left as they are until the player resumes
    // through SetPaused.
    if (m_suspended) {
        m_window->SetPaused(true);
        return;
    }
    m_sounds.ResumeGroups(kMusicGroups, 0.2f);
    m_sounds.ResumeGroups(kEffectGroups, 0.0f);
    StartPlay();
}

void GS_Lottery::StartPlay() {
    m_controller->ResetPrize();
    m_giver.OnMinigameStarted();
    m_controller->DrawPrize(m_pondKind);
}

void GS_Lottery::SuspendState() {
    m_suspended = true;
    Lottery::HideWindow(m_window.get());
    m_bars.Restore(m_session);
    // The play's textures and sprites do not stay under the town.
    if (kesto::video::TextureLoader* textures = kesto::video::TextureLoader::GetInstance())
        textures->PurgeUnused();
    if (SpriteCache* cache = SpriteCache::GetInstance()) cache->PurgeUnused();
    m_sounds.StopAll(0.2f);
    m_sounds.PauseGroups(kMusicGroups, 0.2f);
}

void GS_Lottery::UpdateState() {
    if (m_controller->IsFinished()) PopState(true);
}

void GS_Lottery::SetPaused(bool paused, bool askToResume) {
    if (paused && askToResume) {
        const GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
        // With the pause menu already open, no question is added on top of it.
        if (stack == nullptr || !stack->Contains(&m_window->GetPauseMenu())) {
            // Not opaque: the play stays drawn under the question.
            CPopupGui* question = CPopupGui::ShowPopup(
                CPopupGui::kMessage, kResumeQuestion, &m_popups, [this] { SetPaused(false, false); }, {},
                false, false, 3, std::string(), std::string(), 0, CPopupGui::kNoReward, 0);
            if (question != nullptr) question->SetTextIsKey(true);
            // Marks the window as paused without SetPaused, which would open the pause menu as
            // well as the question.
            m_window->MarkPaused();
        }
    } else {
        m_window->SetPaused(paused);
    }
    if (paused) {
        m_sounds.PauseGroups(kMusicGroups, 0.2f);
        m_sounds.PauseGroups(kEffectGroups, 0.0f);
    } else {
        m_sounds.ResumeGroups(kMusicGroups, 0.2f);
        m_sounds.ResumeGroups(kEffectGroups, 0.0f);
    }
}

void GS_Lottery::OnPrizeWon() {
    {
        // The price or the free pond's stamp, and the prize: one save (the
        // giver's record is in it).
        const SavedTogether together(m_session.purse);
        // A paid pond books the price as a negative amount, so a price of 50 becomes -50. The free
        // pond charges nothing and records the time of play instead.
        if (m_pondKind != Lottery::kFreePond) {
            m_session.purse.Apply(PurseChange{
                .reason = PurseReason::kSpend, .entry = PurseEntry::kMoney, .amount = -m_price, .id = 1});
        } else {
            m_giver.StampLastPlayTime();
        }
        // Each pond kind reports its own quest object: kind 2 is kQuestObjectBase + 2.
        m_session.questEvents.NotifyEvent(kQuestEvent, kQuestObjectBase + m_pondKind, 1);
        m_controller->CreditPrize(m_session);
    }
    // Called after the block, once the joint save has closed.
    m_giver.SaveLastPlayTime();
}

}  // namespace game
