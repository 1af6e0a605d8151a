#pragma once
// The program's web services, made once at start: the online settings, one
// URL loader, the timers and the animator on the main loop's clock with the
// view tree they move, the opener of outside addresses and the stack of live
// web views. Pump runs them all once a display refresh, on the main thread.
// OpenPage is the test hook of the input script's "web open" line: a page
// over the game, pausing it, that closes on an "exit:" link.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/Animator.h"
#include "platform/web/MainLoopTimers.h"
#include "platform/web/OnlineSettings.h"
#include "platform/web/OverlayPainter.h"
#include "platform/web/UrlLoader.h"
#include "platform/web/UrlOpener.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebView.h"

namespace platform {

struct WebServicesSettings {
    OnlineSettings online;
    std::string caFile;                    // empty: the process-wide trust
    std::vector<std::string> fileFolders;  // caches, documents, resources
    LoopClock clock;
    UrlOpener::Device device;  // empty: the opener only records
    Size screen{1024.0f, 768.0f};
    // The program's count of outstanding requests, handed to the loader; null: none.
    ovwebtools::RequestsInFlight* inFlight = nullptr;
};

class WebServices {
public:
    explicit WebServices(WebServicesSettings settings);
    ~WebServices();
    WebServices(const WebServices&) = delete;
    WebServices& operator=(const WebServices&) = delete;

    const OnlineSettings& Online() const { return m_settings.online; }
    UrlLoader& Loader() { return m_loader; }
    MainLoopTimers& Timers() { return m_timers; }
    ViewTree& Views() { return m_views; }
    Animator& Animations() { return m_animator; }
    UrlOpener& Opener() { return m_opener; }
    WebViewStack& WebViews() { return m_stack; }
    const WebViewStack& WebViews() const { return m_stack; }
    Size Screen() const { return m_settings.screen; }
    ovwebtools::RequestsInFlight* InFlight() const { return m_settings.inFlight; }

    // A web view with the program's trust and folders, in the stack.
    std::unique_ptr<WebView> MakeWebView(WebViewDelegate* delegate);
    // The test page over the game (a card of three quarters of the screen on a half-dark backdrop).
    void OpenPage(const std::string& url);
    std::size_t OpenPages() const { return m_pages.size(); }

    // Native views over the running game (the community's banners), drawn
    // after the web views each refresh while they live.
    void ShowOverGame(const OverGameView& shown);
    void HideOverGame(ViewId view);
    const std::vector<OverGameView>& OverGame() const { return m_overGame; }
    // Touches on native screens over the game (screen points): a handler
    // that answers true took the touch, and the game's view never gets it.
    // One handler at a time; an empty one takes nothing.
    using OverGameTouch = std::function<bool(Point point, bool ended)>;
    void SetOverGameTouch(OverGameTouch handler) { m_touch = std::move(handler); }
    bool TouchOverGame(Point point, bool ended) { return m_touch && m_touch(point, ended); }
    // The input script's "screen press", "screen type" and "picture" lines
    // for a native screen over the game: true when it acted. One handler at a time.
    enum class Line { kPress, kType, kPicture };
    using OverGameLine = std::function<bool(Line line, const std::string& text)>;
    void SetOverGameLine(OverGameLine handler) { m_line = std::move(handler); }
    bool LineOverGame(Line line, const std::string& text) { return m_line && m_line(line, text); }

    void Pump();

private:
    class HostedPage;

    WebServicesSettings m_settings;
    UrlLoader m_loader;
    MainLoopTimers m_timers;
    ViewTree m_views;
    Animator m_animator;
    UrlOpener m_opener;
    WebViewStack m_stack;
    std::vector<std::unique_ptr<HostedPage>> m_pages;
    std::vector<OverGameView> m_overGame;
    OverGameTouch m_touch;
    OverGameLine m_line;
};

}  // namespace platform
