#pragma once
// HTTPS calls to larkserver's simulated networks for a client package: each
// call is started at once and its answer handed over inside Pump, on the
// pumping thread, never inside the call, in the order the answers came (work
// posted in between keeps its place). An answer a client reads as JSON is
// read on the transport's own thread, so a pump never parses a body; it waits
// its turn until read. After the transport is destroyed nothing runs.
#include <json/value.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
    // How an answer is read as JSON (ParseAnswerJson when empty); called on
    // the transport's own thread.
    std::function<bool(const std::string& body, Json::Value& value)> parse = nullptr;
};

// An answer with its body read as JSON.
struct SimNetAnswer {
    int status = 0;
    std::string body;
    bool reached = false;  // false: no answer came (status 0, body empty)
    bool json = false;     // the body read as JSON (ParseAnswerJson)
    Json::Value value;     // what it read; null when it read none
};

class SimNetTransport {
public:
    // `reached` false: no answer came (status 0, body empty).
    using Answered = std::function<void(int status, const std::string& body, bool reached)>;
    // An answer read as JSON off the pumping thread.
    using Read = std::function<void(const SimNetAnswer& answer)>;

    explicit SimNetTransport(SimNetTransportSettings settings);
    ~SimNetTransport();
    // Its destruction is coming: the HTTP layer's idle workers end now, so
    // they end with other owners' threads; sending and answers go on.
    void RequestStop();
    SimNetTransport(const SimNetTransport&) = delete;
    SimNetTransport& operator=(const SimNetTransport&) = delete;

    // `url` is the server's address followed by `target` (path and query);
    // `body` goes with POST and PUT (of `contentType`), or as the query of a
    // GET or DELETE. `bearer`, when not empty, goes in the Authorization header.
    void Send(const std::string& method, const std::string& target, const std::string& body,
              const std::string& contentType, const std::string& bearer, Answered answered);
    // The same, its answer's body read as JSON before it is handed over.
    void Send(const std::string& method, const std::string& target, const std::string& body,
              const std::string& contentType, const std::string& bearer, Read read);
    // The same, its answer made ready by `prepare` on the transport's own
    // thread instead (a picture decoded, JSON read or not as it likes) before
    // `read` gets it in Pump; `prepare` may fill things `read` also holds.
    using Prepare = std::function<void(SimNetAnswer& answer)>;
    void Send(const std::string& method, const std::string& target, const std::string& body,
              const std::string& contentType, const std::string& bearer, Prepare prepare, Read read);
    // Queues work for the next Pump.
    void Post(std::function<void()> work);
    // Runs the answers that arrived and the work posted before this call, in
    // their order, up to the first answer still being read or handed to the
    // reading thread by this call (heard at the next).
    void Pump();
    std::size_t Pending() const;

private:
    struct Web;
    struct Transfer;
    struct Entry;
    void Start(const std::string& method, const std::string& target, const std::string& body,
               const std::string& contentType, const std::string& bearer, std::shared_ptr<Entry> entry);
    void Collect();
    void ReadMain();

    SimNetTransportSettings m_settings;
    std::unique_ptr<Web> m_web;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
    std::uint64_t m_pumps = 0;  // Pump's calls, on the pumping thread
    // Guards m_ready, m_reading and the entries' read state.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Entry>> m_ready;    // in their order, the answers and the posted work
    std::deque<std::shared_ptr<Entry>> m_reading;  // the answers the thread is to read
    std::vector<std::shared_ptr<Entry>> m_spent;   // handed over, for the thread to free
    bool m_stopping = false;
    std::thread m_reader;                                          // started at the first answer to read
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // false once destroyed
};

}  // namespace platform
