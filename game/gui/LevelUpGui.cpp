/*
 * Builds, pays out and draws the level-up popup. The constructor does most of the work: it looks
 * up the level's entry, fits the reward icons, pays the profile and chooses between the two button
 * sets. Show and OnClose then hide and bring back the map effects and flying icons, while Update
 * advances the animations that the two render methods draw. Outside services are reached through
 * WindowSession, and a click on continue is passed to the owner's callback.
 */
#include "game/gui/LevelUpGui.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/AdBanner.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Keyboard.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShareBubble.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr int kRewardIconElement[CLevelUpGui::kMaxRewards] = {CLevelUpGui::kRewardIcon0,
                                                              CLevelUpGui::kRewardIcon1};
constexpr int kRewardTextElement[CLevelUpGui::kMaxRewards] = {CLevelUpGui::kRewardText0,
                                                              CLevelUpGui::kRewardText1};
std::string Text(const std::string& key) {
    return GetTextOrKey(key.c_str());
}

// With no window stack the calls go to NullSession(), so the methods here can use the session
// without a null check.
Session& WindowSession() {
    return GUIStack::HasInstance() ? GUIStack::GetInstance()->GetSession() : NullSession();
}

}  // namespace

// Construction pays the rewards, so build this window once per level gained: a second one for the
// same level would pay again.
CLevelUpGui::CLevelUpGui(int level, std::string titleKey, std::string bodyKey,
                         std::function<void()> onContinue)
    : CGui(kLayout, true, true, true, kOrder),
      m_level(level),
      m_titleKey(std::move(titleKey)),
      m_bodyKey(std::move(bodyKey)),
      m_onContinue(std::move(onContinue)) {
    Session& session = WindowSession();
    // Without an entry the window still opens, but shows no rewards, pays nothing and sends no
    // event.
    if (const CLevelUpEntityManager* levels = CLevelUpEntityManager::GetInstance())
        m_levelEntry = levels->GetLevelEntry(level);
    m_shareBubble = session.shareBubbleMaker.Make({}, 1, kShareMessage);

    const int coins = m_levelEntry != nullptr ? m_levelEntry->GetInt1() : 0;
    const int rubies = m_levelEntry != nullptr ? m_levelEntry->GetInt2() : 0;
    const int energy = m_levelEntry != nullptr ? m_levelEntry->GetMaxEnergy() : 0;
    // Counts every non-zero reward, so it can be 3 although only kMaxRewards are shown. It is
    // needed before the AddReward calls, because they fit their icons with the offset derived from
    // it.
    m_rewardCount = (coins != 0) + (rubies != 0) + (energy != 0);
    const GUILayout* layout = GetLayout();
    // A lone reward sits halfway between the two icon places: with X words 400 and 600 the offset
    // is 100, which moves slot 0 to 500.
    if (m_rewardCount == 1 && layout != nullptr)
        m_rewardOffset = static_cast<float>(layout->GetWord(kRewardIcon1, kLayoutWordX) -
                                            layout->GetWord(kRewardIcon0, kLayoutWordX)) /
                         2.0f;
    if (coins != 0) AddReward(kCoinAnim, std::string("+").append(FormatNumber(coins)));
    if (rubies != 0) AddReward(kRubyAnim, std::string("+").append(std::to_string(rubies)));
    // Energy is shown only when a slot is left. With coins and rubies both present it is not
    // displayed, but PayRewards still applies it.
    if (energy != 0 && m_shownRewards <= 1)
        AddReward(kEnergyAnim, std::string("+").append(std::to_string(energy)));

    m_butterflies = std::make_unique<CelebrationButterflies>(session.gameHost.GetScreenWidth(),
                                                             session.gameHost.GetScreenHeight());

    PayRewards();
    m_sharingLimited = session.coppaAccessor.IsCoppaLimited();
    // One button set is shown at a time: continue beside share, or the lone continue when sharing
    // is limited.
    if (GUILayout* shown = GetLayout()) {
        for (int element : {kContinueArt, kShareArt, kContinueZone, kShareZone})
            shown->SetElementShown(element, !m_sharingLimited);
        for (int element : {kLoneContinueArt, kLoneContinueZone})
            shown->SetElementShown(element, m_sharingLimited);
    }
}

// The bubble is destroyed with this window, so it is taken off first, even when OnClose has not
// run.
CLevelUpGui::~CLevelUpGui() {
    TakeShareBubbleOff(m_shareBubble.get());
}

void CLevelUpGui::AddReward(int animation, std::string text) {
    if (m_shownRewards >= kMaxRewards) return;
    const auto slot = static_cast<std::size_t>(m_shownRewards++);
    m_rewardIcons[slot] = std::make_unique<SpritePlayer>(
        kesto::String(JumpingIconSprite(WindowSession().gameHost.GetScreenWidth())), 0.0f, 0.0f);
    m_rewardIcons[slot]->SetAnim(animation, true);
    // The icon is positioned once, here; changing m_rewardOffset later would move the amount text
    // but not the icon.
    if (const GUILayout* layout = GetLayout())
        FitIntoElement(*layout, kRewardIconElement[slot], *m_rewardIcons[slot], m_rewardOffset);
    m_rewardTexts[slot] = std::move(text);
    m_rewardAnims[slot] = animation;
}

int CLevelUpGui::GetRewardAnimation(int slot) const {
    return m_rewardAnims[static_cast<std::size_t>(slot)];
}

// Needs both a player and a level entry; otherwise nothing is paid, no event goes out and the
// launch count is kept. Currency 0 is coins and 1 is rubies.
void CLevelUpGui::PayRewards() {
    CPlayer* player = CPlayer::GetInstance();
    if (player == nullptr || m_levelEntry == nullptr) return;
    const int coins = m_levelEntry->GetInt1();
    const int rubies = m_levelEntry->GetInt2();
    // A negative amount in the entry pays 0, so a level can't take money away.
    player->AddMoney(std::max(coins, 0), 0, false);
    player->AddMoney(std::max(rubies, 0), 1, false);
    // The new maximum is set before the refill, so that the refill works with it and not with the
    // previous level's.
    player->SetMaxEnergy(m_levelEntry->GetMaxEnergy());
    player->RefillEnergy();
    const std::uint32_t sessions = common::SessionTrackingMgr::GetLaunchCount();
    // The two balances are read after the payment, so the event reports them with the rewards
    // included.
    WindowSession().popupServices.SendTrackingEvent(
        kLevelUpEvent, {player->GetMoney(1), player->GetMoney(0), coins, m_levelEntry->GetMaxEnergy(),
                        static_cast<std::int64_t>(player->GetOwnedExpansions().size()), rubies,
                        static_cast<std::int64_t>(sessions), m_levelEntry->GetXpRequired()});
    // Cleared only once its value has been sent, so the next event starts counting launches from
    // this one.
    common::SessionTrackingMgr::SetLaunchCount(0);
}

// Call this before AddUnlockedItem, which uses the offset when it fits an icon; icons already made
// don't move. With two items and X words of 500 and 300 the offset is 100, which puts them at 600
// and 400, even about 500. Other counts use no offset.
void CLevelUpGui::SetUnlockedCount(int count) {
    m_unlockedCount = count;
    const GUILayout* layout = GetLayout();
    m_unlockedOffset = count == 2 && layout != nullptr
                           ? static_cast<float>(layout->GetWord(kUnlockedIcon0, kLayoutWordX) -
                                                layout->GetWord(kUnlockedIcon0 + 1, kLayoutWordX)) /
                                 2.0f
                           : 0.0f;
}

// A slot outside 0 to 2 is ignored, and a second item for the same slot replaces the first icon.
void CLevelUpGui::AddUnlockedItem(const CTemplateEntity& item, int slot, int baseElement) {
    if (slot < 0 || slot >= kMaxUnlocked) return;
    std::unique_ptr<SpritePlayer> icon = MakeItemIcon(item);
    if (const GUILayout* layout = GetLayout())
        FitIntoElement(*layout, baseElement + slot, *icon, m_unlockedOffset);
    m_unlockedIcons[static_cast<std::size_t>(slot)] = std::move(icon);
}

void CLevelUpGui::Show() {
    Session& session = WindowSession();
    session.keyboard.Hide();
    // The town map is not drawn under the popup, nor its effects.
    SetCoversScreen(true);
    session.mapEffects.SetHidden(true);
    session.flyingIcons.SetHidden(true);
    m_fanfare.Start(kLevelUpSound);
    if (!m_sharingLimited) {
        if (GUILayout* layout = GetLayout()) layout->SetElementEnabled(kShareZone, 1);
    }
    session.adBanner.HideBanner();
}

// Undoes the hiding done in Show; without this the map effects and flying icons would stay hidden
// after the popup.
void CLevelUpGui::OnClose() {
    CGui::OnClose();
    WindowSession().flyingIcons.SetHidden(false);
    WindowSession().mapEffects.SetHidden(false);
    TakeShareBubbleOff(m_shareBubble.get());
}

void CLevelUpGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // Negative steps count as 0, since the unsigned clock would otherwise run backwards, or wrap
    // to a huge value from 0.
    m_clockMs += static_cast<std::uint64_t>(std::max(elapsedMs, 0));
    m_butterflies->Update(elapsedMs);
    for (auto& icon : m_rewardIcons)
        if (icon != nullptr) icon->Update(elapsedMs);
    m_fanfare.Update();
}

void CLevelUpGui::RenderBackground() {
    const Session& session = WindowSession();
    // The rays are drawn first, so the butterflies appear over them.
    DrawRewardRaysBackground(
        {session.gameHost.GetScreenWidth(), session.gameHost.GetScreenHeight(), m_clockMs, {}});
    m_butterflies->Draw();
}

void CLevelUpGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const auto draw = [layout](const std::string& text, int element, float dx) {
        layout->DrawText(text, element, dx, 0.0f, false, 0xFFFFFFFFu);
    };
    draw(Text(m_titleKey), kTitle, 0.0f);
    draw(WithLevelNumber(Text(m_bodyKey), m_level), kBody, 0.0f);
    draw(Text("STR_UI_QUEST_REWARDS2"), kRewardsHeading, 0.0f);
    draw(Text("STR_UI_QUEST_UNLOCKED"), kUnlockedHeading, 0.0f);
    if (m_sharingLimited) {
        draw(Text("STR_BUT_CONTINUE"), kLoneContinueCaption, 0.0f);
    } else {
        draw(Text("STR_BUT_SHARE"), kShareCaption, 0.0f);
        draw(Text("STR_BUT_CONTINUE"), kContinueCaption, 0.0f);
    }
    for (auto& icon : m_unlockedIcons)
        if (icon != nullptr) icon->Draw();
    for (auto& icon : m_rewardIcons)
        if (icon != nullptr) icon->Draw();
    // Icons got the offset when they were fitted, while the text gets it at each draw, which keeps
    // an amount in line with its icon.
    for (int slot = 0; slot < m_shownRewards; ++slot)
        draw(m_rewardTexts[static_cast<std::size_t>(slot)], kRewardTextElement[slot], m_rewardOffset);
}

void CLevelUpGui::OnButtonClicked(int element) {
    if (element == kContinueZone || element == kLoneContinueZone) {
        PlayUiSound("sfx_ui_close_window.mpc");
        // The callback comes last and the window does not take itself off the stack; with no
        // callback a click only plays the sound.
        if (m_onContinue) m_onContinue();
    } else if (element == kShareZone) {
        ToggleShareBubble(m_shareBubble.get(), kLayout, kShareZone);
    }
}

bool CLevelUpGui::OnKeyRelease(int key) {
    // Both continue zones share one branch in OnButtonClicked, so the back key also works when the
    // lone button is shown.
    if (key == KeyEventManager::kKeyBack) OnButtonClicked(kContinueZone);
    return true;
}

}  // namespace game
