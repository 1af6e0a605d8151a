/*
 * Builds the purchase store in the constructor, in one of two shapes. With a client and a key that
 * loads, the device store is opened and made the default, the front gets its providers and the
 * online half talks to the client; otherwise a null online half stands in. AddTo then hands both
 * halves on as raw pointers, so this object has to outlive their use.
 */
#include "larkhollow/ProgramPurchases.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "game/online/services/OnlineServices.h"
#include "iap/OVEcommCRMService.h"
#include "iap/PartnerServiceCore.h"
#include "iap/Store.h"
#include "master_libs/Kesto/System.h"

namespace app {

ProgramPurchases::ProgramPurchases(const std::string& serverUrl, const std::string& storeKeyFile,
                                   zephra::Zephra* client, std::function<std::string()> vendor,
                                   std::string igpCode, ovwebtools::RequestsInFlight* inFlight)
    : m_igpCode(std::move(igpCode)) {
    iap::Store& front = iap::Store::GetInstance();
    m_store = std::make_unique<game::LibraryPurchaseStore>(front);
    if (client == nullptr || storeKeyFile.empty()) {
        if (client != nullptr)
            std::fprintf(stderr, "larkhollow: no --store-key: the store takes no purchases\n");
        m_online = std::make_unique<game::NullPurchaseOnline>();
        return;
    }
    const std::string folder = kesto::System::GetUserFolder(nullptr);
    std::string error;
    const std::string products = folder + kProductsFile;
    // An error from exists lands here instead of being thrown. An absent file is no complaint, and
    // one that fails to load is reported while the set-up goes on.
    std::error_code missing;
    if (std::filesystem::exists(products, missing) && !m_device.LoadProducts(products, error))
        std::fprintf(stderr, "larkhollow: the store's products: %s\n", error.c_str());
    // Signed with the server's key, never the empty one.
    if (!m_device.LoadKey(storeKeyFile, error) || !m_device.OpenState(folder + kStateFile, error)) {
        std::fprintf(stderr, "larkhollow: the store is unavailable: %s\n", error.c_str());
        m_online = std::make_unique<game::NullPurchaseOnline>();
        return;
    }
    // The default is a bare pointer to a member, so m_deviceReady is set with it to tell the
    // destructor to take it back.
    platform::DeviceStore::SetDefault(&m_device);
    m_deviceReady = true;
    iap::StoreProviders providers;
    const iap::PartnerSetup setup{serverUrl, {}, inFlight};
    // The setup is captured by copy, since the factory can run after this constructor's locals are
    // gone.
    providers.factories["OVEcommCRMService"] = [setup] {
        return new iap::PartnerServiceFactory<iap::OVEcommCRMService>(setup);
    };
    providers.vendorIdentifier = std::move(vendor);
    front.SetProviders(std::move(providers));
    m_online = std::make_unique<game::ZephraPurchaseOnline>(*client);
}

ProgramPurchases::~ProgramPurchases() {
    if (m_deviceReady) platform::DeviceStore::SetDefault(nullptr);
}

void ProgramPurchases::AddTo(game::sns::OnlineServices& online) {
    online.SetPurchaseStore(m_store.get(), m_online.get(), {{"IGP_shortcode", m_igpCode}});
}

}  // namespace app
