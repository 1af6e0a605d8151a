/*
 * Builds tracking queries from the device values and the game's version and code, turns each into
 * an address on the calling thread and queues it; a worker thread then starts the requests one by
 * one. The first accepted event brings up the HTTP instance, the connection and the thread, so a
 * run without events creates none of them. m_lock guards what both sides touch, while m_started,
 * m_stopped, m_refused and m_installDate belong to the calling thread and take no lock. Shutdown
 * stops and joins the worker before it gives up the connection and the instance the worker uses.
 */
#include "game/ads/promotion/CrossPromotionTracker.h"

#include <chrono>
#include <utility>

#include "master_libs/Kesto/stream/StreamUtil.h"
#include "webtools/OvWebTools.h"
#include "webtools/Thread.h"
#include "webtools/UrlConnection.h"
#include "webtools/UrlRequest.h"

namespace game::ads {

namespace {

// Goes out as "ver" in the loading query, where the game's own version is "g_ver"; in the action
// query "ver" is the game's version.
constexpr const char* kTrackerVersion = "1.7.0";
constexpr std::size_t kMaxDateLength = 32;

bool IsDateCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
}

// Compares the characters directly, so the result does not depend on the locale and negative char
// values are harmless.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

// Takes the first word and ignores what follows: " 2013-05-01_10:20 x" gives "2013-05-01_10:20",
// 16 characters. `date` is emptied before anything is read, so it is empty after a failure, and it
// must not be the same string as `text`.
bool ReadInstallDate(const std::string& text, std::string& date) {
    date.clear();
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    std::size_t end = start;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    // An empty or all-blank text has end == start; a word of 33 characters is refused, not cut.
    if (end == start || end - start > kMaxDateLength) return false;
    for (std::size_t i = start; i < end; ++i)
        if (!IsDateCharacter(text[i])) return false;
    date = text.substr(start, end - start);
    return true;
}

// The values are joined as they are, with no escaping here, in a fixed order; "resume" appears
// only for a return to the game.
std::string LoadingQueryText(int languageIndex, const std::string& gameVersion, const std::string& gameCode,
                             bool resume, const TrackerValues& values) {
    const AdDeviceValues& device = values.device;
    std::string text = "game=" + gameCode + "&country=" + device.country +
                       "&lg=" + TrackingLanguageCode(languageIndex) + "&ver=" + kTrackerVersion +
                       "&d=" + device.model + "&f=" + device.firmware + "&udid=" + device.macUpper +
                       "&date_r=" + values.installDate + "&g_ver=" + gameVersion +
                       "&dt=0&ddate=" + values.now;
    if (resume) text += "&resume=1";
    // No advertising-identifier facility: no "ate" pair; no attribution text.
    return text + "&idfa=" + device.advertisingId + "&idfv=" + device.vendorId;
}

// Uses neither of the two dates in `values`. The game code is sent twice, as "from" and as "game".
std::string ActionQueryText(int languageIndex, const std::string& gameVersion, const std::string& gameCode,
                            bool facebook, const TrackerValues& values) {
    const AdDeviceValues& device = values.device;
    return "from=" + gameCode + "&op=IPHO&pp=1&game=" + gameCode + "&ver=" + gameVersion +
           "&lg=" + TrackingLanguageCode(languageIndex) + "&country=" + device.country +
           "&d=" + device.model + "&f=" + device.firmware + "&udid=" + device.macUpper +
           (facebook ? "&t=facebook" : "&ctg=FBOOK");
}

CrossPromotionTracker::CrossPromotionTracker(Settings settings) : m_settings(std::move(settings)) {
    // After this the clock can be called without a test.
    if (!m_settings.now) m_settings.now = [] { return std::time(nullptr); };
}

CrossPromotionTracker::~CrossPromotionTracker() {
    Shutdown();
}

// Reads the file at most once per run, because afterwards m_installDate is no longer empty. The
// member is set and read without the lock, so the worker gets its own copy through m_dateToWrite.
const std::string& CrossPromotionTracker::InstallDate() {
    if (!m_installDate.empty()) return m_installDate;
    const std::string path = m_settings.documentsFolder + "dateI";
    std::string text;
    // ReadInstallDate empties m_installDate when it refuses the text, so a damaged file leads to
    // the same path as a missing one.
    if (kesto::stream::ReadWholeFile(path, text) && ReadInstallDate(text, m_installDate))
        return m_installDate;
    // Missing or damaged: this run's date, kept for the next launch; the
    // tracker's thread writes it (or Shutdown, when no thread runs), so the
    // main thread never waits on its sync. When it cannot be written the
    // next launch tries again.
    m_installDate = FormatTrackingDate(m_settings.now());
    std::lock_guard<std::mutex> hold(m_lock);
    m_dateToWrite = m_installDate;
    return m_installDate;
}

// Must be called with `hold` locked and returns with it locked again. Other threads may change the
// guarded members during the write, so a caller must not rely on what it read before the call.
void CrossPromotionTracker::WriteDate(std::unique_lock<std::mutex>& hold) {
    if (m_dateToWrite.empty()) return;
    // The date is taken out under the lock, so two callers cannot write the same one. The explicit
    // clear is needed because a moved-from string has no guaranteed content.
    const std::string date = std::move(m_dateToWrite);
    m_dateToWrite.clear();
    hold.unlock();
    const std::string path = m_settings.documentsFolder + "dateI";
    kesto::stream::WriteFileAtomically(path, date.data(), date.size());
    hold.lock();
}

bool CrossPromotionTracker::TrackLoading(int languageIndex, const std::string& gameVersion,
                                         const std::string& gameCode, bool resume) {
    // InstallDate comes first in the braces and so runs before the present moment is formatted; on
    // a first launch the install date is never later than "ddate" by the clock's own count.
    const TrackerValues values{m_settings.device, InstallDate(), FormatTrackingDate(m_settings.now())};
    return Enqueue("iphoneloading.php",
                   LoadingQueryText(languageIndex, gameVersion, gameCode, resume, values));
}

bool CrossPromotionTracker::TrackAction(int languageIndex, const std::string& gameVersion,
                                        const std::string& gameCode, bool facebook) {
    const TrackerValues values{m_settings.device, InstallDate(), FormatTrackingDate(m_settings.now())};
    // The empty script name is passed on to MakeScriptAddress; only the loading event names a
    // script.
    return Enqueue("", ActionQueryText(languageIndex, gameVersion, gameCode, facebook, values));
}

// Returns true once the event has entered the queue, which does not mean it was sent. Both
// refusals count in m_refused, apart from m_dropped, which counts events the queue limit pushed
// out.
bool CrossPromotionTracker::Enqueue(const std::string& script, const std::string& plain) {
    std::string address;
    // The text's terminating zero is enciphered with it (the server expects it).
    if (m_stopped ||
        !MakeScriptAddress(m_settings.redirectBase, script, plain + '\0', m_settings.key, address)) {
        ++m_refused;
        return false;
    }
    if (!m_started && !Start()) {
        ++m_refused;
        return false;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    // The worker is not woken: it looks at the queue on its next period, so with 100 ms an event
    // waits up to about that long.
    m_queue.push_back({std::move(address), ovwebtools::InFlightTicket(m_settings.inFlight)});
    // With a limit of 1000, the 1001st waiting event pushes out the first, so the newest ones
    // survive.
    while (m_queue.size() > m_settings.queueLimit) {
        m_queue.pop_front();
        ++m_dropped;
    }
    return true;
}

bool CrossPromotionTracker::Start() {
    // Set before the steps that can fail, so the start is attempted only once.
    m_started = true;
    m_tools = std::make_unique<ovwebtools::OvWebTools>();
    // The sent request's ticket is the HTTP layer's: nothing reads its answer.
    ovwebtools::OvWebTools::CreationSettings tools;
    tools.inFlight = m_settings.inFlight;
    if (m_tools->Initialize(tools) != 0) return false;
    ovwebtools::UrlConnection::CreationSettings connection;
    connection.caFile = m_settings.caFile;
    m_connection = std::make_unique<ovwebtools::UrlConnection>(m_tools->CreateUrlConnection(connection));
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Must be true before the thread starts, or Serve would leave its loop at the first check.
        m_running = true;
    }
    m_thread = std::make_unique<ovwebtools::Thread>(&CrossPromotionTracker::ThreadMain, this, nullptr,
                                                    "CIGPTracking update thread");
    m_thread->Start(2);
    return m_thread->GetState() != ovwebtools::Thread::kFailed;
}

void CrossPromotionTracker::ThreadMain(void* self, void*) {
    static_cast<CrossPromotionTracker*>(self)->Serve();
}

void CrossPromotionTracker::Serve() {
    std::unique_lock<std::mutex> hold(m_lock);
    while (true) {
        // The predicate makes only a stop end the wait early; a spurious wake-up goes back to
        // waiting for the rest of the period.
        m_wake.wait_for(hold, std::chrono::milliseconds(m_settings.periodMs), [this] { return !m_running; });
        if (!m_running) break;
        WriteDate(hold);
        const int state = m_connection->GetState();
        // A connection without a valid handle counts as busy, so the events stay queued instead of
        // being used up on it.
        const bool busy = !m_connection->IsHandleValid() ||
                          state == ovwebtools::UrlConnection::kStateAttached ||
                          state == ovwebtools::UrlConnection::kStateRunning;
        if (busy || m_queue.empty()) continue;
        // The event leaves the queue before it is tried: if any of the three calls below fails, it
        // is gone and m_sent does not count it.
        QueuedEvent next = std::move(m_queue.front());
        m_queue.pop_front();
        ovwebtools::UrlRequest request = m_tools->CreateUrlRequest();
        if (request.SetUrl(next.address.c_str(), 0) == 0 &&
            request.SetMethod(ovwebtools::UrlRequest::kGet) == 0 && m_connection->StartRequest(request) == 0)
            ++m_sent;
        // The started request holds its own ticket now.
        next.ticket.End();
    }
}

void CrossPromotionTracker::RequestStop() {
    m_stopped = true;
    {
        // Under the lock the thread sends under: once it is set, no request starts.
        std::lock_guard<std::mutex> hold(m_lock);
        m_running = false;
    }
    m_wake.notify_all();
    if (m_tools != nullptr) m_tools->RequestStop();
}

// Can be called again, as the destructor does after an explicit call: the thread, connection and
// instance are reset here and tested before use.
void CrossPromotionTracker::Shutdown() {
    RequestStop();
    // From here on no other thread uses the connection or the instance, so they can be released
    // below.
    if (m_thread != nullptr) m_thread->Join();
    m_thread.reset();
    {
        // Covers a date the worker had not reached, or one made when no worker was ever started.
        std::unique_lock<std::mutex> hold(m_lock);
        WriteDate(hold);
        // What is still queued is never sent: it holds no clock.
        for (QueuedEvent& queued : m_queue) queued.ticket.End();
    }
    if (m_connection != nullptr) {
        m_connection->CancelRequest();
        m_connection->Release();
    }
    // The connection was created from the instance, so it goes first.
    m_connection.reset();
    if (m_tools != nullptr) m_tools->Shutdown();
    m_tools.reset();
}

std::size_t CrossPromotionTracker::Queued() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_queue.size();
}

std::uint64_t CrossPromotionTracker::Dropped() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_dropped;
}

std::uint64_t CrossPromotionTracker::Started() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_sent;
}

// Copies under the lock, so the caller's list stays valid while the worker goes on taking events.
std::vector<std::string> CrossPromotionTracker::QueuedAddresses() const {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::string> addresses;
    for (const QueuedEvent& queued : m_queue) addresses.push_back(queued.address);
    return addresses;
}

bool CrossPromotionTracker::ThreadRunning() const {
    return m_thread != nullptr && m_thread->GetState() == ovwebtools::Thread::kRunning;
}

}  // namespace game::ads
