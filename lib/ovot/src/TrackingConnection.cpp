/*
 * Carries one JSON request at a time from the tracking manager to its server and hands the answer
 * back through a handler. Init must succeed first; after that Send starts a transfer, Pump moves
 * the web tools on, and Update notices the end and calls Deliver. The waiting flag ties these
 * together: only a started request sets it, and Update clears it before delivering.
 */
#include "lib/ovot/src/TrackingConnection.h"

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/TrackingManager.h"
#include "webtools/ServiceUrl.h"
#include "webtools/UrlRequest.h"
#include "webtools/UrlResponse.h"

namespace ovot {

namespace {

constexpr std::size_t kLargestExpectedBody = 10000;
constexpr const char* kAcknowledgementPath = "/get_last_sent_package_id.php";

// Uses GetExisting so that reporting an error never creates a manager. The text goes through "%s",
// so a "%" inside it is not taken as a format.
void Report(int code, const std::string& text) {
    if (TrackingManager* manager = TrackingManager::GetExisting())
        manager->ReportError(code, 1, "%s", text.c_str());
}

}  // namespace

TrackingConnection::~TrackingConnection() {
    // The connection handle comes from these web tools, so it is released before they shut down.
    m_connection.Release();
    if (m_webTools.IsInitialized()) m_webTools.Shutdown();
}

bool TrackingConnection::Init(const std::string& baseUrl, Handler handler, TrackingManager* manager) {
    // A second call changes nothing: the first address, handler and manager stay in force even if
    // others are passed.
    if (m_initialised) return true;
    if (baseUrl.empty()) {
        Report(57205, "");
        return false;
    }
    if (!handler) {
        Report(57206, "");
        return false;
    }
    if (manager == nullptr) {
        Report(57207, "");
        return false;
    }
    if (!ovwebtools::IsAllowedServiceUrl(baseUrl)) {
        // Events leave the device only over TLS (plain http to this machine's test servers).
        manager->LogText(11, "[TC]Refused the tracking server address " + baseUrl + ": not https.");
        return false;
    }
    if (!m_webTools.IsInitialized()) {
        ovwebtools::OvWebTools::CreationSettings settings;
        settings.ownUpdateThread = false;
        settings.inFlight = GetTrackingHost().inFlight;
        if (m_webTools.Initialize(settings) != 0) {
            Report(57204, "");
            return false;
        }
    }
    // Members are filled only after all checks have passed, so a refused Init leaves the object
    // unset and can be tried again.
    m_connection = m_webTools.CreateUrlConnection();
    m_baseUrl = baseUrl;
    m_handler = std::move(handler);
    m_manager = manager;
    m_initialised = true;
    return true;
}

bool TrackingConnection::Send(const std::string& body, int kind) {
    if (m_baseUrl.empty()) {
        Report(57208, "");
        return false;
    }
    // The path is appended as it stands: an address ending in "/up" becomes
    // "/up/get_last_sent_package_id.php".
    const std::string url = kind == kAcknowledgement ? m_baseUrl + kAcknowledgementPath : m_baseUrl;
    if (!m_connection.IsHandleValid()) return false;
    const int state = m_connection.GetState();
    if (state == ovwebtools::UrlConnection::kStateAttached ||
        state == ovwebtools::UrlConnection::kStateRunning)
        return false;
    if (state == ovwebtools::UrlConnection::kStateError) {
        m_connection.CancelRequest();
        m_connection.Release();
        m_connection = m_webTools.CreateUrlConnection();
        if (!m_connection.IsHandleValid()) return false;
    }
    ovwebtools::UrlRequest request = m_webTools.CreateUrlRequest();
    if (!request.IsHandleValid()) return false;
    request.SetUrl(url.c_str());
    request.SetData(body);
    request.SetMethod(2);
    request.AddHeader("Content-Type", "application/json");
    const bool started = m_connection.StartRequest(request) == 0;
    request.Release();
    // A request that did not start leaves the flag false, so its failure shows only in the return
    // value and the handler is not called for it.
    m_waiting = started;
    return started;
}

void TrackingConnection::Pump() {
    if (m_webTools.IsInitialized()) m_webTools.Update();
}

void TrackingConnection::Update() {
    if (!m_waiting) return;
    if (!m_connection.IsHandleValid()) {
        m_waiting = false;
        return Deliver(0, {});
    }
    if (m_connection.IsRunning() || m_connection.GetState() == ovwebtools::UrlConnection::kStateAttached)
        return;
    // Cleared before Deliver because the handler may call Send, which sets the flag again for the
    // new request; clearing it afterwards would lose that request's response.
    m_waiting = false;
    if (m_connection.IsError()) return Deliver(0, {});
    const ovwebtools::UrlResponse response = m_connection.GetUrlResponse();
    if (!response.IsHandleValid()) return Deliver(0, {});
    std::string body;
    // An unreadable body is delivered as empty, still with the real HTTP status.
    if (response.GetDataAsString(body) != 0) body.clear();
    Deliver(response.GetResponseCode(), body);
}

void TrackingConnection::Deliver(int status, const std::string& body) {
    if (!m_handler) {
        Report(57200, "");
        return;
    }
    // An oversized body is reported but still delivered: 12000 bytes give "12000 > 10000", while
    // exactly 10000 pass unreported.
    if (body.size() > kLargestExpectedBody)
        Report(57267, std::to_string(body.size()) + " > " + std::to_string(kLargestExpectedBody));
    m_handler(status, body, m_manager);
}

}  // namespace ovot
