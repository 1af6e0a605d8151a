/*
 * Checks how animation keys are packed into small integers and how tracks of them are sampled at a
 * time in milliseconds. Time and PosTrack build short position tracks, and SampleX reads one
 * component back, so most expected values can be worked out by hand. The rotation and texture
 * tests fill their tracks directly, encode or write the stored values, and compare the decoded or
 * blended results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "master_libs/Kesto/anim/AnimationUtil.h"

namespace {

using namespace kesto::anim;
using kesto::core::Quaternion;
using kesto::core::Vector2f;
using kesto::core::Vector3f;

// A refused time is reported with its value but does not stop the test. Time(80) gives 10, and
// with step set the top bit is added.
uint16_t Time(uint32_t ms, bool step = false) {
    uint16_t stored = 0;
    EXPECT_TRUE(EncodeKeyTime(ms, step, stored)) << ms;
    return stored;
}

KeyFrameSequence<PosKeyFrame> PosTrack(std::initializer_list<std::pair<uint16_t, float>> keys) {
    KeyFrameSequence<PosKeyFrame> seq;
    for (const auto& k : keys) {
        seq.times.push_back(k.first);
        // The second component is twice the first, so a test can tell whether the components are
        // blended separately.
        seq.keys.push_back(PosKeyFrame{k.second, 2 * k.second, 0});
    }
    return seq;
}

// Without a hint the key is searched for afresh on each call.
float SampleX(const KeyFrameSequence<PosKeyFrame>& seq, uint32_t t, int32_t* hint = nullptr) {
    Vector3f out;
    AnimationUtil<PosKeyFrame>::SampleVector3D(out, t, seq, static_cast<uint32_t>(seq.times.size()), hint);
    return out.x;
}

TEST(KeyFrame, StoredTimesAreEightMillisecondUnitsWithAStepBit) {
    EXPECT_TRUE(IsStepKey(0x8005));
    // The low 15 bits are 5, and 5 x 8 ms = 40; the top bit takes no part in the time.
    EXPECT_EQ(KeyTimeMs(0x8005), 40u);
    EXPECT_EQ(KeyTimeMs(1250), 10000u);
    EXPECT_FALSE(IsStepKey(1250));
    uint16_t stored = 0;
    EXPECT_TRUE(EncodeKeyTime(40, true, stored));
    EXPECT_EQ(stored, 0x8005);
    // 41 is no multiple of 8, so it is refused and not rounded.
    EXPECT_FALSE(EncodeKeyTime(41, false, stored));
    // The largest time is 0x7FFF x 8 = 262136 ms. One unit more would need the bit that marks a
    // step key.
    EXPECT_FALSE(EncodeKeyTime(kMaxKeyTimeMs + 8, false, stored));
    EXPECT_TRUE(EncodeKeyTime(kMaxKeyTimeMs, false, stored));
    EXPECT_EQ(stored, 0x7FFF);
}

TEST(KeyFrame, SamplingAtBetweenAndAfterKeys) {
    const auto seq = PosTrack({{Time(0), 0.0f}, {Time(80), 10.0f}, {Time(160), 30.0f}});
    struct Case {
        uint32_t t;
        float x;
    } cases[] = {{0, 0}, {40, 5}, {80, 10}, {100, 15}, {159, 29.75f}, {160, 30}, {5000, 30}};
    // At t=100 the fraction between the keys at 80 and 160 is 20/80 = 0.25, so x = 10 + 0.25 x 20
    // = 15. From the last key on its value holds.
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SampleX(seq, c.t), c.x) << "t=" << c.t;
    }
    Vector3f out;
    AnimationUtil<PosKeyFrame>::SampleVector3D(out, 120, seq, 3, nullptr);
    EXPECT_FLOAT_EQ(out.y, 40.0f);

    const auto single = PosTrack({{Time(80), 7.0f}});
    for (uint32_t t : {0u, 80u, 100000u}) EXPECT_EQ(SampleX(single, t), 7.0f);

    // Before a first key that is not at time 0 the first key holds.
    const auto late = PosTrack({{Time(80), 1.0f}, {Time(160), 2.0f}});
    EXPECT_EQ(SampleX(late, 8), 1.0f);
}

TEST(KeyFrame, StepKeyHoldsUntilTheNextKeyThenJumps) {
    const auto seq =
        PosTrack({{Time(0), 0.0f}, {Time(40, true), 4.0f}, {Time(120), 12.0f}, {Time(200), 20.0f}});
    // The step bit acts on the stretch after its own key, so the stretch leading up to it still
    // blends: halfway from 0 to 4 is 2.
    EXPECT_FLOAT_EQ(SampleX(seq, 20), 2.0f);
    EXPECT_EQ(SampleX(seq, 40), 4.0f);
    EXPECT_EQ(SampleX(seq, 119), 4.0f);
    EXPECT_EQ(SampleX(seq, 120), 12.0f);
    // The key at 120 has no step bit, so blending starts again: 12 + 40/80 x 8 = 16.
    EXPECT_FLOAT_EQ(SampleX(seq, 160), 16.0f);
}

TEST(KeyFrame, KeySearchWalksForwardFromItsHintAndSearchesAgainAfterAJumpBack) {
    KeyFrameSequence<PosKeyFrame> seq;
    for (uint32_t i = 0; i < 100; ++i) {
        // Ten units are 80 ms, so key i lies at i x 80 ms and the start key for t is t / 80.
        seq.times.push_back(static_cast<uint16_t>(i * 10));
        seq.keys.push_back(PosKeyFrame{static_cast<float>(i), 0, 0});
    }
    int32_t hint = -1;
    // Steps of 24 ms are shorter than the 80 ms between keys, so the hint moves on by at most one
    // key per call. It starts at -1, before the first key.
    for (uint32_t t = 0; t < 8000; t += 24) {
        const uint32_t expected = t / 80;
        EXPECT_EQ(AnimationUtil<PosKeyFrame>::FindStartKeyFrame(t, seq, 100, &hint), expected) << t;
        EXPECT_EQ(hint, static_cast<int32_t>(expected));
    }
    hint = 90;  // playback jumped back to 1 s
    // 1000 / 80 = 12.5, so key 12 at 960 ms is the start, although the hint points far behind it.
    EXPECT_EQ(AnimationUtil<PosKeyFrame>::FindStartKeyFrame(1000, seq, 100, &hint), 12u);
    EXPECT_EQ(hint, 12);
    hint = 500;  // a hint beyond the keys is ignored
    EXPECT_EQ(AnimationUtil<PosKeyFrame>::FindStartKeyFrame(7999, seq, 100, &hint), 99u);
    EXPECT_EQ(AnimationUtil<PosKeyFrame>::FindStartKeyFrame(7999, seq, 100, nullptr), 99u);
}

TEST(KeyFrame, CompressedRotationsDecodeWithTheSignOfWInBitZero) {
    // With all three stored values at zero, x, y and z are 0 and w has length 1; only the lowest
    // bit of the first value decides its sign.
    EXPECT_EQ(DecompressRotation(0, 0, 0), Quaternion(0, 0, 0, -1));
    EXPECT_EQ(DecompressRotation(1, 0, 0), Quaternion(0, 0, 0, 1));

    const float h = std::sqrt(0.5f);
    // All are unit length, as w is rebuilt from the other three: 0.01 + 0.04 + 0.09 = 0.14 for the
    // third. Positive, negative and zero w all occur.
    for (const Quaternion& q : {Quaternion(h, 0, 0, h), Quaternion(0.5f, -0.5f, 0.5f, -0.5f),
                                Quaternion(0.1f, 0.2f, 0.3f, std::sqrt(1 - 0.14f)), Quaternion(0, 0, 1, 0)}) {
        CompressedRotKeyFrame key;
        ASSERT_TRUE(CompressRotation(q, key));
        const Quaternion back = Decode(key);
        // The bit-level square root is only approximate; the rotation stays close.
        EXPECT_NEAR(back.x, q.x, 0.03f);
        EXPECT_NEAR(back.y, q.y, 0.03f);
        EXPECT_NEAR(back.z, q.z, 0.03f);
        EXPECT_NEAR(back.w, q.w, 0.03f);
        EXPECT_NEAR(back.Dot(back), 1.0f, 0.02f);
    }

    RotKeyFrame plain;
    ASSERT_TRUE(EncodeRotation(Quaternion(0, 0, -1, 0), plain));
    EXPECT_EQ(plain.z, -32767);
    // The full range is 32767 either way, so -1 is stored as -32767. The 2 below does not fit and
    // is refused.
    EXPECT_EQ(Decode(plain).z, -32767 * kRotationScale);
    EXPECT_FALSE(EncodeRotation(Quaternion(0, 0, 2, 0), plain));
}

TEST(KeyFrame, RotationTracksBlendWithNlerpAndJumpAtOppositeKeys) {
    KeyFrameSequence<RotKeyFrame> seq;
    RotKeyFrame identity, opposite;
    ASSERT_TRUE(EncodeRotation(Quaternion(0, 0, 0, 1), identity));
    ASSERT_TRUE(EncodeRotation(Quaternion(0, 0, 0, -1), opposite));
    seq.times = {Time(0), Time(80)};
    seq.keys = {identity, opposite};
    Quaternion out;
    // Here the weights cancel, 0.5 x 1 + 0.5 x -1 = 0, and a zero length cannot be normalised. One
    // millisecond earlier f is 39/80 and the first key still wins.
    AnimationUtil<RotKeyFrame>::SampleQuaternion(out, 40, seq, 2,
                                                 nullptr);  // d = -1, f = 0.5: the second key
    EXPECT_NEAR(out.w, -1.0f, 1e-6f);
    AnimationUtil<RotKeyFrame>::SampleQuaternion(out, 39, seq, 2, nullptr);
    EXPECT_NEAR(out.w, 1.0f, 1e-6f);

    const float h = std::sqrt(0.5f);
    RotKeyFrame quarter;
    ASSERT_TRUE(EncodeRotation(Quaternion(0, h, 0, h), quarter));
    seq.keys = {identity, quarter};
    AnimationUtil<RotKeyFrame>::SampleQuaternion(out, 40, seq, 2, nullptr);
    Quaternion expected;
    // The expectation blends the decoded keys and not the exact inputs, since encoding rounds them
    // and the comparison below is exact.
    expected.Nlerp(Decode(identity), Decode(quarter), 0.5f);
    EXPECT_EQ(out, expected);
}

TEST(KeyFrame, TextureTracksDecodeSixteenBitValuesOver4096) {
    KeyFrameSequence<UVPosKeyFrame> offsets;
    offsets.times = {Time(0), Time(800)};
    offsets.keys = {UVPosKeyFrame{0, 4096}, UVPosKeyFrame{2048, -4096}};
    Vector2f uv;
    AnimationUtil<UVPosKeyFrame>::SampleVector2DC(uv, 400, offsets, 2, nullptr);
    // Halfway between 0 and 2048 is 1024, and 1024 / 4096 = 0.25; 4096 and -4096 meet at 0.
    EXPECT_FLOAT_EQ(uv.x, 0.25f);
    EXPECT_FLOAT_EQ(uv.y, 0.0f);

    KeyFrameSequence<UVRotKeyFrame> rotations;
    rotations.times = {Time(0)};
    rotations.keys = {UVRotKeyFrame{-1024}};
    float r = 0;
    AnimationUtil<UVRotKeyFrame>::SampleFloatC(r, 1234, rotations, 1, nullptr);
    EXPECT_EQ(r, -0.25f);

    int16_t stored = 0;
    EXPECT_TRUE(EncodeUV(-1.5f, stored));
    // -1.5 x 4096 = -6144. For 8.0 the product is 32768, one more than a signed 16-bit value can
    // hold.
    EXPECT_EQ(stored, -6144);
    EXPECT_FALSE(EncodeUV(8.0f, stored));
}

}  // namespace
