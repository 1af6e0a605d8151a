#pragma once
// The store layer's offline catalogue (oi::OfflineStore) as the shop reads
// it: each item's name, the first billing method's prices and former prices,
// its quantity, the bonus's regular quantity and its categories as tags.
// Read afresh on every call, so the shop sees what the configuration last
// gave the catalogue.

#include <vector>

#include "game/onlinecore/OfflineStore.h"

namespace oi {
class OfflineStore;
}

namespace game {

class OfflineCatalogue : public IOfflineStore {
public:
    explicit OfflineCatalogue(const oi::OfflineStore& store) : m_store(store) {}
    // Valid until the next call.
    const std::vector<OfflineStoreItem>& GetItems() const override;

private:
    const oi::OfflineStore& m_store;
    mutable std::vector<OfflineStoreItem> m_items;
};

}  // namespace game
