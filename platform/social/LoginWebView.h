#pragma once
// The web view a login screen shows, as far as a network's sign-in pages need
// one: it loads addresses of the server it is given over HTTPS and follows
// the server's redirects itself (a 3xx answer's body is the next address),
// asking its delegate before every load, the first one and each form sent
// too, as a web view asks its delegate; a load the delegate declines is not
// made. A page answered 2xx is handed to the delegate whole; anything else
// (no answer, another status, an address off the server, too many
// redirects) fails the load. Nothing runs inside a call: Pump hands over
// what arrived. It keeps no cookies: the server keeps the browser's sign-in.
#include <memory>
#include <string>

#include "platform/social/SimNetTransport.h"

namespace platform {

class LoginWebView {
public:
    static constexpr int kMaxRedirects = 10;

    class Delegate {
    public:
        virtual ~Delegate() = default;
        // False: the address is not loaded (the view stops there).
        virtual bool ShouldStartLoad(const std::string& address) = 0;
        virtual void DidStartLoad(const std::string& address) = 0;
        virtual void DidFinishLoad(const std::string& address, const std::string& page) = 0;
        virtual void DidFail(const std::string& error) = 0;
    };

    // `delegate` outlives the view.
    LoginWebView(SimNetTransportSettings settings, Delegate& delegate);
    ~LoginWebView();
    LoginWebView(const LoginWebView&) = delete;
    LoginWebView& operator=(const LoginWebView&) = delete;

    // A GET of `address`, dropping the load under way.
    void Load(const std::string& address);
    // A form (application/x-www-form-urlencoded) POSTed to `address`.
    void Submit(const std::string& address, const std::string& form);
    // Drops the load under way: its answer is never handed over.
    void Stop();
    // Hands over what arrived since the last pump.
    void Pump();
    bool IsLoading() const { return m_loading; }
    // The address of the last load started.
    const std::string& CurrentAddress() const { return m_address; }

private:
    void Start(const std::string& method, const std::string& address, const std::string& form, int redirects);
    void Answered(int load, int status, const std::string& body, bool reached, int redirects);

    SimNetTransportSettings m_settings;
    Delegate& m_delegate;
    std::unique_ptr<SimNetTransport> m_transport;
    std::string m_address;
    int m_load = 0;  // the load whose answer is awaited
    bool m_loading = false;
};

}  // namespace platform
