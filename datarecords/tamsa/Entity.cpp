#include "datarecords/tamsa/Entity.h"

#include <cmath>

#include "datarecords/tamsa/LoadContext.h"
#include "datarecords/tamsa/Path.h"
#include "datarecords/tamsa/StreamReader.h"
#include "master_libs/Kesto/core/Memory.h"

namespace tamsa {

namespace {

// Kinds 8 and 4 hold a number in their first word, kind 2 a double; any
// other kind reads as -1 and is reported as the wrong kind.
bool ValueOf(const ValueComponent& component, std::int32_t& out) {
    switch (component.GetKind()) {
        case ValueComponent::KIND_INT:
        case ValueComponent::KIND_INT_NAME:
            out = component.GetInt(0);
            return true;
        case ValueComponent::KIND_DOUBLE: {
            const double value = std::trunc(component.GetDouble());
            if (std::isnan(value)) {
                out = 0;
            } else if (value >= 2147483647.0) {
                out = INT32_MAX;
            } else if (value <= -2147483648.0) {
                out = INT32_MIN;
            } else {
                out = static_cast<std::int32_t>(value);
            }
            return true;
        }
        default:
            out = -1;
            return false;
    }
}

}  // namespace

Entity::Entity(const Template* entityTemplate) : m_template(entityTemplate) {}

Entity::~Entity() = default;

bool Entity::Load(LoadContext& context) {
    kesto::core::MemTagScope tag("Tamsa_entity");
    StreamReader& in = context.in;
    kesto::String name;
    if (!in.ReadU32(m_id) || !in.ReadName(name)) return false;
    if (name.length() != 0) m_name = name;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
    if (!in.ReadFloats(position, 3) || !in.ReadFloats(rotation, 4) || !in.ReadFloats(scale, 3)) return false;
    m_localPosition.Set(position[0], position[1], position[2]);
    m_worldPosition = m_localPosition;
    m_localRotation = kesto::core::Quaternion(rotation[0], rotation[1], rotation[2], rotation[3]);
    m_worldRotation = m_localRotation;
    m_localScale.Set(scale[0], scale[1], scale[2]);

    std::uint32_t clipId = 0;
    if (!in.ReadU32(clipId)) return false;
    if (clipId != 0) {
        auto clipData = std::make_unique<ClipData>();
        clipData->clipId = clipId;
        if (!in.ReadU32(clipData->startFrame) || !in.ReadU32(clipData->endFrame)) return false;
        m_clipData = std::move(clipData);
    }
    std::uint32_t parentId = 0;
    if (!in.ReadU32(parentId)) return false;
    if (parentId != 0) {
        auto attached = std::make_unique<AttachedData>();
        attached->parentId = parentId;
        if (!in.ReadU32(attached->flags)) return false;
        m_attached = std::move(attached);
    }

    std::uint16_t count = 0;
    if (!in.ReadU16(count) || !in.CanHold(count, 1)) return false;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t childTag = 0;
        if (!in.ReadU8(childTag)) return false;
        if (childTag != 'p') continue;  // the tag byte alone
        if (!m_params) {
            m_params = std::make_shared<ParamList>(true);
            m_params->Reserve(count);
        }
        auto param = std::make_unique<Param>();
        if (!param->Load(context)) return false;
        m_params->Add(param.release());
    }
    return true;
}

void Entity::Init() {
    if (m_params) {
        for (Param* param : *m_params) {
            for (ValueComponent& component : param->GetComponents()) component.InitEntity();
        }
    }
    m_flags |= FLAG_INITIALISED;
}

void Entity::PostInit() {
    if (m_params) {
        for (Param* param : *m_params) {
            for (ValueComponent& component : param->GetComponents()) component.StartEntity();
        }
    }
    m_flags |= FLAG_POST_INITIALISED;
}

void Entity::ReleaseData() { m_params.reset(); }

void Entity::FinishInit() {
    if (!m_params) return;
    for (Param* param : *m_params) param->FinishInit();
    m_params->DropMaps();
}

const Param* Entity::FindParam(const kesto::String& name) const {
    return m_params ? m_params->FindByName(name) : nullptr;
}

Entity* Entity::FindByPath(const Path& path) const {
    if (path.GetPartCount() < 2) return nullptr;
    const Param* param = FindParam(kesto::String(path.GetPart(0)));
    if (param == nullptr) return nullptr;
    const kesto::String componentName(path.GetPart(1));
    Entity* candidate = nullptr;
    for (const ValueComponent& component : param->GetComponents()) {
        if (component.GetName() == componentName) {
            candidate = component.GetEntity();
            break;
        }
    }
    if (candidate == nullptr || path.GetPartCount() == 2) return candidate;
    return candidate->FindByPath(path.GetSubPath(2, 0));
}

const ValueComponent* Entity::FindComponent(const kesto::String& name, std::size_t index) const {
    const Param* param = FindParam(name);
    if (param == nullptr || index >= param->GetComponents().size()) return nullptr;
    return &param->GetComponents()[index];
}

bool Entity::GetParamInt(const kesto::String& name, std::int32_t& out, std::size_t index) const {
    const ValueComponent* component = FindComponent(name, index);
    if (component == nullptr) return false;
    switch (component->GetKind()) {
        case ValueComponent::KIND_INT:
        case ValueComponent::KIND_INT_NAME:
        case ValueComponent::KIND_INTS:
            out = component->GetInt(0);
            return true;
        default:
            return false;
    }
}

bool Entity::GetParamString(const kesto::String& name, kesto::String& out, std::size_t index) const {
    const ValueComponent* component = FindComponent(name, index);
    if (component == nullptr) return false;
    switch (component->GetKind()) {
        case ValueComponent::KIND_INT_NAME:
        case ValueComponent::KIND_NAMES:
        case ValueComponent::KIND_NAMES_B:
            out = component->GetString(1);
            return true;
        default:
            return false;
    }
}

bool Entity::GetParamValue(const kesto::String& name, std::int32_t& out, std::size_t index) const {
    const ValueComponent* component = FindComponent(name, index);
    return component != nullptr && ValueOf(*component, out);
}

bool Entity::GetParamUInt(const kesto::String& name, std::uint32_t& out, std::size_t index) const {
    const ValueComponent* component = FindComponent(name, index);
    if (component == nullptr) return false;
    std::int32_t value = 0;
    const bool ok = ValueOf(*component, value);
    out = static_cast<std::uint32_t>(value);
    return ok;
}

bool Entity::GetParamBool(const kesto::String& name, bool& out, std::size_t index) const {
    const ValueComponent* component = FindComponent(name, index);
    if (component == nullptr) return false;
    std::int32_t value = 0;
    const bool ok = ValueOf(*component, value);
    out = value != 0;
    return ok;
}

bool Entity::HasParam(const kesto::String& name, std::size_t index) const {
    return FindComponent(name, index) != nullptr;
}

}  // namespace tamsa
