// The welcome screen's worker: a downloaded page is written and synced off
// the calling thread, is ready only once written, and a page removed while
// its write is held stays removed; a marketing manager loading on a worker
// leaves the screen to the main thread. Also under ThreadSanitizer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/ads/testing/PageTestSupport.h"
#include "game/ads/welcome/WelcomeScreen.h"
#include "lib/zephra/source/CrmManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using namespace game::ads;

class WelcomeWrite : public adtest::PageTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (HasFatalFailure()) return;
        WelcomeScreenSettings settings;
        settings.redirectBase = online.redirectServer;
        settings.key = online.adServerKey;
        settings.device = adtest::Device();
        settings.cacheFolder = cache.Path();
        settings.now = [this] { return now; };
        settings.log = [this](const std::string& line) { logged.push_back(line); };
        // Each write waits for the test's word, noting where it ran.
        settings.writeFile = [this](const std::string& path, const std::string& bytes) {
            std::unique_lock<std::mutex> lock(mutex);
            writes.push_back({path, std::this_thread::get_id()});
            wake.notify_all();
            wake.wait_for(lock, std::chrono::seconds(5), [this] { return released; });
            return kesto::stream::WriteFileAtomically(path, bytes.data(), bytes.size());
        };
        screen = std::make_unique<WelcomeScreen>(*loader, timers, views, settings);
    }
    void TearDown() override {
        Release();
        screen.reset();
        ServerTest::TearDown();
    }
    void SetPage(const std::string& id, const std::string& etag) {
        ASSERT_TRUE(SetAnswer("ads/splashscreen_view.php#" + id + "_EN",
                              R"({"title": "Held )" + id + R"(", "links": [], "etag": ")" + etag + "\"}"));
    }
    // Pumps until a write has started; false when none did.
    bool UntilWriting() {
        return PumpUntil([this] {
            std::lock_guard<std::mutex> lock(mutex);
            return !writes.empty();
        });
    }
    void Hold() {
        std::lock_guard<std::mutex> lock(mutex);
        released = false;
        writes.clear();
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        wake.notify_all();
    }
    static bool Exists(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
    }

    struct Write {
        std::string path;
        std::thread::id thread;
    };
    kesto_test::TempDir cache;
    std::unique_ptr<WelcomeScreen> screen;
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    std::vector<Write> writes;
};

TEST_F(WelcomeWrite, APageIsWrittenOffTheCallingThreadAndReadyOnlyOnceWhole) {
    SetPage("held", "w1");
    screen->DownloadWSWithIdArrayString("held");
    ASSERT_TRUE(UntilWriting());
    const std::string page = screen->PageFilePath("held", 0);
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].path, page);
        EXPECT_NE(writes[0].thread, std::this_thread::get_id()) << "the sync ran on the calling thread";
    }
    for (int i = 0; i < 5; ++i) PumpOnce();
    EXPECT_FALSE(screen->IsWSReadyForId("held")) << "ready before its file was written";
    EXPECT_TRUE(screen->IsDownloading()) << "the batch runs until its pages are written";
    screen->DownloadWSWithIdArrayString("other");  // dropped: the batch still writes
    EXPECT_EQ(Queries("?script=ads/splashscreen_view.php").size(), 1u);
    EXPECT_FALSE(Logged("create file:" + page));

    Release();
    ASSERT_TRUE(PumpUntil([this] { return !screen->IsDownloading(); }));
    EXPECT_TRUE(screen->IsWSReadyForId("held"));
    std::string bytes;
    ASSERT_TRUE(kesto::stream::ReadWholeFile(page, bytes));
    EXPECT_NE(bytes.find("Held held"), std::string::npos);
    ASSERT_TRUE(kesto::stream::ReadWholeFile(screen->TagFilePath("held", 0), bytes));
    EXPECT_EQ(bytes, "w1");
    EXPECT_TRUE(Logged("create file:" + page));

    // Removed while its write is held: the write does not bring it back.
    SetPage("gone", "g1");
    Hold();
    screen->DownloadWSWithIdArrayString("gone");
    ASSERT_TRUE(UntilWriting());
    screen->DeleteWSForId("gone");
    EXPECT_FALSE(screen->IsWSReadyForId("gone"));
    Release();
    screen->WaitForWrites();
    EXPECT_FALSE(screen->IsWSReadyForId("gone"));
    EXPECT_FALSE(Exists(screen->PageFilePath("gone", 0)));
    EXPECT_FALSE(Exists(screen->TagFilePath("gone", 0)));
}

// The manager's load runs on a worker while a batch is under way here; the
// batch ends on this thread only after the load, with no order between the
// two threads but what the screen itself gives.
TEST_F(WelcomeWrite, AManagerLoadingOnAWorkerLeavesTheScreenToTheMainThread) {
    Release();
    kesto_test::TempDir documents;
    documents.Put(zephra::CrmManager::kPopupListFile, "gone\n");
    const std::string gone = cache.Put("ws_gone_EN.html", "<html>gone</html>");
    std::mutex postedLock;
    std::deque<std::function<void()>> posted;
    zephra::CrmManager::Settings crm;
    crm.documentsFolder = documents.Path();
    crm.welcomeScreen = screen.get();
    crm.runOnMainThread = [&](std::function<void()> work) {
        std::lock_guard<std::mutex> lock(postedLock);
        posted.push_back(std::move(work));
    };
    zephra::CrmManager manager(crm);

    // A page without its marker: the batch ends without a write.
    ASSERT_TRUE(SetAnswer("ads/splashscreen_view.php#sale_EN", R"({"title": "Sale", "marker": "none"})"));
    screen->DownloadWSWithIdArrayString("sale");
    std::atomic<bool> loaded{false};
    std::thread worker([&] {
        EXPECT_EQ(manager.Initialize(R"({"pointcut_actions": [{"id": "p", "type": "popup", "frequency": 1.0,
                                         "popup_id": "sale", "pointcuts": [{"name": "pause"}]}]})"),
                  0);
        loaded.store(true, std::memory_order_relaxed);
    });
    while (!loaded.load(std::memory_order_relaxed)) std::this_thread::yield();
    const std::string sale = screen->PageFilePath("sale", 0);
    EXPECT_TRUE(PumpUntil([&] { return Logged("create file:" + sale + " failed"); }));
    worker.join();
    EXPECT_TRUE(Exists(gone)) << "deleted on the worker";

    std::deque<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(postedLock);
        work.swap(posted);
    }
    for (std::function<void()>& item : work) item();
    EXPECT_FALSE(Exists(gone));
    ASSERT_TRUE(PumpUntil([this] { return !screen->IsDownloading(); }));
    EXPECT_EQ(Queries("?script=ads/splashscreen_view.php").size(), 2u) << "the missing page is asked again";
}

}  // namespace
