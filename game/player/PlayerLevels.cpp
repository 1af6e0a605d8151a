// CPlayer: experience, levels, the energy cap and the tutorial step.

#include <algorithm>
#include <climits>

#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/TrackingLevel.h"
#include "game/ads/AgeGateServices.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/features/PendingPopupServices.h"
#include "game/features/RateGameRule.h"
#include "game/input/SoundMgr.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "game/player/QuestServices.h"
#include "lib/zephra/source/CrmPointcuts.h"

namespace {

// A missing manager counts as 0 levels, so AddXp and CheckLevelUp, which act only below the count,
// change nothing.
int LevelCount() {
    const CLevelUpEntityManager* levels = CLevelUpEntityManager::GetInstance();
    return levels != nullptr ? levels->GetLevelCount() : 0;
}

}  // namespace

// Runs CheckLevelUp even for an `amount` of 0, which lets TopUpXp trigger a level-up that is
// already due. At the top level the XP stays as it is.
void CPlayer::AddXp(int32_t amount, bool silent) {
    if (amount >= 1 && !silent) PlaySound("sfx_rewards_collect_xp.mpc");
    const int count = LevelCount();
    if (GetLevel() >= count) return;
    // Summed in 64 bits so it cannot overflow, then held to the top level's XP: with 5000 there,
    // 4900 plus 300 is stored as 5000. A negative cap is no limit, and only the int32_t range
    // applies.
    int64_t sum = static_cast<int64_t>(GetXp()) + amount;
    const int32_t cap = GetLevelXp(count);
    if (cap >= 0 && sum > cap) sum = cap;
    m_record.SetXP(static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)));
    CheckLevelUp();
}

// Climbs one level per turn, so each level gets its own pointcut, popup and save. With 100 and 250
// XP required for levels 2 and 3, a level 1 player at 260 XP goes round twice.
void CPlayer::CheckLevelUp() {
    const int count = LevelCount();
    while (GetLevel() < count) {
        const int32_t next = GetNextLevelXp();
        // A level without a row cannot be reached: the table has a gap.
        if (next < 0 || GetXp() < next) return;
        const int16_t level = static_cast<int16_t>(GetLevel() + 1);
        // Set before the calls below, because the rate prompt and the level session both read the
        // new level through GetLevel.
        m_record.SetLevel(level);
        ShowRateGameIfDue();
        Pointcut("level_up", "{\"level\":" + std::to_string(level) + "}");
        StartLevelSession();
        m_services.pendingPopups->AddPopup(game::kLevelUpPopup, level);
        SaveGame();
    }
}

// Level 0 and below need 0 XP; -1 means the table is absent or ends before `level`.
int32_t CPlayer::GetLevelXp(int level) const {
    if (level < 1) return 0;
    const CLevelUpEntityManager* levels = CLevelUpEntityManager::GetInstance();
    if (levels == nullptr || level > levels->GetLevelCount()) return -1;
    return levels->GetXpRequired(level);
}

// At the top level this is that level's own requirement, not a further one.
int32_t CPlayer::GetNextLevelXp() const {
    const int level = GetLevel();
    return GetLevelXp(level >= LevelCount() ? level : level + 1);
}

// Raises XP to what the current level requires and never lowers it: at level 3 requiring 250, 180
// XP gains 70 and 300 XP gains 0.
void CPlayer::TopUpXp() {
    const int level = std::clamp(GetLevel(), 0, LevelCount());
    const int32_t target = GetLevelXp(level);
    AddXp(GetXp() < target ? target - GetXp() : 0, false);
}

int32_t CPlayer::ComputeMaxEnergy() const {
    const CLevelUpEntityManager* levels = CLevelUpEntityManager::GetInstance();
    if (levels == nullptr || GetLevel() < 1) return CLevelUpEntityManager::kDefaultEnergyCap;
    return levels->GetEnergyCap(GetLevel());
}

// The record carries the answer into the save and the rule holds it for this run; both must change
// together, as LoadForGame derives one from the other.
void CPlayer::MarkRateGameAnswered() {
    m_record.SetRateGameAnswered(1);
    m_rateRule.disabled = true;
}

void CPlayer::ClearRateGameAnswered() {
    m_record.SetRateGameAnswered(0);
    m_rateRule.disabled = false;
}

bool CPlayer::IsRateGameAnswered() const {
    return m_record.GetRateGameAnswered() > 0;
}

void CPlayer::ShowRateGameIfDue() {
    if (m_record.GetRateGameAnswered() > 0) return;
    if (m_rateRule.Accepts(GetLevel())) m_services.ratePrompt->Show();
}

// Named after the current level, so call it once the level is set.
void CPlayer::StartLevelSession() {
    game::common::SessionTrackingMgr* sessions = game::common::SessionTrackingMgr::GetInstance();
    if (sessions == nullptr) {
        m_levelSession = nullptr;
        return;
    }
    const std::string name = "level_" + std::to_string(GetLevel());
    m_levelSession = sessions->FindSession(name);
    if (m_levelSession == nullptr) m_levelSession = sessions->GetOrCreateSession(name);
}

void CPlayer::SetTutorialStep(int16_t step) {
    // This setter also runs the step's actions; code that only needs the value stored writes to
    // m_record directly, as Save does.
    m_record.SetTutorialStep(step);
    if (step == 0) {
        int64_t seconds = 0;
        if (m_services.ageGate->IsGameFreshInstall() && m_services.host->GetPlaySeconds(seconds))
            SendEvent(51903, {108490, seconds, GetTrackingLevelValue()});
    } else if (step == kTutorialFinished) {
        SendEvent(13043, {13788, GetTrackingLevelValue()});
        m_services.quests->UpdateAvailableQuests();
        m_services.host->SetTutorialFinished();
        // The cast through uint32_t keeps the low 32 bits of the time.
        m_record.SetLastExpansionTime(
            static_cast<int32_t>(static_cast<uint32_t>(m_services.session->clock.GetGameTime())));
        m_services.host->SpawnMinigameGivers();
        if (!s_launchSent) {
            Pointcut("launch", "{\"first_time\":true,\"resumed\":false}");
            RequestServerTime(m_services.session->serverTimeClient, m_services.session->clock);
            s_launchSent = true;
        }
    }
}

void CPlayer::RewriteLoadedTutorialStep() {
    int16_t step = m_record.GetTutorialStep();
    // An interrupted tutorial resumes at a safe step.
    if (step >= 9 && step <= 11) step = 8;
    // A loaded finished step moves on to done without the completion actions of SetTutorialStep.
    if (step == kTutorialFinished) step = kTutorialDone;
    m_record.SetTutorialStep(step);
    // Tests the rewritten step: a save at 10 is now 8 and counts as a fresh install.
    if (step <= 11) m_services.ageGate->SetGameFreshInstall(true);
}
