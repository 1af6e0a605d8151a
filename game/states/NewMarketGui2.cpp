#include "game/states/NewMarketGui2.h"

#include <algorithm>
#include <string>
#include <utility>

#include "datarecords/entities/gen/CFashionHouseTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShopHost.h"
#include "game/contracts/ShopOpeners.h"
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
#include "game/online/PurchaseProducts.h"
#include "game/player/MarketCategories.h"
#include "game/states/GameEventManager.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

using Point = kesto::core::TVector2D<float>;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kVisibleRows = 2;
constexpr int kTabSlots = 3;
constexpr int kTabLead = 2;
constexpr float kTabDragUnit = 100.0f;
constexpr float kRowDragUnit = 215.0f;
constexpr float kSecondBarLength = 100.0f;
constexpr int kWondersIconSlot = 30;
constexpr int kIconSlot = 1;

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

std::string EntryName(const CMarketElement& entry) {
    const CTemplateEntity* t = entry.GetTemplate();
    if (t == nullptr) return std::string();
    if (!t->GetTextId().empty()) return GetTextOrKey(t->GetTextId().c_str());
    return t->GetName();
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
    CMarket* market = CMarket::GetInstance();
    // Tabs with nothing on sale are left out; the rubies tab waits for the store.
    for (const CMarketCategory* category : categories) {
        if (category == nullptr) continue;
        const bool rubies = category->GetFilterValue() == kSubcategoryRubyPacks;
        if (rubies || (market != nullptr &&
                       market->GetNumberOfElements(category->GetPredicate(), category->GetFilterValue()) > 0))
            m_categories.push_back(category);
    }
    if (market != nullptr) market->SortAll(CMarket::kSortUnlocked);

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
        const int guided = GetGuidedItemId(session.playerQueries);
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

int CNewMarketGui2::GetGuidedItemId(const IPlayerQueries& player) {
    if (!player.HasPlayer()) return -1;
    const int step = player.GetTutorialStep();
    return step >= 1 && step <= 3 ? kGuidedTutorialItem : -1;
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
    const int cells = static_cast<int>(market->GetFilteredCount());
    m_rowCount = (cells + m_cellsPerRow - 1) / m_cellsPerRow;
    m_items->Setup(true, 0, m_rowCount, GetLayoutIndex(), kListClip, kFirstRow, kSecondRow, false);
    m_items->SetScrollRange(0, kVisibleRows);
    m_items->SetOnItemPressed([this](int, Point pos) { m_pressedCell = CellAt(pos); });
    m_items->SetOnRelease([this](int, Point) { m_pressedCell = -1; });
    m_items->SetOnScrollStart([this] { m_pressedCell = -1; });
    m_items->SetOnItemClicked([this](int, Point pos) { ClickCell(CellAt(pos)); });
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
    SetLastShopRow(0);
    m_current = std::clamp(kTabLead - position, 0, std::max(0, GetCategoryCount() - 1));
    if (GUILayout* layout = GetLayout()) layout->SetElementEnabled(kClose, 1);
    if (const int code = TabCode(GetFilterValue()); code != 0) Track(code);
    if (IsRubiesTab()) EnterOnlineStore();
    m_shortage = false;
    m_cellsDrawn = false;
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
    const std::int64_t now = kesto::SystemImpl::CurrentTimeMillis();
    const std::int64_t seconds = std::max<std::int64_t>(1, (now - m_storeEntered) / 1000);
    m_session.popupServices.SendTrackingEvent(kStoreShownEvent,
                                              {kStoreShownCode, seconds, GetTrackingLevelValue()});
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

CMarketElement* CNewMarketGui2::GetCellEntry(int cell) const {
    const CMarket* market = CMarket::GetInstance();
    return market != nullptr && cell >= 0 ? market->GetFilteredElement(static_cast<unsigned>(cell)) : nullptr;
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
            const int cell = row * m_cellsPerRow + column;
            if (GetCellEntry(cell) != nullptr &&
                ElementRect(kCellTouch, offset.x + pitch * static_cast<float>(column), offset.y, r) &&
                Inside(r, pos))
                return cell;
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

void CNewMarketGui2::ClickCell(int cell) {
    CMarketElement* entry = GetCellEntry(cell);
    if (entry == nullptr) return;
    CMarketPriceEntity* price = entry->GetPriceEntity();
    if (price == nullptr) return;
    int status = CMarketElement::kAvailable;
    int value = 0;
    entry->GetAvailability(status, value);
    if (status == CMarketElement::kPopulationTooLow) {
        ShowLockNotice(CShopLockPopupGui::kPopulationMode);
        return;
    }
    if (status == CMarketElement::kLevelTooLow) {
        ShowLockNotice(CShopLockPopupGui::kLevelMode);
        return;
    }
    if (status != CMarketElement::kAvailable) return;
    if (price->GetSubcategory() == kSubcategoryWonders) {
        OpenOwnWindow(m_wonder, std::make_unique<CWonderRequirementsGui>(*this, *entry));
        return;
    }
    if (entry->GetTemplate()->GetType() == CFashionHouseTemplateEntity::kTag) {
        OpenOwnWindow(m_fashionHouse, std::make_unique<CFashionHouseShopGui>(this, *entry));
        return;
    }
    BuyEntry(*entry, *price);
}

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
    if (record != nullptr) BuyEntry(entry, *record);
}

void CNewMarketGui2::OnNotEnoughMoney(int amount, int moneyKind, CMarketElement&, const CMarketPriceEntity&) {
    CPopupGui::ShowNoMoneyPopup(m_session, moneyKind, {}, {}, false, amount, false);
}

void CNewMarketGui2::OnShopButton(int element) {
    OnButtonClicked(element);
}

void CNewMarketGui2::BuyEntry(CMarketElement& entry, CMarketPriceEntity& price) {
    if (m_session.purse.GetMoney(price.GetCurrency()) < price.GetPrice()) {
        OnMissingMoney(price.GetCurrency(), price.GetPrice(), entry, price);
        return;
    }
    RememberForNextOpening();
    if (m_callbacks.itemChosen)
        m_callbacks.itemChosen(static_cast<std::uint32_t>(entry.GetTemplateId()), GetFilterValue(), &price);
}

void CNewMarketGui2::OnMissingMoney(int moneyType, int amount, CMarketElement&, CMarketPriceEntity&) {
    CPopupGui::ShowNoMoneyPopup(m_session, moneyType, {}, {}, false, amount, false);
}

void CNewMarketGui2::BuyAndPlace(int templateId) {
    CMarket* market = CMarket::GetInstance();
    CMarketElement* entry = market != nullptr ? market->FindElementByTemplateId(templateId) : nullptr;
    CMarketPriceEntity* price = entry != nullptr ? entry->GetPriceEntity() : nullptr;
    if (price != nullptr) BuyEntry(*entry, *price);
}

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
    m_session.flyingIcons.SetHidden(true);
    CGui::Show();
    if (m_guidedTemplate >= 0 && m_guidedCategory >= 0) SelectCategory(m_guidedCategory);
}

void CNewMarketGui2::OnClose() {
    CGui::OnClose();
    m_session.flyingIcons.SetHidden(false);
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
            if (m_session.shopOpeners.IsLotteryGiverOnMap()) m_session.shopOpeners.OpenPond(GetFilterValue());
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
}

void CNewMarketGui2::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(GetTextOrKey("STR_UI_MENU_SHOP"), kTitle, 0.0f, 0.0f, false, kWhite);
    DrawCoinsAmount(*layout, kCoins);
    DrawCashAmount(*layout, kRubies);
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
    if (!waiting) DrawCells();
    if (m_session.shopOpeners.IsFreeCashButtonVisible())
        layout->DrawText(GetTextOrKey("STR_UI_SHOP_FREE_RUBIES"), kFreeRubiesText, 0.0f, 0.0f, false, kWhite);
    if (m_guidedRow >= 0 && m_current == m_guidedCategory) {
        const Point offset = m_items->GetItemOffset(m_guidedRow);
        const float span = m_items->GetVisibleSpan();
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

void CNewMarketGui2::DrawTabs() {
    GUILayout& layout = *GetLayout();
    layout.RenderSpriteElement(kTabBackground, 0.0f, 0.0f, kWhite);
    layout.SetClipToElement(kTabClip);
    for (int i = 0; i < GetCategoryCount(); ++i) DrawTab(i, m_tabs->GetItemOffset(i));
    layout.ClearClipElement();
    if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
    layout.RenderSpriteElement(kTabFrame, 0.0f, 0.0f, kWhite);
}

void CNewMarketGui2::DrawTab(int index, Point offset) {
    GUILayout& layout = *GetLayout();
    const CMarketCategory& category = *m_categories[static_cast<std::size_t>(index)];
    float name[4];
    float slot[4];
    bool selected = false;
    if (ElementRect(kTabName, offset.x, offset.y, name) && ElementRect(kFirstTab, 0.0f, 0.0f, slot)) {
        const float cx = name[0] + name[2] / 2.0f;
        const float cy = name[1] + name[3] / 2.0f;
        selected = cx >= slot[0] && cx <= slot[0] + slot[2] && cy >= slot[1] + 2.0f * slot[3] &&
                   cy <= slot[1] + 3.0f * slot[3];
    }
    if (index == m_guidedCategory) layout.RenderSpriteElement(kTabHighlight, offset.x, offset.y, kWhite);
    const int iconElement = selected ? kTabIconSelected : kTabIcon;
    const int frame = selected ? category.GetHighlightIconFrame() : category.GetIconFrame();
    layout.DrawText(category.GetText(), selected ? kTabNameSelected : kTabName, offset.x, offset.y, false,
                    kWhite);
    if (frame >= 0) {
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
        const bool small = texts != nullptr && texts->GetLanguage() == StringMgr::LANG_RU &&
                           !LayoutScreen::Current().highRes;
        layout.DrawText(GetTextOrKey("STR_UI_PROMO"), small ? kPromoTextSmall : kPromoText, offset.x,
                        offset.y, false, kWhite);
    }
}

void CNewMarketGui2::DrawCells() {
    GUILayout& layout = *GetLayout();
    const CMarket* market = CMarket::GetInstance();
    if (market == nullptr) return;
    const float pitch = static_cast<float>(layout.GetWord(kFirstRow, layout_word::kBoxWidth)) /
                        static_cast<float>(m_cellsPerRow);
    const float rowPitch = m_items->GetPitch();
    layout.SetClipToElement(kListClip);
    for (int row = 0; row < m_rowCount; ++row) {
        const Point offset = m_items->GetItemOffset(row);
        // Only the rows in view.
        if (offset.y < -rowPitch || offset.y > rowPitch * static_cast<float>(kVisibleRows)) continue;
        for (int column = 0; column < m_cellsPerRow; ++column) {
            const int cell = row * m_cellsPerRow + column;
            if (GetCellEntry(cell) == nullptr) break;
            DrawCell(cell, offset.x + pitch * static_cast<float>(column), offset.y);
        }
    }
    layout.ClearClipElement();
    if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
    m_cellsDrawn = true;
}

void CNewMarketGui2::DrawCell(int cell, float dx, float dy) {
    GUILayout& layout = *GetLayout();
    CMarketElement& entry = *GetCellEntry(cell);
    const int box = entry.IsLocked() ? kLockedBox : kCellBox;
    layout.OffsetElement(box, dx, dy);
    layout.RenderColourBox(box);
    layout.OffsetElement(box, -dx, -dy);
    float icon[4];
    if (ElementRect(kCellIcon, dx, dy, icon))
        entry.Draw(icon[0], icon[1], icon[0] + icon[2], icon[1] + icon[3], false, kWhite);
    layout.DrawText(EntryName(entry), kCellName, dx, dy, true, kWhite);
    if (const CMarketPriceEntity* price = entry.GetPriceEntity()) {
        // Coins and rubies have their mark; a real-money price none.
        const int currency = price->GetCurrency();
        if (currency == 0 || currency == 1) {
            const int mark = currency == 1 ? kRubyMark : kCoinMark;
            layout.OffsetElement(mark, dx, dy);
            layout.RenderColourBox(mark);
            layout.OffsetElement(mark, -dx, -dy);
        }
        layout.DrawText(FormatNumber(price->GetPrice()), kCellPrice, dx, dy, true, kWhite);
    }
}

std::unique_ptr<IShopWindow> MarketWindowFactory::MakeShopWindow(
    Session& session, const std::vector<const CMarketCategory*>& categories, ShopWindowCallbacks callbacks,
    const ShopWindowArgs& args) {
    return std::make_unique<CNewMarketGui2>(session, categories, std::move(callbacks), args);
}

int MarketWindowFactory::GetGuidedItemId() const {
    return CNewMarketGui2::GetGuidedItemId(m_player);
}

}  // namespace game
