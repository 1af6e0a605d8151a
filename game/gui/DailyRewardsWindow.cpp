#include "game/gui/DailyRewardsWindow.h"

#include <string>

#include "datarecords/entities/types/CDailyRewardsAddingStatsTemplateEntity.h"
#include "datarecords/entities/types/CDailyRewardsDaysTemplateEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShapePainter.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/player/DailyRewards.h"
#include "game/player/Player.h"

namespace game {

namespace {

Session& WindowSession() {
    return GUIStack::HasInstance() ? GUIStack::GetInstance()->GetSession() : NullSession();
}

std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}

constexpr float kIconSpacing = 0.5f;

}  // namespace

CDailyRewardsPlainGui::CDailyRewardsPlainGui() : CGui(kLayout, true, false, true, kOrder) {
    SetOwnership(WindowOwnership::kOwner);
}

CDailyRewardsPlainGui::~CDailyRewardsPlainGui() = default;

int CDailyRewardsPlainGui::GetIconCount(int day) const {
    return day >= 1 && day <= kDays ? static_cast<int>(m_icons[static_cast<std::size_t>(day - 1)].size()) : 0;
}

void CDailyRewardsPlainGui::AddStatIcon(int day, int kind) {
    static constexpr int kAnimations[] = {kCoinAnim, kRubyAnim, kExperienceAnim, kEnergyAnim};
    if (kind < 0 || kind > 3) return;
    auto icon = std::make_unique<SpritePlayer>(
        kesto::String(JumpingIconSprite(WindowSession().gameHost.GetScreenWidth())), 0.0f, 0.0f);
    icon->SetAnim(kAnimations[kind], true);
    m_icons[static_cast<std::size_t>(day - 1)].push_back(std::move(icon));
}

void CDailyRewardsPlainGui::Refresh() {
    for (auto& icons : m_icons) icons.clear();
    const CPlayer* player = CPlayer::GetInstance();
    if (player == nullptr) return;
    const CDailyRewardsManager& rewards = player->GetDailyRewards();
    m_currentDay = static_cast<int>(rewards.GetState().currentDay);
    m_collected = rewards.GetState().collected;
    for (int day = 1; day <= kDays; ++day) {
        const std::shared_ptr<CDailyRewardsDaysTemplateEntity> entry = rewards.GetReward(day);
        if (entry == nullptr) continue;
        // A random day shows its pick, any other day all its rewards.
        const int choice = entry->GetRandomReward() != 0 ? rewards.GetChoice(day) : 0;
        for (int n = 1; n <= 3; ++n) {
            if (choice != 0 && choice != n) continue;
            if (const CDailyRewardsAddingStatsTemplateEntity* stats = entry->GetAddingStats(n))
                AddStatIcon(day, stats->GetRewardType());
        }
        for (int n = 1; n <= 3; ++n) {
            if (choice != 0 && choice != n + 3) continue;
            if (const CTemplateEntity* item = entry->GetItemTemplate(n))
                m_icons[static_cast<std::size_t>(day - 1)].push_back(MakeItemIcon(*item));
        }
    }
    const GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    float box[4];
    for (int day = 1; day <= kDays; ++day) {
        auto& icons = m_icons[static_cast<std::size_t>(day - 1)];
        if (!layout->GetElementRect(kFirstDayBox + day - 1, box)) continue;
        // Side by side, centred in the day's box.
        const float step = box[2] * kIconSpacing;
        const float first = -step * static_cast<float>(icons.size() - 1) / 2.0f;
        for (std::size_t i = 0; i < icons.size(); ++i)
            FitIntoElement(*layout, kFirstDayBox + day - 1, *icons[i], first + step * static_cast<float>(i));
    }
}

void CDailyRewardsPlainGui::RenderBackground() {
    DimScreen(0xA0000000u);
    const GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    IShapePainter& painter = WindowSession().shapePainter;
    float box[4];
    for (int day = 1; day <= kDays; ++day) {
        if (!layout->GetElementRect(kFirstDayBox + day - 1, box)) continue;
        const bool reached = day < m_currentDay || (day == m_currentDay && m_collected);
        const std::uint32_t colour = day == m_currentDay ? kTodayColour
                                     : reached           ? kReachedColour
                                                         : kDayColour;
        const kesto::core::Vector2f corners[4] = {{box[0], box[1]},
                                                  {box[0] + box[2], box[1]},
                                                  {box[0] + box[2], box[1] + box[3]},
                                                  {box[0], box[1] + box[3]}};
        painter.DrawSolidQuad(corners, ApplyFade(colour));
    }
}

void CDailyRewardsPlainGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(Text("STR_DAILY_REWARDS"), kTitle, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    layout->DrawText(Text("STR_BUT_OK"), kOkCaption, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    for (int day = 1; day <= kDays; ++day)
        layout->DrawText(std::to_string(day), kFirstDayLabel + day - 1, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    for (auto& icons : m_icons)
        for (auto& icon : icons) icon->Draw();
}

void CDailyRewardsPlainGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    for (auto& icons : m_icons)
        for (auto& icon : icons) icon->Update(elapsedMs);
}

void CDailyRewardsPlainGui::OnButtonClicked(int element) {
    if (element != kOkZone) return;
    PlayUiSound("sfx_ui_close_window.mpc");
    Hide();
}

bool CDailyRewardsPlainGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) OnButtonClicked(kOkZone);
    return true;
}

PlainDailyRewardWindow::PlainDailyRewardWindow() = default;

PlainDailyRewardWindow::~PlainDailyRewardWindow() {
    Release();
}

void PlainDailyRewardWindow::Show() {
    GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
    if (stack == nullptr || !GUIMgr::HasInstance()) return;
    if (m_window == nullptr) {
        m_window = std::make_unique<CDailyRewardsPlainGui>();
        if (m_window->GetLayout() == nullptr) {
            m_window.reset();
            return;
        }
    }
    m_window->Refresh();
    if (!stack->Contains(m_window.get())) {
        m_window->ResetShowState();
        stack->AddGui(m_window.get());
    }
}

bool PlainDailyRewardWindow::IsShown() const {
    return m_window != nullptr && GUIStack::HasInstance() &&
           GUIStack::GetInstance()->Contains(m_window.get()) && !m_window->IsHideRequested();
}

void PlainDailyRewardWindow::Release() {
    if (m_window == nullptr) return;
    if (GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(m_window.get()))
        GUIStack::GetInstance()->RemoveGui(m_window.get());
    m_window.reset();
}

}  // namespace game
