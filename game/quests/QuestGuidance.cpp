// CQuestManager: the guidance highlights of the tutorial quests and tasks.

#include "game/map/GameMap.h"
#include "game/quests/QuestHost.h"
#include "game/quests/QuestLookup.h"
#include "game/quests/QuestManager.h"

namespace {

constexpr int kWorldGuidanceKind = 14;
constexpr int kFreeRubiesKind = 25;
// The shop window's free-rubies element in its three layouts.
constexpr int kShopFreeRubiesElement = 120;
constexpr int kShopLayoutTablet = 38;
constexpr int kShopLayoutWide = 39;
constexpr int kShopLayoutPhone = 35;

}  // namespace

// -1 in both fields means that no window element is targeted. HighlightTask calls this first, so
// an old target is dropped even for an id it does not know.
void CQuestManager::ResetTarget() {
    m_targetElement = -1;
    m_targetLayout = -1;
}

// The switch handles tasks tied to a fixed menu item by id and works in both directions. The rest
// goes by the task's kind and runs only when switching on.
void CQuestManager::HighlightTask(int id, bool on) {
    ResetTarget();
    switch (id) {
        case 440:
            SetMenuHighlight(0, on);
            break;
        case 558:
            SetMenuHighlight(1, on);
            break;
        case 655:
            SetMenuHighlight(2, on);
            break;
        case 1075:
            SetMenuHighlight(3, on);
            Host().SetHighlightedIsland(on ? 2 : 0);
            break;
        case 1079:
            Host().SetHighlightedIsland(on ? 3 : 0);
            SetMenuHighlight(3, on);
            break;
        case 1087:
            SetMenuHighlight(4, on);
            if (game::CGameMap::GetInstance() != nullptr) Host().SetOptionsTutorialHighlight(on);
            break;
        default:
            break;
    }
    // Switching off can stop here, since ResetTarget has already dropped the shop target that the
    // kind branch below sets.
    if (!on) return;
    const std::shared_ptr<CTaskTemplateEntity> task = game::quests::FindTask(id);
    if (task == nullptr) return;
    if (task->GetKind() == kWorldGuidanceKind) {
        Host().RaiseWorldGuidance();
    } else if (task->GetKind() == kFreeRubiesKind) {
        m_targetElement = kShopFreeRubiesElement;
        // The tablet test comes first, so a screen that answers yes to both questions gets the
        // tablet layout.
        m_targetLayout = Host().IsTabletScreen() ? kShopLayoutTablet
                         : Host().IsWideScreen() ? kShopLayoutWide
                                                 : kShopLayoutPhone;
    }
}

void CQuestManager::ClearTaskHighlights() {
    // The ids are collected before any highlight changes. A quest missing from the table adds
    // none, and a task shared by two quests is simply switched off twice.
    std::vector<int32_t> tasks;
    for (const auto& [id, status] : m_statuses) {
        if (const std::shared_ptr<CQuestTemplateEntity> quest = game::quests::FindQuest(id))
            tasks.insert(tasks.end(), quest->m_taskIds.begin(), quest->m_taskIds.end());
    }
    for (int32_t task : tasks) HighlightTask(task, false);
}

void CQuestManager::SetMenuHighlight(int index, bool on) {
    if (index < 0 || index >= kMenuFlags) return;
    // The flag must be stored before the refresh, which picks the item to show from m_menuFlags.
    m_menuFlags[index] = on ? 1 : 0;
    if (on)
        RefreshQuestSlotIndicator();
    else
        ClearMenuHighlight(index);
}

bool CQuestManager::GetMenuHighlight(int index) const {
    return index >= 0 && index < kMenuFlags && m_menuFlags[index] != 0;
}

// The lowest raised flag wins: with flags 1 and 3 set, item 1 is highlighted. With no flag set the
// host is not called at all.
void CQuestManager::RefreshQuestSlotIndicator() {
    if (game::CGameMap::GetInstance() == nullptr) return;
    for (int index = 0; index < kMenuFlags; ++index) {
        if (m_menuFlags[index] == 0) continue;
        Host().HighlightMenuItem(index);
        return;
    }
}

void CQuestManager::ClearMenuHighlight(int index) {
    if (game::CGameMap::GetInstance() != nullptr && index >= 0 && index < kMenuFlags)
        Host().HighlightMenuItem(-1);
}

// Returns a text key, not the text itself, and null for every task but 463, so callers must test
// the result.
const char* CQuestManager::GetTaskHintText(int id) {
    return id == 463 ? "STR_UI_CLICK_EMPTY_PLOT" : nullptr;
}
