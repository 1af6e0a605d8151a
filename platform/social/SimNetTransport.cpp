#include "platform/social/SimNetTransport.h"

#include <json/reader.h>

#include <exception>

#include "webtools/Codecs.h"
#include "webtools/JsonParse.h"
#include "webtools/Log.h"
#include "webtools/OvWebTools.h"

namespace platform {

std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        ovwebtools::UrlEncode(name, out);
        out += '=';
        ovwebtools::UrlEncode(value, out);
    }
    return out;
}

bool ParseAnswerJson(const std::string& body, Json::Value& value) {
    ovwebtools::JsonRules rules;
    rules.comments = false;
    rules.failIfExtra = true;
    return ovwebtools::ReadJson(body, value, rules);
}

struct SimNetTransport::Web {
    ovwebtools::OvWebTools tools;
};

struct SimNetTransport::Transfer {
    ovwebtools::UrlConnection connection;
    Answered answered;
};

SimNetTransport::SimNetTransport(SimNetTransportSettings settings)
    : m_settings(std::move(settings)), m_web(std::make_unique<Web>()) {
    ovwebtools::OvWebTools::CreationSettings made;
    made.ownUpdateThread = false;  // pumped by Pump, on the caller's thread
    made.inFlight = m_settings.inFlight;
    if (m_web->tools.Initialize(made) != 0)
        ovwebtools::Log(ovwebtools::kLogMinor, "simulated network: the web tools did not start");
}

SimNetTransport::~SimNetTransport() {
    for (const std::unique_ptr<Transfer>& transfer : m_transfers) {
        transfer->connection.CancelRequest();
        transfer->connection.Release();
    }
    m_transfers.clear();
    m_ready.clear();
    m_web->tools.Shutdown();
}

void SimNetTransport::Send(const std::string& method, const std::string& target, const std::string& body,
                           const std::string& contentType, const std::string& bearer, Answered answered) {
    ovwebtools::UrlConnection::CreationSettings settings;
    settings.connectTimeoutMs = m_settings.connectTimeoutMs;
    settings.noProgressTimeoutMs = m_settings.transferTimeoutMs;
    settings.transferTimeoutMs = m_settings.transferTimeoutMs;
    settings.queueTimeoutMs = 0;
    settings.followRedirects = false;
    settings.caFile = m_settings.caFile;
    settings.bodyLimit = m_settings.answerLimit;
    ovwebtools::UrlConnection connection = m_settings.serverUrl.empty()
                                               ? ovwebtools::UrlConnection()
                                               : m_web->tools.CreateUrlConnection(settings);
    ovwebtools::UrlRequest request = m_web->tools.CreateUrlRequest();
    const std::string url = m_settings.serverUrl + target;
    int verb = ovwebtools::UrlRequest::kGet;
    if (method == "POST") verb = ovwebtools::UrlRequest::kPost;
    if (method == "DELETE") verb = ovwebtools::UrlRequest::kDelete;
    bool started = connection.IsHandleValid() && request.IsHandleValid() &&
                   request.SetUrl(url.c_str()) == 0 && request.SetMethod(verb) == 0 &&
                   request.SetData(body) == 0;
    if (started && verb == ovwebtools::UrlRequest::kPost)
        started = request.AddHeader("Content-Type", contentType.c_str()) == 0;
    if (started && !bearer.empty())
        started = request.AddHeader("Authorization", ("Bearer " + bearer).c_str()) == 0;
    started = started && connection.StartRequest(request) == 0;
    request.Release();
    if (!started) {
        connection.Release();
        Post([answered] { answered(0, std::string(), false); });
        return;
    }
    m_transfers.push_back(std::make_unique<Transfer>(Transfer{connection, std::move(answered)}));
}

void SimNetTransport::Collect() {
    m_web->tools.Update();
    for (auto it = m_transfers.begin(); it != m_transfers.end();) {
        ovwebtools::UrlConnection& connection = (*it)->connection;
        if (connection.IsRunning()) {
            ++it;
            continue;
        }
        const bool reached = connection.IsReady();
        const ovwebtools::UrlResponse response = connection.GetUrlResponse();
        const int status = reached ? response.GetResponseCode() : 0;
        std::string body;
        if (reached) response.GetDataAsString(body);
        Answered answered = std::move((*it)->answered);
        connection.Release();
        it = m_transfers.erase(it);
        Post([answered, status, body, reached] { answered(status, body, reached); });
    }
}

void SimNetTransport::Pump() {
    Collect();
    // What was ready before this pump; work it posts waits for the next one.
    std::deque<std::function<void()>> ready;
    ready.swap(m_ready);
    for (std::function<void()>& work : ready) work();
}

}  // namespace platform
