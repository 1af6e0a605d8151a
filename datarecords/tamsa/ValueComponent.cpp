/*
 * Stores one tagged value whose kind decides which union member is live and how it is released.
 * Loading a valid kind and the setters go through Reset, which frees the old payload, switches the
 * kind and zeroes the union before new data goes in. Texts and float blocks come from shared
 * pools, while a held entity is deleted with its value; moving hands the payload over instead of
 * sharing it. Assign works differently: it keeps the kind, updates the payload in place and
 * reports whether it changed.
 */
#include "datarecords/tamsa/ValueComponent.h"

#include <cmath>
#include <cstring>
#include <new>

#include "datarecords/tamsa/Entity.h"
#include "datarecords/tamsa/FSBAllocator.h"
#include "datarecords/tamsa/LoadContext.h"
#include "datarecords/tamsa/StreamReader.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "master_libs/Kesto/core/Memory.h"

namespace tamsa {

namespace {

using TextPool = FSBAllocator<sizeof(std::string)>;
using FloatPool = FSBAllocator<4 * sizeof(float)>;

// Largest difference per float that Assign still reports as unchanged.
constexpr float kFloatTolerance = 0.0005f;

// Constructs the string in raw pool memory, so Clear has to run its destructor by hand. Null when
// the pool gives no block.
std::string* NewText() {
    void* memory = TextPool::Instance().allocate();
    return memory != nullptr ? new (memory) std::string() : nullptr;
}

// Zeroed because a record may supply fewer than four floats; the rest then read as 0.
float* NewFloats() {
    float* floats = static_cast<float*>(FloatPool::Instance().allocate());
    if (floats != nullptr) std::memset(floats, 0, 4 * sizeof(float));
    return floats;
}

}  // namespace

// Kinds are exact codes, not a mask: 4 and 8 pass, but their combination 12 is refused, as are 0
// and 1.
bool ValueComponent::IsValidKind(std::uint32_t kind) {
    switch (kind) {
        case KIND_DOUBLE:
        case KIND_INT_NAME:
        case KIND_INT:
        case KIND_TEXT:
        case KIND_ENTITY:
        case KIND_NAMES:
        case KIND_FLOATS:
        case KIND_INTS:
        case KIND_NAMES_B:
            return true;
        default:
            return false;
    }
}

// The member initialisers have already made this an empty double, so the Clear inside the
// assignment finds nothing to free.
ValueComponent::ValueComponent(ValueComponent&& other) noexcept {
    *this = std::move(other);
}

ValueComponent& ValueComponent::operator=(ValueComponent&& other) noexcept {
    // Without this check, Clear would release the very payload about to be copied.
    if (this == &other) return *this;
    Clear();
    m_name = other.m_name;
    m_kind = other.m_kind;
    m_payload = other.m_payload;
    m_string0 = other.m_string0;
    m_string1 = other.m_string1;
    // The payload moved: the other value no longer owns anything.
    other.m_kind = KIND_DOUBLE;
    other.m_payload.number = 0.0;
    return *this;
}

// Keeps the kind and the names; only owned payloads are released, and plain numbers stay as they
// are.
void ValueComponent::Clear() {
    switch (m_kind) {
        case KIND_TEXT:
            if (m_payload.text != nullptr) {
                // The pool takes back only the block itself; the characters a long string keeps on
                // the heap are freed here.
                m_payload.text->~basic_string();
                TextPool::Instance().deallocate(m_payload.text);
            }
            break;
        case KIND_ENTITY:
            delete m_payload.entity;
            break;
        case KIND_FLOATS:
            FloatPool::Instance().deallocate(m_payload.floats);
            break;
        default:
            break;
    }
    // Load clears and then clears again through Reset, and the destructor clears once more; the
    // null pointer stops a second release. Setting one union member nulls whichever pointer was
    // live.
    if (m_kind == KIND_TEXT || m_kind == KIND_ENTITY || m_kind == KIND_FLOATS) m_payload.text = nullptr;
}

// Clear has to come first, as it picks the release by the old kind. Zeroed bytes then serve as
// 0.0, as two zero integers or as a null pointer, depending on the new kind. The value's own name
// survives.
void ValueComponent::Reset(std::uint32_t kind) {
    Clear();
    m_kind = kind;
    std::memset(&m_payload, 0, sizeof(m_payload));
    m_string0 = kesto::String();
    m_string1 = kesto::String();
}

bool ValueComponent::Load(std::uint32_t kind, LoadContext& context) {
    Clear();
    kesto::core::MemTagScope tag("Tamsa_value");
    StreamReader& in = context.in;
    // An unknown kind is refused before Reset, so the value keeps its former kind, without any
    // owned payload.
    if (!IsValidKind(kind)) return in.Fail();
    Reset(kind);
    if (!in.ReadName(m_name)) return false;
    bool ok = false;
    switch (kind) {
        case KIND_DOUBLE:
            ok = in.F64(m_payload.number);
            break;
        case KIND_INT_NAME:
            ok = in.I32(m_payload.ints[0]) && in.ReadName(m_string1);
            break;
        case KIND_INT:
            ok = in.I32(m_payload.ints[0]);
            break;
        case KIND_TEXT:
            m_payload.text = NewText();
            ok = m_payload.text != nullptr && in.Text16(*m_payload.text);
            break;
        case KIND_ENTITY:
            ok = LoadEntity(context);
            break;
        case KIND_NAMES:
        case KIND_NAMES_B:
            ok = in.ReadName(m_string0) && in.ReadName(m_string1);
            break;
        case KIND_FLOATS: {
            std::uint8_t count = 0;
            m_payload.floats = NewFloats();
            // The count must be 0 to 4, or the read would run past the block. With a count of 2,
            // floats 0 and 1 come from the stream while 2 and 3 stay 0.
            ok = m_payload.floats != nullptr && in.U8(count) && (count <= 4 || in.Fail()) &&
                 in.F32s(m_payload.floats, count);
            break;
        }
        case KIND_INTS:
            ok = in.I32(m_payload.ints[0]) && in.I32(m_payload.ints[1]);
            break;
        default:
            break;
    }
    if (!ok) {
        // Drops whatever was partly read, including a half-loaded entity. The value ends up empty
        // but already has the requested kind, and the name too if that was read.
        Reset(kind);
        return in.Fail();
    }
    return true;
}

// Succeeds without an entity when the presence byte is 0 or the tag is not 'e'; in the latter case
// nothing after the tag is read.
bool ValueComponent::LoadEntity(LoadContext& context) {
    StreamReader& in = context.in;
    std::uint8_t present = 0;
    if (!in.U8(present)) return false;
    if (present == 0) return true;
    std::uint8_t tag = 0;
    if (!in.U8(tag)) return false;
    if (tag != 'e') return true;
    std::uint32_t templateId = 0;
    if (!in.U32(templateId)) return false;
    if (!context.Enter()) return false;
    const Template* entityTemplate = context.templates.FindById(templateId);
    Entity* entity = context.file.CreateEntity(entityTemplate);
    // An entity the factory does not make is still read, so the stream stays in step, and dropped.
    const bool keep = entity != nullptr;
    if (!keep) entity = new Entity(entityTemplate);
    // Stored before its own Load runs, so that on failure the Reset in the caller deletes it.
    if (keep) m_payload.entity = entity;
    entity->SetName(m_name);
    const bool ok = entity->Load(context);
    // Pairs with the Enter above on success and failure alike, so it must come before the result
    // is returned.
    context.Leave();
    if (!keep) delete entity;
    return ok;
}

// A false result means either no reportable change or nothing copied, as with differing kinds or a
// failed allocation. The value's name is not copied.
bool ValueComponent::Assign(const ValueComponent& other) {
    if (other.m_kind != m_kind) return false;
    bool changed = false;
    switch (m_kind) {
        case KIND_DOUBLE:
            // Written as a negated equality so that NaN counts as a change.
            changed = !(m_payload.number == other.m_payload.number);
            m_payload.number = other.m_payload.number;
            break;
        case KIND_INT_NAME:
            // The number is copied but only the name counts as a change.
            changed = m_string1 != other.m_string1;
            m_payload.ints[0] = other.m_payload.ints[0];
            m_string1 = other.m_string1;
            break;
        case KIND_INT:
            changed = m_payload.ints[0] != other.m_payload.ints[0];
            m_payload.ints[0] = other.m_payload.ints[0];
            break;
        case KIND_TEXT: {
            static const std::string kEmpty;
            // A missing text compares as an empty one, so assigning it to a value holding "a"
            // empties that value and returns true.
            const std::string& text = other.m_payload.text != nullptr ? *other.m_payload.text : kEmpty;
            if (m_payload.text == nullptr) m_payload.text = NewText();
            if (m_payload.text == nullptr) return false;
            changed = *m_payload.text != text;
            if (changed) *m_payload.text = text;
            break;
        }
        case KIND_NAMES:
        case KIND_NAMES_B:
            changed = m_string0 != other.m_string0 || m_string1 != other.m_string1;
            m_string0 = other.m_string0;
            m_string1 = other.m_string1;
            break;
        case KIND_FLOATS: {
            if (m_payload.floats == nullptr) m_payload.floats = NewFloats();
            if (m_payload.floats == nullptr) return false;
            static const float kZero[4] = {0, 0, 0, 0};
            const float* from = other.m_payload.floats != nullptr ? other.m_payload.floats : kZero;
            for (int i = 0; i < 4; ++i) {
                // Each float is stored even when its difference is within the tolerance: going
                // from 1.0 to 1.0004 updates the value but returns false, while 1.0 to 1.001
                // returns true.
                if (std::fabs(m_payload.floats[i] - from[i]) > kFloatTolerance) changed = true;
                m_payload.floats[i] = from[i];
            }
            break;
        }
        case KIND_INTS:
            changed =
                m_payload.ints[0] != other.m_payload.ints[0] || m_payload.ints[1] != other.m_payload.ints[1];
            m_payload.ints[0] = other.m_payload.ints[0];
            m_payload.ints[1] = other.m_payload.ints[1];
            break;
        // Held entities end up here: each has a single owner, so the pointer is not copied and the
        // result is false.
        default:
            break;
    }
    return changed;
}

void ValueComponent::InitEntity() {
    if (m_kind == KIND_ENTITY && m_payload.entity != nullptr) m_payload.entity->Init();
}

void ValueComponent::StartEntity() {
    if (m_kind == KIND_ENTITY && m_payload.entity != nullptr) m_payload.entity->PostInit();
}

void ValueComponent::SetDouble(double value) {
    Reset(KIND_DOUBLE);
    m_payload.number = value;
}

void ValueComponent::SetInt(std::int32_t value) {
    Reset(KIND_INT);
    m_payload.ints[0] = value;
}

void ValueComponent::SetIntName(std::int32_t value, const kesto::String& name) {
    Reset(KIND_INT_NAME);
    m_payload.ints[0] = value;
    m_string1 = name;
}

void ValueComponent::SetInts(std::int32_t first, std::int32_t second) {
    Reset(KIND_INTS);
    m_payload.ints[0] = first;
    m_payload.ints[1] = second;
}

void ValueComponent::SetNames(std::uint32_t kind, const kesto::String& first, const kesto::String& second) {
    // Any kind other than KIND_NAMES_B becomes KIND_NAMES, so the result is a two-name value
    // whatever is passed.
    Reset(kind == KIND_NAMES_B ? KIND_NAMES_B : KIND_NAMES);
    m_string0 = first;
    m_string1 = second;
}

void ValueComponent::SetText(const std::string& text) {
    Reset(KIND_TEXT);
    m_payload.text = NewText();
    // If the pool gives no block, the value remains a text with a null pointer, which Assign reads
    // as empty.
    if (m_payload.text != nullptr) *m_payload.text = text;
}

void ValueComponent::SetFloats(const float (&values)[4]) {
    Reset(KIND_FLOATS);
    m_payload.floats = NewFloats();
    if (m_payload.floats != nullptr) std::memcpy(m_payload.floats, values, sizeof(values));
}

// The previously held entity is deleted before the new one is stored.
void ValueComponent::SetEntity(Entity* entity) {
    Reset(KIND_ENTITY);
    m_payload.entity = entity;
}

}  // namespace tamsa
