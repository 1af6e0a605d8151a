#pragma once
// What the screens ask of the ad server directly: hiding the banner and the
// periodic call that drives it. The session holds the ads' answer; the null
// form has no banner.

namespace game {

class IAdBanner {
public:
    virtual ~IAdBanner() = default;
    virtual void HideBanner() = 0;
    virtual void Update() = 0;
};

// The null form.
IAdBanner& NullAdBanner();

}  // namespace game
