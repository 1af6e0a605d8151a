/*
 * Loads pages for a web view and reports to its delegate through queued events. Navigate and
 * LoadHtml ask the delegate first; Begin then reads a file or starts a transfer, whose callbacks
 * collect the body until an event parses it into m_page. Pump runs the loader and then the queued
 * events, so start, finish and failure reach the delegate only from there. m_generation makes the
 * finish of an ended load stale, m_started shows whether the delegate began another load while
 * being asked, and m_alive whether it destroyed the view. The stack pumps its views in turn and
 * finds the top one.
 */
#include "platform/web/WebView.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "webtools/Codecs.h"
#include "webtools/ServiceUrl.h"

namespace platform {

namespace {

// Joins the encoded fields as "name=value" pairs with '&', in form order; no fields give an empty
// string.
std::string EncodeFields(const std::vector<FormField>& fields) {
    std::string out;
    for (const FormField& field : fields) {
        if (!out.empty()) out += '&';
        ovwebtools::UrlEncode(field.name, out);
        out += '=';
        ovwebtools::UrlEncode(field.value, out);
    }
    return out;
}

}  // namespace

// The page limit also serves as the loader's body limit. m_alive is a shared flag, so a copy held
// by a running method can still be read after the view is destroyed.
WebView::WebView(WebViewSettings settings, WebViewDelegate* delegate, WebViewStack* stack)
    : m_settings(std::move(settings)),
      m_delegate(delegate),
      m_stack(stack),
      m_loader(UrlLoaderSettings{m_settings.caFile, m_settings.pageLimit, 5, {}, m_settings.inFlight}),
      m_alive(std::make_shared<bool>(true)) {
    if (m_stack != nullptr) m_stack->Add(*this);
}

WebView::~WebView() {
    *m_alive = false;
    if (m_stack != nullptr) m_stack->Remove(*this);
}

// The delegate may destroy the view during the call, hence the local copy of the flag. When `gone`
// comes back true, the caller must return without touching a member.
bool WebView::Ask(const std::string& url, NavigationType type, bool& gone) {
    gone = false;
    if (m_delegate == nullptr) return true;
    const std::shared_ptr<bool> alive = m_alive;
    const bool allowed = m_delegate->ShouldStartLoad(*this, url, type);
    gone = !*alive;
    return allowed && !gone;
}

// Only queues the report, with no generation check: the failure of a load that was replaced must
// still arrive after the next one has begun.
void WebView::Fail(int code) {
    const WebError error = MakeWebError(code);
    m_events.push_back([this, error] {
        if (m_delegate != nullptr) m_delegate->DidFail(*this, error);
    });
}

void WebView::EndLoad(int code) {
    // With nothing loading there is nothing to report, so Stop on an idle view is silent.
    if (!m_loading) return;
    if (m_load != 0) m_loader.Cancel(m_load);
    m_load = 0;
    m_loading = false;
    // A finish already queued for this load carries the older number and will do nothing.
    ++m_generation;
    Fail(code);
}

void WebView::Navigate(const WebRequest& request, NavigationType type) {
    // Works on a copy, since Reload passes m_request itself and the delegate may start a load that
    // overwrites it.
    WebRequest resolved = request;
    if (!m_page.base.empty()) resolved.url = ResolveUrl(m_page.base, request.url);
    bool gone = false;
    const unsigned started = m_started;
    if (!Ask(resolved.url, type, gone)) {
        // The load under way ends, unless the delegate began another instead
        // (a tapped link loaded again as a plain request).
        if (!gone && m_started == started) EndLoad(WebError::kInterrupted);
        return;
    }
    Begin(resolved);
}

void WebView::Load(const WebRequest& request) {
    Navigate(request, NavigationType::kOther);
}

void WebView::LoadHtml(const std::string& html, const std::string& baseUrl) {
    // Begin refuses "about:" addresses; a page gets "about:blank" only by this way.
    const std::string url = baseUrl.empty() ? std::string("about:blank") : baseUrl;
    bool gone = false;
    const unsigned started = m_started;
    if (!Ask(url, NavigationType::kOther, gone)) {
        if (!gone && m_started == started) EndLoad(WebError::kInterrupted);
        return;
    }
    EndLoad(WebError::kCancelled);
    ++m_started;
    m_html = html;
    m_wasHtml = true;
    BeginLocal(html, url);
}

void WebView::Begin(const WebRequest& request) {
    // Counted even if the load fails at once, so a Navigate still waiting for the delegate's
    // answer sees that another load was tried.
    ++m_started;
    EndLoad(WebError::kCancelled);
    m_wasHtml = false;
    m_request = request;
    const std::string scheme = SchemeOf(request.url);
    if (scheme == "file") {
        const std::string path = FilePathOf(request.url);
        if (!FileAllowed(path)) return Fail(WebError::kUnsupportedAddress);
        std::ifstream in(path, std::ios::binary);
        // One byte more than the limit tells a full page from one too large: with a limit of 10, a
        // 10-byte file ends early, while an 11-byte file fills the buffer.
        std::string body(m_settings.pageLimit + 1, '\0');
        in.read(body.data(), static_cast<std::streamsize>(body.size()));
        body.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        if (!in.eof() && body.size() > m_settings.pageLimit) return Fail(WebError::kPageTooLarge);
        return BeginLocal(body, request.url);
    }
    if ((scheme != "http" && scheme != "https") || !ovwebtools::IsAllowedServiceUrl(request.url))
        return Fail(WebError::kUnsupportedAddress);
    m_loading = true;
    m_loadUrl = request.url;
    m_loadStatus = 0;
    m_received.clear();
    // Queued before the transfer starts, so the delegate hears of the start before the finish or
    // failure.
    m_events.push_back([this] {
        if (m_delegate != nullptr) m_delegate->DidStartLoad(*this);
    });
    UrlLoadRequest load;
    load.url = request.url;
    load.method = request.method;
    load.headers = request.headers;
    load.body = request.body;
    load.timeoutSeconds = request.timeoutSeconds;
    m_load = m_loader.Start(load, *this);
}

// Even a page already in memory is shown by an event, so the caller sees the same order as with a
// transfer, and a Stop before the next pump still cancels it. The status is reported as 200.
void WebView::BeginLocal(const std::string& body, const std::string& url) {
    m_loading = true;
    const unsigned generation = ++m_generation;
    m_events.push_back([this] {
        if (m_delegate != nullptr) m_delegate->DidStartLoad(*this);
    });
    m_events.push_back([this, body, url, generation] {
        if (generation != m_generation) return;
        m_loading = false;
        ShowPage(body, url, 200);
        // The delegate call comes last because the view may be gone when it returns.
        if (m_delegate != nullptr) m_delegate->DidFinishLoad(*this);
    });
}

void WebView::ShowPage(const std::string& body, const std::string& url, int status) {
    m_page = ParsePage(body, url);
    m_status = status;
    // The calls belong to the page they were made on, so a new page starts with none.
    m_calls.clear();
}

void WebView::Stop() {
    EndLoad(WebError::kCancelled);
}

// m_request is the request as first made, so a reload starts at the address before any redirects
// and sends a form's body again.
void WebView::Reload() {
    if (m_wasHtml) return LoadHtml(m_html, m_page.url);
    if (!m_request.url.empty()) Navigate(m_request, NavigationType::kReload);
}

std::string WebView::EvaluateScript(const std::string& expression) {
    return EvaluateOnPage(m_page, expression, m_calls);
}

// Takes the first link whose text or address contains `text`; an empty `text` matches the first
// link. It returns right after Navigate, as the delegate may have destroyed the view and the list
// being walked.
bool WebView::TapLink(const std::string& text) {
    for (const PageLink& link : m_page.links) {
        if (link.text.find(text) == std::string::npos && link.href.find(text) == std::string::npos) continue;
        Navigate(WebRequest{link.url}, NavigationType::kLinkClicked);
        return true;
    }
    return false;
}

bool WebView::SubmitForm(const std::vector<std::pair<std::string, std::string>>& values, std::size_t form) {
    if (form >= m_page.forms.size()) return false;
    const PageForm& chosen = m_page.forms[form];
    // Filled in on a copy, so the page's form keeps its own values for another submit.
    std::vector<FormField> fields = chosen.fields;
    for (const auto& given : values) {
        const auto same = std::find_if(fields.begin(), fields.end(), [&given](const FormField& field) {
            return field.name == given.first;
        });
        // Replaces the first field of that name, otherwise adds one; a name given twice thus ends
        // with the later value.
        if (same != fields.end()) {
            same->value = given.second;
        } else {
            fields.push_back(FormField{given.first, given.second, "text"});
        }
    }
    WebRequest request;
    request.method = chosen.method;
    const std::string action = chosen.action.empty() ? m_page.url : chosen.action;
    if (chosen.method == "POST") {
        request.url = action;
        request.body = EncodeFields(fields);
        request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    } else {
        request.url = action.substr(0, action.find_first_of("?#")) + "?" + EncodeFields(fields);
    }
    Navigate(request, NavigationType::kFormSubmitted);
    return true;
}

bool WebView::FileAllowed(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code error;
    // Resolves links and ".." first, so the comparison below is about where the file really lies.
    // A path that does not exist gives an error and is refused.
    const std::filesystem::path file = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(file, error)) return false;
    for (const std::string& folder : m_settings.fileFolders) {
        if (folder.empty()) continue;
        const std::filesystem::path root = std::filesystem::canonical(folder, error);
        if (error) continue;
        // The closing slash keeps a folder from matching a longer name: "/data/docs" must not
        // admit "/data/docs2/a".
        const std::string prefix = root.string() + (root.string().back() == '/' ? "" : "/");
        if (file.string().compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

void WebView::DidReceiveResponse(LoadHandle load, int status, const HeaderList&) {
    // After EndLoad or a newer load m_load differs, so late callbacks of the old transfer are
    // ignored; the other callbacks check the same.
    if (load != m_load) return;
    m_loadStatus = status;
    m_received.clear();
}

void WebView::DidReceiveData(LoadHandle load, const std::string& bytes) {
    if (load == m_load) m_received += bytes;
}

bool WebView::WillFollowRedirect(LoadHandle load, const std::string& next) {
    if (load != m_load) return false;
    bool gone = false;
    const unsigned started = m_started;
    // A refused redirect ends the whole load, unless the view is gone or the delegate began
    // another load instead.
    if (!Ask(next, NavigationType::kOther, gone)) {
        if (!gone && m_started == started) EndLoad(WebError::kInterrupted);
        return false;
    }
    if (m_started != started) return false;  // the delegate loaded something else
    // The page will be parsed with the address it finally came from, against which its links
    // resolve.
    m_loadUrl = next;
    return true;
}

void WebView::DidFinish(LoadHandle load) {
    if (load != m_load) return;
    // The transfer is over, but m_loading stays true until the event runs. A Stop in between
    // therefore still reports a cancel, raises the generation and keeps this body from being
    // shown.
    m_load = 0;
    const std::string body = std::move(m_received);
    m_received.clear();
    const unsigned generation = m_generation;
    m_events.push_back([this, body, generation] {
        if (generation != m_generation) return;
        m_loading = false;
        ShowPage(body, m_loadUrl, m_loadStatus);
        if (m_delegate != nullptr) m_delegate->DidFinishLoad(*this);
    });
}

void WebView::DidFail(LoadHandle load, const WebError& error) {
    if (load != m_load) return;
    m_load = 0;
    const unsigned generation = m_generation;
    m_events.push_back([this, error, generation] {
        if (generation != m_generation) return;
        m_loading = false;
        if (m_delegate != nullptr) m_delegate->DidFail(*this, error);
    });
}

void WebView::Pump() {
    const std::shared_ptr<bool> alive = m_alive;
    m_loader.Pump();
    if (!*alive) return;
    // What this pump found; what the delegate starts from here waits for the next.
    std::deque<std::function<void()>> ready;
    // The events now sit in a local queue, which outlives the view if one of them destroys it; the
    // events left over are then dropped.
    ready.swap(m_events);
    while (!ready.empty()) {
        const std::function<void()> event = std::move(ready.front());
        ready.pop_front();
        event();
        if (!*alive) return;
    }
}

// The stack holds plain pointers and owns nothing; the order of adding is the order from bottom to
// top.
void WebViewStack::Add(WebView& view) {
    m_views.push_back(&view);
}

void WebViewStack::Remove(WebView& view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), &view), m_views.end());
}

void WebViewStack::Pump() {
    // Walks a copy because a view's delegate may create or destroy views. One destroyed meanwhile
    // is skipped by the check below, and one added waits for the next pump.
    const std::vector<WebView*> views = m_views;
    for (WebView* view : views)
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end()) view->Pump();
}

WebView* WebViewStack::TopVisible() const {
    for (auto it = m_views.rbegin(); it != m_views.rend(); ++it)
        if (!(*it)->Hidden()) return *it;
    return nullptr;
}

bool WebViewStack::AnyPausesGame() const {
    return std::any_of(m_views.begin(), m_views.end(),
                       [](const WebView* view) { return !view->Hidden() && view->PausesGame(); });
}

}  // namespace platform
