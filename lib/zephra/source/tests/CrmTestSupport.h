#pragma once
// What the marketing-action tests share: a welcome screen that keeps its
// cache in memory and tells what it was asked, the events a manager
// dispatched, a main-thread queue the test drains itself, and a manager on
// an injected clock and draw over a scratch documents folder.

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/zephra/source/CrmManager.h"
#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/WelcomeScreen.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace crm_test {

inline Json::Value ParseJson(const std::string& text) {
    Json::Value value;
    zephra::ReadJsonAnswer(text.data(), text.size(), zephra::JsonStrictness::kLenient, value);
    return value;
}

// The text of a value: integers and unsigned numbers of one value read alike.
inline std::string Text(const Json::Value& value) {
    return zephra::StyledJsonText(value);
}

// The welcome screen: pages are cached once downloaded (or put in `cached`);
// a shown page is a local page that reports to `manager`. Locked, and it
// notes the thread of each delete, download and readiness question: each
// should come on the main thread.
class FakeWelcomeScreen final : public zephra::IWelcomeScreen {
public:
    zephra::CrmManager* manager = nullptr;

    void Cache(const std::string& id) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_cached.insert(id);
    }
    bool IsCached(const std::string& id) {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_cached.count(id) != 0;
    }
    // "delete:ID", "download:IDS", "show:ID", "quit", in order.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_calls;
    }
    void ClearCalls() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_calls.clear();
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_threads;
    }

    void DeleteWSForId(const std::string& id) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_calls.push_back("delete:" + id);
        m_threads.push_back(std::this_thread::get_id());
        m_cached.erase(id);
    }
    void DownloadWSWithIdArrayString(const std::string& ids) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_calls.push_back("download:" + ids);
        m_threads.push_back(std::this_thread::get_id());
        std::size_t start = 0;
        while (start <= ids.size()) {
            const std::size_t end = std::min(ids.find(',', start), ids.size());
            m_cached.insert(ids.substr(start, end - start));
            start = end + 1;
        }
    }
    bool IsInWelcomeScreen() override {
        std::lock_guard<std::mutex> hold(m_lock);
        return !m_shown.empty();
    }
    bool IsWSReadyForId(const std::string& id) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_threads.push_back(std::this_thread::get_id());
        return m_cached.count(id) != 0;
    }
    void QuitWelcomeScreen() override {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_shown.empty()) return;
            m_shown.clear();
            m_calls.push_back("quit");
        }
        if (manager != nullptr) manager->OnPopupClick("quit");
    }
    void ShowLocalWSWithID(const std::string& id) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_calls.push_back("show:" + id);
        m_shown = id;
    }
    bool ShouldStartLoadWithRequest(const std::string& link) override {
        const bool reported =
            IsInWelcomeScreen() && (zephra::IsGameLink(link) || link.rfind("itms-apps://", 0) == 0);
        if (!reported) return true;
        if (manager != nullptr) manager->OnPopupClick(link);
        QuitWelcomeScreen();
        return false;
    }

private:
    std::mutex m_lock;
    std::set<std::string> m_cached;
    std::string m_shown;
    std::vector<std::string> m_calls;
    std::vector<std::thread::id> m_threads;
};

// Every event of 5-12 a dispatcher sent, in order.
struct Events {
    struct Event {
        int id;
        Json::Value payload;
    };
    std::vector<Event> seen;

    template <class Dispatcher>
    void Watch(Dispatcher& dispatcher) {
        dispatcher.RegisterEventListener(5, &Events::Note<5>, this);
        dispatcher.RegisterEventListener(6, &Events::Note<6>, this);
        dispatcher.RegisterEventListener(7, &Events::Note<7>, this);
        dispatcher.RegisterEventListener(8, &Events::Note<8>, this);
        dispatcher.RegisterEventListener(9, &Events::Note<9>, this);
        dispatcher.RegisterEventListener(10, &Events::Note<10>, this);
        dispatcher.RegisterEventListener(11, &Events::Note<11>, this);
        dispatcher.RegisterEventListener(12, &Events::Note<12>, this);
    }
    std::vector<Json::Value> Of(int id) const {
        std::vector<Json::Value> payloads;
        for (const Event& event : seen)
            if (event.id == id) payloads.push_back(event.payload);
        return payloads;
    }
    // The event-12 records of a tracking type, their "data".
    std::vector<Json::Value> Records(int type) const {
        std::vector<Json::Value> data;
        for (const Event& event : seen)
            if (event.id == 12 && event.payload.isObject() && event.payload["type"] == type)
                data.push_back(event.payload["data"]);
        return data;
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const Event& event : seen) ids.push_back(event.id);
        return ids;
    }

private:
    // A listener gets no event id, so each id has its own.
    template <int Id>
    static bool Note(void* self, bool, Json::Value payload) {
        static_cast<Events*>(self)->seen.push_back({Id, std::move(payload)});
        return true;
    }
};

// Work posted for the main thread; it runs when the test drains it.
class PostedWork {
public:
    std::function<void(std::function<void()>)> Runner() {
        return [this](std::function<void()> work) {
            std::lock_guard<std::mutex> hold(m_lock);
            m_work.push_back(std::move(work));
        };
    }
    std::size_t Pending() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_work.size();
    }
    // Runs what was posted so far; how much that was.
    std::size_t RunAll() {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            work.swap(m_work);
        }
        for (std::function<void()>& item : work) item();
        return work.size();
    }

private:
    std::mutex m_lock;
    std::deque<std::function<void()>> m_work;
};

// A manager over a scratch folder, the fake screen and the posted work, on
// a clock and a draw the test sets; it allows https addresses only.
struct Rig {
    kesto_test::TempDir folder;
    std::atomic<std::int64_t> now{1700000000};
    std::atomic<int> draw{0};
    FakeWelcomeScreen screen;
    PostedWork mainThread;
    Events events;
    zephra::CrmManager manager{MakeSettings()};

    Rig() {
        screen.manager = &manager;
        events.Watch(manager);
    }
    zephra::CrmManager::Settings MakeSettings() {
        zephra::CrmManager::Settings settings;
        settings.documentsFolder = folder.Path();
        settings.welcomeScreen = &screen;
        settings.runOnMainThread = mainThread.Runner();
        settings.isAllowedServerLink = [](const std::string& link) { return link.rfind("https://", 0) == 0; };
        settings.environment.now = [this] { return now.load(); };
        settings.environment.draw = [this] { return draw.load(); };
        return settings;
    }
    std::string File(const char* name) const { return kesto_test::TempDir::Slurp(folder / name); }
};

}  // namespace crm_test
