#pragma once
// What the purchase manager asks of the purchase store and of the online
// services, so tests can answer with stand-ins: IPurchaseStore is the store
// front (LibraryPurchaseStore answers it with the purchase library's
// iap::Store), IPurchaseOnline the online-services client's login, token
// and assets (ZephraPurchaseOnline answers it with the client). The store
// front is called from the manager's worker and from the main thread; it
// locks inside. The online calls run on the worker only and may block.

#include <functional>
#include <map>
#include <string>

namespace iap {
class Store;
}
namespace zephra {
class Zephra;
}

namespace game {

class IPurchaseStore {
public:
    using RefreshDone = std::function<void(bool ok)>;
    virtual ~IPurchaseStore() = default;

    virtual bool IsInitialized() const = 0;
    // The creation settings, every value a text; 0 when initialised.
    virtual int Initialize(const std::map<std::string, std::string>& settings) = 0;
    virtual int UpdateSetting(const std::string& name, const std::string& value) = 0;
    virtual void SetCacheFolder(const std::string& folder) = 0;
    // Advances the store's timers; its callbacks run on the calling thread.
    virtual void Update(int elapsedMs) = 0;
    // Confirms the catalogue of the "iap" configuration; `done` runs inside Update.
    virtual int Refresh(const std::string& configuration, RefreshDone done) = 0;
    // The confirmed catalogue's text: 0, else an error code (out unchanged).
    virtual int GetData(std::string& out) const = 0;
    virtual int BuyProduct(const std::string& product, const std::string& userData) = 0;
    virtual bool HasPendingTransaction() const = 0;
    virtual int PopTransaction(std::string& out) = 0;
    virtual int CompleteTransaction(const std::string& transaction) = 0;
    virtual int ReprocessTransaction(const std::string& transaction) = 0;
    virtual bool IsLimitationEnabled() const = 0;
};

class IPurchaseOnline {
public:
    virtual ~IPurchaseOnline() = default;
    // The client's service locator has answered.
    virtual bool IsReady() = 0;
    // Authorises the store's scope with the anonymous device login (blocks):
    // its access token and credential text ("type:user"); false on failure.
    virtual bool Authorize(std::string& accessToken, std::string& credential) = 0;
    // Downloads the whole asset (blocks); false on failure.
    virtual bool GetAsset(const std::string& name, std::string& bytes) = 0;
};

// No online services: never ready, nothing authorised or downloaded.
class NullPurchaseOnline : public IPurchaseOnline {
public:
    bool IsReady() override { return false; }
    bool Authorize(std::string&, std::string&) override { return false; }
    bool GetAsset(const std::string&, std::string&) override { return false; }
};

class LibraryPurchaseStore : public IPurchaseStore {
public:
    explicit LibraryPurchaseStore(iap::Store& store) : m_store(store) {}
    bool IsInitialized() const override;
    int Initialize(const std::map<std::string, std::string>& settings) override;
    int UpdateSetting(const std::string& name, const std::string& value) override;
    void SetCacheFolder(const std::string& folder) override;
    void Update(int elapsedMs) override;
    int Refresh(const std::string& configuration, RefreshDone done) override;
    int GetData(std::string& out) const override;
    int BuyProduct(const std::string& product, const std::string& userData) override;
    bool HasPendingTransaction() const override;
    int PopTransaction(std::string& out) override;
    int CompleteTransaction(const std::string& transaction) override;
    int ReprocessTransaction(const std::string& transaction) override;
    bool IsLimitationEnabled() const override;

private:
    iap::Store& m_store;
};

class ZephraPurchaseOnline : public IPurchaseOnline {
public:
    explicit ZephraPurchaseOnline(zephra::Zephra& client) : m_client(client) {}
    bool IsReady() override;
    bool Authorize(std::string& accessToken, std::string& credential) override;
    bool GetAsset(const std::string& name, std::string& bytes) override;

private:
    zephra::Zephra& m_client;
};

}  // namespace game
