#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/NullApplication.h"
#include "master_libs/Kesto/ShellHooks.h"
#include "master_libs/Kesto/System.h"

namespace {

using kesto::System;
using kesto::SystemImpl;

class StubShell : public kesto::ShellHooks {
public:
    std::string GetDocumentsFolder() override { return "/tmp/lark-docs/"; }
    std::string GetCachesFolder() override { return "/tmp/lark-cache/"; }
    void PresentFrame() override { ++presents; }
    // Only the address counts: a test checks that the system hands this same pointer on.
    void* GetLoaderContext() override { return &loaderContext; }
    bool MakeContextCurrent(void* context) override {
        current = context;
        return true;
    }
    void GetFramebufferSize(int& w, int& h) override {
        w = 640;
        h = 480;
    }
    int presents = 0;
    int loaderContext = 0;
    void* current = nullptr;
};

// Keeps the callback names in order, so one comparison checks which callbacks ran, how often and
// in what sequence.
class StubApp : public kesto::NullApplication {
public:
    std::vector<std::string> calls;
    void Init() override { calls.push_back("Init"); }
    void Frame() override { calls.push_back("Frame"); }
    void Pause() override { calls.push_back("Pause"); }
    void Resume() override { calls.push_back("Resume"); }
};

class FakeDriverFactory : public kesto::DriverFactory {
public:
    kesto::video::Driver* CreateDriver(const kesto::String& name, int w, int h) override {
        createdName = name.c_str();
        width = w;
        height = h;
        // The address of a plain int stands in for a driver. It may be compared and passed around,
        // but a call through it would be undefined behaviour.
        return reinterpret_cast<kesto::video::Driver*>(&storage);
    }
    // Initialisation already finds the driver through the system.
    void InitDriver(kesto::video::Driver* driver, int, int) override {
        initialisedVisible = System::GetDriver() == driver;
    }
    void ReleaseFrameResources(kesto::video::Driver*) override { ++releases; }
    void DestroyDriver(kesto::video::Driver*) override { ++destroys; }
    std::string createdName;
    bool initialisedVisible = false;
    int width = 0, height = 0, releases = 0, destroys = 0;
    int storage = 0;
};

// System state is static, and a second Create is refused while a system exists, so a test must
// start from a reset one.
class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        System::ResetForTests();
        System::SetShell(&shell);
    }
    // Runs while shell and app still exist, so the system is reset before the objects it was given
    // are destroyed.
    void TearDown() override { System::ResetForTests(); }
    StubShell shell;
    StubApp app;
};

TEST_F(SystemTest, CreateWithoutDriverInitialisesTheApplication) {
    EXPECT_EQ(System::GetDriver(), nullptr);
    System::SetApplicationInfo("", &app, "");
    ASSERT_TRUE(System::Create(true, 0));
    EXPECT_FALSE(System::Create(true, 0)) << "one system object per process";
    EXPECT_EQ(System::GetDriver(), nullptr);
    EXPECT_EQ(System::GetApplication(), &app);
    // Exactly one Init: the refused second Create must not initialise the application again.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"Init"}));
    System::GetImpl()->Present();
    EXPECT_EQ(shell.presents, 1);
    EXPECT_EQ(System::GetImpl()->GetLoaderContext(), &shell.loaderContext);
}

TEST_F(SystemTest, DriverIsMadeOnlyForAnES2Context) {
    FakeDriverFactory factory;
    System::SetDriverFactory(&factory);
    System::SetApplicationInfo("", &app, "GLES20");
    System::SetES2(false);
    ASSERT_TRUE(System::Create(false, 0));
    // Create succeeds without ES2, yet the factory is not used, even though it and a driver name
    // were supplied.
    EXPECT_EQ(System::GetDriver(), nullptr);
    System::ResetForTests();

    // The setup is repeated in full after the reset, this time with ES2 on. The 640 and 480
    // checked below come from the stub shell's framebuffer size.
    System::SetShell(&shell);
    System::SetDriverFactory(&factory);
    System::SetApplicationInfo("", &app, "GLES20");
    System::SetES2(true);
    ASSERT_TRUE(System::Create(false, 0));
    EXPECT_NE(System::GetDriver(), nullptr);
    EXPECT_EQ(factory.createdName, "GLES20");
    EXPECT_EQ(factory.width, 640);
    EXPECT_EQ(factory.height, 480);
    EXPECT_TRUE(factory.initialisedVisible);
    // Releasing the scratch buffers also asks the factory to release the driver's frame resources.
    System::GetImpl()->ReleaseTempBuffers();
    EXPECT_EQ(factory.releases, 1);
    // The factory is local to this test, so the system must let go of the driver here; TearDown
    // would run after the factory is gone.
    System::ResetForTests();
    EXPECT_EQ(factory.destroys, 1);
}

// Capacity goes to the next multiple of eight above the request, even when the request is a
// multiple itself: 16 gives 24. A request for 20 then fits and returns the same pointer, while 25
// grows the buffer to 32. The old pointer is not compared after that, since growing may move the
// memory.
TEST_F(SystemTest, ScratchBuffersGrowToTheNextMultipleOfEight) {
    System::Create(true, 0);
    SystemImpl* sys = System::GetImpl();
    void* a = sys->GetTempBuffer(0, 16);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(sys->GetTempBufferCapacity(0), 24u);
    EXPECT_EQ(sys->GetTempBuffer(0, 20), a);
    EXPECT_EQ(sys->GetTempBufferCapacity(0), 24u);
    ASSERT_NE(sys->GetTempBuffer(0, 25), nullptr);
    EXPECT_EQ(sys->GetTempBufferCapacity(0), 32u);
    sys->GetTempBuffer(9, 1);
    // Slot numbers outside the range, on either side, give null instead of reaching past the
    // buffers.
    EXPECT_EQ(sys->GetTempBuffer(10, 1), nullptr);
    EXPECT_EQ(sys->GetTempBuffer(-1, 1), nullptr);
    sys->ReleaseTempBuffers();
    for (int i = 0; i < SystemImpl::kTempBufferCount; ++i) EXPECT_EQ(sys->GetTempBufferCapacity(i), 0u);
}

TEST_F(SystemTest, AFailedScratchAllocationLeavesAnEmptyBufferThatAllocatesAgain) {
    System::Create(true, 0);
    SystemImpl* sys = System::GetImpl();
    ASSERT_NE(sys->GetTempBuffer(1, 64), nullptr);
    // Too large for the allocator, and too large to round up.
    for (std::size_t huge : {std::size_t{1} << 52, SIZE_MAX - 3}) {
        // With a 64-bit size, rounding SIZE_MAX - 3 up to a multiple of eight would wrap to 0, so
        // that request has to be refused before a tiny block can pass for a huge one.
        EXPECT_EQ(sys->GetTempBuffer(1, huge), nullptr) << huge;
        // The capacity must fall to 0 along with the lost buffer. Had it stayed at 72 from the
        // first request, a later request for 8 would seem to fit in memory that is no longer
        // there.
        EXPECT_EQ(sys->GetTempBufferCapacity(1), 0u) << huge;
        // The next ordinary request is served again.
        EXPECT_NE(sys->GetTempBuffer(1, 8), nullptr) << huge;
        EXPECT_EQ(sys->GetTempBufferCapacity(1), 16u) << huge;
    }
}

// The name is appended directly to the shell's folder, which already ends in a slash; a null name
// gives the folder alone.
TEST_F(SystemTest, FoldersLowerCaseTheName) {
    EXPECT_EQ(System::GetUserFolder("GamePlayer"), "/tmp/lark-docs/gameplayer");
    EXPECT_EQ(System::GetUserFolder(nullptr), "/tmp/lark-docs/");
    EXPECT_EQ(System::GetCacheFolder("Packs.DAT"), "/tmp/lark-cache/packs.dat");
}

TEST(TimeStep, DerivesSecondsAndReciprocal) {
    kesto::TimeStep step;
    step.Set(0);
    // A step of zero has no reciprocal, so 1 stands in for it and no division by zero occurs. For
    // 40 the value is 1 / 40 = 0.025, per millisecond and not per second.
    EXPECT_EQ(step.invMillis, 1.0f);
    step.Set(40);
    EXPECT_EQ(step.millis, 40u);
    EXPECT_FLOAT_EQ(step.seconds, 0.04f);
    EXPECT_FLOAT_EQ(step.invMillis, 0.025f);
}

TEST(Application, ClockDeltaNeverGoesNegative) {
    StubApp app;
    // The first call has no earlier time to measure from, so it gives 0 and not 10000.
    EXPECT_EQ(app.AdvanceClock(10000), 0u);
    EXPECT_EQ(app.AdvanceClock(10033), 33u);
    EXPECT_EQ(app.AdvanceClock(9000), 0u) << "a clock stepping back gives no time";
    EXPECT_EQ(app.GetCurrentTime(), 9000u);
    // The step back was stored as the new current time, so the next delta is 9016 - 9000 = 16.
    // Measured from 10033, time would stand still until the clock caught up.
    EXPECT_EQ(app.AdvanceClock(9016), 16u);
    EXPECT_FALSE(app.IsExitRequested());
}

std::int64_t FixedClock() {
    return 1234567;
}

TEST(SystemClock, IsInjectable) {
    const std::int64_t wall = SystemImpl::CurrentTimeMillis();
    // Checks the unit as well: a clock counting seconds since 1970 would be about a thousand times
    // too small.
    EXPECT_GT(wall, 1600000000000LL);
    SystemImpl::SetTimeSource(&FixedClock);
    EXPECT_EQ(SystemImpl::CurrentTimeMillis(), 1234567);
    // Null brings the real clock back. The source is static, so without this later tests would see
    // the fixed time.
    SystemImpl::SetTimeSource(nullptr);
    EXPECT_GE(SystemImpl::CurrentTimeMillis(), wall);
}

// The log's threshold for one test.
struct LogThreshold {
    explicit LogThreshold(kesto::LogLevel level) { kesto::SetLogThreshold(level); }
    ~LogThreshold() { kesto::SetLogThreshold(before); }
    // Member initialisers run before the constructor body, so this reads the old threshold before
    // the new one is set. The destructor then restores it even when a test returns early.
    kesto::LogLevel before = kesto::GetLogThreshold();
};

// The threshold is lowered first so that the debug line is shown at all. The 10002 formatted
// characters are cut to 8191, losing the "|7", and the line feed is added after the cut.
TEST(DebugPrint, CutsOverlongTextInsteadOfOverflowing) {
    const LogThreshold all(kesto::LogLevel::kDebug);
    testing::internal::CaptureStderr();
    const std::string big(10000, 'z');
    kesto::DebugPrint("%s|%d", big.c_str(), 7);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.size(), 8191u + 1u);  // cut text plus the line feed
}

TEST(Log, ShowsTheLinesAtOrAboveItsThreshold) {
    using kesto::LogLevel;
    const LogThreshold quiet(LogLevel::kWarning);
    EXPECT_EQ(kesto::GetLogThreshold(), LogLevel::kWarning);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    kesto::DebugPrint("chatter %d", 1);
    kesto::SystemImpl::Print("chatter 2");
    kesto::LogLine(LogLevel::kWarning, "careful");
    kesto::LogFormat(LogLevel::kError, "broken %s", "file");
    // Threshold changes apply to the next line at once: "detail" appears after lowering it, and
    // "hidden" is dropped after raising it. The guard still restores the value from before the
    // test, as it saved that one first.
    kesto::SetLogThreshold(LogLevel::kDebug);
    kesto::LogLine(LogLevel::kDebug, "detail");
    kesto::SetLogThreshold(LogLevel::kError);
    kesto::LogLine(LogLevel::kWarning, "hidden");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "careful\nbroken file\ndetail\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the log keeps standard output for the program";
}

}  // namespace
