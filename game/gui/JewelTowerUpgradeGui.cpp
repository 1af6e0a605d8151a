/*
 * Lists a tower's levels as scrolling rows and starts an upgrade from the row that offers a price.
 * GetRowKind is the shared decision: background, button, press handling and row texts all follow
 * from it, using the tower's state at that moment. A press on a price area records its kind, its
 * row and a held flag; dragging refreshes the flag, and release clears all three before asking the
 * tower to upgrade. Update closes the window once the tower can no longer be found.
 */
#include "game/gui/JewelTowerUpgradeGui.h"

#include <string>

#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/format/LayoutFile.h"
#include "game/map/JewelTower.h"
#include "game/map/TowerManager.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

using Point = kesto::core::TVector2D<float>;

std::string Text(const std::string& key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key.c_str())) : std::string();
}

// Tablet-class screens (aspect below 1.4) have their own list cell.
bool IsTabletScreen() {
    // 1024 by 768 gives 1.33 and counts as a tablet; 960 by 640 gives 1.5 and does not. A height
    // of zero is answered with false before the division.
    const LayoutScreen& screen = LayoutScreen::Current();
    return screen.height > 0.0f && screen.width / screen.height < 1.4f;
}

std::unique_ptr<SpritePlayer> MakePicture(const CJewelTower::SSpriteRef& ref) {
    // An empty folder stands for the main resource group.
    const kesto::String group =
        ref.folder.empty() ? kesto::stream::StreamManager::GetMainGroup() : kesto::String(ref.folder.c_str());
    auto player = std::make_unique<SpritePlayer>(group, kesto::String(ToBinarySpritePath(ref.file).c_str()),
                                                 0.0f, 0.0f);
    player->SetAnim(ref.animation, true);
    return player;
}

}  // namespace

CJewelTowerUpgradeGui::CJewelTowerUpgradeGui(CJewelTower& tower)
    : CGui(kLayout, false, false, true, 4), m_towerId(tower.GetEntity().GetElementId()) {
    const int count = tower.GetLevelCount();
    m_list = std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, 215.0f);
    m_list->Setup(true, 1, count, kLayout, IsTabletScreen() ? kTabletCell : kPhoneCell, kFirstReference,
                  kSecondReference, false);
    // One picture per level in level order, so a row number is also the index DrawPicture uses.
    for (int level = 0; level < count; ++level)
        m_pictures.push_back(MakePicture(tower.GetLevelPicture(level)));
}

// Defined here, where GUIScrollArea and SpritePlayer are complete types; the header only declares
// them, and unique_ptr needs the full type to delete.
CJewelTowerUpgradeGui::~CJewelTowerUpgradeGui() = default;

CJewelTower* CJewelTowerUpgradeGui::GetTower() const {
    const CTowerManager* towers = CTowerManager::GetInstance();
    return towers != nullptr ? towers->FindTower(m_towerId) : nullptr;
}

// With both levels at 1, rows 0 and 1 are completed, row 2 is next and row 3 is locked. The
// completed test comes first, so a built row never shows a price even if the shown level lags
// behind. A missing tower, or one not on land, locks every row and so removes the price button.
CJewelTowerUpgradeGui::RowKind CJewelTowerUpgradeGui::GetRowKind(int row) const {
    const CJewelTower* tower = GetTower();
    if (tower == nullptr || !tower->IsOnLand()) return kRowLocked;
    if (row <= tower->GetLevel()) return kRowCompleted;
    if (row == tower->GetShownLevel() + 1) return kRowNext;
    return kRowLocked;
}

int CJewelTowerUpgradeGui::GetRowBackground(int row) const {
    const CJewelTower* tower = GetTower();
    // The bottom row has its own background elements: with 3 levels that is row 2. Without a tower
    // no row counts as last.
    const bool last = tower != nullptr && row >= tower->GetLevelCount() - 1;
    switch (GetRowKind(row)) {
        case kRowCompleted:
            return last ? kCompletedLastRow : kCompletedRow;
        case kRowNext:
            return last ? kNextLastRow : kNextRow;
        default:
            return last ? kLockedLastRow : kLockedRow;
    }
}

int CJewelTowerUpgradeGui::GetPriceButton(int row) const {
    if (GetRowKind(row) != kRowNext) return -1;
    if (CJewelTower::IsCoinLevel(row)) {
        // The held look needs the matching currency, a finger still on the button and the same
        // row, so it cannot jump to another row if the tower's level changes during the press.
        const bool held = m_pressState == kCoinPressed && m_held && m_pressedRow == row;
        return held ? kCoinButtonHeld : kCoinButton;
    }
    const bool held = m_pressState == kRubyPressed && m_held && m_pressedRow == row;
    return held ? kRubyButtonHeld : kRubyButton;
}

// A negative row means no row offset: the element is tested at its own place, as for the list
// area. An element without a rectangle counts as missed, and edges count as inside.
bool CJewelTowerUpgradeGui::InsideAtRow(int element, int row, Point pos) const {
    const GUILayout* layout = GetLayout();
    Point offset(0.0f, 0.0f);
    if (row >= 0) offset = m_list->GetItemOffset(row);
    float r[4];
    if (layout == nullptr || !layout->GetElementRect(element, offset.x, offset.y, r)) return false;
    return pos.x >= r[0] && pos.x <= r[0] + r[2] && pos.y >= r[1] && pos.y <= r[1] + r[3];
}

TouchReceiver* CJewelTowerUpgradeGui::OnTouchPress(int touch, Point pos) {
    const CJewelTower* tower = GetTower();
    // Price areas are tested only inside the list area, so a button scrolled out of the visible
    // part cannot be pressed.
    if (InsideAtRow(kListArea, -1, pos)) {
        const int row = tower != nullptr ? tower->GetShownLevel() + 1 : -1;
        // Only the row that offers a price has a button.
        if (tower != nullptr && GetRowKind(row) == kRowNext) {
            PressState state = kNone;
            // The level decides which currency's area counts. A press that hits neither valid area
            // goes on to the list below.
            if (InsideAtRow(kCoinArea, row, pos) && CJewelTower::IsCoinLevel(row)) {
                state = kCoinPressed;
            } else if (InsideAtRow(kRubyArea, row, pos) && !CJewelTower::IsCoinLevel(row)) {
                state = kRubyPressed;
            }
            if (state != kNone) {
                m_pressState = state;
                m_pressedRow = row;
                m_held = true;
                return this;
            }
        }
        return m_list->OnTouchPress(touch, pos);
    }
    // Null from the base means nothing in the window took the press, and the release will then
    // close it. If the base took it, the state is left alone and the base handles the click.
    if (CGui::OnTouchPress(touch, pos) == nullptr) m_pressState = kOutside;
    // The release comes here either way: it clicks or closes.
    return this;
}

void CJewelTowerUpgradeGui::OnTouchDrag(int touch, Point pos) {
    CGui::OnTouchDrag(touch, pos);
    // Worked out afresh on each drag, so sliding off the button drops the held look and sliding
    // back restores it.
    m_held = false;
    if (m_pressState == kCoinPressed) m_held = InsideAtRow(kCoinArea, m_pressedRow, pos);
    if (m_pressState == kRubyPressed) m_held = InsideAtRow(kRubyArea, m_pressedRow, pos);
}

void CJewelTowerUpgradeGui::OnTouchRelease(int touch, Point pos) {
    CGui::OnTouchRelease(touch, pos);
    // The press is copied and cleared before anything acts on it, so the upgrade or the closing
    // runs with no press left over.
    const PressState state = m_pressState;
    const int row = m_pressedRow;
    m_pressState = kNone;
    m_held = false;
    m_pressedRow = -1;
    // The release point itself is tested instead of m_held, which only reflects the last drag. The
    // tower is looked up again because it may have gone since the press.
    if (state == kCoinPressed && InsideAtRow(kCoinArea, row, pos) && row < 2) {
        if (CJewelTower* tower = GetTower()) tower->TryUpgrade();
    } else if (state == kRubyPressed && InsideAtRow(kRubyArea, row, pos)) {
        if (CJewelTower* tower = GetTower()) tower->TryUpgrade();
    } else if (state == kOutside) {
        Close();
    }
}

void CJewelTowerUpgradeGui::OnClose() {
    CGui::OnClose();
    Close();
}

void CJewelTowerUpgradeGui::OnButtonClicked(int element) {
    if (element == kCloseButton) Close();
}

void CJewelTowerUpgradeGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // The town this window was opened in is gone.
    if (GetTower() == nullptr) {
        Close();
        return;
    }
    m_list->Update(elapsedMs);
    // Animation time advances here and not in drawing, so a picture drawn twice in one frame does
    // not run faster.
    for (const auto& picture : m_pictures) picture->Update(elapsedMs);
}

void CJewelTowerUpgradeGui::RenderOverlay() {
    const CJewelTower* tower = GetTower();
    GUILayout* layout = GetLayout();
    if (tower == nullptr || layout == nullptr) return;
    const CTemplateEntity* t = tower->GetTemplateEntity();
    layout->DrawText(Text(t != nullptr ? t->GetTextId() : std::string()), kTowerName, 0.0f, 0.0f, false,
                     0xFFFFFFFFu);
    // Rows partly scrolled out are cut at the list's edge. The tower name is drawn before the clip
    // is set, and both the layout's and the canvas's clip are undone afterwards so later drawing
    // is not cut.
    layout->SetClipToElement(kListArea);
    for (int row = 0; row < tower->GetLevelCount(); ++row) DrawRow(*tower, row);
    layout->ClearClipElement();
    if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
}

void CJewelTowerUpgradeGui::DrawRow(const CJewelTower& tower, int row) {
    GUILayout& layout = *GetLayout();
    const Point offset = m_list->GetItemOffset(row);
    const auto text = [&](const std::string& value, int element) {
        layout.DrawText(value, element, offset.x, offset.y, false, 0xFFFFFFFFu);
    };
    // A row's look and its price button, sprites or frames, at the row's place.
    layout.RenderElementAt(GetRowBackground(row), offset.x, offset.y, 0xFFFFFFFFu);
    DrawPicture(row, offset.x, offset.y);
    text(Text(tower.GetLevelName(row)), kLevelName);
    switch (GetRowKind(row)) {
        case kRowCompleted:
            text(Text("STR_UI_MINE_COMPLETED"), kCompletedText);
            break;
        case kRowNext:
            layout.RenderElementAt(GetPriceButton(row), offset.x, offset.y, 0xFFFFFFFFu);
            // The button was just drawn over the row, so the picture is drawn again to lie on top
            // of it.
            DrawPicture(row, offset.x, offset.y);
            if (CJewelTower::IsCoinLevel(row)) {
                text(FormatNumber(tower.GetCoinPrice(row)), kCoinPrice);
                // Japanese and Korean captions take a smaller size on a
                // screen that is not high-resolution.
                const StringMgr* texts = StringMgr::GetInstance();
                // The limit works out at a width of about 624: 600 gives 1.25 and can take the
                // smaller size, 640 gives 1.33 and cannot.
                const bool smaller = LayoutScreen::Current().width / 480.0f <= 1.3f && texts != nullptr &&
                                     texts->IsJapaneseOrKorean();
                const int size = layout.GetWord(kCoinCaption, layout_word::kTextSize);
                if (smaller) layout.SetWord(kCoinCaption, layout_word::kTextSize, size - 2);
                text(Text("STR_UI_MINE_UPGRADE_FOR"), kCoinCaption);
                // The size is a word of the layout itself and outlives this call. Without putting
                // it back, the caption would shrink by 2 at every draw: 20, 18, 16.
                if (smaller) layout.SetWord(kCoinCaption, layout_word::kTextSize, size);
            } else {
                text(FormatNumber(tower.GetRubyPrice(row)), kRubyPrice);
                text(Text("STR_UI_MINE_UPGRADE_FOR"), kRubyCaption);
            }
            break;
        case kRowLocked:
            text(Text("STR_UI_MINE_LOCKED"), kLockedText);
            text(Text("STR_UI_MINE_REQUIRES"), kRequiresText);
            // Row 0 has no level before it, so it names a fixed text; row 2 names level 1.
            text(row == 0 ? Text("STRING_TOWER_UPGRADE_0") : Text(tower.GetLevelName(row - 1)),
                 kRequiredLevel);
            break;
    }
}

void CJewelTowerUpgradeGui::DrawPicture(int row, float dx, float dy) {
    // A row without a loaded picture is drawn without one.
    if (row < 0 || row >= static_cast<int>(m_pictures.size())) return;
    SpritePlayer& picture = *m_pictures[static_cast<std::size_t>(row)];
    const GUILayout& layout = *GetLayout();
    float r[4];
    // The element rectangle is x, y, width and height, while the picture wants two corners: {10,
    // 20, 30, 40} becomes (10, 20, 40, 60).
    if (layout.GetElementRect(kPictureFrame, dx, dy, r))
        picture.FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), layout.GetScale());
    picture.Draw();
}

}  // namespace game
