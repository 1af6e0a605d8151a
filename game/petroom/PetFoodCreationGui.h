#pragma once
// CPetFoodCreationGui: the bakery's window (layout 62) listing every food
// the bakery bakes: icon, name, price (with its change against the price
// entry), baking time, the player's stock and what it requires. A ruby food
// is made at once into the player's stock and the window stays; a coin food
// starts the bakery's production and the window closes. Short of money the
// town's money popups answer (the coin one pays the rest in rubies and then
// starts the production). A ready product of the bakery is taken by its
// produce button; nothing while it bakes. A detail panel shows a food's
// description with its own produce button. While the pet tutorial sends the
// player here, a pointer shows the food the pet screen asked for. A new
// window for every opening; the stack deletes it once closed.

#include <functional>
#include <memory>
#include <vector>

#include "game/gui/Gui.h"

namespace game {

class CBakery;
class CPetFood;
class GUIScrollArea;
class SpritePlayer;
struct Session;

class CPetFoodCreationGui : public CGui {
public:
    // Press kinds.
    static constexpr int kNone = 0, kProduce = 1, kOutside = 3, kInfo = 4, kPanelProduce = 5,
                         kOutsidePanel = 8, kPanelClose = 9;
    static constexpr int kProduceZone = 84, kInfoZone = 86, kPanelProduceZone = 87, kPanelCloseZone = 89,
                         kPanelArea = 102;
    static constexpr int kPurchaseLocation = 55630;
    static constexpr int kQuestFoodMade = 35;
    // The pet buildings whose first pet on the map says whether a pet level is reached.
    static constexpr int kPetBuildings[4] = {50627, 50837, 50788, 50925};
    static constexpr const char* kOpenSound = "sfx_bubble_opens.mpc";
    static constexpr const char* kCloseSound = "sfx_ui_close_window.mpc";

    // Makes the window for `bakery` and puts it on the window stack.
    static CPetFoodCreationGui* Open(Session& session, CBakery& bakery, std::function<void()> closed,
                                     bool tutorial);

    CPetFoodCreationGui(Session& session, CBakery& bakery, std::function<void()> closed, bool tutorial);
    ~CPetFoodCreationGui() override;

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override {}
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    // The close sound, the stack's close, then the close callback.
    void CloseWindow();
    void Produce(int index);
    void StartProduction(int index);
    // Whether the first pet of each pet building kind on the map has reached
    // `level`; false when none stands there.
    static bool IsPetLevelReached(int level);

    int GetFoodCount() const { return static_cast<int>(m_foods.size()); }
    CPetFood* GetFood(int index) const;
    int GetPressKind() const { return m_pressKind; }
    int GetHighlight() const { return m_highlight; }
    int GetSelected() const { return m_selected; }
    float GetPanelOffset() const { return m_panelOffsetY; }
    bool IsTutorial() const { return m_tutorial; }
    int GetWantedIndex() const { return m_wantedIndex; }
    float GetPointerX() const { return m_pointerX; }
    float GetPointerY() const { return m_pointerY; }
    GUIScrollArea& GetList() const { return *m_list; }
    bool IsPointInCellElement(int element, float dy, kesto::core::TVector2D<float> pos) const;

private:
    float CellY(int index) const;
    bool TooLow(int index) const;
    void DrawCell(int index);
    void DrawPanel();
    void Track(const CPetFood& food, int coins, int rubies);

    Session& m_session;
    CBakery& m_bakery;
    std::vector<std::unique_ptr<CPetFood>> m_foods;
    std::vector<std::unique_ptr<SpritePlayer>> m_icons;
    std::unique_ptr<GUIScrollArea> m_list;
    std::function<void()> m_closed;
    int m_pressedCell = -1;
    int m_pressKind = kNone;
    int m_highlight = -1;
    int m_selected = -1;
    float m_panelOffsetY = 0.0f;
    int m_rememberedItem = 0;
    bool m_tutorial = false;
    float m_pointerX = 0.0f;
    float m_pointerY = 0.0f;
    int m_wantedFood = 0;
    int m_wantedIndex = -1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace game
