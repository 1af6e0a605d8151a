/*
 * Builds the web services from one settings object and drives them from a single Pump. Web views
 * made here join m_stack, which pumps them; the test pages are owned by m_pages and act as their
 * own views' delegates. A page that wants to close only marks itself, and Pump frees it once the
 * stack has finished running. Native views shown over the game are held by id and dropped when the
 * view tree no longer knows them.
 */
#include "platform/web/WebServices.h"

#include <algorithm>
#include <utility>

namespace platform {

// The test page: any http, https or file address loads; "exit:" closes it
// (at the next pump), an address the opener takes goes outside.
class WebServices::HostedPage : public WebViewDelegate {
public:
    // m_owner is declared before m_view, so it is set when the view is made. The view gets `this`
    // as its delegate and is destroyed with the page.
    explicit HostedPage(WebServices& owner) : m_owner(owner), m_view(owner.MakeWebView(this)) {}
    WebView& View() { return *m_view; }
    bool Closed() const { return m_closed; }

    bool ShouldStartLoad(WebView&, const std::string& url, NavigationType) override {
        const std::string scheme = SchemeOf(url);
        if (scheme == "exit") {
            // This runs inside the view's own call, so the page is only marked and hidden here;
            // Pump destroys it later.
            m_closed = true;
            m_view->SetHidden(true);
            return false;
        }
        if (scheme == "http" || scheme == "https" || scheme == "file" || scheme == "about") return true;
        m_owner.Opener().Open(url);
        return false;
    }

private:
    WebServices& m_owner;
    std::unique_ptr<WebView> m_view;
    bool m_closed = false;
};

// m_settings is declared first because the other members are built from it, and m_views stands
// before the animator that refers to it. The loader's limits repeat the defaults because the
// settings are filled by position.
WebServices::WebServices(WebServicesSettings settings)
    : m_settings(std::move(settings)),
      // The game's queries carry the install id: their redirects stay on the
      // servers the online settings name.
      m_loader(UrlLoaderSettings{m_settings.caFile, UrlLoaderSettings().bodyLimit,
                                 UrlLoaderSettings().maxRedirects, OnlineOrigins(m_settings.online),
                                 m_settings.inFlight}),
      m_timers(m_settings.clock),
      m_animator(m_views, m_settings.clock),
      m_opener(m_settings.device) {}

// A web view takes itself off m_stack when destroyed, so the stack must still exist then. The same
// holds for views handed out by MakeWebView: their owners must drop them before this object goes.
WebServices::~WebServices() {
    m_pages.clear();
}

std::unique_ptr<WebView> WebServices::MakeWebView(WebViewDelegate* delegate) {
    WebViewSettings settings;
    settings.caFile = m_settings.caFile;
    settings.fileFolders = m_settings.fileFolders;
    settings.inFlight = m_settings.inFlight;
    return std::make_unique<WebView>(std::move(settings), delegate, &m_stack);
}

void WebServices::OpenPage(const std::string& url) {
    auto page = std::make_unique<HostedPage>(*this);
    WebView& view = page->View();
    const Size screen = m_settings.screen;
    // An eighth of the screen stays free on each side: 1024 × 768 gives a card at (128, 96) of 768
    // × 576.
    view.SetFrame(
        Rect{screen.width / 8.0f, screen.height / 8.0f, screen.width * 0.75f, screen.height * 0.75f});
    view.SetBackdropAlpha(0.5f);
    view.SetPausesGame(true);
    view.SetHidden(false);
    // Moving the pointer leaves the page where it is on the heap, so `view` stays valid for the
    // load below.
    m_pages.push_back(std::move(page));
    view.LoadUrl(url);
}

void WebServices::ShowOverGame(const OverGameView& shown) {
    // Keeps one entry per view; showing a view again replaces its entry and moves it to the end.
    HideOverGame(shown.view);
    m_overGame.push_back(shown);
}

void WebServices::HideOverGame(ViewId view) {
    m_overGame.erase(std::remove_if(m_overGame.begin(), m_overGame.end(),
                                    [view](const OverGameView& shown) { return shown.view == view; }),
                     m_overGame.end());
}

void WebServices::Pump() {
    m_loader.Pump();
    m_stack.Pump();
    m_timers.Pump();
    m_animator.Pump();
    // Comes after the four pumps, so an entry whose view was destroyed during them is gone before
    // this call returns.
    m_overGame.erase(
        std::remove_if(m_overGame.begin(), m_overGame.end(),
                       [this](const OverGameView& shown) { return !m_views.Exists(shown.view); }),
        m_overGame.end());
    m_pages.erase(std::remove_if(m_pages.begin(), m_pages.end(),
                                 [](const std::unique_ptr<HostedPage>& page) { return page->Closed(); }),
                  m_pages.end());
}

}  // namespace platform
