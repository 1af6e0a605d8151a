#pragma once
// Asynchronous requests for the main loop: GET or POST with headers, a
// time-out and the cache policy (nothing is ever cached, so "reload ignoring
// caches" and the default load alike). The transfers run on the HTTP
// layer's workers in an instance of the loader's own; Pump (once a display
// refresh, on the main thread) hands over what arrived: DidReceiveResponse
// for each answer (each redirect hop too, so a delegate that empties its
// buffer on a response keeps only the final body), DidReceiveData, then
// DidFinish or DidFail, each with the handle Start gave. Nothing is called
// inside Start; Cancel ends a load with no later call. Redirects are
// followed here, at most 5, never from https to http, plain http only to a
// loopback host; bodies over the cap fail. The main thread never waits on
// the network.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/WebAddress.h"

namespace ovwebtools {
class RequestsInFlight;
class OvWebTools;
}  // namespace ovwebtools

namespace platform {

using LoadHandle = std::uint64_t;
using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct UrlLoadRequest {
    std::string url;
    std::string method = "GET";  // "GET" or "POST"
    HeaderList headers;
    std::string body;              // POST only
    double timeoutSeconds = 60.0;  // of each hop
    bool reloadIgnoringCache = false;
};

class UrlLoaderDelegate {
public:
    virtual ~UrlLoaderDelegate() = default;
    virtual void DidReceiveResponse(LoadHandle load, int status, const HeaderList& headers) = 0;
    virtual void DidReceiveData(LoadHandle load, const std::string& bytes) = 0;
    virtual void DidFinish(LoadHandle load) = 0;
    virtual void DidFail(LoadHandle load, const WebError& error) = 0;
    // Before a redirect is followed (after its response and data); false
    // takes the redirect's answer as the final one.
    virtual bool WillFollowRedirect(LoadHandle /*load*/, const std::string& /*next*/) { return true; }
};

struct UrlLoaderSettings {
    std::string caFile;  // the certificate to trust; empty: the process-wide one
    std::size_t bodyLimit = 8u << 20;
    int maxRedirects = 5;
    // The servers a redirect may lead to (OriginOf each); empty: any address
    // the loader fetches. A redirect elsewhere fails as an unsupported address.
    std::vector<std::string> redirectOrigins;
    // The program's count of outstanding requests; null: none.
    ovwebtools::RequestsInFlight* inFlight = nullptr;
};

class UrlLoader {
public:
    explicit UrlLoader(UrlLoaderSettings settings = {});
    ~UrlLoader();
    UrlLoader(const UrlLoader&) = delete;
    UrlLoader& operator=(const UrlLoader&) = delete;

    // Starts a load; `delegate` must outlive it (or Cancel it). Its handle,
    // never 0 and unique in the process. A request that cannot start fails
    // at the next pump.
    LoadHandle Start(const UrlLoadRequest& request, UrlLoaderDelegate& delegate);
    void Cancel(LoadHandle load);
    void CancelAll();
    bool IsLoading(LoadHandle load) const;
    std::size_t Loading() const { return m_loads.size(); }
    // Hands over what arrived; main thread.
    void Pump();

private:
    struct Load;
    void StartHop(Load& load);
    void Ended(LoadHandle handle);

    UrlLoaderSettings m_settings;
    std::unique_ptr<ovwebtools::OvWebTools> m_tools;
    std::map<LoadHandle, std::unique_ptr<Load>> m_loads;
    std::shared_ptr<bool> m_alive;
};

}  // namespace platform
