/*
 * Builds a shop entry for each template that has a price and is listed, then answers searches,
 * counts and price questions from the entries on sale. LoadTemplate creates the entries, Load
 * fills them and brings in the store catalogue and the purchase products, and SetFilter copies a
 * selection into the view. m_all alone owns entries; the active, filtered and purchase lists
 * borrow them, so taking an entry off sale does not free it.
 */
#include "game/market/Market.h"

#include <algorithm>
#include <memory>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/Session.h"
#include "game/market/MarketElement.h"
#include "game/onlinecore/PurchaseProducts.h"

namespace {

class MarketEntriesNow final : public game::IMarketEntries {
public:
    void RemoveConditionalEntries() override { Market().RemoveConditionalEntries(); }
    bool IsTemplateOnSale(int templateId) const override { return Market().IsTemplateOnSale(templateId); }
    void CollectUnlockedTemplatesOfSubcategory(int subcategory, std::vector<int>& out) const override {
        Market().CollectUnlockedTemplatesOfSubcategory(subcategory, out);
    }

private:
    static game::IMarketEntries& Market() {
        // Looked up on each call and not stored, so a market destroyed between two calls leaves no
        // dangling pointer here.
        CMarket* market = CMarket::GetInstance();
        return market != nullptr ? static_cast<game::IMarketEntries&>(*market) : game::NullMarketEntries();
    }
};

// The 0 for an entry without a price record matches none of the named subcategory codes.
int SubcategoryOf(const CMarketElement* entry) {
    const CMarketPriceEntity* price = entry->GetPriceEntity();
    return price != nullptr ? price->GetSubcategory() : 0;
}

// A decoration is listed only when its shop-listing field is not 0.
bool IsListed(const CTemplateEntity& tmpl) {
    if (!tmpl.IsDecoration()) return true;
    const auto* decoration = dynamic_cast<const CDecorationTemplateEntity*>(&tmpl);
    // A template that reports itself a decoration but is of another class has no field to read and
    // counts as listed.
    return decoration == nullptr || decoration->GetDecorationInt1() != 0;
}

game::IMarketPrices& CurrentMarket() {
    CMarket* market = CMarket::GetInstance();
    return market != nullptr ? static_cast<game::IMarketPrices&>(*market) : game::NullMarketPrices();
}

class MarketPricesForwarder final : public game::IMarketPrices {
public:
    bool FindPrice(int templateId, int& moneyKind, int& amount) const override {
        return CurrentMarket().FindPrice(templateId, moneyKind, amount);
    }
    void RefreshUnlockedItems(bool markNew) override { CurrentMarket().RefreshUnlockedItems(markNew); }
};

}  // namespace

game::IMarketPrices& game::CurrentMarketPrices() {
    // Built on the first call and kept until the program ends, so the reference can be taken
    // before any market exists.
    static MarketPricesForwarder forwarder;
    return forwarder;
}

CMarket::CMarket(game::Session& session) : m_session(&session) {}

CMarket::~CMarket() {
    // Must come first: it walks m_active, whose entries have to exist still, including the
    // purchase manager's, which are not deleted here.
    Unload();
    DeleteOwnedEntries();
    m_purchase.clear();
}

void CMarket::DeleteOwnedEntries() {
    for (CMarketElement* entry : m_all) {
        // These two lists can also hold entries owned elsewhere, so only the pointer about to be
        // deleted is taken out, while m_active is emptied whole.
        std::erase(m_filtered, entry);
        std::erase(m_purchase, entry);
        delete entry;
    }
    m_all.clear();
    m_active.clear();
}

void CMarket::LoadTemplate() {
    DeleteOwnedEntries();
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (templates != nullptr) {
        for (const auto& item : templates->GetItems()) {
            if (item.second == nullptr) continue;
            auto entry = std::make_unique<CMarketElement>(*m_session, item.second.get());
            // A rejected entry is freed by its unique_ptr; an accepted one is released into
            // m_active and owned through m_all once that copy is made below.
            if (entry->GetPriceEntity() != nullptr && IsListed(*item.second))
                m_active.push_back(entry.release());
        }
    }
    m_all = m_active;
}

void CMarket::Load() {
    m_purchase.clear();
    bool loaded = true;
    for (CMarketElement* entry : m_active) {
        if (!entry->IsLoaded()) {
            entry->Load();
            // One failure makes the result false but the loop goes on: if the second of three
            // entries fails, the third is still loaded.
            loaded = loaded && entry->IsLoaded();
        }
        if (SubcategoryOf(entry) == kSubcategoryRubyPacks) m_purchase.push_back(entry);
    }
    ApplyOfflineStore();
    game::IPurchaseProducts& products = m_session->purchaseProducts;
    products.RefreshProducts();
    const std::vector<CMarketElement*> current = products.GetProductEntries();
    // An empty product list leaves the purchase entries and the ruby packs on sale as they are.
    if (!current.empty()) SetPurchaseEntries(current);
    m_loaded = loaded;
}

void CMarket::Unload() {
    for (CMarketElement* entry : m_active) {
        if (entry->IsLoaded()) entry->Unload();
    }
    m_loaded = false;
}

// Old packs are unloaded before new ones are loaded, so an entry in both lists is loaded again.
// New packs go to the end: house, pack A, shop, given pack B, becomes house, shop, pack B. The
// filtered view is not rebuilt here; that takes a new SetFilter.
void CMarket::SetPurchaseEntries(const std::vector<CMarketElement*>& entries) {
    m_purchase = entries;
    std::vector<CMarketElement*> active;
    active.reserve(m_active.size() + entries.size());
    for (CMarketElement* entry : m_active) {
        if (SubcategoryOf(entry) == kSubcategoryRubyPacks) {
            entry->Unload();
        } else {
            active.push_back(entry);
        }
    }
    for (CMarketElement* entry : entries) {
        if (entry == nullptr) continue;
        active.push_back(entry);
        entry->Load();
    }
    m_active = std::move(active);
}

void CMarket::SetFilter(MarketPredicate predicate, TMarketSubcategories value) {
    m_filtered.clear();
    // A null predicate leaves the view empty, not unchanged.
    if (predicate == nullptr) return;
    for (CMarketElement* entry : m_active) {
        if (predicate(value, entry->GetPriceEntity())) m_filtered.push_back(entry);
    }
}

unsigned CMarket::GetNumberOfElements(MarketPredicate predicate, TMarketSubcategories value) const {
    if (predicate == nullptr) return 0;
    unsigned count = 0;
    for (const CMarketElement* entry : m_active) {
        // Must stay the same test as in SetFilter, or the count would differ from the view that
        // filter gives.
        if (predicate(value, entry->GetPriceEntity())) ++count;
    }
    return count;
}

CMarketElement* CMarket::GetFilteredElement(unsigned index) const {
    return index < m_filtered.size() ? m_filtered[index] : nullptr;
}

CMarketElement* CMarket::GetFirstFilteredPremiumPack() const {
    for (CMarketElement* entry : m_filtered) {
        if (SubcategoryOf(entry) == kSubcategoryRubyPacks) return entry;
    }
    return nullptr;
}

CMarketElement* CMarket::GetFirstFilteredCoinPack() const {
    for (CMarketElement* entry : m_filtered) {
        if (SubcategoryOf(entry) == kSubcategoryCoinPacks) return entry;
    }
    return nullptr;
}

std::vector<CMarketElement*> CMarket::GetElementsOfSubcategory(int code) const {
    std::vector<CMarketElement*> out;
    for (CMarketElement* entry : m_active) {
        if (SubcategoryOf(entry) == code) out.push_back(entry);
    }
    return out;
}

std::vector<CMarketElement*> CMarket::GetUnlockedElementsOfSubcategory(int code) const {
    std::vector<CMarketElement*> out;
    for (CMarketElement* entry : m_active) {
        if (SubcategoryOf(entry) == code && !entry->IsLocked()) out.push_back(entry);
    }
    return out;
}

// An entry taken off sale is not found although m_all still owns it. IsTemplateOnSale and
// FindPrice rest on this search, so they follow the same rule.
CMarketElement* CMarket::FindElementByTemplateId(int templateId) const {
    for (CMarketElement* entry : m_active) {
        if (entry->GetTemplateId() == templateId) return entry;
    }
    return nullptr;
}

CMarketElement* CMarket::FindElementByName(const std::string& name) const {
    for (CMarketElement* entry : m_active) {
        const CMarketPriceEntity* price = entry->GetPriceEntity();
        if (price != nullptr && price->GetNameKey() == name) return entry;
    }
    return nullptr;
}

int CMarket::FindItemIdByName(const std::string& name) const {
    const CMarketElement* entry = FindElementByName(name);
    return entry != nullptr ? entry->GetTemplateId() : -1;
}

void CMarket::RemoveConditionalEntries() {
    // Only the sale list shrinks: the objects live on in m_all, and LoadTemplate lists them again
    // when it rebuilds. An entry without a price record stays.
    std::erase_if(m_active, [](const CMarketElement* entry) {
        const CMarketPriceEntity* price = entry->GetPriceEntity();
        return price != nullptr && IsConditional(*price);
    });
}

int CMarket::CountUnlockedElements() const {
    return static_cast<int>(std::count_if(m_active.begin(), m_active.end(),
                                          [](const CMarketElement* e) { return !e->IsLocked(); }));
}

bool CMarket::FindPrice(int templateId, int& moneyKind, int& amount) const {
    const CMarketElement* entry = FindElementByTemplateId(templateId);
    const CMarketPriceEntity* price = entry != nullptr ? entry->GetPriceEntity() : nullptr;
    // On failure both outputs keep the caller's values, so the result has to be checked before
    // they are used.
    if (price == nullptr) return false;
    moneyKind = price->GetCurrency();
    amount = price->GetPrice();
    return true;
}

void CMarket::RefreshUnlockedItems(bool /*markNew*/) {}

void CMarket::CollectUnlockedTemplatesOfSubcategory(int subcategory, std::vector<int>& out) const {
    // Ids are appended without clearing the list, so calls for several subcategories can gather
    // into one.
    for (const CMarketElement* element : GetUnlockedElementsOfSubcategory(subcategory))
        out.push_back(element->GetTemplateId());
}

namespace game {

IMarketEntries& CurrentMarketEntries() {
    static MarketEntriesNow entries;
    return entries;
}

}  // namespace game
