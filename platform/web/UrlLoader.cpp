/*
 * Runs each load as a chain of single transfers, one per redirect hop. Start files a load under a
 * new handle and StartHop sends its current request; Pump then reports finished hops to the
 * delegate and either sends the next hop or ends the load. The map of loads is the state they
 * share, and an entry leaves it before its DidFinish or DidFail is called. Delegates may call back
 * into the loader, or destroy it, from inside Pump.
 */
#include "platform/web/UrlLoader.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>

#include "webtools/ErrorCodes.h"
#include "webtools/Log.h"
#include "webtools/OvWebTools.h"
#include "webtools/ServiceUrl.h"

namespace platform {

// Held by pointer in the map, so a reference to it stays good while other loads come and go. One
// connection serves all its hops.
struct UrlLoader::Load {
    UrlLoaderDelegate* delegate = nullptr;
    UrlLoadRequest request;  // the current hop's
    ovwebtools::UrlConnection connection;
    // Redirects followed so far; the first request does not count.
    int hops = 0;
    bool failed = false;  // failed before any transfer: told at the next pump
    WebError error;
};

namespace {

// Asked for the first address in StartHop and again for each redirect target in Pump.
bool Fetchable(const std::string& url) {
    const std::string scheme = SchemeOf(url);
    return (scheme == "https" || scheme == "http") && ovwebtools::IsAllowedServiceUrl(url);
}

// Other 3xx answers, such as 304, are ordinary final answers.
bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The first header of that name wins, whatever its letter case. An absent header and an empty one
// both give an empty string.
std::string HeaderValue(const HeaderList& headers, const char* name) {
    for (const auto& [key, value] : headers) {
        if (key.size() != std::char_traits<char>::length(name)) continue;
        bool same = true;
        for (std::size_t i = 0; i < key.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(key[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return value;
    }
    return std::string();
}

}  // namespace

UrlLoader::UrlLoader(UrlLoaderSettings settings)
    : m_settings(std::move(settings)),
      m_tools(std::make_unique<ovwebtools::OvWebTools>()),
      m_alive(std::make_shared<bool>(true)) {
    ovwebtools::OvWebTools::CreationSettings made;
    made.ownUpdateThread = false;  // pumped by Pump, on the main thread
    made.inFlight = m_settings.inFlight;
    // The loader stays usable as an object: Pump then skips the update and the destructor skips
    // the shutdown.
    if (m_tools->Initialize(made) != ovwebtools::kOk)
        ovwebtools::Log(ovwebtools::kLogMajor, "URL loader: the web tools did not start");
}

UrlLoader::~UrlLoader() {
    *m_alive = false;
    // The flag is already down, so a Pump whose delegate destroyed the loader returns without
    // touching its members. Loads go before the shutdown because their connections come from the
    // tools.
    CancelAll();
    if (m_tools->IsInitialized()) m_tools->Shutdown();
}

LoadHandle UrlLoader::Start(const UrlLoadRequest& request, UrlLoaderDelegate& delegate) {
    // Handles are unique in the process: one delegate may serve several loaders.
    static std::atomic<LoadHandle> next{1};
    // Counting starts at 1, which leaves 0 free to mean no load.
    const LoadHandle handle = next++;
    auto load = std::make_unique<Load>();
    load->delegate = &delegate;
    load->request = request;
    Load& made = *load;
    m_loads.emplace(handle, std::move(load));
    // The load is in the map by now, so a hop that fails to start is found and told by the next
    // Pump.
    StartHop(made);
    return handle;
}

// Sends the load's current request, for Start and for Pump after a redirect. It never calls the
// delegate: a failure only marks the load.
void UrlLoader::StartHop(Load& load) {
    const UrlLoadRequest& request = load.request;
    if (!Fetchable(request.url) || (request.method != "GET" && request.method != "POST")) {
        load.failed = true;
        load.error = MakeWebError(WebError::kUnsupportedAddress);
        return;
    }
    ovwebtools::UrlConnection::CreationSettings settings;
    // NaN, infinite, zero and negative times become 60 seconds and long ones stop at 600, so the
    // milliseconds fit an int: 0.5 gives 500, 900 gives 600000.
    const double seconds = std::isfinite(request.timeoutSeconds) && request.timeoutSeconds > 0.0
                               ? std::min(request.timeoutSeconds, 600.0)
                               : 60.0;
    const int ms = static_cast<int>(seconds * 1000.0);
    // Connecting gets at most 30 seconds of the hop's time: a 45 second request has 30000 ms to
    // connect and 45000 ms to transfer.
    settings.connectTimeoutMs = std::min(ms, 30000);
    settings.noProgressTimeoutMs = ms;
    settings.transferTimeoutMs = ms;
    settings.queueTimeoutMs = 0;
    settings.followRedirects = false;  // each hop is ours: its response is told
    settings.bodyLimit = m_settings.bodyLimit;
    settings.caFile = m_settings.caFile;
    // Later hops reuse the connection, so these settings take effect on the first hop only.
    if (!load.connection.IsHandleValid()) load.connection = m_tools->CreateUrlConnection(settings);
    ovwebtools::UrlRequest made = m_tools->CreateUrlRequest();
    const bool post = request.method == "POST";
    // The chain stops at the first step that fails, and nothing is sent unless every step before
    // it worked.
    bool ok = load.connection.IsHandleValid() && made.IsHandleValid() &&
              made.SetUrl(request.url.c_str()) == 0 &&
              made.SetMethod(post ? ovwebtools::UrlRequest::kPost : ovwebtools::UrlRequest::kGet) == 0 &&
              (!post || made.SetData(request.body) == 0);
    for (const auto& [name, value] : request.headers)
        ok = ok && made.AddHeader(name.c_str(), value.c_str()) == 0;
    if (request.reloadIgnoringCache) ok = ok && made.AddHeader("Cache-Control", "no-cache") == 0;
    ok = ok && load.connection.StartRequest(made) == 0;
    made.Release();
    if (!ok) {
        load.failed = true;
        load.error = MakeWebError(WebError::kConnectionLost);
    }
}

// Frees the load without telling anyone. Pointers into it are dead afterwards, so callers copy the
// delegate and the error first.
void UrlLoader::Ended(LoadHandle handle) {
    const auto it = m_loads.find(handle);
    if (it == m_loads.end()) return;
    it->second->connection.Release();
    m_loads.erase(it);
}

// An unknown or already ended handle is ignored. A running transfer is stopped before its
// connection is released.
void UrlLoader::Cancel(LoadHandle load) {
    const auto it = m_loads.find(load);
    if (it == m_loads.end()) return;
    if (it->second->connection.IsRunning()) it->second->connection.CancelRequest();
    Ended(load);
}

void UrlLoader::CancelAll() {
    while (!m_loads.empty()) Cancel(m_loads.begin()->first);
}

// Still true for a load that failed to start but has not been told; already false inside DidFinish
// and DidFail.
bool UrlLoader::IsLoading(LoadHandle load) const {
    return m_loads.count(load) != 0;
}

void UrlLoader::Pump() {
    if (m_tools->IsInitialized()) m_tools->Update();
    // A copy of the pointer keeps the flag readable after the loader itself is gone.
    const std::shared_ptr<bool> alive = m_alive;
    // The handles are copied because callbacks change the map. Loads they start wait for the next
    // pump.
    std::vector<LoadHandle> handles;
    handles.reserve(m_loads.size());
    for (const auto& entry : m_loads) handles.push_back(entry.first);
    // After each call the load is looked up again: the delegate may have
    // cancelled it, started others or destroyed the loader.
    const auto find = [this, &alive](LoadHandle handle) -> Load* {
        // Must come before the map is touched, since the map dies with the loader.
        if (!*alive) return nullptr;
        const auto it = m_loads.find(handle);
        return it == m_loads.end() ? nullptr : it->second.get();
    };
    for (const LoadHandle handle : handles) {
        Load* load = find(handle);
        if (load == nullptr) {
            // A destroyed loader ends the whole pump; a load that is merely gone is skipped.
            if (!*alive) return;
            continue;
        }
        if (load->failed) {
            UrlLoaderDelegate* delegate = load->delegate;
            const WebError error = load->error;
            Ended(handle);
            delegate->DidFail(handle, error);
            continue;
        }
        ovwebtools::UrlConnection& connection = load->connection;
        if (connection.IsRunning() || connection.GetState() == ovwebtools::UrlConnection::kStateAttached)
            continue;
        UrlLoaderDelegate* delegate = load->delegate;
        if (!connection.IsReady()) {
            const WebError error = ErrorOfTransfer(connection.GetLastError());
            Ended(handle);
            delegate->DidFail(handle, error);
            continue;
        }
        const ovwebtools::UrlResponse response = connection.GetUrlResponse();
        const int status = response.GetResponseCode();
        // Headers and body are copied out before the first callback, which may cancel the load and
        // release its connection.
        const HeaderList headers = response.GetHeaders();
        std::string body;
        response.GetDataAsString(body);
        delegate->DidReceiveResponse(handle, status, headers);
        if (find(handle) == nullptr) continue;
        // The body comes in one piece, and an empty one brings no DidReceiveData.
        if (!body.empty()) {
            delegate->DidReceiveData(handle, body);
            if ((load = find(handle)) == nullptr) continue;
        }
        const std::string location = HeaderValue(headers, "Location");
        if (IsRedirect(status) && !location.empty()) {
            // Resolved against the hop that answered, not the address the load began with.
            const std::string next = ResolveUrl(load->request.url, location);
            const bool downgrade = SchemeOf(load->request.url) == "https" && SchemeOf(next) != "https";
            const std::vector<std::string>& origins = m_settings.redirectOrigins;
            const bool elsewhere = !origins.empty() &&
                                   std::find(origins.begin(), origins.end(), OriginOf(next)) == origins.end();
            const bool refused = downgrade || elsewhere || !Fetchable(next);
            // With a limit of 5, the fifth redirect sees 4 hops and is followed; the sixth sees 5
            // and fails. A refused address is reported as such even when the limit is reached too.
            if (refused || load->hops >= m_settings.maxRedirects) {
                Ended(handle);
                delegate->DidFail(handle, MakeWebError(refused ? WebError::kUnsupportedAddress
                                                               : WebError::kTooManyRedirects));
                continue;
            }
            const bool follow = delegate->WillFollowRedirect(handle, next);
            if ((load = find(handle)) == nullptr) continue;
            if (follow) {
                // As browsers do: 303, and 301 or 302 after a POST, go on as GET.
                if (status == 303 || (load->request.method == "POST" && (status == 301 || status == 302))) {
                    // 307 and 308 skip this and repeat the method and body.
                    load->request.method = "GET";
                    load->request.body.clear();
                }
                load->request.url = next;
                ++load->hops;
                // If this hop cannot start, the load is only marked, and the next pump reports it.
                StartHop(*load);
                continue;
            }
        }
        // Reached by plain answers, redirects without a Location and redirects the delegate
        // declined. An error status such as 404 also finishes rather than fails.
        Ended(handle);
        delegate->DidFinish(handle);
    }
}

}  // namespace platform
