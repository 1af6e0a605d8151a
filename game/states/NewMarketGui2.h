#pragma once
// CNewMarketGui2: the shop window. A vertical strip of category tabs (a
// GUIScrollArea whose resting item p shows category 2 - p in its centre
// slot) beside a scrolling list of rows of cells from the market's filtered
// view, two scroll bars, the balances, the close, coins, rubies,
// free-rubies and lottery buttons. Tabs with nothing on sale are left out
// (the rubies tab always stays). The rubies tab watches the purchase
// manager (session.purchaseProducts): empty while the store is asked for its
// products, the waiting screen while it is busy, the products once known;
// without network only the market's own ruby entries whose season runs. A
// tap on a locked cell shows the lock notice (CShopLockPopupGui) for its
// reason; a wonder opens its requirements window, the fashion house its
// purchase window (both buy through the shop). Cells are drawn as
// ShopCell.h works them out. A tap on any other cell buys it (BuyItem): a
// map element goes to the owner's buy callback, which places and pays it;
// packs of energy, coins, rubies and mana, and items for the inventory, are
// paid and credited here; a real-money product goes to the purchase
// manager (session.purchaseProducts), which alone starts a purchase;
// resource packs are never offered. Short of rubies the shop shows the
// rubies tab in shortage mode (a banner, the packs too small to cover the
// missing amount hidden behind a show-all cell); short of coins it asks
// whether to pay the missing coins in rubies.
// The tab shown and the list's resting row at the last close are kept for
// the next opening (GetLastShopCategory, GetLastShopRow).
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/ShopWindow.h"
#include "game/gui/Gui.h"
#include "game/market/FashionHouseShopGui.h"
#include "game/market/Market.h"
#include "game/market/WonderRequirementsGui.h"
#include "game/states/ShopCell.h"

class CMarketCategory;
class CMarketElement;
class CMarketPriceEntity;

namespace game {

class CShopLockPopupGui;
class CTutorialParticle;
class CWScrollBar;
class GUIScrollArea;
class IPlayerQueries;
class IPurchaseProducts;
class IQuestEvents;

class CNewMarketGui2 : public CGui, public IShopWindow, public IWonderShop, public IFashionHouseShop {
public:
    static constexpr int kOrder = 3;
    static constexpr int kGuidedTutorialItem = 644;
    static constexpr int kGuidedQuestStep = 12, kGuidedQuest = 440;
    // Layout elements.
    static constexpr int kShown0 = 0, kShown1 = 1, kListFrame = 2, kMoneyNote = 3, kTabFrame = 4,
                         kTabIcon = 6, kTabIconSelected = 7, kTabBackground = 8, kPromoBadge0 = 9,
                         kPromoBadge1 = 10, kPromoText = 11, kPromoTextSmall = 12, kGuidePointer = 47,
                         kTabHighlight = 48, kStripArrowUp = 49, kListArrowUpTablet = 50,
                         kListArrowUpPhone = 51, kListArrowDown = 52, kBar0Start = 70, kBar0Middle = 71,
                         kBar0End = 72, kBar1Start = 73, kBar1Middle = 74, kBar1End = 75, kTabName = 106,
                         kTabNameSelected = 107, kTitle = 109, kFreeRubiesText = 110, kCoins = 111,
                         kRubies = 112, kRealMoneyText = 113, kLotteryText = 115, kClose = 116,
                         kCellTouch = 117, kCoinsButton = 118, kRubiesButton = 119, kFreeRubiesButton = 120,
                         kShowAllButton = 121, kLotteryButton = 122, kLotteryCoolingButton = 123,
                         kFirstRow = 124, kSecondRow = 125, kListClip = 126, kTabClip = 129, kFirstTab = 130,
                         kSecondTab = 131, kBarLength = 134, kExperienceBar = 66, kExperienceWindow = 133,
                         kLevelText = 114, kPromoBanner = 57, kPromoName = 58, kPromoTime = 59,
                         kStripArrowDownTablet = 51, kStripArrowDownPhone = 50;
    static constexpr int kShortageBanner = 60, kShortageText = 61;
    // Tracking: a button or tab (13042), the rubies tab's products shown (51903).
    static constexpr int kButtonEvent = 13042;
    static constexpr int kStoreShownEvent = 51903;
    static constexpr int kStoreShownCode = 108494;
    static constexpr int kCoinsCode = 13450, kRubiesCode = 13451, kFreeRubiesCode = 31426;
    static constexpr int kShopLocation = 30506;
    static constexpr int kFreeRubiesQuestEvent = 25;
    static constexpr int kStorePurchaseEvent = 19578;
    static constexpr int kShortageLocation = 30507, kShortPackLocation = 36208, kDefaultLocation = 25084;
    static constexpr int kLotteryPrice = -2;
    // Where the pond selection was opened from: a lottery button, a locked
    // lottery ticket, a lottery prize.
    static constexpr int kLotteryButtonLocation = 49627, kLockedTicketLocation = 49628,
                         kLotteryPrizeLocation = 36193;

    CNewMarketGui2(Session& session, const std::vector<const CMarketCategory*>& categories,
                   ShopWindowCallbacks callbacks, const ShopWindowArgs& args);
    ~CNewMarketGui2() override;

    // IShopWindow.
    CGui* GetWindow() override { return this; }
    void GuideToItem(int templateId) override;

    // The template id the tutorial wants bought: 644 at tutorial steps 1 to
    // 3; at step 12, while quest 440 has a saved status, the target of its
    // first task; else -1.
    static int GetGuidedItemId(const IPlayerQueries& player, const IQuestEvents& quests);

    // Whether the rubies tab shows the store's promotion banner: the store
    // is available, knows its products and runs a promotion with time left;
    // `name` and `remaining` are then its texts.
    static bool ShowsPromotion(const IPurchaseProducts& store, std::string& name, std::string& remaining);

    // Enters the online store for the rubies tab, then selects the category
    // of the value (index 0 when absent).
    void SelectCategoryByFilter(int filterValue, int trackingLocation);
    // Shows the category and rests the tab strip on it.
    void SelectCategory(int index);

    // CGui.
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int touch) override;
    bool OnKeyRelease(int key) override;
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    // IWonderShop: the wonder's requirements window buys through the shop.
    void BuyEntry(CMarketElement& entry, CMarketPriceEntity& price) override;
    void OnMissingMoney(int moneyType, int amount, CMarketElement& entry, CMarketPriceEntity& price) override;
    void BuyAndPlace(int templateId) override;
    // IFashionHouseShop: the fashion house's window buys at one of its prices.
    void BuyEntry(CMarketElement& entry, const CMarketPriceEntity& price) override;
    void OnNotEnoughMoney(int amount, int moneyKind, CMarketElement& entry,
                          const CMarketPriceEntity& price) override;
    void OnShopButton(int element) override;

    // The purchase of `entry` at `price` (null: the entry's own).
    void BuyItem(CMarketElement* entry, CMarketPriceEntity* price);
    // The player cannot pay `price` in `currency`: coins are offered for
    // rubies, any other currency opens its tab in shortage mode.
    void HandleShortage(int price, int currency, CMarketElement* entry, CMarketPriceEntity* record);
    void ShowInsufficientCoinsPopup(int price, CMarketElement* entry, CMarketPriceEntity* record);
    void ConvertRubiesAndBuy(int missing, int rubies, CMarketElement* entry, CMarketPriceEntity* record);

    // What tests look at.
    int GetCurrentCategory() const { return m_current; }
    int GetCategoryCount() const { return static_cast<int>(m_categories.size()); }
    const CMarketCategory* GetCategory(int index) const;
    int GetFilterValue() const;
    int GetRowCount() const { return m_rowCount; }
    int GetCellsPerRow() const { return m_cellsPerRow; }
    GUIScrollArea& GetTabList() { return *m_tabs; }
    GUIScrollArea& GetItemList() { return *m_items; }
    const CWScrollBar& GetPageBar() const { return *m_secondBar; }
    CShopLockPopupGui& GetLockPopup() { return *m_lockPopup; }
    bool IsShortage() const { return m_shortage; }
    int GetMissingAmount() const { return m_missing; }
    int GetShortageCurrency() const { return m_shortageCurrency; }
    // Shortage mode: the packs hidden behind the show-all cell; 0 once it
    // was pressed.
    int GetHiddenCells() const { return m_hidden; }
    bool IsShowAllPressed() const { return m_showAll; }
    bool IsPurchaseRunning() const { return m_purchaseRunning; }
    int GetGuidedCategory() const { return m_guidedCategory; }
    int GetGuidedRow() const { return m_guidedRow; }
    CWonderRequirementsGui* GetWonderWindow() const { return m_wonder.get(); }
    CFashionHouseShopGui* GetFashionHouseWindow() const { return m_fashionHouse.get(); }
    // The entry at `index` of the tab's list (resource packs left out);
    // null past its end. Cell k shows entry k plus the hidden cells.
    CMarketElement* GetCellEntry(int index) const;
    int GetEntryCount() const;
    std::vector<CMarketElement*> OfferedEntries() const;
    // The look cell `cell` has now.
    ShopCellLook GetCellLook(int cell) const;
    // The index of the entry under the screen point; -1 for none.
    int CellAt(kesto::core::TVector2D<float> pos);
    // The screen centre of the cell at its current place.
    kesto::core::TVector2D<float> GetCellCentre(int cell);
    // The screen centre of the tab slot that shows the current category.
    kesto::core::TVector2D<float> GetTabCentre(int slot) const;

private:
    bool IsRubiesTab() const;
    void ShowCategory(int index);
    void OnTabStopped(int position);
    void EnterOnlineStore();
    void UpdateScrollBars();
    void UpdateStore();
    void FindGuidedRow();
    void OnItemClicked(kesto::core::TVector2D<float> pos);
    ShopCellLook LookOf(const CMarketElement& entry, bool pressed) const;
    void BuyMoneyItem(CMarketElement& entry, CMarketPriceEntity& price, int kind);
    void BuyStoreProduct(CMarketElement& entry, const CMarketPriceEntity& price);
    void BuyOwnItem(CMarketElement& entry, CMarketPriceEntity& price);
    void EnterShortage(int currency, int missing);
    // The shortage check after a pack of `amount` in `currency`: the
    // shortfall of that money shrinks, or the shortage ends.
    void AfterPackBought(int amount, int currency);
    void Pay(const CMarketPriceEntity& price);
    int ShopLocation() const;
    void DrawShowAll(int cell, float dx, float dy);
    // A cell's sprite, or colour box, at the cell's offset.
    void RenderCellElement(int element, float dx, float dy);
    void ShowLockNotice(int mode);
    // Puts the window (owned by the shop) on the stack in place of `held`.
    template <class T>
    void OpenOwnWindow(std::unique_ptr<T>& held, std::unique_ptr<T> window);
    void ShowNoInternet() const;
    void Track(int code) const;
    void RememberForNextOpening() const;
    bool ElementRect(int element, float dx, float dy, float out[4]) const;
    void DrawTabs();
    void DrawTab(int index, kesto::core::TVector2D<float> offset);
    void DrawCells();
    void DrawCell(int cell, float dx, float dy);
    void DrawShortageBanner();
    void DrawPromotionBanner();
    // Seconds since the online store was entered, the game's last
    // background interval left out when it fell in between.
    std::int64_t SecondsInStore() const;

    Session& m_session;
    std::vector<const CMarketCategory*> m_categories;
    ShopWindowCallbacks m_callbacks;
    int m_cellsPerRow;
    std::unique_ptr<GUIScrollArea> m_tabs;
    std::unique_ptr<GUIScrollArea> m_items;
    std::unique_ptr<CWScrollBar> m_firstBar;
    std::unique_ptr<CWScrollBar> m_secondBar;
    std::unique_ptr<CShopLockPopupGui> m_lockPopup;
    std::unique_ptr<CWonderRequirementsGui> m_wonder;
    std::unique_ptr<CFashionHouseShopGui> m_fashionHouse;
    std::shared_ptr<CTutorialParticle> m_tabSparkle;
    std::shared_ptr<CTutorialParticle> m_cellSparkle;
    int m_current = 0;
    int m_initial = 0;
    int m_rowCount = 0;
    int m_pressedCell = -1;
    bool m_pressOnList = false;
    bool m_pressOnTabs = false;
    int m_guidedTemplate = -1;
    int m_guidedCategory = -1;
    int m_guidedRow = -1;
    bool m_guidedRowFound = false;
    bool m_stripLocked = false;
    int m_trackingLocation = -1;
    bool m_shortage = false;
    bool m_cellsDrawn = false;
    int m_missing = 0;
    int m_shortageCurrency = 0;
    bool m_openedShort = false;
    int m_returnCategory = 0;
    int m_hidden = 0;
    bool m_showAll = false;
    bool m_showAllHeld = false;
    float m_showAllRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    kesto::core::TVector2D<float> m_guidedCell{0.0f, 0.0f};
    bool m_guidedCellDrawn = false;
    // Callbacks of the popups this window opens hold it weakly.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_listRefreshWait = false;
    bool m_storeListRequested = false;
    bool m_storeWaitShown = false;
    bool m_purchaseRunning = false;
    // The rubies tab's filter while the store's products are awaited or
    // known; null: the tab's own.
    MarketPredicate m_rubiesPredicate = nullptr;
    int m_pages = 0;
    std::int64_t m_storeEntered = 0;
};

// The shop windows of the running game: CNewMarketGui2, guided by the
// tutorial step of `player` and the quests' saved statuses.
class MarketWindowFactory : public IShopWindowFactory {
public:
    MarketWindowFactory(const IPlayerQueries& player, const IQuestEvents& quests)
        : m_player(player), m_quests(quests) {}
    std::unique_ptr<IShopWindow> MakeShopWindow(Session& session,
                                                const std::vector<const CMarketCategory*>& categories,
                                                ShopWindowCallbacks callbacks,
                                                const ShopWindowArgs& args) override;
    int GetGuidedItemId() const override;

private:
    const IPlayerQueries& m_player;
    const IQuestEvents& m_quests;
};

}  // namespace game
