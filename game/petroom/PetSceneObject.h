#pragma once
// CPetSceneObject: the pet as the pet screen sees it. A scene object whose
// track 0 runs the pet's behaviour (PetSceneActions.h); it loads the pet's 3D
// actor from the care model's model description into a namespace of the
// screen particle manager's file, named like the file, moves it to the render
// layer "PetScene", keeps it at a screen position and scale, tells whether a
// screen point touches it, and turns care requests (feed, play, pet) into
// queued actions, refusals or a trip to a bakery. One per pet room
// (CPetRoomView makes, updates and deletes it); main thread only.
//
// A description whose actor is not in its file gives a room without a pet:
// the position, scale and sounds are only stored, the hit test misses, the
// screen rectangle is empty and every care request is refused.

#include <cstdint>
#include <string>

#include "game/minigames/scene/SceneObject.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/core/Vector.h"

namespace game {

class CPetData;
class CPetRoomView;
class IPetRoomScreen;
class PetActor;
struct Session;

// Whether the segment of middle `mid`, unit direction `dir` and half length
// `half` meets the box [min, max]: no separating axis among the box's three
// and their cross products with the direction; touching counts.
bool SegmentMeetsBox(const kesto::core::Vector3f& mid, const kesto::core::Vector3f& dir, float half,
                     const kesto::core::Vector3f& min, const kesto::core::Vector3f& max);

class CPetSceneObject : public SceneObject {
public:
    static constexpr const char* kLayerName = "PetScene";
    static constexpr int kTrack = 0;
    // The id of the idle action; every other pet action has id 0.
    static constexpr int kIdleActionId = 1;
    // An animation of an actor without an animation controller counts as
    // over this long after it started (it would never end otherwise).
    static constexpr int kAnimationTimeoutMs = 4000;
    // Without a bakery the shop opens on the bakery's template.
    static constexpr int kBakeryTemplate = 51226;
    static constexpr int kBakeryShopLocation = 38592;
    static constexpr int kBakeryScrollMs = 2000;

    // `room` is told about wishes (null: none shown). Loads nothing yet.
    CPetSceneObject(IPetRoomScreen& owner, Session& session, CPetRoomView* room);
    // Takes the toy away and unloads the model's namespace (the actor goes
    // with it); the queued actions are then dropped without their effects.
    ~CPetSceneObject() override;

    // Runs track 0 only: the sprite base is not used.
    void Update(int ms) override;
    // The pet is drawn only through its render layer.
    void Draw() override {}

    // Loads the care model's current model description (see the header).
    void LoadModel();
    // Pixels; the actor moves to (x / 20, -y / 20, 0).
    void SetScreenPosition(float x, float y);
    // The actor's scale becomes the level's model scale x s x its base scale.
    void SetScale(float s);
    void SetSoundsEnabled(bool on);

    PetActor* GetActor() const { return m_actor; }
    std::uint32_t GetLayer() const { return m_layer; }
    IPetRoomScreen& GetOwner() const { return m_owner; }
    Session& GetSession() const { return m_session; }
    CPetRoomView* GetRoom() const { return m_room; }
    CPetData& GetPetData() const;
    const kesto::String& GetSceneFile() const { return m_sceneFile; }
    const kesto::core::Vector3f& GetBaseScale() const { return m_baseScale; }
    bool IsWishVisible() const { return m_wishVisible; }
    void SetWishVisible(bool visible) { m_wishVisible = visible; }

    // The actor model's world box projected with the particle manager's
    // camera (left, top, right, bottom in pixels); empty without an actor.
    kesto::core::Rectf GetScreenRect() const;
    kesto::core::Vector2f GetScreenTopLeft() const;
    // Whether the view ray under the point meets the model's world box
    // (touching a face counts); false without an actor.
    bool HitTest(const kesto::core::Vector2f& point) const;

    // Track 0 holds exactly one action, an idle one.
    bool IsIdleAndAlone() const;
    // Care requests; each is ignored unless the pet is idle and alone.
    void Feed(int foodIndex);
    void Play(int toyIndex);
    void Pet();
    // The player lacks the food: a bakery on the town map, else its shop.
    void GoToBakery(int foodId);

    // Animation `index` of the actor's group, not looping; a random one of
    // the group (the shared random index) for PlayRandomAnimation.
    void PlayPetAnimation(const kesto::String& group, int index);
    void PlayRandomAnimation(const kesto::String& group);
    // The actor takes the toy (its group loops); false without an actor or
    // when the toy file has no such toy.
    bool GiveToy(const std::string& file, const std::string& toyName, const std::string& streamGroup);
    // The animation started last is over: its controller reached the end,
    // or, without a controller, kAnimationTimeoutMs have passed.
    bool IsAnimationOver() const;
    // What PlayPetAnimation played last (empty before).
    const kesto::String& GetPlayedGroup() const { return m_playedGroup; }
    int GetPlayedIndex() const { return m_playedIndex; }
    // Animations started so far.
    int GetPlayCount() const { return m_playCount; }

private:
    // Stops the current action of track 0 and queues `action` behind it.
    void Replace(ISceneObjectAction* action);
    void ApplyPosition();
    void ApplyScale();

    IPetRoomScreen& m_owner;
    Session& m_session;
    CPetRoomView* m_room;
    bool m_wishVisible = false;
    PetActor* m_actor = nullptr;  // the namespace's
    std::uint32_t m_layer = 0;
    kesto::String m_sceneFile;
    kesto::String m_entityName;
    kesto::String m_assetGroup;
    float m_screenX = 0.0f;
    float m_screenY = 0.0f;
    float m_scale = 1.0f;
    kesto::core::Vector3f m_baseScale{0.0f, 0.0f, 0.0f};
    kesto::String m_playedGroup;
    int m_playedIndex = 0;
    int m_playCount = 0;
    int m_sincePlayMs = 0;
};

}  // namespace game
