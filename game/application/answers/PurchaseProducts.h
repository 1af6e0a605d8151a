#pragma once
// The session's purchase contracts, answered by whatever purchase manager
// the game's online services hold at each call (the session is made before
// the manager): the shop's purchase products and the town's purchase
// location. Without a manager they give the null forms' answers.

#include <functional>
#include <string>
#include <vector>

#include "game/onlinecore/OnlineServices.h"

namespace game {

class ForwardPurchaseProducts : public IPurchaseProducts {
public:
    explicit ForwardPurchaseProducts(std::function<IOnlineServices&()> online)
        : m_online(std::move(online)) {}
    // A manager answers.
    bool Answers() const { return &Target() != &NullPurchaseProducts(); }

    void RefreshProducts() override { Target().RefreshProducts(); }
    std::vector<CMarketElement*> GetProductEntries() const override { return Target().GetProductEntries(); }
    bool HasManager() const override { return Target().HasManager(); }
    bool IsStoreBusy() const override { return Target().IsStoreBusy(); }
    bool HasStoreItems() const override { return Target().HasStoreItems(); }
    bool IsStoreAvailable() const override { return Target().IsStoreAvailable(); }
    bool IsPurchaseInProgress() const override { return Target().IsPurchaseInProgress(); }
    bool FindStoreProduct(int templateId, StoreProduct& out) const override {
        return Target().FindStoreProduct(templateId, out);
    }
    bool StartPurchase(int templateId, int location) override {
        return Target().StartPurchase(templateId, location);
    }
    bool GetPromotion(std::string& name, std::string& remaining) const override {
        return Target().GetPromotion(name, remaining);
    }

private:
    IPurchaseProducts& Target() const { return m_online().PurchaseProducts(); }
    std::function<IOnlineServices&()> m_online;
};

class ForwardTownOnline : public ITownOnline {
public:
    explicit ForwardTownOnline(std::function<IOnlineServices&()> online) : m_online(std::move(online)) {}
    bool Answers() const { return &Target() != &NullTownOnline(); }

    void SetPurchaseLocation(int location) override { Target().SetPurchaseLocation(location); }
    void RefreshUpdateNotifications() override { Target().RefreshUpdateNotifications(); }
    bool GetRandomCachedFriend(std::string& friendId) override {
        return Target().GetRandomCachedFriend(friendId);
    }

private:
    ITownOnline& Target() const { return m_online().TownOnline(); }
    std::function<IOnlineServices&()> m_online;
};

}  // namespace game
