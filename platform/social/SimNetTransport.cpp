/*
 * Carries out HTTP calls for a pumped client and hands their answers back as callbacks on the
 * thread that calls Pump. Send wraps its callbacks in an Entry and Start opens the transfer; a
 * later Pump has Collect move finished transfers into m_ready, the one queue that also holds
 * posted work and so fixes the order in which things are heard. An entry with a body to read goes
 * on m_reading as well, for the reader thread, and holds back whatever is queued behind it. m_lock
 * guards the queues both threads use, and callbacks run with it released.
 */
#include "platform/social/SimNetTransport.h"

#include <json/reader.h>

#include <exception>

#include "webtools/Codecs.h"
#include "webtools/JsonParse.h"
#include "webtools/Log.h"
#include "webtools/OvWebTools.h"
#include "webtools/RequestsInFlight.h"

namespace platform {

// The fields {"a","1"} and {"b",""} give "a=1&b=". Testing out for the separator works because the
// first field leaves at least its '=' there, even with an empty name and value.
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

// One thing for a pump to run: posted work, or an answer for its callback.
struct SimNetTransport::Entry {
    // Pump runs the first callback that is set, in the order work, read, answered; an entry with
    // none set passes without a call.
    std::function<void()> work;
    Answered answered;
    Read read;
    Prepare prepare;  // null: the body is read as JSON
    SimNetAnswer answer;
    bool reading = false;                 // the thread has not read it yet
    bool readOff = false;                 // the thread read it (and frees it)
    // Stays 0 for posted work, failed starts and answers that need no reading. m_pumps is at least
    // 1 inside Pump, so such entries never count as handed over by the current pump.
    std::uint64_t collectedAt = 0;        // the pump that handed it to the thread
    ovwebtools::InFlightTicket reckoned;  // holds the virtual clock while it is read
};

// A started connection paired with the entry its answer will fill; Collect releases the connection
// and passes the entry on to m_ready.
struct SimNetTransport::Transfer {
    ovwebtools::UrlConnection connection;
    std::shared_ptr<Entry> entry;
};

SimNetTransport::SimNetTransport(SimNetTransportSettings settings)
    : m_settings(std::move(settings)), m_web(std::make_unique<Web>()) {
    if (!m_settings.parse) m_settings.parse = &ParseAnswerJson;
    ovwebtools::OvWebTools::CreationSettings made;
    made.ownUpdateThread = false;  // pumped by Pump, on the caller's thread
    made.inFlight = m_settings.inFlight;
    if (m_web->tools.Initialize(made) != 0)
        ovwebtools::Log(ovwebtools::kLogMinor, "simulated network: the web tools did not start");
}

// The order matters. m_alive is cleared first so that a Pump further up the stack stops using
// members, the reader is joined before the queues it uses are emptied, and the connections are
// released before the web tools that made them shut down. Answers not yet read are dropped.
SimNetTransport::~SimNetTransport() {
    *m_alive = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_reader.joinable()) m_reader.join();
    for (const std::unique_ptr<Transfer>& transfer : m_transfers) {
        transfer->connection.CancelRequest();
        transfer->connection.Release();
    }
    m_transfers.clear();
    m_ready.clear();
    m_reading.clear();
    m_spent.clear();
    m_web->tools.Shutdown();
}

void SimNetTransport::RequestStop() {
    m_web->tools.RequestStop();
}

// With no read callback set, Collect never hands this entry to the reader, so its raw body can be
// heard in the same pump that collects it.
void SimNetTransport::Send(const std::string& method, const std::string& target, const std::string& body,
                           const std::string& contentType, const std::string& bearer, Answered answered) {
    auto entry = std::make_shared<Entry>();
    entry->answered = std::move(answered);
    Start(method, target, body, contentType, bearer, std::move(entry));
}

void SimNetTransport::Send(const std::string& method, const std::string& target, const std::string& body,
                           const std::string& contentType, const std::string& bearer, Read read) {
    auto entry = std::make_shared<Entry>();
    entry->read = std::move(read);
    Start(method, target, body, contentType, bearer, std::move(entry));
}

void SimNetTransport::Send(const std::string& method, const std::string& target, const std::string& body,
                           const std::string& contentType, const std::string& bearer, Prepare prepare,
                           Read read) {
    auto entry = std::make_shared<Entry>();
    entry->read = std::move(read);
    entry->prepare = std::move(prepare);
    Start(method, target, body, contentType, bearer, std::move(entry));
}

void SimNetTransport::Post(std::function<void()> work) {
    auto entry = std::make_shared<Entry>();
    entry->work = std::move(work);
    std::lock_guard<std::mutex> lock(m_lock);
    m_ready.push_back(std::move(entry));
}

// An answer being read counts once, through its place in m_ready. Entries that a running Pump has
// already taken out are no longer counted.
std::size_t SimNetTransport::Pending() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_transfers.size() + m_ready.size();
}

// Tries to start the transfer and never reports failure to the caller. An entry whose start failed
// goes straight to m_ready with its default answer (reached false, status 0), so the callback
// still hears of it in a later Pump and not inside Send.
void SimNetTransport::Start(const std::string& method, const std::string& target, const std::string& body,
                            const std::string& contentType, const std::string& bearer,
                            std::shared_ptr<Entry> entry) {
    ovwebtools::UrlConnection::CreationSettings settings;
    settings.connectTimeoutMs = m_settings.connectTimeoutMs;
    settings.noProgressTimeoutMs = m_settings.transferTimeoutMs;
    settings.transferTimeoutMs = m_settings.transferTimeoutMs;
    settings.queueTimeoutMs = 0;
    settings.followRedirects = false;
    settings.caFile = m_settings.caFile;
    settings.bodyLimit = m_settings.answerLimit;
    // An empty server address leaves a connection without a valid handle, which the check of
    // started below turns into an unreached answer.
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
        // No answer came: nothing to read.
        std::lock_guard<std::mutex> lock(m_lock);
        m_ready.push_back(std::move(entry));
        return;
    }
    m_transfers.push_back(std::make_unique<Transfer>(Transfer{connection, std::move(entry)}));
}

// Moves finished transfers into m_ready. Transfers found finished in the same pass are queued in
// the order they were started, and those still running stay for a later pump.
void SimNetTransport::Collect() {
    m_web->tools.Update();
    for (auto it = m_transfers.begin(); it != m_transfers.end();) {
        ovwebtools::UrlConnection& connection = (*it)->connection;
        if (connection.IsRunning()) {
            ++it;
            continue;
        }
        std::shared_ptr<Entry> entry = std::move((*it)->entry);
        SimNetAnswer& answer = entry->answer;
        answer.reached = connection.IsReady();
        const ovwebtools::UrlResponse response = connection.GetUrlResponse();
        answer.status = answer.reached ? response.GetResponseCode() : 0;
        if (answer.reached) response.GetDataAsString(answer.body);
        connection.Release();
        it = m_transfers.erase(it);
        // An unreached or empty answer skips the reader: prepare is not called for it, and read
        // gets json false with a null value.
        const bool toRead = entry->read && answer.reached && !answer.body.empty();
        std::lock_guard<std::mutex> lock(m_lock);
        if (toRead) {
            entry->reading = true;
            entry->readOff = true;
            entry->reckoned = ovwebtools::InFlightTicket(m_settings.inFlight);
            entry->collectedAt = m_pumps;
            // The entry sits in two queues at once: m_reading gives the thread its work, while
            // m_ready keeps the entry's place in the order. A reader started here waits for m_lock
            // until this iteration lets go of it.
            m_reading.push_back(entry);
            if (!m_reader.joinable()) m_reader = std::thread([this] { ReadMain(); });
            m_wake.notify_one();
        }
        m_ready.push_back(std::move(entry));
    }
}

// The reader thread's loop. It holds m_lock except while it frees, parses or ends a ticket, and it
// looks at m_stopping before taking more work, so shutdown waits at most for the job in hand.
void SimNetTransport::ReadMain() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_reading.empty() || !m_spent.empty(); });
        if (m_stopping) return;
        if (!m_spent.empty()) {
            // A large answer's reading is freed here, not in a frame.
            std::vector<std::shared_ptr<Entry>> spent;
            // Swapping the list out lets the entries be destroyed with the lock released, so a
            // Pump does not wait while a big value is freed.
            spent.swap(m_spent);
            lock.unlock();
            spent.clear();
            lock.lock();
            continue;
        }
        std::shared_ptr<Entry> entry = std::move(m_reading.front());
        m_reading.pop_front();
        lock.unlock();
        // Only this thread touches the entry's answer until `reading` clears.
        Json::Value value;
        bool json = false;
        // An exception leaving a thread's function would end the program, so it is logged here.
        // The entry is still handed over afterwards: as not JSON after a failed parse, or as
        // prepare left it.
        try {
            if (entry->prepare)
                entry->prepare(entry->answer);
            else
                json = m_settings.parse(entry->answer.body, value);
        } catch (const std::exception& error) {
            ovwebtools::Log(ovwebtools::kLogMinor, "simulated network: an answer could not be read (%s)",
                            error.what());
        } catch (...) {
            ovwebtools::Log(ovwebtools::kLogMinor, "simulated network: an answer could not be read");
        }
        if (!entry->prepare) {
            if (!json) value = Json::Value();
            entry->answer.json = json;
            entry->answer.value = std::move(value);
        }
        // The ticket outlives the read state: it ends after reading is cleared, so the virtual
        // clock stays held until the entry can be taken by a Pump.
        ovwebtools::InFlightTicket reckoned = std::move(entry->reckoned);
        lock.lock();
        entry->reading = false;
        // The reader gives up its reference before Pump can see reading cleared, so the callbacks
        // are not destroyed on this thread.
        entry.reset();
        lock.unlock();
        reckoned.End();
        lock.lock();
    }
}

void SimNetTransport::Pump() {
    // Counted before Collect, which stamps the entries it gives to the reader with this number for
    // the test below.
    ++m_pumps;
    Collect();
    // What was ready before this pump, up to an answer still being read;
    // work it posts waits for the next one. An answer this pump handed to
    // the thread waits for the next pump even when its reading is done: how
    // soon the thread reads must not change the pump it is heard at.
    std::vector<std::shared_ptr<Entry>> ready;
    const std::shared_ptr<bool> alive = m_alive;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Say pump 7 collects A, which needs reading, and then B, which does not. A carries
        // collectedAt 7, so the loop stops there and B waits behind it; pump 8 takes both if A has
        // been read, otherwise neither.
        while (!m_ready.empty() && !m_ready.front()->reading && m_ready.front()->collectedAt != m_pumps) {
            ready.push_back(std::move(m_ready.front()));
            m_ready.pop_front();
        }
    }
    // m_lock must be free here: callbacks may call Send, Post or Pending, which lock it, and a
    // std::mutex cannot be locked twice by one thread.
    for (const std::shared_ptr<Entry>& entry : ready) {
        const SimNetAnswer& answer = entry->answer;
        if (entry->work)
            entry->work();
        else if (entry->read)
            entry->read(answer);
        else if (entry->answered)
            entry->answered(answer.status, answer.body, answer.reached);
    }
    // What the callbacks hold goes here, on this thread; only the answer's
    // reading goes to the thread.
    for (const std::shared_ptr<Entry>& entry : ready) {
        entry->read = nullptr;
        entry->prepare = nullptr;
    }
    if (!*alive) return;  // a callback ended the transport's owner
    std::lock_guard<std::mutex> lock(m_lock);
    bool spent = false;
    // Entries the reader worked on go back to it to be freed. The others die with ready when Pump
    // returns, after the lock declared later has been released.
    for (std::shared_ptr<Entry>& entry : ready) {
        if (!entry->readOff || !m_reader.joinable()) continue;
        m_spent.push_back(std::move(entry));
        spent = true;
    }
    if (spent) m_wake.notify_one();
}

}  // namespace platform
