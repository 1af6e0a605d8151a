/*
 * Runs the details window of one active quest, from opening it through skipping or helping with a
 * task to closing it. Update copies the live quest status into layout flags and progress strings,
 * and RenderOverlay draws from those, so a change to the status shows after the next Update.
 * Clicks go to RequestSkip, Help or CloseByOk; a confirmed skip continues in SkipTask, which pays
 * before it touches the progress. Finish does the closing work once, guarded by m_finished.
 * Managers, player and map are fetched again at each use and may be null.
 */
#include "game/application/QuestPopupGui.h"

#include <cstdio>
#include <utility>

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "datarecords/entities/types/CTaskTemplateEntity.h"
#include "game/contracts/BuyStateMaker.h"
#include "game/contracts/ItemWindows.h"
#include "game/contracts/MarketEntries.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "game/quests/QuestLookup.h"
#include "game/quests/QuestManager.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

std::string Text(const std::string& key) {
    return GetTextOrKey(key.c_str());
}

void PlayWindowSound(const char* name) {
    if (SoundMgr* sound = SoundMgr::GetInstance())
        sound->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup());
}

std::string Number(int value) {
    return std::to_string(value);
}

}  // namespace

// The callback keeps only the quest id and looks the manager up when it runs, so it acts on
// whichever manager exists then, or does nothing if there is none.
void AskToDropMissedQuest(IGameHost& host, int questId) {
    GS_PopupState::Push(
        host, kMissedTrainText, false,
        [questId] {
            if (CQuestManager* quests = CQuestManager::GetInstance()) quests->RemoveActiveQuest(questId);
        },
        0);
}

// The status is required before the window is made, because the constructor already runs an
// Update, and an Update without a status finishes the window. The intro flag is read here too,
// while it is still unset: Finish later sets it to 1, after which the quest no longer opens as
// new.
CQuestPopupGui* CQuestPopupGui::Show(const QuestScreenServices& services, int questId, Callback onClose,
                                     bool suppress) {
    CQuestManager* quests = CQuestManager::GetInstance();
    CQuestStatusEntity* status = quests != nullptr ? quests->FindQuestStatus(questId) : nullptr;
    if (status == nullptr) return nullptr;
    status->SetNoticeTimeMs(0);
    if (suppress) return nullptr;
    GUIStack* stack = GUIStack::GetInstance();
    if (stack == nullptr) return nullptr;
    auto* window = new CQuestPopupGui(services, questId, std::move(onClose), status->GetIntroSeen() == 0);
    // Nobody else keeps it: the stack deletes it whenever it leaves.
    window->SetOwnership(WindowOwnership::kStack);
    stack->AddGui(window);
    window->SetupRewards();
    return window;
}

CQuestPopupGui::CQuestPopupGui(const QuestScreenServices& services, int questId, Callback onClose, bool isNew)
    : CGui(kLayout, true, false, true, 4),
      m_services(services),
      m_questId(questId),
      m_onClose(std::move(onClose)),
      m_quest(quests::FindQuest(questId)),
      m_isNew(isNew) {
    // Tasks beyond the third get no row: a list of five gives a count of 3. The cap also keeps the
    // count within m_taskIds, which RenderOverlay relies on when it indexes that list. Without a
    // template the count stays 0.
    if (m_quest != nullptr) m_taskCount = std::min<int>(static_cast<int>(m_quest->m_taskIds.size()), kRows);
    if (m_quest != nullptr) m_giver = LoadQuestGiverLook(*m_quest);
    if (m_giver.portrait != nullptr && GetLayout() != nullptr)
        FitIntoElement(*m_giver.portrait, *GetLayout(), kPortraitArea);
    // This first Update creates the task icons, which RefreshTaskRow does only until
    // m_firstUpdateDone is set, and fills the rows before anything is drawn.
    Update(1);
}

CQuestPopupGui::~CQuestPopupGui() = default;

// The percentage is cut, not rounded, so 100% appears only once the target is reached: 199 of 200
// gives 19900 / 200 = 99%. The product is taken in 64 bits because progress times 100 can exceed
// an int. A target of 0 takes the first branch and never reaches the division.
std::string CQuestPopupGui::ProgressText(int progress, int target) {
    if (target < 100) return Number(progress) + "/" + Number(target);
    return Number(static_cast<int>(static_cast<long long>(progress) * 100 / target)) + "%";
}

void CQuestPopupGui::Show() {
    CGui::Show();
    PlayWindowSound("sfx_bubble_opens.mpc");
    // Only a quest whose intro was not yet seen gets the tutorial, and only with a town map. If
    // its template cannot be found, the window closes before any layout work.
    if (m_isNew) {
        if (quests::FindQuest(m_questId) == nullptr) {
            Close();
            return;
        }
        if (CGameMap::HasInstance()) ShowTutorialForCurrentLevel(m_services.GetSession());
    }
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->ResetAndRebuildZones();
    // Makes the next Update look at the reward entries again to choose between the singular and
    // plural title.
    m_rewardsTitleDirty = true;
    const std::size_t tasks = m_quest != nullptr ? m_quest->m_taskIds.size() : 0;
    // Three tasks take frame 82, two take 83 and any other count 84. The frame is set after the
    // layout's reset and before the touch zones are rebuilt.
    layout->SetWord(kBackground, layout_word::kSpriteFrame, tasks == 3 ? 82 : tasks == 2 ? 83 : 84);
    layout->RebuildTouchZones();
    // A count of 1 tells the next Update to fit the icons again, now against the layout just
    // reset. That Update then moves the count to 2, so the fitting is not repeated every frame.
    ++m_showCount;
}

void CQuestPopupGui::SetupRewards() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr || m_quest == nullptr) return;
    m_rewards.Build(*m_quest, *layout, kRewardSlot, Number);
}

void CQuestPopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_rewards.Update(elapsedMs);
    if (m_giver.portrait != nullptr) m_giver.portrait->Update(elapsedMs);
    int row = 0;
    if (m_quest != nullptr) {
        for (int32_t id : m_quest->m_taskIds) {
            if (row >= m_taskCount) break;
            // The lookup may give null; RefreshTaskRow then clears the row as if the quest had no
            // task there.
            const std::shared_ptr<CTaskTemplateEntity> task = quests::FindTask(id);
            RefreshTaskRow(row, task.get());
            if (m_taskIcons[static_cast<std::size_t>(row)] != nullptr)
                m_taskIcons[static_cast<std::size_t>(row)]->Update(elapsedMs);
            ++row;
        }
    }
    // Clears the rows the quest does not fill: with two tasks, row 2 is hidden along with its
    // buttons.
    for (; row < kRows; ++row) RefreshTaskRow(row, nullptr);
    if (m_showCount == 1) m_showCount = 2;
    CQuestManager* quests = CQuestManager::GetInstance();
    // The flag stays set until both the template and the manager are there, so the check waits for
    // them and then runs once per Show. Entry 0 is left out, since a single reward keeps the
    // singular title; entry 1 or 2 with a first value other than 8 makes it plural.
    if (m_rewardsTitleDirty && m_quest != nullptr && quests != nullptr) {
        for (int index = 1; index < kRows; ++index)
            if (quests->GetRewardEntry(*m_quest, index).first != 8) m_multipleRewards = true;
        m_rewardsTitleDirty = false;
    }
    m_firstUpdateDone = true;
    // A missing manager counts as a missing status. Finish sets m_finished, so this branch runs at
    // most once, and not at all after OK or the back key has closed the window.
    if (!m_finished && (quests == nullptr || quests->FindQuestStatus(m_questId) == nullptr)) {
        Finish();
        if (m_onClose) m_onClose();
    }
}

// Brings one row in line with the live status; a null task blanks it. Icons are made only during
// the constructor's Update, and a task without a sprite keeps the layout's placeholder. The flags
// set here also steer RenderOverlay, so the help zone's enabled state has to change together with
// its button.
void CQuestPopupGui::RefreshTaskRow(int row, const CTaskTemplateEntity* task) {
    GUILayout* layout = GetLayout();
    const auto r = static_cast<std::size_t>(row);
    if (!m_firstUpdateDone && task != nullptr && !task->GetSprite().empty()) {
        m_taskIcons[r] = std::make_unique<SpritePlayer>(
            kesto::String(task->GetSpriteFolder().c_str()),
            kesto::String(ToBinarySpritePath(task->GetSprite()).c_str()), 0.0f, 0.0f);
        m_taskIcons[r]->SetAnim(StringToInt(task->GetAnimation().c_str()), true);
    }
    if (layout == nullptr) return;
    if (task == nullptr) {
        for (int element : {kDone[row], kPlaceholder[row], kRuby[row]})
            layout->SetElementShown(element, false);
        m_rowHasTask[r] = false;
        layout->SetButtonVisible(kSkipZone[row], false);
        layout->SetButtonVisible(kHelpZone[row], false);
        layout->SetElementEnabled(kHelpZone[row], 0);
        return;
    }
    CQuestManager* quests = CQuestManager::GetInstance();
    const CQuestStatusEntity* status = quests != nullptr ? quests->FindQuestStatus(m_questId) : nullptr;
    // A progress list shorter than the task list counts as 0 for the tasks it does not cover.
    const int progress =
        status != nullptr && r < status->m_taskProgress.size() ? status->m_taskProgress[r] : 0;
    const int target = task->GetTargetCount();
    m_rowHasTask[r] = true;
    layout->SetElementShown(kPlaceholder[row], m_taskIcons[r] == nullptr);
    // Fitted when the icon is created and once more after the first Show, in the placeholder's
    // area, even though the placeholder itself is hidden by then.
    if (m_taskIcons[r] != nullptr && (!m_firstUpdateDone || m_showCount == 1))
        FitTaskIcon(*m_taskIcons[r], *layout, kPlaceholder[row]);
    // An open task offers a skip only at a price above 0, so a price of 0 hides both the ruby and
    // the button. Tasks of kind 2 get no help button. Once progress equals or passes the target,
    // the done mark replaces both offers.
    if (progress < target) {
        const int price =
            quests != nullptr && m_quest != nullptr ? quests->GetTaskSkipPrice(*m_quest, row) : 0;
        layout->SetElementShown(kDone[row], false);
        layout->SetElementShown(kRuby[row], price > 0);
        layout->SetButtonVisible(kSkipZone[row], price > 0);
        const bool help = task->GetKind() != 2;
        layout->SetElementEnabled(kHelpZone[row], help ? 1 : 0);
        layout->SetButtonVisible(kHelpZone[row], help);
    } else {
        layout->SetElementShown(kDone[row], true);
        layout->SetElementShown(kRuby[row], false);
        layout->SetButtonVisible(kSkipZone[row], false);
        layout->SetButtonVisible(kHelpZone[row], false);
        layout->SetElementEnabled(kHelpZone[row], 0);
    }
    m_progressText[r] = ProgressText(progress, target);
}

void CQuestPopupGui::RenderBackground() {
    DimScreen(0x70000000u);
}

void CQuestPopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr || m_quest == nullptr) return;
    const std::uint32_t white = 0xFFFFFFFFu;
    if (m_giver.portrait != nullptr) m_giver.portrait->Draw();
    layout->DrawText(Text(m_quest->GetDescriptionKey()), kDescription, 0.0f, 0.0f, false, white);
    layout->DrawText(Text(m_quest->GetTitleKey()), kQuestName, 0.0f, 0.0f, false, white);
    layout->RenderSpriteElement(20, 0.0f, 0.0f, white);
    CQuestManager* quests = CQuestManager::GetInstance();
    for (int row = 0; row < m_taskCount; ++row) {
        const auto r = static_cast<std::size_t>(row);
        if (m_taskIcons[r] != nullptr) m_taskIcons[r]->Draw();
        if (layout->IsElementEnabled(kHelpZone[row]))
            layout->DrawText(Text("STR_BUT_HELP_QUEST"), kHelpCaption[row], 0.0f, 0.0f, false, white);
        // False when the task's template was not found at the last Update; the row then has no
        // progress text or description.
        if (m_rowHasTask[r]) {
            layout->DrawText(m_progressText[r], kProgress[row], 0.0f, 0.0f, false, white);
            if (const auto task = quests::FindTask(m_quest->m_taskIds[r]))
                layout->DrawText(Text(task->GetDescriptionTextId()), kTaskText[row], 0.0f, 0.0f, false,
                                 white);
        }
        if (layout->IsElementEnabled(kSkipZone[row]) && quests != nullptr) {
            layout->DrawText(Number(quests->GetTaskSkipPrice(*m_quest, row)), kPrice[row], 0.0f, 0.0f, false,
                             white);
            layout->DrawText(Text("STR_BUT_QUEST_TASK_UNLOCK"), kUnlock[row], 0.0f, 0.0f, false, white);
        }
    }
    m_rewards.Draw(*layout, kRewardAmount, white);
    layout->DrawText(Text(m_multipleRewards ? "STR_UI_QUEST_REWARDS" : "STR_UI_QUEST_REWARD"), kRewardsTitle,
                     0.0f, 0.0f, false, white);
    layout->DrawText(Text("STR_BUT_OK"), kOkCaption, 0.0f, 0.0f, false, white);
}

// The shared way out for the OK button and for Help. Finish comes first, so the quest is marked
// seen and the save requested before the owner's callback runs.
void CQuestPopupGui::CloseByOk() {
    PlayWindowSound("sfx_ui_close_window.mpc");
    Finish();
    if (m_onClose) m_onClose();
}

void CQuestPopupGui::OnButtonClicked(int element) {
    for (int row = 0; row < kRows; ++row) {
        if (element == kSkipZone[row]) return RequestSkip(row);
        if (element == kHelpZone[row]) return Help(row);
    }
    if (element == kOkZone) CloseByOk();
}

// The back key closes like OK but without the closing sound. Every other key also returns true and
// has no effect here.
bool CQuestPopupGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) {
        Finish();
        if (m_onClose) m_onClose();
    }
    return true;
}

// Only asks; nothing is paid until SkipTask runs from the popup's confirm callback. With too few
// rubies the no-money popup is shown instead, given the price and Finish as a callback.
void CQuestPopupGui::RequestSkip(int row) {
    CQuestManager* quests = CQuestManager::GetInstance();
    CPlayer* player = CPlayer::GetInstance();
    if (quests == nullptr || player == nullptr || m_quest == nullptr) return;
    const int price = quests->GetTaskSkipPrice(*m_quest, row);
    if (player->HasEnoughMoney(price, CPlayer::MONEY_RUBIES)) {
        // A price below 2 uses the singular text unchanged. For a price of 5, the first %d in the
        // plural text becomes 5; a translation without %d is shown as it stands.
        std::string text = Text(price < 2 ? "STR_POPUP_CONFIRM_RUBY" : "STR_POPUP_CONFIRM_RUBIES");
        const std::size_t at = text.find("%d");
        if (price >= 2 && at != std::string::npos) text.replace(at, 2, Number(price));
        // No (the first button, the corner and the back key) does nothing.
        CPopupGui::ShowPopup(
            CPopupGui::kQuestion, text, nullptr, {}, [this, row] { SkipTask(row); }, false, false, 5,
            std::string(), std::string(), 0, CPopupGui::kNoReward, 0);
    } else {
        CPopupGui::ShowNoMoneyPopup(
            m_services.GetSession(), CPlayer::MONEY_RUBIES, [this] { Finish(); }, nullptr, true, price,
            false);
    }
}

// Looks everything up again, because the quest or its status may have gone while the question was
// open. The row is checked against both the task list and the progress list before either is
// indexed.
void CQuestPopupGui::SkipTask(int row) {
    CQuestManager* quests = CQuestManager::GetInstance();
    CPlayer* player = CPlayer::GetInstance();
    CQuestStatusEntity* status = quests != nullptr ? quests->FindQuestStatus(m_questId) : nullptr;
    const auto r = static_cast<std::size_t>(row);
    if (player == nullptr || status == nullptr || m_quest == nullptr || r >= m_quest->m_taskIds.size() ||
        r >= status->m_taskProgress.size())
        return;
    const std::shared_ptr<CTaskTemplateEntity> task = quests::FindTask(m_quest->m_taskIds[r]);
    if (task == nullptr) return;
    const int price = quests->GetTaskSkipPrice(*m_quest, row);
    // The price is computed afresh for the payment. If it fails, the progress stays as it was and
    // the window stays open.
    if (!PayTaskSkip(m_services.GetTracking(), price, m_quest->GetTrackingValue(), task->GetTrackingValue(),
                     task->GetInt2()))
        return;
    // Raising the progress to the target is what completes the task: the next Update finds
    // progress no longer below target and shows the row as done. It must come before
    // CompleteQuestIfDone, which is asked whether the quest has now ended, and before the save
    // request, so that the save includes it.
    status->m_taskProgress[r] = task->GetTargetCount();
    if (CGameMap::HasInstance()) ShowTutorialForCurrentLevel(m_services.GetSession());
    if (quests->CompleteQuestIfDone(m_questId, false)) Finish();
    quests->RequestSave();
}

void CQuestPopupGui::Finish() {
    if (m_finished) return;
    // Set before the rest, so a further call, for instance from Update, returns at once.
    m_finished = true;
    CQuestManager* quests = CQuestManager::GetInstance();
    CQuestStatusEntity* status = quests != nullptr ? quests->FindQuestStatus(m_questId) : nullptr;
    if (status != nullptr && status->GetIntroSeen() == 0) {
        // The tutorial popup of the quest's hint belongs to the tutorial
        // windows; its text is looked up here so it is ready for them.
        if (const char* hint = CQuestManager::GetTaskHintText(m_questId)) (void)hint;
    }
    // m_guidedTaskId is the task last helped with, or 0 if Help never chose one.
    if (quests != nullptr) quests->HighlightTask(m_guidedTaskId, true);
    // Happens once per quest, on the first close. A non-null status came from the manager, so the
    // manager needs no check of its own here.
    if (status != nullptr && status->GetIntroSeen() == 0) {
        quests->RefreshQuestSlotIndicator();
        status->SetIntroSeen(1);
        quests->RequestSave();
    }
    Close();
}

// Works only while the current state is a CompositeGameState, because the shop is pushed as its
// sub-state. In another state, or when the maker returns null, nothing opens.
void CQuestPopupGui::Buy(int itemId, int origin) {
    Session& session = m_services.GetSession();
    auto* current = dynamic_cast<CompositeGameState*>(CurrentStateOf(session.gameHost));
    if (current == nullptr) return;
    if (GameState* shop = session.buyStateMaker.MakeBuyState(itemId, 0, 0, origin, nullptr, 0))
        current->PushSubState(shop, true, 0, false);
}

// The plant is handed over before the search, so it is set whether the player ends up at a field
// or in the shop.
void CQuestPopupGui::GuideToPlant(int plant) {
    m_services.GetSession().itemWindows.SetGuidedPlant(plant);
    CGameMap* map = CGameMap::GetInstance();
    CMapElement* field = nullptr;
    if (map != nullptr) {
        for (const auto& element : map->GetElements()) {
            if (element->GetTemplateId() == kFieldTemplate) {
                field = element.get();
                break;
            }
        }
    }
    // Also reached when there is no town map. Past this point the field came from the map's
    // elements, so the map cannot be null.
    if (field == nullptr) {
        Buy(kFieldTemplate, kShopOrigin);
        return;
    }
    field->SetMarked(true);
    if (CMapCamera* camera = map->GetCamera()) camera->ScrollTo(field->GetPosition(), kFieldScrollMs);
}

void CQuestPopupGui::Help(int row) {
    CQuestManager* quests = CQuestManager::GetInstance();
    const auto r = static_cast<std::size_t>(row);
    if (quests == nullptr || m_quest == nullptr || r >= m_quest->m_taskIds.size()) return;
    // Old highlights go first, so that only the task chosen now is highlighted when Finish runs.
    if (GUIStack* stack = GUIStack::GetInstance()) stack->ClearTutorialHighlights();
    quests->ClearTaskHighlights();
    const int id = m_questId;
    // If the quest's items are no longer in the market, help would lead nowhere: the window closes
    // and the player is asked about dropping the quest.
    if (!quests->AreQuestItemsInMarket(*m_quest)) {
        CloseByOk();
        AskToDropMissedQuest(m_services.GetSession().gameHost, id);
        return;
    }
    const std::shared_ptr<CTaskTemplateEntity> task = quests::FindTask(m_quest->m_taskIds[r]);
    // Must be set before any CloseByOk below, since Finish reads it to highlight the task.
    m_guidedTaskId = m_quest->m_taskIds[r];
    const int target =
        task != nullptr && quests->FindQuestStatus(id) != nullptr ? task->GetTargetObjectId() : 0;
    // Kinds 0 and 10 open the shop on the task's target, 1 and 16 lead to a field. A missing
    // template gives -1 and falls to the default, which leaves the window open.
    switch (task != nullptr ? task->GetKind() : -1) {
        case 0:
        case 10:
            Buy(target, kHelpOrigin);
            CloseByOk();
            break;
        case 1:
        case 16:
            GuideToPlant(target);
            CloseByOk();
            break;
        case 4:
        case 6:
        case 12:
        case 13:
        case 15:
        case 17:
        case 33:
            // These kinds open no shop; closing the window lets Finish highlight the task, and
            // that is the help.
            CloseByOk();
            break;
        case 8: {
            // An unlocked house of the shop, picked with the game's shared generator.
            std::vector<int> houses;
            m_services.GetSession().marketEntries.CollectUnlockedTemplatesOfSubcategory(16, houses);
            for (std::size_t i = 1; i < houses.size(); ++i)
                std::swap(houses[i],
                          houses[static_cast<std::size_t>(RandomRange(0, static_cast<int>(i) + 1))]);
            // With one house the loop above does not run and that house is taken. With none the
            // shop stays shut, but the window still closes.
            if (!houses.empty()) Buy(houses.front(), kShopOrigin);
            CloseByOk();
            break;
        }
        case 25:
            // Without a network only the message appears and the quest window stays open behind
            // it, so the player can try again.
            if (CPlayer* player = CPlayer::GetInstance(); player != nullptr && player->IsNetworkAvailable()) {
                Buy(0, kShopOrigin);
                CloseByOk();
            } else {
                CPopupGui::ShowPopup(CPopupGui::kMessage, Text("STR_ERROR_NO_INTERNET"), nullptr, nullptr,
                                     nullptr, false, false, 5, "", "", 0, CPopupGui::kNoReward, 0);
            }
            break;
        default:
            break;
    }
}

}  // namespace game
