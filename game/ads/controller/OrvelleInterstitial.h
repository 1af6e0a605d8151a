#pragma once
// The maker's own full-screen ad pages on the headless web view: the
// cross-promotion interstitial (type 0), the free-cash offers wall (1) and
// direct videos (2) and the cinema page (3), served by the redirect server.
// It builds the page's encoded address, frames the view over the game in
// landscape, turns the page's special links into actions and tells its
// delegate when the page shows, failed or closed. Links: "goto:" runs the
// in-game link command only; "link:" and "play:" targets and the store's
// links go outside through the opener's rule (https, loopback http, the
// store schemes), anything else is refused and logged without its query;
// "exit:" closes; "unavailable:" closes and reports a failure. A page that
// cannot load (other than cancelled or interrupted) closes and reports a
// failure, so a later show works. One page at a time. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "game/ads/controller/AdQuery.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebView.h"

namespace game::ads {

class OrvelleInterstitialDelegate {
public:
    virtual ~OrvelleInterstitialDelegate() = default;
    // Each with the page type.
    virtual void OrvelleInterstitialDidFinishLoading(int /*type*/) {}
    virtual void OrvelleInterstitialDidFailToLoad(int /*type*/) {}
    virtual void OrvelleInterstitialEnded(int /*type*/) {}
};

// The page language code of an index: "EN" ... "RU"; "EN" for 10 or more.
const char* InterstitialLanguageCode(int index);
// The page's path and query on the redirect server for a type, "%s" for the data.
const char* InterstitialPagePath(int type);
// The page query's plain text ("XXXX" for an empty code, "x.x.x" for an empty version).
std::string InterstitialQueryText(int languageIndex, const std::string& gameCode,
                                  const std::string& gameVersion, const AdDeviceValues& device,
                                  int screenWidth, int screenHeight);

// What the page's link policy does with one address.
enum class PageLinkAction { kLoad, kStore, kLinkOut, kPlay, kExit, kUnavailable, kGoto, kRefuse };
PageLinkAction ClassifyPageLink(const std::string& url);

struct OrvelleSettings {
    std::string redirectBase;
    std::string key;
    AdDeviceValues device;
    platform::Size screen{768.0f, 1024.0f};  // either way round: kept as portrait points
    // A web view over the game (in the program's stack).
    std::function<std::unique_ptr<platform::WebView>(platform::WebViewDelegate*)> makeView;
    // Opens an address outside by the opener's rule; false when refused.
    std::function<bool(const std::string& url)> openOutside;
    // The in-game link command.
    std::function<void(const std::string& command)> gotoLink;
    std::function<void(const std::string& line)> log;  // empty: standard error
};

class OrvelleInterstitial : private platform::WebViewDelegate {
public:
    OrvelleInterstitial(platform::ViewTree& views, OrvelleSettings settings);
    ~OrvelleInterstitial() override;
    OrvelleInterstitial(const OrvelleInterstitial&) = delete;
    OrvelleInterstitial& operator=(const OrvelleInterstitial&) = delete;

    void SetDelegate(OrvelleInterstitialDelegate* delegate) { m_delegate = delegate; }
    // Opens a page of the type; false, changing nothing, while one is open
    // or when no address can be made.
    bool ShowOnView(int languageIndex, const std::string& gameCode, const std::string& gameVersion, int type);
    // Closes the page and reports it ended.
    void QuitInterstitial();
    // Lays the page out for a status-bar orientation (1 to 4) while one is open.
    void OrientationChanged(int orientation);

    bool IsInInterstitial() const { return m_view != nullptr; }
    bool IsOnScreen() const { return m_onScreen; }
    int Type() const { return m_type; }
    const std::string& Url() const { return m_url; }
    platform::WebView* View() { return m_view.get(); }
    // The container and the page in the view tree (0 when closed).
    platform::ViewId Container() const { return m_container; }
    platform::ViewId PageView() const { return m_page; }

private:
    bool ShouldStartLoad(platform::WebView& view, const std::string& url,
                         platform::NavigationType type) override;
    void DidFinishLoad(platform::WebView& view) override;
    void DidFail(platform::WebView& view, const platform::WebError& error) override;

    void Close();
    void Log(const std::string& line) const;

    platform::ViewTree& m_views;
    OrvelleSettings m_settings;
    OrvelleInterstitialDelegate* m_delegate = nullptr;
    std::unique_ptr<platform::WebView> m_view;
    platform::ViewId m_container = 0;
    platform::ViewId m_page = 0;
    bool m_onScreen = false;
    int m_type = 0;
    int m_orientation = 3;
    std::string m_url;
};

}  // namespace game::ads
