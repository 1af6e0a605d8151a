/*
 * Takes a downloaded quest through its screens: an offer, a details window with one task, and a
 * celebration. The windows keep the quest's id and look the quest up in the shared
 * CExternalQuestManager when they need it, because it can go while they are open. Accepting the
 * offer sets the accepted mark and opens the details; a paid skip there finishes the quest, and
 * leaving the celebration completes it. ExternalQuestScreens is the session's way in: it picks the
 * offer or the details by that mark and looks after the quest givers on the map.
 */
#include "game/application/ExternalQuestScreens.h"

#include <utility>

#include "datarecords/entities/types/CExternalQuestEntity.h"
#include "game/actors/ExtQuestGiver.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/PopupGui.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "game/quests/ExternalQuestManager.h"
#include "game/quests/QuestHost.h"
#include "game/quests/QuestManager.h"
#include "game/states/DialogueStates.h"
#include "game/states/GameStateMachine.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

void PlayDetailsSound(const char* name) {
    if (SoundMgr* sound = SoundMgr::GetInstance())
        sound->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup());
}

std::string DetailsText(const char* key) {
    return GetTextOrKey(key);
}

// Serves as the number format of the reward row and of the skip price: 1500 is shown as "1500",
// with no separators.
std::string PlainNumber(int value) {
    return std::to_string(value);
}

// A reward item id of zero or below becomes 0, meaning no item; the count stays 1 either way. The
// details and the celebration both use this, so they show the same rewards.
QuestRewardAmounts RewardsOf(const CExternalQuestEntity& quest) {
    // Mana is never shown.
    return {.item = quest.GetRewardItemId() > 0 ? quest.GetRewardItemId() : 0,
            .itemCount = 1,
            .rubies = quest.GetRewardCash(),
            .coins = quest.GetRewardCoins(),
            .experience = quest.GetRewardXP()};
}

// Every guidance mark on screen: the map's highlight and marks, the world
// map's island, the menu's and the windows' highlights, the quests' hints.
void ClearGuidance() {
    if (CGameMap* map = CGameMap::GetInstance()) {
        if (CIsoRenderer* iso = map->GetIsoRenderer()) iso->SetHighlight(false);
        map->ClearMarks();
    }
    // With a quest manager the menu and window highlights are cleared through its host. Without
    // one, only the window stack's tutorial highlights can still be reached, and only if the stack
    // exists.
    if (CQuestManager* quests = CQuestManager::GetInstance()) {
        IQuestHost& host = quests->GetHost();
        host.SetHighlightedIsland(0);
        host.ClearMenuHighlights();
        host.ClearTutorialHighlights();
        quests->ClearTaskHighlights();
    } else if (GUIStack::HasInstance()) {
        GUIStack::GetInstance()->ClearTutorialHighlights();
    }
}

}  // namespace

// The pointer leads into the manager's own collection, so it must not be kept past a step that may
// remove the quest. That is why the windows store the id and call this again each time. A missing
// manager and an unknown id both give null.
const CExternalQuestEntity* FindDownloadedQuest(const std::string& questId) {
    const CExternalQuestManager* manager = CExternalQuestManager::GetInstance();
    if (manager == nullptr) return nullptr;
    const auto& quests = manager->GetQuests();
    const auto it = quests.find(questId);
    return it != quests.end() ? &it->second : nullptr;
}

// The offer.

std::unique_ptr<CExtQuestAcceptPopupGui> CExtQuestAcceptPopupGui::Open(const QuestScreenServices& services,
                                                                       const std::string& questId,
                                                                       Callback onDone, bool opaque) {
    const CExternalQuestEntity* quest = FindDownloadedQuest(questId);
    if (quest == nullptr) return nullptr;
    // The caller holds the window through the returned pointer while the stack refers to the same
    // object, hence the owner mode set before it is added.
    auto popup = std::make_unique<CExtQuestAcceptPopupGui>(services, *quest, std::move(onDone), opaque);
    popup->SetOwnership(WindowOwnership::kOwner);
    GUIStack::GetInstance()->AddGui(popup.get());
    return popup;
}

// Title and intro are copied as text here, so the offer still reads correctly if the quest leaves
// the manager while the window is open.
CExtQuestAcceptPopupGui::CExtQuestAcceptPopupGui(const QuestScreenServices& services,
                                                 const CExternalQuestEntity& quest, Callback onDone,
                                                 bool opaque)
    : CQuestAcceptPopupGui(services, LoadQuestGiverLook(quest.GetWorkerQuestGiverId()), std::move(onDone),
                           opaque),
      m_questId(quest.GetQuestKey()),
      m_title(TextInLanguage(quest.m_questName)),
      m_intro(TextInLanguage(quest.m_preQuestText)) {}

CExtQuestAcceptPopupGui::~CExtQuestAcceptPopupGui() {
    // Torn down without an answer, it still counts as accepted.
    MarkAccepted();
}

// May run several times for one offer: on the click, in Accept or NotNow, and again in the
// destructor. It does nothing once the manager is gone, which matters when the window is torn down
// late.
void CExtQuestAcceptPopupGui::MarkAccepted() const {
    if (CExternalQuestManager* quests = CExternalQuestManager::GetInstance())
        quests->SetQuestAccepted(m_questId, true);
}

// An id of 42 gives {"mission":42}, a bare number without quotes.
std::string CExtQuestAcceptPopupGui::MissionJson(int trackingId) {
    return R"({"mission":)" + std::to_string(trackingId) + "}";
}

// Marks before the base class handles the click, so a click on any element counts as accepting,
// whatever the base then does with it.
void CExtQuestAcceptPopupGui::OnButtonClicked(int element) {
    MarkAccepted();
    CQuestAcceptPopupGui::OnButtonClicked(element);
}

void CExtQuestAcceptPopupGui::Accept() {
    MarkAccepted();
    Session& session = GetServices().GetSession();
    const CExternalQuestEntity* quest = FindDownloadedQuest(m_questId);
    // A quest that went in the meantime skips the report, the details and the save, but the offer
    // still closes and reports to its opener. The save comes last, after the accepted mark is set.
    if (quest != nullptr) {
        session.purchaseServices.TriggerPointcut(kPointcut, MissionJson(quest->GetQuestBIID()));
        session.externalQuestScreens.RefreshSideWindow();
        CExternalQuestPopupGui::Open(GetServices(), m_questId, nullptr);
        session.townHost.SaveGame();
    }
    CloseAndReport();
}

void CExtQuestAcceptPopupGui::NotNow() {
    MarkAccepted();
    CloseAndReport();
}

// The details.

CExternalQuestPopupGui* CExternalQuestPopupGui::Open(const QuestScreenServices& services,
                                                     const std::string& questId, Callback onClose) {
    GUIStack* stack = GUIStack::GetInstance();
    // Checked before the window is made, so an unknown quest or a missing stack leaves nothing
    // allocated.
    if (stack == nullptr || FindDownloadedQuest(questId) == nullptr) return nullptr;
    auto* window = new CExternalQuestPopupGui(services, questId, std::move(onClose));
    // Nobody else keeps it: the stack deletes it whenever it leaves.
    window->SetOwnership(WindowOwnership::kStack);
    stack->AddGui(window);
    // Fills the row from the quest and the window's layout; SetupRewards leaves it empty when
    // either is missing.
    window->SetupRewards();
    return window;
}

// Runs Update once by itself, while m_firstUpdateDone is still false and m_showCount is 0. This is
// the one pass that loads the task picture. The giver's look is loaded after it, so the portrait
// is still null during that pass.
CExternalQuestPopupGui::CExternalQuestPopupGui(const QuestScreenServices& services,
                                               const std::string& questId, Callback onClose)
    : CGui(kLayout, true, false, true, 4),
      m_services(services),
      m_questId(questId),
      m_onClose(std::move(onClose)) {
    // The first update loads the task's picture.
    Update(1);
    if (const CExternalQuestEntity* quest = FindDownloadedQuest(m_questId))
        m_giver = LoadQuestGiverLook(quest->GetWorkerQuestGiverId());
}

CExternalQuestPopupGui::~CExternalQuestPopupGui() = default;

void CExternalQuestPopupGui::Show() {
    CGui::Show();
    PlayDetailsSound("sfx_bubble_opens.mpc");
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    // Starts again from the layout's own positions, so the offsets below do not pile up when the
    // window is shown more than once.
    layout->ResetAndRebuildZones();
    // The one-task background is the tallest: the lower elements move down
    // by the growth and the whole window up by half of it.
    layout->SetWord(kBackground, layout_word::kSpriteFrame, kBackgroundFrame);
    const kesto::Pellis::Sprite* frames =
        SpriteMgr::HasInstance() ? SpriteMgr::GetInstance()->GetSprite(1) : nullptr;
    if (frames != nullptr) {
        kesto::core::Rectf tall;
        kesto::core::Rectf shorter;
        frames->GetFrameRect(tall, kBackgroundFrame, 0.0f, 0.0f, 0, 0.0f, 0.0f);
        frames->GetFrameRect(shorter, kShorterFrame, 0.0f, 0.0f, 0, 0.0f, 0.0f);
        // The frame sizes count half when the sprite's resource name contains "2048".
        const bool large = std::string(frames->GetResourceName().c_str()).find("2048") != std::string::npos;
        // With bottoms at 600 and 500 the growth is 100, or 50 for a "2048" sprite. In the second
        // case the elements in kMovedDown go down 50 and then everything goes up 25, so those end
        // 25 lower and the rest 25 higher.
        const float growth = (tall.max.y - shorter.max.y) * (large ? 0.5f : 1.0f);
        for (int element : kMovedDown) layout->OffsetElement(element, 0.0f, growth);
        layout->OffsetAllElements(0.0f, -growth / 2.0f);
    }
    // Comes after the offsets, so the portrait is fitted to where its area ends up.
    if (m_giver.portrait != nullptr) FitIntoElement(*m_giver.portrait, *layout, kPortraitArea);
    // The touch zones must be rebuilt after the moves, or taps would still be matched against the
    // old positions.
    layout->RebuildTouchZones();
    ++m_showCount;
}

void CExternalQuestPopupGui::SetupRewards() {
    GUILayout* layout = GetLayout();
    const CExternalQuestEntity* quest = FindDownloadedQuest(m_questId);
    if (layout == nullptr || quest == nullptr) return;
    m_rewards.Build(RewardsOf(*quest), *layout, kRewardSlot, PlainNumber);
}

// The order of the steps matters: UpdateTaskRow reads m_showCount and m_firstUpdateDone before
// they change here. The constructor's pass loads the picture at count 0, Show raises the count to
// 1, the next update fits the picture and sets 2, and from then on RenderOverlay draws it.
// Changing the count earlier would skip the fitting after Show.
void CExternalQuestPopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_rewards.Update(elapsedMs);
    if (m_giver.portrait != nullptr) m_giver.portrait->Update(elapsedMs);
    if (m_taskIcon != nullptr) m_taskIcon->Update(elapsedMs);
    UpdateTaskRow();
    if (m_showCount == 1) m_showCount = 2;
    m_firstUpdateDone = true;
    // A quest that went (completed, removed) leaves nothing to show.
    if (m_firstUpdateDone && FindDownloadedQuest(m_questId) == nullptr) Close();
}

// Sets the visibility of the whole task area again on each update. The layout has three task rows,
// but a downloaded quest has one task, so the first row is shown and the other two are hidden.
void CExternalQuestPopupGui::UpdateTaskRow() {
    const CExternalQuestEntity* quest = FindDownloadedQuest(m_questId);
    if (!m_firstUpdateDone && quest != nullptr)
        m_taskIcon = LoadDownloadedQuestIcon(quest->GetIconFile(), m_services.GetPortraits());
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    // A quest that is gone counts as price 0, which hides the skip just like a task that cannot be
    // skipped.
    const int price = quest != nullptr ? quest->GetTaskSkipPrice() : 0;
    layout->SetElementShown(kPlaceholder, false);
    layout->SetElementShown(kFirstRowArt, false);
    layout->SetElementShown(kTaskText, true);
    layout->SetElementShown(kProgress, true);
    layout->SetElementShown(kRuby, price > 0);
    layout->SetButtonVisible(kSkipZone[0], price > 0);
    // RenderOverlay asks for this enabled state to decide whether to draw the price and the unlock
    // caption, so button and texts appear and vanish together.
    layout->SetElementEnabled(kSkipZone[0], price > 0 ? 1 : 0);
    layout->SetButtonVisible(kHelpZone[0], true);
    layout->SetElementEnabled(kHelpZone[0], 1);
    // Fitted in the loading pass and once more in the first update after Show, because Show resets
    // the layout and moves its elements.
    if (m_taskIcon != nullptr && (!m_firstUpdateDone || m_showCount == 1))
        FitTaskIcon(*m_taskIcon, *layout, kPlaceholder);
    // Starts at row 1, so the tables for the hidden rows are indexed with row - 1.
    for (int row = 1; row < kRows; ++row) {
        for (int art : kRowArt[row - 1]) layout->SetElementShown(art, false);
        for (int text : kRowTexts[row - 1]) layout->SetElementShown(text, false);
        layout->SetButtonVisible(kSkipZone[row], false);
        layout->SetButtonVisible(kHelpZone[row], false);
        layout->SetElementEnabled(kHelpZone[row], 0);
    }
}

void CExternalQuestPopupGui::RenderBackground() {
    DimScreen(0x70000000u);
}

// Draws nothing once the quest is gone; the next update closes the window. Name, description and
// task text are read from the quest on each draw, unlike the offer and the celebration, which keep
// copies.
void CExternalQuestPopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    const CExternalQuestEntity* quest = FindDownloadedQuest(m_questId);
    if (layout == nullptr || quest == nullptr) return;
    const std::uint32_t white = 0xFFFFFFFFu;
    if (m_giver.portrait != nullptr) {
        // The portrait is cut to its area. The clip has to be lifted before the texts, or they
        // would be cut to the portrait as well.
        layout->SetClipToElement(kPortraitArea);
        m_giver.portrait->Draw();
        layout->ClearClipElement();
        if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
    }
    layout->DrawText(TextInLanguage(quest->m_questDescription), kDescription, 0.0f, 0.0f, false, white);
    layout->DrawText(TextInLanguage(quest->m_questName), kQuestName, 0.0f, 0.0f, false, white);
    layout->RenderSpriteElement(kGiverArt, 0.0f, 0.0f, white);
    // Held back until an update after Show has fitted the picture to the laid-out window, so it
    // never appears at its earlier place.
    if (m_taskIcon != nullptr && m_showCount > 1) m_taskIcon->Draw();
    if (layout->IsElementEnabled(kHelpZone[0]))
        layout->DrawText(DetailsText("STR_BUT_HELP_QUEST"), kHelpCaption, 0.0f, 0.0f, false, white);
    layout->DrawText(TextInLanguage(quest->m_taskDescription), kTaskText, 0.0f, 0.0f, false, white);
    if (layout->IsElementEnabled(kSkipZone[0])) {
        layout->DrawText(PlainNumber(quest->GetTaskSkipPrice()), kPrice, 0.0f, 0.0f, false, white);
        layout->DrawText(DetailsText("STR_BUT_QUEST_TASK_UNLOCK"), kUnlock, 0.0f, 0.0f, false, white);
    }
    m_rewards.Draw(*layout, kRewardAmount, white);
    layout->DrawText(DetailsText("STR_UI_QUEST_REWARD"), kRewardsTitle, 0.0f, 0.0f, false, white);
    layout->DrawText(DetailsText("STR_BUT_OK"), kOkCaption, 0.0f, 0.0f, false, white);
}

// The common way out for the OK button, the back key, Help and the no-money popup. The callback is
// a member read after Close, so the window must still exist when Close returns.
void CExternalQuestPopupGui::CloseWindow() {
    Close();
    if (m_onClose) m_onClose();
}

void CExternalQuestPopupGui::CloseByOk() {
    PlayDetailsSound("sfx_ui_close_window.mpc");
    CloseWindow();
}

// Zones 50 to 52 all skip and 53 to 55 all help, since every row stands for the same single task;
// 49 is OK, and other elements are ignored.
void CExternalQuestPopupGui::OnButtonClicked(int element) {
    for (int row = 0; row < kRows; ++row) {
        if (element == kSkipZone[row]) return Skip();
        if (element == kHelpZone[row]) return Help();
    }
    if (element == kOkZone) CloseByOk();
}

// Back closes without the closing sound. The result is true for every key, not just for back.
bool CExternalQuestPopupGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) CloseWindow();
    return true;
}

// Checks the rubies first, then pays, closes and finishes. Any of the three objects missing makes
// it do nothing, and the window stays open.
void CExternalQuestPopupGui::Skip() {
    const CExternalQuestEntity* quest = FindDownloadedQuest(m_questId);
    CPlayer* player = CPlayer::GetInstance();
    CExternalQuestManager* manager = CExternalQuestManager::GetInstance();
    if (quest == nullptr || player == nullptr || manager == nullptr) return;
    const int price = quest->GetTaskSkipPrice();
    // When the rubies fall short, the popup gets a callback that closes this window through
    // CloseWindow, which also runs m_onClose. Nothing has been charged at this point.
    if (!player->HasEnoughMoney(price, CPlayer::MONEY_RUBIES)) {
        CPopupGui::ShowNoMoneyPopup(
            m_services.GetSession(), CPlayer::MONEY_RUBIES, [this] { CloseWindow(); }, nullptr, true, price,
            false);
        return;
    }
    // The price, the paid mark and the rewards: one save.
    const SavedTogether together(player->GetPurse());
    // A refused payment leaves the window open and the quest unfinished. The save guard above must
    // stay in scope until FinishQuest has run, otherwise the price and the rewards could be saved
    // apart.
    if (!PayTaskSkip(m_services.GetTracking(), price, quest->GetQuestBIID(), kSkipEventKind,
                     quest->GetTaskBIID()))
        return;
    // Closed without its callback: the congratulation follows.
    Close();
    // Uses the stored id rather than the quest pointer, which should not be relied on once the
    // quest is finished.
    manager->FinishQuest(m_questId);
}

void CExternalQuestPopupGui::Help() {
    ClearGuidance();
    if (const CExternalQuestEntity* quest = FindDownloadedQuest(m_questId)) {
        // Index 0 of the game codes is for phones and 1 for tablets. If the quest lists a single
        // code, a phone gets it and a tablet gets an empty string, which is still passed to
        // openStoreLink.
        const std::size_t deviceClass = m_services.tablet ? 1 : 0;
        const std::string code =
            deviceClass < quest->m_promotedGameCodes.size() ? quest->m_promotedGameCodes[deviceClass] : "";
        if (m_services.openStoreLink) m_services.openStoreLink(code);
    }
    CloseByOk();
}

// The celebration.

std::unique_ptr<CExtQuestCompletePopupGui> CExtQuestCompletePopupGui::Open(
    const QuestScreenServices& services, const std::string& questId, Callback onDone, bool opaque) {
    const CExternalQuestEntity* quest = FindDownloadedQuest(questId);
    if (quest == nullptr) return nullptr;
    auto popup = std::make_unique<CExtQuestCompletePopupGui>(services, *quest, std::move(onDone), opaque);
    popup->SetOwnership(WindowOwnership::kOwner);
    GUIStack::GetInstance()->AddGui(popup.get());
    return popup;
}

// Takes the texts and rewards from the quest at once, so the window can go on showing them without
// the quest. The share bubble is filled only if the quest has a nonzero share id and the base
// class made a bubble.
CExtQuestCompletePopupGui::CExtQuestCompletePopupGui(const QuestScreenServices& services,
                                                     const CExternalQuestEntity& quest, Callback onDone,
                                                     bool opaque)
    : CQuestCompletePopupGui(services, LoadQuestGiverLook(quest.GetWorkerQuestGiverId()), RewardsOf(quest), 0,
                             std::move(onDone), opaque),
      m_questId(quest.GetQuestKey()),
      m_title(TextInLanguage(quest.m_questName)),
      m_closing(TextInLanguage(quest.m_postQuestText)) {
    if (quest.GetShareBIID() != 0 && GetShareBubble() != nullptr) {
        GetShareBubble()->SetShareContent(
            {TextInLanguage(quest.m_shareMessage), TextInLanguage(quest.m_shareTitle),
             TextInLanguage(quest.m_shareDescription), quest.GetShareLink(), quest.GetIconUrl()},
            quest.GetShareBIID());
    }
}

void CExtQuestCompletePopupGui::Continue() {
    // Removed by layout number because the details window belongs to the stack and no pointer to
    // it is kept here. It does nothing for the quest itself; that is left to OnClose.
    GUIStack::GetInstance()->RemoveGuiByLayout(CExternalQuestPopupGui::kLayout);
    RunDone();
    Close();
}

void CExtQuestCompletePopupGui::OnClose() {
    CGui::OnClose();
    RestoreScreen();
    // Only the player's leaving completes the quest: a window its state takes
    // down while covered (the app paused) comes back on the state's resume.
    if (!IsCloseRequested() && !IsHideRequested()) return;
    if (m_completed) return;
    // Set before the call, so an OnClose that arrives while CompleteQuest is running cannot
    // complete the quest a second time.
    m_completed = true;
    if (CExternalQuestManager* quests = CExternalQuestManager::GetInstance())
        quests->CompleteQuest(m_questId);
}

// The session's screens.

ExternalQuestScreens::ExternalQuestScreens(std::function<QuestScreenServices()> services,
                                           std::function<void()> refreshSideWindow)
    : m_services(std::move(services)), m_refreshSideWindow(std::move(refreshSideWindow)) {}

// A giver may stand only on a loaded town map with visit mode 0, and only if no worker there
// already carries this quest, which prevents duplicates.
bool ExternalQuestScreens::CanPlaceGiver(const std::string& questId) const {
    const CGameMap* map = CGameMap::GetInstance();
    const IMapQueries& maps = m_services().GetSession().mapQueries;
    return map != nullptr && maps.HasTownMap() && maps.GetVisitMode() == 0 &&
           map->FindWorkerOnQuest(questId) == nullptr;
}

void ExternalQuestScreens::CreateGiver(const CExternalQuestEntity& quest) {
    if (CGameMap* map = CGameMap::GetInstance())
        CWorkerExtQuestGiver::Create(*map, quest, m_services().GetPortraits());
}

void ExternalQuestScreens::RemoveGivers(const std::string& questId) {
    if (CGameMap* map = CGameMap::GetInstance()) map->DismissQuestWorkers(questId);
}

// Finds the worker by the quest's key. The cast leaves alone any worker on that quest that is not
// a downloaded-quest giver, and with no match nothing happens.
void ExternalQuestScreens::UpdateGiver(const CExternalQuestEntity& quest) {
    CGameMap* map = CGameMap::GetInstance();
    if (map == nullptr) return;
    if (auto* giver = dynamic_cast<CWorkerExtQuestGiver*>(map->FindWorkerOnQuest(quest.GetQuestKey())))
        giver->SetQuest(&quest);
}

void ExternalQuestScreens::RefreshSideWindow() {
    if (m_refreshSideWindow) m_refreshSideWindow();
}

// Lets the caller ask whether there is a state to put a congratulation over before calling
// PushCongratulations, which does not check this itself.
bool ExternalQuestScreens::HasCurrentState() const {
    return CurrentStateOf(m_services().GetSession().gameHost) != nullptr;
}

// Hands over the quest's key rather than the entity.
void ExternalQuestScreens::PushCongratulations(const CExternalQuestEntity& quest, const std::string& text) {
    GS_ExtQuestCongratsState::Push(m_services().GetSession(), quest.GetQuestKey(), text, false, nullptr);
}

// An unknown quest opens nothing. The accepted mark decides the rest: the first opening pushes the
// offer, and since the offer sets the mark however it ends, later openings go straight to the
// details.
void ExternalQuestScreens::OpenQuest(const std::string& questId) {
    const CExternalQuestManager* quests = CExternalQuestManager::GetInstance();
    if (quests == nullptr || FindDownloadedQuest(questId) == nullptr) return;
    if (quests->IsQuestAccepted(questId))
        CExternalQuestPopupGui::Open(m_services(), questId, nullptr);
    else
        GS_ExtQuestPretextState::Push(m_services().GetSession(), questId, "", true, nullptr);
}

}  // namespace game
