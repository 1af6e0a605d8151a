/*
 * Runs the shop window: a strip of category tabs and a scrolling grid of offers, drawn through one
 * GUI layout. Choosing a tab filters and sorts the shared CMarket list, and the cells, counts and
 * hit tests then read that list, so a change of filter must be followed by a new row count. A tap
 * on a cell passes through OnItemClicked to BuyItem, which picks the way to pay: online store,
 * purse, or placement by the opener. Too little money leads to an exchange popup or to a shortage
 * mode on a pack tab. Update polls the store and the list rebuilds.
 */
#include "game/states/NewMarketGui2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/gen/CFashionHouseTemplateEntity.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShopHost.h"
#include "game/contracts/ShopOpeners.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/NumberText.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/input/SoundMgr.h"
#include "game/features/KeyEventManager.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/NativePopupMgr.h"
#include "game/gui/PlayerInfoGui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/ScrollBar.h"
#include "game/gui/TutorialParticle.h"
#include "game/market/Market.h"
#include "game/market/MarketCategory.h"
#include "game/market/MarketElement.h"
#include "game/market/ShopLockPopupGui.h"
#include "game/market/ShopWindow.h"
#include "game/market/prices/MarketPriceManager.h"
#include "game/market/prices/MarketPricing.h"
#include "game/online/PurchaseProducts.h"
#include "game/player/MarketCategories.h"
#include "game/states/GameEventManager.h"
#include "game/states/PurchaseRecords.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "renderer/Driver.h"

namespace game {

namespace {

using Point = kesto::core::TVector2D<float>;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// Whole rows that fit in the list at once. ShowCategory derives the page count from it, rounding
// up: 3 rows give (3 + 1) / 2 = 2 pages. DrawCells uses it to skip rows below the view.
constexpr int kVisibleRows = 2;
constexpr int kTabSlots = 3;
// The chosen tab rests in the third slot of the strip, two slots below the first. A scroll
// position is therefore this value minus the tab index: tab 0 is position 2, tab 5 is position -3.
// The constructor, SelectCategory, OnTabStopped and the slot test in DrawTab depend on this rule
// and must change together.
constexpr int kTabLead = 2;
constexpr float kTabDragUnit = 100.0f;
constexpr float kRowDragUnit = 215.0f;
constexpr float kSecondBarLength = 100.0f;
constexpr int kWondersIconSlot = 30;
constexpr int kIconSlot = 1;
constexpr int kPopupOrder = 5;
constexpr int kLotteryTicket = 51000;
// Money kinds of a money item.
constexpr int kMoneyKindEnergy = 0;
constexpr int kMoneyKindCoins = 1;
constexpr int kMoneyKindRubies = 2;
// IsOffered keeps packs of this kind out of the grid, so BuyMoneyItem has no branch for them.
constexpr int kMoneyKindResource = 3;
constexpr int kMoneyKindMana = 4;
constexpr int kMoneyKindRealMoney = 5;

// Without a sound manager the call is silently dropped, so callers need no check of their own.
void PlaySound(const char* name) {
    if (SoundMgr* sound = SoundMgr::GetInstance())
        sound->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup());
}

// Tabs without a case here, houses and decorations among them, share the kSortUnlocked order.
int SortModeOf(int filterValue) {
    switch (filterValue) {
        case kSubcategoryTop10:
            return CMarket::kSortTop10;
        case kSubcategoryRubyPacks:
            return CMarket::kSortValueUp;
        case kSubcategoryCoinPacks:
            return CMarket::kSortPriceUp;
        case kSubcategoryNewItems:
            return CMarket::kSortPackDown;
        default:
            return CMarket::kSortUnlocked;
    }
}

// The code a tab change records with event 13042; 0 for none.
int TabCode(int filterValue) {
    switch (filterValue) {
        case kSubcategoryHouses:
            return 13420;
        case kSubcategoryShops:
            return 13421;
        case kSubcategoryResources:
            return 13423;
        case kSubcategoryDecorations:
            return 13424;
        case kSubcategorySpells:
            return 13425;
        case kSubcategoryPets:
            return 37489;
        case kSubcategoryCoinPacks:
            return 49606;
        case kSubcategoryRubyPacks:
            return 13426;
        case kSubcategoryMinigames:
            return 30508;
        case kSubcategoryNewItems:
            return 13427;
        case kSubcategoryTop10:
            return 25086;
        case kSubcategoryWonders:
            return 107714;
        default:
            return 0;
    }
}

// The rectangle is x, y, width, height, as ElementRect fills it, and its edges count as inside. A
// point on the border between two cells lies in both; CellAt then takes the first one it meets.
bool Inside(const float r[4], Point p) {
    return p.x >= r[0] && p.x <= r[0] + r[2] && p.y >= r[1] && p.y <= r[1] + r[3];
}

}  // namespace

// Builds the window in an order that matters: the tabs are chosen first, then the opening tab, the
// guided item and the shortage are worked out from them, then the scroll areas and bars are
// created, and ShowCategory runs last because it writes to the list and both bars.
CNewMarketGui2::CNewMarketGui2(Session& session, const std::vector<const CMarketCategory*>& categories,
                               ShopWindowCallbacks callbacks, const ShopWindowArgs& args)
    : CGui(args.layout, true, true, true, kOrder),
      m_session(session),
      m_callbacks(std::move(callbacks)),
      m_cellsPerRow(args.layout == ShopWindowLayouts::kPhone ? 3 : 4),
      m_stripLocked(args.flag != 0),
      m_trackingLocation(args.origin) {
    // The opener's pointer keeps this window, not the GUI stack. The same mode is set on the child
    // windows in OpenOwnWindow.
    SetOwnership(WindowOwnership::kOwner);
    m_lockPopup = std::make_unique<CShopLockPopupGui>(CShopLockPopupGui::kLayoutIndex);
    // The town's effects stay hidden while the shop covers it.
    session.mapEffects.SetHidden(true);
    CMarket* market = CMarket::GetInstance();
    // Tabs with nothing on sale are left out; the rubies tab waits for the store.
    for (const CMarketCategory* category : categories) {
        if (category == nullptr) continue;
        const bool rubies = category->GetFilterValue() == kSubcategoryRubyPacks;
        if (rubies || (market != nullptr &&
                       market->GetNumberOfElements(category->GetPredicate(), category->GetFilterValue()) > 0))
            m_categories.push_back(category);
    }
    if (market != nullptr) {
        market->RemoveConditionalEntries();
        market->SortAll(CMarket::kSortUnlocked);
    }

    // The tab matching the requested category opens first. With no match, for example because that
    // tab was left out as empty, the first tab is used.
    m_initial = 0;
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        if (m_categories[i]->GetFilterValue() == args.category) m_initial = static_cast<int>(i);
    }
    // A guided item overrides the requested category: its price record names the subcategory, and
    // the tab of that subcategory becomes the opening one. An item the market does not list
    // changes nothing.
    if (args.guidedItem > 0 && market != nullptr) {
        if (const CMarketElement* entry = market->FindElementByTemplateId(args.guidedItem)) {
            const CMarketPriceEntity* price = entry->GetPriceEntity();
            for (std::size_t i = 0; price != nullptr && i < m_categories.size(); ++i) {
                if (m_categories[i]->GetFilterValue() == price->GetSubcategory())
                    m_initial = static_cast<int>(i);
            }
        }
    }
    // m_initial stays as it is from here on, while m_current follows the player. AfterPackBought
    // compares the two to tell whether the player is still on the tab the shop opened with.
    m_current = m_initial;
    const int initialValue = GetFilterValue();
    // A shop opened on a money tab shows no guidance, so a player who came for coins or rubies is
    // not led off to the tutorial item.
    if (initialValue != kSubcategoryCoinPacks && initialValue != kSubcategoryRubyPacks) {
        const int guided = GetGuidedItemId(session.playerQueries, session.questEvents);
        if (guided >= 0) GuideToItem(guided);
    }
    const bool coins = initialValue == kSubcategoryCoinPacks;
    // What the player still lacks for the purchase that opened the shop. Needing 500 and holding
    // 320 leaves 180 missing and turns on the shortage mode; a required amount of 0 gives zero or
    // less and leaves it off.
    m_missing = args.requiredAmount - session.purse.GetMoney(coins ? 0 : 1);
    m_shortageCurrency = coins ? 0 : 1;
    m_shortage = m_missing > 0;
    // Remembered apart from m_shortage, which a tab change clears or a later purchase sets again.
    // It tells AfterPackBought that the opener sent the player here for money.
    m_openedShort = m_shortage;

    GUILayout* layout = GetLayout();
    if (layout != nullptr) {
        layout->SetElementShown(kShown0, true);
        layout->SetElementShown(kShown1, true);
        // Both lottery buttons start hidden and at most one is then shown: the cooling one while
        // the lottery cools down, otherwise the plain one. Without the giver on the map neither
        // appears.
        for (int zone : {kLotteryButton, kLotteryCoolingButton}) layout->SetButtonVisible(zone, false);
        if (session.shopOpeners.IsLotteryGiverOnMap()) {
            layout->SetButtonVisible(
                session.shopOpeners.IsLotteryCoolingDown() ? kLotteryCoolingButton : kLotteryButton, true);
        }
        // Update sets this button's real visibility from the shop openers, so hiding it here
        // covers the time before the first update.
        layout->SetButtonVisible(kFreeRubiesButton, false);
        layout->SetButtonVisible(kShowAllButton, false);
    }

    const int count = static_cast<int>(m_categories.size());
    m_tabs = std::make_unique<GUIScrollArea>(layout, 1.0f, kTabDragUnit);
    m_tabs->Setup(true, 1, count, args.layout, kTabClip, kFirstTab, kSecondTab, false);
    m_tabs->SetScrollRange(kTabLead, kTabSlots);
    // Puts the opening tab into the third slot: tab 4 scrolls to position 2 - 4 = -2.
    m_tabs->ScrollToItem(kTabLead - m_initial);
    // A tap on a tab starts the glide and selects nothing by itself. The tab is chosen in
    // OnTabStopped once the strip rests, the same path a drag takes.
    m_tabs->SetOnItemClicked([this](int item, Point) { m_tabs->GlideToItem(kTabLead - item); });
    m_tabs->SetOnScrollStopped([this](int position) { OnTabStopped(position); });

    m_items = std::make_unique<GUIScrollArea>(layout, 1.0f, kRowDragUnit);
    // The bar's length is the layout box height times the layout scale. ShowCategory computes the
    // same value when it sizes the thumb, so the two formulas must agree.
    const float barLength =
        layout != nullptr && layout->IsElement(kBarLength)
            ? static_cast<float>(layout->GetWord(kBarLength, layout_word::kBoxHeight)) * layout->GetScale()
            : 0.0f;
    // The first bar is the track: full length and held at position 0 by ShowCategory. The second
    // is the thumb, whose length follows the page count and whose position follows the list.
    m_firstBar = std::make_unique<CWScrollBar>(false, args.layout, kBar0Start, kBar0Middle, kBar0End,
                                               kBarLength, barLength, true);
    m_secondBar = std::make_unique<CWScrollBar>(false, args.layout, kBar1Start, kBar1Middle, kBar1End,
                                                kBarLength, kSecondBarLength, true);
    // Must come before ShowCategory, because it swaps in the predicate that keeps the rubies list
    // empty until the store's products are known.
    if (IsRubiesTab()) EnterOnlineStore();
    ShowCategory(m_current);
    FindGuidedRow();

    if (GameEventManager* bus = GameEventManager::GetInstance()) {
        // A change of the store's products redraws the list just on the rubies tab; other tabs
        // keep their filter and scroll position. The callback captures this, so the destructor has
        // to unregister it.
        bus->RegisterEventCallback(
            kStoreProductsChangedEvent, this,
            [this](common::EventDispatcher::EventPtr) {
                if (IsRubiesTab()) ShowCategory(m_current);
            },
            false);
    }
}

// Takes out what still points at this object before the members go: the event callback, the
// touches, and the child windows. Those windows are held by unique_ptr here, so one left on the
// stack would be a dangling pointer as soon as the members are destroyed.
CNewMarketGui2::~CNewMarketGui2() {
    if (GameEventManager* bus = GameEventManager::GetInstance()) bus->UnregisterListener(this);
    // Asks whether the stack exists instead of fetching it outright, so the window can also be
    // destroyed after the stack is gone.
    if (GUIStack::HasInstance()) {
        GUIStack* stack = GUIStack::GetInstance();
        stack->UnregisterTouches(this);
        for (CGui* window : {static_cast<CGui*>(m_lockPopup.get()), static_cast<CGui*>(m_wonder.get()),
                             static_cast<CGui*>(m_fashionHouse.get())}) {
            if (window != nullptr && stack->Contains(window)) stack->RemoveGui(window);
        }
    }
}

// Finds the item the tutorial points at, or -1 for none. Steps 1 to 3 use a fixed item. The quest
// step uses the target of the guided quest's first task, and then a missing table, quest or task
// also gives -1. It is static so the factory can ask without a window.
int CNewMarketGui2::GetGuidedItemId(const IPlayerQueries& player, const IQuestEvents& quests) {
    if (!player.HasPlayer()) return -1;
    const int step = player.GetTutorialStep();
    if (step >= 1 && step <= 3) return kGuidedTutorialItem;
    if (step != kGuidedQuestStep || !quests.HasQuestStatus(kGuidedQuest)) return -1;
    const TQuestTemplateManager* templates = TQuestTemplateManager::GetInstance();
    const TTaskTemplateManager* tasks = TTaskTemplateManager::GetInstance();
    if (templates == nullptr || tasks == nullptr) return -1;
    const std::shared_ptr<CQuestTemplateEntity> quest = templates->GetItemById(kGuidedQuest);
    if (quest == nullptr || quest->m_taskIds.empty()) return -1;
    const std::shared_ptr<CTaskTemplateEntity> task = tasks->GetItemById(quest->m_taskIds.front());
    return task != nullptr ? task->GetTargetObjectId() : -1;
}

// Any index is accepted, and one out of range gives null. GetFilterValue turns that into 0, which
// keeps an empty tab strip harmless for the code that asks for the current tab.
const CMarketCategory* CNewMarketGui2::GetCategory(int index) const {
    return index >= 0 && index < GetCategoryCount() ? m_categories[static_cast<std::size_t>(index)] : nullptr;
}

int CNewMarketGui2::GetFilterValue() const {
    const CMarketCategory* category = GetCategory(m_current);
    return category != nullptr ? static_cast<int>(category->GetFilterValue()) : 0;
}

bool CNewMarketGui2::IsRubiesTab() const {
    return GetFilterValue() == kSubcategoryRubyPacks;
}

// Prepares the sparkles and finds which tab holds the item. If the market does not list the item,
// the function returns with the guided template and category unchanged, and Update and the draw
// code then have no target for the sparkles.
void CNewMarketGui2::GuideToItem(int templateId) {
    m_tabSparkle = std::make_shared<CTutorialParticle>(m_session.screenParticleFactory);
    m_cellSparkle = std::make_shared<CTutorialParticle>(m_session.screenParticleFactory);
    m_tabSparkle->SetActive(true);
    m_cellSparkle->SetActive(true);
    const CMarket* market = CMarket::GetInstance();
    const CMarketElement* entry = market != nullptr ? market->FindElementByTemplateId(templateId) : nullptr;
    const CMarketPriceEntity* price = entry != nullptr ? entry->GetPriceEntity() : nullptr;
    if (price == nullptr) return;
    m_guidedTemplate = templateId;
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        if (m_categories[i]->GetFilterValue() == price->GetSubcategory())
            m_guidedCategory = static_cast<int>(i);
    }
}

// Jumps to a tab by its subcategory. A subcategory without a tab falls back to the first one. The
// location given here replaces the one the shop was opened with and goes into the tracking of
// later purchases.
void CNewMarketGui2::SelectCategoryByFilter(int filterValue, int trackingLocation) {
    // The store entry comes before the selection, because SelectCategory calls ShowCategory, which
    // reads the rubies predicate set in EnterOnlineStore.
    if (filterValue == kSubcategoryRubyPacks) EnterOnlineStore();
    m_trackingLocation = trackingLocation;
    int index = 0;
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        if (m_categories[i]->GetFilterValue() == filterValue) index = static_cast<int>(i);
    }
    SelectCategory(index);
}

// Moves the strip and the list together. Unlike OnTabStopped it leaves the shortage mode as it is,
// which lets EnterShortage and AfterPackBought switch tabs through it and set that mode themselves
// afterwards.
void CNewMarketGui2::SelectCategory(int index) {
    m_current = index;
    m_tabs->ScrollToItem(kTabLead - index);
    ShowCategory(index);
    FindGuidedRow();
}

// Makes the tab's entries the market's filtered list and rebuilds the grid around it: filter,
// sort, row count, touch handlers, scroll position, bars. It does not touch m_current, so callers
// set that first. With no such tab or no market the former list stays.
void CNewMarketGui2::ShowCategory(int index) {
    const CMarketCategory* category = GetCategory(index);
    CMarket* market = CMarket::GetInstance();
    if (category == nullptr || market == nullptr) return;
    const int value = category->GetFilterValue();
    const bool rubies = value == kSubcategoryRubyPacks;
    const bool network = m_session.shopHost.IsNetworkReachable();
    MarketPredicate predicate = category->GetPredicate();
    // On the rubies tab the store state overrides the category's own predicate: nothing matches
    // while the products are awaited, and the plain subcategory test applies once they are known.
    // Offline the plain test is used as well, so the packs still show under the no-internet
    // notice.
    if (rubies && m_rubiesPredicate != nullptr) predicate = m_rubiesPredicate;
    if (rubies && !network) predicate = &IsSubcategoryEntry;
    market->SetFilter(predicate, category->GetFilterValue());
    market->SortFiltered(SortModeOf(value));
    // Shortage mode starts over with each new list: zero makes DrawCells count the hidden packs
    // again.
    m_hidden = 0;
    m_showAll = false;
    const int cells = GetEntryCount();
    // Rounds up so that a partly filled last row counts: 10 entries at 4 to a row give (10 + 3) /
    // 4 = 3 rows. Drawing and hit tests both loop over this number.
    m_rowCount = (cells + m_cellsPerRow - 1) / m_cellsPerRow;
    m_items->Setup(true, 0, m_rowCount, GetLayoutIndex(), kListClip, kFirstRow, kSecondRow, false);
    m_items->SetScrollRange(0, kVisibleRows);
    // The press notes which cell was touched, and DrawCell shows that cell pressed. Release and
    // the start of a scroll clear the note, so a drag that begins on a cell does not leave it
    // looking pressed.
    m_items->SetOnItemPressed([this](int, Point pos) {
        m_pressedCell = CellAt(pos);
        m_showAllHeld = m_hidden > 0 && Inside(m_showAllRect, pos);
    });
    m_items->SetOnRelease([this](int, Point) {
        m_pressedCell = -1;
        m_showAllHeld = false;
    });
    m_items->SetOnScrollStart([this] {
        m_pressedCell = -1;
        m_showAllHeld = false;
    });
    m_items->SetOnItemClicked([this](int, Point pos) { OnItemClicked(pos); });
    m_items->SetOnScrollStopped([this](int) { UpdateScrollBars(); });
    // Rows are remembered as scroll positions, as GetCurrentItem reports them in
    // RememberForNextOpening. OnTabStopped sets the memory to 0, so a tab reached through the
    // strip starts at its top.
    m_items->ScrollToItem(GetLastShopRow());
    // 5 rows give (5 + 1) / 2 = 3 pages, and the thumb is then a third of the track.
    m_pages = rubies && !network ? 0 : (m_rowCount + kVisibleRows - 1) / kVisibleRows;
    const GUILayout* layout = GetLayout();
    const float length =
        layout != nullptr && layout->IsElement(kBarLength)
            ? static_cast<float>(layout->GetWord(kBarLength, layout_word::kBoxHeight)) * layout->GetScale()
            : 0.0f;
    // No pages (the rubies tab offline): one full-length thumb.
    m_secondBar->SetThumbLength(m_pages > 0 ? length / static_cast<float>(m_pages) : length);
    m_firstBar->SetPosition(0.0f);
    UpdateScrollBars();

    // Offline the top list may still come from the store's earlier answer. The notice appears when
    // it does not.
    if (value == kSubcategoryTop10 && !network) {
        const CMarketTop10Category* top = CMarketTop10Category::GetInstance();
        if (top == nullptr || !top->IsFromStore()) ShowNoInternet();
    }
    if (rubies && !network) ShowNoInternet();
}

// The offset falls below zero as the list scrolls down, hence the sign change: an offset of -100
// in a range of 400 puts the thumb at 0.25. A list with no range to scroll gives 0 instead of a
// division by zero, and the clamp holds the thumb in the track during overscroll.
void CNewMarketGui2::UpdateScrollBars() {
    const float range = m_items->GetMaxOffset();
    m_secondBar->SetPosition(range != 0.0f ? std::clamp(-m_items->GetOffset() / range, 0.0f, 1.0f) : 0.0f);
}

// Completes a tab change after a tap or a drag on the strip. The position is turned back into an
// index, so position -1 selects tab 3, and clamped to the tabs that exist; with no tabs it becomes
// 0, for which GetCategory returns null.
void CNewMarketGui2::OnTabStopped(int position) {
    if (CMarket* market = CMarket::GetInstance()) market->RemoveConditionalEntries();
    SetLastShopRow(0);
    m_current = std::clamp(kTabLead - position, 0, std::max(0, GetCategoryCount() - 1));
    // OnTouchPress disabled the close button when the strip was grabbed, so it has to be enabled
    // again here.
    if (GUILayout* layout = GetLayout()) layout->SetElementEnabled(kClose, 1);
    if (const int code = TabCode(GetFilterValue()); code != 0) Track(code);
    if (IsRubiesTab()) EnterOnlineStore();
    // Choosing a tab by hand ends the shortage mode, and with it the banner and the hidden packs.
    m_shortage = false;
    // Until the new cells have been drawn once, OnTouchPress holds back presses on the first cell.
    m_cellsDrawn = false;
    m_hidden = 0;
    m_showAll = false;
    ShowCategory(m_current);
    FindGuidedRow();
}

// Starts a visit to the rubies tab: stamps the time for SecondsInStore, empties the list while
// online, and resets the two flags UpdateStore uses to run its steps once per visit. It has to run
// before ShowCategory, or the list would still be filtered with the former predicate.
void CNewMarketGui2::EnterOnlineStore() {
    m_storeEntered = kesto::SystemImpl::CurrentTimeMillis();
    if (m_session.purchaseProducts.HasManager()) {
        // Empty until the store's products are known.
        if (m_session.shopHost.IsNetworkReachable()) m_rubiesPredicate = &MatchNothing;
        m_storeListRequested = false;
        m_storeWaitShown = false;
    }
    m_session.purchaseServices.TriggerPointcut("enter_section", R"({"section":"online_store"})");
}

// Moves the rubies tab through its stages by polling: a running purchase first, then a busy store,
// then the products' arrival. Each stage returns before the next, so the list is filled just when
// no purchase runs and the store is idle.
void CNewMarketGui2::UpdateStore() {
    const IPurchaseProducts& store = m_session.purchaseProducts;
    if (m_purchaseRunning) {
        // Covers any end of the purchase, success or not; the overlay goes away in both cases. If
        // the network is gone by then, the player is told.
        if (!store.HasManager() || !store.IsPurchaseInProgress()) {
            if (m_callbacks.waiting) m_callbacks.waiting(false);
            m_purchaseRunning = false;
            if (store.HasManager() && !m_session.shopHost.IsNetworkReachable()) ShowNoInternet();
        }
        return;
    }
    if (!IsRubiesTab() || !store.HasManager()) return;
    if (store.IsStoreBusy()) {
        // The overlay is switched on once per wait, not on each update.
        if (m_storeWaitShown) return;
        // Makes the list load again after the store has been busy, since its products may differ
        // then.
        m_storeListRequested = false;
        if (m_session.shopHost.IsNetworkReachable()) {
            if (m_callbacks.waiting) m_callbacks.waiting(true);
            m_storeWaitShown = true;
        } else if (m_callbacks.waiting) {
            m_callbacks.waiting(false);
        }
        return;
    }
    if (m_storeWaitShown) {
        if (m_callbacks.waiting) m_callbacks.waiting(false);
        m_storeWaitShown = false;
    }
    // Without this latch the list would be rebuilt on each update, which would set the scroll
    // position back and send the shown event again and again.
    if (m_storeListRequested || !store.HasStoreItems()) return;
    m_storeListRequested = true;
    // The products are known now, so the predicate that matched nothing gives way to the real one
    // before the list is rebuilt.
    m_rubiesPredicate = &IsSubcategoryEntry;
    ShowCategory(m_current);
    m_session.popupServices.SendTrackingEvent(kStoreShownEvent,
                                              {kStoreShownCode, SecondsInStore(), GetTrackingLevelValue()});
}

// Time since the rubies tab was entered, in whole seconds, without the latest spell in the
// background. Entered at 10000 ms, paused at 15000, resumed at 45000, now 50000: (40000 - 30000) /
// 1000 = 10. The result is at least 1, even for a very short visit.
std::int64_t CNewMarketGui2::SecondsInStore() const {
    const std::int64_t now = kesto::SystemImpl::CurrentTimeMillis();
    std::int64_t away = 0;
    LaunchTimes times;
    if (m_session.townHost.GetLaunchTimes(times)) {
        const auto paused = static_cast<std::int64_t>(times.lastPauseMs);
        const auto resumed = static_cast<std::int64_t>(times.lastResumeMs);
        // A pause counts when it began after the tab was entered and has already ended. An earlier
        // pause would wrongly shorten the visit.
        if (m_storeEntered < paused && resumed >= paused && resumed <= now) away = resumed - paused;
    }
    return std::max<std::int64_t>(1, (now - m_storeEntered - away) / 1000);
}

// Scrolls to the guided item the first time its tab is shown with the item in the list. After that
// m_guidedRowFound stops the search, so later list refreshes do not pull the player back to it. An
// item not found yet is looked for again next time.
void CNewMarketGui2::FindGuidedRow() {
    if (m_guidedTemplate < 0 || m_current != m_guidedCategory || m_guidedRowFound) return;
    const CMarket* market = CMarket::GetInstance();
    if (market == nullptr) return;
    const std::vector<CMarketElement*>& entries = market->GetFilteredElements();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->GetTemplateId() != m_guidedTemplate) continue;
        m_guidedRow = static_cast<int>(i) / m_cellsPerRow;
        m_guidedRowFound = true;
        // List positions run downward as negative numbers: row 2 is position -2.
        m_items->ScrollToItem(-m_guidedRow);
        return;
    }
}

namespace {

// Resource packs are not offered (nothing could be bought with them).
bool IsOffered(const CMarketElement& entry) {
    // The kind of money is known just for money items; other entries, and those without a
    // template, count as offered.
    const CTemplateEntity* t = entry.GetTemplate();
    const auto* item = t != nullptr && t->IsMoneyItem() ? dynamic_cast<const CMoneyItemEntity*>(t) : nullptr;
    return item == nullptr || item->GetMoneyType() != kMoneyKindResource;
}

}  // namespace

// Cell indexes number the offered entries, not the raw filtered list. If the list is pack,
// resource pack, pack, index 1 is the third element. GetEntryCount applies the same test, so an
// index from 0 up to that count finds an entry as long as the filter has not changed in between.
CMarketElement* CNewMarketGui2::GetCellEntry(int index) const {
    const CMarket* market = CMarket::GetInstance();
    if (market == nullptr || index < 0) return nullptr;
    int seen = 0;
    for (CMarketElement* entry : market->GetFilteredElements()) {
        if (!IsOffered(*entry)) continue;
        if (seen++ == index) return entry;
    }
    return nullptr;
}

int CNewMarketGui2::GetEntryCount() const {
    const CMarket* market = CMarket::GetInstance();
    if (market == nullptr) return 0;
    const std::vector<CMarketElement*>& entries = market->GetFilteredElements();
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [](const CMarketElement* e) { return IsOffered(*e); }));
}

// Gives the offered entries in cell order, for DrawCells to count the packs it holds back from the
// front of the list.
std::vector<CMarketElement*> CNewMarketGui2::OfferedEntries() const {
    std::vector<CMarketElement*> out;
    if (const CMarket* market = CMarket::GetInstance()) {
        for (CMarketElement* entry : market->GetFilteredElements()) {
            if (IsOffered(*entry)) out.push_back(entry);
        }
    }
    return out;
}

// Computes where a layout element lies on the screen when shifted by dx and dy, as x, y, width,
// height. The shift is in layout units and is added before the conversion to the screen, so scroll
// offsets go in unscaled. When it returns false, out is left untouched; callers that ignore the
// result clear it first.
bool CNewMarketGui2::ElementRect(int element, float dx, float dy, float out[4]) const {
    const GUILayout* layout = GetLayout();
    if (layout == nullptr || !layout->IsElement(element)) return false;
    const float x = layout->GetOffsetX() + static_cast<float>(layout->GetWord(element, kLayoutWordX)) + dx;
    const float y = layout->GetOffsetY() + static_cast<float>(layout->GetWord(element, kLayoutWordY)) + dy;
    const float w = static_cast<float>(layout->GetWord(element, layout_word::kBoxWidth));
    const float h = static_cast<float>(layout->GetWord(element, layout_word::kBoxHeight));
    layout->GetScreenRect(x, y, w, h, layout->GetElementAnchor(element), out);
    return true;
}

// Turns a touch point into an entry index, or -1 for a gap, an empty place or the show-all cell.
// It repeats the cell geometry of DrawCells, a row's width divided by the cells per row, so a
// change to one must be made in the other.
int CNewMarketGui2::CellAt(Point pos) {
    const GUILayout* layout = GetLayout();
    if (layout == nullptr) return -1;
    const float pitch = static_cast<float>(layout->GetWord(kFirstRow, layout_word::kBoxWidth)) /
                        static_cast<float>(m_cellsPerRow);
    for (int row = 0; row < m_rowCount; ++row) {
        const Point offset = m_items->GetItemOffset(row);
        for (int column = 0; column < m_cellsPerRow; ++column) {
            float r[4];
            if (!ElementRect(kCellTouch, offset.x + pitch * static_cast<float>(column), offset.y, r) ||
                !Inside(r, pos))
                continue;
            int index = column + row * m_cellsPerRow;
            // The hidden packs are the first entries, so the cells on screen start that much
            // later. With 12 entries and 4 hidden, cell 3 is entry 7, and cell 8, the show-all
            // cell, becomes 12, which is past the end and gives -1.
            if (m_shortage && !m_showAll) index += m_hidden;
            return index < GetEntryCount() ? index : -1;
        }
    }
    return -1;
}

// Takes the place in the grid, without the shift for hidden packs that CellAt applies. A missing
// touch element leaves the cleared rectangle and gives 0, 0.
Point CNewMarketGui2::GetCellCentre(int cell) {
    const GUILayout* layout = GetLayout();
    if (layout == nullptr || m_cellsPerRow <= 0) return {0.0f, 0.0f};
    const float pitch = static_cast<float>(layout->GetWord(kFirstRow, layout_word::kBoxWidth)) /
                        static_cast<float>(m_cellsPerRow);
    const Point offset = m_items->GetItemOffset(cell / m_cellsPerRow);
    float r[4] = {};
    ElementRect(kCellTouch, offset.x + pitch * static_cast<float>(cell % m_cellsPerRow), offset.y, r);
    return {r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f};
}

// Slots count down from the first tab's box at rest, in steps of its height. Slot 2, the one for
// the chosen tab, has its middle 2.5 heights below the top of that box.
Point CNewMarketGui2::GetTabCentre(int slot) const {
    const GUILayout* layout = GetLayout();
    float r[4] = {};
    if (layout == nullptr || !ElementRect(kFirstTab, 0.0f, 0.0f, r)) return {0.0f, 0.0f};
    return {r[0] + r[2] / 2.0f, r[1] + r[3] * (static_cast<float>(slot) + 0.5f)};
}

// Decides what a finished tap does. The entry must be the same at press and release; then the
// tutorial, locks, the lottery and items with a window of their own are tried in turn, and what is
// left is bought at once.
void CNewMarketGui2::OnItemClicked(Point pos) {
    // The show-all cell has no entry, so after this block the pressed index is -1 and the function
    // ends at the entry check. The m_showAll flag also keeps DrawCells from counting the hidden
    // packs again.
    if (m_hidden > 0 && !m_showAll && Inside(m_showAllRect, pos)) {
        m_showAll = true;
        m_hidden = 0;
    }
    const int index = m_pressedCell;
    CMarketElement* entry = index >= 0 ? GetCellEntry(CellAt(pos)) : nullptr;
    m_pressedCell = -1;
    // A finger that slid to another cell before lifting buys nothing.
    if (entry == nullptr || entry != GetCellEntry(index)) return;
    CMarketPriceEntity* price = entry->GetPriceEntity();
    if (price == nullptr) return;
    // In the first tutorial step taps on other items are ignored, so the player cannot spend the
    // money the step needs.
    if (m_session.playerQueries.GetTutorialStep() == 1 &&
        entry->GetTemplateId() != GetGuidedItemId(m_session.playerQueries, m_session.questEvents))
        return;
    int status = CMarketElement::kAvailable;
    int value = 0;
    entry->GetAvailability(status, value);
    const bool locked = status != CMarketElement::kAvailable;
    // A ticket that is locked for a reason other than the player's level still leads to the pond,
    // given that the giver stands on the map.
    if (locked && entry->GetTemplateId() == kLotteryTicket &&
        m_session.purse.GetLevel() >= CMarketPricing::GetRequiredLevel(*price) &&
        m_session.shopOpeners.IsLotteryGiverOnMap())
        m_session.shopOpeners.OpenPond(GetFilterValue(), kLockedTicketLocation);
    if (locked) {
        if (status == CMarketElement::kLevelTooLow) ShowLockNotice(CShopLockPopupGui::kLevelMode);
        if (status == CMarketElement::kPopulationTooLow) ShowLockNotice(CShopLockPopupGui::kPopulationMode);
        return;
    }
    // Lottery entries are not sold here: the tap opens the pond, or does nothing without the
    // giver. The return in both cases keeps the special price value from reaching the purse.
    if (price->GetPrice() == kLotteryPrice || entry->IsLottery()) {
        if (m_session.shopOpeners.IsLotteryGiverOnMap())
            m_session.shopOpeners.OpenPond(GetFilterValue(), kLotteryPrizeLocation);
        return;
    }
    if (price->GetSubcategory() == kSubcategoryWonders || entry->GetTemplate()->IsWonder()) {
        OpenOwnWindow(m_wonder, std::make_unique<CWonderRequirementsGui>(*this, *entry));
        return;
    }
    if (entry->GetTemplate()->GetType() == CFashionHouseTemplateEntity::kTag) {
        OpenOwnWindow(m_fashionHouse, std::make_unique<CFashionHouseShopGui>(this, *entry));
        return;
    }
    BuyItem(entry, nullptr);
}

// Routes a purchase by currency and kind of item. A given price record takes precedence over the
// entry's own, which lets the child windows and the exchange popup buy at the price they showed. A
// null entry or an opener without an itemChosen callback ends it at once.
void CNewMarketGui2::BuyItem(CMarketElement* entry, CMarketPriceEntity* given) {
    if (!m_callbacks.itemChosen || entry == nullptr) return;
    CMarketPriceEntity* price = given != nullptr ? given : entry->GetPriceEntity();
    const CTemplateEntity* t = entry->GetTemplate();
    if (price == nullptr || t == nullptr) return;
    const int cost = price->GetPrice();
    const int currency = price->GetCurrency();
    // A price in real money is paid to the store, whatever the entry is:
    // the purse has no such money to take.
    if (currency == CMarketPricing::kRealMoney) {
        BuyStoreProduct(*entry, *price);
        return;
    }
    // Checked before the branches below, so Pay is reached from here just with enough money.
    // Holding exactly the cost is enough.
    if (m_session.purse.GetMoney(currency) < cost) {
        HandleShortage(cost, currency, entry, given);
        return;
    }
    const auto* item = t->IsMoneyItem() ? dynamic_cast<const CMoneyItemEntity*>(t) : nullptr;
    if (item != nullptr) {
        BuyMoneyItem(*entry, *price, item->GetMoneyType());
        return;
    }
    // Items that go to the player's own stock are paid for and delivered here. Map templates are
    // excluded first, even when they count as inventory items, because they have to be placed.
    if (!t->IsMapTemplate() && (t->IsInventoryItem() || t->GetType() == CPetFoodTemplateEntity::kTag)) {
        BuyOwnItem(*entry, *price);
        return;
    }
    // A map element: the owner places it, and pays once it stands. The
    // entry's own price record is the price the cell showed.
    RememberForNextOpening();
    // Buying an element keeps the player in the town.
    m_session.townHost.ClearReturnToWorld();
    m_callbacks.itemChosen(static_cast<std::uint32_t>(entry->GetTemplateId()), GetFilterValue(), price);
}

// Takes the price from the purse as a negative amount. It does not check the balance: BuyItem has
// done so before.
void CNewMarketGui2::Pay(const CMarketPriceEntity& price) {
    m_session.purse.Apply({.reason = PurseReason::kBuy,
                           .entry = PurseEntry::kMoney,
                           .amount = -price.GetPrice(),
                           .id = price.GetCurrency()});
}

// The value -1 stands for an opener that gave no location, and tracking then gets the default one.
int CNewMarketGui2::ShopLocation() const {
    return m_trackingLocation != -1 ? m_trackingLocation : kDefaultLocation;
}

// Credits a pack, takes its price and records the purchase. Kinds that end the visit call the
// closed callback as their last step, after payment and tracking, while coins and rubies go on to
// AfterPackBought, which decides whether the shop stays open.
void CNewMarketGui2::BuyMoneyItem(CMarketElement& entry, CMarketPriceEntity& price, int kind) {
    // The pack and its price: one save.
    const SavedTogether together(m_session.purse);
    int amount = 0;
    int bonus = 0;
    GetPackAmounts(entry, amount, bonus);
    const std::int64_t coinsSpent = price.GetCurrency() == CMarketPricing::kCoins ? price.GetPrice() : 0;
    const std::int64_t rubiesSpent = price.GetCurrency() == CMarketPricing::kRubies ? price.GetPrice() : 0;
    IPurse& purse = m_session.purse;
    switch (kind) {
        case kMoneyKindEnergy:
            purse.Apply({.reason = PurseReason::kBuy, .entry = PurseEntry::kEnergy, .amount = amount});
            Pay(price);
            TrackPurchase(
                m_session, entry.GetTemplate(),
                {.coinsSpent = coinsSpent, .rubiesSpent = rubiesSpent, .location = m_trackingLocation});
            ReportPurchase(m_session, price.GetNameKey(), "\"1\"");
            if (m_callbacks.closed) m_callbacks.closed();
            break;
        case kMoneyKindCoins: {
            // A bonus pack credits the larger of its two amounts, not their sum: 1000 with a bonus
            // of 1200 gives 1200, and without a bonus the plain 1000.
            const int credited = std::max(amount, bonus);
            purse.Apply({.reason = PurseReason::kBuy,
                         .entry = PurseEntry::kMoney,
                         .amount = credited,
                         .id = CMarketPricing::kCoins});
            Pay(price);
            // Marks packs too small for the shortfall. This must be read before AfterPackBought,
            // which lowers m_missing or ends the shortage.
            const int location = m_shortage && amount < m_missing ? kShortPackLocation : ShopLocation();
            TrackPurchase(
                m_session, entry.GetTemplate(),
                {.bonus = bonus, .coinsSpent = coinsSpent, .rubiesSpent = rubiesSpent, .location = location});
            ReportPurchase(m_session, price.GetNameKey(), std::to_string(bonus));
            AfterPackBought(credited, CMarketPricing::kCoins);
            break;
        }
        case kMoneyKindRubies:
            purse.Apply({.reason = PurseReason::kBuy,
                         .entry = PurseEntry::kMoney,
                         .amount = amount,
                         .id = CMarketPricing::kRubies});
            Pay(price);
            AfterPackBought(amount, CMarketPricing::kRubies);
            break;
        case kMoneyKindMana:
            purse.Apply({.reason = PurseReason::kBuy, .entry = PurseEntry::kMana, .amount = amount});
            Pay(price);
            if (m_callbacks.closed) m_callbacks.closed();
            break;
        case kMoneyKindRealMoney:
            BuyStoreProduct(entry, price);
            break;
        default:
            // Resource packs are not offered.
            break;
    }
}

// Settles the shortfall after a pack. A pack of 200 against 500 missing leaves 300 and the banner
// stays. Once covered, the shop closes if it was opened for that money and the player is still on
// the opening tab; otherwise it goes back to the tab where the money ran out.
void CNewMarketGui2::AfterPackBought(int amount, int currency) {
    // A pack of the other money leaves the shortfall as it was.
    if (!m_shortage || currency != m_shortageCurrency) return;
    if (amount < m_missing) {
        m_missing -= amount;
        return;
    }
    if (m_current == m_initial && m_openedShort) {
        if (m_callbacks.closed) m_callbacks.closed();
        return;
    }
    SelectCategory(m_returnCategory);
    m_shortage = false;
}

// Starts a purchase with the online store and returns at once. The result is not known here:
// m_purchaseRunning makes UpdateStore watch the store and remove the waiting overlay later.
void CNewMarketGui2::BuyStoreProduct(CMarketElement& entry, const CMarketPriceEntity& price) {
    IPurchaseProducts& store = m_session.purchaseProducts;
    StoreProduct product;
    const bool known = store.HasStoreItems() && store.FindStoreProduct(entry.GetTemplateId(), product);
    char priceText[32];
    std::snprintf(priceText, sizeof priceText, "%.2f", static_cast<double>(price.GetPriceFloat()));
    const CTemplateEntity* t = entry.GetTemplate();
    // The attempt is recorded before the network is checked, so tries that fail offline are
    // counted too. A product the store does not know is sent with the content id 0.
    m_session.townHost.TrackTownEvent(
        kStorePurchaseEvent, {t != nullptr ? t->GetName() : std::string(), std::string(priceText),
                              known ? product.contentId : std::string("0"), GetTrackingLevelValue()});
    if (!m_session.shopHost.IsNetworkReachable() || !store.HasStoreItems()) {
        ShowNoInternet();
        return;
    }
    int location = m_trackingLocation;
    // A pack below the shortfall is tracked under its own location, which wins over the opener's.
    // The fallback for -1 here is kShopLocation, not the default used by ShopLocation.
    if (m_shortage && entry.GetAmount() < m_missing) location = kShortPackLocation;
    if (location == -1) location = kShopLocation;
    // When the store refuses to start, no overlay is shown and the flag stays off, so UpdateStore
    // has nothing to wait for.
    if (!store.StartPurchase(entry.GetTemplateId(), location)) return;
    m_purchaseRunning = true;
    if (m_callbacks.waiting) m_callbacks.waiting(true);
}

// Pays for one item and puts it into the player's stock. Pet food is booked under an entry kind of
// its own, other items as inventory. The shop stays open, so several can be bought in a row.
void CNewMarketGui2::BuyOwnItem(CMarketElement& entry, CMarketPriceEntity& price) {
    // The item and its price: one save.
    const SavedTogether together(m_session.purse);
    const CTemplateEntity* t = entry.GetTemplate();
    const PurseEntry kind =
        t->GetType() == CPetFoodTemplateEntity::kTag ? PurseEntry::kPetFood : PurseEntry::kInventoryItem;
    Pay(price);
    m_session.purse.Apply(
        {.reason = PurseReason::kBuy, .entry = kind, .amount = 1, .id = entry.GetTemplateId()});
    TrackPurchase(m_session, t,
                  {.coinsSpent = price.GetCurrency() == CMarketPricing::kCoins ? price.GetPrice() : 0,
                   .rubiesSpent = price.GetCurrency() == CMarketPricing::kRubies ? price.GetPrice() : 0,
                   .location = ShopLocation()});
    ReportPurchase(m_session, price.GetNameKey(), "\"1\"");
}

// Takes the full price, not the missing part, because the amount held is subtracted further on.
// Missing coins can be made up with rubies, so the player is asked first; for rubies there is no
// such exchange and the shop goes straight to the packs: 50 needed and 20 held gives 30 missing.
void CNewMarketGui2::HandleShortage(int price, int currency, CMarketElement* entry,
                                    CMarketPriceEntity* record) {
    if (currency == CMarketPricing::kCoins) {
        ShowInsufficientCoinsPopup(price, entry, record);
        return;
    }
    EnterShortage(currency == CMarketPricing::kRubies ? CMarketPricing::kRubies : CMarketPricing::kCoins,
                  price - m_session.purse.GetMoney(currency));
}

// Switches to the tab that sells the missing money. The current tab is saved first, since
// SelectCategoryByFilter changes it and AfterPackBought returns to it. The shortage fields are set
// after the switch; clearing m_hidden then makes the next DrawCells count the packs to hide with
// the new amount.
void CNewMarketGui2::EnterShortage(int currency, int missing) {
    m_returnCategory = m_current;
    SelectCategoryByFilter(
        currency == CMarketPricing::kRubies ? kSubcategoryRubyPacks : kSubcategoryCoinPacks,
        kShortageLocation);
    m_shortage = true;
    m_missing = missing;
    m_shortageCurrency = currency;
    m_hidden = 0;
    m_showAll = false;
}

// Offers to fill up the coins with rubies. The number of rubies is rounded up so that the exchange
// is not short: with 100 coins to a ruby, 250 missing coins cost 3 rubies.
void CNewMarketGui2::ShowInsufficientCoinsPopup(int price, CMarketElement* entry,
                                                CMarketPriceEntity* record) {
    const int missing = price - m_session.purse.GetMoney(CMarketPricing::kCoins);
    const int rubies = static_cast<int>(std::ceil(
        static_cast<float>(missing) / GetCurrencyRatio(CMarketPricing::kCoins, CMarketPricing::kRubies)));
    // The popup can outlive this window, and its callback holds this. The weak pointer expires
    // with the window, and the answer is then dropped. The entry is kept as a template id and
    // looked up again, since the market's list may have changed before the player answers.
    const std::weak_ptr<bool> alive = m_alive;
    const int templateId = entry != nullptr ? entry->GetTemplateId() : -1;
    CPopupGui::Callback yes = [this, alive, missing, rubies, templateId, record] {
        if (alive.expired()) return;
        CMarket* market = CMarket::GetInstance();
        ConvertRubiesAndBuy(missing, rubies,
                            market != nullptr ? market->FindElementByTemplateId(templateId) : nullptr,
                            record);
    };
    CPopupGui::ShowPopup(CPopupGui::kQuestion, CPopupGui::InsufficientCoinsText(missing, rubies), nullptr, {},
                         std::move(yes), false, false, kPopupOrder, GetTextOrKey("STR_BUT_NO"),
                         GetTextOrKey("STR_BUT_YES"), 0, CPopupGui::kNoReward, 0);
}

// Carries out the agreed exchange and then the purchase. With 300 coins held and a price of 500,
// the 200 added make exactly 500, which passes the check in BuyItem. Too few rubies lead to the
// ruby shortage instead, before anything has been taken.
void CNewMarketGui2::ConvertRubiesAndBuy(int missing, int rubies, CMarketElement* entry,
                                         CMarketPriceEntity* record) {
    IPurse& purse = m_session.purse;
    const int held = purse.GetMoney(CMarketPricing::kRubies);
    if (held < rubies) {
        EnterShortage(CMarketPricing::kRubies, rubies - held);
        return;
    }
    // The exchange and what it buys: one save (a map element's placement
    // saves its own spend with the town).
    const SavedTogether together(purse);
    purse.Apply({.reason = PurseReason::kBuy,
                 .entry = PurseEntry::kMoney,
                 .amount = missing,
                 .id = CMarketPricing::kCoins});
    purse.Apply({.reason = PurseReason::kBuy,
                 .entry = PurseEntry::kMoney,
                 .amount = -rubies,
                 .id = CMarketPricing::kRubies});
    BuyItem(entry, record);
}

// Replaces a child window of this shop. The former one leaves the stack before the assignment
// destroys it, so that the stack does not keep a pointer to a dead window. Ownership is set before
// the window is added, because held remains its owner. The GUI stack must exist.
template <class T>
void CNewMarketGui2::OpenOwnWindow(std::unique_ptr<T>& held, std::unique_ptr<T> window) {
    GUIStack* stack = GUIStack::GetInstance();
    if (held != nullptr && stack->Contains(held.get())) stack->RemoveGui(held.get());
    held = std::move(window);
    held->SetOwnership(WindowOwnership::kOwner);
    stack->AddGui(held.get());
}

void CNewMarketGui2::BuyEntry(CMarketElement& entry, const CMarketPriceEntity& price) {
    // The price table's own record: the buy state keeps it past this window.
    const TMarketPriceManager* prices = TMarketPriceManager::GetInstance();
    const std::shared_ptr<CMarketPriceEntity> record =
        prices != nullptr ? prices->GetItemById(price.GetId()) : nullptr;
    // A price id missing from the table buys nothing.
    if (record != nullptr) BuyItem(&entry, record.get());
}

// Called with the full cost: HandleShortage subtracts what the player holds. If the price table
// lacks the record, null is passed on and a later BuyItem falls back to the entry's own price.
void CNewMarketGui2::OnNotEnoughMoney(int amount, int moneyKind, CMarketElement& entry,
                                      const CMarketPriceEntity& price) {
    const TMarketPriceManager* prices = TMarketPriceManager::GetInstance();
    const std::shared_ptr<CMarketPriceEntity> record =
        prices != nullptr ? prices->GetItemById(price.GetId()) : nullptr;
    HandleShortage(amount, moneyKind, &entry, record.get());
}

void CNewMarketGui2::OnShopButton(int element) {
    OnButtonClicked(element);
}

void CNewMarketGui2::BuyEntry(CMarketElement& entry, CMarketPriceEntity& price) {
    BuyItem(&entry, &price);
}

// Here the money type comes before the amount, the reverse of OnNotEnoughMoney and of
// HandleShortage, so the arguments are swapped in the call.
void CNewMarketGui2::OnMissingMoney(int moneyType, int amount, CMarketElement& entry,
                                    CMarketPriceEntity& price) {
    HandleShortage(amount, moneyType, &entry, &price);
}

// A template the market does not list gives a null entry, which BuyItem ignores.
void CNewMarketGui2::BuyAndPlace(int templateId) {
    CMarket* market = CMarket::GetInstance();
    BuyItem(market != nullptr ? market->FindElementByTemplateId(templateId) : nullptr, nullptr);
}

// One popup serves both lock reasons, so the mode is set before it is shown. If it is still on the
// stack it is shown again, not added a second time.
void CNewMarketGui2::ShowLockNotice(int mode) {
    m_lockPopup->SetMode(mode);
    GUIStack* stack = GUIStack::GetInstance();
    if (stack->Contains(m_lockPopup.get())) {
        m_lockPopup->Show();
    } else {
        stack->AddGui(m_lockPopup.get());
    }
}

void CNewMarketGui2::ShowNoInternet() const {
    const std::string ok = GetTextOrKey("STR_BUT_OK");
    AddNativePopup(GetTextOrKey("STR_ERROR_NO_INTERNET"), nullptr, ok, false, {}, {});
}

void CNewMarketGui2::Track(int code) const {
    m_session.popupServices.SendTrackingEvent(kButtonEvent, {code, GetTrackingLevelValue()});
}

// Stores the tab as its subcategory value, since the index depends on which tabs had something to
// sell, and the row as a scroll position for ShowCategory.
void CNewMarketGui2::RememberForNextOpening() const {
    SetLastShopCategory(GetFilterValue());
    SetLastShopRow(m_items->GetCurrentItem());
}

// Offers a press to the list, then to the tab strip, then to the window's buttons; the first taker
// receives the rest of the touch. An empty list is skipped so that it cannot swallow presses meant
// for the others.
TouchReceiver* CNewMarketGui2::OnTouchPress(int touch, Point pos) {
    float first[4];
    // Right after a tab change the grid has not been drawn yet. A press on the first cell is taken
    // by the window itself, so it cannot hit an entry the player has not seen.
    if (!m_cellsDrawn && ElementRect(kCellTouch, 0.0f, 0.0f, first) && Inside(first, pos)) return this;
    if (m_rowCount > 0) {
        if (TouchReceiver* list = m_items->OnTouchPress(touch, pos)) {
            if (CellAt(pos) >= 0) PlaySound(kClickSound);
            return list;
        }
    }
    GUILayout* layout = GetLayout();
    // The strip is out of reach in the first tutorial step and when the opener locked it, which
    // keeps the player on the tab the shop opened with.
    if (m_session.playerQueries.GetTutorialStep() != 1 && !m_stripLocked) {
        if (TouchReceiver* strip = m_tabs->OnTouchPress(touch, pos)) {
            // Closing is blocked while the strip moves; OnTabStopped allows it again.
            if (layout != nullptr) layout->SetElementEnabled(kClose, 0);
            return strip;
        }
    }
    if (m_stripLocked && layout != nullptr) layout->SetElementEnabled(kClose, 1);
    return CGui::OnTouchPress(touch, pos);
}

void CNewMarketGui2::OnTouchDrag(int, Point) {}

void CNewMarketGui2::OnTouchRelease(int touch, Point pos) {
    CGui::OnTouchRelease(touch, pos);
}

void CNewMarketGui2::OnTouchCancel(int touch) {
    CGui::OnTouchCancel(touch);
}

// The back key closes the shop the same way as the close button, but without its sound. Other keys
// also return true.
bool CNewMarketGui2::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) {
        RememberForNextOpening();
        if (m_callbacks.closed) m_callbacks.closed();
    }
    return true;
}

// Hides the town's effects and flying icons, which OnClose shows again, so the two methods must
// stay in step. A known guided item brings its tab to the front each time the window is shown.
void CNewMarketGui2::Show() {
    SetCoversScreen(true);
    m_session.mapEffects.SetHidden(true);
    m_session.flyingIcons.SetHidden(true);
    CGui::Show();
    if (m_guidedTemplate >= 0 && m_guidedCategory >= 0) SelectCategory(m_guidedCategory);
}

void CNewMarketGui2::OnClose() {
    CGui::OnClose();
    m_session.flyingIcons.SetHidden(false);
    m_session.mapEffects.SetHidden(false);
    RememberForNextOpening();
}

void CNewMarketGui2::OnButtonClicked(int element) {
    switch (element) {
        case kClose:
            PlaySound("sfx_ui_close_window.mpc");
            RememberForNextOpening();
            if (m_callbacks.closed) m_callbacks.closed();
            break;
        case kCoinsButton:
            // Pressing the button on the tab already open leaves the list and its scroll position
            // alone, but is still tracked.
            if (GetFilterValue() != kSubcategoryCoinPacks)
                SelectCategoryByFilter(kSubcategoryCoinPacks, kShopLocation);
            Track(kCoinsCode);
            break;
        case kRubiesButton:
            if (!IsRubiesTab()) SelectCategoryByFilter(kSubcategoryRubyPacks, kShopLocation);
            Track(kRubiesCode);
            break;
        case kFreeRubiesButton:
            // The game is saved before the free rubies offer opens.
            m_session.shopHost.SaveGame();
            Track(kFreeRubiesCode);
            m_session.shopOpeners.ShowFreeCash();
            m_session.questEvents.NotifyEvent(kFreeRubiesQuestEvent, -1, 1);
            break;
        case kLotteryButton:
        case kLotteryCoolingButton:
            if (m_session.shopOpeners.IsLotteryGiverOnMap())
                m_session.shopOpeners.OpenPond(GetFilterValue(), kLotteryButtonLocation);
            break;
        default:
            break;
    }
}

// Advances the scroll areas, bars and sparkles, then polls what can change from outside: list
// rebuilds, the store, the free rubies button and requests to open the rubies tab.
void CNewMarketGui2::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_tabs->Update(elapsedMs);
    m_items->Update(elapsedMs);
    m_firstBar->Update();
    m_secondBar->Update();
    if (m_cellSparkle != nullptr && m_guidedTemplate >= 0) m_cellSparkle->Update(elapsedMs);
    if (m_tabSparkle != nullptr && m_guidedCategory >= 0) m_tabSparkle->Update(elapsedMs);

    const CMarketTop10Category* top = CMarketTop10Category::GetInstance();
    const CMarketNewCategory* fresh = CMarketNewCategory::GetInstance();
    const int value = GetFilterValue();
    const bool refreshing = (value == kSubcategoryTop10 && top != nullptr && top->IsRebuilding()) ||
                            (value == kSubcategoryNewItems && fresh != nullptr && fresh->IsRebuilding());
    // The flag lets the overlay callback run just when a rebuild starts or ends, not on each
    // update. Leaving the tab during a rebuild also ends the wait. The list is then filtered
    // again, because the entries it showed came from before the rebuild.
    if (!m_listRefreshWait && refreshing) {
        if (m_callbacks.waiting) m_callbacks.waiting(true);
        m_listRefreshWait = true;
    } else if (m_listRefreshWait && !refreshing) {
        if (m_callbacks.waiting) m_callbacks.waiting(false);
        m_listRefreshWait = false;
        ShowCategory(m_current);
    }
    UpdateStore();

    if (GUILayout* layout = GetLayout()) {
        layout->SetButtonVisible(kFreeRubiesButton, m_session.shopOpeners.IsFreeCashButtonVisible());
    }
    if (const CMarket* market = CMarket::GetInstance()) {
        for (CMarketElement* entry : market->GetFilteredElements()) entry->UpdateIcon(elapsedMs);
    }
    // The promotion buttons ask for the rubies.
    if (m_session.townHost.IsOpenShopRequested()) {
        // The request is cleared after it has been served; left standing, it would pull the player
        // back to the rubies tab on each update.
        SelectCategoryByFilter(kSubcategoryRubyPacks, kShopLocation);
        m_session.townHost.ClearOpenShopRequest();
    }
}

// Draws from back to front: header, tabs, list frame, cells, banners, arrows and finally the
// scroll bars. While the store is busy or a list is being rebuilt the cells are left out, and the
// frame around them stays.
void CNewMarketGui2::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(GetTextOrKey("STR_UI_MENU_SHOP"), kTitle, 0.0f, 0.0f, false, kWhite);
    DrawCoinsAmount(*layout, kCoins);
    DrawCashAmount(*layout, kRubies);
    DrawExperienceBar(*layout, kLevelText, kExperienceBar, kExperienceWindow);
    DrawTabs();

    const bool rubies = IsRubiesTab();
    const CMarketTop10Category* top = CMarketTop10Category::GetInstance();
    const CMarketNewCategory* fresh = CMarketNewCategory::GetInstance();
    const int value = GetFilterValue();
    const bool waiting = (rubies && m_session.purchaseProducts.IsStoreBusy()) ||
                         (value == kSubcategoryTop10 && top != nullptr && top->IsRebuilding()) ||
                         (value == kSubcategoryNewItems && fresh != nullptr && fresh->IsRebuilding());
    if (rubies) {
        layout->RenderSpriteElement(kMoneyNote, 0.0f, 0.0f, kWhite);
        layout->DrawText(GetTextOrKey("STR_HELP_018_IAP_COSTSREALMONEY"), kRealMoneyText, 0.0f, 0.0f, false,
                         kWhite);
    } else {
        layout->RenderSpriteElement(kListFrame, 0.0f, 0.0f, kWhite);
    }
    if (!waiting) {
        DrawCells();
        if (rubies) DrawPromotionBanner();
    }
    if (m_shortage) DrawShortageBanner();
    if (m_session.shopOpeners.IsFreeCashButtonVisible())
        layout->DrawText(GetTextOrKey("STR_UI_SHOP_FREE_RUBIES"), kFreeRubiesText, 0.0f, 0.0f, false, kWhite);
    if (m_guidedRow >= 0 && m_current == m_guidedCategory) {
        const Point offset = m_items->GetItemOffset(m_guidedRow);
        const float span = m_items->GetVisibleSpan();
        // Arrows show the way to a guided row outside the list. With a visible span of 430, a row
        // whose top lies below 410 gets the down arrow, and one more than 200 above the top gets
        // the up arrow.
        if (offset.y < -200.0f) {
            layout->RenderSpriteElement(
                m_cellsPerRow == 4 && m_session.gameHost.GetScreenType() == kScreenTablet ? kListArrowUpTablet
                                                                                          : kListArrowUpPhone,
                0.0f, 0.0f, kWhite);
        } else if (offset.y > span - 20.0f) {
            layout->RenderSpriteElement(kListArrowDown, 0.0f, 0.0f, kWhite);
        }
    }
    if (m_session.shopOpeners.IsLotteryGiverOnMap())
        layout->DrawText(GetTextOrKey("STR_UI_SHOP_LOTTERY_BUTTON"), kLotteryText, 0.0f, 0.0f, false, kWhite);
    m_firstBar->Render();
    m_secondBar->Render();
}

// Tabs are drawn inside the strip's clip and the frame after it, so the frame covers the edges
// where tabs are cut. Both the layout's clip and the canvas clip have to be reset, or later
// drawing would be cut to the strip.
void CNewMarketGui2::DrawTabs() {
    GUILayout& layout = *GetLayout();
    layout.RenderSpriteElement(kTabBackground, 0.0f, 0.0f, kWhite);
    layout.SetClipToElement(kTabClip);
    for (int i = 0; i < GetCategoryCount(); ++i) DrawTab(i, m_tabs->GetItemOffset(i));
    layout.ClearClipElement();
    if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
    layout.RenderSpriteElement(kTabFrame, 0.0f, 0.0f, kWhite);
    // The guided tab out of view: an arrow toward it.
    float tab[4];
    float clip[4];
    if (m_guidedCategory < 0 || m_guidedCategory >= GetCategoryCount() ||
        !ElementRect(kFirstTab, 0.0f, m_tabs->GetItemOffset(m_guidedCategory).y, tab) ||
        !ElementRect(kTabClip, 0.0f, 0.0f, clip))
        return;
    if (tab[1] < clip[1]) {
        layout.RenderSpriteElement(kStripArrowUp, 0.0f, 0.0f, kWhite);
    } else if (tab[1] + tab[3] > clip[1] + clip[3]) {
        layout.RenderSpriteElement(m_session.gameHost.GetScreenType() == kScreenTablet ? kStripArrowDownTablet
                                                                                       : kStripArrowDownPhone,
                                   0.0f, 0.0f, kWhite);
    }
}

// Draws one tab at its scroll offset. Tabs share the same layout elements, so whatever is changed
// for one tab must be put back before the next.
void CNewMarketGui2::DrawTab(int index, Point offset) {
    GUILayout& layout = *GetLayout();
    const CMarketCategory& category = *m_categories[static_cast<std::size_t>(index)];
    float name[4];
    float slot[4];
    bool selected = false;
    if (ElementRect(kTabName, offset.x, offset.y, name) && ElementRect(kFirstTab, 0.0f, 0.0f, slot)) {
        const float cx = name[0] + name[2] / 2.0f;
        const float cy = name[1] + name[3] / 2.0f;
        // The highlight follows the strip as it moves and does not wait for m_current: a tab is
        // selected while the middle of its name lies in the third slot. With a first slot at 100
        // and a height of 80, that is from 260 to 340.
        selected = cx >= slot[0] && cx <= slot[0] + slot[2] && cy >= slot[1] + 2.0f * slot[3] &&
                   cy <= slot[1] + 3.0f * slot[3];
    }
    if (index == m_guidedCategory) {
        layout.RenderSpriteElement(kTabHighlight, offset.x, offset.y, kWhite);
        float tab[4];
        float clip[4];
        // The sparkle is drawn just when the tab is wholly inside the strip, since the layout's
        // clip does not cut it.
        if (m_tabSparkle != nullptr && ElementRect(kFirstTab, offset.x, offset.y, tab) &&
            ElementRect(kTabClip, 0.0f, 0.0f, clip) && tab[1] >= clip[1] &&
            tab[1] + tab[3] <= clip[1] + clip[3])
            m_tabSparkle->Render(tab[0] + tab[2] / 2.0f, tab[1] + tab[3] / 2.0f, tab[2] / 2.0f,
                                 tab[3] / 2.0f);
    }
    const int iconElement = selected ? kTabIconSelected : kTabIcon;
    const int frame = selected ? category.GetHighlightIconFrame() : category.GetIconFrame();
    layout.DrawText(category.GetText(), selected ? kTabNameSelected : kTabName, offset.x, offset.y, false,
                    kWhite);
    if (frame >= 0) {
        // The icon's frame and slot are written into the shared layout element for this tab, then
        // restored. Without that, the next tab or a later drawing would inherit them. A negative
        // frame means the tab has no icon.
        const int savedFrame = layout.GetWord(iconElement, layout_word::kSpriteFrame);
        const int savedSlot = layout.GetWord(iconElement, layout_word::kSpriteSlot);
        layout.SetWord(iconElement, layout_word::kSpriteFrame, frame);
        layout.SetWord(iconElement, layout_word::kSpriteSlot,
                       category.GetFilterValue() == kSubcategoryWonders ? kWondersIconSlot : kIconSlot);
        layout.RenderSpriteElement(iconElement, offset.x, offset.y, kWhite);
        layout.SetWord(iconElement, layout_word::kSpriteFrame, savedFrame);
        layout.SetWord(iconElement, layout_word::kSpriteSlot, savedSlot);
    }
    if (category.GetFilterValue() == kSubcategoryRubyPacks && m_session.purchaseProducts.IsStoreAvailable()) {
        layout.RenderSpriteElement(kPromoBadge0, offset.x, offset.y, kWhite);
        layout.RenderSpriteElement(kPromoBadge1, offset.x, offset.y, kWhite);
        const StringMgr* texts = StringMgr::GetInstance();
        // The Russian promotion text uses a smaller text element on screens that are not high
        // resolution.
        const bool small = texts != nullptr && texts->GetLanguage() == StringMgr::LANG_RU &&
                           !LayoutScreen::Current().highRes;
        layout.DrawText(GetTextOrKey("STR_UI_PROMO"), small ? kPromoTextSmall : kPromoText, offset.x,
                        offset.y, false, kWhite);
    }
}

// Draws the visible cells and records what touches and the pointer need later: the show-all
// rectangle, the guided cell and the fact that cells have been drawn.
void CNewMarketGui2::DrawCells() {
    GUILayout& layout = *GetLayout();
    const int count = GetEntryCount();
    const float pitch = static_cast<float>(layout.GetWord(kFirstRow, layout_word::kBoxWidth)) /
                        static_cast<float>(m_cellsPerRow);
    const float rowPitch = m_items->GetPitch();
    // Shortage mode: the packs too small to cover the missing amount wait
    // behind a show-all cell until it is pressed.
    if (m_shortage && !m_showAll && m_hidden == 0)
        m_hidden = CountHiddenPacks(OfferedEntries(), 0, m_missing);
    const int hidden = m_shortage && !m_showAll ? m_hidden : 0;
    // Cleared on each pass, so a show-all cell that is scrolled out of view leaves no area behind
    // that could be pressed.
    m_showAllRect[2] = m_showAllRect[3] = 0.0f;
    m_guidedCellDrawn = false;
    layout.SetClipToElement(kListClip);
    for (int row = 0; row < m_rowCount; ++row) {
        const Point offset = m_items->GetItemOffset(row);
        // Only the rows in view.
        if (offset.y < -rowPitch || offset.y > rowPitch * static_cast<float>(kVisibleRows)) continue;
        for (int column = 0; column < m_cellsPerRow; ++column) {
            const int cell = row * m_cellsPerRow + column;
            const float dx = offset.x + pitch * static_cast<float>(column);
            // The show-all cell follows the last visible pack. With 12 entries and 4 hidden, cells
            // 0 to 7 show entries 4 to 11 and cell 8 is the show-all cell; cell 9 would be entry
            // 13 and ends the row.
            if (hidden > 0 && cell == count - hidden) {
                DrawShowAll(cell, dx, offset.y);
                continue;
            }
            if (cell + hidden >= count) break;
            DrawCell(cell + hidden, dx, offset.y);
        }
    }
    layout.ClearClipElement();
    if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
    m_cellsDrawn = true;
    // The pointer is drawn after the clip is lifted, so it may reach beyond the list. Its limits
    // are the ones RenderOverlay uses for the arrows, so pointer and arrow do not appear together.
    const float span = static_cast<float>(layout.GetWord(kListClip, layout_word::kBoxHeight));
    if (m_guidedCellDrawn && m_guidedRow >= 0 && m_current == m_guidedCategory && m_guidedCell.y >= -200.0f &&
        m_guidedCell.y <= span - 20.0f)
        layout.RenderSpriteElement(kGuidePointer, m_guidedCell.x, m_guidedCell.y, kWhite);
}

// Colour boxes are drawn without an offset argument, so the element itself is moved and moved
// back. Leaving out the second move would shift the box further with each cell.
void CNewMarketGui2::RenderCellElement(int element, float dx, float dy) {
    GUILayout& layout = *GetLayout();
    if (!IsFilledBox(layout.GetType(element))) {
        layout.RenderSpriteElement(element, dx, dy, kWhite);
        return;
    }
    layout.OffsetElement(element, dx, dy);
    layout.RenderColourBox(element);
    layout.OffsetElement(element, -dx, -dy);
}

void CNewMarketGui2::DrawShowAll(int, float dx, float dy) {
    GUILayout& layout = *GetLayout();
    RenderCellElement(m_showAllHeld ? ShopCellLook::kShowAllPressed : ShopCellLook::kShowAll, dx, dy);
    layout.DrawText(GetTextOrKey("STR_UI_SHOP_SHOW_ALL"), ShopCellLook::kShowAllText, dx, dy, false, kWhite);
    // Keeps the place of the cell for the press and click handlers, which test against this
    // rectangle.
    ElementRect(kCellTouch, dx, dy, m_showAllRect);
    layout.SetElementEnabled(kShowAllButton, 1);
}

// Gathers the player, market and store state that decides how a cell looks and leaves the choice
// to ComputeShopCell. DrawCell and GetCellLook both come here, so a look that is asked for matches
// the one drawn, apart from the pressed state.
ShopCellLook CNewMarketGui2::LookOf(const CMarketElement& entry, bool pressed) const {
    ShopCellContext context;
    context.filterValue = GetFilterValue();
    context.playerLevel = m_session.purse.GetLevel();
    entry.GetAvailability(context.status, context.statusValue);
    const CMarket* market = CMarket::GetInstance();
    context.promotion = market != nullptr && market->HasDiscount();
    context.network = m_session.shopHost.IsNetworkReachable();
    context.pressed = pressed;
    context.tablet = m_session.gameHost.GetScreenType() == kScreenTablet;
    const IPurchaseProducts& store = m_session.purchaseProducts;
    context.storeAvailable = store.HasManager() && store.IsStoreAvailable();
    context.storeHasItems = store.HasStoreItems();
    context.storeIdle = !store.IsStoreBusy();
    context.hasProduct = store.FindStoreProduct(entry.GetTemplateId(), context.product);
    if (market != nullptr) {
        context.coinsReference = market->GetFirstFilteredCoinPack();
        context.rubiesReference = market->GetFirstFilteredPremiumPack();
    }
    return ComputeShopCell(entry, context);
}

// The number is an entry index, as for GetCellEntry, without the shift for hidden packs. One out
// of range gives a default look.
ShopCellLook CNewMarketGui2::GetCellLook(int cell) const {
    const CMarketElement* entry = GetCellEntry(cell);
    return entry != nullptr ? LookOf(*entry, false) : ShopCellLook{};
}

// The index must be below GetEntryCount, since the entry is used without a check; DrawCells stops
// before that limit. It includes the hidden packs, as m_pressedCell does, so the two can be
// compared directly.
void CNewMarketGui2::DrawCell(int index, float dx, float dy) {
    GUILayout& layout = *GetLayout();
    CMarketElement& entry = *GetCellEntry(index);
    const ShopCellLook look = LookOf(entry, index == m_pressedCell);
    RenderCellElement(look.background, dx, dy);
    for (const int element : look.underIcon) RenderCellElement(element, dx, dy);
    float icon[4];
    if (ElementRect(ShopCellLook::kIconRect, dx, dy + look.iconDy, icon))
        entry.Draw(icon[0], icon[1], icon[0] + icon[2], icon[1] + icon[3], false, look.iconTint);
    for (const int element : look.sprites) RenderCellElement(element, dx, dy);
    for (const CellText& text : look.texts) {
        if (!text.text.empty()) layout.DrawText(text.text, text.element, dx + text.dx, dy, true, text.colour);
    }
    if (entry.GetTemplateId() != m_guidedTemplate) return;
    // The tutorial's item: its sparkle circles the icon; the pointer follows.
    m_guidedCell = {dx, dy};
    m_guidedCellDrawn = true;
    float clip[4];
    if (m_cellSparkle == nullptr || !ElementRect(ShopCellLook::kIconRect, dx, dy, icon) ||
        !ElementRect(kListClip, 0.0f, 0.0f, clip))
        return;
    // The sparkle is drawn by the renderer itself: it is cut to the list there.
    kesto::video::Driver* driver = kesto::System::GetDriver();
    // The rectangle holds x, y, width and height, while the scissor takes two corners. It is
    // switched off right after the sparkle, or the rest of the screen would be cut too.
    if (driver != nullptr)
        driver->SetScissor(kesto::core::Rectf(clip[0], clip[1], clip[0] + clip[2], clip[1] + clip[3]));
    m_cellSparkle->Render(icon[0] + icon[2] / 2.0f, icon[1] + icon[3] / 2.0f, icon[2] / 2.0f, icon[3] / 2.0f);
    if (driver != nullptr) driver->DisableScissor();
}

// One missing coin or ruby has a text of its own without a number; other amounts are formatted
// into the placeholder.
void CNewMarketGui2::DrawShortageBanner() {
    GUILayout& layout = *GetLayout();
    const bool coins = m_shortageCurrency != CMarketPricing::kRubies;
    std::string text;
    if (m_missing == 1) {
        text = GetTextOrKey(coins ? "STR_UI_SHOP_COINS_SHORTAGE_1" : "STR_UI_SHOP_CASH_SHORTAGE_1");
    } else {
        text =
            FillPlaceholders(GetTextOrKey(coins ? "STR_UI_SHOP_COINS_SHORTAGE" : "STR_UI_SHOP_CASH_SHORTAGE"),
                             {FormatNumber(m_missing)});
    }
    layout.RenderSpriteElement(kShortageBanner, 0.0f, 0.0f, kWhite);
    layout.DrawText(text, kShortageText, 0.0f, 0.0f, true, kWhite);
}

// A promotion is shown while the store is ready and time is left on it; an empty time or one run
// down to zero hides it. The output strings are for use just when the result is true.
bool CNewMarketGui2::ShowsPromotion(const IPurchaseProducts& store, std::string& name,
                                    std::string& remaining) {
    return store.HasManager() && store.IsStoreAvailable() && store.HasStoreItems() &&
           store.GetPromotion(name, remaining) && !remaining.empty() && remaining != "00:00:00";
}

void CNewMarketGui2::DrawPromotionBanner() {
    std::string name;
    std::string remaining;
    if (!ShowsPromotion(m_session.purchaseProducts, name, remaining)) return;
    GUILayout& layout = *GetLayout();
    layout.RenderSpriteElement(kPromoBanner, 0.0f, 0.0f, kWhite);
    layout.DrawText(name, kPromoName, 0.0f, 0.0f, true, kWhite);
    layout.DrawText(remaining, kPromoTime, 0.0f, 0.0f, true, kWhite);
}

std::unique_ptr<IShopWindow> MarketWindowFactory::MakeShopWindow(
    Session& session, const std::vector<const CMarketCategory*>& categories, ShopWindowCallbacks callbacks,
    const ShopWindowArgs& args) {
    return std::make_unique<CNewMarketGui2>(session, categories, std::move(callbacks), args);
}

int MarketWindowFactory::GetGuidedItemId() const {
    return CNewMarketGui2::GetGuidedItemId(m_player, m_quests);
}

}  // namespace game
