/*
 * Checks the sparkle that circles a tutorial's element: its angle over time, the ellipse it takes
 * from a layout element, the picture it leaves in a frame's record, the windows that switch it on,
 * and the orbit calculation, which needs no game. A fake factory hands out systems that write
 * their calls to one shared log and keep the positions they are given, so a test reads the
 * movement back as numbers instead of pixels. Windows find the factory through the session set on
 * the window stack or the game, so a session has to be in place before a window is made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/ScreenParticles.h"
#include "game/contracts/Session.h"
#include "game/contracts/TutorialTarget.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/TutorialParticle.h"
#include "game/gui/tests/WindowTestSupport.h"

namespace {

using game::CTutorialParticle;
using game::GUIStack;
using guitest::LoggingWindow;

// Systems that log what is done to them.
struct LoggedSystem : game::IScreenParticleSystem {
    explicit LoggedSystem(std::vector<std::string>* log) : sink(log) {}
    void Play() override { sink->push_back("play"); }
    void StopEmitting() override { sink->push_back("stop emitting"); }
    void StopNow() override { sink->push_back("stop now"); }
    // Positions stay out of the log, so a test can compare the whole log exactly however often the
    // sparkle has moved.
    void SetPosition(float x, float y) override { positions.push_back({x, y}); }
    void SetTransformFlag(int flag) override { sink->push_back("transform " + std::to_string(flag)); }
    void Render() override { sink->push_back("render"); }
    std::vector<std::pair<float, float>> positions;
    // Not owned: it points at the factory's log, which lives longer than the system, so what is
    // logged while a sparkle is being destroyed can still be read.
    std::vector<std::string>* sink;
};

struct LoggedFactory : game::IScreenParticleFactory {
    std::unique_ptr<game::IScreenParticleSystem> Create(const std::string& name) override {
        names.push_back(name);
        auto system = std::make_unique<LoggedSystem>(&log);
        // The raw pointer is taken before ownership leaves with the return. It is good only as
        // long as the sparkle that received the system lives.
        last = system.get();
        return system;
    }
    std::vector<std::string> names;
    std::vector<std::string> log;
    LoggedSystem* last = nullptr;
};

// A canvas whose slot 0 holds frame 0 of 40 x 20 and an animation whose
// first frame is frame 1 (60 x 30); slot 1 is the same art in "2048".
struct FrameCanvas : guitest::RecordingCanvas {
    FrameCanvas() {
        sprites.resize(2);
        sprites[1].half = true;
    }
    // Only animation 3 at its first frame gives frame 1; every other request gives frame 0. A
    // fitted size of 60 x 30 therefore proves that the animation was looked up.
    int GetAFrameFrame(int, int animation, int n) override { return animation == 3 && n == 0 ? 1 : 0; }
    kesto::core::Rectf GetFrameModuleBounds(int, int frame) override {
        return frame == 1 ? kesto::core::Rectf(-5, -5, 55, 25) : kesto::core::Rectf(0, 0, 40, 20);
    }
};

// The fields are changed between cases while the session that refers to this object stays the
// same, so a window made later sees the new target.
struct Target : game::ITutorialTarget {
    bool HasQuestManager() const override { return true; }
    int GetTutorialLayout() const override { return layout; }
    int GetTutorialElement() const override { return element; }
    int layout = 0;
    int element = 0;
};

class TutorialSparkleTest : public guitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The windows' sparkles come from the window stack's session.
        GUIStack::GetInstance()->UseSession(m_session);
    }
    void TearDown() override {
        // The stack is a singleton and outlives the test, while m_session and m_factory do not, so
        // it gets the null session back before they go.
        GUIStack::GetInstance()->UseSession(game::NullSession());
        WindowTest::TearDown();
    }
    // Must stay above m_session, whose initialiser refers to it: members are built in the order
    // they are declared.
    LoggedFactory m_factory;
    game::Session m_session{.screenParticleFactory = m_factory};
};

TEST_F(TutorialSparkleTest, TheSparkleTurnsOnTheEllipseOnlyWhileActive) {
    {
        CTutorialParticle sparkle(m_factory);
        ASSERT_NE(m_factory.last, nullptr);
        EXPECT_EQ(m_factory.names, std::vector<std::string>{"PS008 SparksTutorial"});
        EXPECT_EQ(m_factory.log, (std::vector<std::string>{"transform 0", "play"}));
        sparkle.Update(500);  // inactive: no time, nothing drawn
        sparkle.Render(100, 200, 40, 20);
        EXPECT_EQ(sparkle.GetElapsed(), 0);
        EXPECT_TRUE(m_factory.last->positions.empty());

        sparkle.SetActive(true);
        struct Case {
            // Time added by this case, not the total: 0, 785 and 785 give 0, 785 and 1570 ms, at
            // 0.002 radians a millisecond.
            int step;
            // Near an extreme the rounded value is close enough, as 200 + 20 * sin(1.57) is 220
            // within the tolerance. The other coordinate is not: 40 * cos(1.57) is about 0.032, so
            // it is written out.
            float x, y;  // centre (100, 200), radii (40, 20)
        };
        // 0 ms: the rightmost point; 785 ms: angle 1.57, the bottom; 1570 ms: the leftmost.
        const Case cases[] = {
            {0, 140, 200}, {785, 100 + 40 * std::cos(1.57f), 220}, {785, 60, 200 + 20 * std::sin(3.14f)}};
        for (const Case& c : cases) {
            sparkle.Update(c.step);
            sparkle.Render(100, 200, 40, 20);
            ASSERT_FALSE(m_factory.last->positions.empty());
            EXPECT_NEAR(m_factory.last->positions.back().first, c.x, 1e-3) << c.step;
            EXPECT_NEAR(m_factory.last->positions.back().second, c.y, 1e-3) << c.step;
        }
        sparkle.SetActive(false);
        sparkle.Update(100);
        // Switching off freezes the time instead of clearing it: 1570 stays, and the 100 ms given
        // afterwards are not added.
        EXPECT_EQ(sparkle.GetElapsed(), 1570);
        // Emptied just before the sparkle's block ends, so the one entry checked below can only
        // come from its destruction.
        m_factory.log.clear();
    }
    EXPECT_EQ(m_factory.log, std::vector<std::string>{"stop now"});

    // Without a factory the sparkle still keeps its ellipse and time.
    CTutorialParticle bare(game::NullScreenParticleFactory());
    bare.SetActive(true);
    bare.Update(10);
    bare.Render(0, 0, 1, 1);
    EXPECT_EQ(bare.GetSystem(), nullptr);
    EXPECT_EQ(bare.GetElapsed(), 10);
}

// Drawn by code, the sparks name in the frame's record where they can show
// (the ellipse grown by their reach, of no layout), so that a shot's check
// knows their white glow for a picture; only while the manager records, and
// only when drawn.
TEST_F(TutorialSparkleTest, ADrawnSparkleIsRecordedWithItsReach) {
    game::GUIMgr& mgr = *game::GUIMgr::GetInstance();
    CTutorialParticle sparkle(m_factory);
    struct Case {
        const char* name;
        bool active, recording;
        float radiusX;
        std::size_t pictures;
    };
    const Case cases[] = {
        {"drawn while recording", true, true, 12.0f, 1},
        {"a radius given negative", true, true, -12.0f, 1},
        {"not recording", true, false, 12.0f, 0},
        {"inactive: not drawn", false, true, 12.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sparkle.SetActive(c.active);
        mgr.SetRecordingTexts(c.recording);
        // Starts an empty record for each case; without it the count would include the pictures of
        // the cases before.
        mgr.BeginTextFrame();
        sparkle.Render(826.0f, 570.0f, c.radiusX, 10.0f);
        ASSERT_EQ(mgr.GetDrawnPictures().size(), c.pictures);
        if (c.pictures == 0) continue;
        const game::DrawnPicture& p = mgr.GetDrawnPictures().front();
        EXPECT_EQ(p.kind, "sparkle");
        EXPECT_EQ(p.layout, -1);
        const float reach = CTutorialParticle::kSparkReach;
        // The expected values use 12 even where -12 was given, so a negative radius must count by
        // its size. With a reach of 16 the rectangle starts at (798, 544) and measures 56 x 52.
        EXPECT_FLOAT_EQ(p.rect[0], 826.0f - 12.0f - reach);
        EXPECT_FLOAT_EQ(p.rect[1], 570.0f - 10.0f - reach);
        EXPECT_FLOAT_EQ(p.rect[2], 2.0f * (12.0f + reach));
        EXPECT_FLOAT_EQ(p.rect[3], 2.0f * (10.0f + reach));
    }
    // The manager is shared with other tests, so recording is switched off and the last record
    // emptied.
    mgr.SetRecordingTexts(false);
    mgr.BeginTextFrame();
}

TEST_F(TutorialSparkleTest, FitsTakeTheElementsScreenRectangleAndRestartTheTurn) {
    FrameCanvas canvas;
    game::GUIMgr::GetInstance()->SetCanvas(&canvas);
    SetScreen(1136, 640, 1);  // wide: anchor 8 moves by (176, 0)
    const int layout = Add(R"({"elements": [
      {"type": "zone", "x": 100, "y": 50, "width": 60, "height": 40, "anchor": "bottomRight"},
      {"type": "sprite", "x": 10, "y": 20, "slot": 0},
      {"type": "sprite", "x": 10, "y": 20, "slot": 0, "animation": 3},
      {"type": "sprite", "x": 10, "y": 20, "slot": 1}
    ]})");
    // With -1 the element has no fixed frame, so the fit has to ask the canvas for the first frame
    // of its animation.
    Layout(layout).SetWord(2, game::layout_word::kSpriteFrame, -1);  // as a window sets it
    struct Case {
        int element;
        bool sprite;
        float cx, cy, rx, ry;
    };
    // The centre is the element's corner plus half its size. Element 0 gives 100 + 30 and 50 + 20,
    // moved right by 1136 - 960 = 176. Element 2 gives 10 + 30 and 20 + 15, so frame 1's own
    // origin of (-5, -5) plays no part.
    const Case cases[] = {
        {0, false, 176 + 130, 70, 30, 20},
        {1, true, 30, 30, 20, 10},
        {2, true, 40, 35, 30, 15},  // the animation's first frame
        {3, true, 20, 25, 10, 5},   // "2048" art: half the ellipse
    };
    CTutorialParticle sparkle(m_factory);
    sparkle.SetActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // Lets time pass before every fit; otherwise an elapsed time of 0 would not show that the
        // fit restarted the turn.
        sparkle.Update(300);
        if (c.sprite) {
            sparkle.FitToSpriteElement(Layout(layout), c.element);
        } else {
            sparkle.FitToElement(Layout(layout), c.element);
        }
        EXPECT_FLOAT_EQ(sparkle.GetCentreX(), c.cx);
        EXPECT_FLOAT_EQ(sparkle.GetCentreY(), c.cy);
        EXPECT_FLOAT_EQ(sparkle.GetRadiusX(), c.rx);
        EXPECT_FLOAT_EQ(sparkle.GetRadiusY(), c.ry);
        EXPECT_EQ(sparkle.GetElapsed(), 0);
    }
}

TEST_F(TutorialSparkleTest, AWindowRingsTheElementTheTutorialPointsAt) {
    const int layout = Add(R"({"elements": [
      {"type": "box", "x": 0, "y": 0, "width": 10, "height": 10},
      {"type": "zone", "x": 100, "y": 50, "width": 60, "height": 40}
    ]})");
    Target target;
    game::Session session{.screenParticleFactory = m_factory, .tutorialTarget = target};
    m_game->UseSession(session);
    struct Case {
        int layout, element;
        bool on;
    };
    // Layout and element must both match: element 0 of the right layout leaves the highlight off,
    // and so does element 1 under another layout number.
    const Case cases[] = {{layout, 1, true}, {layout, 0, false}, {layout + 1, 1, false}};
    for (const Case& c : cases) {
        target.layout = c.layout;
        target.element = c.element;
        // Cleared for each window, so the count below also shows that a window without a highlight
        // never asks the factory for a system.
        m_factory.names.clear();
        auto window = std::make_unique<LoggingWindow>("w", layout, LoggingWindow::Options{}, &m_log);
        GUIStack::GetInstance()->AddGui(window.get());
        EXPECT_EQ(window->IsHighlightOn(), c.on) << c.element;
        EXPECT_EQ(m_factory.names.size(), c.on ? 1u : 0u);
        if (c.on) {
            Steps(1);
            ASSERT_NE(m_factory.last, nullptr);
            ASSERT_FALSE(m_factory.last->positions.empty());
            // The zone's centre (130, 70) plus its half width, at angle 17 ms x 0.002.
            EXPECT_NEAR(m_factory.last->positions.back().first, 130 + 30 * std::cos(0.034f), 1e-3);
            EXPECT_NEAR(m_factory.last->positions.back().second, 70 + 20 * std::sin(0.034f), 1e-3);
            // Switches the highlight off while the window stays on the stack.
            GUIStack::GetInstance()->ClearTutorialHighlights();
            EXPECT_FALSE(window->IsHighlightOn());
        }
        // The window belongs to the unique_ptr of this turn of the loop, so it has to leave the
        // stack before it is destroyed.
        GUIStack::GetInstance()->RemoveGui(window.get());
    }
    // The session and its target are local to this test, so the game lets go of them before they
    // end.
    m_game->UseSession(game::NullSession());
}

TEST(TutorialSparkleOrbit, TheOrbitKeepsTheSparksReachFromTheTextsAndTheBoxsEdges) {
    using Box = CTutorialParticle::Box;
    const float r = CTutorialParticle::kSparkReach;  // 16
    const Box box{100, 200, 120, 82};
    struct Case {
        const char* what;
        std::vector<Box> texts;
        float cy, ry;
    };
    // The box spans y 200 to 282. A caption from 258 leaves the band 200 to 258, with centre 229
    // and half height 29, less the reach of 16. Two captions leave 210 to 272, so 31 - 16 = 15. A
    // text that covers everything leaves no band, and the radius stops at 0 instead of going
    // negative.
    const Case cases[] = {
        {"no text", {}, 241, 41 - r},
        {"a caption at the bottom", {{100, 258, 120, 24}}, 229, 29 - r},
        {"a caption at the top: the band below it", {{100, 200, 120, 24}}, 253, 29 - r},
        {"a text beside the box is not in it", {{0, 258, 90, 24}}, 241, 41 - r},
        {"a text over it all: flat, a reach below the top", {{90, 190, 140, 100}}, 200 + r, 0},
        {"two captions: the taller band between", {{100, 200, 120, 10}, {100, 272, 120, 10}}, 241, 15},
    };
    for (const Case& c : cases) {
        const CTutorialParticle::Orbit o = CTutorialParticle::OrbitClearOf(box, c.texts);
        // The same in every case: a text changes only the vertical placing, never the horizontal.
        EXPECT_FLOAT_EQ(o.centreX, 160) << c.what;
        EXPECT_FLOAT_EQ(o.radiusX, 60 - r) << c.what;
        EXPECT_FLOAT_EQ(o.centreY, c.cy) << c.what;
        EXPECT_FLOAT_EQ(o.radiusY, c.ry) << c.what;
    }
}

}  // namespace
