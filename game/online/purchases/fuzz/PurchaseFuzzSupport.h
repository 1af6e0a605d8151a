#pragma once
// What the purchase manager's fuzz targets share: a store front that hands
// out the given text as its one finished transaction and as its catalogue,
// online services that are always ready, and a manager over them with shop
// entries of a session of its own.

#include <memory>
#include <string>

#include "game/contracts/Session.h"
#include "game/market/MarketElement.h"
#include "game/online/purchases/InAppPurchaseMgr.h"
#include "game/online/purchases/PurchaseStore.h"

namespace purchase_fuzz {

class TextStore : public game::IPurchaseStore {
public:
    bool IsInitialized() const override { return true; }
    int Initialize(const std::map<std::string, std::string>&) override { return 0; }
    int UpdateSetting(const std::string&, const std::string&) override { return 0; }
    void SetCacheFolder(const std::string&) override {}
    void Update(int) override {}
    int Refresh(const std::string&, RefreshDone done) override {
        done(true);
        return 0;
    }
    int GetData(std::string& out) const override {
        out = text;
        return 0;
    }
    int BuyProduct(const std::string&, const std::string&) override { return 0; }
    bool HasPendingTransaction() const override { return pending; }
    int PopTransaction(std::string& out) override {
        if (!pending) return 0x80000003;
        pending = false;
        out = text;
        return 0;
    }
    int CompleteTransaction(const std::string&) override { return 0; }
    int ReprocessTransaction(const std::string&) override { return 0; }
    bool IsLimitationEnabled() const override { return false; }

    std::string text;
    bool pending = false;
};

class ReadyOnline : public game::IPurchaseOnline {
public:
    bool IsReady() override { return true; }
    bool Authorize(std::string& token, std::string& credential) override {
        token = "t";
        credential = "c";
        return true;
    }
    bool GetAsset(const std::string&, std::string&) override { return false; }
};

inline game::PurchaseHost Host(game::Session& session) {
    game::PurchaseHost host;
    host.networkAvailable = [] { return true; };
    host.makeEntry = [&session](const CTemplateEntity* tmpl) {
        return std::make_unique<CMarketElement>(session, tmpl);
    };
    host.isCredited = [](const std::string&) { return false; };
    host.credit = [](int, const std::string&) { return true; };
    return host;
}

}  // namespace purchase_fuzz
