#pragma once
// HTTPS calls to larkserver's simulated networks for a client package: each
// call is started at once and its answer handed over inside Pump, on the
// pumping thread, never inside the call. After the transport is destroyed
// nothing runs.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Json {
class Value;
}
namespace ovwebtools {
class RequestsInFlight;
}

namespace platform {

// An answer body read as strict JSON (no comments, nothing after the value,
// 256 levels at most); false when it is none.
bool ParseAnswerJson(const std::string& body, Json::Value& value);
// "name=value&..." with both percent-encoded, in the order given.
std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);

struct SimNetTransportSettings {
    std::string serverUrl;  // "https://HOST:PORT"; empty: every call fails unreached
    std::string caFile;     // the certificate to trust; empty: the process-wide one
    int connectTimeoutMs = 10000;
    int transferTimeoutMs = 30000;
    // The program's count of outstanding requests; null: none.
    ovwebtools::RequestsInFlight* inFlight = nullptr;
    // The largest answer body a client takes (a photo at most); a larger one
    // ends its transfer as it arrives and comes as no answer, so no frame
    // copies or parses it.
    std::size_t answerLimit = 8u << 20;
};

class SimNetTransport {
public:
    // `reached` false: no answer came (status 0, body empty).
    using Answered = std::function<void(int status, const std::string& body, bool reached)>;

    explicit SimNetTransport(SimNetTransportSettings settings);
    ~SimNetTransport();
    SimNetTransport(const SimNetTransport&) = delete;
    SimNetTransport& operator=(const SimNetTransport&) = delete;

    // `url` is the server's address followed by `target` (path and query);
    // `body` goes with POST and PUT (of `contentType`), or as the query of a
    // GET or DELETE. `bearer`, when not empty, goes in the Authorization header.
    void Send(const std::string& method, const std::string& target, const std::string& body,
              const std::string& contentType, const std::string& bearer, Answered answered);
    // Queues work for the next Pump.
    void Post(std::function<void()> work) { m_ready.push_back(std::move(work)); }
    // Runs the answers that arrived and the work posted before this call.
    void Pump();
    std::size_t Pending() const { return m_transfers.size() + m_ready.size(); }

private:
    struct Web;
    struct Transfer;
    void Collect();

    SimNetTransportSettings m_settings;
    std::unique_ptr<Web> m_web;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
    std::deque<std::function<void()>> m_ready;
};

}  // namespace platform
