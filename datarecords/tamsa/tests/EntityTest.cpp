#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/tamsa/Clip.h"
#include "datarecords/tamsa/Entity.h"
#include "datarecords/tamsa/NameSpace.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "datarecords/tamsa/testing/SceneFixture.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"

namespace tamsa {
namespace {

using testing::Build;
using testing::LoadBytes;
using Vector = kesto::core::TVector3D<float>;
using kesto::core::Quaternion;

const float kHalf = std::sqrt(0.5f);  // sin and cos of 45 degrees

// An entity that counts its transform hooks and can be given an id.
class ProbeEntity : public Entity {
public:
    explicit ProbeEntity(const Template* entityTemplate = nullptr) : Entity(entityTemplate) {}
    void TouchTransform(bool) override { ++transformTouches; }
    void SetIdForTest(std::uint32_t id) { m_id = id; }
    // A parent reference as a record leaves it: pending until Init.
    void SetPendingParent(std::uint32_t id) {
        m_attached = std::make_unique<AttachedData>();
        m_attached->parentId = id;
    }
    int transformTouches = 0;
};

class ProbeFile : public TamsaFile {
public:
    Entity* CreateEntity(const Template* entityTemplate) override { return new ProbeEntity(entityTemplate); }
};

const Entity* ParentOfForTest(const Entity& entity) {
    return entity.GetAttachedData() != nullptr ? entity.GetAttachedData()->parent : nullptr;
}

ProbeEntity* EntityGet(const TamsaFile& file, const char* name) {
    return static_cast<ProbeEntity*>(file.GetNameSpace()->entities.FindByName(name));
}

void ExpectNear(const Vector& expected, const Vector& actual, const char* what) {
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

// A parent at (10, 0, 0) and children attached in each mode; references that
// resolve, that name nothing, and that would make a loop.
const char* const kAttachScene = R"({
  "templates": [{"id": 1, "name": "Actor"}],
  "folders": [{"children": [
    {"entity": {"template": 1, "id": 1, "name": "base", "position": [10, 0, 0]}},
    {"entity": {"template": 1, "id": 2, "name": "plain", "position": [1, 2, 3], "parent": {"id": 1}}},
    {"entity": {"template": 1, "id": 3, "name": "offset", "position": [1, 2, 3], "parent": {"id": 1, "flags": 1}}},
    {"entity": {"template": 1, "id": 4, "name": "axes", "position": [1, 2, 3],
      "rotation": [0, 0, 0.70710678, 0.70710678], "parent": {"id": 1, "flags": 15}}},
    {"entity": {"template": 1, "id": 5, "name": "flat", "position": [1, 2, 3],
      "rotation": [0, 0, 0.70710678, 0.70710678], "parent": {"id": 1, "flags": 31}}},
    {"entity": {"template": 1, "id": 6, "name": "copy", "position": [1, 2, 3], "parent": {"id": 1, "flags": 33}}},
    {"entity": {"template": 1, "id": 7, "name": "lost", "clip": {"id": 77, "start": 1, "end": 2},
      "parent": {"id": 88, "flags": 1}}},
    {"entity": {"template": 1, "id": 8, "name": "loopA", "parent": {"id": 9}}},
    {"entity": {"template": 1, "id": 9, "name": "loopB", "parent": {"id": 8}}},
    {"entity": {"template": 1, "id": 10, "name": "self", "parent": {"id": 10}}},
    {"entity": {"template": 1, "id": 11, "name": "walker", "clip": {"id": 50, "start": 3, "end": 9}}},
    {"clip": {"id": 50, "name": "walk", "frame_rate": 30, "frame_count": 45,
      "position_keys": [[0, 0, 0, 0], [30, 30, 0, 0]]}}]}]
})";

// Long attachment chains, in both file orders, initialise in linear time:
// each entity's transform is updated once in the post-init pass, and nothing
// recurses along the chain. The entity that would close the first chain into
// a loop is refused, as a single attachment would be.
TEST(EntityTest, LongAttachmentChainsInitialiseOnceEach) {
    constexpr std::uint32_t kCount = 65000;
    for (const bool rootFirst : {true, false}) {
        SCOPED_TRACE(rootFirst ? "parents first" : "children first");
        ProbeFile file;
        NameSpace& space = *file.GetNameSpace();
        std::vector<ProbeEntity*> chain;
        chain.reserve(kCount);
        for (std::uint32_t i = 0; i < kCount; ++i) {
            auto* entity = new ProbeEntity();
            entity->SetIdForTest(i + 1);
            if (rootFirst) {
                // 1 hangs below the last, closing the loop the last entity's attachment would make.
                entity->SetPendingParent(i == 0 ? kCount : i);
            } else if (i + 1 < kCount) {
                entity->SetPendingParent(i + 2);
            }
            space.entities.Add(entity);
            chain.push_back(entity);
        }
        ASSERT_TRUE(file.InitAllEntities());
        // Either way the last entity tops the chain.
        const std::uint32_t last = kCount - 1;
        for (std::uint32_t i = 0; i < kCount; ++i) {
            const Entity* expected = nullptr;
            if (i == last) {
                expected = nullptr;  // parents first: refused, it would close the loop
            } else if (!rootFirst) {
                expected = chain[i + 1];
            } else {
                expected = i == 0 ? chain[last] : chain[i - 1];
            }
            ASSERT_EQ(expected, ParentOfForTest(*chain[i])) << i;
        }
        ASSERT_TRUE(file.PostInitAllEntities());
        for (std::uint32_t i = 0; i < kCount; ++i) {
            ASSERT_EQ(1, chain[i]->transformTouches) << i;
            ASSERT_NE(0u, chain[i]->GetFlags() & Entity::FLAG_POST_INITIALISED) << i;
        }
        // A move of the top outside any pass reaches the whole chain, without recursion.
        chain[last]->SetTransform(Vector(5, 0, 0), Quaternion(0, 0, 0, 1), Vector(1, 1, 1));
        for (std::uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(2, chain[i]->transformTouches) << i;
    }
}

TEST(EntityTest, InitResolvesClipsAndParentsAndPostInitPlacesThem) {
    ProbeFile file;
    ASSERT_TRUE(LoadBytes(file, Build(kAttachScene)));
    ProbeEntity* base = EntityGet(file, "base");
    ASSERT_TRUE(file.InitAllEntities());

    // Parents resolved in the current namespace; the parent lists its children in order.
    ASSERT_NE(nullptr, base->GetChildren());
    std::vector<Entity*> expected;
    for (const char* name : {"plain", "offset", "axes", "flat", "copy"}) {
        Entity* child = EntityGet(file, name);
        ASSERT_NE(nullptr, child->GetAttachedData()) << name;
        EXPECT_EQ(base, child->GetAttachedData()->parent) << name;
        EXPECT_EQ(1u, child->GetAttachedData()->parentId) << name;
        expected.push_back(child);
    }
    EXPECT_EQ(expected, *base->GetChildren());
    EXPECT_EQ(15u, EntityGet(file, "axes")->GetAttachedData()->flags);  // the record's flags are kept

    // References to nothing leave neither clip nor attachment.
    EXPECT_EQ(nullptr, EntityGet(file, "lost")->GetClipData());
    EXPECT_EQ(nullptr, EntityGet(file, "lost")->GetAttachedData());
    // A loop is refused where it would close; an entity is never its own parent.
    EXPECT_EQ(EntityGet(file, "loopB"), EntityGet(file, "loopA")->GetAttachedData()->parent);
    EXPECT_EQ(nullptr, EntityGet(file, "loopB")->GetAttachedData());
    EXPECT_EQ(nullptr, EntityGet(file, "self")->GetAttachedData());
    EXPECT_EQ(nullptr, EntityGet(file, "self")->GetChildren());

    const Entity::ClipData* clip = EntityGet(file, "walker")->GetClipData();
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(file.GetNameSpace()->clips.FindById(50), clip->clip);
    EXPECT_EQ(100u, clip->start);  // frames 3 and 9 at 30 per second
    EXPECT_EQ(300u, clip->end);
    EXPECT_EQ(0u, clip->time);
    EXPECT_NE(0u, EntityGet(file, "walker")->GetFlags() & Entity::FLAG_INITIALISED);

    ASSERT_TRUE(file.PostInitAllEntities());
    // The clip moved to the start of its range and was applied there.
    EXPECT_EQ(100u, clip->time);
    ExpectNear(Vector(3, 0, 0), EntityGet(file, "walker")->GetLocalPosition(), "walker");

    // World transforms by attachment mode (parent at (10, 0, 0) when attached).
    const struct {
        const char* name;
        Vector world;
    } cases[] = {
        {"plain", Vector(1, 2, 3)},    // not in offset mode: the local position
        {"offset", Vector(11, 2, 3)},  // no axes: local + the parent's position at attach time
        {"axes", Vector(11, 12, 3)},   // the step (-10, 0, 0) turned by the inverse of 90 degrees about z
        {"flat", Vector(1, 2, 3)},     // the same step unturned cancels the offset
        {"copy", Vector(11, 2, 3)},
    };
    for (const auto& c : cases) {
        const Entity* entity = EntityGet(file, c.name);
        ExpectNear(c.world, entity->GetWorldPosition(), c.name);
        // Offset mode consumes the pending movement; the plain mode never looks at it.
        const Vector pending = std::string(c.name) == "plain" ? Vector(10, 0, 0) : Vector();
        EXPECT_EQ(pending, entity->GetAttachedData()->pendingMovement) << c.name;
    }
    // The pending movement is used once: further updates keep the offset.
    Entity* axes = EntityGet(file, "axes");
    axes->UpdateTransform(true);
    ExpectNear(Vector(11, 12, 3), axes->GetWorldPosition(), "axes again");

    // In offset mode the world rotation follows the local one only with 0x20.
    const Quaternion turned(0, 0, kHalf, kHalf);
    for (const char* name : {"offset", "copy"})
        EntityGet(file, name)->SetTransform(Vector(1, 2, 3), turned, Vector(1, 1, 1));
    EXPECT_EQ(Quaternion(0, 0, 0, 1), EntityGet(file, "offset")->GetWorldRotation());
    EXPECT_EQ(turned, EntityGet(file, "copy")->GetWorldRotation());
    EntityGet(file, "plain")->SetTransform(Vector(1, 2, 3), turned, Vector(1, 1, 1));
    EXPECT_EQ(turned, EntityGet(file, "plain")->GetWorldRotation());

    // A parent's transform change updates its children (their hook runs).
    const int before = EntityGet(file, "plain")->transformTouches;
    base->SetTransform(Vector(20, 0, 0), Quaternion(0, 0, 0, 1), Vector(1, 1, 1));
    EXPECT_EQ(before + 1, EntityGet(file, "plain")->transformTouches);
    EXPECT_EQ(2, base->transformTouches);  // once in PostInit, once now
}

TEST(EntityTest, TransformChangesRespectTolerances) {
    const Quaternion identity(0, 0, 0, 1);
    const struct {
        const char* what;
        Vector position;
        Quaternion rotation;
        Vector scale;
        bool changes;
    } cases[] = {
        {"position off by 0.0004", Vector(1.0004f, 2, 3), identity, Vector(1, 1, 1), false},
        {"position off by 0.0006", Vector(1, 2, 3.0006f), identity, Vector(1, 1, 1), true},
        {"rotation off by one step", Vector(1, 2, 3), Quaternion(0, 0, 0, std::nextafter(1.0f, 0.0f)),
         Vector(1, 1, 1), true},
        {"scale off by 0.0004", Vector(1, 2, 3), identity, Vector(1, 1, 0.9996f), false},
        {"scale off by 0.0006", Vector(1, 2, 3), identity, Vector(1.0006f, 1, 1), true},
    };
    for (const auto& c : cases) {
        ProbeEntity entity;
        entity.SetTransform(Vector(1, 2, 3), identity, Vector(1, 1, 1));
        ASSERT_EQ(1, entity.transformTouches);
        entity.SetTransform(c.position, c.rotation, c.scale);
        EXPECT_EQ(c.changes ? 2 : 1, entity.transformTouches) << c.what;
        EXPECT_EQ(c.changes, entity.GetLocalPosition() == c.position &&
                                 entity.GetLocalRotation() == c.rotation && entity.GetLocalScale() == c.scale)
            << c.what;
        EXPECT_EQ(entity.GetLocalPosition(), entity.GetWorldPosition()) << c.what;
    }
}

TEST(EntityTest, ChildrenAttachDetachAndOutliveTheirParent) {
    auto parent = std::make_unique<ProbeEntity>();
    ProbeEntity a;
    ProbeEntity b;
    a.AttachTo(parent.get());
    b.AttachTo(parent.get());
    parent->AddChild(&a);  // listed once
    EXPECT_EQ((std::vector<Entity*>{&b, &a}), *parent->GetChildren());
    parent->RemoveChild(nullptr);
    parent->AddChild(nullptr);
    EXPECT_EQ(2u, parent->GetChildren()->size());

    // Moving to another parent unlists the child at the old one.
    ProbeEntity other;
    a.AttachTo(&other);
    EXPECT_EQ((std::vector<Entity*>{&b}), *parent->GetChildren());
    EXPECT_EQ(&other, a.GetAttachedData()->parent);
    a.AttachTo(parent.get());

    // Attaching into its own subtree would make a loop and detaches instead.
    ProbeEntity grandchild;
    grandchild.AttachTo(&a);
    a.AttachTo(&grandchild);
    EXPECT_EQ(nullptr, a.GetAttachedData());
    EXPECT_TRUE(parent->GetChildren()->size() == 1);
    a.AttachTo(&a);
    EXPECT_EQ(nullptr, a.GetAttachedData());
    a.AttachTo(parent.get());

    // A child listed but attached elsewhere, and one only listed.
    ProbeEntity listedOnly;
    parent->AddChild(&listedOnly);
    ProbeEntity elsewhere;
    elsewhere.AttachTo(&other);
    parent->AddChild(&elsewhere);

    // Destroying the parent detaches its children, which live on, and ends.
    parent.reset();
    EXPECT_EQ(nullptr, a.GetAttachedData());
    EXPECT_EQ(nullptr, b.GetAttachedData());
    EXPECT_EQ(&other, elsewhere.GetAttachedData()->parent);
    EXPECT_EQ((std::vector<Entity*>{&elsewhere}), *other.GetChildren());

    // A child destroyed first leaves its parent's list.
    {
        ProbeEntity shortLived;
        shortLived.AttachTo(&other);
        EXPECT_EQ(2u, other.GetChildren()->size());
    }
    EXPECT_EQ((std::vector<Entity*>{&elsewhere}), *other.GetChildren());
    grandchild.AttachTo(nullptr);
}

TEST(EntityTest, FlagsAttachPointsNamesAndPrefixes) {
    ProbeEntity entity;
    EXPECT_EQ(0x30u, entity.GetFlags());
    entity.SetPlay(true);
    entity.SetLooped(true);
    EXPECT_EQ(0x30u, entity.GetFlags());  // no clip data: neither sticks
    entity.SetEnabled(false);
    EXPECT_EQ(0x20u, entity.GetFlags());
    entity.SetVisible(false);
    entity.SetEnabled(true);
    EXPECT_EQ(0x10u, entity.GetFlags());

    entity.SetTransform(Vector(1, 2, 3), Quaternion(0, 0, kHalf, kHalf), Vector(1, 1, 1));
    Vector position(9, 9, 9);
    Quaternion rotation(9, 9, 9, 9);
    EXPECT_FALSE(entity.GetAttachPointTransform("hand", position, rotation));
    EXPECT_EQ(Vector(9, 9, 9), position);
    EXPECT_EQ(Quaternion(9, 9, 9, 9), rotation);
    EXPECT_TRUE(entity.GetAttachPointTransform("", position, rotation));
    EXPECT_EQ(Vector(1, 2, 3), position);
    EXPECT_EQ(Quaternion(0, 0, kHalf, kHalf), rotation);

    EXPECT_EQ(0u, entity.GetTemplateName().length());
    const struct {
        std::uint32_t id;
        const char* prefix;
    } prefixes[] = {{42, "X42"}, {0, "X0"}, {0xFFFFFFFFu, "X_1"}, {0x80000000u, "X_2147483648"}};
    for (const auto& p : prefixes) {
        entity.SetIdForTest(p.id);
        std::string prefix = "old";
        entity.GetScriptPrefix(prefix);
        EXPECT_EQ(p.prefix, prefix) << p.id;
    }

    ProbeFile file;
    ASSERT_TRUE(LoadBytes(file, Build(kAttachScene)));
    EXPECT_EQ(kesto::String("Actor"), EntityGet(file, "base")->GetTemplateName());
    EXPECT_EQ(kesto::String("Actor"), EntityGet(file, "base")->GetBaseTemplateName());
}

// A rider attached to a base and playing a clip; a second scene without the base.
const char* const kStateScene = R"({
  "templates": [{"id": 1, "name": "Actor"}],
  "folders": [{"children": [
    {"entity": {"template": 1, "id": 1, "name": "base", "position": [5, 0, 0]}},
    {"entity": {"template": 1, "id": 2, "name": "rider", "position": [1, 2, 3], "rotation": [0, 0, 0.6, 0.8],
      "scale": [2, 2, 2], "clip": {"id": 50, "start": 3, "end": 9}, "parent": {"id": 1, "flags": 3}}},
    {"entity": {"template": 1, "id": 3, "name": "still"}},
    {"clip": {"id": 50, "name": "walk", "frame_rate": 30, "frame_count": 45}}]}]
})";
const char* const kBareScene = R"({
  "templates": [{"id": 1, "name": "Actor"}],
  "folders": [{"children": [
    {"entity": {"template": 1, "id": 2, "name": "rider"}},
    {"entity": {"template": 1, "id": 3, "name": "stray", "clip": {"id": 51}}},
    {"clip": {"id": 50, "name": "walk", "frame_rate": 30, "frame_count": 45}},
    {"clip": {"id": 51, "name": "idle", "frame_rate": 30, "frame_count": 45}}]}]
})";

std::string EntitySave(const Entity& entity) {
    kesto::stream::MemoryStream stream;
    EXPECT_TRUE(entity.SaveState(stream));
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.Size());
}

bool Restore(Entity& entity, const std::string& bytes) {
    kesto::stream::MemLinkStream stream(static_cast<const void*>(bytes.data()),
                                        static_cast<std::uint32_t>(bytes.size()), "state");
    return entity.LoadState(stream);
}

std::unique_ptr<ProbeFile> LoadScene(const char* json) {
    auto file = std::make_unique<ProbeFile>();
    EXPECT_TRUE(LoadBytes(*file, Build(json)));
    EXPECT_TRUE(file->InitAllEntities());
    EXPECT_TRUE(file->PostInitAllEntities());
    return file;
}

TEST(EntityTest, SavedStateRoundTrips) {
    std::string saved;
    Vector worldPosition;
    Vector offset;
    {
        auto first = LoadScene(kStateScene);
        Entity* rider = EntityGet(*first, "rider");
        rider->SetPlay(true);
        rider->SetLooped(true);
        rider->SetVisible(false);
        rider->SetFrameRange(6, 12);
        rider->SetTime(250);
        rider->SetTransform(Vector(4, 4, 4), Quaternion(0, 0.6f, 0, 0.8f), Vector(3, 3, 3));
        saved = EntitySave(*rider);
        worldPosition = rider->GetWorldPosition();
        offset = rider->GetAttachedData()->offset;
        // An untouched entity writes its flags and an empty mask only.
        EXPECT_EQ(5u, EntitySave(*EntityGet(*first, "still")).size());
    }

    // Into the same scene loaded afresh: every saved field comes back.
    auto second = LoadScene(kStateScene);
    Entity* rider = EntityGet(*second, "rider");
    ASSERT_NE(saved, EntitySave(*rider));
    ASSERT_TRUE(Restore(*rider, saved));
    EXPECT_EQ(saved, EntitySave(*rider));
    EXPECT_EQ(0x1Fu, rider->GetFlags());  // initialised, playing, looped, enabled, not visible
    const Entity::ClipData* clip = rider->GetClipData();
    EXPECT_EQ(second->GetNameSpace()->clips.FindByName("walk"), clip->clip);
    EXPECT_EQ(6u, clip->startFrame);
    EXPECT_EQ(12u, clip->endFrame);
    EXPECT_EQ(200u, clip->start);
    EXPECT_EQ(400u, clip->end);
    EXPECT_EQ(250u, clip->time);
    EXPECT_EQ(Vector(4, 4, 4), rider->GetLocalPosition());
    EXPECT_EQ(Quaternion(0, 0.6f, 0, 0.8f), rider->GetLocalRotation());
    EXPECT_EQ(Vector(3, 3, 3), rider->GetLocalScale());
    EXPECT_EQ(EntityGet(*second, "base"), rider->GetAttachedData()->parent);
    EXPECT_EQ(3u, rider->GetAttachedData()->flags);
    EXPECT_EQ(offset, rider->GetAttachedData()->offset);
    EXPECT_EQ(worldPosition, rider->GetWorldPosition());

    // Every shorter state is refused and changes nothing.
    Entity* still = EntityGet(*second, "still");
    const std::string before = EntitySave(*still);
    for (std::size_t length = 0; length < saved.size(); ++length) {
        ASSERT_FALSE(Restore(*still, saved.substr(0, length))) << length;
        ASSERT_EQ(before, EntitySave(*still)) << length;
        ASSERT_EQ(nullptr, still->GetAttachedData()) << length;
    }
}

TEST(EntityTest, SavedStateWithMissingParentOrClip) {
    std::string saved;
    {
        auto first = LoadScene(kStateScene);
        Entity* rider = EntityGet(*first, "rider");
        rider->SetPlay(true);
        saved = EntitySave(*rider);
    }
    auto bare = LoadScene(kBareScene);

    // No base here: the attachment values are read and dropped, and the rest applies.
    Entity* rider = EntityGet(*bare, "rider");
    ASSERT_EQ(nullptr, rider->GetClipData());
    ASSERT_TRUE(Restore(*rider, saved));
    EXPECT_EQ(nullptr, rider->GetAttachedData());
    EXPECT_EQ(Vector(1, 2, 3), rider->GetLocalPosition());
    EXPECT_EQ(Vector(1, 2, 3), rider->GetWorldPosition());
    EXPECT_EQ(Vector(2, 2, 2), rider->GetLocalScale());
    ASSERT_NE(nullptr, rider->GetClipData());
    EXPECT_EQ(bare->GetNameSpace()->clips.FindById(50), rider->GetClipData()->clip);
    EXPECT_EQ(100u, rider->GetClipData()->time);
    // Playing took no effect: the clip data came after the flags.
    EXPECT_EQ(0u, rider->GetFlags() & Entity::FLAG_PLAYING);
    ASSERT_TRUE(Restore(*rider, saved));
    EXPECT_NE(0u, rider->GetFlags() & Entity::FLAG_PLAYING);

    // A clip name this namespace does not have removes the clip data.
    Entity* stray = EntityGet(*bare, "stray");
    ASSERT_NE(nullptr, stray->GetClipData());
    std::string renamed = saved;
    renamed.replace(renamed.find("walk"), 4, "jump");
    ASSERT_TRUE(Restore(*stray, renamed));
    EXPECT_EQ(nullptr, stray->GetClipData());
}

}  // namespace
}  // namespace tamsa
