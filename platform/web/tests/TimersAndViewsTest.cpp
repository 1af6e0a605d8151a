// The main loop's timers and animations on a clock the test moves by hand,
// the view tree's geometry, and the opener's rule.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/Animator.h"
#include "platform/web/MainLoopTimers.h"
#include "platform/web/OverlayPainter.h"
#include "platform/web/UrlOpener.h"
#include "platform/web/ViewTree.h"

namespace {

using namespace platform;

// Puts timers, animations, view geometry, drawing over the game and the opening of addresses
// through fixed scenarios and compares the results with written-out values. The timed tests own a
// plain `now` that the code under test reads through a clock callback, so time moves only when the
// test assigns it, and effects are then collected by pumping. Callbacks append to a log that is
// compared as a whole, which checks order, count and time together. The geometry tests build small
// view trees and read back rectangles, or draw them into a painter that stores the calls. The
// opener test runs one table of addresses through both the bare check and the opening call.
constexpr float kHalfTurn = 3.14159265f;

// The fixed three decimals let times be compared as text inside the log: refresh 15 gives 15 / 60
// = 0.25 and is written "0.250".
std::string At(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", t);
    return text;
}

// One timeline: the clock moves in display refreshes (1/60 s) and each
// pump writes down what fired, at the time it fired.
TEST(TimersAndAnimationsTest, OneTimelineOfTimersAndAnimations) {
    // Declared before the clock, the timers and the animator because the lambdas hold a reference
    // to it; it has to outlive them.
    double now = 0.0;
    const LoopClock clock = [&now] { return now; };
    MainLoopTimers timers(clock);
    ViewTree views;
    Animator animator(views, clock);
    std::vector<std::string> log;
    // The stamp is the clock's reading when the callback runs, not the time the timer was due, so
    // a late firing would show up in the log.
    const auto note = [&log, &now](const std::string& what) { log.push_back(At(now) + " " + what); };

    timers.Schedule(2.0, false, [&] { note("one-shot"); });
    int repeats = 0;
    timers.Schedule(25.0, true, [&] { note("repeat " + std::to_string(++repeats)); });
    // The callback reads this variable by reference when it fires, after the assignment below has
    // stored the real id. It must therefore exist before the Schedule call that fills it.
    TimerId selfStopping = 0;
    int selfFires = 0;
    selfStopping = timers.Schedule(1.0, true, [&] {
        note("self " + std::to_string(++selfFires));
        // Invalidates the timer from inside its own callback. The log must then hold "self 3" at 3
        // s and no fourth firing, although the loop runs on to 80 s.
        if (selfFires == 3) timers.Invalidate(selfStopping);
    });
    // Cancelled before the first pump, so its "never" line would make the log comparison fail if
    // it fired.
    const TimerId cancelled = timers.Schedule(1.5, false, [&] { note("never"); });
    timers.Invalidate(cancelled);

    // The banner: a 0.5 s slide in, then after 3 s a 0.5 s slide back, then it goes.
    const ViewId banner = views.Create(Rect{0.0f, -50.0f, 320.0f, 50.0f});
    const Rect shown{0.0f, 0.0f, 320.0f, 50.0f};
    const Rect hiddenFrame{0.0f, -50.0f, 320.0f, 50.0f};
    // In these ViewChanges the first slot takes a frame, the second a centre and the third an
    // alpha; the slots given as {} are left out of the change. The two numbers after it are the
    // duration and the delay.
    animator.Animate(banner, ViewChanges{shown, {}, {}, {}}, 0.5, 0.0, [&](bool finished) {
        note(std::string("slide in ") + (finished ? "finished" : "cut"));
        // Started from the completion of the first slide, at 0.5 s. With the 3 s delay it moves
        // from 3.5 s and ends at 4.0 s, the time the log expects.
        animator.Animate(banner, ViewChanges{hiddenFrame, {}, {}, {}}, 0.5, 3.0, [&](bool back) {
            note(std::string("slide back ") + (back ? "finished" : "cut"));
            // The view is destroyed inside the completion of its own animation, so the animator
            // has to cope with a view that is gone when the callback returns.
            views.Destroy(banner);
        });
    });
    // Replaced half way: the first completes with false, the second lands.
    const ViewId fader = views.Create(Rect{10.0f, 10.0f, 10.0f, 10.0f});
    animator.Animate(fader, ViewChanges{{}, {}, 0.0f, {}}, 1.0, 0.0, [&](bool finished) {
        note(std::string("fade out ") + (finished ? "finished" : "cut"));
    });
    // Fires at refresh 15, while the one-second fade is a quarter through. The new animation on
    // the same view cuts the fade, and the move ends at 0.25 + 0.5 = 0.75 s.
    timers.Schedule(0.25, false, [&] {
        animator.Animate(fader, ViewChanges{{}, Point{100.0f, 100.0f}, {}, {}}, 0.5, 0.0, [&](bool finished) {
            note(std::string("move ") + (finished ? "finished" : "cut"));
        });
    });

    float bannerYAtQuarter = 0.0f, faderAlphaAfterCut = 0.0f;
    // 4800 refreshes are 80 s: past the third repeat at 75 s and short of a fourth at 100 s.
    for (int refresh = 1; refresh <= 80 * 60; ++refresh) {
        // Computed from the refresh number instead of adding 1/60 each time, so rounding does not
        // build up and whole seconds are hit exactly (120 / 60 = 2.0).
        now = refresh / 60.0;
        // Timers go before animations, so the move started by the 0.25 s timer is already in place
        // when the animator pumps at that same refresh.
        timers.Pump();
        animator.Pump();
        // Refresh 15 is 0.25 s, the middle of the slide from -50 to 0, hence the -25 expected
        // below.
        if (refresh == 15) bannerYAtQuarter = views.Frame(banner).y;
        if (refresh == 20) faderAlphaAfterCut = views.Alpha(fader);
    }
    // Comparing the whole vector also proves that nothing extra fired. At 2.000 the one-shot
    // stands before "self 2": both are due then, and the one-shot was scheduled first.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "0.250 fade out cut",  // replaced as the timer at 0.25 started the move
                       "0.500 slide in finished", "0.750 move finished", "1.000 self 1", "2.000 one-shot",
                       "2.000 self 2", "3.000 self 3", "4.000 slide back finished", "25.000 repeat 1",
                       "50.000 repeat 2", "75.000 repeat 3"}));
    // Eased: half way in time is half way on the screen.
    EXPECT_NEAR(bannerYAtQuarter, -25.0f, 0.01f);
    EXPECT_FALSE(views.Exists(banner));
    // The cut fade stopped where it was; the move took the view to its centre.
    EXPECT_GT(faderAlphaAfterCut, 0.3f);
    // Together with the bound above this shows that the cut left the alpha part of the way down:
    // it neither jumped to the fade's end at 0 nor went back to 1.
    EXPECT_LT(faderAlphaAfterCut, 1.0f);
    EXPECT_FLOAT_EQ(views.Centre(fader).x, 100.0f);
    EXPECT_EQ(timers.Pending(), 1u);  // the repeating one
    // Ended, cut and destroyed-view animations must all have left the animator, or it would go on
    // working on them.
    EXPECT_EQ(animator.Count(), 0u);
}

TEST(TimersAndAnimationsTest, MissedRepeatsFireOnceAndTimersDueTogetherKeepTheirOrder) {
    double now = 0.0;
    MainLoopTimers timers([&now] { return now; });
    std::vector<std::string> log;
    // By the first pump at 0.5 s about five hundred periods have passed, yet one line is expected.
    // Missed periods are not made up for.
    timers.Schedule(0.001, true, [&] { log.push_back("fast " + At(now)); });
    // This and the next timer share the due time 0.5, so "a" before "b" rests on the order of
    // scheduling alone. The fast timer was due earlier and goes first.
    timers.Schedule(0.5, false, [&] { log.push_back("a"); });
    timers.Schedule(0.5, false, [&] {
        log.push_back("b");
        // Scheduled inside a callback: due later, never in this pump.
        timers.Schedule(0.0, false, [&] { log.push_back("c " + At(now)); });
    });
    // The clock jumps in one step, so three timers are overdue in the same pump.
    now = 0.5;
    timers.Pump();
    // A second pump is needed for "c": its delay was zero, but the pump that ran its creator had
    // to leave it waiting.
    now = 0.51;
    timers.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"fast 0.500", "a", "b", "fast 0.510", "c 0.510"}));
}

TEST(TimersAndAnimationsTest, LayerTransitionsCompleteOnTheClock) {
    double now = 0.0;
    ViewTree views;
    Animator animator(views, [&now] { return now; });
    const ViewId page = views.Create(Rect{0, 0, 320, 480});
    std::vector<std::string> log;
    animator.AddTransition(
        page, TransitionKind::kPush, TransitionSide::kFromLeft, 0.3,
        [&](bool finished) { log.push_back(finished ? "push done" : "push cut"); }, AnimationCurve::kLinear);
    // Half of the 0.3 s duration. The linear curve makes the progress equal to the elapsed share,
    // 0.15 / 0.3 = 0.5.
    now = 0.15;
    animator.Pump();
    EXPECT_TRUE(views.Transition(page).running);
    EXPECT_EQ(views.Transition(page).side, TransitionSide::kFromLeft);
    EXPECT_NEAR(views.Transition(page).progress, 0.5f, 1e-4f);
    // A move-in replaces the push, which completes with false.
    animator.AddTransition(page, TransitionKind::kMoveIn, TransitionSide::kFromTop, 0.3,
                           [&](bool finished) { log.push_back(finished ? "move-in done" : "move-in cut"); });
    // The replacement began at 0.15 s and lasts 0.3 s, so it is due to end at 0.45 s and this pump
    // finds it finished.
    now = 0.5;
    animator.Pump();
    EXPECT_FALSE(views.Transition(page).running);
    EXPECT_EQ(log, (std::vector<std::string>{"push cut", "move-in done"}));
}

// One parent and child with their expected geometry. A transform shows in the screen rectangle but
// not in the centre or bounds: the child turned a quarter covers 20 x 60 on the screen while its
// bounds stay 60 x 20.
struct GeometryCase {
    const char* what;
    Rect parentFrame;
    Affine parentTransform;
    Rect childFrame;
    Affine childTransform;
    Rect childScreen;  // where the child lands
    // In the parent's coordinates: the frame {5, 5, 50, 40} has its centre at (5 + 25, 5 + 20) =
    // (30, 25).
    Point childCentre;
    Rect childBounds;
};

TEST(ViewTreeTest, GeometryThroughParents) {
    const Affine none;
    // Angles are in radians and turn the view about its centre. In the landscape row the child's
    // offsets from the container's centre, x -512..512 and y -384..-344, become x 344..384 and y
    // -512..512. Adding (384, 512) gives {728, 0, 40, 1024}.
    const Affine quarter = Affine::Rotation(kHalfTurn / 2.0f);
    const Affine half = Affine::Rotation(kHalfTurn);
    const GeometryCase cases[] = {
        {"plain nesting",
         {10, 20, 200, 100},
         none,
         {5, 5, 50, 40},
         none,
         {15, 25, 50, 40},
         {30, 25},
         {0, 0, 50, 40}},
        {"a child turned a quarter about its centre",
         {0, 0, 200, 100},
         none,
         {0, 0, 60, 20},
         quarter,
         {20, -20, 20, 60},
         {30, 10},
         {0, 0, 60, 20}},
        {"a parent turned a half",
         {0, 0, 100, 100},
         half,
         {0, 0, 10, 10},
         none,
         {90, 90, 10, 10},
         {5, 5},
         {0, 0, 10, 10}},
        // The screen turned to landscape: a 1024 x 768 container rotated a quarter about (384, 512).
        {"a landscape container on a portrait screen",
         {-128, 128, 1024, 768},
         quarter,
         {0, 0, 1024, 40},
         none,
         {728, 0, 40, 1024},
         {512, 20},
         {0, 0, 1024, 40}},
        {"a scaled parent",
         {0, 0, 100, 100},
         Affine::Scale(2, 2),
         {50, 50, 10, 10},
         none,
         {50, 50, 20, 20},
         {55, 55},
         {0, 0, 10, 10}},
    };
    for (const GeometryCase& c : cases) {
        ViewTree views;
        const ViewId parent = views.Create(c.parentFrame);
        views.SetTransform(parent, c.parentTransform);
        const ViewId child = views.Create(c.childFrame);
        views.SetTransform(child, c.childTransform);
        views.AddSubview(parent, child);
        const Rect screen = views.ScreenRect(child);
        // The screen rectangle passes through sines and cosines of a rounded pi, so it is compared
        // with a tolerance, while centre and bounds below are compared as equal floats.
        EXPECT_NEAR(screen.x, c.childScreen.x, 0.01f) << c.what;
        EXPECT_NEAR(screen.y, c.childScreen.y, 0.01f) << c.what;
        EXPECT_NEAR(screen.width, c.childScreen.width, 0.01f) << c.what;
        EXPECT_NEAR(screen.height, c.childScreen.height, 0.01f) << c.what;
        EXPECT_FLOAT_EQ(views.Centre(child).x, c.childCentre.x) << c.what;
        EXPECT_FLOAT_EQ(views.Centre(child).y, c.childCentre.y) << c.what;
        EXPECT_FLOAT_EQ(views.Bounds(child).width, c.childBounds.width) << c.what;
        EXPECT_FLOAT_EQ(views.Bounds(child).height, c.childBounds.height) << c.what;
    }
}

TEST(ViewTreeTest, OrderBoundsOriginVisibilityAndRemoval) {
    ViewTree views;
    const ViewId root = views.Create(Rect{0, 0, 100, 100});
    const ViewId a = views.Create(Rect{0, 0, 10, 10});
    const ViewId b = views.Create(Rect{0, 0, 10, 10});
    const ViewId c = views.Create(Rect{0, 0, 10, 10});
    views.AddSubview(root, a);
    views.AddSubview(root, b);
    // Index 0 is the back of the list and the end is the front, as the move of `c` by BringToFront
    // below shows.
    views.InsertSubview(root, c, 0);
    EXPECT_EQ(views.Subviews(root), (std::vector<ViewId>{c, a, b}));
    views.BringToFront(c);
    EXPECT_EQ(views.Subviews(root), (std::vector<ViewId>{a, b, c}));
    // A view never goes under its own subview.
    views.AddSubview(a, root);
    // Id 0 stands for no parent. The refused call must leave the root on top, since a cycle would
    // give walks up the parents no end.
    EXPECT_EQ(views.Parent(root), 0u);
    // A bounds origin scrolls the content: a child at (0, 0) lands 30 up.
    views.SetBounds(root, Rect{0, 30, 100, 100});
    EXPECT_FLOAT_EQ(views.ScreenRect(a).y, -30.0f);
    views.SetAlpha(root, 0.5f);
    views.SetAlpha(a, 0.5f);
    // Alpha multiplies down the tree: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(views.EffectiveAlpha(a), 0.25f);
    views.SetHidden(root, true);
    // `b` was never hidden itself; a hidden ancestor is enough to make it invisible.
    EXPECT_FALSE(views.IsVisible(b));
    views.Destroy(root);
    // Destroying the root takes its three subviews along, so none of the four views remains.
    EXPECT_EQ(views.Count(), 0u);
}

// Records what a view over the game is drawn as.
class RecordingPainter : public OverlayPainter {
public:
    void Begin(Size) override {}
    void End() override {}
    void FillRect(const Rect& rect, Colour) override { fills.push_back(rect); }
    void DrawText(const Rect&, const std::string& utf8, Colour, TextStyle) override { texts.push_back(utf8); }
    void DrawImage(const Rect&, const std::string& name, float) override { images.push_back(name); }
    void DrawPixels(const Rect& rect, const std::vector<std::uint8_t>& rgba, int width, int) override {
        pixels.push_back(rect);
        pixelWidths.push_back(width);
        // -1 marks a call without bytes; it cannot be mistaken for a pixel value, which lies in
        // 0..255.
        firstBytes.push_back(rgba.empty() ? -1 : rgba[0]);
    }
    void KeepFrame() override {}
    void DrawKeptFrame() override {}
    void ForgetKeptFrame() override {}
    // These lists are never cleared, so after several draws with one painter they hold the sum of
    // the draws, and the later checks count on that.
    std::vector<Rect> fills;
    std::vector<std::string> texts;
    std::vector<std::string> images;
    std::vector<Rect> pixels;
    std::vector<int> pixelWidths, firstBytes;
};

TEST(ViewTreeTest, ViewsOverTheGameTurnOntoALandscapeScreen) {
    // A 320 x 50 band along the portrait screen's right edge (320 x 480) for
    // 3, the left edge for 4: the top of the landscape screen either way.
    struct Case {
        // For 3 the portrait rectangle {265, 80, 50, 320} lands at x = 80, y = 320 - (265 + 50) =
        // 5. For 4, {5, 80, 50, 320} lands at x = 480 - (80 + 320) = 80, y = 5. Width and height
        // swap in both.
        int orientation;
        Rect portrait;
        // The shape of the real screen matters too: in the last row it is portrait already, and
        // the rectangle stays as it is in spite of orientation 3.
        Size screen;
        Rect expected;
    } cases[] = {
        {3, {265, 80, 50, 320}, {480, 320}, {80, 5, 320, 50}},
        {4, {5, 80, 50, 320}, {480, 320}, {80, 5, 320, 50}},
        {1, {0, 5, 320, 50}, {480, 320}, {0, 5, 320, 50}},
        {3, {265, 80, 50, 320}, {320, 480}, {265, 80, 50, 320}},
    };
    for (const Case& c : cases) {
        const Rect r = OnScreen(c.portrait, OverGameView{1, c.orientation, Size{320, 480}}, c.screen);
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.orientation;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.orientation;
        EXPECT_FLOAT_EQ(r.width, c.expected.width) << c.orientation;
        EXPECT_FLOAT_EQ(r.height, c.expected.height) << c.orientation;
    }

    ViewTree views;
    const ViewId band = views.Create(Rect{0, 0, 320, 50});
    views.SetBackground(band, Colour{0.1f, 0.2f, 0.4f, 1.0f});
    // Turned a quarter about (290, 240), the 320 x 50 band covers x 265..315 and y 80..400, the
    // same rectangle as in the table's first row.
    views.SetCentre(band, Point{290, 240});
    views.SetTransform(band, Affine::Rotation(1.57079632679f));
    const ViewId label = views.Create(Rect{50, 0, 265, 50});
    views.SetText(label, "Trophy");
    views.AddSubview(band, label);
    const ViewId hidden = views.Create(Rect{3, 3, 44, 44});
    views.SetImageName(hidden, "icon");
    views.SetHidden(hidden, true);
    views.AddSubview(band, hidden);
    RecordingPainter painter;
    DrawOverGameView(views, OverGameView{band, 3, Size{320, 480}}, Size{480, 320}, painter);
    // A fatal check, because the lines below index the first fill. Only the band has a background,
    // so one fill is expected.
    ASSERT_EQ(painter.fills.size(), 1u);
    EXPECT_NEAR(painter.fills[0].x, 80.0f, 1e-3);
    EXPECT_NEAR(painter.fills[0].y, 5.0f, 1e-3);
    EXPECT_NEAR(painter.fills[0].width, 320.0f, 1e-3);
    EXPECT_EQ(painter.texts, std::vector<std::string>{"Trophy"});
    EXPECT_TRUE(painter.images.empty()) << "a hidden view is not drawn";
    // A view's own picture is drawn over its rectangle instead of its named image.
    auto picture = std::make_shared<ViewPicture>();
    picture->width = 2;
    picture->height = 1;
    // Four bytes a pixel, two pixels. The leading 7 lets the test recognise this picture in what
    // the painter received.
    picture->rgba = {7, 0, 0, 255, 9, 0, 0, 255};
    views.SetPicture(hidden, picture);
    views.SetHidden(hidden, false);
    DrawOverGameView(views, OverGameView{band, 3, Size{320, 480}}, Size{480, 320}, painter);
    EXPECT_TRUE(painter.images.empty());
    ASSERT_EQ(painter.pixels.size(), 1u);
    EXPECT_EQ(painter.pixelWidths, std::vector<int>{2});
    EXPECT_EQ(painter.firstBytes, std::vector<int>{7});
    EXPECT_NEAR(painter.pixels[0].width, 44.0f, 1e-3);
    // Without a picture the view falls back to its named image. The pixel count below stays at 1,
    // left from the draw before.
    views.SetPicture(hidden, nullptr);
    DrawOverGameView(views, OverGameView{band, 3, Size{320, 480}}, Size{480, 320}, painter);
    EXPECT_EQ(painter.images, std::vector<std::string>{"icon"});
    EXPECT_EQ(painter.pixels.size(), 1u);
    // Remembered because the painter keeps earlier fills: a hidden band must add none to them.
    const std::size_t fills = painter.fills.size();
    views.SetHidden(band, true);
    DrawOverGameView(views, OverGameView{band, 3, Size{320, 480}}, Size{480, 320}, painter);
    EXPECT_EQ(painter.fills.size(), fills);
}

TEST(UrlOpenerTest, OneRuleForWhatMayBeOpened) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://shop.example/item?id=1", true},
        {"http://127.0.0.1:8080/page", true},
        {"http://localhost/x", true},
        {"http://[::1]:9/x", true},
        {"http://example.com/page", false},
        {"http://127.0.0.1@evil.example/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"mygame://open", false},
        {"itms-apps://store/app/1", true},
        {"itms-appss://store/app/1", true},
        {"market://details?id=x", true},
        {"https://", false},
        {"https://a b", false},
        {"https://a\tb", false},
        {"https://a\x7F", false},
        {" https://a", false},
        {"", false},
    };
    std::vector<std::string> opened;
    // Stands in for the platform's opener and reports success, so Open's result below depends on
    // the rule alone.
    UrlOpener opener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(UrlOpener::CanOpen(c.url), c.allowed) << c.url;
        // Captured around the one Open call, so the text belongs to this address; each capture has
        // to be ended by its matching Get call.
        testing::internal::CaptureStderr();
        EXPECT_EQ(opener.Open(c.url), c.allowed) << c.url;
        const std::string logged = testing::internal::GetCapturedStderr();
        if (c.allowed) expected.push_back(c.url);
        // A refusal is logged, without the query.
        EXPECT_EQ(logged.empty(), c.allowed) << c.url;
        EXPECT_EQ(logged.find("id=x"), std::string::npos) << c.url;
    }
    // What reached the callback and what the opener remembers must be the allowed addresses in
    // table order, with no refused one among them.
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(opener.Opened(), expected);
    // The shell's server links leave plain http out.
    EXPECT_FALSE(IsAllowedOutsideLink("http://127.0.0.1/x", false));
    // The false argument shuts out plain http even for a loopback host, which the opener's own
    // rule above accepts.
    EXPECT_TRUE(IsAllowedOutsideLink("https://127.0.0.1/x", false));
}

}  // namespace
