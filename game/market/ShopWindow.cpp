/*
 * Runs a tabbed shop window and remembers where the player left it. The constructor, a tapped tab
 * and GuideToItem all go through SelectTab, which lets the market filter and sort its list and
 * then copies the result into m_entries. Drawing and hit testing walk that copy with the same
 * offsets, so a tap lands on what is drawn. A press is only remembered; the release acts on it.
 * Purchases and closing leave through the callbacks, while the guided item and the last category
 * and row sit in file-level variables that outlast the window.
 */
#include "game/market/ShopWindow.h"

#include <string>
#include <utility>

#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/PopupGui.h"
#include "game/market/Market.h"
#include "game/market/MarketCategory.h"
#include "game/market/MarketElement.h"
#include "master_libs/Kesto/core/Rect.h"

namespace game {

namespace {

using L = ShopWindowLayouts;

constexpr int kNoItem = -1;
// Opened when the arguments carry category 0, which is also what GetLastShopCategory returns
// before a first close.
constexpr int kDefaultCategory = 16;
int g_guidedItem = kNoItem;
int g_lastCategory = 0;
int g_lastRow = 0;

// The plain shop: tabs along the top, the tab's entries in a grid below,
// the close button at the bottom right.
class PlainShopWindow : public CGui, public IShopWindow {
public:
    PlainShopWindow(Session& session, const std::vector<const CMarketCategory*>& categories,
                    ShopWindowCallbacks callbacks, const ShopWindowArgs& args)
        : CGui(args.layout, true, true, true, 3),
          m_session(session),
          m_categories(categories),
          m_callbacks(std::move(callbacks)) {
        // The unique_ptr returned by the factory owns the window, so the window stack must not
        // delete it.
        SetOwnership(WindowOwnership::kOwner);
        const int wanted = args.category != 0 ? args.category : kDefaultCategory;
        // Without a matching category m_tab stays 0 and the first tab opens. Null categories are
        // skipped here but keep their index, since m_tab also gives the tab's place on screen.
        for (std::size_t i = 0; i < m_categories.size(); ++i) {
            if (m_categories[i] != nullptr && m_categories[i]->GetFilterValue() == wanted) m_tab = i;
        }
        SelectTab(m_tab);
    }

    CGui* GetWindow() override { return this; }

    // The shop covers the town: the map's flying reward icons are not drawn under it.
    void Show() override {
        // Show and OnClose form a pair: the flag lives in the session, so icons hidden here stay
        // hidden until OnClose turns them back on.
        m_session.flyingIcons.SetHidden(true);
        CGui::Show();
    }
    void OnClose() override {
        CGui::OnClose();
        m_session.flyingIcons.SetHidden(false);
    }

    void GuideToItem(int templateId) override {
        // Recorded before the lookup, so GetGuidedItemId reports the id even when the market does
        // not have the item and the tab stays as it was.
        g_guidedItem = templateId;
        const CMarket* market = CMarket::GetInstance();
        const CMarketElement* entry =
            market != nullptr ? market->FindElementByTemplateId(templateId) : nullptr;
        if (entry == nullptr) return;
        for (std::size_t i = 0; i < m_categories.size(); ++i) {
            // The first tab containing the entry wins when several do.
            if (m_categories[i] != nullptr && m_categories[i]->Contains(*entry)) {
                SelectTab(i);
                return;
            }
        }
    }

    void OnButtonClicked(int element) override {
        if (element == L::kClose) Leave();
    }

    // The device's back key closes the shop as its close button does.
    bool OnKeyRelease(int key) override {
        if (key != KeyEventManager::kKeyBack) return false;
        Leave();
        return true;
    }

    // Remembers what was pressed. Tabs are tested first and an entry only when no tab was hit, so
    // at most one of the two indices is set; a touch on neither goes to the base class.
    TouchReceiver* OnTouchPress(int id, kesto::core::TVector2D<float> pos) override {
        m_pressedTab = HitTab(pos);
        m_pressedEntry = m_pressedTab < 0 ? HitEntry(pos) : -1;
        if (m_pressedTab >= 0 || m_pressedEntry >= 0) return this;
        return CGui::OnTouchPress(id, pos);
    }

    void OnTouchRelease(int id, kesto::core::TVector2D<float> pos) override {
        // Both indices are copied and cleared before acting, so no press is left over for the next
        // touch whichever branch returns.
        const int tab = m_pressedTab;
        const int entry = m_pressedEntry;
        m_pressedTab = -1;
        m_pressedEntry = -1;
        if (tab >= 0) {
            // Sliding off before letting go cancels the tap, because the release must hit the same
            // tab as the press. Entries follow the same rule.
            if (HitTab(pos) == tab) SelectTab(static_cast<std::size_t>(tab));
            return;
        }
        if (entry >= 0) {
            if (HitEntry(pos) == entry) Choose(static_cast<std::size_t>(entry));
            return;
        }
        CGui::OnTouchRelease(id, pos);
    }

    void RenderOverlay() override {
        GUILayout* layout = GetLayout();
        if (layout == nullptr) return;
        for (std::size_t i = 0; i < m_categories.size(); ++i) {
            const float dx = L::kTabStep * static_cast<float>(i);
            DrawBox(*layout, i == m_tab ? L::kTabSelected : L::kTabCell, dx, 0.0f);
            if (m_categories[i] != nullptr) {
                layout->DrawText(m_categories[i]->GetText(), L::kTabCaption, dx, 0.0f, true, 0xFFFFFFFFu);
            }
        }
        // HitEntry uses the same kPageSize limit, so only entries that are drawn can be tapped.
        for (std::size_t i = 0; i < m_entries.size() && i < kPageSize; ++i) {
            const CMarketElement* entry = m_entries[i];
            float dx = 0.0f;
            float dy = 0.0f;
            EntryOffset(i, dx, dy);
            DrawBox(*layout, entry->IsLocked() ? L::kLockedCell : L::kEntryCell, dx, dy);
            DrawIcon(*layout, *entry, dx, dy);
            layout->DrawText(EntryName(*entry), L::kEntryName, dx, dy, true, 0xFFFFFFFFu);
            if (const CMarketPriceEntity* price = entry->GetPriceEntity()) {
                DrawBox(*layout, price->GetCurrency() == 1 ? L::kRubyMark : L::kCoinMark, dx, dy);
                layout->DrawText(FormatNumber(price->GetPrice()), L::kEntryPrice, dx, dy, true, 0xFFFFFFFFu);
            }
        }
    }

    std::size_t GetTab() const { return m_tab; }

private:
    // Stores the category and reports the wish to close; the window does not take itself down,
    // that is up to the callback. The category is stored first so that the callback already finds
    // it updated, and no member is used after the call.
    void Leave() {
        SetLastShopCategory(CurrentCategory());
        if (m_callbacks.closed) m_callbacks.closed();
    }

    static constexpr std::size_t kPageSize = static_cast<std::size_t>(L::kEntryColumns * L::kEntryRows);

    // Returns 0 when the tab is out of range or its category is null, the same value that stands
    // for no remembered category.
    int CurrentCategory() const {
        return m_tab < m_categories.size() && m_categories[m_tab] != nullptr
                   ? static_cast<int>(m_categories[m_tab]->GetFilterValue())
                   : 0;
    }

    // Clearing m_entries first leaves the tab empty, not showing the previous tab's goods, when
    // there is no market or no category for it.
    void SelectTab(std::size_t tab) {
        m_tab = tab;
        m_entries.clear();
        CMarket* market = CMarket::GetInstance();
        if (market == nullptr || tab >= m_categories.size() || m_categories[tab] == nullptr) return;
        // The order matters: ApplyFilter decides what is in the market's filtered list,
        // SortFiltered orders it, and only then is it copied. The copy holds pointers to the
        // market's elements, which must stay alive as long as the tab shows them.
        m_categories[tab]->ApplyFilter();
        market->SortFiltered(CMarket::kSortOrder);
        m_entries = market->GetFilteredElements();
    }

    // Turns a completed tap into a purchase request. Locked entries and entries without a price
    // are ignored, and too little money leads to the popup instead of the callback. Nothing is
    // deducted here.
    void Choose(std::size_t index) {
        if (index >= m_entries.size()) return;
        CMarketElement* entry = m_entries[index];
        CMarketPriceEntity* price = entry->GetPriceEntity();
        if (entry->IsLocked() || price == nullptr) return;
        // Having exactly the price is enough: 100 against a price of 100 goes through, 99 brings
        // up the popup.
        if (m_session.purse.GetMoney(price->GetCurrency()) < price->GetPrice()) {
            CPopupGui::ShowNoMoneyPopup(m_session, price->GetCurrency(), {}, {}, false, price->GetPrice(),
                                        false);
            return;
        }
        // Remembered before the callback, as in Leave; the popup path above leaves the stored
        // category alone.
        SetLastShopCategory(CurrentCategory());
        if (m_callbacks.itemChosen) {
            m_callbacks.itemChosen(static_cast<std::uint32_t>(entry->GetTemplateId()), CurrentCategory(),
                                   price);
        }
    }

    // The element's rectangle in screen pixels, moved by (dx, dy) reference pixels.
    bool ElementRect(int element, float dx, float dy, kesto::core::Rectf& out) const {
        const GUILayout* layout = GetLayout();
        if (layout == nullptr || !layout->IsElement(element)) return false;
        const float x = static_cast<float>(layout->GetWord(element, kLayoutWordX)) + dx;
        const float y = static_cast<float>(layout->GetWord(element, kLayoutWordY)) + dy;
        const float w = static_cast<float>(layout->GetWord(element, 5));
        const float h = static_cast<float>(layout->GetWord(element, 6));
        float rect[4] = {};
        // GetScreenRect fills in left, top, width and height, so the far corner is the sum: left
        // 10 and width 50 give max.x 60.
        layout->GetScreenRect(x, y, w, h, layout->GetElementAnchor(element), rect);
        out.min.x = rect[0];
        out.min.y = rect[1];
        out.max.x = rect[0] + rect[2];
        out.max.y = rect[1] + rect[3];
        return true;
    }

    // All four edges count as inside. Where two cells share an edge, the hit tests return the
    // lower index because they stop at the first match.
    static bool Inside(const kesto::core::Rectf& r, kesto::core::TVector2D<float> p) {
        return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y;
    }

    int HitTab(kesto::core::TVector2D<float> pos) const {
        for (std::size_t i = 0; i < m_categories.size(); ++i) {
            kesto::core::Rectf r;
            if (ElementRect(L::kTabCell, L::kTabStep * static_cast<float>(i), 0.0f, r) && Inside(r, pos)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Locked entries are tested with the kEntryCell rectangle too, although they are drawn with
    // kLockedCell; Choose is what turns them away.
    int HitEntry(kesto::core::TVector2D<float> pos) const {
        for (std::size_t i = 0; i < m_entries.size() && i < kPageSize; ++i) {
            float dx = 0.0f;
            float dy = 0.0f;
            EntryOffset(i, dx, dy);
            kesto::core::Rectf r;
            if (ElementRect(L::kEntryCell, dx, dy, r) && Inside(r, pos)) return static_cast<int>(i);
        }
        return -1;
    }

    // Fills the grid row by row: index kEntryColumns - 1 ends the first row, and index
    // kEntryColumns starts the second with dx 0 and dy one step.
    static void EntryOffset(std::size_t index, float& dx, float& dy) {
        dx = L::kEntryStepX * static_cast<float>(index % L::kEntryColumns);
        dy = L::kEntryStepY * static_cast<float>(index / L::kEntryColumns);
    }

    // One layout element serves every cell of its kind. The opposite offset afterwards puts it
    // back, otherwise the shifts would add up from cell to cell and from frame to frame.
    static void DrawBox(GUILayout& layout, int element, float dx, float dy) {
        layout.OffsetElement(element, dx, dy);
        layout.RenderColourBox(element);
        layout.OffsetElement(element, -dx, -dy);
    }

    void DrawIcon(const GUILayout& layout, const CMarketElement& entry, float dx, float dy) const {
        SpritePlayer* icon = entry.GetIcon();
        kesto::core::Rectf r;
        if (icon == nullptr || !ElementRect(L::kEntryIcon, dx, dy, r)) return;
        icon->FitToRect(r, layout.GetScale());
        icon->Draw();
    }

    // Prefers the translated text, then the template's own name when it has no text id or no
    // string manager exists; an entry without a template gets an empty name.
    static std::string EntryName(const CMarketElement& entry) {
        const CTemplateEntity* t = entry.GetTemplate();
        if (t == nullptr) return std::string();
        const StringMgr* texts = StringMgr::GetInstance();
        if (texts != nullptr && !t->GetTextId().empty())
            return texts->GetString(kesto::String(t->GetTextId().c_str()));
        return t->GetName();
    }

    // Held by reference, so the session must outlive the window; OnClose still writes to it.
    Session& m_session;
    // The list is the window's own copy, but the categories it points to belong to someone else.
    std::vector<const CMarketCategory*> m_categories;
    ShopWindowCallbacks m_callbacks;
    std::size_t m_tab = 0;
    std::vector<CMarketElement*> m_entries;
    int m_pressedTab = -1;
    int m_pressedEntry = -1;
};

}  // namespace

std::unique_ptr<IShopWindow> PlainShopWindowFactory::MakeShopWindow(
    Session& session, const std::vector<const CMarketCategory*>& categories, ShopWindowCallbacks callbacks,
    const ShopWindowArgs& args) {
    auto window = std::make_unique<PlainShopWindow>(session, categories, std::move(callbacks), args);
    return window;
}

int PlainShopWindowFactory::GetGuidedItemId() const {
    return g_guidedItem;
}

void PlainShopWindowFactory::ResetForTests() {
    g_guidedItem = kNoItem;
    ForgetLastShopPlace();
}

IShopWindowFactory& PlainShopWindows() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static PlainShopWindowFactory windows;
    return windows;
}

int GetLastShopCategory() {
    return g_lastCategory;
}

void SetLastShopCategory(int category) {
    g_lastCategory = category;
}

}  // namespace game

namespace game {

int GetLastShopRow() {
    return g_lastRow;
}

void SetLastShopRow(int row) {
    g_lastRow = row;
}

// Leaves the guided item alone; ResetForTests clears that as well.
void ForgetLastShopPlace() {
    g_lastCategory = 0;
    g_lastRow = 0;
}

}  // namespace game
