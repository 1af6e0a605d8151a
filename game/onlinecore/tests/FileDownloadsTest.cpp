// The file downloader against a loopback server: what each end reports, a
// redirect stored under the first name once, and the names and addresses it
// refuses; the null form fails every download.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/onlinecore/FileDownloads.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "server/testing/ServerFixture.h"

namespace {

// Gives each test its own server, a temporary user folder and settings that accept the server's
// certificate. The folder is declared first, so it is destroyed last, after the server and the
// shell that use it.
class FileDownloadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        // Points the user folders at the temporary directory, so GetCacheFolder() resolves there
        // and the downloads stay out of the real cache.
        shell = std::make_unique<kesto_test::UserFolderShell>(dir.Path() + "/");
        kesto::System::SetShell(shell.get());
        // Taken after the start, once the server is up.
        settings.caFile = server.caFile();
    }
    void TearDown() override {
        // The system holds a plain pointer, so it is cleared before the fixture's members, the
        // shell among them, are destroyed.
        kesto::System::SetShell(nullptr);
        EXPECT_TRUE(server.stop()) << server.lastError();
    }
    // The one report of a download: "ok NAME" or "failed NAME: MESSAGE".
    std::vector<std::string> Run(game::IFileDownloader& downloader, const std::string& url,
                                 const std::string& name) {
        // Collects every callback instead of just the last, so a second report for one download
        // would show up as an extra element.
        std::vector<std::string> reports;
        downloader.Download(
            url, name, [&reports](const std::string& file) { reports.push_back("ok " + file); },
            [&reports](const std::string& file, const std::string& message) {
                reports.push_back("failed " + file + ": " + message);
            });
        // A download that never ends leaves the loop after 20 s, and the caller's comparison of
        // the reports fails instead of the test hanging.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (downloader.IsBusy() && std::chrono::steady_clock::now() < until) {
            // The download advances through these calls; the short sleep keeps the loop from
            // spinning.
            downloader.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A late update reports nothing more.
        downloader.Update();
        return reports;
    }

    kesto_test::TempDir dir;
    larkserver_test::ServerFixture server;
    std::unique_ptr<kesto_test::UserFolderShell> shell;
    ovwebtools::VonderDownloadSettings settings;
};

TEST_F(FileDownloadsTest, EachEndIsReportedOnce) {
    ASSERT_TRUE(server.putFile("quest.xml", "<quest/>"));
    // The server answers this one with a 200, and the 9 MiB body is what makes the download fail,
    // hence a failure report that carries status 200.
    ASSERT_TRUE(server.putFile("huge.bin", std::string(9 * 1024 * 1024, 'h')));
    // The raw string is split so that the server's address, known only at run time, can go into
    // the Location header.
    ASSERT_GT(server.addScript(R"({"path": "/files/moved", "status": 301,
        "headers": {"Location": ")" +
                               server.servicesUrl() + R"(/files/quest.xml"}})"),
              0);
    // Redirects to itself, so no final answer is ever reached and the downloader has to stop by
    // its own count.
    ASSERT_GT(server.addScript(R"({"path": "/files/loop", "status": 301,
        "headers": {"Location": ")" +
                               server.servicesUrl() + R"(/files/loop"}})"),
              0);
    const std::string files = server.servicesUrl() + "/files/";
    // All cases share one cache folder, so their names must differ: a file stored by one case
    // would otherwise be found by another that expects none. The report repeats the name as it was
    // given, capitals included.
    const struct {
        std::string url;
        std::string name;
        std::string report;
        const char* stored;  // the cache file's text after the download; null: none
    } cases[] = {
        {files + "quest.xml", "Quest.XML", "ok Quest.XML", "<quest/>"},
        {files + "moved", "moved.xml", "ok moved.xml", "<quest/>"},
        {files + "missing", "missing", "failed missing: Download error, status code: 404", nullptr},
        {files + "loop", "loop", "failed loop: Too many redirects", nullptr},
        {files + "huge.bin", "huge.bin", "failed huge.bin: Download error, status code: 200", nullptr},
        {files + "quest.xml", "../outside", "failed ../outside: Network error", nullptr},
        {files + "quest.xml", "", "failed : Network error", nullptr},
        {"http://example.invalid/quest.xml", "plain", "failed plain: Network error", nullptr},
        {"https://127.0.0.1:" + std::to_string(server.controlPort()) + "/x", "untrusted",
         "failed untrusted: Network error", nullptr},
    };
    for (const auto& c : cases) {
        game::CFileDownloader downloader(settings);
        // Comparing with a vector of one element checks the text and also that there was exactly
        // one report.
        EXPECT_EQ(Run(downloader, c.url, c.name), std::vector<std::string>{c.report}) << c.url;
        std::string text;
        // An empty name has no file of its own to look for, so it counts as not stored.
        const bool stored = !c.name.empty() &&
                            kesto::stream::ReadWholeFile(kesto::System::GetCacheFolder(c.name.c_str()), text);
        EXPECT_EQ(stored, c.stored != nullptr) << c.name;
        if (c.stored != nullptr) {
            EXPECT_EQ(text, c.stored) << c.name;
        }
    }
    // Looks one level above the temporary directory as well, where a name with "../" could have
    // landed if it were joined to the user folder.
    EXPECT_FALSE(kesto::stream::FileExists(dir.Path() + "/../outside"));
    // With an empty URL the downloader never becomes busy, so Run() returns at once with no
    // reports, neither success nor failure.
    game::CFileDownloader idle(settings);
    EXPECT_TRUE(Run(idle, "", "none").empty()) << "nothing starts without a URL";
}

TEST_F(FileDownloadsTest, TheNullFormFailsEveryDownload) {
    // The URL points at the running server on purpose: the failure must come from the null form
    // itself, not from an unreachable address.
    auto downloader = game::NullFileDownloads().MakeDownloader();
    EXPECT_EQ(Run(*downloader, server.servicesUrl() + "/files/x", "x"),
              std::vector<std::string>{"failed x: Network error"});
    // The server belongs to this test alone, so an empty list shows that the null form sent
    // nothing.
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
