#include "game/states/NewMarketGui2.h"

#include <algorithm>
#include <string>
#include <utility>

#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/gen/CFashionHouseTemplateEntity.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/FlyingIcons.h"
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
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/NativePopupMgr.h"
#include "game/gui/PlayerInfoGui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/ScrollBar.h"
#include "game/gui/TutorialParticle.h"
#include "game/input/SoundMgr.h"
#include "game/market/Market.h"
#include "game/market/MarketCategory.h"
#include "game/market/MarketElement.h"
#include "game/market/ShopLockPopupGui.h"
#include "game/market/ShopWindow.h"
#include "game/onlinecore/PurchaseProducts.h"
#include "game/player/MarketCategories.h"
#include "game/prices/MarketPricing.h"
#include "game/states/GameEventManager.h"
#include "game/states/PurchaseRecords.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

using Point = kesto::core::TVector2D<float>;
constexpr int kVisibleRows = 2;
constexpr int kTabSlots = 3;
constexpr int kTabLead = 2;
constexpr float kTabDragUnit = 100.0f;
constexpr float kRowDragUnit = 215.0f;
constexpr float kSecondBarLength = 100.0f;
constexpr int kLotteryTicket = 51000;
// Money kinds of a money item.
constexpr int kMoneyKindResource = 3;

void PlaySound(const char* name) {
    if (SoundMgr* sound = SoundMgr::GetInstance())
        sound->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup());
}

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

bool Inside(const float r[4], Point p) {
    return p.x >= r[0] && p.x <= r[0] + r[2] && p.y >= r[1] && p.y <= r[1] + r[3];
}

}  // namespace

CNewMarketGui2::CNewMarketGui2(Session& session, const std::vector<const CMarketCategory*>& categories,
                               ShopWindowCallbacks callbacks, const ShopWindowArgs& args)
    : CGui(args.layout, true, true, true, kOrder),
      m_session(session),
      m_callbacks(std::move(callbacks)),
      m_cellsPerRow(args.layout == ShopWindowLayouts::kPhone ? 3 : 4),
      m_stripLocked(args.flag != 0),
      m_trackingLocation(args.origin) {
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

    m_initial = 0;
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        if (m_categories[i]->GetFilterValue() == args.category) m_initial = static_cast<int>(i);
    }
    if (args.guidedItem > 0 && market != nullptr) {
        if (const CMarketElement* entry = market->FindElementByTemplateId(args.guidedItem)) {
            const CMarketPriceEntity* price = entry->GetPriceEntity();
            for (std::size_t i = 0; price != nullptr && i < m_categories.size(); ++i) {
                if (m_categories[i]->GetFilterValue() == price->GetSubcategory())
                    m_initial = static_cast<int>(i);
            }
        }
    }
    m_current = m_initial;
    const int initialValue = GetFilterValue();
    if (initialValue != kSubcategoryCoinPacks && initialValue != kSubcategoryRubyPacks) {
        const int guided = GetGuidedItemId(session.playerQueries, session.questEvents);
        if (guided >= 0) GuideToItem(guided);
    }
    const bool coins = initialValue == kSubcategoryCoinPacks;
    m_missing = args.requiredAmount - session.purse.GetMoney(coins ? 0 : 1);
    m_shortageCurrency = coins ? 0 : 1;
    m_shortage = m_missing > 0;
    m_openedShort = m_shortage;

    GUILayout* layout = GetLayout();
    if (layout != nullptr) {
        layout->SetElementShown(kShown0, true);
        layout->SetElementShown(kShown1, true);
        for (int zone : {kLotteryButton, kLotteryCoolingButton}) layout->SetButtonVisible(zone, false);
        if (session.shopOpeners.IsLotteryGiverOnMap()) {
            layout->SetButtonVisible(
                session.shopOpeners.IsLotteryCoolingDown() ? kLotteryCoolingButton : kLotteryButton, true);
        }
        layout->SetButtonVisible(kFreeRubiesButton, false);
        layout->SetButtonVisible(kShowAllButton, false);
    }

    const int count = static_cast<int>(m_categories.size());
    m_tabs = std::make_unique<GUIScrollArea>(layout, 1.0f, kTabDragUnit);
    m_tabs->Setup(true, 1, count, args.layout, kTabClip, kFirstTab, kSecondTab, false);
    m_tabs->SetScrollRange(kTabLead, kTabSlots);
    m_tabs->ScrollToItem(kTabLead - m_initial);
    m_tabs->SetOnItemClicked([this](int item, Point) { m_tabs->GlideToItem(kTabLead - item); });
    m_tabs->SetOnScrollStopped([this](int position) { OnTabStopped(position); });

    m_items = std::make_unique<GUIScrollArea>(layout, 1.0f, kRowDragUnit);
    const float barLength =
        layout != nullptr && layout->IsElement(kBarLength)
            ? static_cast<float>(layout->GetWord(kBarLength, layout_word::kBoxHeight)) * layout->GetScale()
            : 0.0f;
    m_firstBar = std::make_unique<CWScrollBar>(false, args.layout, kBar0Start, kBar0Middle, kBar0End,
                                               kBarLength, barLength, true);
    m_secondBar = std::make_unique<CWScrollBar>(false, args.layout, kBar1Start, kBar1Middle, kBar1End,
                                                kBarLength, kSecondBarLength, true);
    if (IsRubiesTab()) EnterOnlineStore();
    ShowCategory(m_current);
    FindGuidedRow();

    if (GameEventManager* bus = GameEventManager::GetInstance()) {
        bus->RegisterEventCallback(
            kStoreProductsChangedEvent, this,
            [this](common::EventDispatcher::EventPtr) {
                if (IsRubiesTab()) ShowCategory(m_current);
            },
            false);
    }
}

CNewMarketGui2::~CNewMarketGui2() {
    if (GameEventManager* bus = GameEventManager::GetInstance()) bus->UnregisterListener(this);
    if (GUIStack::HasInstance()) {
        GUIStack* stack = GUIStack::GetInstance();
        stack->UnregisterTouches(this);
        for (CGui* window : {static_cast<CGui*>(m_lockPopup.get()), static_cast<CGui*>(m_wonder.get()),
                             static_cast<CGui*>(m_fashionHouse.get())}) {
            if (window != nullptr && stack->Contains(window)) stack->RemoveGui(window);
        }
    }
}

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

void CNewMarketGui2::SelectCategoryByFilter(int filterValue, int trackingLocation) {
    if (filterValue == kSubcategoryRubyPacks) EnterOnlineStore();
    m_trackingLocation = trackingLocation;
    int index = 0;
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        if (m_categories[i]->GetFilterValue() == filterValue) index = static_cast<int>(i);
    }
    SelectCategory(index);
}

void CNewMarketGui2::SelectCategory(int index) {
    m_current = index;
    m_tabs->ScrollToItem(kTabLead - index);
    ShowCategory(index);
    FindGuidedRow();
}

void CNewMarketGui2::ShowCategory(int index) {
    const CMarketCategory* category = GetCategory(index);
    CMarket* market = CMarket::GetInstance();
    if (category == nullptr || market == nullptr) return;
    const int value = category->GetFilterValue();
    const bool rubies = value == kSubcategoryRubyPacks;
    const bool network = m_session.shopHost.IsNetworkReachable();
    MarketPredicate predicate = category->GetPredicate();
    if (rubies && m_rubiesPredicate != nullptr) predicate = m_rubiesPredicate;
    if (rubies && !network) predicate = &IsSubcategoryEntry;
    market->SetFilter(predicate, category->GetFilterValue());
    market->SortFiltered(SortModeOf(value));
    m_hidden = 0;
    m_showAll = false;
    const int cells = GetEntryCount();
    m_rowCount = (cells + m_cellsPerRow - 1) / m_cellsPerRow;
    m_items->Setup(true, 0, m_rowCount, GetLayoutIndex(), kListClip, kFirstRow, kSecondRow, false);
    m_items->SetScrollRange(0, kVisibleRows);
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
    m_items->ScrollToItem(GetLastShopRow());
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

    if (value == kSubcategoryTop10 && !network) {
        const CMarketTop10Category* top = CMarketTop10Category::GetInstance();
        if (top == nullptr || !top->IsFromStore()) ShowNoInternet();
    }
    if (rubies && !network) ShowNoInternet();
}

void CNewMarketGui2::UpdateScrollBars() {
    const float range = m_items->GetMaxOffset();
    m_secondBar->SetPosition(range != 0.0f ? std::clamp(-m_items->GetOffset() / range, 0.0f, 1.0f) : 0.0f);
}

void CNewMarketGui2::OnTabStopped(int position) {
    if (CMarket* market = CMarket::GetInstance()) market->RemoveConditionalEntries();
    SetLastShopRow(0);
    m_current = std::clamp(kTabLead - position, 0, std::max(0, GetCategoryCount() - 1));
    if (GUILayout* layout = GetLayout()) layout->SetElementEnabled(kClose, 1);
    if (const int code = TabCode(GetFilterValue()); code != 0) Track(code);
    if (IsRubiesTab()) EnterOnlineStore();
    m_shortage = false;
    m_cellsDrawn = false;
    m_hidden = 0;
    m_showAll = false;
    ShowCategory(m_current);
    FindGuidedRow();
}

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

void CNewMarketGui2::UpdateStore() {
    const IPurchaseProducts& store = m_session.purchaseProducts;
    if (m_purchaseRunning) {
        if (!store.HasManager() || !store.IsPurchaseInProgress()) {
            if (m_callbacks.waiting) m_callbacks.waiting(false);
            m_purchaseRunning = false;
            if (store.HasManager() && !m_session.shopHost.IsNetworkReachable()) ShowNoInternet();
        }
        return;
    }
    if (!IsRubiesTab() || !store.HasManager()) return;
    if (store.IsStoreBusy()) {
        if (m_storeWaitShown) return;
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
    if (m_storeListRequested || !store.HasStoreItems()) return;
    m_storeListRequested = true;
    m_rubiesPredicate = &IsSubcategoryEntry;
    ShowCategory(m_current);
    m_session.popupServices.SendTrackingEvent(kStoreShownEvent,
                                              {kStoreShownCode, SecondsInStore(), GetTrackingLevelValue()});
}

std::int64_t CNewMarketGui2::SecondsInStore() const {
    const std::int64_t now = kesto::SystemImpl::CurrentTimeMillis();
    std::int64_t away = 0;
    LaunchTimes times;
    if (m_session.townHost.GetLaunchTimes(times)) {
        const auto paused = static_cast<std::int64_t>(times.lastPauseMs);
        const auto resumed = static_cast<std::int64_t>(times.lastResumeMs);
        if (m_storeEntered < paused && resumed >= paused && resumed <= now) away = resumed - paused;
    }
    return std::max<std::int64_t>(1, (now - m_storeEntered - away) / 1000);
}

void CNewMarketGui2::FindGuidedRow() {
    if (m_guidedTemplate < 0 || m_current != m_guidedCategory || m_guidedRowFound) return;
    const CMarket* market = CMarket::GetInstance();
    if (market == nullptr) return;
    const std::vector<CMarketElement*>& entries = market->GetFilteredElements();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->GetTemplateId() != m_guidedTemplate) continue;
        m_guidedRow = static_cast<int>(i) / m_cellsPerRow;
        m_guidedRowFound = true;
        m_items->ScrollToItem(-m_guidedRow);
        return;
    }
}

namespace {

// Resource packs are not offered (nothing could be bought with them).
bool IsOffered(const CMarketElement& entry) {
    const CTemplateEntity* t = entry.GetTemplate();
    const auto* item = t != nullptr && t->IsMoneyItem() ? dynamic_cast<const CMoneyItemEntity*>(t) : nullptr;
    return item == nullptr || item->GetMoneyType() != kMoneyKindResource;
}

}  // namespace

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

std::vector<CMarketElement*> CNewMarketGui2::OfferedEntries() const {
    std::vector<CMarketElement*> out;
    if (const CMarket* market = CMarket::GetInstance()) {
        for (CMarketElement* entry : market->GetFilteredElements()) {
            if (IsOffered(*entry)) out.push_back(entry);
        }
    }
    return out;
}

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
            if (m_shortage && !m_showAll) index += m_hidden;
            return index < GetEntryCount() ? index : -1;
        }
    }
    return -1;
}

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

Point CNewMarketGui2::GetTabCentre(int slot) const {
    const GUILayout* layout = GetLayout();
    float r[4] = {};
    if (layout == nullptr || !ElementRect(kFirstTab, 0.0f, 0.0f, r)) return {0.0f, 0.0f};
    return {r[0] + r[2] / 2.0f, r[1] + r[3] * (static_cast<float>(slot) + 0.5f)};
}

void CNewMarketGui2::OnItemClicked(Point pos) {
    if (m_hidden > 0 && !m_showAll && Inside(m_showAllRect, pos)) {
        m_showAll = true;
        m_hidden = 0;
    }
    const int index = m_pressedCell;
    CMarketElement* entry = index >= 0 ? GetCellEntry(CellAt(pos)) : nullptr;
    m_pressedCell = -1;
    if (entry == nullptr || entry != GetCellEntry(index)) return;
    CMarketPriceEntity* price = entry->GetPriceEntity();
    if (price == nullptr) return;
    if (m_session.playerQueries.GetTutorialStep() == 1 &&
        entry->GetTemplateId() != GetGuidedItemId(m_session.playerQueries, m_session.questEvents))
        return;
    int status = CMarketElement::kAvailable;
    int value = 0;
    entry->GetAvailability(status, value);
    const bool locked = status != CMarketElement::kAvailable;
    if (locked && entry->GetTemplateId() == kLotteryTicket &&
        m_session.purse.GetLevel() >= CMarketPricing::GetRequiredLevel(*price) &&
        m_session.shopOpeners.IsLotteryGiverOnMap())
        m_session.shopOpeners.OpenPond(GetFilterValue(), kLockedTicketLocation);
    if (locked) {
        if (status == CMarketElement::kLevelTooLow) ShowLockNotice(CShopLockPopupGui::kLevelMode);
        if (status == CMarketElement::kPopulationTooLow) ShowLockNotice(CShopLockPopupGui::kPopulationMode);
        return;
    }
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

template <class T>
void CNewMarketGui2::OpenOwnWindow(std::unique_ptr<T>& held, std::unique_ptr<T> window) {
    GUIStack* stack = GUIStack::GetInstance();
    if (held != nullptr && stack->Contains(held.get())) stack->RemoveGui(held.get());
    held = std::move(window);
    held->SetOwnership(WindowOwnership::kOwner);
    stack->AddGui(held.get());
}

void CNewMarketGui2::ShowNoInternet() const {
    const std::string ok = GetTextOrKey("STR_BUT_OK");
    AddNativePopup(GetTextOrKey("STR_ERROR_NO_INTERNET"), nullptr, ok, false, {}, {});
}

void CNewMarketGui2::Track(int code) const {
    m_session.popupServices.SendTrackingEvent(kButtonEvent, {code, GetTrackingLevelValue()});
}

void CNewMarketGui2::RememberForNextOpening() const {
    SetLastShopCategory(GetFilterValue());
    SetLastShopRow(m_items->GetCurrentItem());
}

TouchReceiver* CNewMarketGui2::OnTouchPress(int touch, Point pos) {
    float first[4];
    if (!m_cellsDrawn && ElementRect(kCellTouch, 0.0f, 0.0f, first) && Inside(first, pos)) return this;
    if (m_rowCount > 0) {
        if (TouchReceiver* list = m_items->OnTouchPress(touch, pos)) {
            if (CellAt(pos) >= 0) PlaySound(kClickSound);
            return list;
        }
    }
    GUILayout* layout = GetLayout();
    if (m_session.playerQueries.GetTutorialStep() != 1 && !m_stripLocked) {
        if (TouchReceiver* strip = m_tabs->OnTouchPress(touch, pos)) {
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

bool CNewMarketGui2::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) {
        RememberForNextOpening();
        if (m_callbacks.closed) m_callbacks.closed();
    }
    return true;
}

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
            if (GetFilterValue() != kSubcategoryCoinPacks)
                SelectCategoryByFilter(kSubcategoryCoinPacks, kShopLocation);
            Track(kCoinsCode);
            break;
        case kRubiesButton:
            if (!IsRubiesTab()) SelectCategoryByFilter(kSubcategoryRubyPacks, kShopLocation);
            Track(kRubiesCode);
            break;
        case kFreeRubiesButton:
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
        SelectCategoryByFilter(kSubcategoryRubyPacks, kShopLocation);
        m_session.townHost.ClearOpenShopRequest();
    }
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
