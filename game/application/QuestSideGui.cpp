/*
 * Runs the strip of quest icons: RefreshQuests rebuilds the icons and the scroll list, and taps
 * and drawing then work with item numbers of that list. Item numbers first cover the active quests
 * and then go on into the downloaded ones. The number of quests picks one of three columns of
 * layout elements and background frames. These come from one file-wide setup, which has to be
 * chosen with SetupForScreen before a strip is constructed, because the constructor already reads
 * the layout number from it.
 */
#include "game/application/QuestSideGui.h"

#include <map>
#include <string>

#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "datarecords/entities/types/CExternalQuestEntity.h"
#include "game/actors/ExtQuestGiver.h"
#include "game/application/QuestPopupGui.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIScrollArea.h"
#include "game/input/SoundMgr.h"
#include "game/quests/ExternalQuestManager.h"
#include "game/quests/QuestLookup.h"
#include "game/quests/QuestManager.h"
#include "game/states/DialogueStates.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// Until SetupForScreen asks for the tablet, this holds the default values of Setup, which are the
// phones' column.
CQuestSideGui::Setup g_setup;

void PlayStripSound(const char* name) {
    if (SoundMgr* sound = SoundMgr::GetInstance())
        sound->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup());
}

// 0 for no or one quest, 1 for two, 2 for more.
int CountColumn(int count) {
    return count == 2 ? 1 : count >= 3 ? 2 : 0;
}

// The map keeps the quests sorted by id text, so building the icons and resolving a tap walk them
// in the same order. Without a manager it is empty.
std::map<std::string, CExternalQuestEntity> DownloadedQuests() {
    std::map<std::string, CExternalQuestEntity> quests;
    if (const CExternalQuestManager* manager = CExternalQuestManager::GetInstance())
        manager->GetActiveQuests(quests);
    return quests;
}

int ActiveQuestCount() {
    const CQuestManager* quests = CQuestManager::GetInstance();
    return quests != nullptr ? static_cast<int>(quests->GetActiveQuests().size()) : 0;
}

}  // namespace

void CQuestSideGui::SetupForScreen(int tablet) {
    if (tablet == 1) {
        // On the tablet all three columns share the same list view and cells, so only the
        // background frame changes with the number of quests.
        g_setup = {.layout = 70,
                   .backgroundFrames = {23, 24, 25},
                   .listViews = {5, 5, 5},
                   .firstCells = {3, 3, 3},
                   .nextCells = {4, 4, 4},
                   .alignment = 0,
                   .overlay = 1,
                   .indicator = 2};
    } else {
        // A fresh Setup also undoes an earlier choice of the tablet.
        g_setup = Setup{};
    }
}

const CQuestSideGui::Setup& CQuestSideGui::GetSetup() {
    return g_setup;
}

// The base class is constructed before the members, so GetLayout() can already be given to the
// scroll area. The services are stored before RefreshQuests runs, which needs them for the
// pictures of downloaded quests.
CQuestSideGui::CQuestSideGui(QuestScreenServices services)
    : CGui(g_setup.layout, false, false, false, 1),
      m_services(services),
      m_scrollArea(std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, 215.0f)) {
    // Its owner keeps it between the openings of the HUD's quest panel.
    SetOwnership(WindowOwnership::kOwner);
    RefreshQuests();
}

// Defined here because the header only declares GUIScrollArea and SpritePlayer, and the unique_ptr
// members need the complete types.
CQuestSideGui::~CQuestSideGui() = default;

int CQuestSideGui::GetQuestCount() const {
    return ActiveQuestCount() + static_cast<int>(DownloadedQuests().size());
}

const SpritePlayer* CQuestSideGui::GetIcon(int index) const {
    return index >= 0 && index < GetIconCount() ? m_icons[static_cast<std::size_t>(index)].get() : nullptr;
}

void CQuestSideGui::RefreshQuests() {
    m_icons.clear();
    if (const CQuestManager* quests = CQuestManager::GetInstance()) {
        for (int32_t id : quests->GetActiveQuests()) {
            const std::shared_ptr<CQuestTemplateEntity> quest = quests::FindQuest(id);
            if (quest == nullptr) continue;
            auto icon = std::make_unique<SpritePlayer>(
                kesto::String(quest->GetIconSpriteFolder().c_str()),
                kesto::String(ToBinarySpritePath(quest->GetIconSprite()).c_str()), 0.0f, 0.0f);
            icon->SetAnim(StringToInt(quest->GetIconAnimation().c_str()), true);
            m_icons.push_back(std::move(icon));
        }
    }
    const std::map<std::string, CExternalQuestEntity> downloaded = DownloadedQuests();
    for (const auto& [id, quest] : downloaded)
        m_icons.push_back(LoadDownloadedQuestIcon(quest.GetIconFile(), m_services.GetPortraits()));
    const int count = ActiveQuestCount() + static_cast<int>(downloaded.size());
    // One column number picks the list view, first cell and next cell that belong together. One
    // active and one downloaded quest make a count of 2 and so column 1, which on phones gives
    // list view 8, first cell 3 and next cell 4.
    const int column = CountColumn(count);
    m_listView = g_setup.listViews[column];
    m_firstCell = g_setup.firstCells[column];
    m_scrollArea->Setup(true, g_setup.alignment, count, g_setup.layout, m_listView, m_firstCell,
                        g_setup.nextCells[column], false);
    // The callbacks hold a pointer to this strip. The strip owns the scroll area, so they do not
    // outlive it.
    m_scrollArea->SetOnItemClicked([this](int item, GUIScrollArea::Point) { OnItemClicked(item); });
    m_scrollArea->SetOnItemPressed([this](int item, GUIScrollArea::Point) { OnItemPressed(item); });
    m_scrollArea->SetOnRelease([this](int, GUIScrollArea::Point) { OnReleased(); });
    // A press that turns into a scroll counts as released, so the icon under the finger loses its
    // pressed colour when the list starts to move.
    m_scrollArea->SetOnScrollStart([this] { OnReleased(); });
}

void CQuestSideGui::OnItemClicked(int item) {
    // Reset ahead of the early returns, so no icon keeps the pressed colour whatever the tap leads
    // to.
    m_pressedItem = -1;
    CQuestManager* quests = CQuestManager::GetInstance();
    const int active = ActiveQuestCount();
    if (quests == nullptr || item < 0) return;
    Session& session = m_services.GetSession();
    if (item < active) {
        const int id = quests->GetActiveQuests()[static_cast<std::size_t>(item)];
        const std::shared_ptr<CQuestTemplateEntity> quest = quests::FindQuest(id);
        const CQuestStatusEntity* status = quests->FindQuestStatus(id);
        // A place without template or status has nothing to open.
        if (quest == nullptr || status == nullptr) return;
        // Tested before the introduction, so a quest whose items are gone leads to the drop
        // question whether or not its introduction was seen.
        if (!quests->AreQuestItemsInMarket(*quest)) {
            AskToDropMissedQuest(session.gameHost, id);
        } else if (status->GetIntroSeen() != 0) {
            CQuestPopupGui::Show(m_services, id, nullptr, false);
        } else {
            GS_QuestPretextState::Push(session, id, quest->GetPretextKey(), true, nullptr);
        }
        return;
    }
    // A downloaded quest opens as its giver opens it.
    const std::map<std::string, CExternalQuestEntity> downloaded = DownloadedQuests();
    auto it = downloaded.begin();
    // With 3 active quests, item 4 is the second downloaded one: i goes from 3 to 4 and the
    // iterator moves one step. An item past the end of the map opens nothing.
    for (int i = active; i < item && it != downloaded.end(); ++i) ++it;
    if (it != downloaded.end()) session.externalQuestScreens.OpenQuest(it->first);
}

TouchReceiver* CQuestSideGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    // The list is asked first, and the window itself gets only the presses that the list does not
    // take.
    if (TouchReceiver* taken = m_scrollArea->OnTouchPress(touch, pos)) return taken;
    return CGui::OnTouchPress(touch, pos);
}

void CQuestSideGui::Show() {
    CGui::Show();
    PlayStripSound("sfx_ui_open_window.mpc");
}

void CQuestSideGui::OnClose() {
    CGui::OnClose();
    PlayStripSound("sfx_ui_close_window.mpc");
}

void CQuestSideGui::Update(int elapsedMs) {
    m_scrollArea->Update(elapsedMs);
    const int count = GetQuestCount();
    // The frame is chosen from a fresh count at each update. On phones it is 18 for no or one
    // quest, 19 for two and 20 for more.
    if (GUILayout* layout = GetLayout())
        layout->SetWord(kBackground, layout_word::kSpriteFrame, g_setup.backgroundFrames[CountColumn(count)]);
    if (CQuestManager* quests = CQuestManager::GetInstance()) {
        for (int32_t id : quests->GetActiveQuests()) {
            CQuestStatusEntity* status = quests->FindQuestStatus(id);
            if (status == nullptr) continue;
            // The notice time stops at 0 and does not go negative: 50 ms left with 80 ms elapsed
            // gives -30, which is stored as 0.
            const int32_t left = status->GetNoticeTimeMs() - elapsedMs;
            status->SetNoticeTimeMs(left < 1 ? 0 : left);
        }
    }
    CGui::Update(elapsedMs);
}

void CQuestSideGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const int count = GetQuestCount();
    float cell[4] = {};
    // Only the first cell's rectangle is read. Each icon is fitted into it and then moved by the
    // scroll offset of its item.
    layout->GetElementRect(m_firstCell, cell);
    const kesto::core::Rectf rect(cell[0], cell[1], cell[0] + cell[2], cell[1] + cell[3]);
    // Cuts off icons that are scrolled partly out of the list. The clip is removed before the
    // overlay is drawn, so that the overlay is not cut and lies on top of the icons.
    layout->SetClipToElement(m_listView);
    const float scale = layout->GetScale();
    for (int i = 0; i < GetIconCount(); ++i) {
        SpritePlayer& icon = *m_icons[static_cast<std::size_t>(i)];
        // The fit sets the icon back to the first cell in every frame. Without it the offsets
        // added below would pile up from frame to frame.
        icon.FitToRect(rect, scale);
        icon.color = i == m_pressedItem ? kPressedColour : 0xFFFFFFFFu;
        const GUIScrollArea::Point offset = m_scrollArea->GetItemOffset(i);
        // The item offset is in layout units: 90 at scale 2 moves the icon by 180 pixels.
        icon.x += offset.x * scale;
        icon.y += offset.y * scale;
        icon.Draw();
    }
    layout->ClearClipElement();
    layout->RenderSpriteElement(g_setup.overlay, 0.0f, 0.0f, 0xFFFFFFFFu);
    // The same limit as for the third column: the indicator appears from three quests on.
    const bool more = count >= 3;
    layout->SetElementShown(g_setup.indicator, more);
    if (more) layout->RenderSpriteElement(g_setup.indicator, 0.0f, 0.0f, 0xFFFFFFFFu);
}

}  // namespace game
