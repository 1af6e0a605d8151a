/*
 * Builds and runs a six-tab window over the player's avatars, collections, items, spells, trophies
 * and gifts. The constructor makes the scroll lists and then the cells, which get their list as
 * touch receiver, and SetTab picks the list and cells that are shown. Update, RenderOverlay and
 * OnTouchPress then work on m_currentList and on m_shownCells, a set of borrowed pointers into the
 * cell vectors. Cells report back through callbacks when a count reaches zero, a unit arrives or
 * money is short. A removed cell is therefore taken out of its vector and m_shownCells at once but
 * freed only at the next Update. The last tab and list position are kept in statics, so the next
 * window opens where this one closed.
 */
#include "game/states/InventoryGui.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <utility>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CAchievementEntity.h"
#include "datarecords/entities/gen/CGiftDataEntity.h"
#include "datarecords/entities/gen/CInventoryItemEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/AdBanner.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/AchievementElement.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/PlayerInfoGui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/ScrollBar.h"
#include "game/gui/TutorialParticle.h"
#include "game/player/Player.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GameEventManager.h"
#include "game/states/GameStateMachine.h"
#include "game/states/SocialEvents.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr const char* kTitleKey = "STR_UI_MY_STUFF";
// Indexed by tab number, like kReferences below, so the order has to match the tab constants.
constexpr std::array<const char*, CInventoryGui::kTabs> kTabNameKeys = {
    "STR_UI_MENU_AVATARS",     "STR_UI_COLLECTIONS",      "STR_UI_INVENTORY",
    "STR_UI_INVENTORY_SPELLS", "STR_UI_INVENTORY_TROPHY", "STR_UI_MENU_GIFTS"};
// The reference pairs of the lists, by tab.
constexpr std::array<std::pair<int, int>, CInventoryGui::kTabs> kReferences = {
    {{98, 99}, {13, 14}, {13, 14}, {98, 99}, {145, 146}, {166, 167}}};
// Hidden from the layout's own drawing: the window and its cells draw them.
constexpr std::pair<int, int> kHidden[] = {{6, 6},     {19, 21},   {64, 70},   {82, 95},  {97, 97},
                                           {100, 120}, {131, 136}, {149, 164}, {174, 174}};
// Achievement kinds left out under child protection.
constexpr int kLimitedAchievements[] = {993, 995, 996};

std::string Text(const char* key) {
    return GetTextOrKey(key);
}

// Division rounded up, for counting rows and pages: 10 cells in rows of 3 give (10 + 2) / 3 = 4,
// and 0 cells give 0. It needs a non-negative a and a positive b.
int CeilDiv(int a, int b) {
    return (a + b - 1) / b;
}

// Expects left, top, right, bottom with the edges included. GetElementRect fills x, y, width,
// height instead, so its result has to be converted first, as UpdateContentRect does.
bool Inside(const float r[4], kesto::core::TVector2D<float> pos) {
    return pos.x >= r[0] && pos.x <= r[2] && pos.y >= r[1] && pos.y <= r[3];
}

// Clipping off: the layout's and the canvas's.
void ClearClip(GUILayout& layout) {
    layout.ClearClipElement();
    if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
}

// Appends borrowed pointers in vector order, so a cell's place in the result is also its place in
// the grid. The vectors keep ownership, and the pointers last only as long as the cells.
void Append(std::vector<CGuiElement*>& out, const auto& cells) {
    for (const auto& cell : cells) out.push_back(cell.get());
}

// A collection row until the collections' own: the collection's name.
class PlainCollectionRow : public CGuiElement {
public:
    static constexpr int kName = 30;

    PlainCollectionRow(GUILayout& layout, int id, std::string name)
        : CGuiElement(nullptr), m_layout(layout), m_id(id), m_name(std::move(name)) {}
    void Render(float x, float y, int, bool highlight) override {
        m_highlight = highlight;
        m_layout.DrawText(m_name, kName, x, y, true, kWhite);
    }
    // Nothing to remember: the row is drawn at the position Render receives, and it tests no
    // touches.
    void SetPosition(float, float) override {}
    int GetItemId() const override { return m_id; }
    // Null means the press is not taken, so CInventoryGui::OnTouchPress goes on to the list, which
    // can then scroll.
    TouchReceiver* OnTouchPress(int, kesto::core::TVector2D<float>) override { return nullptr; }

private:
    GUILayout& m_layout;
    int m_id;
    std::string m_name;
};

}  // namespace

// The maker it returns ignores the session, the list and the hooks, as a plain row neither buys
// nor hands out anything. A null collection gives a null row, which CreateCells leaves out.
CollectionRowMaker PlainCollectionRows() {
    return
        [](Session&, GUILayout& layout, std::shared_ptr<const CCollectionCategoryTemplateEntity> collection,
           TouchReceiver*, CollectionRowHooks) -> std::unique_ptr<CGuiElement> {
            if (collection == nullptr) return nullptr;
            return std::make_unique<PlainCollectionRow>(layout, collection->GetId(),
                                                        GetTextOrKey(collection->GetTextId().c_str()));
        };
}

// The order of steps matters here: lists before cells, which receive list pointers; cells before
// SetupLists, which counts them; scroll bars before SetTab, which places the thumb.
CInventoryGui::CInventoryGui(Session& session, InventoryWindowCallbacks callbacks, int highlightItem,
                             InventoryParts parts)
    : CGui(kLayout, true, true, true, 5),
      m_session(session),
      m_highlightItemId(highlightItem),
      m_callbacks(std::move(callbacks)),
      m_parts(std::move(parts)) {
    SetOwnership(WindowOwnership::kOwner);
    m_screen = session.gameHost.GetScreenType();
    const bool tablet = m_screen == kScreenTablet;
    const bool wide = m_screen == kScreenWidePhone;
    // These element numbers depend on the screen type and are fixed for the window's life. The
    // plain phone gets 8, 11 and 24, the wide phone 10, 11 and 26, the tablet 9, 12 and 28.
    m_arrowClip = wide ? 10 : tablet ? 9 : 8;
    m_scrollBarElement = tablet ? 12 : 11;
    m_contentElement = tablet ? 28 : wide ? 26 : 24;
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(kSpriteSlot, kesto::String(kSpriteFile), kesto::String());

    GUILayout* layout = GetLayout();
    for (auto& list : m_lists) list = std::make_unique<GUIScrollArea>(layout, 1.0f, 215.0f);
    m_tabBar = std::make_unique<GUIScrollArea>(layout, 1.0f, 215.0f);
    if (layout != nullptr) {
        // Both ends of a range count: {6, 6} hides one element and {19, 21} hides three.
        for (const auto& [first, last] : kHidden)
            for (int e = first; e <= last; ++e) layout->SetElementShown(e, false);
    }
    CreateCells();
    float length = 0.0f;
    float r[4];
    // r[3] is the element's height, which becomes the track length; it stays 0 when there is no
    // layout or no such element.
    if (layout != nullptr && layout->GetElementRect(m_scrollBarElement, r)) length = r[3];
    m_scrollTrack =
        std::make_unique<CWScrollBar>(false, kLayout, 175, 176, 177, m_scrollBarElement, length, true);
    // The 100 is only a starting length: UpdateScrollBar sets the real one from the number of
    // pages.
    m_scrollThumb =
        std::make_unique<CWScrollBar>(false, kLayout, 178, 179, 180, m_scrollBarElement, 100.0f, true);
    // Comes before SetupLists, which needs m_currentList to restore the scroll position. The lists
    // have no rows yet, so SetupLists updates the scroll bar again at its end.
    SetTab(s_lastTab);
    SetupLists();
    if (layout != nullptr && tablet) {
        layout->SetWord(kBackground, layout_word::kSpriteFrame, 51);
        layout->SetWord(kFrame, layout_word::kSpriteFrame, 277);
    } else if (layout != nullptr && wide) {
        layout->SetWord(kBackground, layout_word::kSpriteFrame, 446);
        layout->SetWord(kFrame, layout_word::kSpriteFrame, 447);
    }
}

// The listener registered in RequestSenderData captures this, so an answer arriving after the
// window is gone would call into freed memory if it stayed registered.
CInventoryGui::~CInventoryGui() {
    if (GameEventManager* bus = GameEventManager::GetInstance()) bus->UnregisterListener(this);
}

// Fills the six cell vectors once, from the constructor. The cells keep references to the layout
// and pointers to their lists, so both must exist beforehand and outlive them.
void CInventoryGui::CreateCells() {
    const CollectionRowMaker& collectionRows = m_parts.collectionRows;
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    // Collections: every collection counts a row; those with items get one.
    if (const auto* collections = CCollectionCategoryTemplateManager::GetInstance()) {
        std::vector<std::shared_ptr<CCollectionCategoryTemplateEntity>> all;
        collections->GetAllCategories(all);
        const auto* collectibles = CCollectibleItemTemplateManager::GetInstance();
        for (const auto& collection : all) {
            // Counted before the checks below, so the total can exceed the number of cells: five
            // collections of which one has no items give 5 rows and 4 cells. SetupList uses this
            // count for the collections tab.
            ++m_categoryCount;
            std::vector<CCollectibleItemTemplateManager::Item> items;
            if (collectibles != nullptr) collectibles->GetItemsOfCollection(items, collection->GetId());
            // An empty maker is tested here because calling an empty std::function throws.
            if (items.empty() || !collectionRows) continue;
            // A row reports through OnItemArrived, which raises only the cell's count; OnItemAdded
            // would credit the player as well.
            CollectionRowHooks hooks{[this](int id) { OnItemArrived(id); },
                                     [this](int kind, int amount, std::function<void()> paid) {
                                         OnNotEnoughMoney(kind, amount, std::move(paid));
                                     }};
            if (auto row = collectionRows(m_session, *layout, collection, m_lists[kCollections].get(), hooks))
                m_collectionCells.push_back(std::move(row));
        }
    }
    // Items: special elements, inventory items, decorations, buildings, the rest.
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    const CInventoryItemsTemplateManager* inventoryItems = CInventoryItemsTemplateManager::GetInstance();
    CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
    // Asks the general templates first and the inventory items second, so the general one wins for
    // an id known to both. The result is null when neither knows the id.
    auto findTemplate = [&](int id) -> std::shared_ptr<const CTemplateEntity> {
        if (templates != nullptr)
            if (auto t = templates->GetItemById(id)) return t;
        if (inventoryItems != nullptr)
            if (auto t = inventoryItems->GetItemById(id)) return t;
        return nullptr;
    };
    if (player != nullptr) {
        using Entry = std::pair<std::uint64_t, std::pair<std::shared_ptr<const CTemplateEntity>, int>>;
        // Greatest sorting value first; among equals the heap's order.
        auto less = [](const Entry& a, const Entry& b) { return a.first < b.first; };
        std::priority_queue<Entry, std::vector<Entry>, decltype(less)> queue(less);
        for (const auto& [id, entry] : player->GetInventory()) {
            // The inventory may hold entries with a count of 0; they get no cell, and neither do
            // ids without a template.
            if (entry == nullptr || entry->GetCount() <= 0) continue;
            auto t = findTemplate(id);
            if (t == nullptr) continue;
            // The value is widened with its sign and then read as unsigned, so a negative sorting
            // value ranks above every positive one: -1 becomes 2^64 - 1 and comes first.
            const auto priority = static_cast<std::uint64_t>(static_cast<std::int64_t>(t->GetSortingValue()));
            queue.push({priority, {std::move(t), entry->GetCount()}});
        }
        while (!queue.empty()) {
            // Takes a copy, because top() returns a reference into the queue that pop() makes
            // invalid.
            auto [t, count] = queue.top().second;
            queue.pop();
            // Spells and avatars have tabs of their own. They are skipped before the index is
            // taken, so the indices of the created cells run without gaps.
            if (t->IsSpell() || t->IsAvatar()) continue;
            const int index = static_cast<int>(m_itemCells.size());
            // The emptied callback ignores its argument: OnItemCellEmptied finds the cell by its
            // count of 0, which does not depend on an index that earlier removals may have
            // shifted.
            m_itemCells.push_back(std::make_unique<CInventoryItemElement>(
                m_session, *layout, t, count, [this](int) { OnItemCellEmptied(); }, index,
                m_callbacks.placeItem, m_lists[kItems].get()));
        }
    }
    // Spells, whether held or not; avatars.
    if (inventoryItems != nullptr) {
        std::vector<CInventoryItemsTemplateManager::Item> spells;
        inventoryItems->GetSpellItems(spells);
        for (const auto& spell : spells) {
            m_spellCells.push_back(std::make_unique<CSpellInventoryElement>(
                m_session, *layout, spell, m_callbacks.useSpell, std::function<void(int)>(),
                [this](int kind, int amount, std::function<void()> paid) {
                    OnNotEnoughMoney(kind, amount, std::move(paid));
                },
                m_lists[kSpells].get()));
        }
        std::vector<CInventoryItemsTemplateManager::Item> avatars;
        inventoryItems->GetAvatarItems(avatars);
        for (const auto& avatar : avatars)
            m_avatarCells.push_back(std::make_unique<CAvatarInventoryItem>(
                m_session, *layout, avatar,
                [this](int kind, int amount, std::function<void()> paid) {
                    OnNotEnoughMoney(kind, amount, std::move(paid));
                },
                m_lists[kAvatars].get()));
        // The stable sort keeps avatars that compare equal in the order the manager gave them.
        // CompareAvatarItems has to be a strict ordering, false for two equal items, or the sort
        // is undefined.
        std::stable_sort(m_avatarCells.begin(), m_avatarCells.end(),
                         [](const auto& a, const auto& b) { return CompareAvatarItems(*a, *b); });
    }
    // Trophies.
    if (const CAchievementEntityManager* achievements = CAchievementEntityManager::GetInstance()) {
        // Read once for the whole loop, so all trophies are filtered by the same answer.
        const bool limited = m_session.coppaAccessor.IsCoppaLimited();
        for (const auto& [id, achievement] : achievements->GetItems()) {
            if (achievement == nullptr) continue;
            if (limited && std::find(std::begin(kLimitedAchievements), std::end(kLimitedAchievements),
                                     achievement->GetKind()) != std::end(kLimitedAchievements))
                continue;
            m_trophyCells.push_back(
                std::make_unique<CAchievementElement>(*layout, achievement, m_lists[kTrophies].get()));
        }
    }
    // Received gifts, in stored order.
    if (player != nullptr) {
        for (const auto& gift : player->GetGifts()) {
            if (gift == nullptr) continue;
            // The cell's position in m_giftCells, not in the player's gift list, since null gifts
            // are skipped. RemoveGiftCell expects this number and renumbers the cells after a
            // removal.
            const int index = static_cast<int>(m_giftCells.size());
            // The template may be null here, as findTemplate can fail: the gift still gets its
            // cell. A unit taken from a gift goes through OnItemAdded and so is credited to the
            // player too.
            m_giftCells.push_back(std::make_unique<CGiftInventoryItem>(
                m_session, *layout, *gift, findTemplate(gift->GetTemplateId()), *this, index,
                [this](int id) { OnItemAdded(id); }, m_lists[kGifts].get()));
        }
        // Has to follow the loop, as the senders are collected from the finished gift cells.
        RequestSenderData();
    }
}

// Groups the gift senders by network so that one request per network covers them all; the answers
// come back through OnSNSUserData.
void CInventoryGui::RequestSenderData() {
    std::map<int, std::vector<std::string>> byNetwork;
    for (const auto& cell : m_giftCells) {
        // Gifts from customer care have no sender to look up, and a network the player is not
        // logged in to is not asked.
        if (cell->IsFromCustomerCare() || !m_session.socialNetworks.IsLoggedIn(cell->GetSenderNetwork()))
            continue;
        std::vector<std::string>& ids = byNetwork[cell->GetSenderNetwork()];
        // The prefix is stripped before the comparison, so duplicates are found among the same ids
        // that are sent. Three gifts from one sender put a single id in the request.
        const std::string id = StripCredentialType(cell->GetSenderId());
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    GameEventManager* bus = GameEventManager::GetInstance();
    // With nobody to ask about, no listener is registered either.
    if (byNetwork.empty() || bus == nullptr) return;
    // One listener for every network's answer, some of which may come at once.
    bus->RegisterEventCallback(
        kEventSocialUserData, this,
        [this](common::EventDispatcher::EventPtr event) {
            // The cast filters by type: an event of another class under this id gives null and is
            // ignored.
            if (const auto* data = dynamic_cast<const SNSUserDataStatusEvent*>(event.get()))
                OnSNSUserData(*data);
        },
        false);
    for (const auto& [network, ids] : byNetwork) m_session.socialNetworks.RequestUserData(network, ids);
}

// Passes a network's answer to the gift cells whose sender belongs to that network, without
// matching single senders here. A failed request changes nothing, and the cells keep what they
// show.
void CInventoryGui::OnSNSUserData(const SNSUserDataStatusEvent& event) {
    if (!event.success) return;
    for (const auto& cell : m_giftCells)
        if (cell->GetSenderNetwork() == event.network) cell->OnFriendDataReceived(event);
}

std::size_t CInventoryGui::GetCellCount(int tab) const {
    switch (tab) {
        case kAvatars:
            return m_avatarCells.size();
        case kCollections:
            return m_collectionCells.size();
        case kItems:
            return m_itemCells.size();
        case kSpells:
            return m_spellCells.size();
        case kTrophies:
            return m_trophyCells.size();
        case kGifts:
            return m_giftCells.size();
        default:
            return 0;
    }
}

// Gives the tab's cells as borrowed pointers in drawing order; an unknown tab gives an empty list.
// The result is a snapshot, so it has to be taken again once a cell has been removed.
std::vector<CGuiElement*> CInventoryGui::CellsOf(int tab) const {
    std::vector<CGuiElement*> cells;
    switch (tab) {
        case kAvatars:
            Append(cells, m_avatarCells);
            break;
        case kCollections:
            Append(cells, m_collectionCells);
            break;
        case kItems:
            Append(cells, m_itemCells);
            break;
        case kSpells:
            Append(cells, m_spellCells);
            break;
        case kTrophies:
            Append(cells, m_trophyCells);
            break;
        case kGifts:
            Append(cells, m_giftCells);
            break;
        default:
            break;
    }
    return cells;
}

// Null for a number outside the tabs, so callers have to check the result.
GUIScrollArea* CInventoryGui::GetList(int tab) const {
    return tab >= 0 && tab < kTabs ? m_lists[static_cast<std::size_t>(tab)].get() : nullptr;
}

// Turns a cell count into list rows. Seven avatars take 2 rows of 6; ten items take 4 rows of 3,
// and fewer than ten still take 3. Five spells take 3 rows of 2 plus one extra, 4 in all, and
// trophies also get one row more than their count. Other tabs use one row per cell.
int CInventoryGui::RowsOf(int tab, int n) {
    switch (tab) {
        case kAvatars:
            return CeilDiv(std::max(n, 2), 6);
        case kItems:
            return std::max(3, CeilDiv(n, 3));
        case kSpells:
            return CeilDiv(std::max(n, 2), 2) + 1;
        case kTrophies:
            return std::max(n, 2) + 1;
        default:
            return n;
    }
}

int CInventoryGui::CellElement() const {
    return m_screen == kScreenPhone ? 23 : 27;
}

// The list keeps the row count it is given here, so this has to run again whenever a tab's number
// of cells changes. Collections take the count of all collections instead of RowsOf.
void CInventoryGui::SetupList(int tab) {
    const int rows = tab == kCollections ? m_categoryCount : RowsOf(tab, static_cast<int>(GetCellCount(tab)));
    const auto [first, second] = kReferences[static_cast<std::size_t>(tab)];
    m_lists[static_cast<std::size_t>(tab)]->Setup(true, 1, rows, kLayout, CellElement(), first, second,
                                                  false);
}

void CInventoryGui::SetupLists() {
    GUILayout* layout = GetLayout();
    if (layout != nullptr) {
        // At most one of the three elements is enabled, the one that belongs to the screen type.
        layout->SetElementEnabled(27, m_screen == kScreenTablet ? 1 : 0);
        layout->SetElementEnabled(25, m_screen == kScreenWidePhone ? 1 : 0);
        layout->SetElementEnabled(23, m_screen == kScreenPhone ? 1 : 0);
    }
    for (int tab = 0; tab < kTabs; ++tab) SetupList(tab);
    m_tabBar->Setup(true, 0, kTabs, kLayout, m_screen == kScreenTablet ? 16 : 15, kTabRow, kTabRow + 1,
                    false);
    // Scrolling comes after Setup, which tells the tab bar how many tabs it has.
    m_tabBar->ScrollToItem(s_lastTab);
    m_tabBar->SetOnItemClicked([this](int item, GUIScrollArea::Point) { OnTabClicked(item); });
    UpdateContentRect();
    // Restores the position OnClose saved, now that the list has its rows. s_lastItem belongs to
    // s_lastTab, the tab the constructor has just selected.
    if (m_currentList != nullptr) m_currentList->ScrollToItem(s_lastItem);
    UpdateScrollBar();
}

// Converts x, y, width, height to left, top, right, bottom: 20, 100, 600, 400 becomes 20, 100,
// 620, 500. If the element has no rectangle, the previous values stay.
void CInventoryGui::UpdateContentRect() {
    float r[4];
    if (GetLayout() == nullptr || !GetLayout()->GetElementRect(CellElement(), r)) return;
    m_contentRect[0] = r[0];
    m_contentRect[1] = r[1];
    m_contentRect[2] = r[0] + r[2];
    m_contentRect[3] = r[1] + r[3];
}

// Points the window at one tab: cells, list, columns and scroll bar change together, since drawing
// and touches combine them. A number outside the tabs is ignored and the current tab stays.
void CInventoryGui::SetTab(int tab) {
    if (tab < 0 || tab >= kTabs) return;
    m_tab = tab;
    if (GUILayout* layout = GetLayout()) {
        layout->SetElementShown(58, false);
        layout->SetElementShown(59, false);
    }
    m_shownCells = CellsOf(tab);
    m_currentList = m_lists[static_cast<std::size_t>(tab)].get();
    m_columns = kColumns[static_cast<std::size_t>(tab)];
    m_columnWidth = 0.0f;
    float r[4];
    // The box is measured in screen pixels and cells are placed in layout units, hence the
    // division by the scale: 900 pixels at scale 1.5 in 3 columns give 200 units each.
    if (GetLayout() != nullptr && GetLayout()->GetElementRect(kColumnBox, r))
        m_columnWidth = r[2] / GetLayout()->GetScale() / static_cast<float>(m_columns);
    m_slotCount = 0;
    // Slots fill whole rows of 3 and number at least 9: no items give 9 slots, ten items give 12,
    // of which 2 are drawn empty.
    if (tab == kItems) m_slotCount = 3 * CeilDiv(std::max(9, static_cast<int>(m_itemCells.size())), 3);
    // Trophies are refreshed each time their tab is selected, so progress made since the cells
    // were built shows up.
    if (tab == kTrophies)
        for (auto& cell : m_trophyCells) static_cast<CAchievementElement*>(cell.get())->Refresh();
    UpdateContentRect();
    // Lists visited earlier keep their callback. OnListMoved reads m_currentList rather than the
    // list that called, so the thumb still follows the tab on show.
    m_currentList->SetOnScrollStopped([this](int) { OnListMoved(); });
    UpdateScrollBar();
}

void CInventoryGui::OnTabClicked(int item) {
    // Tracking and the click sound belong to a real change of tab; pressing the current tab skips
    // them but still runs SetTab.
    if (item != m_tab) {
        // The clamp keeps the table lookup in range for any item number.
        m_session.popupServices.SendTrackingEvent(
            kTabEvent, {kTrackingCodes[static_cast<std::size_t>(std::clamp(item, 0, kTabs - 1))],
                        GetTrackingLevelValue()});
        PlayUiSound(kClickSound);
    }
    SetTab(item);
}

void CInventoryGui::UpdateScrollBar() {
    if (m_currentList == nullptr || m_scrollThumb == nullptr) return;
    const int rows = m_currentList->GetItemCount();
    // At least 1, since CeilDiv divides by it.
    const int perPage = std::max(1, m_currentList->GetVisibleItemCount());
    // Pages are rounded up: 4 rows with 3 visible make 2 pages, so the thumb gets half of the
    // track's length.
    const int pages = rows > 0 ? CeilDiv(rows, perPage) : 0;
    float r[4];
    const float length =
        GetLayout() != nullptr && GetLayout()->GetElementRect(m_scrollBarElement, r) ? r[3] : 0;
    // No rows: a full-length thumb.
    m_scrollThumb->SetThumbLength(pages > 0 ? length / static_cast<float>(pages) : length);
    OnListMoved();
}

// Places the thumb as a share of the scrollable distance. The track itself stays at 0.
void CInventoryGui::OnListMoved() {
    if (m_currentList == nullptr) return;
    m_scrollTrack->SetPosition(0.0f);
    // The offset is negative while the list is scrolled down: -150 with a maximum of 600 puts the
    // thumb at 0.25. The clamp holds it on the track when the list is pulled past an end, and a
    // maximum of 0 is caught before the division.
    const float maximum = m_currentList->GetMaxOffset();
    const float position =
        maximum > 0.0f ? std::clamp(-m_currentList->GetOffset(), 0.0f, maximum) / maximum : 0.0f;
    m_scrollThumb->SetPosition(position);
}

// Chooses the tab that holds the item and shows it. Scrolling to the item is left to
// RenderOverlay, which learns the row while it goes through the cells.
void CInventoryGui::HighlightItem(int templateId) {
    m_tutorialParticle = std::make_shared<CTutorialParticle>(m_session.screenParticleFactory);
    m_tutorialParticle->SetActive(true);
    std::shared_ptr<const CTemplateEntity> t;
    if (const CTemplateManager* templates = CTemplateManager::GetInstance())
        t = templates->GetItemById(templateId);
    if (t == nullptr)
        if (const auto* items = CInventoryItemsTemplateManager::GetInstance())
            t = items->GetItemById(templateId);
    // Items is the fallback, used also when no template is found. Only the spell and avatar tests
    // need a template; collections and free gifts are recognised by id.
    int tab = kItems;
    const auto* collections = CCollectionCategoryTemplateManager::GetInstance();
    if (t != nullptr && t->IsSpell())
        tab = kSpells;
    else if (t != nullptr && t->IsAvatar())
        tab = kAvatars;
    else if (collections != nullptr && collections->GetItemById(templateId) != nullptr)
        tab = kCollections;
    else if (m_parts.isFreeGift && m_parts.isFreeGift(templateId))
        tab = kGifts;
    m_highlightItemId = templateId;
    // Lets RenderOverlay scroll to the item one more time, even if an earlier highlight has
    // already done so.
    m_highlightScrolled = false;
    m_highlightTab = tab;
    SetTab(tab);
}

// Meant for when the gifts tab is on show, as it replaces m_shownCells without looking at m_tab.
// An index outside the vector does nothing.
void CInventoryGui::RemoveGiftCell(int index) {
    if (index < 0 || index >= static_cast<int>(m_giftCells.size())) return;
    GUIScrollArea& list = *m_lists[kGifts];
    // Read before SetupList sets the list up again and restored at the end, so the list does not
    // jump after a removal.
    const int item = list.GetCurrentItem();
    // The call can come from the cell being removed, so the cell must stay alive until its handler
    // has returned.
    Retire(std::move(m_giftCells[static_cast<std::size_t>(index)]));
    m_giftCells.erase(m_giftCells.begin() + index);
    // Closes the gap in the numbers: after removing cell 2 of five, the former cells 3 and 4
    // become 2 and 3, and their next removal hits the right entry.
    for (std::size_t i = 0; i < m_giftCells.size(); ++i) m_giftCells[i]->SetIndex(static_cast<int>(i));
    SetupList(kGifts);
    // The old list still points at the retired cell, which the next Update frees; it has to be
    // replaced before then.
    m_shownCells = CellsOf(kGifts);
    m_slotCount = static_cast<int>(m_giftCells.size());
    list.ScrollToItem(item);
}

// Only asks the owner to close the window; without a callback nothing happens. The owner may
// destroy the window during the call, so callers should not touch members afterwards.
void CInventoryGui::RequestClose() {
    if (m_callbacks.closed) m_callbacks.closed();
}

// For units the player does not have yet: the cell's AddOne raises both the player's inventory and
// its own count.
void CInventoryGui::OnItemAdded(int templateId) {
    AddItemUnit(templateId, true);
}

// For units the profile has already credited: only the cell's count goes up, or the unit would be
// counted twice.
void CInventoryGui::OnItemArrived(int templateId) {
    AddItemUnit(templateId, false);
}

// Looks for an existing cell among the items, then among the spells, and makes a new item cell
// only when neither has one. The first match takes the unit and ends the search.
void CInventoryGui::AddItemUnit(int templateId, bool credit) {
    for (auto& cell : m_itemCells) {
        if (cell->GetItemId() != templateId) continue;
        if (credit)
            cell->AddOne();
        else
            cell->CountOne();
        return;
    }
    for (auto& cell : m_spellCells) {
        if (cell->GetItemId() != templateId) continue;
        if (credit)
            cell->AddOne();
        else
            cell->CountOne();
        return;
    }
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    std::shared_ptr<const CTemplateEntity> t =
        templates != nullptr ? templates->GetItemById(templateId) : nullptr;
    // A spell never becomes an item cell, even when no spell cell matched it.
    if (t == nullptr || t->IsSpell() || GetLayout() == nullptr) return;
    const int index = static_cast<int>(m_itemCells.size());
    // This constructor takes no count and starts at 0; the step after it brings the new cell to 1.
    m_itemCells.push_back(std::make_unique<CInventoryItemElement>(
        m_session, *GetLayout(), t, [this](int) { OnItemCellEmptied(); }, index, m_callbacks.placeItem,
        m_lists[kItems].get()));
    if (credit)
        m_itemCells.back()->AddOne();
    else
        m_itemCells.back()->CountOne();
    // The new cell may start another row: going from 9 to 10 items raises the list from 3 rows to
    // 4.
    SetupList(kItems);
    if (m_tab == kItems) m_slotCount = 3 * CeilDiv(std::max(9, static_cast<int>(m_itemCells.size())), 3);
}

// Removes the first item cell whose count is 0. The items tab becomes the list on show, which fits
// a call from a button in one of its cells.
void CInventoryGui::OnItemCellEmptied() {
    auto empty = std::find_if(m_itemCells.begin(), m_itemCells.end(),
                              [](const auto& cell) { return cell->GetCount() == 0; });
    if (empty == m_itemCells.end()) return;
    // The cell's own handler is still running: it is freed at the next update.
    Retire(std::move(*empty));
    // Retire has moved the cell out, so this removes only the empty pointer left in the vector.
    m_itemCells.erase(empty);
    SetupList(kItems);
    // Falling from 10 items to 9 takes the slots from 12 back to 9, a whole row less.
    m_slotCount = 3 * CeilDiv(std::max(9, static_cast<int>(m_itemCells.size())), 3);
    // Drops the pointer to the retired cell before the next Update frees it.
    m_shownCells = CellsOf(kItems);
    m_currentList = m_lists[kItems].get();
}

// Takes ownership until the next Update, so a cell can cause its own removal and still finish its
// handler. The caller must also drop the cell's pointer from m_shownCells.
void CInventoryGui::Retire(std::unique_ptr<CGuiElement> cell) {
    if (cell != nullptr) m_retired.push_back(std::move(cell));
}

void CInventoryGui::OnNotEnoughMoney(int moneyKind, int amount, std::function<void()> paid) {
    m_session.adBanner.HideBanner();
    // Copied so that the popup callbacks carry it themselves and hold no pointer to this window.
    auto needMoney = m_callbacks.shopRequested;
    // Kind 1 is rubies. The popup can only lead to the shop with the missing amount, so paid is
    // not run on this path; with coins it is handed to the popup.
    if (moneyKind == 1) {
        CPopupGui::Callback yes;
        if (needMoney) yes = [needMoney, amount] { needMoney(amount); };
        CPopupGui::ShowNoMoneyPopup(m_session, 1, std::move(yes), {}, true, amount, !needMoney);
        return;
    }
    CPopupGui::ShowInsufficientCoinsPopup(
        m_session,
        [paid = std::move(paid)] {
            if (paid) paid();
        },
        {}, true, amount, false,
        [needMoney](int missing) {
            if (needMoney) needMoney(missing);
        });
}

void CInventoryGui::Show() {
    SetCoversScreen(true);
    // The town's effects and flying icons stay under the window.
    m_session.mapEffects.SetHidden(true);
    // Both stay hidden until OnClose shows them again, so each Show has to be matched by a close.
    m_session.flyingIcons.SetHidden(true);
    CGui::Show();
}

void CInventoryGui::OnClose() {
    CGui::OnClose();
    m_session.flyingIcons.SetHidden(false);
    m_session.mapEffects.SetHidden(false);
    // Read by the next window's constructor and SetupLists. Both are saved together because the
    // position makes sense only in the list of that tab.
    s_lastTab = m_tab;
    s_lastItem = m_currentList != nullptr ? m_currentList->GetCurrentItem() : 0;
}

void CInventoryGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // Frees the cells retired since the last update, before any shown cell is touched. By now
    // m_shownCells must no longer point at them.
    m_retired.clear();
    if (m_highlightTab >= 0 && m_tutorialParticle != nullptr) m_tutorialParticle->Update(elapsedMs);
    if (m_currentList == nullptr) return;
    // The loop runs over m_shownCells itself, not a copy as in OnTouchPress, so a cell's Update
    // must not switch tabs or remove cells.
    if (m_currentList->GetItemCount() > 0)
        for (CGuiElement* cell : m_shownCells) cell->Update(elapsedMs);
    m_currentList->Update(elapsedMs);
    m_tabBar->Update(elapsedMs);
    if (GUILayout* layout = GetLayout()) {
        // Set again on every update, so the two arrows are enabled only while the list can still
        // move their way.
        layout->SetElementEnabled(kBack, m_currentList->CanStep(0) ? 1 : 0);
        layout->SetElementEnabled(kForward, m_currentList->CanStep(1) ? 1 : 0);
    }
    m_scrollTrack->Update();
    m_scrollThumb->Update();
}

void CInventoryGui::RenderBackground() {
    if (GUILayout* layout = GetLayout())
        layout->DrawText(std::string(), kBackgroundText, 0.0f, 0.0f, true, kWhite);
}

// Draws one tab with elements that all tabs share, so their frames are set anew on each call.
void CInventoryGui::DrawTab(int tab, float x, float y) {
    GUILayout& layout = *GetLayout();
    // Kept and put back at the end, because the smaller phone scale would otherwise apply to
    // everything drawn afterwards.
    const float scale = layout.GetScale();
    if (m_screen == kScreenPhone) {
        // The 3:2 phone draws its tabs smaller, in the part of the bar its
        // touches reach: the tab bar stretches their heights by 1.1.
        layout.SetScale(m_session.gameHost.GetScreenWidth() == 480.0f ? 0.43f : 0.87f);
        for (int reference : {kTabRow, kTabRow + 1}) layout.SetWord(reference, layout_word::kBoxHeight, 94);
        layout.SetElementPosition(kTabBackOn, 14.0f, 15.0f);
        layout.SetElementPosition(kTabBackOff, 14.0f, 15.0f);
        layout.SetElementPosition(kTabIcon, 40.0f, 20.0f);
        // The label 46 units under its own place in the layout (98 on the
        // shipped one), so a layout that moves it moves it here too.
        layout.SetElementPosition(kTabLabel, 40.0f,
                                  static_cast<float>(layout.GetLoadedWord(kTabLabel, kLayoutWordY)) + 46.0f);
    }
    const auto t = static_cast<std::size_t>(tab);
    // The first tab has its own pair of background frames; the other five share one.
    layout.SetWord(kTabBackOn, layout_word::kSpriteFrame, tab == 0 ? 53 : 55);
    layout.SetWord(kTabBackOff, layout_word::kSpriteFrame, tab == 0 ? 52 : 54);
    layout.SetWord(kTabIcon, layout_word::kSpriteFrame, tab == m_tab ? kIconOn[t] : kIconOff[t]);
    layout.RenderSpriteElement(tab == m_tab ? kTabBackOn : kTabBackOff, x, y, ApplyFade(kWhite));
    layout.RenderSpriteElement(kTabIcon, x, y, ApplyFade(kWhite));
    layout.DrawText(Text(kTabNameKeys[t]), kTabLabel, x, y, true, ApplyFade(kWhite));
    float r[4];
    if (tab == m_highlightTab && layout.GetElementRect(kTabRow, x, y, r)) {
        // The particle takes a centre and half sizes: a row at 100, 20 measuring 80 by 60 gives
        // 140, 50 and 40, 30.
        const float cx = r[0] + r[2] / 2.0f;
        const float cy = r[1] + r[3] / 2.0f;
        layout.RenderSpriteElement(kTabMarker, x, y, ApplyFade(kWhite));
        if (m_tutorialParticle != nullptr) m_tutorialParticle->Render(cx, cy, r[2] / 2.0f, r[3] / 2.0f);
    }
    layout.SetScale(scale);
}

// Points towards the highlighted row once it has been scrolled out of view; in between neither
// arrow is drawn.
void CInventoryGui::DrawHighlightArrow() {
    if (m_currentList == nullptr || GetLayout() == nullptr) return;
    const float y = m_currentList->GetItemOffset(m_highlightRow).y;
    float r[4];
    // The height is brought to layout units to match the row offset. A content area of 600 pixels
    // at scale 1.5 is 400 units high, so the down arrow appears from an offset of 420.
    const float h = GetLayout()->GetElementRect(m_contentElement, r) ? r[3] / GetLayout()->GetScale() : 0.0f;
    if (y <= -200.0f)
        GetLayout()->RenderSpriteElement(kArrowUp, 0.0f, 0.0f, ApplyFade(kWhite));
    else if (y >= h + 20.0f)
        GetLayout()->RenderSpriteElement(kArrowDown, 0.0f, m_screen == kScreenTablet ? -35.0f : 0.0f,
                                         ApplyFade(kWhite));
}

void CInventoryGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr || m_currentList == nullptr) return;
    const std::uint32_t white = ApplyFade(kWhite);
    layout->DrawText(Text(kTitleKey), kTitle, 0.0f, 0.0f, true, white);
    layout->DrawText(Text(kTabNameKeys[static_cast<std::size_t>(m_tab)]), kTabName, 0.0f, 0.0f, true, white);
    DrawCoinsAmount(*layout, kCoins);
    DrawCashAmount(*layout, kRubies);

    layout->SetClipToElement(m_screen == kScreenTablet ? 16 : 15);
    // Other tabs are drawn from the last to the first and the current one after them, so it lies
    // on top where neighbours overlap.
    for (int tab = kTabs - 1; tab >= 0; --tab) {
        if (tab == m_tab) continue;
        const auto p = m_tabBar->GetItemOffset(tab);
        DrawTab(tab, p.x, p.y);
    }
    const auto current = m_tabBar->GetItemOffset(m_tab);
    DrawTab(m_tab, current.x, current.y);
    ClearClip(*layout);

    layout->SetClipToElement(m_contentElement);
    const float screenH = m_session.gameHost.GetScreenHeight() * (layout->GetScale() > 1.3f ? 1.0f : 2.0f);
    if (m_currentList->GetItemCount() > 0) {
        bool arrow = false;
        kesto::core::Vector2f arrowAt;
        for (std::size_t k = 0; k < m_shownCells.size(); ++k) {
            // Cells fill the grid row by row: with 3 columns, cell 7 stands in row 2, column 1,
            // both counted from 0.
            const int row = static_cast<int>(k) / m_columns;
            const auto p = m_currentList->GetItemOffset(row);
            const float x = p.x + static_cast<float>(static_cast<int>(k) % m_columns) * m_columnWidth;
            CGuiElement* cell = m_shownCells[k];
            // Done for cells off the screen too, since hit tests go by the stored position and an
            // old one could still catch a press.
            cell->SetPosition(x, p.y);
            // An id of 0 stands for no highlight, so a cell whose own id is 0 is not marked by
            // accident.
            const bool highlighted = m_highlightItemId != 0 && cell->GetItemId() == m_highlightItemId;
            // Scrolls to the item once only; repeating it on each frame would pull the list back
            // while the player scrolls.
            if (highlighted && !m_highlightScrolled) {
                m_highlightScrolled = true;
                m_highlightRow = row;
                m_currentList->ScrollToItem(-row);
            }
            kesto::core::Vector2f at;
            // Several cells may offer an anchor; the last one in order gets the pointer.
            if (cell->GetAnchor(at)) {
                arrow = true;
                arrowAt = at;
            }
            // Rows off the screen (300 units of margin above) are not drawn.
            const float sy = m_contentRect[1] + p.y * layout->GetScale();
            if (sy >= -300.0f && sy <= screenH) cell->Render(x, p.y, m_contentElement, highlighted);
        }
        if (m_tab == kItems) {
            // Empty slots go on where the cells end: with 10 cells and 12 slots, numbers 10 and 11
            // fill columns 1 and 2 of row 3.
            for (int k = static_cast<int>(m_shownCells.size()); k < m_slotCount; ++k) {
                const auto p = m_currentList->GetItemOffset(k / m_columns);
                layout->RenderSpriteElement(
                    kEmptySlot, p.x + static_cast<float>(k % m_columns) * m_columnWidth, p.y, white);
            }
        }
        // Drawn after the cells so that it covers their edges.
        layout->RenderSpriteElement(kFrame, 0.0f, 0.0f, white);
        if (arrow) {
            // The pointer comes after the frame and under a clip of its own. The content clip is
            // then set again for the highlight arrow below.
            layout->SetClipToElement(m_arrowClip);
            layout->RenderSpriteElement(kPointer, arrowAt.x, arrowAt.y, white);
            layout->SetClipToElement(m_contentElement);
        }
    } else {
        layout->RenderSpriteElement(kFrame, 0.0f, 0.0f, white);
    }
    // The row is known only after a cell with the item's id has been met in the loop above, so no
    // arrow appears for an item without a cell.
    if (m_tab == m_highlightTab && m_highlightRow >= 0) DrawHighlightArrow();
    ClearClip(*layout);
    m_scrollTrack->Render();
    m_scrollThumb->Render();
    UpkeepBanner();
}

// Runs with each drawn frame and keeps the banner in step with the network. It calls the banner
// only when its state has to change.
void CInventoryGui::UpkeepBanner() {
    const std::vector<CGui*>& windows = GUIStack::GetInstance()->GetWindows();
    // Only the topmost window decides: while a popup lies above, the banner that OnNotEnoughMoney
    // has hidden stays hidden.
    if (windows.empty() || windows.back() != this) return;
    const CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
    const bool network = player != nullptr && player->IsNetworkAvailable();
    IAdBanner& banner = m_session.adBanner;
    if (network && !banner.IsBannerShown()) {
        banner.ShowBanner();
    } else if (!network && banner.IsBannerShown()) {
        banner.HideBanner();
    }
}

void CInventoryGui::OpenShop(int category) {
    // Taken before RequestClose, which may destroy the window; from there on only this local is
    // used.
    Session& session = m_session;
    RequestClose();
    auto* town = dynamic_cast<CompositeGameState*>(CurrentStateOf(session.gameHost));
    // When the current state is not a CompositeGameState, the cast gives null and the window
    // closes without a shop.
    if (town != nullptr)
        town->PushSubState(new GS_BuyElementState(0, category, 0, -1, 0, false), true, 0, false);
}

void CInventoryGui::OnButtonClicked(int element) {
    switch (element) {
        case kClose:
            PlayUiSound("sfx_ui_close_window.mpc");
            RequestClose();
            return;
        case kForward:
            if (m_currentList != nullptr) m_currentList->Step(true);
            return;
        case kBack:
            if (m_currentList != nullptr) m_currentList->Step(false);
            return;
        case kGetCoins:
            OpenShop(CPopupGui::kCoinShop);
            return;
        case kGetRubies:
            OpenShop(CPopupGui::kRubyShop);
            return;
        default:
            return;
    }
}

// Offers the press to the cells, the list, the tab bar and at last the window's own buttons; the
// first to return a receiver keeps the touch.
TouchReceiver* CInventoryGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    // Cells scrolled out of the content area keep their positions, so without this test they could
    // take presses meant for the tabs or buttons around it.
    if (Inside(m_contentRect, pos)) {
        // A copy: a cell's press may change the shown cells.
        const std::vector<CGuiElement*> cells = m_shownCells;
        for (CGuiElement* cell : cells)
            if (TouchReceiver* taken = cell->OnTouchPress(touch, pos)) return taken;
    }
    if (m_currentList != nullptr)
        if (TouchReceiver* taken = m_currentList->OnTouchPress(touch, pos)) return taken;
    if (TouchReceiver* taken = m_tabBar->OnTouchPress(touch, pos)) return taken;
    return CGui::OnTouchPress(touch, pos);
}

// Returns true for every key, though only the back key does something.
bool CInventoryGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) RequestClose();
    return true;
}

}  // namespace game
