#pragma once
// What the player profile asks of the ads, promotion and age-gate side: the
// child-protection accessor and its store of flags, and the offer-wall
// balance. The null forms stand in until that side exists: no age gate to
// show, nothing remembered, an offer-wall balance of 0.

#include <cstdint>

namespace game {

class IAgeGate {
public:
    virtual ~IAgeGate() = default;
    // The accessor's periodic check (every profile update).
    virtual void Update() = 0;
    virtual bool IsLimitationDateScreenShowed() const = 0;
    virtual void SetLimitationDateScreenShowed(bool shown) = 0;
    virtual void ShowCoppaLimitationDateScreen() = 0;
    virtual bool IsGameFreshInstall() const = 0;
    virtual void SetGameFreshInstall(bool fresh) = 0;
};

class NullAgeGate : public IAgeGate {
public:
    void Update() override {}
    bool IsLimitationDateScreenShowed() const override { return false; }
    void SetLimitationDateScreenShowed(bool) override {}
    void ShowCoppaLimitationDateScreen() override {}
    bool IsGameFreshInstall() const override { return false; }
    void SetGameFreshInstall(bool) override {}
};

class IOfferWall {
public:
    virtual ~IOfferWall() = default;
    virtual int32_t GetOfferWallBalance() const = 0;
    // Lowers the balance by `amount` and reports it to tracking.
    virtual void SpendOfferWallBalance(int32_t amount) = 0;
    // Polls the offer-wall rewards.
    virtual void Update(int32_t elapsedMs) = 0;
    // Claims the network's balance: credited once the network applied the
    // claim (the null form has none to claim).
    virtual void ClaimBalance() {}
};

class NullOfferWall : public IOfferWall {
public:
    int32_t GetOfferWallBalance() const override { return 0; }
    void SpendOfferWallBalance(int32_t) override {}
    void Update(int32_t) override {}
};

}  // namespace game
