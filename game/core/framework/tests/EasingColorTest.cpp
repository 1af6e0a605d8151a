/*
 * Checks the easing, placement and colour helpers against worked values, with many rows at range
 * ends, zero periods and overflow. Helpers that depend on the frame read its time from one shared
 * FrameInfo, which a test fills in before the call. Those tests put back a default FrameInfo as
 * their last step, since a leftover value would change the results of later tests in the same
 * process.
 */
#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "game/core/framework/ColorUtil.h"
#include "game/core/framework/Easing.h"

namespace {

// The distance left halves once per period. After 4000 ms at 500 that is 8 halvings: 1000 / 256
// leaves 3 in whole numbers, so the value is 997. A threshold of 5 covers those 3 and jumps to the
// target. A period of 0 gives the target at once.
TEST(EasingTest, ExpDecayInt) {
    const struct {
        int32_t start, target, elapsed, period;
        uint32_t threshold;
        int32_t value;
    } cases[] = {
        {0, 1000, 0, 500, 0, 0},
        {0, 1000, 500, 500, 0, 500},
        {0, 1000, 250, 500, 0, 270},
        {0, 1000, 4000, 500, 0, 997},
        {0, 1000, 4000, 500, 5, 1000},
        {1000, 0, 500, 500, 0, 500},  // downwards
        {1000, 0, 250, 500, 0, 730},
        {5, 5, 100, 10, 0, 5},
        {0, 1000, 100000, 500, 0, 1000},  // past 32 halvings
        {INT_MIN, INT_MAX, 0, 500, 0, INT_MIN},
        {INT_MIN, INT_MAX, 500, 500, 0, 0},  // the whole int range: no overflow
        {0, 1000, 50000, 30000, 0, 676},     // a long period: no overflow in the smoothing
        {0, 1000, 123, 0, 0, 1000},          // no period
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpDecayInt(c.start, c.target, c.elapsed, c.period, c.threshold), c.value)
            << c.start << "->" << c.target << " at " << c.elapsed << "/" << c.period;
    }
}

TEST(EasingTest, ApproachesNeverPassTheTarget) {
    EXPECT_FLOAT_EQ(MoveTowardsFloat(10.0f, 12.0f, 5.0f, 1.0f, 1.0f), 12.0f);
    EXPECT_FLOAT_EQ(MoveTowardsFloat(10.0f, 0.0f, 5.0f, 1.0f, 1.0f), 5.0f);
    EXPECT_FLOAT_EQ(MoveTowardsFloat(10.0f, 9.0f, 5.0f, 1.0f, 1.0f), 9.0f);
    EXPECT_EQ(MoveTowardsInt(10, 12, 5, 1, 1), 12);
    // The step is 30 * 2 / 3 = 20, taken towards the target, so 100 falls to 80.
    EXPECT_EQ(MoveTowardsInt(100, -100, 30, 2, 3), 80);
    EXPECT_EQ(MoveTowardsInt(-5, 5, 3, 1, 1), -2);
    EXPECT_EQ(MoveTowardsInt(0, 30000, 65537, 1, 1), 1);  // the step keeps its low 16 bits
    // A zero divisor goes straight to the target instead of dividing.
    EXPECT_EQ(MoveTowardsInt(0, 30000, 1, 1, 0), 30000);

    EXPECT_FLOAT_EQ(EaseCosine(0.0f, 2.0f, 4.0f), 2.0f);
    // Halfway through, the cosine term is 0, which leaves the mean of both ends: (2 + 4) / 2.
    EXPECT_FLOAT_EQ(EaseCosine(0.5f, 2.0f, 4.0f), 3.0f);
    EXPECT_FLOAT_EQ(EaseCosine(1.0f, 2.0f, 4.0f), 4.0f);
    EXPECT_FLOAT_EQ(CosineEaseRatio(250, 500), 0.5f);
}

TEST(EasingTest, AFadeReversedHalfwayGoesOnFromTheValueReached) {
    // Each Update moves a fade on by this frame length, so two of them complete a 500 ms fade.
    GetFrameInfo().lastFrameMs = 250;
    CosineFade fade;
    EXPECT_FLOAT_EQ(fade.GetValue(), 0.0f);
    fade.FadeIn(500);
    fade.Update();
    EXPECT_FLOAT_EQ(fade.GetValue(), 0.5f);
    fade.FadeOut(500);
    // Reversing takes the value reached as the new start and begins a fresh 500 ms. One more
    // Update is half of that, so 0.5 drops to 0.25; starting from 1 would make the fade jump.
    EXPECT_FLOAT_EQ(fade.from, 0.5f);
    EXPECT_FLOAT_EQ(fade.GetValue(), 0.5f);
    fade.Update();
    EXPECT_FLOAT_EQ(fade.GetValue(), 0.25f);
    fade.Update();
    fade.Update();
    EXPECT_EQ(fade.elapsedMs, 500);  // stops once run
    EXPECT_FLOAT_EQ(fade.GetValue(), 0.0f);
    GetFrameInfo() = FrameInfo();
}

TEST(EasingTest, PlacementScales) {
    const kesto::core::TRect<float> picture{0.0f, 0.0f, 200.0f, 100.0f};
    // The four numbers are edges, not a size, so this box is 100 by 100. Fitting takes the smaller
    // of 100 / 200 and 100 / 100.
    const kesto::core::TRect<float> box{10.0f, 10.0f, 110.0f, 110.0f};
    EXPECT_FLOAT_EQ(FitScale(picture, box), 0.5f);
    GetFrameInfo().screenWidth = 400.0f;
    GetFrameInfo().screenHeight = 300.0f;
    CoverLayout layout;
    CoverScreenLayout(layout, picture, 400.0f, 300.0f);
    // Covering takes the larger of 400 / 200 and 300 / 100. The picture is then 600 wide, and
    // centring it on 400 puts its left edge at -100.
    EXPECT_FLOAT_EQ(layout.scale, 3.0f);
    EXPECT_FLOAT_EQ(layout.x, -100.0f);
    EXPECT_FLOAT_EQ(layout.y, 0.0f);
    GetFrameInfo() = FrameInfo();
}

TEST(ColorTest, ArgbAndHsvConversions) {
    // Hue, saturation and value sit in the three low bytes below alpha, with the hue circle spread
    // over 0 to 255: green at 120 of 360 degrees is 85, or 0x55. The rounding of that byte is why
    // some colours do not come back exactly.
    const struct {
        uint32_t argb, hsv, back;
    } cases[] = {
        {0xFFFF0000, 0xFF00FFFF, 0xFFFF0000},  // red
        {0xFF00FF00, 0xFF55FFFF, 0xFF05FF00},  // green comes back with a little red
        {0xFF0000FF, 0xFFABFFFF, 0xFF0005FF},  // blue comes back with a little green
        {0xFF808080, 0x00000080, 0x00808080},  // grey: alpha is dropped
        {0xFF000000, 0x00000000, 0x00000000},  // black
        {0x80FF00FF, 0x80D5FFFF, 0x80F300FF},  // magenta: a negative hue wraps
        {0x40FF8000, 0x4015FFFF, 0x40FF7C00},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArgbToHsv(c.argb), c.hsv) << std::hex << c.argb;
        EXPECT_EQ(HsvToArgb(c.hsv), c.back) << std::hex << c.hsv;
    }
    EXPECT_EQ(HsvToArgb(0xFF000080), 0x00808080u);  // no saturation: grey, alpha 0
    EXPECT_EQ(HsvToArgb(0xFF00FF00), 0u);           // no value: black
    // Every hue of a saturated colour comes back within the hue steps.
    for (uint32_t rgb : {0xFF102030u, 0xFFFFFF01u, 0xFF7F3FA0u, 0xFF00FFFFu}) {
        const uint32_t back = HsvToArgb(ArgbToHsv(rgb));
        EXPECT_EQ(back >> 24, rgb >> 24);
        // One hue step moves a channel of a bright, saturated colour by about 6, so a tolerance of
        // 8 allows for the step and some rounding.
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(static_cast<int>((back >> shift) & 0xFF), static_cast<int>((rgb >> shift) & 0xFF), 8)
                << std::hex << rgb;
    }
}

TEST(ColorTest, PulseAddAndScale) {
    // The channel moves by (sine - 1) * amplitude, so it keeps its own value at the peak and only
    // falls from there with a positive amplitude. At the trough, amplitude 10 gives 0x44 - 20 =
    // 0x30.
    GetFrameInfo().nowMs = 250.0f;  // a quarter period: the sine is 1
    EXPECT_EQ(PulseColorChannel(0x11223344, 0, 1000, 0), 0x11223344u);
    EXPECT_EQ(PulseColorChannel(0x11223344, 10, 1000, 0), 0x11223344u);
    GetFrameInfo().nowMs = 750.0f;  // the sine is -1: down by twice the amplitude
    EXPECT_EQ(PulseColorChannel(0x11223344, 10, 1000, 0), 0x11223330u);
    EXPECT_EQ(PulseColorChannel(0x11223344, 100, 1000, 8), 0x11220044u);    // held at 0
    EXPECT_EQ(PulseColorChannel(0x11223344, -200, 1000, 24), 0xFF223344u);  // held at 255
    EXPECT_EQ(PulseColorChannel(0x11223344, INT_MAX, 1000, 16), 0x11003344u);
    // A zero period leaves the colour as it is.
    EXPECT_EQ(PulseColorChannel(0x11223344, 10, 0, 0), 0x11223344u);
    // A clock of today's size pulses as its phase does, frame by frame.
    for (const auto& [ms, expected] : {std::pair{1'700'000'000'250.0, 0x11223344u},
                                       {1'700'000'000'750.0, 0x11223330u},
                                       {1'700'000'001'000.0, 0x1122333Au},
                                       {1'700'000'001'016.0, 0x1122333Bu}}) {
        // At this size a 32-bit float steps by 131072 ms, so single frames would vanish; the time
        // has to stay a double up to the phase. At phase 0 the sine is 0 and 0x44 - 10 = 0x3A.
        GetFrameInfo().nowMs = ms;
        EXPECT_EQ(PulseColorChannel(0x11223344, 10, 1000, 0), expected) << ms;
    }
    GetFrameInfo() = FrameInfo();

    // Each byte wraps by itself with no carry into the next: 0xFF + 0x02 leaves 0x01 and alpha
    // 0x80 + 0x80 leaves 0.
    EXPECT_EQ(AddColors(0x80FF0102, 0x80020304), 0x00010406u);
    EXPECT_EQ(ScaleColor(0xFF804020, 0.5f), 0x7F402010u);
    EXPECT_EQ(ScaleColor(0xFF804020, 0.0f), 0u);
    // Scaling cuts fractions in each channel, alpha too: 63.75 becomes 0x3F and 191.25 becomes
    // 0xBF, so a blend of two opaque colours ends at alpha 0xFE.
    EXPECT_EQ(AddColors(ScaleColor(0xFFFF0000, 0.25f), ScaleColor(0xFF0000FF, 0.75f)), 0xFE3F00BFu);
}

}  // namespace
