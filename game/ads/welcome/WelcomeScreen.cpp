/*
 * Downloads welcome pages into a cache folder and shows one, from that cache or straight from the
 * server, in a web view over a dimmed container. Each request carries a fresh token, and a page
 * counts only if the marker in it is the MD5 of that token and the key. Downloaded pages are
 * checked before a worker thread writes them; pages shown directly are checked when their load
 * ends, while the view is still hidden. Links tapped in the page are classified, then loaded,
 * opened outside, handed to the game or refused. Only the worker's queue has a lock, so the
 * screen's own state belongs to one thread.
 */
#include "game/ads/welcome/WelcomeScreen.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <numbers>
#include <set>
#include <thread>
#include <utility>

#include "game/ads/controller/OrvelleInterstitial.h"
#include "lib/zephra/source/CrmManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "platform/web/UrlOpener.h"
#include "platform/web/WebAddress.h"

namespace game::ads {

namespace {

const char* const kPagePath = "ads/splashscreen_view.php";
const char* const kMarkerName = "CntntVldtnIdntfr";
const char* const kLanguages[] = {"EN", "FR", "DE", "IT", "SP", "JP", "KR", "CN", "BR", "RU", "TR"};
constexpr std::size_t kTagLimit = 1024;

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Only a regular file counts; a folder of that name does not.
bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Cuts the address at the first ? or #, so the query, which carries device identifiers and the
// token, stays out of the log. An address with neither is kept whole.
std::string Loggable(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

// Replaces the first match only, and leaves the text as it is when there is none.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// Writes pages and tags one job at a time, in the order queued, on a thread
// started with the first job; what it has not finished is pending.
class WelcomeScreen::Writer {
public:
    // A job either writes a page with its tag or only removes files. An empty page name marks the
    // second kind, which is not counted as a write and leaves no Done entry.
    struct Job {
        std::string page, pageBytes;
        std::string tag, tagBytes;          // no tag bytes: the tag file goes
        std::vector<std::string> removals;  // a removal only
    };
    struct Done {
        std::string page;
        bool written = false;
    };

    explicit Writer(std::function<bool(const std::string&, const std::string&)> write)
        : m_write(std::move(write)) {
        if (!m_write)
            m_write = [](const std::string& path, const std::string& bytes) {
                return kesto::stream::WriteFileAtomically(path, bytes.data(), bytes.size());
            };
    }
    // What was queued is written first.
    ~Writer() {
        {
            // The flag is set under the lock so that the worker cannot test its wake condition,
            // miss the change and then sleep through the notification.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        // Without any job there was never a thread, and joining one that is not joinable would
        // throw.
        if (m_thread.joinable()) m_thread.join();
    }

    void Add(Job job) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Paths become pending under the same lock that queues the job, so once Add returns
            // IsPending answers true until the job is done.
            for (const std::string* path : {&job.page, &job.tag})
                if (!path->empty()) m_pending.insert(*path);
            for (const std::string& path : job.removals) m_pending.insert(path);
            if (!job.page.empty()) ++m_writes;
            m_jobs.push_back(std::move(job));
            // The new thread's first act is to take the mutex held here, so it waits until the job
            // is fully queued.
            if (!m_thread.joinable()) m_thread = std::thread([this] { Loop(); });
        }
        m_wake.notify_all();
    }
    bool IsPending(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pending.count(path) != 0;
    }
    // Page writes queued or running.
    bool IsWriting() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_writes > 0;
    }
    // Empties the list as it hands it over, so each outcome is reported once.
    std::vector<Done> TakeDone() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_done, {});
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // An empty queue is not enough: the worker takes a job out before running it, and
        // m_running covers that time.
        m_idle.wait(lock, [this] { return m_jobs.empty() && !m_running; });
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            // An empty queue after the wait means that a stop was asked for. With jobs left the
            // loop goes on, which is how the destructor gets everything written first.
            if (m_jobs.empty()) return;
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_running = true;
            // The disk work runs unlocked, so Add and IsPending do not wait for a slow write or
            // sync.
            lock.unlock();
            Done done{job.page, false};
            for (const std::string& path : job.removals) std::remove(path.c_str());
            // The page first: a tag never stands beside a page it was not sent with for long.
            if (!job.page.empty()) done.written = m_write(job.page, job.pageBytes);
            // If the page could not be written its tag is left alone. After a page without a tag
            // the old tag file must go, or the next request would offer the server a tag that
            // belongs to a different page.
            if (done.written) {
                if (job.tagBytes.empty())
                    std::remove(job.tag.c_str());
                else
                    m_write(job.tag, job.tagBytes);
            }
            lock.lock();
            // Erases one entry through its iterator, not all that are equal. When two queued jobs
            // name the same path it is held twice, and it must stay pending until the second has
            // run.
            for (const std::string* path : {&job.page, &job.tag})
                if (!path->empty()) m_pending.erase(m_pending.find(*path));
            for (const std::string& path : job.removals) m_pending.erase(m_pending.find(path));
            if (!job.page.empty()) {
                --m_writes;
                m_done.push_back(std::move(done));
            }
            m_running = false;
            if (m_jobs.empty()) m_idle.notify_all();
        }
    }

    std::function<bool(const std::string&, const std::string&)> m_write;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<Job> m_jobs;
    std::multiset<std::string> m_pending;  // paths of jobs queued or running
    std::vector<Done> m_done;
    int m_writes = 0;
    bool m_running = false;
    bool m_stop = false;
    std::thread m_thread;
};

// An index outside 0 to 10 falls back to the first code: 10 gives "TR", while 11 and -1 give "EN".
const char* WelcomeLanguageCode(int index) {
    return index >= 0 && index <= 10 ? kLanguages[index] : kLanguages[0];
}

// Takes the first quoted text after the marker's name, looking no further than the next semicolon
// so that a later statement's quotes are not picked up. With ' = "abc";' after the name, the rest
// is cut to ' = "abc"', the quotes stand at 3 and 7, and the three characters from 4 are returned.
// No name or no quote gives an empty string.
std::string ExtractContentMarker(const std::string& page) {
    const std::size_t name = page.find(kMarkerName);
    if (name == std::string::npos) return {};
    std::string rest = page.substr(name + std::char_traits<char>::length(kMarkerName));
    rest = rest.substr(0, rest.find(';'));
    const std::size_t open = rest.find('"');
    if (open == std::string::npos) return {};
    const std::size_t close = rest.find('"', open + 1);
    // The second piece of the split at quotes: to the next quote, or the end.
    return rest.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// The tag goes into a request header, so control characters, line breaks among them, refuse the
// whole text, as do no bytes or more than 1024. On refusal the tag is left empty, never half
// filled.
bool ReadTagText(const std::string& bytes, std::string& tag) {
    tag.clear();
    if (bytes.empty() || bytes.size() > kTagLimit) return false;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    tag = bytes;
    return true;
}

WelcomeScreen::WelcomeScreen(platform::UrlLoader& loader, platform::MainLoopTimers& timers,
                             platform::ViewTree& views, WelcomeScreenSettings settings)
    : m_loader(loader),
      m_timers(timers),
      m_views(views),
      m_settings(std::move(settings)),
      m_writer(std::make_unique<Writer>(m_settings.writeFile)) {
    // The screen is kept upright however it was given: 480 by 320 becomes 320 wide and 480 high.
    // Open and Layout rely on this when they swap the sides for the turned container.
    const float shorter = std::min(m_settings.screen.width, m_settings.screen.height);
    const float longer = std::max(m_settings.screen.width, m_settings.screen.height);
    m_settings.screen = {shorter, longer};
}

// The loads are cancelled and the delegate cleared first, so neither the loader nor the view calls
// back into an object that is going. The writes are then waited for while the log can still take
// their outcome.
WelcomeScreen::~WelcomeScreen() {
    for (const Entry& entry : m_batch)
        if (entry.running) m_loader.Cancel(entry.load);
    StopTimer();
    if (m_view != nullptr) m_view->SetDelegate(nullptr);
    m_view.reset();
    if (m_container != 0) m_views.Destroy(m_container);
    WaitForWrites();
    m_writer.reset();
}

void WelcomeScreen::Log(const std::string& line) const {
    if (m_settings.log) {
        m_settings.log(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

// Hashes the clock's seconds with six decimals, so tokens made at different microseconds differ.
// Without a clock the text hashed is "0.000000".
std::string WelcomeScreen::NewToken() {
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%f", m_settings.now ? m_settings.now() : 0.0);
    return Md5Lower(seconds);
}

// The id becomes part of the path unchanged, so callers must have passed it through IsPageId.
// Language indexes out of range share the "EN" file.
std::string WelcomeScreen::PageFilePath(const std::string& id, int languageIndex) const {
    return m_settings.cacheFolder + "/ws_" + id + "_" + WelcomeLanguageCode(languageIndex) + ".html";
}

std::string WelcomeScreen::TagFilePath(const std::string& id, int languageIndex) const {
    return m_settings.cacheFolder + "/ws_" + id + "_" + WelcomeLanguageCode(languageIndex) + ".tag";
}

// Fills a template by name. Replace is case-sensitive and takes the first match, so "FROM" leaves
// the parameter name "from" alone; a new placeholder must not occur inside text that stands before
// it. On failure the link is empty and false is returned.
bool WelcomeScreen::BuildLink(const std::string& id, const std::string& token, std::string& link) {
    const AdDeviceValues& device = m_settings.device;
    std::string query =
        "from=FROM&country=COUNTRY&lg=LANG&udid=UDIDPHONE&d=DEVICE&f=FIRMWARE&game_ver=VERSION&ver=1.0.0"
        "&tk=TOKEN&is_pau=USER_IS_PAU&idfa=D_IDFA&idfv=D_IDFV";
    query = Replace(query, "VERSION", m_version);
    query = Replace(query, "FROM", m_settings.tablet ? "BRMI" : "BRMR");
    query = Replace(query, "LANG", WelcomeLanguageCode(m_language));
    query = Replace(query, "COUNTRY", device.country.empty() ? std::string("XX") : device.country);
    query = Replace(query, "DEVICE", device.model);
    query = Replace(query, "FIRMWARE", device.firmware);
    query = Replace(query, "UDIDPHONE", device.macUpper);
    if (!id.empty()) query += "&id=" + id;
    query = Replace(query, "TOKEN", token);
    query = Replace(query, "USER_IS_PAU", m_paying ? "1" : "0");
    // A device without identifiers sends the zero UUID, so both parameters always have a value.
    query = Replace(query, "D_IDFA",
                    device.advertisingId.empty() ? std::string(kZeroUuid) : device.advertisingId);
    query = Replace(query, "D_IDFV", device.vendorId.empty() ? std::string(kZeroUuid) : device.vendorId);
    link.clear();
    if (!MakeScriptAddress(m_settings.redirectBase, kPagePath, query, m_settings.key, link)) {
        Log("WelcomeScreen: no page address (no query key or cipher)");
        return false;
    }
    m_lastLink = link;
    return true;
}

void WelcomeScreen::DownloadWSWithIdArrayString(const std::string& ids) {
    DownloadWSWithIdArrayString(ids, m_language, m_version);
}

void WelcomeScreen::DownloadWSWithIdArrayString(const std::string& ids, int languageIndex,
                                                const std::string& gameVersion) {
    // A call during a running batch or page write is dropped, not queued: its ids, language and
    // version are all ignored.
    if (IsDownloading()) return;
    m_version = gameVersion;
    m_language = languageIndex;
    std::vector<Entry> batch;
    std::size_t start = 0;
    // The bound includes the size so that the last piece is handled too. "a,b" gives pieces ending
    // at 1 and 3, after which start is 4 and the loop ends. An empty string or a trailing comma
    // gives an empty piece, which is skipped without a log line.
    while (start <= ids.size()) {
        std::size_t end = ids.find(',', start);
        if (end == std::string::npos) end = ids.size();
        Entry entry;
        entry.id = ids.substr(start, end - start);
        start = end + 1;
        // The id becomes a file name: anything but a plain name goes nowhere.
        if (!zephra::IsPageId(entry.id)) {
            if (!entry.id.empty()) Log("WelcomeScreen: refused page id");
            continue;
        }
        batch.push_back(std::move(entry));
    }
    if (batch.empty()) return;
    m_downloading = true;
    m_batchLanguage = languageIndex;
    m_remaining = static_cast<int>(batch.size());
    m_batch = std::move(batch);
    for (Entry& entry : m_batch) {
        entry.token = NewToken();
        platform::UrlLoadRequest request;
        // An entry whose link cannot be built gets no load and no callback, so it is counted off
        // here.
        if (!BuildLink(entry.id, entry.token, request.url)) {
            entry.running = false;
            --m_remaining;
            continue;
        }
        std::string bytes, tag;
        const std::string tagPath = TagFilePath(entry.id, languageIndex);
        // A tag file about to go (or change) is not sent.
        if (!m_writer->IsPending(tagPath) && kesto::stream::ReadWholeFile(tagPath, bytes) &&
            ReadTagText(bytes, tag))
            request.headers.emplace_back("If-None-Match", tag);
        Log("tag from file:" + tag + ";langIndex:" + std::to_string(languageIndex) + " file:" + tagPath);
        entry.etag = tag;
        entry.load = m_loader.Start(request, *this);
    }
    // If no entry got a load, no callback will come to end the batch, and IsDownloading would stay
    // true for good.
    if (m_remaining <= 0) {
        m_batch.clear();
        m_downloading = false;
    }
}

// Entries already ended are not found, so the callbacks below ignore anything that arrives late
// for them.
WelcomeScreen::Entry* WelcomeScreen::Find(platform::LoadHandle load) {
    for (Entry& entry : m_batch)
        if (entry.load == load && entry.running) return &entry;
    return nullptr;
}

// The last entry to end clears the batch and with it the entry passed in, so callers do this as
// their final step and do not touch the entry afterwards.
void WelcomeScreen::EndOne(Entry& entry) {
    entry.running = false;
    if (--m_remaining > 0) return;
    m_batch.clear();
    m_downloading = false;
}

void WelcomeScreen::DidReceiveResponse(platform::LoadHandle load, int status,
                                       const platform::HeaderList& headers) {
    Entry* entry = Find(load);
    if (entry == nullptr) return;
    // A further response for the same load starts the body afresh, so bytes of two responses are
    // never joined.
    entry->received.clear();
    for (const auto& [name, value] : headers) {
        std::string lower = name;
        // HTTP header names do not depend on case, so "ETag" and "etag" must both match.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "etag") ReadTagText(value, entry->etag);
    }
    // The server holds the same page as the tag sent, so the cached file stays and nothing is
    // written. Other statuses are not judged here: their body must pass the marker check in
    // DidFinish.
    if (status == 304) {
        m_loader.Cancel(load);
        EndOne(*entry);
    }
}

void WelcomeScreen::DidReceiveData(platform::LoadHandle load, const std::string& bytes) {
    if (Entry* entry = Find(load)) entry->received += bytes;
}

void WelcomeScreen::DidFinish(platform::LoadHandle load) {
    Entry* entry = Find(load);
    if (entry == nullptr) return;
    const std::string page = PageFilePath(entry->id, m_batchLanguage);
    const std::string marker = IsUtf8Text(entry->received) ? ExtractContentMarker(entry->received) : "";
    // The token was made for this request, so a page produced for an earlier one does not match. A
    // body that is not UTF-8 or has no marker is refused as well, and the file already in the
    // cache stays.
    if (!marker.empty() && marker == Md5Lower(entry->token + m_settings.key)) {
        // The write and its sync on the worker; the page is ready once they are done.
        Writer::Job job;
        job.page = page;
        job.pageBytes = std::move(entry->received);
        job.tag = TagFilePath(entry->id, m_batchLanguage);
        job.tagBytes = entry->etag;
        m_writer->Add(std::move(job));
    } else {
        Log("create file:" + page + " failed. invalid content.");
    }
    EndOne(*entry);
}

void WelcomeScreen::DidFail(platform::LoadHandle load, const platform::WebError& error) {
    Entry* entry = Find(load);
    if (entry == nullptr) return;
    Log("WelcomeScreen: download failed: " + error.description);
    EndOne(*entry);
}

// Outcomes are logged here, on the caller's thread, so the log function is never called from the
// worker.
void WelcomeScreen::CollectWrites() {
    if (m_writer == nullptr) return;
    for (const Writer::Done& done : m_writer->TakeDone())
        Log(done.written ? "create file:" + done.page : "create file:" + done.page + " failed.");
}

// Stays true after the last load has ended until the worker has dealt with its pages, so false
// means that the files are settled.
bool WelcomeScreen::IsDownloading() {
    CollectWrites();
    return m_downloading || m_writer->IsWriting();
}

void WelcomeScreen::WaitForWrites() {
    m_writer->Wait();
    CollectWrites();
}

// An older file does not count as ready while the same page is being fetched in that language, or
// while a write or removal of it is queued, since it may change at any moment.
bool WelcomeScreen::IsWSReadyForId(const std::string& id, int languageIndex) {
    if (!zephra::IsPageId(id)) return false;
    CollectWrites();
    if (m_downloading && m_batchLanguage == languageIndex)
        for (const Entry& entry : m_batch)
            if (entry.id == id && entry.running) return false;
    const std::string page = PageFilePath(id, languageIndex);
    return !m_writer->IsPending(page) && FileExists(page);
}

// Removes the files at once, so the page stops being ready. Jobs run in the order queued, so the
// second removal comes after any write that was already waiting.
void WelcomeScreen::DeleteWSForId(const std::string& id) {
    if (!zephra::IsPageId(id)) return;
    // The eleventh language is left out, as the pages' owners expect.
    Writer::Job again;
    for (int language = 0; language <= 9; ++language) {
        for (const std::string& path : {PageFilePath(id, language), TagFilePath(id, language)}) {
            // A write queued or running would bring it back: removed again after it.
            // Asked first: one that ends after the question is undone by the removal here.
            if (m_writer->IsPending(path)) again.removals.push_back(path);
            std::remove(path.c_str());
        }
    }
    if (!again.removals.empty()) m_writer->Add(std::move(again));
}

void WelcomeScreen::ShowLocalWSWithID(const std::string& id) {
    ShowLocalOnView(m_language, m_version, id);
}

void WelcomeScreen::ShowLocalOnView(int languageIndex, const std::string& gameVersion,
                                    const std::string& id) {
    if (IsInWelcomeScreen()) return;
    m_version = gameVersion;
    m_language = languageIndex;
    // A page that is not ready is fetched instead. Nothing here opens it when the download ends,
    // so the caller has to ask again later.
    if (!IsWSReadyForId(id, languageIndex)) {
        DownloadWSWithIdArrayString(id, languageIndex, gameVersion);
        if (!IsWSReadyForId(id, languageIndex)) return;
    }
    Open(true, languageIndex, gameVersion, id);
}

// True means that loading began, not that the page is visible: DidFinishLoad may still reject it.
// An empty id is allowed and leaves the id out of the link, but any other must be a page id.
bool WelcomeScreen::ShowOnView(int languageIndex, const std::string& gameVersion, const std::string& id) {
    if (IsInWelcomeScreen() || !m_settings.makeView) return false;
    if (!id.empty() && !zephra::IsPageId(id)) return false;
    m_version = gameVersion;
    m_language = languageIndex;
    const std::string token = NewToken();
    std::string link;
    if (!BuildLink(id, token, link)) return false;
    // Kept for DidFinishLoad, which compares the page's marker with it.
    m_token = token;
    Open(false, languageIndex, gameVersion, id);
    if (m_view != nullptr) m_view->LoadUrl(link);
    return true;
}

// Builds everything hidden, and DidFinishLoad reveals it. The mode, the id and the container are
// set before any load starts, because the delegate methods read them.
void WelcomeScreen::Open(bool cached, int languageIndex, const std::string&, const std::string& id) {
    if (!m_settings.makeView) return;
    m_cached = cached;
    m_onScreen = false;
    m_id = id;
    const platform::Size screen = m_settings.screen;
    // Height and width are swapped on purpose: the container is laid out sideways and Layout turns
    // it.
    m_container = m_views.Create({0.0f, 0.0f, screen.height, screen.width});
    m_views.SetBackground(m_container, {0.0f, 0.0f, 0.0f, 0.5f});
    m_views.SetHidden(m_container, true);
    m_view = m_settings.makeView(this);
    m_view->SetBackdropAlpha(0.5f);
    m_view->SetPausesGame(true);
    m_view->SetHidden(true);
    Layout();
    if (cached) m_view->LoadUrl("file://" + PageFilePath(id, languageIndex));
}

// Centres the panel in a container turned by a quarter. On a 320 by 480 screen the container is
// 480 by 320, and the 438 by 278 panel gets margins of (480 - 438) / 2 = 21 and (320 - 278) / 2 =
// 21. On a tablet of 768 by 1024 both are 132.
void WelcomeScreen::Layout() {
    if (m_view == nullptr) return;
    const platform::Size screen = m_settings.screen;
    const float quarter = static_cast<float>(std::numbers::pi / 2.0);
    const float width = m_settings.tablet ? 760.0f : 438.0f;
    const float height = m_settings.tablet ? 504.0f : 278.0f;
    m_views.SetTransform(m_container, platform::Affine::Rotation(quarter));
    m_views.SetCentre(m_container, {screen.width / 2.0f, screen.height / 2.0f});
    m_views.SetBounds(m_container, {0.0f, 0.0f, screen.height, screen.width});
    m_view->SetFrame({(screen.height - width) / 2.0f, (screen.width - height) / 2.0f, width, height});
}

void WelcomeScreen::RestartTimer() {
    StopTimer();
    m_timer = m_timers.Schedule(kCloseSeconds, false, [this] {
        // The timer has already fired, so its handle is forgotten before the quit; otherwise
        // StopTimer would invalidate a spent one.
        m_timer = 0;
        QuitWelcomeScreen();
    });
}

void WelcomeScreen::StopTimer() {
    if (m_timer != 0) m_timers.Invalidate(m_timer);
    m_timer = 0;
}

// Only pages shown from the cache are reported; for one loaded directly this does nothing.
void WelcomeScreen::Report(const std::string& link) {
    if (!m_cached) return;
    if (m_settings.report)
        m_settings.report(link);
    else
        zephra::ReportCrmPopupAction(link);
}

// The delegate is cleared before Stop, so a load cancelled by it cannot come back through DidFail.
// The view is destroyed here: a caller holding a reference to it, as DidFinishLoad does, must
// return without using it again.
void WelcomeScreen::Close() {
    m_token.clear();
    m_id.clear();
    if (m_view != nullptr) {
        m_view->SetDelegate(nullptr);
        m_view->Stop();
    }
    m_view.reset();
    m_onScreen = false;
    if (m_container != 0) m_views.Destroy(m_container);
    m_container = 0;
    StopTimer();
}

void WelcomeScreen::QuitWelcomeScreen() {
    if (!IsInWelcomeScreen()) return;
    Log("WelcomeScreen...");
    Report("quit");
    Close();
}

bool WelcomeScreen::ShouldStartLoadWithRequest(const std::string& link) {
    if (m_view == nullptr) return false;
    // Passed as kOther, since kLinkClicked would only load the link again instead of acting on it.
    return ShouldStartLoad(*m_view, link, platform::NavigationType::kOther);
}

bool WelcomeScreen::ShouldStartLoad(platform::WebView& view, const std::string& url,
                                    platform::NavigationType type) {
    Log("should start:" + Loggable(url));
    // Every request, even one refused below, starts the countdown again. It ends when a load
    // finishes; otherwise the screen closes itself.
    RestartTimer();
    if (type == platform::NavigationType::kLinkClicked) {
        // A tapped link is loaded again as a plain request, which the checks below see.
        view.LoadUrl(url);
        return false;
    }
    const auto openOutside = [this](const std::string& target) {
        if (!platform::IsAllowedOutsideLink(target, true) || !m_settings.openOutside ||
            !m_settings.openOutside(target))
            Log("WelcomeScreen: refused to open " + Loggable(target));
    };
    // The link is reported before the close, which reports "quit".
    const auto closeAfter = [this](const std::string& reported) {
        Report(reported);
        QuitWelcomeScreen();
    };
    // The one file address let through here is the cached page being shown; any other goes to the
    // classifier like the rest.
    if (StartsWith(url, "file://") && m_cached && url == "file://" + PageFilePath(m_id, m_language))
        return true;
    switch (ClassifyPageLink(url)) {
        case PageLinkAction::kLoad:
            return true;
        case PageLinkAction::kStore:
            // The screen closes whether or not the link could be opened; a refusal is only logged.
            openOutside(url);
            closeAfter(url);
            return false;
        case PageLinkAction::kLinkOut:
            // The first five characters are dropped for the address to open, while the report gets
            // the link whole.
            openOutside(url.substr(5));
            closeAfter(url);
            return false;
        case PageLinkAction::kPlay:
            openOutside(url.substr(5));
            StopTimer();
            closeAfter(url);
            return false;
        case PageLinkAction::kExit:
            QuitWelcomeScreen();
            return false;
        case PageLinkAction::kGoto: {
            const std::string command = url.substr(5);
            // The game gets the command while the screen is still open; the report and the close
            // follow.
            if (m_settings.gotoLink) m_settings.gotoLink(command);
            closeAfter(url);
            return false;
        }
        case PageLinkAction::kUnavailable:
        case PageLinkAction::kRefuse:
            Log("WelcomeScreen: refused " + Loggable(url));
            return false;
    }
    return false;
}

void WelcomeScreen::DidFinishLoad(platform::WebView& view) {
    StopTimer();
    // Once the page is visible, later loads in it only stop the timer.
    if (m_onScreen) return;
    // Evaluating the marker's name as a script gives the value the page assigned to it. A cached
    // page skips this because DidFinish checked it before it was written, and the token of that
    // request is no longer kept.
    if (!m_cached && view.EvaluateScript(kMarkerName) != Md5Lower(m_token + m_settings.key)) {
        Log("invalid content");
        Close();
        return;
    }
    m_views.SetHidden(m_container, false);
    view.SetHidden(false);
    m_onScreen = true;
}

void WelcomeScreen::DidFail(platform::WebView&, const platform::WebError& error) {
    // Ours: a load replaced, or a navigation refused while the page loaded.
    if (error.code == platform::WebError::kCancelled || error.code == platform::WebError::kInterrupted)
        return;
    Log("Error:" + error.description);
    // Any other failure closes the screen, even if the page was already visible.
    QuitWelcomeScreen();
}

}  // namespace game::ads
