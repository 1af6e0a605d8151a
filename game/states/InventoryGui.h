#pragma once
// CInventoryGui: the full-screen window of the player's belongings on
// layout 26, six tabs of cells in scrolling lists: avatars, collections,
// stored items (a grid padded to 3 x 3), spells and potions, trophies and
// received gifts. The cells are built once when the window is made; a tab
// switch only changes which cells are positioned, drawn, updated and
// touched. The tab and list position of the last closed window are kept for
// the next one. The gift senders' social data (their pictures) is asked for
// once per network and reaches the gift cells on event 207. Made by the inventory state through the session's
// item windows (contracts/ItemWindows.h), which it answers; the state owns it and puts it on the window
// stack. Cells taken out of a list while their own handler runs are freed at the window's next update. Main
// thread only.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "game/contracts/ItemWindows.h"
#include "game/gui/Gui.h"
#include "game/states/GiftAndAvatarCells.h"
#include "game/states/InventoryCells.h"

class CCollectionCategoryTemplateEntity;

namespace game {

class CGuiElement;
class CTutorialParticle;
class CWScrollBar;
class GUIScrollArea;

// What a collection row hands back to the window.
struct CollectionRowHooks {
    // One unit of an item arrived in the inventory (a trade's reward).
    std::function<void(int templateId)> itemAdded;
    NoMoneyCallback noMoney;
};

// Makes the collections tab's row of one collection; the window owns it.
using CollectionRowMaker = std::function<std::unique_ptr<CGuiElement>(
    Session& session, GUILayout& layout, std::shared_ptr<const CCollectionCategoryTemplateEntity> collection,
    TouchReceiver* list, CollectionRowHooks hooks)>;

// The rows until the collections' own: the collection's name.
CollectionRowMaker PlainCollectionRows();

// What the window takes from the game beyond the session.
struct InventoryParts {
    CollectionRowMaker collectionRows = PlainCollectionRows();
    // The id is a free gift's (the gifts tab holds it).
    std::function<bool(int templateId)> isFreeGift;
};

class CInventoryGui : public CGui, public IInventoryWindow {
public:
    static constexpr int kLayout = 26;
    static constexpr int kTabs = 6;
    static constexpr int kAvatars = 0, kCollections = 1, kItems = 2, kSpells = 3, kTrophies = 4, kGifts = 5;
    static constexpr std::array<int, kTabs> kColumns = {6, 1, 3, 2, 1, 1};
    static constexpr std::array<int, kTabs> kTrackingCodes = {29930, 13440, 13441, 13443, 13444, 13442};
    static constexpr std::array<int, kTabs> kIconOn = {354, 62, 60, 64, 260, 119};
    static constexpr std::array<int, kTabs> kIconOff = {355, 61, 59, 63, 259, 118};
    static constexpr int kTabEvent = 13042;
    // Layout elements.
    static constexpr int kBackground = 0, kTitle = 1, kClose = 2, kBackgroundText = 5, kFrame = 6,
                         kTabName = 7, kColumnBox = 13, kTabRow = 17, kTabBackOn = 19, kTabBackOff = 20,
                         kTabIcon = 21, kTabLabel = 22, kEmptySlot = 65, kForward = 78, kBack = 79,
                         kCoins = 127, kRubies = 128, kGetCoins = 129, kGetRubies = 130, kTabMarker = 171,
                         kArrowDown = 172, kArrowUp = 173, kPointer = 174;
    static constexpr int kSpriteSlot = 38;
    static constexpr const char* kSpriteFile = "ui/inventory_ui.bsprite";

    CInventoryGui(Session& session, InventoryWindowCallbacks callbacks, int highlightItem,
                  InventoryParts parts);
    ~CInventoryGui() override;

    // IInventoryWindow.
    CGui* GetWindow() override { return this; }
    void SelectTab(int tab) override { SetTab(tab); }
    int GetTab() const override { return m_tab; }
    void GuideToItem(int templateId) override { HighlightItem(templateId); }

    // 0 to 5; other values are refused.
    void SetTab(int tab);
    // Opens the tab holding the item (3 spell, 0 avatar, 1 collection, 5
    // free gift, else 2) and marks it.
    void HighlightItem(int templateId);
    void RemoveGiftCell(int index);
    void RequestClose();
    // A trade or gift put one unit of the item into the inventory.
    void OnItemAdded(int templateId);
    // The same for a unit the profile has credited already (a collection's
    // trade reward): only the cells follow.
    void OnItemArrived(int templateId);
    void OnNotEnoughMoney(int moneyKind, int amount, std::function<void()> paid);
    // Event 207: the gift cells of the event's network take its users' data.
    void OnSNSUserData(const SNSUserDataStatusEvent& event);

    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int, kesto::core::TVector2D<float>) override {}
    bool OnKeyRelease(int key) override;

    // Rows of the tab's list for `cells` cells.
    static int RowsOf(int tab, int cells);
    static int GetLastTab() { return s_lastTab; }
    static int GetLastItem() { return s_lastItem; }
    static void ResetLastPosition() { s_lastTab = s_lastItem = 0; }

    const std::vector<CGuiElement*>& GetShownCells() const { return m_shownCells; }
    std::size_t GetCellCount(int tab) const;
    const std::vector<std::unique_ptr<CInventoryItemElement>>& GetItemCells() const { return m_itemCells; }
    const std::vector<std::unique_ptr<CSpellInventoryElement>>& GetSpellCells() const { return m_spellCells; }
    const std::vector<std::unique_ptr<CGiftInventoryItem>>& GetGiftCells() const { return m_giftCells; }
    const std::vector<std::unique_ptr<CAvatarInventoryItem>>& GetAvatarCells() const { return m_avatarCells; }
    GUIScrollArea* GetCurrentList() const { return m_currentList; }
    GUIScrollArea* GetList(int tab) const;
    int GetSlotCount() const { return m_slotCount; }
    int GetHighlightTab() const { return m_highlightTab; }
    float GetColumnWidth() const { return m_columnWidth; }
    const CWScrollBar& GetThumb() const { return *m_scrollThumb; }
    // The cells waiting to be freed.
    std::size_t GetRetiredCount() const { return m_retired.size(); }

private:
    // One unit of the item in its cell (a new cell when none shows it);
    // `credit`: also into the player's inventory.
    void AddItemUnit(int templateId, bool credit);
    void CreateCells();
    // Asks each network the gifts' senders are logged in on for their data, once.
    void RequestSenderData();
    void UpdateContentRect();
    void SetupLists();
    void SetupList(int tab);
    void UpdateScrollBar();
    void OnListMoved();
    void OnTabClicked(int item);
    void OnItemCellEmptied();
    void DrawTab(int tab, float x, float y);
    void DrawHighlightArrow();
    // While the window is on top: the ad banner asked for with the network,
    // taken down without it.
    void UpkeepBanner();
    void OpenShop(int category);
    int CellElement() const;
    void Retire(std::unique_ptr<CGuiElement> cell);
    std::vector<CGuiElement*> CellsOf(int tab) const;

    static inline int s_lastTab = 0;
    static inline int s_lastItem = 0;

    Session& m_session;
    std::shared_ptr<CTutorialParticle> m_tutorialParticle;
    int m_highlightTab = -1;
    int m_highlightItemId = 0;
    GUIScrollArea* m_currentList = nullptr;
    std::array<std::unique_ptr<GUIScrollArea>, kTabs> m_lists;
    std::unique_ptr<GUIScrollArea> m_tabBar;
    std::vector<CGuiElement*> m_shownCells;
    std::vector<std::unique_ptr<CInventoryItemElement>> m_itemCells;
    std::vector<std::unique_ptr<CSpellInventoryElement>> m_spellCells;
    std::vector<std::unique_ptr<CGuiElement>> m_collectionCells;
    std::vector<std::unique_ptr<CGuiElement>> m_trophyCells;
    std::vector<std::unique_ptr<CGiftInventoryItem>> m_giftCells;
    std::vector<std::unique_ptr<CAvatarInventoryItem>> m_avatarCells;
    std::vector<std::unique_ptr<CGuiElement>> m_retired;
    int m_categoryCount = 0;
    InventoryWindowCallbacks m_callbacks;
    InventoryParts m_parts;
    int m_tab = 1;
    int m_columns = 1;
    float m_columnWidth = 0.0f;
    int m_slotCount = 0;
    float m_contentRect[4] = {};
    int m_highlightRow = -1;
    int m_contentElement = 24;
    bool m_highlightScrolled = false;
    int m_arrowClip = 8;
    int m_scrollBarElement = 11;
    std::unique_ptr<CWScrollBar> m_scrollTrack;
    std::unique_ptr<CWScrollBar> m_scrollThumb;
    int m_screen = 0;
};

}  // namespace game
