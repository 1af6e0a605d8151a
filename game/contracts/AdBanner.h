#pragma once
// What the screens ask of the ad server directly: showing and hiding the
// banner, whether one is requested or up, and the periodic call that drives
// it. The session holds the ads' answer; the null
// form has no banner.

namespace game {

class IAdBanner {
public:
    virtual ~IAdBanner() = default;
    virtual void HideBanner() = 0;
    // Asks for a banner (none while ads are off).
    virtual void ShowBanner() {}
    // A banner is requested or visible.
    virtual bool IsBannerShown() const { return false; }
    virtual void Update() = 0;
};

// The null form.
IAdBanner& NullAdBanner();

}  // namespace game
