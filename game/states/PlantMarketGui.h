#pragma once
// CPlantMarketGui: the plant shop on layout 66, what the player grows on an
// empty field. It lists the shop's plants (subcategory 32, in season, the
// plot template left out), unlocked ones first in the shop's order, then the
// locked ones by the level they need; three cells show at a time, with two
// step arrows and drag scrolling. A tap on an unlocked plant pays its price
// and reports it (the plant shop state plants it); a shortfall opens the
// shared not-enough-money or insufficient-coins popup. The plant a quest
// points at is brought to the top once, circled by a sparkle, and guide
// arrows say where it lies once it is scrolled away. The last bought plant
// and the last dragged list position are kept for the next shop. Made by the
// plant shop state through the session's item windows, which it answers;
// the state owns it and puts it on the window stack. Main thread only.

#include <memory>
#include <utility>
#include <vector>

#include "game/contracts/ItemWindows.h"
#include "game/gui/Gui.h"

class CMarketElement;

namespace game {

class CTutorialParticle;
class GUIScrollArea;
struct Session;

class CPlantMarketGui : public CGui, public IPlantShopWindow {
public:
    static constexpr int kLayout = InventoryLayouts::kPlantShop;
    static constexpr int kPlantSubcategory = 32;
    // The empty field's own template, never sold here.
    static constexpr int kPlotTemplate = 336;
    static constexpr int kVisibleCells = 3;
    // Layout elements.
    static constexpr int kSelectedCell = 1, kCell = 2, kCoinSign = 3, kCellArt = 4, kCellArt2 = 5,
                         kPreviousArrow = 8, kNextArrow = 10, kListFrame = 12, kLock = 13, kPointer = 14,
                         kGuideBelow = 15, kGuideAbove = 16, kSaleMark = 17, kRubySign = 18, kName = 19,
                         kLockedName = 20, kPrice = 21, kGrowingTime = 22, kYield = 23, kRequires = 24,
                         kRequiredLevel = 25, kReferencePrice = 26, kReducedPrice = 27, kClose = 28,
                         kNextZone = 29, kPreviousZone = 30, kPhoneList = 31, kTabletList = 32,
                         kCellReference = 34, kSecondCellReference = 35, kClip = 36, kIconRect = 37,
                         kPhoneArrowTop = 38;
    static constexpr int kSpriteSlot = 36;
    static constexpr const char* kSpriteFile = "ui/plantshop_ui.bsprite";
    static constexpr const char* kCloseSound = "sfx_ui_close_window.mpc";
    static constexpr float kDragThreshold = 8.0f;

    // `guidedPlantId` -1 for none; `session` outlives the window.
    CPlantMarketGui(Session& session, PlantShopCallbacks callbacks, int guidedPlantId);
    ~CPlantMarketGui() override;

    // IPlantShopWindow.
    CGui* GetWindow() override { return this; }
    void ClearGuidedPlant() override { m_guidedPlantId = -1; }

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int touch) override;
    bool OnKeyRelease(int key) override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;

    // The listed plants, in display order.
    const std::vector<CMarketElement*>& GetPlants() const { return m_plants; }
    int GetSelectedPlant() const { return m_selectedPlantId; }
    int GetGuidedPlant() const { return m_guidedPlantId; }
    int GetGuidedIndex() const { return m_guidedIndex; }
    GUIScrollArea& GetList() const { return *m_scrollArea; }
    // The guide arrow the last drawing showed: kGuideAbove, kGuideBelow or 0.
    int GetShownGuideArrow() const { return m_shownGuideArrow; }

    // What every plant shop of the run starts with.
    static int GetLastPlant() { return s_lastPlantId; }
    static int GetLastListPosition() { return s_listPosition; }
    static void ResetLastChoice() {
        s_lastPlantId = -1;
        s_listPosition = 0;
    }

private:
    using Point = kesto::core::TVector2D<float>;

    void BuildList();
    void DrawCell(int index, float dy);
    void Buy(int index);
    // The insufficient-coins popup's yes: it has covered the missing coins.
    void PayWithCoins(int amount, int index);
    // Paid: the plant is chosen and the shop closes.
    void Choose(int index);
    void Leave();
    // The unlocked plant under the finger; -1 when none.
    int UnlockedPlantAt(Point pos) const;
    bool IsUnlocked(int index) const;
    int ListZoneElement() const { return m_listZoneElement; }

    Session& m_session;
    int m_selectedPlantId;
    std::unique_ptr<GUIScrollArea> m_scrollArea;
    std::vector<CMarketElement*> m_plants;
    // Availability of each listed plant as the list was built: status, level.
    std::vector<std::pair<int, int>> m_availability;
    int m_pressedZone = -1;
    bool m_dragged = false;
    Point m_lastTouch;
    PlantShopCallbacks m_callbacks;
    bool m_pressedOutside = false;
    int m_listZoneElement = kPhoneList;
    int m_guidedPlantId;
    std::shared_ptr<CTutorialParticle> m_tutorialParticle;
    int m_guidedIndex = -1;
    int m_arrowReferenceElement = kPhoneArrowTop;
    int m_shownGuideArrow = 0;
    // Answers of the payment popups reach the window only while it lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    static inline int s_lastPlantId = -1;
    static inline int s_listPosition = 0;
};

}  // namespace game
