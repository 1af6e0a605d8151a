#pragma once
// The program's purchase store: the simulated device store (its product
// table "store-products.json" and its state "store-state" in the user
// folder, so a purchase paid before a kill is delivered again at the next
// start; its receipts signed with the --store-key key) under the purchase
// library's store front, whose purchase partner is the --server's; the
// online client's login, token and assets for the purchase manager.
// Without a key or an online client there is no store: the manager keeps
// the shipped catalogue and every purchase is refused.

#include <functional>
#include <memory>
#include <string>

#include "game/online/purchases/PurchaseStore.h"
#include "platform/devicestore/DeviceStore.h"

namespace ovwebtools {
class RequestsInFlight;
}
namespace zephra {
class Zephra;
}
namespace game::sns {
class OnlineServices;
}

namespace app {

class ProgramPurchases {
public:
    static constexpr const char* kProductsFile = "store-products.json";
    static constexpr const char* kStateFile = "store-state";

    // `client` (null: none) outlives this; `vendor` is the install's
    // identity, `igpCode` the application's cross-promotion code; the
    // partner services' transfers hold tickets of `inFlight` (may be null).
    ProgramPurchases(const std::string& serverUrl, const std::string& storeKeyFile, zephra::Zephra* client,
                     std::function<std::string()> vendor, std::string igpCode,
                     ovwebtools::RequestsInFlight* inFlight = nullptr);
    ~ProgramPurchases();
    ProgramPurchases(const ProgramPurchases&) = delete;
    ProgramPurchases& operator=(const ProgramPurchases&) = delete;

    // Gives `online` the store front and the online services.
    void AddTo(game::sns::OnlineServices& online);
    bool HasStore() const { return m_deviceReady; }

private:
    platform::DeviceStore m_device;
    bool m_deviceReady = false;
    std::string m_igpCode;
    std::unique_ptr<game::IPurchaseStore> m_store;
    std::unique_ptr<game::IPurchaseOnline> m_online;
};

}  // namespace app
