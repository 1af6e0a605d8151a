#pragma once
// A placed object of a scene file: name, id, transform, optional clip and
// parent references (pending ids until initialisation resolves them) and a
// list of named params. The game derives its scene classes from it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/tamsa/Param.h"
#include "datarecords/tamsa/TSearchable.h"
#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/core/Vector.h"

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

    // Clip reference and play range; the clip id from the record is pending until Init.
    struct ClipData {
        std::uint32_t clipId = 0;
        Clip* clip = nullptr;
        std::uint32_t startFrame = 0;
        std::uint32_t endFrame = 0;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        std::uint32_t time = 0;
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
    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // Reads the entity record: transform, clip and parent references, params.
    bool Load(LoadContext& context);

    virtual void Init();
    virtual void PostInit();
    virtual void ReleaseData();
    virtual void FinishInit();
    virtual void Update() {}
    virtual void PostUpdate() {}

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
    const kesto::core::TVector3D<float>& GetLocalPosition() const { return m_localPosition; }
    const kesto::core::Quaternion& GetLocalRotation() const { return m_localRotation; }
    const kesto::core::TVector3D<float>& GetLocalScale() const { return m_localScale; }
    const kesto::core::TVector3D<float>& GetWorldPosition() const { return m_worldPosition; }
    const kesto::core::Quaternion& GetWorldRotation() const { return m_worldRotation; }

protected:
    const ValueComponent* FindComponent(const kesto::String& name, std::size_t index) const;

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
};

}  // namespace tamsa
