#pragma once
// What the screens ask of the ad server directly: hiding the banner and the
// periodic call that drives it. The ads register their answer; the null form
// has no banner.

namespace game {

class IAdBanner {
public:
    virtual ~IAdBanner() = default;
    virtual void HideBanner() = 0;
    virtual void Update() = 0;
};

class NullAdBanner : public IAdBanner {
public:
    void HideBanner() override {}
    void Update() override {}
};

// The registered answer, or the null form.
IAdBanner& GetAdBanner();
// `banner` (not owned) answers from now on; null restores the null form.
void SetAdBanner(IAdBanner* banner);

}  // namespace game
