// A process caching welcome pages over and over (each download a new token,
// so a new marker), killed with SIGKILL at random instants (the seed
// printed): every page file left is one whole page with its marker, every
// tag file one whole tag.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "game/ads/testing/AdTestSupport.h"
#include "game/ads/welcome/WelcomeScreen.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using namespace game::ads;

// Forks a child that caches the same two pages without pause, kills it after a random delay and
// reads from the parent what is left in the cache folder, fifty times over. The folder outlives
// the rounds, so a round starts on the leftovers of the one before. A missing file passes and a
// torn one fails; the count at the end shows that at least one page file was there to check.
class WelcomeKill : public adtest::ServerTest {};

TEST_F(WelcomeKill, AKilledCacheHoldsWholePagesWithTheirMarkers) {
    for (const char* id : {"k1", "k2"})
        ASSERT_TRUE(SetAnswer(
            std::string("ads/splashscreen_view.php#") + id + "_EN",
            R"({"title": "Kept whole", "links": [["Close", "exit:"]], "etag": "tag-of-the-page"})"));
    kesto_test::TempDir cache;
    // The seed repeats the delays of a failed run, but not the exact point the child had reached
    // when it was killed.
    const unsigned seed = std::random_device()();
    std::printf("kill instants seed %u\n", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> micros(0, 150000);
    int kept = 0;
    for (int round = 0; round < 50; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child stays in this block until the signal ends it, so it never runs the parent's
        // checks. The loader and the screen are built after the fork because threads do not carry
        // over into a forked child.
        if (child == 0) {
            platform::UrlLoaderSettings trust;
            trust.caFile = server.caFile();
            platform::UrlLoader pages(trust);
            platform::MainLoopTimers timers([] { return 0.0; });
            platform::ViewTree views;
            WelcomeScreenSettings settings;
            settings.redirectBase = online.redirectServer;
            settings.key = online.adServerKey;
            settings.device = adtest::Device();
            settings.cacheFolder = cache.Path();
            double now = 1767139200.0 + round * 1000.0;
            // Every reading moves the clock on by one second, so successive tokens are made from
            // different times.
            settings.now = [&now] { return now += 1.0; };
            settings.log = [](const std::string&) {};
            WelcomeScreen screen(pages, timers, views, settings);
            for (;;) {
                // Without the tag the server answers the whole page every time.
                std::remove(screen.TagFilePath("k1", 0).c_str());
                std::remove(screen.TagFilePath("k2", 0).c_str());
                screen.DownloadWSWithIdArrayString("k1,k2");
                while (screen.IsDownloading()) {
                    pages.Pump();
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(micros(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        // The files are read only once the child has been reaped; before that it could still be
        // writing them.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        for (const char* id : {"k1", "k2"}) {
            std::string page, tag;
            const std::string stem = cache.Path() + "/ws_" + id + "_EN";
            if (kesto::stream::ReadWholeFile(stem + ".html", page)) {
                ++kept;
                // An MD5 in hex has 32 digits. The parent does not know the child's token, so it
                // checks the marker's length and not its value.
                EXPECT_EQ(ExtractContentMarker(page).size(), 32u) << "round " << round << " seed " << seed;
                EXPECT_NE(page.find("</html>"), std::string::npos) << "round " << round << " seed " << seed;
            }
            // The tag is checked apart from the page, since a kill can fall between the two writes
            // and leave one file without the other.
            if (kesto::stream::ReadWholeFile(stem + ".tag", tag)) {
                EXPECT_EQ(tag, "tag-of-the-page") << "round " << round << " seed " << seed;
            }
        }
    }
    EXPECT_GT(kept, 0) << "the child never cached a page";
}

}  // namespace
