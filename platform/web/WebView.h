#pragma once
// The web view of the promotion, ad and community screens: it loads a
// request, a file address or an HTML text with a base address, keeps the
// page model of what it shows (PageModel.h) and answers script expressions
// from it. Every main-frame navigation (a link tapped, a form submitted, a
// reload, any other, each redirect hop as "other") is put to the delegate's
// ShouldStartLoad before anything is fetched. Only http and https are
// fetched (plain http to a loopback host only), through the view's own URL
// loader with TLS verified and a 4 MiB page cap; file addresses only inside
// the folders the owner names. Any other address reaches ShouldStartLoad and
// is never fetched: allowed, it fails as unsupported. A navigation refused
// while a page loads ends that load with code 102; a new load replaces the
// one under way, which fails as cancelled, as does Stop. An HTTP error
// status still finishes the load.
//
// The delegate hears DidStartLoad, DidFinishLoad and DidFail from Pump
// (once a display refresh, through the stack the view belongs to), never
// inside a call, and may destroy the view from any of its calls.
//
// What the owner shows: the view's frame on the screen, the backdrop dimming
// the screen behind it, whether it is hidden (a new view is, until its owner
// shows it), and whether it pauses the game while it shows. Main thread only.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/PageModel.h"
#include "platform/web/UrlLoader.h"
#include "platform/web/WebGeometry.h"

namespace platform {

enum class NavigationType { kLinkClicked, kFormSubmitted, kReload, kOther };

class WebView;
class WebViewStack;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // False: nothing is loaded (a load under way ends with 102).
    virtual bool ShouldStartLoad(WebView& view, const std::string& url, NavigationType type) = 0;
    virtual void DidStartLoad(WebView& /*view*/) {}
    virtual void DidFinishLoad(WebView& /*view*/) {}
    virtual void DidFail(WebView& /*view*/, const WebError& /*error*/) {}
};

struct WebViewSettings {
    std::string caFile;                    // the certificate to trust; empty: the process-wide one
    std::vector<std::string> fileFolders;  // where file addresses may point (caches, documents, resources)
    std::size_t pageLimit = 4u << 20;
    // The program's count of outstanding requests each page load takes a ticket of; null: none.
    ovwebtools::RequestsInFlight* inFlight = nullptr;
};

struct WebRequest {
    WebRequest() = default;
    explicit WebRequest(std::string address) : url(std::move(address)) {}
    std::string url;
    std::string method = "GET";
    HeaderList headers;
    std::string body;
    double timeoutSeconds = 60.0;
};

class WebView : private UrlLoaderDelegate {
public:
    // `stack` (may be null) pumps and draws the view while it lives.
    WebView(WebViewSettings settings, WebViewDelegate* delegate, WebViewStack* stack);
    ~WebView() override;
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    void SetDelegate(WebViewDelegate* delegate) { m_delegate = delegate; }

    void Load(const WebRequest& request);
    void LoadUrl(const std::string& url) { Load(WebRequest{url}); }
    // The page `html` as if loaded from `baseUrl`.
    void LoadHtml(const std::string& html, const std::string& baseUrl);
    void Stop();
    void Reload();
    bool IsLoading() const { return m_loading; }

    // The page shown and its address (the final one after redirects); its status.
    const PageModel& Page() const { return m_page; }
    const std::string& Url() const { return m_page.url; }
    int Status() const { return m_status; }
    // See PageModel.h; calls are recorded in Calls().
    std::string EvaluateScript(const std::string& expression);
    const std::vector<std::string>& Calls() const { return m_calls; }

    // Hooks for tests and input scripts: taps the first link whose text or
    // address holds `text` (false when none does); submits form `form` with
    // its inputs' values and `values` over them (false without that form);
    // a navigation of any type.
    bool TapLink(const std::string& text);
    bool SubmitForm(const std::vector<std::pair<std::string, std::string>>& values, std::size_t form = 0);
    void Navigate(const WebRequest& request, NavigationType type);

    // What the owner shows.
    void SetFrame(const Rect& frame) { m_frame = frame; }
    const Rect& Frame() const { return m_frame; }
    void SetBackdropAlpha(float alpha) { m_backdrop = alpha; }
    float BackdropAlpha() const { return m_backdrop; }
    void SetHidden(bool hidden) { m_hidden = hidden; }
    bool Hidden() const { return m_hidden; }
    void SetPausesGame(bool pauses) { m_pausesGame = pauses; }
    bool PausesGame() const { return m_pausesGame; }

    // Hands the delegate what happened since the last pump.
    void Pump();

private:
    // UrlLoaderDelegate
    void DidReceiveResponse(LoadHandle load, int status, const HeaderList& headers) override;
    void DidReceiveData(LoadHandle load, const std::string& bytes) override;
    void DidFinish(LoadHandle load) override;
    void DidFail(LoadHandle load, const WebError& error) override;
    bool WillFollowRedirect(LoadHandle load, const std::string& next) override;

    // Asks the delegate; false when refused (or the view went away: `gone`).
    bool Ask(const std::string& url, NavigationType type, bool& gone);
    // The load under way ends with `code`.
    void EndLoad(int code);
    void Begin(const WebRequest& request);
    // A page that needs no fetch (a file, a text) shows at the next pump.
    void BeginLocal(const std::string& body, const std::string& url);
    void ShowPage(const std::string& body, const std::string& url, int status);
    void Fail(int code);
    bool FileAllowed(const std::string& path) const;

    WebViewSettings m_settings;
    WebViewDelegate* m_delegate;
    WebViewStack* m_stack;
    UrlLoader m_loader;
    LoadHandle m_load = 0;
    bool m_loading = false;
    WebRequest m_request;  // the last one started, for Reload
    std::string m_html;    // the last text loaded, when that was the last load
    bool m_wasHtml = false;
    unsigned m_generation = 0;  // of the load under way: work queued for an older one is dropped
    unsigned m_started = 0;     // loads begun: a delegate may begin one inside ShouldStartLoad
    std::string m_loadUrl;      // the address of the hop under way
    int m_loadStatus = 0;
    std::string m_received;
    PageModel m_page;
    int m_status = 0;
    std::vector<std::string> m_calls;
    std::deque<std::function<void()>> m_events;
    Rect m_frame;
    float m_backdrop = 0.0f;
    bool m_hidden = true;
    bool m_pausesGame = false;
    std::shared_ptr<bool> m_alive;
};

// The live web views, in the order they were made: pumped once a display
// refresh, drawn bottom to top, the top-most visible one answering the input
// script's web lines.
class WebViewStack {
public:
    void Add(WebView& view);
    void Remove(WebView& view);
    void Pump();
    // The last made that is not hidden; null when none.
    WebView* TopVisible() const;
    bool AnyPausesGame() const;
    bool AnyVisible() const { return TopVisible() != nullptr; }
    const std::vector<WebView*>& Views() const { return m_views; }

private:
    std::vector<WebView*> m_views;
};

}  // namespace platform
