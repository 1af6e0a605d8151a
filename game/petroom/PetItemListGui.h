#pragma once
// The pet item lists on layout 62: the base of the pet screen's food and toy
// windows (CPetItemListGui) and what they share with the bakery's food
// creation window: the cell hit test, the detail panel's place, the price
// change text and the list's set-up. A list window is not modal, blocks the
// background and reopens at the item the player left it at; its close button
// 77 asks the pet main window to close it. Element 100's width is put back
// when the window leaves the stack, whatever the cells did to it.

#include <functional>
#include <memory>
#include <string>

#include "game/gui/Gui.h"

namespace game {

class CPetData;
class CPetItem;
class CPetRoomView;
class IPetRoomScreen;
class GUILayout;
class GUIScrollArea;
class SpritePlayer;
struct Session;

namespace pet_list {

using Point = kesto::core::TVector2D<float>;

constexpr int kLayout = 62;
// The pets_ui sheet, in the slot the pet building window loads it into too.
constexpr int kSpriteSlot = 33;
constexpr const char* kSprite = "pets/pets_ui.bsprite";
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// Layout elements every list uses.
constexpr int kTitle = 55, kCloseButton = 77, kCell = 90, kTabletCell = 91, kFirstReference = 93,
              kSecondReference = 94, kListArea = 95, kIconFrame = 96, kPanelIcon = 98, kMeterClip = 100,
              kPanelFrame = 101;

// Whether `pos` lies in `element` moved down by `dy` layout units, edges
// included; false for an element without a size.
bool IsPointInCellElement(const GUILayout& layout, int element, float dy, Point pos);
// The screen rectangle (left, top, right, bottom) of `element` moved down by
// `dy`; false for an element without a size.
bool CellRect(const GUILayout& layout, int element, float dy, float out[4]);
// The detail panel's vertical offset for a cell at `cellY`: level with the
// cell, pushed up so that element 101 ends at the screen's bottom edge
// (`screenHeight` pixels), never above 0.
float PanelOffset(const GUILayout& layout, float cellY, float screenHeight);
// "%d%%" of (buy - amount) / amount x 100, truncated toward zero; "0%" for
// an amount of 0.
std::string PriceChangeText(int buyPrice, int priceAmount);
// The text of `key`; the key itself without a text table.
std::string Text(const char* key);
// The text of `key` with the number in place of its first "%d".
std::string TextWithNumber(const char* key, int value);
// "hh:mm:ss" of a number of seconds (0 below 0).
std::string Clock(std::int64_t seconds);
// The looping icon player of an item's sprite.
std::unique_ptr<SpritePlayer> MakeIcon(const CPetItem& item);
// The icon fitted into `element` moved down by `dy` and drawn.
void DrawIcon(const GUILayout& layout, SpritePlayer* icon, int element, float dy);
// Clips to box `element` moved down by `dy`.
void ClipToCellElement(GUILayout& layout, int element, float dy);
// The list over the layout's cells: item count, cell 91 on a tablet screen
// else 90, centred.
void SetupList(GUIScrollArea& list, int count, bool tablet);
// The press of a list window without its panel: inside the list area the
// first cell to which `kindOf` gives a kind (0 none) holds it (its index in
// `cell` and `highlight`, the kind in `kind`, the click played when `click`);
// else the list takes it for scrolling; outside the list area the window's
// layout buttons; when nobody took it, `kind` becomes `outsideKind` and the
// window holds it.
TouchReceiver* PressList(CGui& window, GUIScrollArea& list, int count, int touch, Point pos,
                         const std::function<int(int index, float dy)>& kindOf, bool click, int outsideKind,
                         int& cell, int& highlight, int& kind);
// The title, then each cell clipped to the list area, then no clip.
void DrawList(GUILayout& layout, const char* titleKey, int count,
              const std::function<void(int index)>& drawCell);
// Tracking event 13040 of an item bought: rubies held after the payment,
// the coins and rubies paid, the item's tracking codes, the location.
void TrackItemPurchase(Session& session, const CPetItem& item, int coins, int rubies, int location);
// The callback, run only while the token lives.
std::function<void()> WhileAlive(const std::shared_ptr<bool>& token, std::function<void()> action);

}  // namespace pet_list

class CPetItemListGui : public CGui {
public:
    CPetItemListGui(IPetRoomScreen& screen, CPetRoomView& room, Session& session);
    ~CPetItemListGui() override;

    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override {}
    void OnButtonClicked(int element) override;

    // The list's items: null out of range.
    virtual CPetItem* GetItem(int index) const = 0;
    virtual int GetItemCount() const = 0;

    bool IsPointInCellElement(int element, float dy, pet_list::Point pos) const;
    // Element 93 of the first cell on the screen (left, top, right, bottom),
    // where the tutorial points.
    bool GetFirstCellRect(float out[4]) const;

    GUIScrollArea& GetList() const { return *m_list; }
    int GetPressedCell() const { return m_pressedCell; }
    int GetPressKind() const { return m_pressKind; }
    int GetHighlight() const { return m_highlight; }
    int GetSelected() const { return m_selected; }
    float GetPanelOffset() const { return m_panelOffsetY; }
    int GetMeterWidth() const { return m_meterWidth; }

protected:
    float CellY(int index) const;
    // The panel for item `index`, placed at its cell.
    void SelectItem(int index);
    // The use meter of `ratio` in the cell at `dy`: element 100 narrowed, 31
    // and 32 drawn.
    void DrawMeter(float ratio, float dy);
    void ResetPress();
    // A full gauge: it blinks and the pet, when idle, shows it had enough.
    void Refuse(bool foodGauge);
    // The pet tutorial lets the release through: any pet but the tutorial
    // pet, or one of the steps `Allowed` names.
    bool TutorialAllows(bool (*allowed)(int step)) const;
    SpritePlayer* IconOf(const CPetItem& item) const;
    bool IsTablet() const;

    IPetRoomScreen& m_screen;
    Session& m_session;
    CPetData& m_pet;
    CPetRoomView& m_room;
    std::unique_ptr<GUIScrollArea> m_list;
    int m_pressedCell = -1;
    int m_pressKind = 0;
    int m_highlight = -1;
    int m_meterWidth = 0;
    int m_selected = -1;
    float m_panelOffsetY = 0.0f;
    int m_rememberedItem = 0;
    // Popup answers reach the window only while it lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace game
