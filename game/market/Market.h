#pragma once
// CMarket: the shop catalogue. One entry per template the price table sells;
// the entries on sale (the active list, in display order), the filtered view
// the shop window lists, its sorts, the store catalogue's prices and tags laid
// over the table's prices, and the real-money products of the purchase
// manager. It answers the town's and the quests' questions about the shop
// (contracts/MarketPrices.h, contracts/MarketEntries.h) while it exists,
// through the session.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "game/contracts/MarketEntries.h"
#include "game/contracts/MarketPrices.h"
#include "game/core/framework/Loadable.h"
#include "game/prices/MarketPricing.h"
#include "master_libs/Kesto/core/Singleton.h"

class CMarketElement;
class CMarketPriceEntity;

namespace game {
struct OfflineStoreItem;
struct Session;
}  // namespace game

// Shop subcategory codes of the price records and the tabs' filter values.
enum TMarketSubcategories : int32_t {
    kSubcategoryHouses = 16,
    kSubcategoryShire = 17,
    kSubcategoryShops = 18,
    kSubcategoryResources = 21,
    kSubcategoryDecorations = 65,
    kSubcategorySpells = 128,
    kSubcategoryPets = 300,
    kSubcategoryCoinPacks = 1024,
    kSubcategoryRubyPacks = 1025,
    kSubcategoryHidden = 1026,
    kSubcategoryMinigames = 2048,
    kSubcategoryNewItems = 4096,
    kSubcategoryTop10 = 8192,
    kSubcategoryWonders = 16384,
};

// Whether an entry's price record belongs to a view (filter value, record).
using MarketPredicate = bool (*)(TMarketSubcategories, const CMarketPriceEntity*);

class CMarket : public game::CLoadable,
                public Singleton<CMarket>,
                public CMarketPricing,
                public game::IMarketPrices,
                public game::IMarketEntries {
public:
    // Sort modes (SortFiltered, SortAll); any other value keeps the order.
    enum TSortMode : int {
        kSortOrder = 1,      // sort order, then required level
        kSortUnlocked = 2,   // buyable first, then as kSortOrder
        kSortPriceUp = 3,    // price; ties: larger template id first
        kSortTop10 = 4,      // top-10 rank
        kSortPriceDown = 5,  // price descending; ties: smaller template id first
        kSortValueUp = 6,    // price value; ties: larger template id first
        kSortValueDown = 7,  // price value descending; ties: smaller template id first
        kSortPackDown = 8,   // content-pack index descending
    };

    // Its entries answer through `session`, which outlives the market. The
    // contracts the market calls (the store catalogue, the purchase
    // manager's products): that session, or the one UseSession gave since.
    explicit CMarket(game::Session& session);
    game::Session& GetSession() const { return *m_session; }
    void UseSession(game::Session& session) { m_session = &session; }
    ~CMarket() override;

    // Rebuilds the entries from the template table (ascending id): a template
    // is offered when it has a price record and is not a decoration whose
    // shop-listing field is 0. The filtered view and purchase entries stay.
    void LoadTemplate();

    // CLoadable: the entries' icons, the catalogue overlay and the purchase
    // manager's products. Loaded only when every entry loaded by it loaded.
    bool IsLoaded() const override { return m_loaded; }
    void Load() override;
    void Unload() override;

    // Lays the store catalogue over the table's prices: the entries the
    // catalogue names (and the purchase entries, last) become the entries on
    // sale. Nothing without a catalogue, with an empty one, or before Load.
    void ApplyOfflineStore();
    // Applies one catalogue item to the entry: prices, bonus amounts, tags.
    void ApplyOfflineStoreItem(CMarketElement& entry, const game::OfflineStoreItem& item);
    // Installs the purchase manager's entries (not owned) in place of the
    // ruby packs on sale; each is loaded.
    void SetPurchaseEntries(const std::vector<CMarketElement*>& entries);

    // The view: the entries on sale the last filter accepted.
    void SetFilter(MarketPredicate predicate, TMarketSubcategories value);
    // How many entries on sale the predicate accepts; the view stays.
    unsigned GetNumberOfElements(MarketPredicate predicate, TMarketSubcategories value) const;
    const std::vector<CMarketElement*>& GetFilteredElements() const { return m_filtered; }
    unsigned GetFilteredCount() const { return static_cast<unsigned>(m_filtered.size()); }
    // Null when `index` is not below the count.
    CMarketElement* GetFilteredElement(unsigned index) const;
    const std::vector<CMarketElement*>& GetActiveElements() const { return m_active; }
    const std::vector<CMarketElement*>& GetPurchaseEntries() const { return m_purchase; }

    // Stable sorts of the view, respectively of the entries on sale.
    void SortFiltered(int mode);
    void SortAll(int mode);
    int GetSortMode() const { return m_sortMode; }

    // The first entry of the view that is a ruby pack, respectively a coin pack; null when none.
    CMarketElement* GetFirstFilteredPremiumPack() const;
    CMarketElement* GetFirstFilteredCoinPack() const;
    // The entries on sale of the subcategory, in display order; the second
    // keeps only those not locked.
    std::vector<CMarketElement*> GetElementsOfSubcategory(int code) const;
    std::vector<CMarketElement*> GetUnlockedElementsOfSubcategory(int code) const;
    // The first entry on sale of the template; null when none.
    CMarketElement* FindElementByTemplateId(int templateId) const;
    // The first entry on sale whose key text equals `name` byte for byte; null when none.
    CMarketElement* FindElementByName(const std::string& name) const;
    // That entry's template id; -1 when none.
    int FindItemIdByName(const std::string& name) const;
    // Entries on sale that are not locked.
    int CountUnlockedElements() const;
    // Some entry of the last catalogue overlay is cheaper, or gives more, than usual.
    bool HasDiscount() const { return m_discount; }

    // IMarketEntries.
    void RemoveConditionalEntries() override;
    bool IsTemplateOnSale(int templateId) const override {
        return FindElementByTemplateId(templateId) != nullptr;
    }
    void CollectUnlockedTemplatesOfSubcategory(int subcategory, std::vector<int>& out) const override;

    // IMarketPrices: the price of the entry on sale (money kind and amount).
    bool FindPrice(int templateId, int& moneyKind, int& amount) const override;
    // Availability is worked out whenever it is asked for; nothing is kept to refresh.
    void RefreshUnlockedItems(bool markNew) override;

private:
    void DeleteOwnedEntries();
    void Sort(std::vector<CMarketElement*>& list, int mode);

    std::vector<CMarketElement*> m_active;
    std::vector<CMarketElement*> m_filtered;
    std::vector<CMarketElement*> m_all;       // owned
    std::vector<CMarketElement*> m_purchase;  // the purchase manager's
    bool m_loaded = false;
    int m_sortMode = 0;
    bool m_discount = false;
    game::Session* m_session;
};

namespace game {

// The market's entries the game's session answers the quests with: one
// object for the whole run that forwards to the market while it exists and
// answers as the null form while it does not (a loading makes it anew).
IMarketEntries& CurrentMarketEntries();
// The market's prices for the session: they live as long as the program and
// answer from the market that exists now (CMarket::GetInstance()), else as
// the null form.
IMarketPrices& CurrentMarketPrices();

}  // namespace game
