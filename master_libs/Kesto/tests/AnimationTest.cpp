/*
 * Builds a small animation with the engine's writer and follows it through reading, loading,
 * sampling, unloading and the shared map. The fixture serves the bytes from two in-memory
 * factories registered as stream groups, whose counters show how often a file was asked for and
 * whether its stream came back. Damaged copies of the same bytes test the refusals. Expected
 * values are worked out from the keys in WalkFile, so changing a key there changes the results of
 * many tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "master_libs/Kesto/anim/Animation.h"
#include "master_libs/Kesto/anim/AnimationCache.h"
#include "master_libs/Kesto/anim/AnimationMap.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/AnimationTestFiles.h"

namespace {

using namespace kesto::anim;
using animtest::AddKey;
using animtest::CRot;
using animtest::Rot;
using kesto::String;
using kesto::core::Quaternion;
using kesto::core::Vector2f;
using kesto::core::Vector3f;
using kesto::stream::StreamManager;

// Sine and cosine of 45 degrees: a quaternion holds half the angle, so these components, ordered
// x, y, z, w, make a quarter turn.
const float kHalf = std::sqrt(0.5f);
const Quaternion kQuarterY(0, kHalf, 0, kHalf);
const Quaternion kQuarterX(kHalf, 0, 0, kHalf);
const Quaternion kHalfZ(0, 0, 1, 0);

// Three nodes (plain, compressed and static tracks) and a material with two layers.
AnimationFile WalkFile() {
    AnimationFile f;
    f.headerWord = 0xA11E0001u;
    f.nodes.resize(3);

    NodeTracks& hips = f.nodes[0];
    hips.name = "Bip01";
    // The segments move along one axis each, so a midpoint shows which pair of keys was used: 40
    // ms gives (4, 0, 0) and 120 ms gives (8, 8, 0).
    AddKey(hips.position, 0, PosKeyFrame{0, 0, 0});
    AddKey(hips.position, 80, PosKeyFrame{8, 0, 0});
    AddKey(hips.position, 160, PosKeyFrame{8, 16, 0});
    AddKey(hips.rotation, 0, Rot(Quaternion::Identity));
    // Pushed in stored form, without AddKey: one unit is 8 ms, so 1250 is 10000 ms. This key alone
    // sets the duration the tests expect.
    hips.rotation.sequence.times.push_back(1250);  // the latest key: 10 s
    hips.rotation.sequence.keys.push_back(Rot(kQuarterY));
    hips.scale.init = ScaleKeyFrame{2, 2, 2};

    NodeTracks& head = f.nodes[1];
    head.name = "Bip01 Head";
    // Marks the node as keeping its rotation in the compressed track, which is why the keys below
    // go there and not into `rotation`.
    head.flags = kCompressedRotationFlag;
    AddKey(head.compressedRotation, 0, CRot(Quaternion::Identity));
    // The step flag belongs to the key that begins a segment: this rotation holds until 120 ms,
    // while the segment from 0 to 40 ms still blends.
    AddKey(head.compressedRotation, 40, CRot(kQuarterX), true);
    AddKey(head.compressedRotation, 120, CRot(kHalfZ));
    // Close enough to zero to share the default position. Prop's 0.0006 below lies just outside
    // the tolerance and keeps its own value.
    head.position.init = PosKeyFrame{0.0004f, 0, 0};
    head.compressedRotation.init = CRot(Quaternion::Identity);
    head.scale.init = ScaleKeyFrame{1, 1, 1};

    NodeTracks& prop = f.nodes[2];
    prop.name = "Prop";
    prop.position.init = PosKeyFrame{0.0006f, 0, 0};
    prop.rotation.init = RotKeyFrame{0, 0, 0, 32767};
    prop.scale.init = ScaleKeyFrame{1, 1, 1.0004f};

    f.materials.resize(1);
    f.materials[0].name = "Water";
    f.materials[0].layers.resize(2);
    MaterialLayerTracks& layer = f.materials[0].layers[0];
    AddKey(layer.offset, 0, UVPosKeyFrame{0, 0});
    // UV values are stored in steps of 1/4096, so this key is (1, -0.5) and the rotation 1024
    // below is 0.25.
    AddKey(layer.offset, 800, UVPosKeyFrame{4096, -2048});
    layer.rotation.init = UVRotKeyFrame{1024};
    layer.scale.init = UVScaleKeyFrame{4096, 4096};
    MaterialLayerTracks& still = f.materials[0].layers[1];
    still.scale.init = UVScaleKeyFrame{4096, 4096};
    return f;
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        StreamManager::ResetForTests();
        // The manager and the fixture share each factory, so a test can add files and read the
        // counters while the manager serves from it.
        StreamManager::GetInstance().AddFactory("main", files);
        StreamManager::GetInstance().AddFactory("pets", petFiles);
        files->files["walk.anim"] = animtest::Bytes(WalkFile());
        ASSERT_FALSE(files->files["walk.anim"].empty());
    }
    void TearDown() override {
        // Must come before the checks: a loaded animation keeps its stream open until the map lets
        // go of it.
        ClearAnimationMap(map);
        EXPECT_TRUE(files->open.empty());
        EXPECT_TRUE(petFiles->open.empty());
        StreamManager::ResetForTests();
    }

    AnimationMap map;
    std::shared_ptr<animtest::MemoryFiles> files = std::make_shared<animtest::MemoryFiles>();
    std::shared_ptr<animtest::MemoryFiles> petFiles = std::make_shared<animtest::MemoryFiles>();
};

TEST_F(AnimationTest, WrittenFilesReadBackExactly) {
    const AnimationFile written = WalkFile();
    const std::vector<uint8_t> bytes = animtest::Bytes(written);
    kesto::stream::MemoryStream in(bytes.data(), static_cast<uint32_t>(bytes.size()), "walk.anim");
    AnimationFile read;
    ASSERT_TRUE(read.Read(in));
    // Nothing may be left over: the reader has to consume exactly what the writer produced.
    EXPECT_EQ(in.Tell(), in.Size());
    EXPECT_EQ(read.headerWord, written.headerWord);
    ASSERT_EQ(read.nodes.size(), 3u);
    EXPECT_STREQ(read.nodes[1].name.c_str(), "Bip01 Head");
    EXPECT_EQ(read.nodes[1].flags, kCompressedRotationFlag);
    EXPECT_EQ(read.nodes[1].compressedRotation.sequence.times,
              written.nodes[1].compressedRotation.sequence.times);
    EXPECT_EQ(read.nodes[1].compressedRotation.sequence.times[1], 0x8005);  // step key at 40 ms
    EXPECT_EQ(read.nodes[1].compressedRotation.sequence.keys[2].s0,
              written.nodes[1].compressedRotation.sequence.keys[2].s0);
    EXPECT_EQ(read.nodes[0].rotation.sequence.times[1], 1250);
    EXPECT_EQ(read.nodes[2].position.init.x, 0.0006f);
    EXPECT_EQ(read.materials[0].layers[0].offset.sequence.keys[1].v, -2048);
    EXPECT_EQ(read.materials[0].layers[0].rotation.init.r, 1024);
    // Written again, the file is the same byte for byte.
    EXPECT_EQ(animtest::Bytes(read), bytes);
}

// Cuts the file at each length from 0 to one byte short of whole. No tail is optional, so even a
// missing last byte must make Read fail.
TEST_F(AnimationTest, EveryShortenedFileIsRefused) {
    const std::vector<uint8_t>& bytes = files->files["walk.anim"];
    for (size_t length = 0; length < bytes.size(); ++length) {
        kesto::stream::MemoryStream in(bytes.data(), static_cast<uint32_t>(length), "cut");
        AnimationFile read;
        EXPECT_FALSE(read.Read(in)) << "length " << length;
    }
}

TEST_F(AnimationTest, CountsTheRestOfTheFileCannotHoldAreRefusedBeforeSizingTables) {
    // One material claiming 32767 layers, one node track claiming 65535 keys:
    // a few bytes must not make the reader size tables for them.
    AnimationFile layers;
    layers.materials.resize(1);
    std::vector<uint8_t> bytes = animtest::Bytes(layers);
    // The low byte comes first: 0xFF and then 0x7F make 0x7FFF, which is 32767, the largest count
    // a signed 16-bit field holds.
    bytes[4 + 2 + 2 + 2] = 0xFF;  // layer count 32767
    bytes[4 + 2 + 2 + 2 + 1] = 0x7F;
    AnimationFile keys;
    keys.nodes.resize(1);
    std::vector<uint8_t> keyBytes = animtest::Bytes(keys);
    keyBytes[4 + 2 + 2 + 1 + 2] = 0xFF;  // position keys 65535
    keyBytes[4 + 2 + 2 + 1 + 2 + 1] = 0xFF;
    for (const std::vector<uint8_t>* file : {&bytes, &keyBytes}) {
        kesto::stream::MemoryStream in(file->data(), static_cast<uint32_t>(file->size()), "big");
        AnimationFile read;
        EXPECT_FALSE(read.Read(in));
        // Failing is not enough: had the reader sized a table from the claimed count before
        // refusing it, the oversized table would show here.
        for (const MaterialTracks& m : read.materials) EXPECT_LT(m.layers.size(), 32767u);
        for (const NodeTracks& n : read.nodes) EXPECT_LT(n.position.sequence.times.size(), 65535u);
    }
}

TEST_F(AnimationTest, NegativeCountsAndShortFilesAreMissingAnimations) {
    AnimationFile negative;
    negative.nodes.resize(1);
    std::vector<uint8_t> bytes = animtest::Bytes(negative);
    bytes[4] = 0xFF;  // node count -1
    bytes[5] = 0xFF;
    files->files["negative.anim"] = bytes;

    AnimationFile layers;
    layers.materials.resize(1);
    layers.materials[0].name = "m";
    bytes = animtest::Bytes(layers);
    bytes[4 + 2 + 2 + 2 + 1] = 0x80;  // layer count -32768
    files->files["layers.anim"] = bytes;

    bytes = files->files["walk.anim"];
    bytes.resize(bytes.size() - 3);  // tables intact, tracks cut short
    files->files["short.anim"] = bytes;

    for (const char* name : {"negative.anim", "layers.anim", "short.anim"}) {
        // The first request asks the factory once and records the failure in the map; the second
        // is answered from that record, so the counter grows by one and not two.
        const int asked = files->asked;
        EXPECT_EQ(GetAnimation(map, name), nullptr) << name;
        EXPECT_EQ(GetAnimation(map, name), nullptr) << name;
        EXPECT_EQ(files->asked, asked + 1) << name;  // remembered as missing
    }
    // This includes the stream of "short.anim", whose tables can be read and whose tracks then
    // fail to load.
    EXPECT_EQ(files->closed, 3);  // each stream went back
}

TEST_F(AnimationTest, ShortFileFailsLoadAndSamplersWriteNothing) {
    std::vector<uint8_t> bytes = files->files["walk.anim"];
    bytes.resize(bytes.size() - 3);
    kesto::stream::MemoryStream in(bytes.data(), static_cast<uint32_t>(bytes.size()), "short");
    Animation animation;
    // Open reads the tables and Load the tracks, so a file cut near its end passes the first step
    // and fails the second.
    ASSERT_TRUE(animation.Open(&in));  // the tables are whole
    EXPECT_EQ(animation.nodeCount, 3);
    EXPECT_EQ(animation.Load(), -1);
    EXPECT_FALSE(animation.IsLoaded());
    // A value that no track holds, so any write by the sampler would show.
    Vector3f position(7, 7, 7);
    EXPECT_EQ(animation.SampleNodePos(position, 0, 40), 0);
    EXPECT_EQ(position, Vector3f(7, 7, 7));
    EXPECT_FALSE(animation.HasNodePosChannel(0));
    // With no tracks loaded the getter falls back to the default, although the file's tables name
    // this node.
    EXPECT_EQ(*animation.GetNodeInitScale(0), DefaultValues::scale);

    Animation none;
    EXPECT_FALSE(none.Open(nullptr));
    EXPECT_EQ(none.Load(), -1);
}

TEST_F(AnimationTest, OpenAndLoadFillNamesCountsAndDuration) {
    Animation* a = GetAnimation(map, "walk.anim");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsLoaded());
    EXPECT_EQ(a->headerWord, 0xA11E0001u);
    EXPECT_EQ(a->nodeCount, 3);
    EXPECT_EQ(a->duration, 10000u);  // latest key stored as 1250
    EXPECT_EQ(a->materialLayerCounts, std::vector<int32_t>({2}));
    EXPECT_EQ(a->nodeTableVersion, 1u);
    EXPECT_EQ(a->materialTableVersion, 1u);
    // Lookups ignore case, and an unknown name gives -1.
    EXPECT_EQ(a->GetNodeIndex("BIP01 HEAD"), 1);
    EXPECT_EQ(a->GetNodeIndex("Tail"), -1);
    EXPECT_EQ(a->GetMaterialIndex("water"), 0);
    EXPECT_STREQ(a->GetNodeName(2).c_str(), "Prop");
    EXPECT_EQ(a->GetResourceVirtualFolder(), StreamManager::GetMainGroup());

    EXPECT_TRUE(a->HasNodePosChannel(0));
    EXPECT_TRUE(a->HasNodeRotChannel(1));
    // The head has a position but no keys for it. A channel means keys: a lone initial value does
    // not count, and the same holds for the hips' scale.
    EXPECT_FALSE(a->HasNodePosChannel(1));
    EXPECT_FALSE(a->HasNodeScaleChannel(0));
    EXPECT_TRUE(a->HasMaterialPosChannel(0, 0));
    EXPECT_FALSE(a->HasMaterialRotChannel(0, 0));
    EXPECT_FALSE(a->HasMaterialScaleChannel(0, 1));
}

// Comparing addresses tells a shared default from a stored copy. A track with keys also reports
// the default, since its initial value is not used.
TEST_F(AnimationTest, InitialValuesShareTheDefaultsWhenCloseEnough) {
    Animation* a = GetAnimation(map, "walk.anim");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetNodeInitPos(0), &DefaultValues::position);  // keyed
    EXPECT_EQ(a->GetNodeInitPos(1), &DefaultValues::position);  // (0.0004, 0, 0)
    EXPECT_NE(a->GetNodeInitPos(2), &DefaultValues::position);  // (0.0006, 0, 0)
    EXPECT_EQ(*a->GetNodeInitPos(2), Vector3f(0.0006f, 0, 0));
    EXPECT_EQ(*a->GetNodeInitScale(0), Vector3f(2, 2, 2));
    EXPECT_EQ(a->GetNodeInitScale(2), &DefaultValues::scale);
    EXPECT_EQ(a->GetNodeInitRot(1), &DefaultValues::rotation);  // compressed (0, 0, 0, 1) decodes exactly
    // Whether 32767 decodes to exactly 1 is left open: the test demands only that the address is
    // shared exactly when the values are equal.
    const Quaternion* stored = a->GetNodeInitRot(2);
    EXPECT_EQ(stored == &DefaultValues::rotation,
              *stored == DefaultValues::rotation);  // shared only when equal
    EXPECT_EQ(a->GetMaterialInitRot(0, 0), 0.25f);
    EXPECT_EQ(a->GetMaterialInitScale(0, 0), &DefaultValues::uvScale);
    EXPECT_EQ(a->GetMaterialInitPos(0, 1), &DefaultValues::uvPosition);

    Vector3f v;
    // Without keys a track gives its initial value, here at 500 ms, and still reports success.
    ASSERT_EQ(a->SampleNodeScale(v, 0, 500), 1);
    EXPECT_EQ(v, Vector3f(2, 2, 2));
    float r = 0;
    ASSERT_EQ(a->SampleMaterialRot(r, 0, 0, 500), 1);
    EXPECT_EQ(r, 0.25f);
}

TEST_F(AnimationTest, SamplesAtBetweenAndAfterKeys) {
    Animation* a = GetAnimation(map, "walk.anim");
    ASSERT_NE(a, nullptr);
    struct Case {
        uint32_t t;
        Vector3f position;
    } cases[] = {{0, {0, 0, 0}},   {40, {4, 0, 0}},   {80, {8, 0, 0}},
                 {120, {8, 8, 0}}, {160, {8, 16, 0}}, {9999, {8, 16, 0}}};
    // Between keys the result is a straight blend, and past the last key it stays there: 9999 ms
    // gives the 160 ms position.
    for (const Case& c : cases) {
        Vector3f p;
        ASSERT_EQ(a->SampleNodePos(p, 0, c.t), 1);
        EXPECT_EQ(p, c.position) << "t=" << c.t;
    }

    // Compressed head rotation: held from the step key at 40 ms to the key at 120 ms.
    Quaternion q, step;
    // The expected values go through the same encoding and decoding as the file, because
    // compression loses precision and the original quaternion might not match exactly.
    a->SampleNodeRot(step, 1, 40);
    EXPECT_EQ(step, Decode(CRot(kQuarterX)));
    a->SampleNodeRot(q, 1, 119);
    EXPECT_EQ(q, step);
    a->SampleNodeRot(q, 1, 120);
    EXPECT_EQ(q, Decode(CRot(kHalfZ)));
    // Halfway from 0 to 40 ms, hence the blend factor 0.5; the step flag on the later key has no
    // effect here.
    a->SampleNodeRot(q, 1, 20);
    Quaternion expected;
    expected.Nlerp(Decode(CRot(Quaternion::Identity)), Decode(CRot(kQuarterX)), 0.5f);
    EXPECT_EQ(q, expected);

    Vector3f p;
    // The result 3 reports that both values were written. 5000 ms is past the last position key
    // but halfway between the rotation keys at 0 and 10000 ms.
    ASSERT_EQ(a->SampleNodePosRot(p, q, 0, 5000), 3);
    EXPECT_EQ(p, Vector3f(8, 16, 0));
    expected.Nlerp(Decode(Rot(Quaternion::Identity)), Decode(Rot(kQuarterY)), 0.5f);
    EXPECT_EQ(q, expected);

    Vector2f uv;
    // 400 ms is half of 800, so the offset is half of (1, -0.5).
    ASSERT_EQ(a->SampleMaterialPos(uv, 0, 0, 400), 1);
    EXPECT_EQ(uv, Vector2f(0.5f, -0.25f));
    ASSERT_EQ(a->SampleMaterialScale(uv, 0, 1, 400), 1);
    EXPECT_EQ(uv, Vector2f(1, 1));
}

TEST_F(AnimationTest, SamplersUseAndAdvanceTheCallersHints) {
    Animation* a = GetAnimation(map, "walk.anim");
    ASSERT_NE(a, nullptr);
    std::unique_ptr<AnimationCache> cache(a->GetNewCache());
    EXPECT_EQ(cache->GetType(), 1);
    // -1 means no key is remembered yet, so the next sample has to search.
    EXPECT_EQ(cache->posKey, -1);
    EXPECT_EQ(a->GetStaticCache(), a->GetStaticCache());
    EXPECT_EQ(a->GetStaticCache()->GetType(), cache->GetType());

    // The animation takes a bare pointer and the test keeps ownership through `cache`.
    a->cache = cache.get();
    Vector3f p;
    Quaternion q;
    // The hint is the index of the key that begins the segment: 100 ms lies between the position
    // keys at 80 and 160 ms, so 1, and between the first two rotation keys, so 0.
    a->SampleNodePosRot(p, q, 0, 100);
    EXPECT_EQ(cache->posKey, 1);
    EXPECT_EQ(cache->rotKey, 0);
    // Past the last key the hint stays on that key, index 2.
    a->SampleNodePos(p, 0, 200);
    EXPECT_EQ(cache->posKey, 2);
    // A hint from a later time must not be trusted here: 10 ms is an eighth of the way to 80,
    // which gives x = 1.
    a->SampleNodePos(p, 0, 10);  // jumped back: searched again
    EXPECT_EQ(cache->posKey, 0);
    EXPECT_EQ(p, Vector3f(1, 0, 0));
    cache->Reset();
    EXPECT_EQ(cache->posKey, -1);
    EXPECT_EQ(cache->rotKey, -1);
    // Detached before the test ends: `cache` is freed then, while the animation lives on in the
    // map until TearDown.
    a->cache = nullptr;
}

TEST_F(AnimationTest, UnloadedAnimationsReloadTheSameValues) {
    Animation* a = GetAnimation(map, "walk.anim");
    ASSERT_NE(a, nullptr);
    Vector3f before, after;
    Quaternion rotBefore, rotAfter;
    a->SampleNodePos(before, 0, 100);
    a->SampleNodeRot(rotBefore, 1, 60);

    // Drops the tracks but keeps the Animation objects, so the pointer `a` stays valid.
    UnloadAnimations(map);
    EXPECT_FALSE(a->IsLoaded());
    EXPECT_EQ(a->nodeCount, 3);  // names and counts stay
    EXPECT_STREQ(a->GetNodeName(1).c_str(), "Bip01 Head");
    EXPECT_EQ(a->materialLayerCounts.size(), 1u);

    // No explicit Load is needed: sampling an unloaded animation reads its tracks again through
    // the stream that stayed open.
    ASSERT_EQ(a->SampleNodePos(after, 0, 100), 1);
    EXPECT_TRUE(a->IsLoaded());
    EXPECT_EQ(after, before);
    // 60 ms lies in the held segment from 40 to 120 ms, so this also shows that step flags survive
    // the reload.
    a->SampleNodeRot(rotAfter, 1, 60);
    EXPECT_EQ(rotAfter, rotBefore);
    EXPECT_EQ(a->nodeTableVersion, 2u);  // bound users notice the re-read tables
    EXPECT_EQ(a->duration, 10000u);
    EXPECT_EQ(*a->GetNodeInitPos(2), Vector3f(0.0006f, 0, 0));
}

TEST_F(AnimationTest, MapSharesOneAnimationPerNameAndRemembersMissingOnes) {
    EXPECT_EQ(GetAnimation(map, ""), nullptr);
    Animation* a = GetAnimation(map, "walk.anim");
    ASSERT_NE(a, nullptr);
    // The map ignores case in names, so both spellings share one object and one stream.
    EXPECT_EQ(GetAnimation(map, "WALK.ANIM"), a);
    EXPECT_EQ(files->open.size(), 1u);

    const int asked = files->asked;
    EXPECT_EQ(GetAnimation(map, "run.anim"), nullptr);
    EXPECT_EQ(GetAnimation(map, "Run.anim"), nullptr);
    EXPECT_EQ(files->asked, asked + 1);
    // One entry for the walk and one for the missing run; the empty name was refused without
    // leaving an entry.
    EXPECT_EQ(map.size(), 2u);

    // The same bytes under another group: the animation must remember which group opened it so
    // that its stream can go back there.
    petFiles->files["wag.anim"] = files->files["walk.anim"];
    Animation* wag = GetAnimation(map, "wag.anim", "pets");
    ASSERT_NE(wag, nullptr);
    EXPECT_EQ(wag->GetResourceVirtualFolder(), String("pets"));
    EXPECT_STREQ(wag->GetResourceName().c_str(), "wag.anim");

    ClearAnimationMap(map);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(files->closed, 1);  // each stream back to its own group
    EXPECT_EQ(petFiles->closed, 1);
    EXPECT_NE(GetAnimation(map, "run.anim"), a);  // tried again after a clear
    // One request before the clear and one after it: clearing also forgets which names were
    // missing. The wag request went to the other factory and does not count here.
    EXPECT_EQ(files->asked, asked + 2);

    EXPECT_EQ(&GetAnimationMap(), &GetAnimationMap());
}

TEST_F(AnimationTest, APurgeForgetsOnlyTheAnimationsNothingElseHolds) {
    petFiles->files["wag.anim"] = files->files["walk.anim"];
    ASSERT_NE(GetAnimation(map, "walk.anim"), nullptr);
    ASSERT_NE(GetAnimation(map, "wag.anim", "pets"), nullptr);
    EXPECT_EQ(GetAnimation(map, "run.anim"), nullptr);
    // A second owner beside the map, which is what keeps this entry through the purge.
    const std::shared_ptr<Animation> held = map.at("wag.anim");
    const int asked = files->asked;

    // Three kinds of entry meet here: the walk is held by the map alone and goes, the wag has
    // another owner and stays, and the run is a remembered miss and stays too.
    PurgeUnusedAnimations(map);
    EXPECT_EQ(map.count("walk.anim"), 0u);
    EXPECT_EQ(files->closed, 1) << "its stream went back";
    ASSERT_EQ(map.count("wag.anim"), 1u);
    EXPECT_EQ(map.at("wag.anim"), held);
    EXPECT_EQ(petFiles->closed, 0);
    EXPECT_EQ(GetAnimation(map, "run.anim"), nullptr);
    EXPECT_EQ(files->asked, asked) << "a missing name stays remembered";
    EXPECT_NE(GetAnimation(map, "walk.anim"), nullptr) << "loaded again when asked for";
    // Only the walk asked the factory again; the missing run was answered from the map.
    EXPECT_EQ(files->asked, asked + 1);
}

}  // namespace
