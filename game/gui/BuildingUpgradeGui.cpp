/*
 * Builds the rows of the mine upgrade window, routes touches to them, and turns a click on the
 * offered level into a purse payment followed by the owner's upgrade callback and a tracking
 * event. Row 0 stands for the mine itself, so upgrade index k lives at row k + 1 throughout. A
 * press is claimed by the outside area, a row, the list or the base window, in that order, and the
 * release follows the same claim. The shared flag m_open is what ties popup answers to the
 * window's life: it must turn false before the popups or the window go.
 */
#include "game/gui/BuildingUpgradeGui.h"

#include <string>
#include <utility>

#include "datarecords/entities/gen/CMineralSourceUpgradeEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/MineUpgradeRows.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/PopupGui.h"
#include "game/input/SoundMgr.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

using Point = kesto::core::TVector2D<float>;

constexpr int kCoins = 0;
constexpr int kRubies = 1;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// The tracking code of upgrade row `index`'s level.
std::int64_t LevelCode(int index) {
    // Row indexes are 0-based and levels 1-based: index 1 is level 2 and yields 13484, while index
    // 0 and any index from 3 up take the default, 13483.
    switch (index + 1) {
        case 2:
            return 13484;
        case 3:
            return 13485;
        default:
            return 13483;
    }
}

}  // namespace

BuildingUpgradeGui::BuildingUpgradeGui(Session& session, const CTemplateEntity* mine, int upgradeCount,
                                       bool ready, int currentLevel, UpgradeCallback upgraded,
                                       std::function<void()> closed)
    : CGui(kLayout, true, false, false, 3),
      m_session(session),
      m_popups(std::make_unique<CPopupManager<CGui>>()),
      m_upgraded(std::move(upgraded)),
      m_closed(std::move(closed)),
      m_mine(mine),
      m_upgradeCount(upgradeCount),
      m_currentLevel(currentLevel) {
    SetOwnership(WindowOwnership::kOwner);
    m_list = std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, 215.0f);
    auto clicked = [this](int index, Point position) { OnUpgradeClicked(index, position); };
    // One spec is reused for all rows. The mine's row is made first with index -1 and ready set
    // regardless of the `ready` argument; the loop then overwrites index, ready and last for each
    // upgrade. With an upgradeCount of 0 only the mine's row exists.
    MineUpgradeRowSpec spec{.layout = GetLayout(),
                            .currentLevel = currentLevel,
                            .index = -1,
                            .ready = true,
                            .mine = mine,
                            .last = false,
                            .clicked = clicked};
    m_rows.push_back(session.mineUpgradeRows.MakeRow(spec));
    for (int k = 0; k < upgradeCount; ++k) {
        spec.index = k;
        spec.ready = ready;
        spec.last = k == upgradeCount - 1;
        m_rows.push_back(session.mineUpgradeRows.MakeRow(spec));
    }
    const bool tablet = session.gameHost.GetScreenType() == kScreenTablet;
    m_list->Setup(true, 1, upgradeCount + 1, kLayout, tablet ? kTabletCell : kCell, kFirstReference,
                  kSecondReference, false);
    // The offsets below depend on the scroll position, so the list is set up and scrolled first;
    // the rows are then in place before the first Update.
    m_list->ScrollToItem(0);
    for (int row = 0; row < GetRowCount(); ++row)
        m_rows[static_cast<std::size_t>(row)]->SetOffset(m_list->GetItemOffset(row));
}

BuildingUpgradeGui::~BuildingUpgradeGui() {
    *m_open = false;
    // The popups leave the stack with their manager, before the rows go.
    m_popups.reset();
}

// With 4 upgrades and ready = 2, upgrades 0 and 1 become done, 2 finished and 3 not yet. A ready
// of -1 matches no row and leaves all of them not yet. The mine's row is not touched.
void BuildingUpgradeGui::SetRowStates(int ready) {
    for (int k = 0; k < m_upgradeCount; ++k) {
        const int state = k == ready ? IMineUpgradeRow::kFinished
                                     : (k < ready ? IMineUpgradeRow::kDone : IMineUpgradeRow::kNotYet);
        GetRow(k + 1).SetState(state);
    }
}

// A level outside the upgrade rows, such as one equal to the upgrade count, is ignored, since it
// has no row to show progress on.
void BuildingUpgradeGui::SetProgress(int value) {
    if (m_currentLevel >= 0 && m_currentLevel < m_upgradeCount) GetRow(m_currentLevel + 1).SetProgress(value);
}

// Wraps an action so that it does nothing once the window is closed or destroyed. The weak pointer
// covers destruction, when `this` inside the action would dangle; the flag's value covers a window
// that has closed but still exists. An empty action is skipped.
std::function<void()> BuildingUpgradeGui::WhileOpen(std::function<void()> action) const {
    return [open = std::weak_ptr<bool>(m_open), action = std::move(action)] {
        const std::shared_ptr<bool> alive = open.lock();
        if (alive != nullptr && *alive && action) action();
    };
}

void BuildingUpgradeGui::OnUpgradeClicked(int index, Point) {
    // Rows below the level are done; rows above it are not offered yet.
    if (index < 0 || index != m_currentLevel || index >= m_upgradeCount) return;
    IMineUpgradeRow& row = GetRow(index + 1);
    const CMineralSourceUpgradeEntity* data = row.GetUpgradeData();
    if (data == nullptr) return;
    IPurse& purse = m_session.purse;
    if (row.IsCoinMode()) {
        const int price = data->GetUpgradePrice();
        // This check only chooses between paying and the popup; PayWithCoins reads the price again
        // and relies on the purse to accept the charge.
        if (purse.GetMoney(kCoins) >= price) {
            PayWithCoins(index);
            return;
        }
        // Listed until it answers; its answers reach an open window only.
        auto popup = std::make_shared<CGui*>(nullptr);
        // The answers need the popup's pointer before the call that creates it has returned, so
        // they share a cell that is filled afterwards. The raw manager pointer stays valid for
        // them because CloseWindow clears the open flag before replacing the manager.
        CPopupManager<CGui>* listed = m_popups.get();
        auto forget = [listed, popup] { listed->RemovePopup(*popup); };
        CGui* shown = CPopupGui::ShowInsufficientCoinsPopup(m_session, WhileOpen([this, forget, index] {
                                                                forget();
                                                                PayWithCoins(index);
                                                            }),
                                                            WhileOpen([this, forget] {
                                                                forget();
                                                                CloseWindow();
                                                            }),
                                                            true, price, true, nullptr);
        *popup = shown;
        if (shown != nullptr) listed->AddPopup(shown);
        return;
    }
    const int price = data->GetAlternativeUpgradePrice();
    if (purse.GetMoney(kRubies) < price) {
        auto popup = std::make_shared<CGui*>(nullptr);
        CPopupManager<CGui>* listed = m_popups.get();
        // Unlike the coin popup, the first answer here only takes the popup off the list; the
        // player has to press the row's button again to pay.
        CGui* shown = CPopupGui::ShowNoMoneyPopup(m_session, kRubies,
                                                  WhileOpen([listed, popup] { listed->RemovePopup(*popup); }),
                                                  WhileOpen([this, listed, popup] {
                                                      listed->RemovePopup(*popup);
                                                      CloseWindow();
                                                  }),
                                                  true, price, true);
        *popup = shown;
        if (shown != nullptr) listed->AddPopup(shown);
        return;
    }
    // The price and the upgrade it buys: one save.
    const SavedTogether together(purse);
    // The amount is signed: a price of 5 is applied as -5. A refused charge leaves before the
    // upgrade callback and the tracking event.
    if (!purse.Apply(
            {.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = -price, .id = kRubies}))
        return;
    // Read before the callback, so the event reports the balance right after this payment whatever
    // the callback does to the purse.
    const std::int64_t rubiesLeft = purse.GetMoney(kRubies);
    if (m_upgraded) m_upgraded(data);
    const int mineId = m_mine != nullptr ? m_mine->GetTrackingItemId() : 0;
    const int mineType = m_mine != nullptr ? m_mine->GetTrackingItemType() : 0;
    Track(kRubiesEvent, {rubiesLeft, mineId, mineType, price, LevelCode(index), GetTrackingLevelValue()});
}

// Reached from a click with enough coins and from the coin popup's answer. The upgrade is granted
// only if the purse accepts the charge, and the save guard lives until the return, so it spans the
// callback too.
void BuildingUpgradeGui::PayWithCoins(int index) {
    const CMineralSourceUpgradeEntity* data = GetRow(index + 1).GetUpgradeData();
    if (data == nullptr) return;
    const int price = data->GetUpgradePrice();
    const SavedTogether together(m_session.purse);
    if (!m_session.purse.Apply(
            {.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = -price, .id = kCoins}))
        return;
    if (m_upgraded) m_upgraded(data);
    const int mineId = m_mine != nullptr ? m_mine->GetTrackingItemId() : 0;
    const int mineType = m_mine != nullptr ? m_mine->GetTrackingItemType() : 0;
    Track(kCoinsEvent, {price, mineId, mineType, LevelCode(index), GetTrackingLevelValue()});
}

void BuildingUpgradeGui::Track(int event, const std::vector<std::int64_t>& values) const {
    m_session.popupServices.SendTrackingEvent(event, values);
}

void BuildingUpgradeGui::CloseWindow() {
    // Clearing the flag first makes closing happen once: a second call, even from within the
    // closed callback, returns here, and late popup answers are dropped. Members are still used
    // after that callback, so the owner must not delete the window inside it.
    if (!*m_open) return;
    *m_open = false;
    if (SoundMgr* sounds = SoundMgr::GetInstance())
        sounds->PlaySound(kesto::String(kCloseSound), kesto::stream::StreamManager::GetMainGroup());
    if (m_closed) m_closed();
    // Its payment popups go with it.
    m_popups = std::make_unique<CPopupManager<CGui>>();
    Close();
}

TouchReceiver* BuildingUpgradeGui::OnTouchPress(int touch, Point pos) {
    float panel[4];
    const GUILayout* layout = GetLayout();
    // The rectangle is x, y, width, height with inclusive edges: x 100 and width 300 accept 100 to
    // 400. Without a layout or panel rectangle every press counts as outside.
    const bool inside = layout != nullptr && layout->GetElementRect(kPanel, panel) && pos.x >= panel[0] &&
                        pos.x <= panel[0] + panel[2] && pos.y >= panel[1] && pos.y <= panel[1] + panel[3];
    if (!inside) {
        // The window closes on the release, wherever that happens, so a cancelled touch leaves it
        // open.
        m_pressedOutside = true;
        return this;
    }
    // Rows are asked before the list, so a press on a row's button is not taken as the start of a
    // scroll.
    for (int row = 0; row < GetRowCount(); ++row) {
        if (m_rows[static_cast<std::size_t>(row)]->OnTouchPress(pos)) {
            m_heldRow = row;
            return this;
        }
    }
    if (TouchReceiver* list = m_list->OnTouchPress(touch, pos)) return list;
    return CGui::OnTouchPress(touch, pos);
}

void BuildingUpgradeGui::OnTouchDrag(int, Point pos) {
    // The list and the buttons of the layout take their drags themselves.
    if (m_heldRow >= 0) GetRow(m_heldRow).OnTouchDrag(pos);
}

void BuildingUpgradeGui::OnTouchRelease(int touch, Point pos) {
    if (m_pressedOutside) {
        m_pressedOutside = false;
        CloseWindow();
        return;
    }
    if (m_heldRow >= 0) {
        const int row = m_heldRow;
        // Cleared before the row is told, because its release can run the click handler, which may
        // pay or open a popup; the touch state is already settled by then.
        m_heldRow = -1;
        GetRow(row).OnTouchRelease(pos);
        return;
    }
    CGui::OnTouchRelease(touch, pos);
}

void BuildingUpgradeGui::OnTouchCancel(int touch) {
    // Unlike a release, a cancel neither closes the window nor clicks a row; it just drops the
    // pending state.
    CGui::OnTouchCancel(touch);
    m_pressedOutside = false;
    m_heldRow = -1;
    for (const auto& row : m_rows) row->CancelHeld();
}

bool BuildingUpgradeGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) CloseWindow();
    // No key reaches the windows below.
    return true;
}

void BuildingUpgradeGui::OnButtonClicked(int element) {
    if (element == kCloseButton) CloseWindow();
}

void BuildingUpgradeGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_list->Update(elapsedMs);
    if (GUILayout* layout = GetLayout()) {
        // Step 0 is backward and 1 forward. Where the list cannot step, the arrow is disabled as
        // well as hidden, along with its two companion elements.
        const bool back = m_list->CanStep(0);
        const bool forward = m_list->CanStep(1);
        layout->SetElementEnabled(kBackArrow, back ? 1 : 0);
        layout->SetElementShown(kBackArrow, back);
        layout->SetElementShown(kBackShown, back);
        layout->SetElementShown(kBackShown2, back);
        layout->SetElementEnabled(kForwardArrow, forward ? 1 : 0);
        layout->SetElementShown(kForwardArrow, forward);
        layout->SetElementShown(kForwardShown, forward);
        layout->SetElementShown(kForwardShown2, forward);
    }
    for (int row = 0; row < GetRowCount(); ++row) {
        IMineUpgradeRow& r = GetRow(row);
        // Taken after the list's own update, so the rows follow this frame's scroll position.
        r.SetOffset(m_list->GetItemOffset(row));
        r.Update(elapsedMs);
    }
}

void BuildingUpgradeGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    // Rows scrolled partly out of view are cut at the clip element. The clip is lifted before the
    // frame and title, which are drawn last and so lie over the rows.
    layout->SetClipToElement(kClip);
    for (int row = 0; row < GetRowCount(); ++row) {
        IMineUpgradeRow& r = GetRow(row);
        r.SetOffset(m_list->GetItemOffset(row));
        r.Render();
    }
    layout->ClearClipElement();
    if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
    layout->RenderSpriteElement(kFrame, 0.0f, 0.0f, kWhite);
    layout->DrawText(GetTextOrKey(kTitleKey), kTitle, 0.0f, 0.0f, false, kWhite);
}

}  // namespace game
