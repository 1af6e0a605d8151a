/*
 * Runs the shell host from start to end in a sandbox and checks what a run leaves behind: its exit
 * code, messages, log of application calls and screenshots. Some tests build a ShellHost over a
 * platform and options, while others pass a command line to RunLarkhollow; both take a factory
 * that makes the application. Input comes from script files whose events are tied to refreshes, so
 * the expected log or picture can be worked out in advance. Working folder, environment, redirect
 * host and GL call table belong to the whole process, so a change to one of them can reach beyond
 * the test that makes it.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/CommunityBridge.h"
#include "app/EmptyApplication.h"
#include "app/MainThread.h"
#include "app/ShellLinks.h"
#include "app/testing/ShellFakes.h"
#include "master_libs/Kesto/DataFolder.h"
#include "master_libs/Kesto/NullApplication.h"
#include "platform/host/ShellHost.h"
#include "platform/host/WindowedPlatform.h"
#include "platform/host/testing/OwnXServer.h"
#include "renderer/gl/GLCalls.h"
#include "server/testing/ServerFixture.h"

namespace shell_test {
namespace {

using ::testing::ElementsAre;

class HostTest : public ::testing::Test, protected HostSandbox {
protected:
    void SetUp() override { StartSandbox(); }
    void TearDown() override { StopSandbox(); }

    // Gives the host a factory instead of an application, so the application is made when the host
    // asks for it. Each one made writes to the fixture's log and gets its own copy of onFrame. The
    // factory holds this and must not outlive the fixture.
    app::ApplicationFactory Recording(std::function<void(RecordingApp&)> onFrame = nullptr) {
        return [this, onFrame] {
            auto made = std::make_unique<RecordingApp>(log);
            made->onFrame = onFrame;
            return made;
        };
    }

    // There is one script file per sandbox, so a second call replaces the first text. The
    // temporary stream closes at the end of its statement, which puts the whole text on disk
    // before the path is returned.
    std::string Script(const std::string& text) {
        const std::string path = scratch / "session.txt";
        std::ofstream(path) << text;
        return path;
    }

    // Shared with the applications, so the calls they noted can still be read once the host is
    // done with them.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    app::ShellServices services;
};

// Decodes a PNG into RGBA; false when it cannot be read.
bool LoadPng(const std::string& path, std::vector<unsigned char>& pixels, int& width, int& height) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (data == nullptr) return false;
    // Four bytes a pixel whatever the file holds, because stbi_load was asked for 4 channels. The
    // casts make the product a size_t before it can overflow an int.
    pixels.assign(data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(data);
    return true;
}

TEST_F(HostTest, HeadlessRunsTheEmptyApplicationForNFramesAndSavesTheBlackFrame) {
    app::HeadlessPlatform platform(folders, 40, 30);
    app::HostOptions options;
    options.frames = 5;
    options.screenshotPath = scratch / "shot.png";
    app::ShellHost host(platform, services, options,
                        [] { return std::make_unique<app::EmptyApplication>(); });
    host.SetFramePacing(false);
    std::string message;
    EXPECT_EQ(host.Run(message), 0) << message;
    EXPECT_EQ(host.GetFramesRun(), 5);

    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(LoadPng(options.screenshotPath, pixels, width, height));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    // The OR is 0 only when red, green and blue are all 0. ASSERT stops at the first wrong pixel
    // instead of reporting up to 40 x 30 = 1200 of them.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(pixels[i] | pixels[i + 1] | pixels[i + 2], 0) << "pixel " << i / 4;
        ASSERT_EQ(pixels[i + 3], 255);
    }
}

// Paints from the application's clock and its touches, so the picture depends
// on the time every frame was given and on the input. It draws through the
// renderer's door to GL, as the game does.
class ClockPaintApp : public kesto::NullApplication {
public:
    void Frame() override {
        namespace gl = kesto::video::gl;
        // Adds the time since the previous frame; the first frame adds nothing, as the totals
        // expected below show.
        m_total += AdvanceClock(static_cast<std::uint64_t>(kesto::SystemImpl::CurrentTimeMillis()));
        // Red carries the low byte of the total and blue the next one, so 500 ms gives 244 and 1.
        // Dividing by 255 lets an 8-bit framebuffer hand back the same whole numbers when the
        // picture is read.
        gl::ClearColor(static_cast<float>(m_total % 256) / 255.0f,
                       static_cast<float>(m_touches * 40 % 256) / 255.0f,
                       static_cast<float>(m_total / 256 % 256) / 255.0f, 1.0f);
        gl::Clear(gl::COLOR_BUFFER_BIT);
        kesto::System::GetImpl()->Present();
    }
    // The added 1 makes a touch at x 0 count too. Touches at x 3 and x 7 add 4 and 8, so green
    // becomes 12 * 40 % 256 = 224.
    void OnTouchPressed(int, int x, int) override { m_touches += 1 + x; }

private:
    std::uint64_t m_total = 0;
    int m_touches = 0;
};

// larkhollow's own default: a headless session runs on the virtual clock, so
// two runs of one script end on the same picture, byte for byte.
TEST_F(HostTest, HeadlessSessionsReplayToByteIdenticalScreenshots) {
    // The two presses are what show in the picture; ClockPaintApp does not react to the release
    // between them.
    const std::string script = Script("1 down 1 3 4\n2 up 1 3 4\n20 down 2 7 1\n");
    // Both runs get the same arguments except for the screenshot path, and the same user folder,
    // so a difference in the pictures has to come from the run itself.
    auto run = [&](const std::string& shot) {
        const std::vector<std::string> args = {
            "larkhollow", "--headless",      "--size",     "24x16",         "--frames",
            "31",         "--input",         script,       "--screenshot",  shot,
            "--data",     folders.resources, "--user-dir", scratch / "user"};
        // These pointers lead into the strings of args, which therefore has to stay unchanged and
        // alive until RunLarkhollow returns.
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        return app::RunLarkhollow(
            static_cast<int>(argv.size()), argv.data(), [] { return std::make_unique<ClockPaintApp>(); },
            app::ShellServices());
    };
    const std::string first = scratch / "first.png", second = scratch / "second.png";
    ASSERT_EQ(run(first), 0);
    ASSERT_EQ(run(second), 0);
    std::ifstream a(first, std::ios::binary), b(second, std::ios::binary);
    const std::string firstBytes((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    const std::string secondBytes((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
    // Two files that could not be read would both be empty and compare equal. The comparison sits
    // inside EXPECT_TRUE so that a failure does not print the PNG bytes.
    ASSERT_FALSE(firstBytes.empty());
    EXPECT_TRUE(firstBytes == secondBytes) << "the two screenshots differ";

    // Thirty steps of 1/60 s after the first frame: 500 ms of game time, and
    // both touches (x 3 and x 7).
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(LoadPng(first, pixels, width, height));
    // That is 244, then 480 % 256 = 224, then 1.
    EXPECT_EQ(pixels[0], 500 % 256);
    EXPECT_EQ(pixels[1], (4 + 8) * 40 % 256);
    EXPECT_EQ(pixels[2], 500 / 256);
}

// The virtual clock starts where it is asked to (so a second run can go on
// after the first), and the frames a script names are kept beside the
// screenshot, each as drawn after its events.
TEST_F(HostTest, TheVirtualClockStartsWhereAskedAndNamedFramesAreKept) {
    // Filled in through a reference, since the application belongs to the host and cannot be asked
    // after the run. -1 means that no frame has come yet.
    struct Times {
        std::int64_t first = -1;
        std::int64_t last = -1;
    } times;
    class TimedApp : public ClockPaintApp {
    public:
        explicit TimedApp(Times& times) : m_times(times) {}
        void Frame() override {
            const std::int64_t now = kesto::SystemImpl::CurrentTimeMillis();
            // Kept from the first frame only. The test starts the clock far above 0, so a stored
            // time cannot be mistaken for the -1 that marks it as unset.
            if (m_times.first < 0) m_times.first = now;
            m_times.last = now;
            ClockPaintApp::Frame();
        }

    private:
        Times& m_times;
    };
    // A plus sign counts from the event before: the shot after the press at 1 falls on 2. Waiting
    // 500 ms is 30 refreshes at 60 a second, so the last shot falls on 32.
    const std::string script = Script("1 down 1 3 4\n+1 shot touched\nwait 500\n+0 shot later\n");
    const std::string end = scratch / "end.png";
    const std::vector<std::string> args = {
        "larkhollow",   "--headless",      "--size",     "24x16",         "--frames",     "40",
        "--start-time", "1700000000000",   "--input",    script,          "--screenshot", end,
        "--data",       folders.resources, "--user-dir", scratch / "user"};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    ASSERT_EQ(app::RunLarkhollow(
                  static_cast<int>(argv.size()), argv.data(),
                  [&times] { return std::make_unique<TimedApp>(times); }, app::ShellServices()),
              0);
    EXPECT_EQ(times.first, 1700000000000LL);
    // Forty frames have 39 steps between them: 39 * 1000 / 60 = 650 ms. Dividing last avoids the
    // rounding that a whole number of milliseconds per frame would add up.
    EXPECT_EQ(times.last, 1700000000000LL + 39 * 1000 / 60);

    // Frame 2 (33 ms after the first) and frame 32 (533 ms), each after the touch.
    const struct {
        const char* name;
        int ms;
    } shots[] = {{"touched", 33}, {"later", 533}};
    for (const auto& shot : shots) {
        std::vector<unsigned char> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(LoadPng(scratch / (std::string(shot.name) + ".png"), pixels, width, height)) << shot.name;
        // The first picture has red 33 and blue 0; the second has red 533 % 256 = 21 and blue 2.
        // Green is 4 * 40 = 160 in both, which shows that the press had arrived before the earlier
        // shot.
        EXPECT_EQ(pixels[0], shot.ms % 256) << shot.name;
        EXPECT_EQ(pixels[1], 4 * 40 % 256) << shot.name;
        EXPECT_EQ(pixels[2], shot.ms / 256) << shot.name;
    }
}

// The frame the application is running (-1 outside its frames: the shell
// clears too), and the frames whose clears reached GL.
long g_frame = -1;
// Points at the list of the run in progress; null between runs, when RecordClear only passes the
// call on.
std::vector<long>* g_cleared = nullptr;

// Takes the place of Clear in the GL call table. The table holds plain function pointers, so this
// cannot be a lambda with captures and has to find its list through globals. It calls on through
// Native(), because the table's own entry now leads back here, and the real clear must still
// happen for the pictures to come out right.
void RecordClear(kesto::video::gl::GLbitfield mask) {
    if (g_cleared != nullptr && g_frame >= 0) g_cleared->push_back(g_frame);
    kesto::video::gl::Native().Clear(mask);
}

// --draw-every: every frame runs whole, drawing included, but GL clears and
// draws only in every Nth and those a picture is read from, and the pictures
// kept are those of a run drawing every frame, byte for byte.
TEST_F(HostTest, DrawingEveryNthFrameDrawsTheFramesReadAndKeepsTheSamePictures) {
    class NotingApp : public ClockPaintApp {
    public:
        explicit NotingApp(long& frames) : m_frames(frames) {}
        void Frame() override {
            // Frames are numbered from 0 and counted whether or not their clear reaches GL.
            // Setting g_frame back to -1 afterwards keeps the shell's own clears out of the list.
            g_frame = m_frames++;
            ClockPaintApp::Frame();
            g_frame = -1;
        }

    private:
        long& m_frames;
    };
    const std::string script = Script("1 down 1 3 4\n2 up 1 3 4\n11 shot eleven\n");
    const auto run = [&](const std::string& folder, const char* every, std::vector<long>& cleared,
                         long& frames) {
        // Named shots are written beside the screenshot, so each run needs its own folder or the
        // second eleven.png would replace the first.
        std::filesystem::create_directories(folder);
        const std::vector<std::string> args = {"larkhollow",   "--headless",
                                               "--size",       "24x16",
                                               "--frames",     "25",
                                               "--input",      script,
                                               "--data",       folders.resources,
                                               "--user-dir",   scratch / "user",
                                               "--draw-every", every,
                                               "--screenshot", folder + "/end.png"};
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        g_cleared = &cleared;
        // The entry is saved before it is replaced and put back as soon as the run returns, so
        // later runs and tests do not go on recording into a list that has gone.
        const auto clear = kesto::video::gl::table.Clear;
        kesto::video::gl::table.Clear = RecordClear;
        const int code = app::RunLarkhollow(
            static_cast<int>(argv.size()), argv.data(),
            [&frames] { return std::make_unique<NotingApp>(frames); }, app::ShellServices());
        kesto::video::gl::table.Clear = clear;
        g_cleared = nullptr;
        return code;
    };
    std::vector<long> all, some;
    long allFrames = 0, someFrames = 0;
    ASSERT_EQ(run(scratch / "all", "1", all, allFrames), 0);
    ASSERT_EQ(run(scratch / "some", "8", some, someFrames), 0);
    EXPECT_EQ(allFrames, 25);
    EXPECT_EQ(someFrames, 25) << "every frame runs";
    // With 1 every frame is drawn. With 8 the list joins three sets: 0, 8, 16 and 24 for the step,
    // 10 and 11 for the shot, 23 and 24 for the final screenshot. Frame 24 is in two of them but
    // is drawn once.
    EXPECT_EQ(all.size(), 25u);
    // Every 8th; the shot's frame and the one before; the last two of 25.
    EXPECT_THAT(some, ElementsAre(0, 8, 10, 11, 16, 23, 24));
    for (const char* name : {"eleven.png", "end.png"}) {
        std::ifstream a(scratch / "all/" + name, std::ios::binary),
            b(scratch / "some/" + name, std::ios::binary);
        const std::string allBytes((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        const std::string someBytes((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        // Guards the comparison against two missing files, which would look alike.
        ASSERT_FALSE(allBytes.empty()) << name;
        EXPECT_TRUE(allBytes == someBytes) << name << " differs";
    }
}

TEST_F(HostTest, ScreenshotKeepsTheTopOfTheFrameAtTheTop) {
    // The application paints the top half red and the bottom half blue.
    auto paint = [](RecordingApp&) {
        // The whole frame is cleared to blue first, then the scissor limits the red clear to one
        // half. The scissor test has to be off again at the end, or the next frame's blue clear
        // would be cut to that half as well.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 10, 16, 10);  // the upper half in OpenGL's bottom-up rows
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        kesto::System::GetImpl()->Present();
    };
    app::HeadlessPlatform platform(folders, 16, 20);
    app::HostOptions options;
    options.frames = 2;
    options.screenshotPath = scratch / "halves.png";
    app::ShellHost host(platform, services, options, Recording(paint));
    host.SetFramePacing(false);
    std::string message;
    ASSERT_EQ(host.Run(message), 0) << message;
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(LoadPng(options.screenshotPath, pixels, width, height));
    EXPECT_EQ(pixels[0], 255) << "top row red";
    EXPECT_EQ(pixels[2], 0);
    // Start of the last row: (20 - 1) * 16 * 4 = 1216. At each offset the first byte is red and
    // the third is blue, so a picture saved upside down fails both pairs of checks.
    const std::size_t bottom = (static_cast<std::size_t>(height) - 1) * static_cast<std::size_t>(width) * 4;
    EXPECT_EQ(pixels[bottom], 0) << "bottom row blue";
    EXPECT_EQ(pixels[bottom + 2], 255);
}

TEST_F(HostTest, AnotherThreadOpensTheCommunityScreenThroughTheLoopAndItClosesByItself) {
    app::HeadlessPlatform platform(folders, 16, 12);
    // Has the recorded screen close on its own, as no player is there to close it.
    platform.RecordedScreens().SetLifetime(platform::HostedScreen::Community, 3);
    app::HostOptions options;
    options.frames = 12;
    std::thread caller;
    std::atomic<bool> returned{false};
    int frames = 0;
    auto onFrame = [&](RecordingApp&) {
        // The count goes up on every call, so it ends as the number of frames drawn, while the
        // thread is started in the first one only.
        if (++frames != 1) return;
        // The call comes from a thread other than the loop's. The frame then waits until the work
        // is pending, which pins the opening to refresh 1; without the wait the number of frames
        // drawn would depend on how the threads are scheduled.
        caller = std::thread([&] {
            app::StartOVLive(1, 1.0f, 2.0f);
            returned = true;
        });
        // The caller has queued its work for the loop's next refresh.
        while (!app::MainQueue().HasPending()) std::this_thread::yield();
    };
    app::ShellHost host(platform, services, options, Recording(onFrame));
    host.SetFramePacing(false);
    std::string message;
    ASSERT_EQ(host.Run(message), 0) << message;
    // The flag is final only once the thread has ended. A std::thread must also be joined before
    // it is destroyed, or the program is terminated.
    caller.join();
    EXPECT_TRUE(returned);
    // Refresh 0 draws; 1 opens the screen, which is up for 1 and 2 and closed
    // in 3; those draw nothing; 4 to 11 draw.
    EXPECT_EQ(frames, 9);
    const auto& events = platform.RecordedScreens().Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "note cross-promotion: orientations 2");
    // Finding the text at position 0 makes this a check of the beginning only; what follows in the
    // event is left open and printed on failure.
    EXPECT_EQ(events[1].rfind("open community: language 0, game BRMR", 0), 0u) << events[1];
    EXPECT_EQ(events[2], "closed by player community");
}

TEST_F(HostTest, ScriptedSessionDeliversTouchesTextAndEveryLifeCycleEvent) {
    Neighbours neighbours(log);
    // Goes before the host is built, so that the services it is given already lead to the
    // neighbours and their calls land in the same log as the application's.
    neighbours.Install(services);
    app::HeadlessPlatform platform(folders, 64, 48);
    app::HostOptions options;
    options.frames = 100;
    options.inputPath = Script(
        "# touches before the first frame are dropped\n"
        "0 down 1 5 5\n"
        "1 down 1 10 20 2 30.9 40\n"
        "2 move 1 11 21\n"
        "3 up 1 12 22\n"
        "3 text hello\n"
        "4 resign\n"
        "5 active\n"
        "6 background\n"
        "8 foreground\n"
        "8 active\n"
        "9 memory\n"
        "10 local {\"pushnotification\":\"comeback\"}\n"
        "11 remote "
        "{\"type\":\"igpcode\",\"igpcode\":\"ABCD\",\"aps\":{\"alert\":{\"body\":\"Play\",\"action-loc-key\":"
        "\"Go\"}}}\n"
        "12 alert 1\n"
        "13 rotate 4\n"
        "14 token 0a0b\n"
        "15 terminate\n"
        "16 memory\n");
    app::ShellHost host(platform, services, options, Recording());
    host.SetFramePacing(false);
    std::string message;
    EXPECT_EQ(host.Run(message), 0) << message;
    // Counts refreshes 0 to 14, including 4, 6 and 7, in which the suspended application gets no
    // Frame; the log below therefore holds 12 of them. The event at 16 lies past the end and
    // leaves no trace.
    EXPECT_EQ(host.GetFramesRun(), 15) << "terminate ends the session";
    EXPECT_THAT(*log, ElementsAre("SetSupportedOrientations 2", "Init", "SendLaunch 0 1.2.3a BRMR 0",
                                  "Frame",                                        // frame 0
                                  "Pressed 1 10 20", "Pressed 2 30 40", "Frame",  // 1
                                  "Moved 1 11 21", "Frame",                       // 2
                                  "Released 1 12 22", "OnText hello", "Frame",    // 3
                                  "SuspendOutput", "Pause",                       // 4
                                  "ResumeOutput", "Resume", "Frame",              // 5
                                  "SuspendOutput", "Pause", "SaveState", "OnEnterBackground",
                                  "ReloadOVive",  // 6, 7: no frames
                                  "OnEnterForeground", "StopRefresh", "SendLaunch 0 1.2.3a BRMR 1",  // 8
                                  "ResumeOutput", "Resume", "Frame", "OnMemoryWarning", "Frame",     // 9
                                  "Frame",                           // 10: active, ignored
                                  "Frame",                           // 11: alert shown
                                  "OpenPromoLinkFromPush", "Frame",  // 12
                                  "community DidRotate 4", "Frame",  // 13
                                  "RegisterAPNS", "SetChangeFlag(false)",
                                  "SetRegisteredForPushNotification YES", "Frame",  // 14
                                  "OnTerminate"));                                  // 15
    EXPECT_EQ(platform.GetLastAlert(), 1);
}

TEST_F(HostTest, TheSessionEndsWhenTheApplicationAsksToExit) {
    int frames = 0;
    app::HeadlessPlatform platform(folders, 8, 8);
    // No number of frames is set here, so the request to exit is what ends the run. The frame that
    // makes the request still counts, which gives 3.
    app::HostOptions options;
    app::ShellHost host(platform, services, options, Recording([&frames](RecordingApp& self) {
                            if (++frames == 3) self.RequestExit();
                        }));
    host.SetFramePacing(false);
    std::string message;
    EXPECT_EQ(host.Run(message), 0);
    EXPECT_EQ(host.GetFramesRun(), 3);
}

// A mark at the refresh after the last of --frames comes once that frame is
// drawn (a watcher times the shutdown from it); a run that ends before its
// last frame, or a mark later still, logs none.
TEST_F(HostTest, AMarkAfterTheLastFrameIsLoggedOnceItIsDrawn) {
    struct Case {
        const char* script;
        long frames;
        int exitAtFrame;  // 0: the run goes through all its frames
        std::vector<std::string> lines;
    };
    // Refreshes count from 0 but the application's lines count from 1. A mark at refresh 1
    // therefore stands between frames 1 and 2, and one at refresh 3 follows frame 3. In the last
    // case the exit in frame 2 ends the run before refresh 3 comes.
    const Case cases[] = {
        {"3 mark end\n",
         3,
         0,
         {"app: frame 1", "app: frame 2", "app: frame 3", "host: mark at refresh 3 end"}},
        {"1 mark one\n3 mark end\n4 mark later\n",
         3,
         0,
         {"app: frame 1", "host: mark at refresh 1 one", "app: frame 2", "app: frame 3",
          "host: mark at refresh 3 end"}},
        {"3 mark end\n", 3, 2, {"app: frame 1", "app: frame 2"}},
    };
    for (const Case& c : cases) {
        app::HeadlessPlatform platform(folders, 8, 8);
        app::HostOptions options;
        options.frames = c.frames;
        options.inputPath = Script(c.script);
        int frames = 0;
        // The counter is raised before it is compared, so it is at least 1 and a value of 0 never
        // matches.
        const int exitAt = c.exitAtFrame;
        app::ShellHost host(platform, services, options, Recording([&frames, exitAt](RecordingApp& self) {
                                // Written to stderr so that these lines and the host's marks fall
                                // into one captured stream, whose order is what the test is about.
                                std::fprintf(stderr, "app: frame %d\n", ++frames);
                                if (frames == exitAt) self.RequestExit();
                            }));
        host.SetFramePacing(false);
        std::string message;
        testing::internal::CaptureStderr();
        const int code = host.Run(message);
        // Capturing ends before the first check, so that a failure message is not swallowed.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 0) << message;
        std::vector<std::string> lines;
        std::istringstream in(err);
        // Anything else on stderr is dropped here, but the whole text is printed if the lines do
        // not match.
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("app: frame") || line.starts_with("host: mark")) lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.script << "\n" << err;
    }
}

TEST_F(HostTest, FramesKeepComingWhileTheRedirectServerHoldsItsAnswer) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    // With hold set, the server keeps the answer to itself until release() is called.
    ASSERT_GT(server.addScript(R"({"path": "/redir/*", "hold": true, "status": 200,
        "body": "https://store.example/slow"})"),
              0);
    app::SetRedirectHost(server.bootstrapUrl());
    bool held = false;
    app::HeadlessPlatform platform(folders, 8, 8);
    app::HostOptions options;
    int frames = 0;
    int framesWhileHeld = 0;
    // A limit for the case that the link never opens: the run then ends after ten seconds and the
    // checks below fail, instead of the test hanging.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    app::ShellHost host(platform, services, options, Recording([&](RecordingApp& self) {
                            if (++frames == 1) app::OpenRateLink();
                            // The server has the request and holds the answer.
                            if (!held) held = server.held() > 0;
                            // The answer is released from the twentieth frame spent waiting. If
                            // opening the link blocked the loop, that frame would not come.
                            // Testing for exactly 20 releases once; the count may still grow until
                            // the link opens, hence the GE below.
                            if (held && device.opened.empty() && ++framesWhileHeld == 20) server.release();
                            if (!device.opened.empty() || std::chrono::steady_clock::now() > until)
                                self.RequestExit();
                        }));
    host.SetFramePacing(false);
    std::string message;
    EXPECT_EQ(host.Run(message), 0) << message;
    // The redirect host was set for the whole process, so it is cleared before the server goes
    // away at the end of the test.
    app::SetRedirectHost(std::string());
    EXPECT_GE(framesWhileHeld, 20);
    EXPECT_EQ(device.opened, std::vector<std::string>{"https://store.example/slow"});
}

TEST_F(HostTest, AMissingDataFolderIsNamedAndTheProgramFails) {
    const std::string missing = scratch / "no-such-data";
    const std::string user = scratch / "user";
    // The pointers come from missing and user, which live until the test ends, so the second run
    // below can use the same list. It has 8 entries, the count passed along with it.
    const char* argv[] = {"larkhollow", "--headless",    "--frames",   "1",
                          "--data",     missing.c_str(), "--user-dir", user.c_str()};
    testing::internal::CaptureStderr();
    const int code = app::RunLarkhollow(
        8, argv, [] { return std::make_unique<app::EmptyApplication>(); }, app::ShellServices());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(code, 0);
    EXPECT_EQ(printed, "larkhollow: the data folder " + missing + " is missing\n");
    // A file is no folder either.
    std::ofstream(missing) << "x";
    testing::internal::CaptureStderr();
    // The same path is given again, now naming a file.
    EXPECT_NE(app::RunLarkhollow(
                  8, argv, [] { return std::make_unique<app::EmptyApplication>(); }, app::ShellServices()),
              0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is missing"), std::string::npos);
}

TEST_F(HostTest, ACertificateFileThatCannotBeReadIsNamedAndTheProgramFails) {
    const std::string user = scratch / "user";
    // Taken before any run, since a relative file name is resolved against the folder the program
    // was started in.
    const std::string here = std::filesystem::current_path().string();
    const auto run = [&user](const std::string& caFile) {
        const char* argv[] = {"larkhollow", "--headless", "--frames",  "1",
                              "--user-dir", user.c_str(), "--ca-file", caFile.c_str()};
        return app::RunLarkhollow(
            8, argv, [] { return std::make_unique<app::EmptyApplication>(); }, app::ShellServices());
    };
    // Missing (named as it was found, against the starting folder), a folder, an empty file.
    const std::string folder = scratch / "a-folder";
    std::filesystem::create_directories(folder);
    const std::string empty = scratch / "empty.pem";
    std::ofstream(empty).flush();
    // Each pair is the path given and the path expected in the message. Only the relative one
    // differs: it is reported in full, so the reader can see where it was looked for.
    for (const auto& [given, named] :
         {std::pair<std::string, std::string>{"no-such.pem", here + "/no-such.pem"},
          {folder, folder},
          {empty, empty}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(given), 1) << given;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "larkhollow: cannot read the certificate file " + named + " (--ca-file)\n");
    }
    const std::string readable = scratch / "ca.pem";
    // A lone header line is enough to get past this check: the file can be read and is not empty.
    // The run makes no use of a certificate, so it ends with 0.
    std::ofstream(readable) << "-----BEGIN CERTIFICATE-----\n";
    EXPECT_EQ(run(readable), 0);
}

// The run works in the user folder, never in the shipped data: what the
// process leaves in its working folder (a core file after a crash, here a
// file the application writes by a relative name) lands with the saves.
// Relative flags still name folders below where the program was started, the
// data is named by its resolved folder, and the caller's folder comes back.
TEST_F(HostTest, TheRunWorksInTheUserFolderAndLeavesTheDataAlone) {
    const std::filesystem::path start = scratch / "start";
    std::filesystem::create_directories(start);
    std::filesystem::current_path(start);
    // What the application saw in its first frame, kept outside it because it does not outlive the
    // run.
    struct Seen {
        std::filesystem::path working;
        std::string data;
    } seen;
    class WorkingFolderApp : public ClockPaintApp {
    public:
        explicit WorkingFolderApp(Seen& seen) : m_seen(seen) {}
        void Frame() override {
            // An empty path means that nothing has been noted yet, so the second frame changes
            // nothing.
            if (m_seen.working.empty()) {
                m_seen.working = std::filesystem::current_path();
                m_seen.data = kesto::GetDataFolder();
                // The relative name is resolved against the working folder at this moment, which
                // is what shows where stray files end up.
                std::ofstream("left-behind") << "x";
            }
            ClockPaintApp::Frame();
        }

    private:
        Seen& m_seen;
    };
    // Given relative to the starting folder, so the run has to resolve it before it moves to the
    // user folder; afterwards the same text would name another place.
    const std::filesystem::path data = std::filesystem::relative(folders.resources, start);
    const char* argv[] = {"larkhollow", "--headless", "--frames",   "2",    "--size",       "8x8",
                          "--data",     data.c_str(), "--user-dir", "user", "--screenshot", "shot.png"};
    ASSERT_EQ(
        app::RunLarkhollow(
            12, argv, [&seen] { return std::make_unique<WorkingFolderApp>(seen); }, app::ShellServices()),
        0);
    // canonical() removes symbolic links and dots, so the comparison holds even if the sandbox is
    // reached through a link. It also fails if the folder does not exist, so this shows that the
    // run has created it.
    EXPECT_EQ(seen.working, std::filesystem::canonical(start / "user"));
    EXPECT_EQ(seen.data, std::filesystem::canonical(folders.resources).string() + "/");
    EXPECT_TRUE(std::filesystem::exists(start / "user" / "left-behind"));
    EXPECT_TRUE(std::filesystem::is_empty(folders.resources)) << "the run wrote into the shipped data";
    // The screenshot's relative path counts from the starting folder, unlike the file the
    // application wrote.
    EXPECT_TRUE(std::filesystem::exists(start / "shot.png"));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(start));
}

TEST_F(HostTest, TooLittleStorageRefusesToRun) {
    // Set before Run, which checks the storage before the application is started: no frame is
    // counted and the log stays empty, without even an Init.
    device.freeBytes = 1024;
    app::HeadlessPlatform platform(folders, 8, 8);
    app::HostOptions options;
    options.frames = 10;
    app::ShellHost host(platform, services, options, Recording());
    std::string message;
    EXPECT_EQ(host.Run(message), 1);
    EXPECT_EQ(host.GetFramesRun(), 0);
    EXPECT_EQ(platform.GetLastAlert(), 1) << "the warning alert";
    EXPECT_TRUE(log->empty());
}

TEST_F(HostTest, ABadScriptOrNoOpenGLES2StopsWithAReason) {
    app::HeadlessPlatform platform(folders, 8, 8);
    app::HostOptions options;
    options.inputPath = Script("1 memory\n2 jump\n");
    app::ShellHost host(platform, services, options, Recording());
    std::string message;
    EXPECT_EQ(host.Run(message), 2);
    EXPECT_EQ(message, "input script: line 2: unknown event \"jump\"");

    class NoGles : public app::HeadlessPlatform {
    public:
        using HeadlessPlatform::HeadlessPlatform;
        // Fails the way a platform without graphics would: no context, and the reason in error,
        // which the host adds to the end of its own message.
        std::unique_ptr<app::GraphicsContext> CreateContext(app::GraphicsContext*,
                                                            std::string* error) override {
            *error = "eglInitialize failed";
            return nullptr;
        }
    };
    NoGles noGles(folders, 8, 8);
    app::HostOptions plain;
    plain.frames = 10;
    app::ShellHost stopped(noGles, services, plain, Recording());
    stopped.SetFramePacing(false);
    EXPECT_EQ(stopped.Run(message), 1);
    EXPECT_EQ(message, "OpenGL ES 2.0 is not available: eglInitialize failed");
    // The refresh in which the context could not be made is counted, though the application was
    // not called in it. The log is shared by both hosts, so its being empty covers the bad script
    // too.
    EXPECT_EQ(stopped.GetFramesRun(), 1);
    EXPECT_TRUE(log->empty());
}

TEST_F(HostTest, WindowedHostShowsTheFramesInAnXWindow) {
    // Declared first so that it is destroyed last, after the window that is shown on it.
    host_testing::OwnXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb (package xvfb) must be installed";
    setenv("DISPLAY", server.Display().c_str(), 1);

    std::string error;
    std::unique_ptr<app::WindowedPlatform> platform = app::WindowedPlatform::Create(folders, 96, 64, &error);
    ASSERT_NE(platform, nullptr) << error;
    Neighbours neighbours(log);
    // Only the text input is set, not everything Install() would add, so the log below starts at
    // Init, without the orientation and launch lines of the scripted session.
    services.textInput = &neighbours;
    app::HostOptions options;
    options.frames = 6;
    options.screenshotPath = scratch / "window.png";
    options.inputPath = Script("2 down 1 10 20\n3 up 1 10 20\n");
    app::ShellHost host(*platform, services, options, Recording([](RecordingApp&) {
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        kesto::System::GetImpl()->Present();
    }));
    std::string message;
    ASSERT_EQ(host.Run(message), 0) << message;
    EXPECT_EQ(host.GetFramesRun(), 6);
    // The last of the frames ends the run through terminate.
    EXPECT_THAT(*log, ElementsAre("Init", "Frame", "Frame", "Pressed 1 10 20", "Frame", "Released 1 10 20",
                                  "Frame", "Frame", "Frame", "OnTerminate"));

    // The X server shows the application's green in the middle of the screen,
    // where the window sits.
    unsigned long pixel = 0;
    ASSERT_TRUE(host_testing::ReadScreenPixel(server.Display(), 160, 120, pixel));
    // The mask drops whatever lies above the 24 colour bits. The pixel is read while the platform
    // still exists, since the window is needed for it.
    EXPECT_EQ(pixel & 0xFFFFFFu, 0x00FF00u);

    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(LoadPng(options.screenshotPath, pixels, width, height));
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 64);
    // Second byte of the first pixel, its green, so the saved picture is checked apart from what
    // the X server shows.
    EXPECT_EQ(pixels[1], 255);
    platform.reset();
    unsetenv("DISPLAY");
}

}  // namespace
}  // namespace shell_test
