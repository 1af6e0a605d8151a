#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "app/EAGLView.h"
#include "app/FrameDriver.h"
#include "app/testing/ShellFakes.h"
#include "lib/ovf/source/Core.h"
#include "lib/ovf/source/FileSystem.h"
#include "master_libs/Kesto/DataFolder.h"
#include "master_libs/Kesto/thread/WorkerThread.h"

namespace shell_test {
namespace {

using ::testing::ElementsAre;
using FrameDriverTest = ShellFixture;

bool AllPixels(const std::vector<unsigned char>& pixels, unsigned char r, unsigned char g, unsigned char b) {
    if (pixels.empty()) return false;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i] != r || pixels[i + 1] != g || pixels[i + 2] != b || pixels[i + 3] != 255) return false;
    }
    return true;
}

TEST_F(FrameDriverTest, FirstFrameShowsBlackThenMakesTheApplicationAndTheSystem) {
    neighbours.Install(services);
    Launch();
    EXPECT_EQ(driver->GetState().game, nullptr);
    log->clear();

    controller->DrawView();
    const app::FrameState& s = driver->GetState();
    ASSERT_TRUE(s.firstFrameDone);
    ASSERT_NE(s.game, nullptr);
    EXPECT_TRUE(s.isES2);
    EXPECT_NE(s.mainContext, nullptr);
    EXPECT_EQ(s.loaderContext, nullptr) << "made only when the loader asks for it";
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 48);
    EXPECT_TRUE(s.discardSupported);
    EXPECT_FALSE(s.stopped);
    // Init through the engine system, the launch ping with resume 0, then the first Frame.
    EXPECT_THAT(Take(), ElementsAre("Init", "SendLaunch 0 1.2.3a BRMR 0", "Frame"));
    EXPECT_EQ(kesto::System::GetApplication(), s.game);
    ASSERT_NE(kesto::System::GetImpl(), nullptr);

    // The one frame shown so far is the black one of the set-up.
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(platform->GetLastFrame(pixels, width, height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_TRUE(AllPixels(pixels, 0, 0, 0));

    // The framebuffer is complete with 16-bit depth.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<std::uint32_t>(bound), s.framebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_EQ(depthBits, 16);

    controller->DrawView();
    EXPECT_THAT(Take(), ElementsAre("Frame"));
}

TEST_F(FrameDriverTest, FirstFrameCreatesTheFrameworkCoreOverTheShellsFolders) {
    ASSERT_EQ(ovf::Core::Get(), nullptr);
    Launch();
    controller->DrawView();
    ovf::Core* core = ovf::Core::Get();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->GetFileSystem().GetBaseFolder(1), driver->GetDocumentsFolder());
    EXPECT_EQ(core->GetFileSystem().GetBaseFolder(2), driver->GetCachesFolder());
    controller.reset();
    driver.reset();
    EXPECT_EQ(ovf::Core::Get(), nullptr) << "the shell destroys the core it made";
}

TEST_F(FrameDriverTest, FramebufferIsTheViewTimesTheScaleFactor) {
    Launch();
    driver->GetState().scaleFactor = 2.0f;
    controller->DrawView();
    EXPECT_EQ(driver->GetState().width, 128);
    EXPECT_EQ(driver->GetState().height, 96);
    int width = 0, height = 0;
    driver->GetFramebufferSize(width, height);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 96);
}

TEST_F(FrameDriverTest, PresentShowsWhatTheApplicationDrew) {
    onFrame = [](RecordingApp&) {
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        kesto::System::GetImpl()->Present();
    };
    Launch();
    controller->DrawView();
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(platform->GetLastFrame(pixels, width, height));
    EXPECT_TRUE(AllPixels(pixels, 255, 0, 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameDriverTest, WithoutOpenGLES2TheSetUpFailsWithAReason) {
    class NoGlesPlatform : public app::HeadlessPlatform {
    public:
        using HeadlessPlatform::HeadlessPlatform;
        std::unique_ptr<app::GraphicsContext> CreateContext(app::GraphicsContext*,
                                                            std::string* error) override {
            if (error != nullptr) *error = "no EGL configuration";
            return nullptr;
        }
    };
    NoGlesPlatform noGles(folders, 64, 48);
    app::ShellState state;
    app::FrameDriver frames(noGles, services, state, [this] { return std::make_unique<RecordingApp>(log); });
    frames.DrawFrame();
    EXPECT_TRUE(frames.GetState().setupFailed);
    EXPECT_EQ(frames.GetState().setupError, "OpenGL ES 2.0 is not available: no EGL configuration");
    EXPECT_EQ(frames.GetState().game, nullptr);
    frames.DrawFrame();
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(kesto::System::GetImpl(), nullptr);
}

TEST_F(FrameDriverTest, ResumeWithoutPauseGivesPauseThenResume) {
    LaunchAndStart();
    driver->ResumeGame();
    EXPECT_THAT(Take(), ElementsAre("Pause", "Resume"));
    driver->PauseGame();
    driver->PauseGame();
    EXPECT_THAT(Take(), ElementsAre("Pause"));
    controller->DrawView();
    EXPECT_TRUE(log->empty()) << "a paused application is not driven";
    driver->ResumeGame();
    controller->DrawView();
    EXPECT_THAT(Take(), ElementsAre("Resume", "Frame"));
}

TEST_F(FrameDriverTest, PauseAndResumeCalledFromInsideTheApplicationDoNotReenter) {
    LaunchAndStart();
    class Reentering : public RecordingApp {
    public:
        Reentering(std::shared_ptr<Log> log, app::FrameDriver& driver)
            : RecordingApp(std::move(log)), m_driver(driver) {}
        void Pause() override {
            RecordingApp::Pause();
            m_driver.PauseGame();
        }
        void Resume() override {
            RecordingApp::Resume();
            m_driver.ResumeGame();
        }
        app::FrameDriver& m_driver;
    };
    Reentering reentering(log, *driver);
    driver->GetState().game = &reentering;
    driver->PauseGame();
    driver->ResumeGame();
    EXPECT_THAT(Take(), ElementsAre("Pause", "Resume"));
    driver->GetState().game = recordingApp;
}

TEST_F(FrameDriverTest, NothingReachesAnApplicationBeforeTheFirstFrame) {
    Launch();
    driver->PauseGame();
    driver->ResumeGame();
    controller->DidReceiveMemoryWarning();
    controller->WillTerminate();
    controller->DidEnterBackground();
    controller->WillEnterForeground();
    EXPECT_TRUE(log->empty());
}

TEST_F(FrameDriverTest, EachOverlayPausesOnceAndResumesWhenItCloses) {
    neighbours.Install(services);
    LaunchAndStart();
    struct Overlay {
        const char* name;
        bool Neighbours::*up;
        bool app::FrameState::*flag;
    };
    const Overlay overlays[] = {
        {"welcome", &Neighbours::inWelcome, &app::FrameState::welcomeOverlayPaused},
        {"free cash", &Neighbours::freeCash, &app::FrameState::adOverlayPaused},
        {"cross-promotion", &Neighbours::inCrossPromotion, &app::FrameState::crossPromoOverlayPaused},
    };
    for (const Overlay& overlay : overlays) {
        neighbours.*overlay.up = true;
        controller->DrawView();
        controller->DrawView();
        EXPECT_TRUE(driver->GetState().*overlay.flag) << overlay.name;
        EXPECT_THAT(Take(), ElementsAre("Pause")) << overlay.name;

        neighbours.*overlay.up = false;
        controller->DrawView();
        EXPECT_FALSE(driver->GetState().*overlay.flag) << overlay.name;
        EXPECT_THAT(Take(), ElementsAre("Resume", "Frame")) << overlay.name;
    }
}

TEST_F(FrameDriverTest, AnOverlayOnTheFirstTickPostponesTheSetUp) {
    neighbours.Install(services);
    Launch();
    log->clear();
    neighbours.inWelcome = true;
    controller->DrawView();
    EXPECT_FALSE(driver->GetState().firstFrameDone);
    EXPECT_EQ(driver->GetState().game, nullptr);
    EXPECT_TRUE(driver->GetState().paused);
    neighbours.inWelcome = false;
    controller->DrawView();
    ASSERT_NE(driver->GetState().game, nullptr);
    EXPECT_FALSE(driver->GetState().paused);
    EXPECT_THAT(Take(), ElementsAre("Init", "SendLaunch 0 1.2.3a BRMR 0", "Frame"));
}

TEST_F(FrameDriverTest, CommunityScreenNeitherPausesNorDrivesAndClosesWithTheLogin) {
    neighbours.Install(services);
    LaunchAndStart();
    driver->GetState().communityOverlayActive = true;
    neighbours.inCommunity = true;
    controller->DrawView();
    controller->DrawView();
    EXPECT_TRUE(log->empty());

    // The tick in which it closes delivers the login, offers the welcome-back view and draws nothing.
    neighbours.inCommunity = false;
    controller->DrawView();
    EXPECT_FALSE(driver->GetState().communityOverlayActive);
    EXPECT_THAT(Take(), ElementsAre("DeliverCommunityLogin", "ShowWelcomeBack"));
    controller->DrawView();
    EXPECT_THAT(Take(), ElementsAre("Frame"));

    // Offered again while no offer has succeeded, never after one did.
    for (int answer : {1, 0}) {
        neighbours.welcomeBackAnswer = answer;
        driver->GetState().communityOverlayActive = true;
        controller->DrawView();
        EXPECT_TRUE(driver->GetState().welcomeBackShown);
        if (answer == 1) {
            EXPECT_THAT(Take(), ElementsAre("DeliverCommunityLogin", "ShowWelcomeBack"));
        } else {
            EXPECT_THAT(Take(), ElementsAre("DeliverCommunityLogin"));
        }
    }
}

TEST_F(FrameDriverTest, ArmedPromotionLinkOpensOnTheFirstTickAfterTheSetUp) {
    neighbours.Install(services);
    Json::Value payload;
    payload["type"] = "igpcode";
    payload["igpcode"] = "GAME";
    app::LaunchOptions options;
    options.remoteNotification = &payload;
    Launch(options);
    EXPECT_TRUE(shell.openPromoOnNextFrame);
    log->clear();

    neighbours.freeCash = true;
    controller->DrawView();
    EXPECT_THAT(Take(), ElementsAre()) << "the overlay check comes first";
    neighbours.freeCash = false;
    controller->DrawView();
    EXPECT_THAT(Take(), ElementsAre("Init", "SendLaunch 0 1.2.3a BRMR 0", "OpenPromoLinkFromPush", "Frame"));
    EXPECT_FALSE(shell.openPromoOnNextFrame);
    controller->DrawView();
    EXPECT_THAT(Take(), ElementsAre("Frame"));
}

TEST_F(FrameDriverTest, AfterTheApplicationAsksToExitLifeCycleCallsLeaveItAlone) {
    LaunchAndStart();
    recordingApp->onFrame = [](RecordingApp& self) { self.RequestExit(); };
    controller->DrawView();
    EXPECT_TRUE(driver->GetState().stopped);
    EXPECT_THAT(Take(), ElementsAre("Frame"));

    driver->PauseGame();
    EXPECT_TRUE(log->empty());
    // Only the preliminary Pause of a resume still reaches it; Resume does not.
    driver->ResumeGame();
    driver->ResumeGame();
    EXPECT_THAT(Take(), ElementsAre("Pause"));
}

TEST_F(FrameDriverTest, ADelegateThatGoesStopsPauseAndResume) {
    LaunchAndStart();
    controller.reset();
    EXPECT_TRUE(driver->GetState().stopped);
    driver->PauseGame();
    EXPECT_TRUE(log->empty());
}

TEST_F(FrameDriverTest, RenderingDisabledSkipsTheFrame) {
    LaunchAndStart();
    controller->SetIsRenderDisabled(true);
    controller->DrawView();
    EXPECT_TRUE(log->empty());
}

TEST_F(FrameDriverTest, FoldersCarryASlashAndTheShippedDataIsNamedNotEntered) {
    const std::filesystem::path working = std::filesystem::current_path();
    Launch();
    EXPECT_EQ(driver->GetDocumentsFolder(), folders.documents + "/");
    EXPECT_EQ(driver->GetCachesFolder(), folders.caches + "/");
    EXPECT_EQ(kesto::System::GetUserFolder("GamePlayer"), folders.documents + "/gameplayer");
    // The engine names the shipped data by its resolved folder; the working
    // folder stays the host's, so nothing the process leaves lands in the data.
    EXPECT_EQ(kesto::GetDataFolder(), std::filesystem::canonical(folders.resources).string() + "/");
    EXPECT_EQ(std::filesystem::current_path(), working);
}

// A job on the engine's worker thread makes a texture in the loader context;
// the main context then draws with it.
TEST_F(FrameDriverTest, LoaderContextMakesATextureOnTheWorkerThatTheMainContextDraws) {
    LaunchAndStart();

    struct TextureJob : kesto::thread::WorkerJob {
        void Run() override {
            current = eglLooksCurrent();
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            const unsigned char green[4 * 4] = {0, 255, 0, 255, 0, 255, 0, 255,
                                                0, 255, 0, 255, 0, 255, 0, 255};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glFinish();
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            wake.notify_all();
        }
        static bool eglLooksCurrent() { return glGetString(GL_VERSION) != nullptr; }
        std::mutex mutex;
        std::condition_variable wake;
        bool done = false;
        bool current = false;
        GLuint texture = 0;
    };
    auto job = std::make_shared<TextureJob>();
    kesto::thread::WorkerThread::GetInstance().AddJob(job);
    {
        std::unique_lock<std::mutex> lock(job->mutex);
        ASSERT_TRUE(job->wake.wait_for(lock, std::chrono::seconds(30), [&] { return job->done; }));
    }
    ASSERT_TRUE(job->current) << "the loader context is current on the worker";
    EXPECT_NE(driver->GetState().loaderContext, nullptr) << "made when the worker started";
    ASSERT_NE(job->texture, 0u);

    // Draw a full-screen quad with the texture in the main context.
    const char* vs =
        "attribute vec2 p; varying vec2 uv; void main(){ uv = p*0.5+0.5; gl_Position = vec4(p,0.0,1.0); }";
    const char* fs =
        "precision mediump float; uniform sampler2D t; varying vec2 uv; void main(){ gl_FragColor = "
        "texture2D(t, uv); }";
    auto compile = [](GLenum kind, const char* source) {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fs));
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    glUseProgram(program);
    glBindFramebuffer(GL_FRAMEBUFFER, driver->GetState().framebuffer);
    glViewport(0, 0, 64, 48);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, job->texture);
    glUniform1i(glGetUniformLocation(program, "t"), 0);
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    unsigned char pixel[4] = {};
    glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace shell_test
