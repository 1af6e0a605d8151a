/*
 * Loads scene entities, links them into trees, moves them by clips and saves their run-time state.
 * Load stores only the ids of clip and parent; Init turns them into pointers through the current
 * name space, so both must be registered by then. PostInit follows, works out world transforms and
 * applies the clip at its start. Playback runs from Update through Advance to SetTransform and
 * ApplyClipValues, whose hooks may change the entity on the way. AttachTo keeps parent pointers
 * and child lists in step, and file-wide pass counters spare repeated tree walks during
 * initialisation.
 */
#include "datarecords/tamsa/Entity.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "datarecords/tamsa/Clip.h"
#include "datarecords/tamsa/LoadContext.h"
#include "datarecords/tamsa/NameSpace.h"
#include "datarecords/tamsa/Path.h"
#include "datarecords/tamsa/StreamReader.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "datarecords/tamsa/Template.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/IStream.h"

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
            // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2.
            const double value = std::trunc(component.GetDouble());
            // Tested first because every comparison with a NaN is false, so it would fall through
            // to the cast, which is undefined for it.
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

using Vector = kesto::core::TVector3D<float>;
using kesto::core::Quaternion;

// Positions and scales closer than this count as unchanged; so do the floats of
// a float-vector param that a clip moves.
constexpr float kTolerance = 0.0005f;

bool Differs(const Vector& a, const Vector& b) {
    return std::fabs(a.x - b.x) > kTolerance || std::fabs(a.y - b.y) > kTolerance ||
           std::fabs(a.z - b.z) > kTolerance;
}

// d rotated by the inverse of q: conj(q) * d * q.
Vector RotateByInverse(const Quaternion& q, const Vector& d) {
    // The conjugate is the inverse only for a unit quaternion; any other length scales the result
    // by its square.
    const Quaternion r = q.Conjugate() * Quaternion(d.x, d.y, d.z, 0) * q;
    return Vector(r.x, r.y, r.z);
}

std::uint32_t Clamp(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
    if (value < low) value = low;
    // The upper bound is applied last, so it wins if low is above high.
    if (value > high) value = high;
    return value;
}

// The open initialisation pass: its stamp and how many brackets are open.
std::uint64_t g_passStamp = 0;
int g_passDepth = 0;

bool PassOpen() {
    return g_passDepth > 0;
}

// A detachment or deletion: the tops found so far may be wrong or gone.
void ForgetPass() {
    // One new stamp makes every stored top hint and transform mark stale at once, without visiting
    // the entities. Outside a pass nothing reads them, so nothing needs to be done.
    if (PassOpen()) ++g_passStamp;
}

Entity* ParentOf(const Entity* entity) {
    // Also null for an attachment that has been loaded but not resolved, where only parentId is
    // set.
    const Entity::AttachedData* attached = entity->GetAttachedData();
    return attached != nullptr ? attached->parent : nullptr;
}

NameSpace* CurrentNameSpace() {
    TamsaFile* file = TamsaFile::GetCurrent();
    // Callers treat a missing name space like an id or name that was not found, which drops the
    // clip or the attachment.
    return file != nullptr ? file->GetNameSpace() : nullptr;
}

// Pairs the param's components with the key's by index and copies what fits.
bool AssignKey(std::vector<ValueComponent>& components, const std::vector<ValueComponent>& key) {
    bool changed = false;
    const std::size_t count = std::min(components.size(), key.size());
    for (std::size_t i = 0; i < count; ++i) {
        // No early exit: every pair has to be assigned, even once a change is known.
        if (components[i].Assign(key[i])) changed = true;
    }
    return changed;
}

// Linear blend of two key components into a param component of a number
// kind; keys of another kind than the param's are left alone.
bool BlendInto(ValueComponent& component, const ValueComponent& a, const ValueComponent& b, float t) {
    switch (component.GetKind()) {
        case ValueComponent::KIND_FLOATS: {
            float* floats = component.GetFloats();
            const float* from = a.GetFloats();
            const float* to = b.GetFloats();
            if (floats == nullptr || from == nullptr || to == nullptr) return false;
            bool changed = false;
            for (int i = 0; i < 4; ++i) {
                // With from 2, to 6 and t 0.25 the value is 3.
                const float value = from[i] + t * (to[i] - from[i]);
                if (std::fabs(value - floats[i]) > kTolerance) changed = true;
                // Stored even when the step is within the tolerance, which decides only whether a
                // change is reported.
                floats[i] = value;
            }
            return changed;
        }
        case ValueComponent::KIND_DOUBLE: {
            if (a.GetKind() != ValueComponent::KIND_DOUBLE || b.GetKind() != ValueComponent::KIND_DOUBLE)
                return false;
            const double from = a.GetDouble();
            const double value = from + static_cast<double>(t) * (b.GetDouble() - from);
            // Exact comparison, unlike the floats above; written as a negation so that a NaN
            // counts as changed.
            const bool changed = !(value == component.GetDouble());
            component.SetDouble(value);
            return changed;
        }
        default:
            return false;
    }
}

// The run-time state as SaveState writes it.
enum StateMask : std::uint8_t {
    // The bits are part of the saved bytes and tell LoadState which blocks follow. The blocks have
    // no tags of their own, so writer and reader must agree on both the bit values and the block
    // order.
    STATE_CLIP = 0x01,
    STATE_CLIP_RANGE = 0x02,
    STATE_POSITION = 0x04,
    STATE_ROTATION = 0x08,
    STATE_SCALE = 0x10,
    STATE_ATTACHMENT = 0x20,
};

void PutVector(kesto::stream::ByteWriter& out, const Vector& v) {
    const float values[3] = {v.x, v.y, v.z};
    out.F32s(values, 3);
}

void PutQuaternion(kesto::stream::ByteWriter& out, const Quaternion& q) {
    const float values[4] = {q.x, q.y, q.z, q.w};
    out.F32s(values, 4);
}

// u16 length, then the bytes (a longer name is cut at 65535 bytes).
void PutString(kesto::stream::ByteWriter& out, const kesto::String& text) {
    out.Text16(std::string_view(text.c_str(), std::min<unsigned>(text.length(), 0xFFFF)));
}

bool ReadVector(StreamReader& in, Vector& out) {
    float values[3] = {0, 0, 0};
    // A failed read leaves out as it was.
    if (!in.F32s(values, 3)) return false;
    out.Set(values[0], values[1], values[2]);
    return true;
}

bool ReadQuaternion(StreamReader& in, Quaternion& out) {
    float values[4] = {0, 0, 0, 1};
    if (!in.F32s(values, 4)) return false;
    out = Quaternion(values[0], values[1], values[2], values[3]);
    return true;
}

bool ReadString(StreamReader& in, kesto::String& out) {
    std::string text;
    if (!in.Text16(text)) return false;
    out = text.empty() ? kesto::String() : kesto::String(text);
    return true;
}

}  // namespace

Entity::Entity(const Template* entityTemplate) : m_template(entityTemplate) {}

Entity::~Entity() {
    // Must come first: other entities may hold this one as their top hint, and the new stamp stops
    // them from following it.
    ForgetPass();
    // The parent lists plain pointers, so the entity has to leave the list before it goes away.
    if (m_attached && m_attached->parent != nullptr) m_attached->parent->RemoveChild(this);
    while (m_children && !m_children->empty()) {
        Entity* child = m_children->front();
        // Children are not owned. Each is detached and lives on as the top of its own tree; its
        // AttachTo calls RemoveChild here, which normally takes it off the list already.
        if (child->m_attached && child->m_attached->parent == this) child->AttachTo(nullptr);
        // A child listed without being attached here is only unlisted, so
        // the loop ends whatever the child's AttachTo does.
        if (!m_children->empty() && m_children->front() == child) m_children->erase(m_children->begin());
    }
    m_attached.reset();
    m_params.reset();
    m_clipData.reset();
    m_children.reset();
}

bool Entity::Load(LoadContext& context) {
    kesto::core::MemTagScope tag("Tamsa_entity");
    StreamReader& in = context.in;
    kesto::String name;
    if (!in.U32(m_id) || !in.ReadName(name)) return false;
    // An unnamed record keeps the name the entity already has.
    if (name.length() != 0) m_name = name;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
    if (!in.F32s(position, 3) || !in.F32s(rotation, 4) || !in.F32s(scale, 3)) return false;
    m_localPosition.Set(position[0], position[1], position[2]);
    // World values start as a copy of the local ones and hold until the first UpdateTransform.
    m_worldPosition = m_localPosition;
    m_localRotation = kesto::core::Quaternion(rotation[0], rotation[1], rotation[2], rotation[3]);
    m_worldRotation = m_localRotation;
    m_localScale.Set(scale[0], scale[1], scale[2]);

    std::uint32_t clipId = 0;
    if (!in.U32(clipId)) return false;
    // An id of 0 means no clip, and then the record has no frame range either; reading one would
    // shift everything after it. The parent id below works the same way with its flags.
    if (clipId != 0) {
        auto clipData = std::make_unique<ClipData>();
        clipData->clipId = clipId;
        if (!in.U32(clipData->startFrame) || !in.U32(clipData->endFrame)) return false;
        m_clipData = std::move(clipData);
    }
    std::uint32_t parentId = 0;
    if (!in.U32(parentId)) return false;
    if (parentId != 0) {
        auto attached = std::make_unique<AttachedData>();
        attached->parentId = parentId;
        if (!in.U32(attached->flags)) return false;
        m_attached = std::move(attached);
    }

    std::uint16_t count = 0;
    // Each child takes at least its tag byte, hence the size of 1.
    if (!in.U16(count) || !in.CanHold(count, 1)) return false;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t childTag = 0;
        if (!in.U8(childTag)) return false;
        if (childTag != 'p') continue;  // the tag byte alone
        if (!m_params) {
            m_params = std::make_shared<ParamList>(true);
            // Count covers children of every tag, so this is an upper bound for the params.
            m_params->Reserve(count);
        }
        // The unique_ptr owns the param until it has loaded, so a failed read frees it; the list
        // takes it over only when complete.
        auto param = std::make_unique<Param>();
        if (!param->Load(context)) return false;
        m_params->Add(param.release());
    }
    return true;
}

void Entity::Init() {
    if (m_params) {
        // Entities held by params are initialised before this entity looks up its own clip and
        // parent.
        for (Param* param : *m_params) {
            for (ValueComponent& component : param->GetComponents()) component.InitEntity();
        }
    }
    if (m_clipData && m_clipData->clip == nullptr && m_clipData->clipId != 0) {
        const std::uint32_t id = m_clipData->clipId;
        // SetClipById returns early when the id equals the stored one, so the id is cleared first.
        // With clipId 7 left in place, asking for 7 would do nothing and the clip would stay null.
        m_clipData->clipId = 0;
        SetClipById(id);
    }
    if (m_attached && m_attached->parent == nullptr && m_attached->parentId != 0) {
        const std::uint32_t id = m_attached->parentId;
        // Cleared for the same reason as the clip id: AttachToId skips an id that is already
        // stored. The attachment itself, with its loaded flags, is kept for AttachTo to read.
        m_attached->parentId = 0;
        AttachToId(id);
    }
    m_flags |= FLAG_INITIALISED;
}

void Entity::PostInit() {
    if (m_params) {
        for (Param* param : *m_params) {
            for (ValueComponent& component : param->GetComponents()) component.StartEntity();
        }
    }
    // Without an open pass there is no record of what was updated, so only this entity and those
    // below it are done.
    if (!PassOpen()) {
        UpdateTransform(false);
    } else if (m_transformPass != g_passStamp) {
        // The whole tree at once, from its top: updating every entity's
        // subtree would visit a chain's entities over and over.
        const_cast<Entity*>(FindTop(this))->UpdateTransform(false);
    }
    if (m_clipData && m_clipData->clip != nullptr) {
        // Any time the range cannot hold, so the clip is applied at its start.
        m_clipData->time = 99999999;
        // SetTime raises 0 to the start of the range and does nothing if the time is unchanged,
        // which is why the stored time was made different first.
        SetTime(0);
    }
    m_flags |= FLAG_POST_INITIALISED;
}

void Entity::ReleaseData() {
    // The bindings point at the params.
    if (m_clipData) {
        // Without bindings a clip that still plays moves only the transform; ApplyClipValues finds
        // nothing to do.
        m_clipData->bindings.clear();
        m_clipData->bindings.shrink_to_fit();
    }
    m_params.reset();
}

std::uint32_t Entity::GetFrameStep() {
    const kesto::Application* application = kesto::System::GetApplication();
    return application != nullptr ? application->GetFrameTime().millis : 0;
}

void Entity::Update() {
    if ((m_flags & FLAG_PLAYING) != 0 && m_clipData && m_clipData->clip != nullptr) Advance(GetFrameStep());
}

kesto::String Entity::GetTemplateName() const {
    return m_template != nullptr ? m_template->GetName() : kesto::String();
}

bool Entity::GetAttachPointTransform(const kesto::String& name, Vector& position,
                                     Quaternion& rotation) const {
    // Only the entity itself, asked for by an empty name, can be answered here; for other names
    // the outputs stay untouched.
    if (name.length() != 0) return false;
    position = m_worldPosition;
    rotation = m_worldRotation;
    return true;
}

void Entity::SetEnabled(bool enabled) {
    if (enabled) {
        m_flags |= FLAG_ENABLED;
    } else {
        m_flags &= ~static_cast<std::uint32_t>(FLAG_ENABLED);
    }
}

void Entity::SetVisible(bool visible) {
    if (visible) {
        m_flags |= FLAG_VISIBLE;
    } else {
        m_flags &= ~static_cast<std::uint32_t>(FLAG_VISIBLE);
    }
}

void Entity::SetPlay(bool play) {
    // Playing needs clip data, so a request without it clears the flag. The flag can outlive a
    // clip that is dropped later, and Update therefore checks the clip again.
    if (play && m_clipData) {
        m_flags |= FLAG_PLAYING;
    } else {
        m_flags &= ~static_cast<std::uint32_t>(FLAG_PLAYING);
    }
}

void Entity::SetLooped(bool looped) {
    if (looped && m_clipData) {
        m_flags |= FLAG_LOOPED;
    } else {
        m_flags &= ~static_cast<std::uint32_t>(FLAG_LOOPED);
    }
}

// --- transform and attachment -------------------------------------------------

void Entity::SetTransform(const Vector& position, const Quaternion& rotation, const Vector& scale) {
    bool changed = false;
    // The comparison is with the stored position, which a skipped change leaves in place, so small
    // moves add up: from 0, a position of 0.0004 is ignored and the following 0.0008 is taken.
    if (Differs(position, m_localPosition)) {
        m_localPosition = position;
        changed = true;
    }
    if (!(rotation == m_localRotation)) {
        m_localRotation = rotation;
        changed = true;
    }
    if (Differs(scale, m_localScale)) {
        m_localScale = scale;
        changed = true;
    }
    // One walk for all three parts, and none when nothing moved, so a standing clip costs no tree
    // update and runs no TouchTransform hooks.
    if (changed) UpdateTransform(false);
}

void Entity::UpdateTransform(bool onlySelf) {
    UpdateOwnTransform();
    // The hook runs after the own transform is ready and before any child is handled.
    TouchTransform(onlySelf);
    if (onlySelf || !m_children || m_children->empty()) return;
    // Depth first with a stack of its own: a chain of any length is safe.
    // Each entity's children are taken after its own hook ran, as a hook may
    // change the list; they are pushed in reverse to come off in list order.
    std::vector<Entity*> pending(m_children->rbegin(), m_children->rend());
    while (!pending.empty()) {
        // With children A and B, and C below A, the stack starts as B, A. A comes off and C is
        // pushed, so the order is A, C, B.
        Entity* entity = pending.back();
        pending.pop_back();
        entity->UpdateOwnTransform();
        entity->TouchTransform(false);
        if (entity->m_children)
            pending.insert(pending.end(), entity->m_children->rbegin(), entity->m_children->rend());
    }
}

void Entity::UpdateOwnTransform() {
    // Marks the entity as done in this pass, so that PostInit of the others in the tree does not
    // start the walk again.
    if (PassOpen()) m_transformPass = g_passStamp;
    // Being attached is not enough: without ATTACH_OFFSET the world transform is simply the local
    // one and the parent has no influence here.
    if (!m_attached || (m_attached->flags & ATTACH_OFFSET) == 0) {
        m_worldPosition = m_localPosition;
        m_worldRotation = m_localRotation;
    } else {
        AttachedData& attached = *m_attached;
        const Vector movement = attached.pendingMovement;
        // Taken and cleared together, so that a movement is applied once; left in place it would
        // be subtracted again on each update.
        attached.pendingMovement = Vector();
        Vector step(-movement.x * attached.axisFactors.x, -movement.y * attached.axisFactors.y,
                    -movement.z * attached.axisFactors.z);
        // The step is turned by the inverse of the local rotation before it joins the offset,
        // unless the flag asks for unrotated axes.
        if ((attached.flags & ATTACH_NO_ROTATE) == 0) step = RotateByInverse(m_localRotation, step);
        attached.offset = attached.offset + step;
        m_worldPosition = m_localPosition + attached.offset;
        // Without the flag the world rotation keeps its earlier value, so it cannot be worked out
        // again from the local one.
        if ((attached.flags & ATTACH_COPY_ROTATION) != 0) m_worldRotation = m_localRotation;
    }
}

void Entity::BeginPass() {
    // Only the outermost bracket starts a new stamp; nested ones share the marks and hints already
    // collected.
    if (g_passDepth++ == 0) ++g_passStamp;
}

void Entity::EndPass() {
    // A surplus EndPass is ignored rather than driving the depth below 0, which would keep the
    // next BeginPass from opening a pass.
    if (g_passDepth > 0) --g_passDepth;
}

const Entity* Entity::FindTop(const Entity* entity) {
    const Entity* top = entity;
    // Outside a pass no hint may be used, as detaching does not invalidate them then; the parents
    // are followed one by one.
    if (!PassOpen()) {
        while (const Entity* parent = ParentOf(top)) top = parent;
        return top;
    }
    // A hint is an ancestor found earlier in the pass; following hints and
    // then pointing every entity passed at the top keeps a pass linear.
    for (;;) {
        // The walk ends at an entity with neither a current hint nor a parent, or with a hint to
        // itself.
        const Entity* next = top->m_topPass == g_passStamp ? top->m_topHint : ParentOf(top);
        if (next == nullptr || next == top) break;
        top = next;
    }
    for (const Entity* node = entity; node != top;) {
        // Read before the hint is overwritten, otherwise the rest of the path would be lost. For D
        // below C below B below A, a first call from D follows three links and points D, C and B
        // at A; the next call from D follows one.
        const Entity* next = node->m_topPass == g_passStamp ? node->m_topHint : ParentOf(node);
        node->m_topHint = top;
        node->m_topPass = g_passStamp;
        node = next;
    }
    return top;
}

void Entity::AttachTo(Entity* parent) {
    if (m_attached && m_attached->parent != nullptr) {
        m_attached->parent->RemoveChild(this);
        m_attached->parent = nullptr;
        // Hints found through the old link would now name the wrong top.
        ForgetPass();
    }
    // Detached, this entity tops its own tree; a parent in that tree (this
    // entity or one below it) would make a loop.
    const Entity* top = parent != nullptr ? FindTop(parent) : nullptr;
    // The old parent has already been left at this point, so a refused parent leaves the entity
    // detached, not where it was.
    if (top == this) parent = nullptr;
    if (parent == nullptr) {
        // The flags go with the data. A caller that needs certain flags has to store them in
        // m_attached before it attaches to a parent, as LoadState does.
        m_attached.reset();
        return;
    }
    // A move from one parent to another keeps the existing data and with it the flags.
    if (!m_attached) m_attached = std::make_unique<AttachedData>();
    AttachedData& attached = *m_attached;
    attached.parent = parent;
    attached.parentId = parent->GetId();
    // The factors are worked out only here, so flags changed after attaching do not alter them.
    attached.axisFactors.Set((attached.flags & ATTACH_AXIS_X) != 0 ? 1.0f : 0.0f,
                             (attached.flags & ATTACH_AXIS_Y) != 0 ? 1.0f : 0.0f,
                             (attached.flags & ATTACH_AXIS_Z) != 0 ? 1.0f : 0.0f);
    // Movement and offset both start at the parent's position, and the next UpdateOwnTransform
    // subtracts the movement on the flagged axes. With the parent at x = 10, local x = 3,
    // ATTACH_OFFSET and no rotation, world x becomes 3 with ATTACH_AXIS_X and 13 without it. The
    // world transform is not updated here.
    attached.pendingMovement = parent->m_worldPosition;
    attached.offset = parent->m_worldPosition;
    parent->AddChild(this);
    if (PassOpen()) {
        // Hints that end at this entity lead on from here to the new top, so attaching needs no
        // new stamp, unlike detaching.
        m_topHint = top;
        m_topPass = g_passStamp;
    }
}

void Entity::AttachToId(std::uint32_t id) {
    // Does nothing when the id is already stored, even if no parent pointer has been set for it.
    if (m_attached && m_attached->parentId == id) return;
    NameSpace* space = CurrentNameSpace();
    // An id that is not found detaches the entity.
    AttachTo(space != nullptr ? space->entities.FindById(id) : nullptr);
}

void Entity::AddChild(Entity* child) {
    if (child == nullptr) return;
    // Removed first so that a child is listed once; adding it again moves it to the end.
    RemoveChild(child);
    if (!m_children) m_children = std::make_unique<std::vector<Entity*>>();
    m_children->push_back(child);
}

void Entity::RemoveChild(Entity* child) {
    if (child == nullptr || !m_children) return;
    auto found = std::find(m_children->begin(), m_children->end(), child);
    // Changes only the list. The child's own parent pointer is left to AttachTo.
    if (found != m_children->end()) m_children->erase(found);
}

// --- clip playback --------------------------------------------------------------

void Entity::SetClip(Clip* clip) {
    if (clip == nullptr) {
        // Drops the frame range, the time and the bindings together with the clip.
        m_clipData.reset();
        return;
    }
    if (!m_clipData) m_clipData = std::make_unique<ClipData>();
    ClipData& data = *m_clipData;
    data.clip = clip;
    data.clipId = clip->GetId();
    // The frame range is kept from before, from Load or LoadState for instance, and converted at
    // the new clip's rate. The stored time is not clamped here; SetTime does that.
    data.start = clip->FrameToTime(data.startFrame);
    data.end = clip->FrameToTime(data.endFrame);
    kesto::ci_string path;
    path.reserve(128);
    // Bindings to the former clip are replaced here. The prefix starts empty, so a param is
    // matched by its name alone.
    BindClipTracks(path, clip);
}

void Entity::SetClipById(std::uint32_t id) {
    if (m_clipData && m_clipData->clipId == id) return;
    NameSpace* space = CurrentNameSpace();
    // An id that is not found drops the clip data.
    SetClip(space != nullptr ? space->clips.FindById(id) : nullptr);
}

void Entity::DropClips(const std::unordered_set<const Clip*>& clips) {
    // Clips are matched by address and not read. Dropping the clip data also removes the bindings,
    // which point into the clip's tracks.
    if (m_clipData && m_clipData->clip != nullptr && clips.count(m_clipData->clip) != 0) SetClip(nullptr);
    if (!m_params) return;
    // Held entities nest only as deep as a loaded file allows.
    for (Param* param : *m_params) {
        for (const ValueComponent& component : param->GetComponents()) {
            if (Entity* held = component.GetEntity()) held->DropClips(clips);
        }
    }
}

void Entity::BindClipTracks(kesto::ci_string& prefix, const Clip* clip) {
    if (!m_clipData) return;
    // Cleared before any early return, so no binding to a former clip's track survives.
    m_clipData->bindings.clear();
    if (clip == nullptr || clip->GetValueTracks().empty() || !m_params) return;
    const std::size_t base = prefix.size();
    for (Param* param : *m_params) {
        prefix.append(param->GetName().c_str(), param->GetName().length());
        const std::vector<ValueComponent>& components = param->GetComponents();
        // The first component decides for the whole param; one without components gets 0 and is
        // not bound.
        const std::uint32_t kind = components.empty() ? 0 : components[0].GetKind();
        // Only number kinds are driven; params holding entities bind nothing here.
        if ((kind == ValueComponent::KIND_DOUBLE || kind == ValueComponent::KIND_FLOATS) && !prefix.empty()) {
            // Both pointers in a binding are borrowed: the param must stay until ReleaseData or a
            // rebinding, the track as long as the clip is set.
            if (const ValueTrack* track = clip->FindValueTrack(prefix))
                m_clipData->bindings.push_back({param, track});
        }
        // Back to the caller's prefix, so that the next name is not added to this one.
        prefix.resize(base);
    }
}

void Entity::SetTime(std::uint32_t ms) {
    if (!m_clipData) return;
    ClipData& data = *m_clipData;
    const std::uint32_t time = data.clip != nullptr ? Clamp(ms, data.start, data.end) : 0;
    // An unchanged time applies nothing, so setting the same time twice runs no hooks.
    if (time == data.time) return;
    data.time = time;
    // A step of 0 samples the clip at the time just stored.
    if (data.clip != nullptr) Advance(0);
}

void Entity::SetFrame(std::uint32_t frame) {
    if (m_clipData && m_clipData->clip != nullptr) SetTime(m_clipData->clip->FrameToTime(frame));
}

void Entity::SetTimeRange(std::uint32_t startMs, std::uint32_t endMs) {
    if (!m_clipData || m_clipData->clip == nullptr) return;
    ClipData& data = *m_clipData;
    data.start = startMs;
    // A reversed range becomes 1 ms long: 500 to 200 is stored as 500 to 501.
    data.end = endMs < startMs ? startMs + 1 : endMs;
    // Only the stored time is moved into the range; the pose and params follow when the clip is
    // next applied.
    data.time = Clamp(data.time, data.start, data.end);
    data.startFrame = data.clip->TimeToFrame(data.start);
    data.endFrame = data.clip->TimeToFrame(data.end);
}

void Entity::SetFrameRange(std::uint32_t startFrame, std::uint32_t endFrame) {
    if (!m_clipData || m_clipData->clip == nullptr) return;
    ClipData& data = *m_clipData;
    // A reversed range becomes one frame long: 10 to 4 turns into 10 to 11, which at 25 frames per
    // second is 400 to 440 ms.
    if (endFrame < startFrame) endFrame = startFrame + 1;
    data.startFrame = startFrame;
    data.endFrame = endFrame;
    data.start = data.clip->FrameToTime(startFrame);
    data.end = data.clip->FrameToTime(endFrame);
    data.time = Clamp(data.time, data.start, data.end);
}

void Entity::Advance(std::uint32_t deltaMs) {
    if (!m_clipData || m_clipData->clip == nullptr) return;
    ClipData& data = *m_clipData;
    const Clip& clip = *data.clip;
    // Summed in 64 bits, so a late time plus a long step cannot wrap round to an early one.
    std::uint64_t time = std::uint64_t{data.time} + deltaMs;
    // The end itself is still shown. A looped clip restarts exactly at its start and drops the
    // overshoot: in a range of 0 to 1000, time 990 plus 33 gives 0, not 23. Otherwise the time
    // rests at the end, with the playing flag still set.
    if (time > data.end) time = (m_flags & FLAG_LOOPED) != 0 ? data.start : data.end;
    data.time = static_cast<std::uint32_t>(time);
    // Copied because the hooks run by SetTransform may replace the clip data that the reference
    // points at, while ApplyClipValues still needs the time.
    const std::uint32_t now = data.time;

    // What the clip does not animate stays as it is. (Starting from the world
    // transform would, in offset mode, fold the offset into the local
    // position on every frame.)
    Vector position = m_localPosition;
    Quaternion rotation = m_localRotation;
    clip.SamplePosition(now, position);
    clip.SampleRotation(now, rotation);
    // Clips are not sampled for scale, so the present one is passed on and counts as unchanged.
    SetTransform(position, rotation, m_localScale);
    ApplyClipValues(now);
}

void Entity::ApplyClipValues(std::uint32_t time) {
    // By index and re-checked: a TouchParam hook may change the clip or the params.
    for (std::size_t i = 0; m_clipData && i < m_clipData->bindings.size(); ++i) {
        // Copied, since a hook may rebuild the list; the entry is used until TouchParam is called.
        const ClipBinding binding = m_clipData->bindings[i];
        const ValueTrack& track = *binding.track;
        std::vector<ValueComponent>& components = binding.param->GetComponents();
        int hint = 0;
        const int index = track.FindStartKeyFrameIdx(time, hint);
        bool changed = false;
        if (index < 0) {
            // Before the first key the first key's value holds; a track without keys changes
            // nothing.
            if (!track.keys.empty()) changed = AssignKey(components, track.keys[0].value);
        } else {
            const std::size_t at = static_cast<std::size_t>(index);
            const auto& k0 = track.keys[at];
            // Past this test the time lies after k0 and there is a next key, so at + 1 is a valid
            // index and the difference below is positive.
            if (k0.time >= time || at + 1 == track.keys.size()) {
                changed = AssignKey(components, k0.value);
            } else if (k0.kind == ValueTrack::Key::LINEAR) {
                const auto& k1 = track.keys[at + 1];
                // Between keys at 100 and 300 ms, time 150 gives t = 0.25.
                const float t = static_cast<float>(time - k0.time) / static_cast<float>(k1.time - k0.time);
                // Components missing from either key or from the param are left out, so the three
                // lists may differ in length.
                const std::size_t count = std::min({components.size(), k0.value.size(), k1.value.size()});
                for (std::size_t c = 0; c < count; ++c) {
                    if (BlendInto(components[c], k0.value[c], k1.value[c], t)) changed = true;
                }
            } else if (k0.kind == ValueTrack::Key::HOLD) {
                changed = AssignKey(components, k0.value);
            }
        }
        if (changed) {
            const kesto::String name = binding.param->GetName();
            // Called once per param, after all its components are written, so the hook sees no
            // half-updated value. The name was copied because the hook may remove the param.
            TouchParam(name);
        }
    }
}

// --- run-time state ------------------------------------------------------------

bool Entity::SaveState(kesto::stream::IStream& stream) const {
    std::uint8_t mask = 0;
    if (m_clipData && m_clipData->clipId != 0) {
        mask |= STATE_CLIP;
        // The bit covers the frame numbers only; the range in milliseconds is written for every
        // clip.
        if (m_clipData->startFrame != 0 || m_clipData->start != 0) mask |= STATE_CLIP_RANGE;
    }
    if (Differs(m_localPosition, Vector())) mask |= STATE_POSITION;
    if (m_localRotation.x != 0 || m_localRotation.y != 0 || m_localRotation.z != 0 ||
        m_localRotation.w != 1) {
        mask |= STATE_ROTATION;
    }
    if (Differs(m_localScale, Vector(1, 1, 1))) mask |= STATE_SCALE;
    if (m_attached && m_attached->parentId != 0) mask |= STATE_ATTACHMENT;

    // Gathered in memory and written by one call, so a single count shows whether the whole state
    // went out.
    std::string bytes;
    kesto::stream::ByteWriter out(bytes);
    out.U32(m_flags);
    out.U8(mask);
    if ((mask & STATE_CLIP) != 0) {
        // Clip and parent are saved by name, and LoadState looks them up by name. One known only
        // by its id is saved with an empty name.
        PutString(out, m_clipData->clip != nullptr ? m_clipData->clip->GetName() : kesto::String());
        if ((mask & STATE_CLIP_RANGE) != 0) {
            out.U32(m_clipData->startFrame);
            out.U32(m_clipData->endFrame);
        }
        out.U32(m_clipData->start);
        out.U32(m_clipData->end);
        out.U32(m_clipData->time);
    }
    if ((mask & STATE_POSITION) != 0) PutVector(out, m_localPosition);
    if ((mask & STATE_ROTATION) != 0) PutQuaternion(out, m_localRotation);
    if ((mask & STATE_SCALE) != 0) PutVector(out, m_localScale);
    if ((mask & STATE_ATTACHMENT) != 0) {
        PutString(out, m_attached->parent != nullptr ? m_attached->parent->GetName() : kesto::String());
        out.U32(m_attached->flags);
        PutVector(out, m_attached->pendingMovement);
        PutVector(out, m_attached->offset);
        // The world transform is saved too, as in offset mode the world rotation may be an older
        // value that the local data cannot give back.
        PutVector(out, m_worldPosition);
        PutQuaternion(out, m_worldRotation);
    }
    return stream.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())) == bytes.size();
}

bool Entity::LoadState(kesto::stream::IStream& stream) {
    // Everything is read before anything changes, so a short state changes nothing.
    StreamReader in(stream);
    std::uint32_t flags = 0;
    std::uint8_t mask = 0;
    // Read in exactly the order SaveState writes.
    if (!in.U32(flags) || !in.U8(mask)) return false;
    kesto::String clipName;
    std::uint32_t startFrame = 0;
    std::uint32_t endFrame = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t time = 0;
    if ((mask & STATE_CLIP) != 0) {
        if (!ReadString(in, clipName)) return false;
        if ((mask & STATE_CLIP_RANGE) != 0 && (!in.U32(startFrame) || !in.U32(endFrame))) return false;
        if (!in.U32(start) || !in.U32(end) || !in.U32(time)) return false;
    }
    // A part without its bit in the mask keeps the entity's present value.
    Vector position = m_localPosition;
    Quaternion rotation = m_localRotation;
    Vector scale = m_localScale;
    if ((mask & STATE_POSITION) != 0 && !ReadVector(in, position)) return false;
    if ((mask & STATE_ROTATION) != 0 && !ReadQuaternion(in, rotation)) return false;
    if ((mask & STATE_SCALE) != 0 && !ReadVector(in, scale)) return false;
    kesto::String parentName;
    std::uint32_t attachFlags = 0;
    Vector pendingMovement;
    Vector offset;
    Vector worldPosition;
    Quaternion worldRotation(0, 0, 0, 1);
    if ((mask & STATE_ATTACHMENT) != 0) {
        if (!ReadString(in, parentName) || !in.U32(attachFlags) || !ReadVector(in, pendingMovement) ||
            !ReadVector(in, offset) || !ReadVector(in, worldPosition) || !ReadQuaternion(in, worldRotation)) {
            return false;
        }
    }

    // Of the saved flags only the four below are taken over, each through its setter; a restored
    // entity always counts as initialised.
    m_flags |= FLAG_INITIALISED | FLAG_POST_INITIALISED;
    SetPlay((flags & FLAG_PLAYING) != 0);
    SetLooped((flags & FLAG_LOOPED) != 0);
    SetEnabled((flags & FLAG_ENABLED) != 0);
    SetVisible((flags & FLAG_VISIBLE) != 0);

    NameSpace* space = CurrentNameSpace();
    if ((mask & STATE_CLIP) != 0) {
        if (!m_clipData) m_clipData = std::make_unique<ClipData>();
        if ((mask & STATE_CLIP_RANGE) != 0) {
            // Set before SetClip, which converts the frames to milliseconds.
            m_clipData->startFrame = startFrame;
            m_clipData->endFrame = endFrame;
        }
        SetClip(space != nullptr ? space->clips.FindByName(clipName) : nullptr);
        // SetClip has dropped the data if the name was not found.
        if (m_clipData) {
            // The saved milliseconds replace the ones SetClip derived from the frames, which are
            // coarser, and must be in place before SetTime clamps to them.
            m_clipData->start = start;
            m_clipData->end = end;
        }
        SetTime(time);
    }
    // Comes after SetTime, which may sample the clip, so that the saved transform wins.
    SetTransform(position, rotation, scale);
    if ((mask & STATE_ATTACHMENT) != 0) {
        if (!m_attached) m_attached = std::make_unique<AttachedData>();
        // Stored before AttachTo, which derives the axis factors from the flags.
        m_attached->flags = attachFlags;
        AttachTo(space != nullptr ? space->entities.FindByName(parentName) : nullptr);
        // AttachTo discards the data when the parent is not found or would form a loop.
        if (m_attached) {
            // AttachTo has just filled both with the parent's position, so the saved values can
            // only be put back afterwards.
            m_attached->pendingMovement = pendingMovement;
            m_attached->offset = offset;
            // Set directly: running UpdateTransform instead would already use up the pending
            // movement.
            m_worldPosition = worldPosition;
            m_worldRotation = worldRotation;
        }
    }
    return true;
}

void Entity::GetScriptPrefix(std::string& out) const {
    char text[16];
    // The id is printed as a signed number, so 4294967295 gives X-1 and, after the loop below,
    // X_1. The longest text has 12 characters and fits.
    std::snprintf(text, sizeof(text), "X%d", static_cast<int>(static_cast<std::int32_t>(m_id)));
    out = text;
    for (char& c : out) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    }
}

void Entity::FinishInit() {
    if (!m_params) return;
    for (Param* param : *m_params) param->FinishInit();
    m_params->DropMaps();
}

const Param* Entity::FindParam(const kesto::String& name) const {
    return m_params ? m_params->FindByName(name) : nullptr;
}

Entity* Entity::FindByPath(const Path& path) const {
    // The parts are read in pairs, a param name and then the name of one of its components.
    if (path.GetPartCount() < 2) return nullptr;
    const Param* param = FindParam(kesto::String(path.GetPart(0)));
    if (param == nullptr) return nullptr;
    const kesto::String componentName(path.GetPart(1));
    Entity* candidate = nullptr;
    for (const ValueComponent& component : param->GetComponents()) {
        if (component.GetName() == componentName) {
            // The first component of that name decides, even if it holds no entity.
            candidate = component.GetEntity();
            break;
        }
    }
    if (candidate == nullptr || path.GetPartCount() == 2) return candidate;
    // The held entity resolves the rest: of four parts, the first two lead to it and the last two
    // are looked up inside it.
    return candidate->FindByPath(path.GetSubPath(2, 0));
}

const ValueComponent* Entity::FindComponent(const kesto::String& name, std::size_t index) const {
    const Param* param = FindParam(name);
    if (param == nullptr || index >= param->GetComponents().size()) return nullptr;
    // Points into the param's own list, so it must not be kept across changes to the components.
    return &param->GetComponents()[index];
}

bool Entity::GetParamInt(const kesto::String& name, std::int32_t& out, std::size_t index) const {
    const ValueComponent* component = FindComponent(name, index);
    if (component == nullptr) return false;
    // Accepts a list of ints through its first word but no doubles, which GetParamValue truncates
    // instead. On failure out is not written.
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
    // A missing component leaves out untouched, while one of the wrong kind sets it to -1; both
    // return false.
    return component != nullptr && ValueOf(*component, out);
}

bool Entity::GetParamUInt(const kesto::String& name, std::uint32_t& out, std::size_t index) const {
    const ValueComponent* component = FindComponent(name, index);
    if (component == nullptr) return false;
    std::int32_t value = 0;
    const bool ok = ValueOf(*component, value);
    // Negative values wrap: -1, also the result for a wrong kind, becomes 4294967295.
    out = static_cast<std::uint32_t>(value);
    return ok;
}

bool Entity::GetParamBool(const kesto::String& name, bool& out, std::size_t index) const {
    const ValueComponent* component = FindComponent(name, index);
    if (component == nullptr) return false;
    std::int32_t value = 0;
    const bool ok = ValueOf(*component, value);
    // A double is truncated first, so 0.5 reads as false. A wrong kind yields -1 and sets out to
    // true, so the return value has to be checked before out is used.
    out = value != 0;
    return ok;
}

bool Entity::HasParam(const kesto::String& name, std::size_t index) const {
    // A param that exists but has no component at index counts as missing.
    return FindComponent(name, index) != nullptr;
}

}  // namespace tamsa
