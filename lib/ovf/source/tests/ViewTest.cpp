/*
 * Drives the views and the view controller against a StubPlatform and checks the GL calls logged
 * as text, the state the views report and the events they send. MakeView hands a view its
 * settings, context and frame; a test can then clear the log and call setupFrameBuffer or flush,
 * so that the log holds that step alone. MainViewTest adds a core and an App, because touches
 * become events that name an input manager's device and wait in the App's queue until Drain takes
 * them. The App instance is global, so whoever sets it puts it back to null.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/ovf/source/App.h"
#include "lib/ovf/source/Console.h"
#include "lib/ovf/source/CreationSettings.h"
#include "lib/ovf/source/InputDevice.h"
#include "lib/ovf/source/iphone/GenericGLView.h"
#include "lib/ovf/source/iphone/GenericGLViewController.h"
#include "lib/ovf/source/iphone/MainGLView.h"
#include "lib/ovf/source/tests/StubPlatform.h"
#include "lib/ovf/source/tests/TestCore.h"

namespace {

using ovf::CreationSettings;
using ovf::GenericGLView;
using ovf_test::StubPlatform;

std::vector<std::string> Only(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        if (call.rfind(prefix, 0) == 0) kept.push_back(call);
    }
    return kept;
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override { m_context = m_platform.CreateContext(2, nullptr); }
    void TearDown() override {
        // The writer holds a pointer to m_console, so it is taken away before the fixture and its
        // string are destroyed.
        ovf::SetConsoleWriter(nullptr, nullptr);
        ovf::SetConsoleEnabled(false);
    }
    // A view set up from the settings with the stub's extensions and sample maximum.
    std::unique_ptr<GenericGLView> MakeView(CreationSettings settings, ovf::GLContext* context = nullptr) {
        // Copied into the fixture because the view is given an address and the parameter is gone
        // on return. There is one copy: a second MakeView overwrites the settings an earlier view
        // was pointed at.
        m_settings = settings;
        auto view = std::make_unique<GenericGLView>(&m_platform);
        view->setCreationSettings(&m_settings);
        view->setContext(context != nullptr ? context : m_context);
        view->initWithFrame(ovf::Size{320, 480});
        return view;
    }
    void CaptureConsole() {
        ovf::SetConsoleEnabled(true);
        ovf::SetConsoleWriter(
            [](const char* piece, std::size_t length, void* context) {
                static_cast<std::string*>(context)->append(piece, length);
            },
            &m_console);
    }

    StubPlatform m_platform;
    ovf::GLContext* m_context = nullptr;
    CreationSettings m_settings;
    std::string m_console;
};

// A view starts with 24 depth, 8 stencil and 32 screen bits, and setCreationSettings replaces the
// first two. The multisampling setting is not the sample count itself: 1 asks for 2 samples, 2 for
// 4, and 8 also for 4.
TEST_F(ViewTest, CreationSettingsChooseSamplesDepthAndStencil) {
    struct Case {
        int multisampling;
        bool msaa;
        int desired;
    };
    for (const Case& c : {Case{0, false, 0}, Case{1, true, 2}, Case{2, true, 4}, Case{8, true, 4}}) {
        CreationSettings settings;
        settings.multisampling = c.multisampling;
        GenericGLView view(&m_platform);
        EXPECT_EQ(view.requestedDepthBits(), 24);
        EXPECT_EQ(view.requestedStencilBits(), 8);
        EXPECT_EQ(view.requestedScreenBits(), 32);
        view.setCreationSettings(&settings);
        EXPECT_EQ(view.activateMSAA(), c.msaa) << c.multisampling;
        EXPECT_EQ(view.desiredMSAA(), c.desired) << c.multisampling;
        EXPECT_EQ(view.requestedStencilBits(), 0);  // the settings ask for none
        EXPECT_EQ(view.requestedDepthBits(), 0);
    }
    CreationSettings settings;
    settings.stencil = 1;
    settings.depthBits = 24;
    GenericGLView view(&m_platform);
    view.setCreationSettings(&settings);
    EXPECT_EQ(view.requestedStencilBits(), 8);
    EXPECT_EQ(view.requestedDepthBits(), 24);
}

// The stub's driver allows 4 samples, so setting 1, which asks for 2, gets 2, and setting 8, which
// asks for 4, gets 4. The 640x960 comes from the drawable, not from the 320 by 480 frame.
TEST_F(ViewTest, SamplesAreTheSmallerOfDriverAndRequest) {
    for (auto [multisampling, expected] :
         {std::pair{1, "storage2x RGBA8 640x960"}, std::pair{8, "storage4x RGBA8 640x960"}}) {
        m_platform.gl.ClearCalls();
        CreationSettings settings;
        settings.multisampling = multisampling;
        settings.depthBits = 24;
        settings.stencil = 1;
        auto view = MakeView(settings);
        ASSERT_NE(view->resolveFramebuffer(), 0u);
        ASSERT_TRUE(view->setupFrameBuffer());
        const auto calls = m_platform.gl.Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), expected), calls.end()) << multisampling;
        // Packed depth and stencil in one multisampled renderbuffer, attached twice.
        const std::string depth = std::to_string(view->depthRenderbuffer());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "attach depth " + depth), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "attach stencil " + depth), calls.end());
        EXPECT_EQ(view->stencilRenderbuffer(), 0u);
        // The resolve framebuffer is complete and bound last.
        EXPECT_EQ(Only(calls, "bind fb").back(), "bind fb " + std::to_string(view->resolveFramebuffer()));
    }
}

TEST_F(ViewTest, SeparateDepthAndStencilWithoutPackedSupport) {
    m_platform.gl.extensions = "GL_OES_depth24 GL_OES_stencil8";
    // An ES 1 context, since ES 2 counts as stencil-capable by itself and would not show that the
    // extension is read.
    ovf::GLContext* es1 = m_platform.CreateContext(1, nullptr);
    CreationSettings settings;
    settings.depthBits = 24;
    settings.stencil = 1;
    auto view = MakeView(settings, es1);
    EXPECT_TRUE(view->Depth24Supported());
    EXPECT_TRUE(view->Stencil8Supported());
    EXPECT_FALSE(view->PackedDepth24Stencil8Supported());
    m_platform.gl.ClearCalls();
    ASSERT_TRUE(view->setupFrameBuffer());
    const auto storage = Only(m_platform.gl.Calls(), "storage");
    EXPECT_EQ(storage,
              (std::vector<std::string>{"storage drawable", "storage D24 640x960", "storage S8 640x960"}));
    EXPECT_NE(view->stencilRenderbuffer(), 0u);
    EXPECT_NE(view->stencilRenderbuffer(), view->depthRenderbuffer());
    EXPECT_EQ(view->drawableColorFormat, GenericGLView::kColorRGBA8);
}

// Extension names are matched whole: GL_OES_depth24_more begins with GL_OES_depth24, yet must not
// count as it, which a plain substring search would get wrong.
TEST_F(ViewTest, ExtensionsDecideWhatIsSupported) {
    struct Case {
        const char* extensions;
        int api;
        bool stencil8, packed, depth24;
    };
    const Case cases[] = {
        {"", 2, true, false, false},  // ES 2 counts as stencil-capable
        {"", 1, false, false, false},
        {"GL_OES_stencil8", 1, true, false, false},
        {"GL_OES_depth24_more GL_OES_packed_depth_stencil", 1, false, true, false},  // whole names only
        {"GL_EXT_x GL_OES_depth24", 1, false, false, true},
    };
    for (const Case& c : cases) {
        m_platform.gl.extensions = c.extensions;
        CreationSettings settings;
        auto view = MakeView(settings, m_platform.CreateContext(c.api, nullptr));
        EXPECT_EQ(view->Stencil8Supported(), c.stencil8) << c.extensions;
        EXPECT_EQ(view->PackedDepth24Stencil8Supported(), c.packed) << c.extensions;
        EXPECT_EQ(view->Depth24Supported(), c.depth24) << c.extensions;
    }
}

// The driver offers stencil here, so it is the settings that keep a stencil storage call away; 16
// depth bits select D16.
TEST_F(ViewTest, NoStencilRequestedMeansNoStencilRenderbuffer) {
    m_platform.gl.extensions = "GL_OES_depth24 GL_OES_stencil8";
    CreationSettings settings;
    settings.depthBits = 16;
    auto view = MakeView(settings);
    m_platform.gl.ClearCalls();
    ASSERT_TRUE(view->setupFrameBuffer());
    EXPECT_EQ(Only(m_platform.gl.Calls(), "storage"),
              (std::vector<std::string>{"storage drawable", "storage D16 640x960"}));
    EXPECT_EQ(view->stencilRenderbuffer(), 0u);
}

TEST_F(ViewTest, AnIncompleteFramebufferIsReportedAndDeleted) {
    CaptureConsole();
    CreationSettings settings;
    auto view = MakeView(settings);
    // Set after MakeView, so it is setupFrameBuffer that meets the failing status. It must then
    // leave no names behind: 0 as the view's framebuffer and none live in GL, which lets the next
    // layout start from nothing.
    m_platform.gl.status = 0x8cd6;
    EXPECT_FALSE(view->setupFrameBuffer());
    EXPECT_EQ(m_console, "failed to make complete framebuffer object.\n");
    EXPECT_EQ(view->viewFramebuffer(), 0u);
    EXPECT_EQ(m_platform.gl.LiveFramebuffers(), 0);
    EXPECT_EQ(m_platform.gl.LiveRenderbuffers(), 0);
    // The next layout builds it all again.
    m_platform.gl.status = ovf::GLApi::kComplete;
    view->layoutSubviews();
    EXPECT_NE(view->viewFramebuffer(), 0u);
    EXPECT_EQ(m_platform.gl.LiveFramebuffers(), 1);

    m_console.clear();
    // With multisampling the report is another one and gives the status in hexadecimal, 0x8cd6 as
    // 8cd6.
    settings.multisampling = 1;
    auto msaa = MakeView(settings);
    m_platform.gl.status = 0x8cd6;
    EXPECT_FALSE(msaa->setupFrameBuffer());
    EXPECT_EQ(m_console, "Failed to make complete framebuffer object 8cd6\n");
    EXPECT_EQ(msaa->resolveFramebuffer(), 0u);
}

// A plain flush presents and binds the view's framebuffer again. A multisampled frame is resolved
// first: the view's framebuffer is bound for reading and the resolve one for drawing, the samples
// are copied across, and only then is the result presented. Both end with the view's framebuffer
// bound, or the next frame would be drawn elsewhere.
TEST_F(ViewTest, FlushResolvesMultisampledFrames) {
    CreationSettings settings;
    auto plain = MakeView(settings);
    ASSERT_TRUE(plain->setupFrameBuffer());
    m_platform.gl.ClearCalls();
    plain->flush();
    const std::string fb = std::to_string(plain->viewFramebuffer());
    ASSERT_EQ(m_platform.gl.Calls().size(), 3u);
    EXPECT_EQ(m_platform.gl.Calls()[1], "present");
    EXPECT_EQ(m_platform.gl.Calls()[2], "bind fb " + fb);

    settings.multisampling = 2;
    auto msaa = MakeView(settings);
    ASSERT_TRUE(msaa->setupFrameBuffer());
    m_platform.gl.ClearCalls();
    msaa->flush();
    const std::string view = std::to_string(msaa->viewFramebuffer());
    const std::string resolve = std::to_string(msaa->resolveFramebuffer());
    const auto calls = m_platform.gl.Calls();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0], "discard read");
    EXPECT_EQ(calls[1], "bind read " + view);
    EXPECT_EQ(calls[2], "bind draw " + resolve);
    EXPECT_EQ(calls[3], "resolve");
    EXPECT_EQ(calls[5], "present");
    EXPECT_EQ(calls[6], "bind fb " + view);
}

// The size is compared in pixels: 320 x 480 points at scale 2 are 640 x 960, the same as the
// drawable, so the second layout keeps the renderbuffer. Turned to 480 x 320 they are 960 x 640,
// which no longer matches, and a new depth name shows the rebuild.
TEST_F(ViewTest, LayoutRebuildsOnlyWhenThePixelSizeChanged) {
    CreationSettings settings;
    auto view = MakeView(settings);
    view->contentScale = 2.0f;  // 320 x 480 points on a 640 x 960 drawable
    view->layoutSubviews();     // no renderbuffer yet: set up
    const unsigned first = view->depthRenderbuffer();
    ASSERT_NE(first, 0u);
    view->layoutSubviews();
    EXPECT_EQ(view->depthRenderbuffer(), first);
    view->frame = ovf::Size{480, 320};
    m_platform.gl.drawableWidth = 960;
    m_platform.gl.drawableHeight = 640;
    view->layoutSubviews();
    EXPECT_NE(view->depthRenderbuffer(), first);
}

// The mask has one bit for each orientation number: portrait is 1 and the landscape-left flag is
// 4, so (1 << 1) | (1 << 4) = 0x12. Orientation 3 asks for bit 3, which is clear, and is refused;
// so are 0 and 5.
TEST(ViewController, RotatesWithinTheApplicationsOrientations) {
    ovf::App app;
    ovf::App::SetInstance(&app);
    app.GetCreationSettings().orientationFlags =
        CreationSettings::kLandscapeLeft | CreationSettings::kPortrait;
    ovf::GenericGLViewController controller;
    EXPECT_TRUE(controller.shouldAutorotate());
    EXPECT_EQ(controller.supportedInterfaceOrientations(), 0x12u);
    EXPECT_TRUE(controller.shouldAutorotateToInterfaceOrientation(1));
    EXPECT_FALSE(controller.shouldAutorotateToInterfaceOrientation(2));
    EXPECT_FALSE(controller.shouldAutorotateToInterfaceOrientation(3));
    EXPECT_TRUE(controller.shouldAutorotateToInterfaceOrientation(4));  // the landscape-left flag
    EXPECT_FALSE(controller.shouldAutorotateToInterfaceOrientation(5));
    EXPECT_FALSE(controller.shouldAutorotateToInterfaceOrientation(0));
    ovf::App::SetInstance(nullptr);
}

class MainViewTest : public ovf_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        MakeCore(MakeSettings());
        ovf::App::SetInstance(&m_app);
        m_app.SetDisplay(4, 2.0f, 2048, 1536);
    }
    void TearDown() override {
        // The App is cut off first, while the core still exists.
        ovf::App::SetInstance(nullptr);
        CoreTest::TearDown();
    }
    // Takes events until the queue is empty, so a second call sees only what came since. Each
    // record is read as a Touch, so nothing else may be queued. The next PopEvent writes to the
    // same buffer, so the touch is copied out at once.
    std::vector<ovf::CoreEvent::Touch> Drain() {
        std::vector<ovf::CoreEvent::Touch> touches;
        ovf::CoreEvent::DataType record;
        while (m_app.GetEventManager().PopEvent(&record)) {
            touches.push_back(ovf::CoreEvent::As<ovf::CoreEvent::Touch>(record.header));
        }
        return touches;
    }
    StubPlatform m_platform;
    ovf::App m_app;
};

TEST_F(MainViewTest, TouchesBecomeEventsOfDeviceZero) {
    ovf::MainGLView view(&m_platform);
    CreationSettings settings;
    view.setCreationSettings(&settings);
    view.initWithFrame(ovf::Size{1024, 768});
    EXPECT_TRUE(view.multipleTouchEnabled);
    EXPECT_TRUE(view.exclusiveTouch);
    EXPECT_TRUE(view.canBecomeFirstResponder());
    const int a = 0, b = 0;
    view.touchesBegan({{&a, 10, 20}, {&b, 1, 1}});
    view.touchesMoved({{&a, 11, 20}});
    view.touchesCancelled({{&a, 11, 20}});
    const auto touches = Drain();
    ASSERT_EQ(touches.size(), 4u);
    EXPECT_EQ(touches[0].input.header.type, ovf::CoreEvent::kTouchBegan);
    EXPECT_EQ(touches[0].input.device, m_core->GetInputManager().GetDevice(0));
    EXPECT_EQ(touches[0].identity, &a);
    EXPECT_EQ(touches[0].slot, 0);
    // The high half comes from x and the low half from y, in pixels at scale 2. x = 10 is 20
    // pixels, mirrored in the 2048 wide display: 2048 - 20 = 2028; y = 20 is 40.
    EXPECT_EQ(touches[0].position, (2028u << 16) | 40u);
    EXPECT_EQ(touches[1].identity, &b);
    EXPECT_EQ(touches[2].input.header.type, ovf::CoreEvent::kTouchMoved);
    // A cancelled touch is reported as ended, so a receiver needs no separate case for it.
    EXPECT_EQ(touches[3].input.header.type, ovf::CoreEvent::kTouchEnded);

    view.setWithViewController(true);  // the controller rotates: no rotation of the position
    view.touchesEnded({{&a, 10, 20}});
    // Without the rotation the halves change places and nothing is mirrored: y = 20 gives 40 in
    // the high half, x = 10 gives 20 in the low one.
    EXPECT_EQ(Drain()[0].position, (40u << 16) | 20u);
}

}  // namespace
