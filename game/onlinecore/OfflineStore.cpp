/*
 * Serves one static, constant store whose item list is never filled, so the returned references
 * stay valid between calls.
 */
#include "game/onlinecore/OfflineStore.h"

namespace game {

namespace {

class NoStore : public IOfflineStore {
public:
    const std::vector<OfflineStoreItem>& GetItems() const override { return m_none; }

private:
    std::vector<OfflineStoreItem> m_none;
};

}  // namespace

const IOfflineStore& NullOfflineStore() {
    static const NoStore store;
    return store;
}

}  // namespace game
