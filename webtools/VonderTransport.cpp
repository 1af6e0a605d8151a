// The file download over the web tools: an instance of its own without an
// update thread (the download's update pumps it), and one connection per
// origin, so consecutive downloads from one server reuse its TCP connection.
#include <algorithm>
#include <cctype>

#include "webtools/ErrorCodes.h"
#include "webtools/OvWebTools.h"
#include "webtools/VonderFileDownload.h"

namespace ovwebtools {

namespace {

constexpr int kConnectTimeoutMs = 30000;

// "scheme://host:port" in lower case, the port filled in; the whole URL when
// it has no scheme (the transfer refuses it).
std::string Origin(const std::string& url) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return url;
    std::string scheme = url.substr(0, schemeEnd);
    const std::size_t hostStart = schemeEnd + 3;
    const std::size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string authority =
        url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    authority = authority.substr(authority.find('@') == std::string::npos ? 0 : authority.find('@') + 1);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : authority) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t bracket = authority.rfind(']');
    const std::size_t colon = authority.rfind(':');
    const bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
    if (!hasPort) authority += scheme == "https" ? ":443" : ":80";
    return scheme + "://" + authority;
}

class WebToolsTransport : public VonderTransport {
public:
    explicit WebToolsTransport(const VonderDownloadSettings& settings) : m_settings(settings) {
        OvWebTools::CreationSettings made;
        made.ownUpdateThread = false;
        made.defaultTaskGroup.queueCapacity = 4;
        made.inFlight = settings.inFlight;
        m_web.Initialize(made);
    }
    ~WebToolsTransport() override {
        Drop();
        m_web.Shutdown();
    }

    bool Start(const std::string& url, const VonderHeaders& headers) override {
        if (!m_web.IsInitialized()) return false;
        const std::string origin = Origin(url);
        // A download still running is given up; another server gets a new connection.
        if (m_connection.IsHandleValid() && (origin != m_origin || Busy())) Drop();
        if (!m_connection.IsHandleValid()) {
            UrlConnection::CreationSettings settings;
            settings.connectTimeoutMs = std::min(kConnectTimeoutMs, m_settings.timeoutMs);
            settings.noProgressTimeoutMs = m_settings.timeoutMs;
            settings.transferTimeoutMs = m_settings.timeoutMs;
            settings.queueTimeoutMs = 0;
            settings.acceptEncoding.clear();  // ranges count the stored bytes
            settings.caFile = m_settings.caFile;
            settings.followRedirects = false;  // the observer decides
            if (m_settings.bodyLimit != 0) settings.bodyLimit = m_settings.bodyLimit;
            m_connection = m_web.CreateUrlConnection(settings);
            m_origin = origin;
        }
        UrlRequest request = m_web.CreateUrlRequest();
        if (request.SetUrl(url.c_str()) != kOk || request.SetMethod(UrlRequest::kGet) != kOk) return false;
        for (const auto& [name, value] : headers) request.AddHeader(name.c_str(), value.c_str());
        return m_connection.StartRequest(request) == kOk;
    }

    bool Poll(VonderOutcome& outcome) override {
        m_web.Update();
        if (Busy()) return false;
        outcome = VonderOutcome();
        if (m_connection.GetState() == UrlConnection::kStateReady) {
            const UrlResponse response = m_connection.GetUrlResponse();
            outcome.status = response.GetResponseCode();
            outcome.headers = response.GetHeaders();
            response.GetDataAsString(outcome.body);
        } else {
            outcome.error = m_connection.GetLastError();
            m_connection.GetBrokenAnswer(outcome.status, outcome.brokenBodyBytes);
        }
        return true;
    }

private:
    bool Busy() const {
        const int state = m_connection.GetState();
        return state == UrlConnection::kStateAttached || state == UrlConnection::kStateRunning;
    }
    void Drop() {
        if (!m_connection.IsHandleValid()) return;
        if (Busy()) m_connection.CancelRequest();
        m_connection.Release();
        m_connection = UrlConnection();
    }

    const VonderDownloadSettings m_settings;
    OvWebTools m_web;
    UrlConnection m_connection;
    std::string m_origin;
};

}  // namespace

std::unique_ptr<VonderTransport> MakeWebToolsTransport(const VonderDownloadSettings& settings) {
    return std::make_unique<WebToolsTransport>(settings);
}

}  // namespace ovwebtools
