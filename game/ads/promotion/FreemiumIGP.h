#pragma once
// The cross-promotion page: the redirect server's page of the maker's other
// games in a frame over the paused game (a header picture per language and
// device kind, a back button, a spinner while it loads). Links: the store's
// go outside through the opener's rule and stay on the page, "play:"
// targets likewise, "exit:" closes, other addresses load only over https
// (or http to this machine). A page that fails to load, or has not loaded
// 15 s after its last request started, closes with the no-connection alert.
// One page at a time. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "game/ads/controller/AdQuery.h"
#include "platform/web/MainLoopTimers.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebView.h"

namespace game::ads {

// The picture names of the frame, under "FREEMIUMIGP_RES/".
std::string FreemiumHeaderPicture(int languageIndex, bool tablet, bool landscape);
std::string FreemiumBackPicture(bool tablet);
// The redirect lookup's plain query of a type (0 to 5; empty for any other).
std::string FreemiumRedirectQuery(int type, int languageIndex, const std::string& gameVersion,
                                  const AdDeviceValues& device);
// The no-connection alert of a language and its button.
const char* FreemiumNoConnectionText(int languageIndex);
const char* FreemiumAlertButton(int languageIndex);

struct FreemiumSettings {
    std::string redirectBase;
    std::string key;
    AdDeviceValues device;
    bool tablet = false;
    platform::Size screen{768.0f, 1024.0f};  // either way round: kept as portrait points
    // The header pictures' pixel sizes (landscape, portrait); a phone shows them at half.
    platform::Size headerLandscape{914.0f, 596.0f};
    platform::Size headerPortrait{600.0f, 900.0f};
    std::function<std::unique_ptr<platform::WebView>(platform::WebViewDelegate*)> makeView;
    std::function<bool(const std::string& url)> openOutside;
    // Asks the redirect server for the link in `address` and opens it when
    // the opener's rule allows; `done` false when the request failed.
    std::function<void(const std::string& address, std::function<void(bool ok)> done)> openRedirect;
    // Through the game's alert queue; empty: the native popups.
    std::function<void(const std::string& message, const std::string& button)> alert;
    std::function<void(const std::string& line)> log;  // empty: standard error
};

class FreemiumIGP : private platform::WebViewDelegate {
public:
    static constexpr double kWatchdogSeconds = 15.0;

    FreemiumIGP(platform::MainLoopTimers& timers, platform::ViewTree& views, FreemiumSettings settings);
    ~FreemiumIGP() override;
    FreemiumIGP(const FreemiumIGP&) = delete;
    FreemiumIGP& operator=(const FreemiumIGP&) = delete;

    // Opens the page for the game code; false, changing nothing, while one is
    // open or when no address can be made.
    bool ShowOnView(int languageIndex, const std::string& gameVersion, const std::string& gameCode);
    void QuitIGPFreemium();
    // The redirect lookup of a type (0 to 5: the store, pushes, the social
    // pages, the review); a failed one shows the no-connection alert. False
    // (nothing sent) for another type or without an address.
    bool OpenRedirectLinkWithType(int type, int languageIndex, const std::string& gameVersion);
    // 1 portrait, 2 landscape, 3 both.
    void SetSupportedOrientations(int mask) { m_supported = mask; }
    // Lays the frame out for a status-bar orientation (1 to 4) while open.
    void OrientationChanged(int orientation);
    // A touch at a point of the layout shown (the screen as the frame lies):
    // while open the page takes every touch, as it lies over the whole game,
    // and a finger lifted on the back button closes it. False when closed.
    bool Touch(platform::Point point, bool ended);

    bool IsInFreemiumIGP() const { return m_view != nullptr; }
    bool IsSpinning() const { return m_spinning; }
    const std::string& Url() const { return m_url; }
    platform::WebView* View() { return m_view.get(); }
    platform::ViewId Container() const { return m_container; }
    platform::ViewId Header() const { return m_header; }
    platform::ViewId BackButton() const { return m_back; }
    platform::ViewId Spinner() const { return m_spinner; }
    const std::string& HeaderPicture() const { return m_headerPicture; }

private:
    bool ShouldStartLoad(platform::WebView& view, const std::string& url,
                         platform::NavigationType type) override;
    void DidFinishLoad(platform::WebView& view) override;
    void DidFail(platform::WebView& view, const platform::WebError& error) override;

    void Alert();
    void StopWatchdog();
    void Log(const std::string& line) const;

    platform::MainLoopTimers& m_timers;
    platform::ViewTree& m_views;
    FreemiumSettings m_settings;
    int m_supported = 3;
    int m_language = 0;
    std::string m_version;
    std::string m_url;
    std::string m_headerPicture;
    std::unique_ptr<platform::WebView> m_view;
    platform::ViewId m_container = 0, m_header = 0, m_back = 0, m_spinner = 0;
    bool m_spinning = false;
    platform::TimerId m_watchdog = 0;
};

}  // namespace game::ads
