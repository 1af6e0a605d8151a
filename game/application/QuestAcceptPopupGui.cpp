/*
 * Carries a quest offer from its appearance to the report back to the owner. The static Show finds
 * the template, builds the popup and registers it on the window stack, while the caller keeps
 * ownership. Accept reports the start, hands the quest to the quest manager and then either asks
 * about dropping it or opens the details, saves and closes. The seen mark is written in the
 * destructor, so every route out passes through it.
 */
#include "game/application/QuestAcceptPopupGui.h"

#include <utility>

#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "game/application/QuestPopupGui.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/input/SoundMgr.h"
#include "game/quests/QuestLookup.h"
#include "game/quests/QuestManager.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// Stays silent without a sound manager or with an empty name, so a giver that has no proposal
// sound needs no test at the call.
void PlayPopupSound(const std::string& name) {
    if (SoundMgr* sound = SoundMgr::GetInstance(); sound != nullptr && !name.empty())
        sound->PlaySound(kesto::String(name.c_str()), kesto::stream::StreamManager::GetMainGroup());
}

// The backdrop's corners: top left, top right, bottom right, bottom left.
constexpr std::uint32_t kBackdrop[4] = {0x10000464u, 0x10000464u, 0x59000464u, 0x59000464u};

}  // namespace

std::unique_ptr<CQuestAcceptPopupGui> CQuestAcceptPopupGui::Show(const QuestScreenServices& services,
                                                                 int questId, std::string textKey,
                                                                 Callback onDone, bool opaque) {
    std::shared_ptr<CQuestTemplateEntity> quest = quests::FindQuest(questId);
    // The constructor dereferences the template, so an unknown id has to stop here, before
    // anything is built or stacked.
    if (quest == nullptr) return nullptr;
    auto popup = std::make_unique<CQuestAcceptPopupGui>(services, std::move(quest), std::move(textKey),
                                                        std::move(onDone), opaque);
    // The returned pointer owns the popup and the stack gets only a raw one, so the ownership mark
    // is set before the stack sees the window.
    popup->SetOwnership(WindowOwnership::kOwner);
    GUIStack::GetInstance()->AddGui(popup.get());
    return popup;
}

CQuestAcceptPopupGui::CQuestAcceptPopupGui(const QuestScreenServices& services,
                                           std::shared_ptr<CQuestTemplateEntity> quest, std::string textKey,
                                           Callback onDone, bool opaque)
    : CQuestAcceptPopupGui(services, LoadQuestGiverLook(*quest), std::move(onDone), opaque) {
    // The delegated constructor has already read the giver's look through *quest; moving the
    // pointer in the body, not in the initialiser, keeps that read valid.
    m_quest = std::move(quest);
    m_textKey = std::move(textKey);
}

// Leaves m_quest null: GetQuestId then gives 0, the base title is empty and the base Accept
// returns at once, so a derived popup that needs them overrides the virtual ones.
CQuestAcceptPopupGui::CQuestAcceptPopupGui(const QuestScreenServices& services, QuestGiverLook giver,
                                           Callback onDone, bool opaque)
    : CGui(kLayout, true, opaque, true, kOrder),
      m_services(services),
      m_onDone(std::move(onDone)),
      m_giver(std::move(giver)) {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->SetButtonVisible(kAcceptZone, true);
    layout->SetButtonVisible(kNotNowZone, true);
    if (m_giver.portrait != nullptr) FitIntoElement(*m_giver.portrait, *layout, kPortraitArea);
}

CQuestAcceptPopupGui::~CQuestAcceptPopupGui() {
    CQuestManager* quests = CQuestManager::GetInstance();
    CQuestStatusEntity* status = quests != nullptr ? quests->FindQuestStatus(GetQuestId()) : nullptr;
    // Only the first viewing goes further. Without a manager or a status record, or with the mark
    // already set, there is no refresh and no save request.
    if (status == nullptr || status->GetIntroSeen() != 0) return;
    quests->RefreshQuestSlotIndicator();
    // The giver's next tap opens the details instead.
    status->SetIntroSeen(1);
    quests->RequestSave();
}

int CQuestAcceptPopupGui::GetQuestId() const {
    return m_quest != nullptr ? m_quest->GetId() : 0;
}

std::string CQuestAcceptPopupGui::GetTitleText() const {
    return m_quest != nullptr ? GetTextOrKey(m_quest->GetTitleKey().c_str()) : std::string();
}

// The key comes from the caller of Show, not from the template, so the same quest can be offered
// with different words.
std::string CQuestAcceptPopupGui::GetIntroText() const {
    return GetTextOrKey(m_textKey.c_str());
}

void CQuestAcceptPopupGui::CloseAndReport() {
    Close();
    // An empty callback is allowed; a set one runs after Close.
    if (m_onDone) m_onDone();
}

// The number is written inside quotes: 42 gives {"mission":"42"}.
std::string CQuestAcceptPopupGui::MissionJson(int trackingId) {
    return R"({"mission":")" + std::to_string(trackingId) + "\"}";
}

void CQuestAcceptPopupGui::Accept() {
    if (m_quest == nullptr) return;
    Session& session = m_services.GetSession();
    session.purchaseServices.TriggerPointcut(kPointcut, MissionJson(m_quest->GetTrackingValue()));
    CQuestManager* quests = CQuestManager::GetInstance();
    if (quests == nullptr) return;
    const int id = GetQuestId();
    quests->AcceptQuest(id);
    // The market is checked after AcceptQuest, so the quest already counts as accepted when the
    // question to drop it appears. This branch neither saves nor runs the done callback.
    if (!quests->AreQuestItemsInMarket(*m_quest)) {
        // It stays open behind the question.
        AskToDropMissedQuest(session.gameHost, id);
        return;
    }
    CQuestPopupGui::Show(m_services, id, nullptr, false);
    // Saving comes after the acceptance so that it can be included, and before the owner hears
    // that the popup is done.
    session.townHost.SaveGame();
    CloseAndReport();
}

void CQuestAcceptPopupGui::NotNow() {
    CloseAndReport();
}

void CQuestAcceptPopupGui::Show() {
    // No tutorial highlight on this popup: the base's show step is not run.
    ResetShowState();
    PlayPopupSound("sfx_bubble_opens.mpc");
    PlayPopupSound(m_giver.proposalSound);
}

void CQuestAcceptPopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // The portrait belongs to the popup and not to the layout, so it needs its own time step here
    // and its own draw in RenderOverlay.
    if (m_giver.portrait != nullptr) m_giver.portrait->Update(elapsedMs);
}

void CQuestAcceptPopupGui::RenderBackground() {
    ShadeScreen(kBackdrop);
}

void CQuestAcceptPopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const std::uint32_t white = 0xFFFFFFFFu;
    // Drawn before the texts, so they lie on top wherever they overlap.
    if (m_giver.portrait != nullptr) m_giver.portrait->Draw();
    layout->DrawText(GetIntroText(), kText, 0.0f, 0.0f, false, white);
    layout->DrawText(GetTextOrKey("STR_UI_QUEST_ACCEPT"), kAcceptCaption, 0.0f, 0.0f, false, white);
    layout->DrawText(GetTextOrKey("STR_UI_QUEST_NOT_NOW"), kNotNowCaption, 0.0f, 0.0f, false, white);
    layout->DrawText(GetTitleText(), kQuestName, 0.0f, 0.0f, false, white);
}

void CQuestAcceptPopupGui::OnButtonClicked(int element) {
    if (element == kAcceptZone) Accept();
    if (element == kNotNowZone) NotNow();
}

bool CQuestAcceptPopupGui::OnKeyRelease(int key) {
    // The back key accepts.
    if (key == KeyEventManager::kKeyBack) Accept();
    return true;
}

}  // namespace game
