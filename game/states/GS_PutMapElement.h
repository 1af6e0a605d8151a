#pragma once
// GS_PutMapElement: the placement tool. One map element follows the finger
// cell by cell over the town's land; a grid marker and the footprint
// outline say whether the spot is valid; a panel beside the element
// confirms, rotates and (when moving) sells, and the map tool overlay shows
// a hint and a cancel button. Mode 0 places a new element (owned by the
// opener until the town map takes it on confirmation); mode 1 lifts an
// element of the map and puts it back where it is confirmed, or where it
// was. The state never charges: it tells its opener through `onPlaced`
// (confirmed, or sold) and `onCancelled`, and ends with a deferred pop.

#include <cstdint>
#include <functional>
#include <memory>

#include "game/states/InputGameState.h"

class CMarketPriceEntity;
class CTemplateEntity;

namespace game {

class CGameMap;
class CGui;
class CIsoRenderer;
class CPlacementGrid;
class CPopupGui;
class IMapToolWindow;
class IPlacementPanel;
template <class TPopup>
class CPopupManager;

class GS_PutMapElement : public InputGameState {
public:
    using Callback = std::function<void()>;

    static constexpr int kModePlace = 0;
    static constexpr int kModeMove = 1;
    static constexpr const char* kGridSprite = "iso_map/grid.bsprite";
    static constexpr const char* kPlaceSound = "sfx_building_place_object.mpc";
    static constexpr std::uint32_t kValidColour = 0xff7df9ffu;
    static constexpr std::uint32_t kInvalidColour = 0xffe34234u;
    static constexpr int kTintValid = 1;
    static constexpr int kTintInvalid = 2;
    static constexpr int kSellEvent = 13924;
    static constexpr int kQuestEventPlaced = 0;
    static constexpr int kQuestEventMoved = 12;
    static constexpr int kAchievementKind = 998;
    static constexpr int kDecorationTarget = 1457;
    static constexpr int kGroupTargets[2] = {979, 1020};
    static constexpr int kGuidedTutorialStep = 3;
    static constexpr int kPlacedTutorialStep = 4;
    static constexpr int kPopupOrder = 5;
    // The sale value of an element the shop does not sell.
    static constexpr int kUnsoldValue = 2;

    // `element` is not owned. `freePlacement`: confirming never checks a
    // price. Its windows come from `session`.
    GS_PutMapElement(Session& session, int mode, CMapElement* element, Callback onPlaced,
                     Callback onCancelled, bool cancelOnDestroy, bool freePlacement);
    // Reports `onCancelled` while `cancelOnDestroy` holds; a lifted element
    // that no suspend put back goes back to its cell on the map.
    ~GS_PutMapElement() override;

    void ResumeState() override;
    // Windows off the stack; the element back to the committed cell (mode 1:
    // on the map, mode 0: onto the map when confirmed).
    void SuspendState() override;
    void UpdateState() override;
    void RenderState() override {}

    void OnDrag(Position world, Position screen) override;
    void OnTouchInputCancel() override;
    void OnMapClick(Position world, Position screen) override;
    void OnElementPress(CMapElement* element) override;
    void OnElementClick(CMapElement* element) override;

    // The panel's buttons: 5 and 7 confirm, 6 and 8 rotate, 9 sells.
    void OnPanelButton(int element, bool freePlacement);
    // The overlay's cancel button.
    void OnCancel();
    // The sale question's yes.
    void OnSellConfirmed();

    // The element's sale value in coins: kUnsoldValue without a price entry,
    // else from its alternative price: 90 per ruby, 30 % of coins.
    static int GetSaleValue(int templateId);
    // Whether the spot at the element's cell is valid: free footprint,
    // terrain that suits the template, on land.
    static bool IsSpotValid(const CMapElement& element);
    // The marker frame (0 to 5) and its size in tiles for a footprint side.
    static void GetMarkerFrame(int side, int& frame, int& size);

    CMapElement* GetElement() const { return m_element; }
    int GetMode() const { return m_mode; }
    int GetColumn() const { return m_column; }
    int GetRow() const { return m_row; }
    bool IsDragging() const { return m_dragging; }
    bool IsPlaced() const { return m_placed; }
    bool IsValid() const { return m_valid; }
    bool GetCancelOnDestroy() const { return m_cancelOnDestroy; }
    CPlacementGrid* GetGridMarker() const { return m_gridMarker.get(); }
    IMapToolWindow* GetToolWindow() const { return m_toolGui.get(); }
    IPlacementPanel* GetPanel() const { return m_panel.get(); }
    CPopupGui* GetSellPopup() const { return m_sellPopup; }
    int GetMarkerFrame() const { return m_markerFrame; }
    std::uint32_t GetMarkerColour() const { return m_markerColour; }

private:
    CGameMap* Map() const;
    void ChooseStartCell();
    void RunValidityTest();
    void MoveTowards(Position target);
    void SetScrollEnabled(bool enabled);
    void RunPlacedSteps();
    void AddAchievement(int target, bool byItem);
    void ClearBonusPreview();
    void OfferGuidedTutorial(int fromStep, int toStep);
    void ShowInfoPopup(const char* key);
    // Puts a lifted element back on the map at the committed cell and orientation.
    void PutBack();

    std::unique_ptr<CPopupManager<CPopupGui>> m_popups;
    int m_mode;
    Callback m_onPlaced;
    Callback m_onCancelled;
    std::unique_ptr<IMapToolWindow> m_toolGui;
    std::unique_ptr<IPlacementPanel> m_panel;
    std::int8_t m_savedOrientation = 0;
    std::int8_t m_orientation = 0;
    CMapElement* m_element;
    CIsoRenderer* m_renderer = nullptr;
    int m_column = 0;
    int m_row = 0;
    bool m_dragging = false;
    bool m_placed = false;
    bool m_valid = false;
    bool m_resumed = false;
    // Mode 1: the element is off the map, held by this state.
    bool m_lifted = false;
    std::unique_ptr<CPlacementGrid> m_gridMarker;
    bool m_cancelOnDestroy;
    bool m_freePlacement;
    CPopupGui* m_sellPopup = nullptr;
    int m_markerFrame = 0;
    std::uint32_t m_markerColour = kInvalidColour;
};

// A placement in mode 0 of a new element it owns: the element is deleted
// with the state unless the town map took it on confirmation. Null when
// `element` is null.
GS_PutMapElement* PlaceNewElement(Session& session, std::unique_ptr<CMapElement> element,
                                  GS_PutMapElement::Callback onPlaced, GS_PutMapElement::Callback onCancelled,
                                  bool freePlacement);

// A new element of the template for the town map, its sprite loaded; null
// when there is no map or the template makes none.
std::unique_ptr<CMapElement> MakeNewElement(Session& session, const CTemplateEntity& t);

}  // namespace game
