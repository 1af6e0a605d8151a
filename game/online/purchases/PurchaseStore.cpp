/*
 * Adapts the purchase library's store and the online client to the manager's two interfaces. The
 * store half forwards one call at a time and turns the library's result codes into plain ints, so
 * the manager needs none of the library's types. The online half chains the client's blocking
 * calls and reports a bool. Both classes hold just a reference, so the library objects must
 * outlive them, and they add no locking of their own.
 */
#include "game/online/purchases/PurchaseStore.h"

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "iap/Store.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Galdon.h"
#include "webtools/JsonWriter.h"

namespace game {

namespace {

constexpr int kDeviceCredential = 16;
// Selects the text layout that GetCredentialDetails returns.
constexpr int kCredentialForm = 2;  // "type name:user name"
constexpr const char* kStoreScope = "config storage";

}  // namespace

bool LibraryPurchaseStore::IsInitialized() const {
    return m_store.IsInitialized();
}

int LibraryPurchaseStore::Initialize(const std::map<std::string, std::string>& settings) {
    // The library takes its settings as one JSON object. Map keys are unique, so no member is
    // written twice.
    ovwebtools::JsonWriter writer;
    writer.MakeObject();
    for (const auto& [name, value] : settings) writer.insert(name, value);
    return static_cast<int>(m_store.Initialize(writer));
}

int LibraryPurchaseStore::UpdateSetting(const std::string& name, const std::string& value) {
    return static_cast<int>(m_store.UpdateSettings(ovwebtools::CustomAttribute(name, value)));
}

void LibraryPurchaseStore::SetCacheFolder(const std::string& folder) {
    m_store.SetCacheFolder(folder);
}

void LibraryPurchaseStore::Update(int elapsedMs) {
    m_store.Update(elapsedMs);
}

int LibraryPurchaseStore::Refresh(const std::string& configuration, RefreshDone done) {
    // The callback is moved on to the library, and nothing of it is kept here.
    return static_cast<int>(m_store.Refresh(configuration.c_str(), std::move(done)));
}

int LibraryPurchaseStore::GetData(std::string& out) const {
    return static_cast<int>(m_store.GetData(out));
}

int LibraryPurchaseStore::BuyProduct(const std::string& product, const std::string& userData) {
    return static_cast<int>(m_store.BuyProduct(product.c_str(), userData.c_str()));
}

bool LibraryPurchaseStore::HasPendingTransaction() const {
    return m_store.HasTransactions();
}

int LibraryPurchaseStore::PopTransaction(std::string& out) {
    return static_cast<int>(m_store.PopTransaction(out));
}

int LibraryPurchaseStore::CompleteTransaction(const std::string& transaction) {
    // Passed as a C string, so the text ends at its first zero byte.
    return static_cast<int>(m_store.CompleteTransaction(transaction.c_str()));
}

int LibraryPurchaseStore::ReprocessTransaction(const std::string& transaction) {
    return static_cast<int>(m_store.ReprocessTransaction(transaction.c_str()));
}

bool LibraryPurchaseStore::IsLimitationEnabled() const {
    return m_store.IsLimitationEnabled();
}

bool ZephraPurchaseOnline::IsReady() {
    return m_client.IsInitialized();
}

bool ZephraPurchaseOnline::Authorize(std::string& accessToken, std::string& credential) {
    // Must come first: the credential and token read below belong to this login.
    if (m_client.Authorize(kStoreScope, kDeviceCredential, false, nullptr, nullptr) != 0) return false;
    std::string details;
    if (m_client.GetCredentialDetails(kDeviceCredential, kCredentialForm, details) != 0) return false;
    // The outputs are written once both calls have succeeded, so a false return leaves the
    // caller's previous token and credential untouched.
    credential = std::move(details);
    accessToken = m_client.GetCorvaleToken(kDeviceCredential);
    return true;
}

bool ZephraPurchaseOnline::GetAsset(const std::string& name, std::string& bytes) {
    char* data = nullptr;
    std::int32_t length = 0;
    const int result =
        m_client.GetZephraGaldon().GetAsset(name, &data, &length, -1, -1, false, nullptr, nullptr);
    if (result == 0 && data != nullptr && length >= 0) bytes.assign(data, static_cast<std::size_t>(length));
    // The client hands over a malloc-style buffer that this method owns. It is released on failure
    // too, and free accepts null.
    std::free(data);
    return result == 0;
}

}  // namespace game
