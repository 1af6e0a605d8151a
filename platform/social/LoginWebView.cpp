#include "platform/social/LoginWebView.h"

#include <utility>

namespace platform {

LoginWebView::LoginWebView(SimNetTransportSettings settings, Delegate& delegate)
    : m_settings(std::move(settings)),
      m_delegate(delegate),
      m_transport(std::make_unique<SimNetTransport>(m_settings)) {}

LoginWebView::~LoginWebView() = default;

void LoginWebView::Load(const std::string& address) {
    Start("GET", address, std::string(), 0);
}

void LoginWebView::Submit(const std::string& address, const std::string& form) {
    Start("POST", address, form, 0);
}

void LoginWebView::Stop() {
    ++m_load;
    m_loading = false;
}

void LoginWebView::Pump() {
    m_transport->Pump();
}

void LoginWebView::Start(const std::string& method, const std::string& address, const std::string& form,
                         int redirects) {
    Stop();
    if (!m_delegate.ShouldStartLoad(address)) return;
    const std::string& server = m_settings.serverUrl;
    if (server.empty() || address.compare(0, server.size(), server) != 0 ||
        (address.size() > server.size() && address[server.size()] != '/')) {
        m_delegate.DidFail("The address is not the server's");
        return;
    }
    m_address = address;
    m_loading = true;
    const int load = m_load;
    std::string target = address.substr(server.size());
    std::string query;
    if (method == "GET") {
        // The transport puts a GET's body after "?" itself.
        const std::size_t question = target.find('?');
        if (question != std::string::npos) {
            query = target.substr(question + 1);
            target.erase(question);
        }
    }
    m_delegate.DidStartLoad(address);
    m_transport->Send(method, target, method == "GET" ? query : form, "application/x-www-form-urlencoded",
                      std::string(),
                      [this, load, redirects](int status, const std::string& body, bool reached) {
                          Answered(load, status, body, reached, redirects);
                      });
}

void LoginWebView::Answered(int load, int status, const std::string& body, bool reached, int redirects) {
    if (load != m_load) return;  // stopped, or replaced by a later load
    m_loading = false;
    if (!reached) return m_delegate.DidFail("The server could not be reached");
    if (status >= 200 && status < 300) return m_delegate.DidFinishLoad(m_address, body);
    if (status >= 300 && status < 400) {
        if (redirects >= kMaxRedirects) return m_delegate.DidFail("Too many redirects");
        std::string next = body;
        if (!next.empty() && next[0] == '/') next = m_settings.serverUrl + next;
        return Start("GET", next, std::string(), redirects + 1);
    }
    m_delegate.DidFail("The server answered " + std::to_string(status));
}

}  // namespace platform
