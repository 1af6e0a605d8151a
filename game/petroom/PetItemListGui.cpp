/*
 * Holds the shared workings of the list windows: free functions that hit-test, place, clip and
 * draw cells by a layout element plus a vertical offset, and a window base that keeps the scroll
 * list, the pressed and selected cell and the detail panel's offset. Show measures the meter's
 * full width and fills the list, drawing narrows that width cell by cell, and OnClose puts it back
 * and remembers the scroll position. Subclasses supply the items and the cell drawing.
 */
#include "game/petroom/PetItemListGui.h"

#include <algorithm>
#include <cmath>

#include "datarecords/entities/TemplateManager.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/NumberText.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/PopupGui.h"
#include "game/gui/format/LayoutFile.h"
#include "game/petroom/PetRoomScreen.h"
#include "game/petroom/PetRoomView.h"
#include "game/petroom/PetSceneActions.h"
#include "game/petroom/PetSceneObject.h"
#include "game/pets/PetData.h"
#include "game/states/PurchaseRecords.h"

namespace game {

namespace pet_list {

// The layout gives position and size; this turns them into edges, so x 10 with width 50 becomes
// left 10 and right 60. On failure out is left unwritten, so check the result before reading it.
bool CellRect(const GUILayout& layout, int element, float dy, float out[4]) {
    float r[4];
    if (!layout.GetElementRect(element, 0.0f, dy, r)) return false;
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[0] + r[2];
    out[3] = r[1] + r[3];
    return true;
}

bool IsPointInCellElement(const GUILayout& layout, int element, float dy, Point pos) {
    float r[4];
    if (!CellRect(layout, element, dy, r)) return false;
    return pos.x >= r[0] && pos.x <= r[2] && pos.y >= r[1] && pos.y <= r[3];
}

// Works in layout units, hence the division of the pixel height by the scale. With list top 100,
// panel top 120, panel height 300, layout offset 0 and a 1536 pixel screen at scale 2, the limit
// is 768 - 300 - 120 = 348. A cell at 200 gives 220, while one at 400 would give 420 and is held
// at 348.
float PanelOffset(const GUILayout& layout, float cellY, float screenHeight) {
    const float y95 = static_cast<float>(layout.GetWord(kListArea, kLayoutWordY));
    const float y101 = static_cast<float>(layout.GetWord(kPanelFrame, kLayoutWordY));
    const int type = layout.GetType(kPanelFrame);
    // The height word is read only for element types treated here as having a box; for others the
    // height counts as 0.
    const bool sized =
        type == kLayoutTextBox || type == kLayoutBox || IsFilledBox(type) || type == kLayoutTouchZone;
    const float h101 =
        sized ? static_cast<float>(layout.GetWord(kPanelFrame, layout_word::kBoxHeight)) : 0.0f;
    const float scale = layout.GetScale() > 0.0f ? layout.GetScale() : 1.0f;
    const float bottom = screenHeight / scale - h101 - (layout.GetOffsetY() + y101);
    // The outer max wins over the bottom limit, so a panel too tall for the screen keeps its top
    // in place and runs over the bottom.
    return std::max(0.0f, std::min(cellY + (y101 - y95), bottom));
}

// The sign tells the direction: buying at 150 against an amount of 200 gives -50 / 200 x 100,
// shown as "-25%". The zero test also keeps the division defined.
std::string PriceChangeText(int buyPrice, int priceAmount) {
    if (priceAmount == 0) return "0%";
    const float change =
        static_cast<float>(buyPrice - priceAmount) / static_cast<float>(priceAmount) * 100.0f;
    return std::to_string(static_cast<int>(std::trunc(change))) + "%";
}

std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::HasInstance() ? StringMgr::GetInstance() : nullptr;
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}

std::string TextWithNumber(const char* key, int value) {
    return FillNumbers(Text(key), {value});
}

std::string Clock(std::int64_t seconds) {
    std::string out;
    // Clamped before the cast, so a time already past shows as zero and a huge one cannot wrap to
    // a negative number.
    FormatDuration(static_cast<std::int32_t>(std::clamp<std::int64_t>(seconds, 0, INT32_MAX)), out, ":",
                   false, true);
    return out;
}

// An item whose icon names no group is loaded by its file alone.
std::unique_ptr<SpritePlayer> MakeIcon(const CPetItem& item) {
    const PetSpriteRef& icon = item.GetIcon();
    auto player = icon.group.empty() ? std::make_unique<SpritePlayer>(kesto::String(icon.file), 0.0f, 0.0f)
                                     : std::make_unique<SpritePlayer>(kesto::String(icon.group),
                                                                      kesto::String(icon.file), 0.0f, 0.0f);
    player->SetAnim(icon.animation, true);
    return player;
}

void DrawIcon(const GUILayout& layout, SpritePlayer* icon, int element, float dy) {
    float r[4];
    if (icon == nullptr || !CellRect(layout, element, dy, r)) return;
    icon->FitToRect(kesto::core::Rectf(r[0], r[1], r[2], r[3]), layout.GetScale());
    icon->Draw();
}

// Reads the element's words directly, in layout units, so a width changed with SetWord takes
// effect on the next call. DrawMeter depends on this.
void ClipToCellElement(GUILayout& layout, int element, float dy) {
    layout.SetClipRect(static_cast<float>(layout.GetWord(element, kLayoutWordX)),
                       static_cast<float>(layout.GetWord(element, kLayoutWordY)) + dy,
                       static_cast<float>(layout.GetWord(element, layout_word::kBoxWidth)),
                       static_cast<float>(layout.GetWord(element, layout_word::kBoxHeight)),
                       layout.GetWord(element, layout_word::kBoxAnchor));
}

void SetupList(GUIScrollArea& list, int count, bool tablet) {
    list.Setup(true, 1, count, kLayout, tablet ? kTabletCell : kCell, kFirstReference, kSecondReference,
               false);
}

// When the list or a layout button takes the press, cell, highlight and kind keep their former
// values, so the caller must have reset them. Layout buttons are asked only for presses outside
// the list area, or when there is no layout. A press inside the area that neither a cell nor the
// list takes also ends as outsideKind.
TouchReceiver* PressList(CGui& window, GUIScrollArea& list, int count, int touch, Point pos,
                         const std::function<int(int index, float dy)>& kindOf, bool click, int outsideKind,
                         int& cell, int& highlight, int& kind) {
    const GUILayout* layout = window.GetLayout();
    if (layout != nullptr && IsPointInCellElement(*layout, kListArea, 0.0f, pos)) {
        for (int i = 0; i < count; ++i) {
            // The offset comes from the list, so the test follows the cell to where it currently
            // stands.
            const int found = kindOf(i, list.GetItemOffset(i).y);
            if (found == 0) continue;
            cell = highlight = i;
            kind = found;
            if (click) PlayUiSound(CGui::kClickSound);
            return &window;
        }
        if (TouchReceiver* scrolling = list.OnTouchPress(touch, pos)) return scrolling;
    } else if (TouchReceiver* button = window.CGui::OnTouchPress(touch, pos)) {
        return button;
    }
    kind = outsideKind;
    return &window;
}

// The clip to the list area is set once for all cells, so a drawCell that changes it must set it
// back before returning, as DrawMeter does.
void DrawList(GUILayout& layout, const char* titleKey, int count,
              const std::function<void(int index)>& drawCell) {
    layout.DrawText(Text(titleKey), kTitle, 0.0f, 0.0f, false, kWhite);
    layout.SetClipToElement(kListArea);
    for (int i = 0; i < count; ++i) drawCell(i);
    layout.ClearClipElement();
    if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
}

// The balance is read when the event is sent, so call this after the payment has been taken.
void TrackItemPurchase(Session& session, const CPetItem& item, int coins, int rubies, int location) {
    session.popupServices.SendTrackingEvent(
        kPurchaseEvent, {session.purse.GetMoney(1), 0, coins, item.GetTrackingId(), item.GetTrackingId2(),
                         location, rubies, GetTrackingLevelValue()});
}

// The callback holds only a weak reference and so does not prolong the token's life. What counts
// is whether the token still exists, not the bool's value. An empty action is skipped.
std::function<void()> WhileAlive(const std::shared_ptr<bool>& token, std::function<void()> action) {
    std::weak_ptr<bool> alive = token;
    return [alive, action = std::move(action)] {
        if (!alive.expired() && action) action();
    };
}

}  // namespace pet_list

using pet_list::Point;

CPetItemListGui::CPetItemListGui(IPetRoomScreen& screen, CPetRoomView& room, Session& session)
    : CGui(pet_list::kLayout, false, false, true, 3),
      m_screen(screen),
      m_session(session),
      m_pet(screen.GetPetData()),
      m_room(room) {
    m_list = std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, 215.0f);
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(pet_list::kSpriteSlot, kesto::String(pet_list::kSprite), kesto::String());
}

CPetItemListGui::~CPetItemListGui() {
    *m_alive = false;
}

bool CPetItemListGui::IsTablet() const {
    return m_session.gameHost.GetScreenType() == kScreenTablet;
}

// The width must be read before the first cell is drawn, because DrawMeter overwrites the same
// word. The list is set up before scrolling, since the remembered item has a place only once the
// list knows its count.
void CPetItemListGui::Show() {
    CGui::Show();
    if (GUILayout* layout = GetLayout())
        m_meterWidth = layout->GetWord(pet_list::kMeterClip, layout_word::kBoxWidth);
    pet_list::SetupList(*m_list, GetItemCount(), IsTablet());
    m_list->ScrollToItem(m_rememberedItem);
}

// Without the width put back, the next Show would take the last narrowed meter for the full one
// and the bars would shrink with each opening.
void CPetItemListGui::OnClose() {
    CGui::OnClose();
    if (GUILayout* layout = GetLayout())
        layout->SetWord(pet_list::kMeterClip, layout_word::kBoxWidth, m_meterWidth);
    m_rememberedItem = m_list->GetCurrentItem();
}

void CPetItemListGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_list->Update(elapsedMs);
}

void CPetItemListGui::OnButtonClicked(int element) {
    if (element != pet_list::kCloseButton) return;
    m_screen.CloseItemWindow(this);
}

bool CPetItemListGui::IsPointInCellElement(int element, float dy, Point pos) const {
    const GUILayout* layout = GetLayout();
    return layout != nullptr && pet_list::IsPointInCellElement(*layout, element, dy, pos);
}

bool CPetItemListGui::GetFirstCellRect(float out[4]) const {
    const GUILayout* layout = GetLayout();
    return layout != nullptr && pet_list::CellRect(*layout, pet_list::kFirstReference, CellY(0), out);
}

float CPetItemListGui::CellY(int index) const {
    return m_list->GetItemOffset(index).y;
}

// The panel's offset is worked out once, from where the cell stands at this moment.
void CPetItemListGui::SelectItem(int index) {
    m_selected = index;
    const GUILayout* layout = GetLayout();
    m_panelOffsetY = layout != nullptr
                         ? pet_list::PanelOffset(*layout, CellY(index), m_session.gameHost.GetScreenHeight())
                         : 0.0f;
}

// The two sprites are drawn at full size and cut by the clip, not scaled. A full width of 120 at
// ratio 0.25 gives a clip 30 wide, with fractions dropped. A ratio of 0 returns before the width
// or the clip is touched.
void CPetItemListGui::DrawMeter(float ratio, float dy) {
    GUILayout* layout = GetLayout();
    if (layout == nullptr || ratio == 0.0f) return;
    layout->SetWord(pet_list::kMeterClip, layout_word::kBoxWidth,
                    static_cast<int>(static_cast<float>(m_meterWidth) * ratio));
    // Must follow SetWord, since the clip takes its width from the word just written.
    pet_list::ClipToCellElement(*layout, pet_list::kMeterClip, dy);
    layout->RenderSpriteElement(31, 0.0f, dy, pet_list::kWhite);
    layout->RenderSpriteElement(32, 0.0f, dy, pet_list::kWhite);
    // Gives the remaining drawing of this cell and the next ones the list's clip again.
    layout->SetClipToElement(pet_list::kListArea);
}

void CPetItemListGui::ResetPress() {
    // Cells count from 0, so -1 stands for none.
    m_pressedCell = -1;
    m_pressKind = 0;
    m_highlight = -1;
}

// The gauge blinks in every case, but a pet that is busy or not alone is left undisturbed.
void CPetItemListGui::Refuse(bool foodGauge) {
    if (foodGauge) {
        m_screen.BlinkFoodGauge();
    } else {
        m_screen.BlinkPlayGauge();
    }
    CPetSceneObject& pet = m_room.GetSceneObject();
    if (!pet.IsIdleAndAlone()) return;
    // The running action is stopped first so that the refusal need not wait behind it on the same
    // track.
    if (ISceneObjectAction* current = pet.GetCurrentAction(CPetSceneObject::kTrack)) current->Stop();
    pet.QueueAction(new CPetRefuseAction(), CPetSceneObject::kTrack);
}

// The step is looked up only for the tutorial pet; for any other pet the allowed function is not
// called.
bool CPetItemListGui::TutorialAllows(bool (*allowed)(int step)) const {
    return !m_pet.IsTutorialPet() || allowed(m_session.townPlayer.GetPetTutorialStep());
}

SpritePlayer* CPetItemListGui::IconOf(const CPetItem& item) const {
    return m_room.IconOf(item);
}

}  // namespace game
