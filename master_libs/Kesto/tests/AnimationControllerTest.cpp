/*
 * Checks how the animation clock moves: each test sets up a controller, advances it by hand and
 * compares the public fields afterwards. No animation file is involved, so the ranges and times
 * are plain numbers. The cases cover looping, stopping at the end, an empty loop range and
 * restarting.
 */
#include <gtest/gtest.h>

#include "master_libs/Kesto/anim/AnimationController.h"

namespace {

using kesto::anim::AnimationController;

// `start`, `speed` and `playing` keep their defaults, so the controller runs at full speed unless
// a test changes that.
AnimationController Playing(int end, int loopStart, int loopEnd, int time, bool looping = true) {
    AnimationController c;
    c.end = end;
    c.loopStart = loopStart;
    c.loopEnd = loopEnd;
    c.time = time;
    c.looping = looping;
    return c;
}

TEST(AnimationController, StartsAtTimeZeroPlayingAndLooping) {
    const AnimationController c;
    EXPECT_EQ(c.time, 0);
    EXPECT_EQ(c.previousTime, -1);
    EXPECT_EQ(c.speed, 1.0f);
    EXPECT_TRUE(c.looping);
    EXPECT_TRUE(c.playing);
    EXPECT_FALSE(c.reachedEnd);
}

// A wrap carries the overshoot past the loop end into the range: 950 + 100 is 50 past 1000, which
// gives 450 when the loop starts at 400. The long step reaches 3050 and lands on 50, yet counts
// one loop. At half speed 33 ms becomes 16.5 and is cut to 16.
TEST(AnimationController, AdvanceWrapsStopsAndCountsByTheLoopRules) {
    struct Case {
        const char* what;
        AnimationController controller;
        float speed;
        int dt;
        int time;
        int loopCount;
        bool reachedEnd;
    } cases[] = {
        {"inside the range", Playing(1000, 0, 1000, 100), 1.0f, 100, 200, 0, false},
        {"wraps to the start", Playing(1000, 0, 1000, 950), 1.0f, 100, 50, 1, true},
        {"wraps into the loop range", Playing(1000, 400, 1000, 950), 1.0f, 100, 450, 1, true},
        {"exactly at the end wraps", Playing(1000, 0, 1000, 900), 1.0f, 100, 0, 1, true},
        {"a long step wraps once by remainder", Playing(1000, 0, 1000, 950), 1.0f, 2100, 50, 1, true},
        {"loop end before the end limits", Playing(1000, 0, 600, 550), 1.0f, 100, 50, 1, true},
        {"empty loop range jumps to its start", Playing(1000, 500, 500, 450), 1.0f, 100, 500, 1, true},
        {"half speed truncates the step", Playing(1000, 0, 1000, 0), 0.5f, 33, 16, 0, false},
        {"not looping stops at the end", Playing(1000, 0, 1000, 950, false), 1.0f, 100, 1000, 0, true},
        {"not looping ignores the loop end", Playing(1000, 0, 600, 550, false), 1.0f, 100, 650, 0, false},
    };
    for (Case& c : cases) {
        AnimationController& ctl = c.controller;
        // Taken before Advance overwrites `time`, as `previousTime` must hold this value.
        const int before = ctl.time;
        ctl.speed = c.speed;
        ctl.Advance(c.dt);
        EXPECT_EQ(ctl.previousTime, before) << c.what;
        EXPECT_EQ(ctl.time, c.time) << c.what;
        EXPECT_EQ(ctl.loopCount, c.loopCount) << c.what;
        EXPECT_EQ(ctl.reachedEnd, c.reachedEnd) << c.what;
    }
}

TEST(AnimationController, StoppedAndEmptyRangesStayPutWhileElapsedGrows) {
    AnimationController stopped = Playing(1000, 0, 1000, 950, false);
    stopped.Advance(100);
    stopped.Advance(100);
    EXPECT_EQ(stopped.time, 1000);
    EXPECT_EQ(stopped.loopCount, 0);
    // Both steps count in full, although the time moved only from 950 to 1000.
    EXPECT_EQ(stopped.elapsed, 200);

    AnimationController empty = Playing(1000, 500, 500, 450);
    // 450 + 70 passes the range at 500; from then on each step starts at its end and wraps back to
    // 500, adding one loop each time.
    for (int i = 0; i < 3; ++i) empty.Advance(70);
    EXPECT_EQ(empty.time, 500);
    EXPECT_EQ(empty.loopCount, 3);
    EXPECT_EQ(empty.elapsed, 210);
}

TEST(AnimationController, PlayRangeAndRewindRestartTheAnimation) {
    AnimationController c = Playing(1000, 300, 800, 700);
    // 900 is past the loop end at 800, so this step sets `reachedEnd` for the checks below.
    c.Advance(200);
    ASSERT_TRUE(c.reachedEnd);
    c.SetPlayRange(1600);
    EXPECT_EQ(c.start, 0);
    EXPECT_EQ(c.loopStart, 0);
    EXPECT_EQ(c.end, 1600);
    EXPECT_EQ(c.loopEnd, 1600);
    EXPECT_TRUE(c.reachedEnd);  // a new range alone does not restart
    c.Rewind();
    EXPECT_EQ(c.time, 0);
    EXPECT_EQ(c.previousTime, -1);
    EXPECT_EQ(c.loopCount, 0);
    EXPECT_FALSE(c.reachedEnd);
}

}  // namespace
