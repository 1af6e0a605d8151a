#pragma once
// A placed object of a scene file: name, id, transform, optional clip and
// parent references (pending ids until initialisation resolves them) and a
// list of named params. The game derives its scene classes from it.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "datarecords/tamsa/Param.h"
#include "datarecords/tamsa/TSearchable.h"
#include "datarecords/tamsa/Track.h"
#include "master_libs/Kesto/core/CiString.h"
#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace stream {
class IStream;
}
}  // namespace kesto

namespace tamsa {

class Clip;
class Path;
class Template;
struct LoadContext;

class Entity {
public:
    enum Flags : std::uint32_t {
        FLAG_INITIALISED = 0x01,
        FLAG_POST_INITIALISED = 0x02,
        FLAG_PLAYING = 0x04,
        FLAG_LOOPED = 0x08,
        FLAG_ENABLED = 0x10,
        FLAG_VISIBLE = 0x20,
    };

    // Attachment flags.
    enum AttachFlags : std::uint32_t {
        ATTACH_OFFSET = 0x01,  // follow the parent's movement through an offset
        ATTACH_AXIS_X = 0x02,  // take the x axis of the parent's movement
        ATTACH_AXIS_Y = 0x04,
        ATTACH_AXIS_Z = 0x08,
        ATTACH_NO_ROTATE = 0x10,      // do not rotate the offset step
        ATTACH_COPY_ROTATION = 0x20,  // offset mode: the world rotation follows the local one
    };

    using ValueTrack = TTrack<TKeyFrame<std::vector<ValueComponent>>>;

    // A value track of the clip driving one param of the entity.
    struct ClipBinding {
        Param* param = nullptr;
        const ValueTrack* track = nullptr;
    };

    // Clip reference, play range and position; the clip id from the record is
    // pending until Init.
    struct ClipData {
        std::uint32_t clipId = 0;
        Clip* clip = nullptr;
        std::uint32_t startFrame = 0;
        std::uint32_t endFrame = 0;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        std::uint32_t time = 0;
        std::vector<ClipBinding> bindings;
    };

    // Attachment to a parent; the parent id from the record is pending until Init.
    struct AttachedData {
        std::uint32_t parentId = 0;
        Entity* parent = nullptr;
        std::uint32_t flags = 0;
        kesto::core::TVector3D<float> axisFactors;
        kesto::core::TVector3D<float> pendingMovement;
        kesto::core::TVector3D<float> offset;
    };

    using ParamList = TSearchable<Param>;

    explicit Entity(const Template* entityTemplate);
    // Detaches from the parent and detaches every child, which live on.
    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // Reads the entity record: transform, clip and parent references, params.
    bool Load(LoadContext& context);

    // Resolves the clip and the parent in the current namespace.
    virtual void Init();
    // Computes the world transform and puts the clip at the start of its range.
    virtual void PostInit();
    // Drops the params and the clip's bindings to them.
    virtual void ReleaseData();
    virtual void FinishInit();
    // Advances a playing clip by the application's frame time.
    virtual void Update();
    virtual void PostUpdate() {}
    // The run-time state (flags, clip and range, transform, attachment).
    // Saving is false when the stream takes fewer bytes than written.
    virtual bool SaveState(kesto::stream::IStream& stream) const;
    // False for a short or damaged state, which then changes nothing. The
    // clip and the parent are found by name in the current namespace.
    virtual bool LoadState(kesto::stream::IStream& stream);
    // The template's name (empty without a template).
    virtual kesto::String GetTemplateName() const;
    virtual kesto::String GetBaseTemplateName() const { return GetTemplateName(); }
    // The empty name is the entity's own world transform; other names are
    // points of derived entities (false here, outputs left alone).
    virtual bool GetAttachPointTransform(const kesto::String& name, kesto::core::TVector3D<float>& position,
                                         kesto::core::Quaternion& rotation) const;
    virtual void SetEnabled(bool enabled);
    virtual void SetVisible(bool visible);
    // Plays `clip` over the frame range already held; none removes the clip data.
    virtual void SetClip(Clip* clip);
    // The clip of that id in the current namespace (none removes the clip).
    virtual void SetClipById(std::uint32_t id);
    // Removes the clip (SetClip with none) when it is one of `clips`, here and
    // in every entity held by the params: those clips are about to be deleted.
    void DropClips(const std::unordered_set<const Clip*>& clips);
    // Play and loop can only be set on an entity with clip data.
    virtual void SetPlay(bool play);
    virtual void SetLooped(bool looped);
    // Attaches to `parent` (none detaches). Attaching to itself or to one of
    // its own descendants would make a loop and detaches instead.
    virtual void AttachTo(Entity* parent);
    // The entity of that id in the current namespace (none detaches).
    virtual void AttachToId(std::uint32_t id);
    // Clip time in milliseconds, clamped into the play range; a new time applies the clip.
    virtual void SetTime(std::uint32_t ms);
    virtual void SetTimeRange(std::uint32_t startMs, std::uint32_t endMs);
    virtual void SetFrame(std::uint32_t frame);
    virtual void SetFrameRange(std::uint32_t startFrame, std::uint32_t endFrame);
    // Moves the clip time on (to the start or staying at the end past the
    // range) and applies the clip there.
    virtual void Advance(std::uint32_t deltaMs);
    // Children are not owned; a child is listed once.
    virtual void AddChild(Entity* child);
    virtual void RemoveChild(Entity* child);
    // Called after every world transform update.
    virtual void TouchTransform(bool onlySelf) { (void)onlySelf; }
    // Called after a clip changed the value of the named param.
    virtual void TouchParam(const kesto::String& paramName) { (void)paramName; }

    // Stores the parts that changed (positions and scales beyond 0.0005, any
    // rotation change) and then updates the world transform.
    void SetTransform(const kesto::core::TVector3D<float>& position, const kesto::core::Quaternion& rotation,
                      const kesto::core::TVector3D<float>& scale);
    // World transform from the local one and the attachment; then the
    // children's, unless `onlySelf` (depth first, children in list order,
    // without recursion, so any depth of attachment is safe).
    void UpdateTransform(bool onlySelf);

    // Brackets an initialisation pass over many entities (passes may nest).
    // Within a pass the loop check of AttachTo remembers the top of each tree
    // it found, and PostInit updates each tree's transforms once, from its
    // top, so both are linear in the number of entities however long the
    // attachment chains are. Any detachment or deletion makes the pass
    // forget what it found.
    static void BeginPass();
    static void EndPass();
    // Binds the clip's value tracks named `prefix` + param name to the
    // params of number kinds.
    void BindClipTracks(kesto::ci_string& prefix, const Clip* clip);
    // Writes the clip's values at `time` into the bound params.
    void ApplyClipValues(std::uint32_t time);
    // "X<id>", every character other than a letter, digit or '_' made '_':
    // the prefix of the entity's script objects.
    void GetScriptPrefix(std::string& out) const;

    // An entity held by a param, reached through param and component names.
    Entity* FindByPath(const Path& path) const;

    // Param access by param name and component index. Each is false, leaving
    // `out` as it was, for a missing param or an index past its components;
    // a kind the getter cannot read is false as well (see each).
    // The first payload word of a number kind (4, 8, 256).
    bool GetParamInt(const kesto::String& name, std::int32_t& out, std::size_t index = 0) const;
    // The name of a name kind (4, 64 and 512: the second name).
    bool GetParamString(const kesto::String& name, kesto::String& out, std::size_t index = 0) const;
    // Kinds 8 and 4: the number; kind 2: the double truncated toward zero.
    // Any other kind sets -1 and is false.
    bool GetParamValue(const kesto::String& name, std::int32_t& out, std::size_t index = 0) const;
    bool GetParamUInt(const kesto::String& name, std::uint32_t& out, std::size_t index = 0) const;
    bool GetParamBool(const kesto::String& name, bool& out, std::size_t index = 0) const;
    bool HasParam(const kesto::String& name, std::size_t index = 0) const;
    const Param* FindParam(const kesto::String& name) const;

    const kesto::String& GetName() const { return m_name; }
    void SetName(const kesto::String& name) { m_name = name; }
    std::uint32_t GetId() const { return m_id; }
    std::uint32_t GetFlags() const { return m_flags; }
    const Template* GetTemplate() const { return m_template; }
    const ParamList* GetParams() const { return m_params.get(); }
    const ClipData* GetClipData() const { return m_clipData.get(); }
    const AttachedData* GetAttachedData() const { return m_attached.get(); }
    const std::vector<Entity*>* GetChildren() const { return m_children.get(); }
    const kesto::core::TVector3D<float>& GetLocalPosition() const { return m_localPosition; }
    const kesto::core::Quaternion& GetLocalRotation() const { return m_localRotation; }
    const kesto::core::TVector3D<float>& GetLocalScale() const { return m_localScale; }
    const kesto::core::TVector3D<float>& GetWorldPosition() const { return m_worldPosition; }
    const kesto::core::Quaternion& GetWorldRotation() const { return m_worldRotation; }

protected:
    // The entity at the top of `entity`'s attachment tree (itself when detached).
    static const Entity* FindTop(const Entity* entity);
    const ValueComponent* FindComponent(const kesto::String& name, std::size_t index) const;
    // The application's frame time of the current frame in milliseconds (0 without an application).
    static std::uint32_t GetFrameStep();

    kesto::String m_name;
    std::uint32_t m_id = 0;
    std::unique_ptr<std::vector<Entity*>> m_children;
    std::uint32_t m_flags = FLAG_ENABLED | FLAG_VISIBLE;
    std::unique_ptr<ClipData> m_clipData;
    std::unique_ptr<AttachedData> m_attached;
    kesto::core::TVector3D<float> m_worldPosition;
    kesto::core::TVector3D<float> m_localPosition;
    kesto::core::Quaternion m_worldRotation = kesto::core::Quaternion(0, 0, 0, 1);
    kesto::core::Quaternion m_localRotation = kesto::core::Quaternion(0, 0, 0, 1);
    kesto::core::TVector3D<float> m_localScale = kesto::core::TVector3D<float>(1, 1, 1);
    std::shared_ptr<ParamList> m_params;
    const Template* m_template = nullptr;

private:
    // The world transform of this entity alone, without the hook.
    void UpdateOwnTransform();

    // What the current pass found: an ancestor nearer the top (valid while
    // m_topPass is the pass's stamp), and whether the transform was updated.
    mutable const Entity* m_topHint = nullptr;
    mutable std::uint64_t m_topPass = 0;
    std::uint64_t m_transformPass = 0;
};

}  // namespace tamsa
