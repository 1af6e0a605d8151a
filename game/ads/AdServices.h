#pragma once
// What the game object asks of the ads: the ad banner hidden on pause, the
// ad-server manager's return to the foreground and its deletion. The null
// form stands in until the ads exist: no banner, no manager.

namespace game {

class IOfferWall;

class IAdServices {
public:
    virtual ~IAdServices() = default;
    virtual void HideBanner() = 0;
    // The ad-server manager reacts to the game's return, when it exists.
    virtual void OnEnterForeground() = 0;
    virtual void DestroyAdServerManager() = 0;
    // Made once while the connection state loads; the null form makes none.
    virtual void CreateAdServerManager() {}
    // The free-cash button and offer, and the banner, for the shop and the
    // options window: none without a manager.
    virtual bool IsCashButtonVisible() const { return false; }
    virtual bool ShowFreeCash() { return false; }
    virtual bool IsInFreeCash() const { return false; }
    virtual bool IsBannerShown() const { return false; }
    // The player's offer wall; null: its null form.
    virtual IOfferWall* OfferWall() { return nullptr; }
};

// Does nothing: the subsystem does not exist yet.
class NullAdServices : public IAdServices {
public:
    void HideBanner() override;
    void OnEnterForeground() override;
    void DestroyAdServerManager() override;
};

}  // namespace game
