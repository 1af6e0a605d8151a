#pragma once
// What the tests of the device-store adapters and the billing service share:
// a simulated device store with a small product table, a fixed clock and
// counted transaction ids, installed as the default store while it lives.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/devicestore/DeviceStore.h"

namespace iap_test {

// 2013-05-01 18:04:09 UTC.
inline constexpr std::int64_t kPurchaseTime = 1367431449;

inline std::vector<platform::StoreProduct> StoreProducts() {
    return {
        {"gems_100", "100 gems", "  A bag of gems\n", true, 0.99, {"en_US", "USD", "$"}, "$0.99", false},
        {"castle", "", "", true, 4.99, {"fr_FR", "EUR", "€"}, "", true},
        {"priceless", "No price", "", false, 0.0, {"en_GB", "GBP", "£"}, "", false},
    };
}

class InstalledStore {
public:
    explicit InstalledStore(const std::string& key = std::string(32, 'k')) {
        store.SetProducts(StoreProducts());
        store.SetKey(key);
        store.SetClock([] { return kPurchaseTime; });
        store.SetIdSource([this] { return std::to_string(++m_lastId); });
        platform::DeviceStore::SetDefault(&store);
    }
    ~InstalledStore() { platform::DeviceStore::ResetForTests(); }
    InstalledStore(const InstalledStore&) = delete;
    InstalledStore& operator=(const InstalledStore&) = delete;

    platform::DeviceStore store;

private:
    int m_lastId = 1000000000;
};

// One row of a table of cases: its name and what it does to a subject.
template <class Subject>
struct Case {
    const char* name;
    std::function<void(Subject&)> run;
};

// Runs each case on a fresh subject of its own.
template <class Subject, std::size_t N>
void RunEach(const Case<Subject> (&cases)[N]) {
    for (const Case<Subject>& c : cases) {
        SCOPED_TRACE(c.name);
        Subject subject;
        c.run(subject);
    }
}

}  // namespace iap_test
