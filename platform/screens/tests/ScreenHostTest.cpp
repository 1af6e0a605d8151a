/*
 * Drives RecordedScreenHost frame by frame and checks its countdown, its event list and when the
 * closed listener is called.
 */
#include <gtest/gtest.h>

#include "platform/screens/ScreenHost.h"

namespace {

using platform::HostedScreen;
using platform::RecordedScreenHost;

TEST(RecordedScreenHostTest, ScreensStayUpForTheirFramesThenThePlayerClosesThemOnce) {
    RecordedScreenHost host(2);
    std::vector<HostedScreen> closed;
    host.SetClosedListener([&](HostedScreen s) { closed.push_back(s); });
    host.Open(HostedScreen::Welcome, "language 0");
    host.Open(HostedScreen::Banner, "ad");
    host.Tick();
    EXPECT_TRUE(host.IsOpen(HostedScreen::Welcome));
    // Welcome had 2 frames: the first Tick left 1, this one reaches 0 and closes it. The later
    // Ticks find it closed and report nothing more.
    host.Tick();
    EXPECT_FALSE(host.IsOpen(HostedScreen::Welcome));
    host.Tick();
    host.Tick();
    // The banner stays until it is taken away, which tells nobody.
    EXPECT_TRUE(host.IsOpen(HostedScreen::Banner));
    host.Close(HostedScreen::Banner);
    // The second Close finds the banner down already, so a single "close banner" is recorded.
    host.Close(HostedScreen::Banner);
    EXPECT_EQ(closed, std::vector<HostedScreen>{HostedScreen::Welcome});
    EXPECT_EQ(host.Events(), (std::vector<std::string>{"open welcome: language 0", "open banner: ad",
                                                       "closed by player welcome", "close banner"}));
}

TEST(RecordedScreenHostTest, AScreenReopenedByItsListenerStaysUp) {
    RecordedScreenHost host(1);
    int closings = 0;
    host.SetClosedListener([&](HostedScreen s) {
        // Only the first closing reopens the screen. Its fresh count of 1 is not spent in the Tick
        // that closed it, as the loop moves on to the next index.
        if (++closings == 1) host.Open(s, "again");
    });
    host.Open(HostedScreen::Camera, "first");
    host.Tick();
    EXPECT_TRUE(host.IsOpen(HostedScreen::Camera));
    host.Dismiss(HostedScreen::Camera);
    host.Dismiss(HostedScreen::Camera);
    EXPECT_EQ(closings, 2);
    EXPECT_FALSE(host.IsOpen(HostedScreen::Camera));
}

}  // namespace
