/*
 * Reads a pet's shadow and animation groups from its params, plays them with sound and script, and
 * exchanges toys that live in a namespace of their own. Init fills two maps, one by type and one
 * by name; both ways of playing look up a list there and meet in Play. SetToy loads a file, finds
 * its toy, lets it hang its decos on the pet and then loops the group whose type the toy gives.
 * The pet holds the toy by bare pointer, so RemoveToy must drop that pointer before the namespace
 * goes. Init records the current stream group, which must therefore be the right one while
 * loading.
 */
#include "game/petscene/PetActor.h"

#include "datarecords/tamsa/TamsaFile.h"
#include "game/petscene/ExtendedTamsaFile.h"
#include "game/petscene/ParticleSystemEntity.h"
#include "game/petscene/SceneParams.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

using kesto::stream::StreamManager;
using scene_params::FindInCurrentNameSpace;
using scene_params::ReadString;

namespace {

// The stream group current for a while; the one before comes back after.
class StreamGroupSwitch {
public:
    // The member is filled before the body runs, so the old group is saved before the new one
    // replaces it.
    explicit StreamGroupSwitch(const kesto::String& group) : m_saved(StreamManager::GetCurrentGroup()) {
        StreamManager::SetCurrentGroup(group);
    }
    ~StreamGroupSwitch() { StreamManager::SetCurrentGroup(m_saved); }
    // A copy would put the saved group back a second time, at the end of its own life.
    StreamGroupSwitch(const StreamGroupSwitch&) = delete;
    StreamGroupSwitch& operator=(const StreamGroupSwitch&) = delete;

private:
    kesto::String m_saved;
};

// The current namespace of a file for a while.
class NameSpaceSwitch {
public:
    // Given the name that is already current, the switch only serves to restore it later; SetToy
    // uses it that way.
    NameSpaceSwitch(tamsa::TamsaFile& file, const kesto::String& space)
        : m_file(file), m_saved(file.GetCurrentNameSpace()) {
        m_file.SetCurrentNameSpace(space);
    }
    ~NameSpaceSwitch() {
        // The saved namespace may have been unloaded in the meantime, so its name is checked
        // before it becomes current again.
        m_file.SetCurrentNameSpace(m_file.HasNameSpace(m_saved) ? m_saved : kesto::String());
    }
    NameSpaceSwitch(const NameSpaceSwitch&) = delete;
    NameSpaceSwitch& operator=(const NameSpaceSwitch&) = delete;

private:
    tamsa::TamsaFile& m_file;
    kesto::String m_saved;
};

// The entity held by element `index` of an entity-kind param, or null.
tamsa::Entity* HeldEntity(const tamsa::Entity& entity, const kesto::String& name, std::size_t index) {
    const tamsa::Param* param = entity.FindParam(name);
    if (param == nullptr || index >= param->GetComponents().size()) return nullptr;
    return param->GetComponents()[index].GetEntity();
}

// A missing param counts as an empty list, so callers can loop without a check of their own.
std::size_t ElementCount(const tamsa::Entity& entity, const kesto::String& name) {
    const tamsa::Param* param = entity.FindParam(name);
    return param != nullptr ? param->GetComponents().size() : 0;
}

// The deco a "SubModel" id names in the current namespace, or null.
Deco* SubModelOf(const tamsa::Entity& reference) {
    std::int32_t id = 0;
    if (!reference.GetParamValue(kesto::String("SubModel"), id)) return nullptr;
    // The cast also gives null when the id names an entity of another class.
    return dynamic_cast<Deco*>(FindInCurrentNameSpace(static_cast<std::uint32_t>(id)));
}

}  // namespace

// -------------------------------------------------------------------- PetActor

PetActor::PetActor(const tamsa::Template* entityTemplate, ExtendedTamsaFile& file)
    : Deco(entityTemplate), m_file(file) {}

PetActor::~PetActor() {
    // Done while the pet is still whole: the toy's sub-models go with its namespace, and a deco
    // that goes calls RemoveChild on its parent, which is this pet.
    RemoveToy();
    m_script.reset();
}

void PetActor::Init() {
    Deco::Init();
    // Play makes this group current again, since Deco::PlayAnimation looks animations up in the
    // current group.
    m_streamGroup = StreamManager::GetCurrentGroup();
    if (m_params != nullptr) {
        ReadShadow();
        ReadGroups();
    }
    // Made even for a pet without params, and only after the shadow and groups have been read.
    m_script = std::make_unique<EntityScript>(m_file, *this, GetNameSpaceName());
    m_script->Bind();
}

void PetActor::PostInit() {
    Deco::PostInit();
    // AttachTo in Init already made the shadow a child, but it hangs on a node only if both models
    // were there. Attaching again first removes the old child entry, so the shadow is still listed
    // once.
    if (m_shadow != nullptr && !m_shadow->HangsOnNode()) m_shadow->AttachTo(this, m_shadowAttachmentPoint);
}

// Element 0 of "Shadow" is an entity that carries the deco's id and the node's name. A pet without
// the param is left without a shadow silently; one that gives only half of it gets a warning.
void PetActor::ReadShadow() {
    const kesto::String shadowParam("Shadow");
    if (!HasParam(shadowParam)) return;
    const tamsa::Entity* definition = HeldEntity(*this, shadowParam, 0);
    Deco* shadow = definition != nullptr ? SubModelOf(*definition) : nullptr;
    kesto::String point;
    // A shadow that is not null implies a definition that is not null, so the dereference after
    // the "or" is reached only with a valid pointer.
    if (shadow == nullptr || !ReadString(*definition, kesto::String("AttachmentPoint"), point)) {
        kesto::LogFormat(kesto::LogLevel::kWarning, "pet \"%s\": its \"Shadow\" names no deco and node",
                         GetName().c_str());
        return;
    }
    m_shadow = shadow;
    m_shadowAttachmentPoint = point;
    m_shadow->AttachTo(this, m_shadowAttachmentPoint);
}

void PetActor::ReadGroups() {
    const kesto::String listParam("AnimGroupList");
    const kesto::String typeParam("AnimGroupType");
    const kesto::String animations("AnimationList");
    const std::size_t count = ElementCount(*this, listParam);
    for (std::size_t i = 0; i < count; ++i) {
        const tamsa::Entity* group = HeldEntity(*this, listParam, i);
        std::int32_t type = 0;
        kesto::String name;
        // The same param is read twice, as a number and as a string: the number becomes the key of
        // one map, the string the key of the other.
        if (group == nullptr || !group->GetParamValue(typeParam, type) ||
            !group->GetParamString(typeParam, name)) {
            kesto::LogFormat(kesto::LogLevel::kWarning, "pet \"%s\": animation group %zu names no group type",
                             GetName().c_str(), i);
            continue;
        }
        AnimList list;
        const std::size_t entries = ElementCount(*group, animations);
        for (std::size_t k = 0; k < entries; ++k) {
            const tamsa::Entity* animation = HeldEntity(*group, animations, k);
            AnimDef entry;
            entry.type = static_cast<std::uint32_t>(type);
            entry.group = name;
            // A skipped entry leaves no gap: if the second of three animations is dropped, the
            // third is played as index 1.
            if (animation == nullptr ||
                !ReadString(*animation, kesto::String("Animation"), entry.animation) ||
                !ReadString(*animation, kesto::String("AnimSound"), entry.sound)) {
                kesto::LogFormat(kesto::LogLevel::kWarning,
                                 "pet \"%s\": group \"%s\" animation %zu is skipped", GetName().c_str(),
                                 name.c_str(), k);
                continue;
            }
            list.push_back(entry);
        }
        // The list is copied here before it is moved into the second map; the other order would
        // store an empty list. The maps are independent, so a later group of the same type but
        // another name replaces only the entry by type.
        m_groupsByType[static_cast<std::uint32_t>(type)] = list;
        m_groupsByName[name] = std::move(list);
    }
}

void PetActor::PlayAnimation(const kesto::String& group, int index, bool loop) {
    const auto found = m_groupsByName.find(group);
    Play(found != m_groupsByName.end() ? &found->second : nullptr, index, loop);
}

void PetActor::PlayAnimationOfType(std::uint32_t type, int index, bool loop) {
    const auto found = m_groupsByType.find(type);
    Play(found != m_groupsByType.end() ? &found->second : nullptr, index, loop);
}

int PetActor::GetAnimationCount(const kesto::String& group) const {
    const auto found = m_groupsByName.find(group);
    return found != m_groupsByName.end() ? static_cast<int>(found->second.size()) : 0;
}

void PetActor::Play(const AnimList* list, int index, bool loop) {
    // The sign is tested before the cast, because -1 as an unsigned size would be a huge index.
    if (list == nullptr || index < 0 || static_cast<std::size_t>(index) >= list->size()) return;
    // Copied: the script started below may change the actor.
    const AnimDef entry = (*list)[static_cast<std::size_t>(index)];
    // Stays current to the end of the method, so the script runs under the pet's group too.
    const StreamGroupSwitch streams(m_streamGroup);
    Deco::PlayAnimation(entry.animation, loop);
    // The animation is started first, so one that the script starts replaces it. The sound comes
    // last and respects a script that has just switched sound off.
    NotifyAnimationScript(entry);
    PetSceneHost& host = m_file.GetHost();
    if (m_soundOn && entry.sound.length() != 0 && !host.IsWindowOpen(kSilencingLayout))
        host.PlaySound(entry.sound, m_streamGroup);
}

// Goes by the group's name in the entry, so an animation played by type runs its script as well.
// Groups with other names run none.
void PetActor::NotifyAnimationScript(const AnimDef& entry) {
    if (m_script == nullptr) return;
    if (entry.group == kesto::String("AnimFeed")) {
        m_script->Run(EntityScript::kOnAnimFeed, nullptr);
    } else if (entry.group == kesto::String("AnimPet")) {
        m_script->Run(EntityScript::kOnAnimPet, nullptr);
    }
}

bool PetActor::SetToy(const kesto::String& fileName, const kesto::String& toyName,
                      const kesto::String& streamGroup) {
    // The old toy goes before the new one is looked for, so a failed call leaves the pet with no
    // toy.
    RemoveToy();
    const StreamGroupSwitch streams(streamGroup);
    const NameSpaceSwitch restore(m_file, m_file.GetCurrentNameSpace());
    m_file.GetHost().LoadFile(fileName, fileName);
    m_file.SetCurrentNameSpace(fileName);
    const tamsa::NameSpace* space =
        m_file.IsNameSpaceLoaded(fileName) ? m_file.GetNameSpace(fileName) : nullptr;
    ToyDef* toy = space != nullptr ? dynamic_cast<ToyDef*>(space->entities.FindByName(toyName)) : nullptr;
    if (toy == nullptr) {
        kesto::LogFormat(kesto::LogLevel::kWarning, "toy file \"%s\" has no toy \"%s\"", fileName.c_str(),
                         toyName.c_str());
        // m_toy is still null here, so RemoveToy would do nothing and the file has to be unloaded
        // directly.
        m_file.UnloadNameSpace(fileName);
        return false;
    }
    // Both members are set before attaching, because the attach script may call RemoveToy, which
    // needs them.
    m_toy = toy;
    m_toyNameSpace = fileName;
    m_toy->AttachToPet(*this);
    // The attach script may have taken the toy away again.
    if (m_toy != nullptr) PlayAnimationOfType(m_toy->GetAssociatedAnimType(), 0, true);
    SetPlay(true);
    // False also when the attach script removed the toy.
    return m_toy != nullptr;
}

void PetActor::RemoveToy() {
    if (m_toy == nullptr) return;
    // The toy is not touched here: its namespace may be going already.
    m_toy = nullptr;
    // The name is copied and both members are cleared before unloading, so a nested call finds no
    // toy and returns at once.
    const kesto::String space = m_toyNameSpace;
    m_toyNameSpace = kesto::String();
    m_file.UnloadNameSpace(space);
}

void PetActor::SetScale(const kesto::core::Vector3f& scale) {
    m_localScale = scale;
    // Writes the new scale to the pet's own model first; the children then receive it for the
    // particle systems they carry.
    TouchTransform(false);
    if (const std::vector<Deco*>* children = GetChildDecos()) {
        for (Deco* child : *children) child->SetInheritedScale(scale);
    }
}

// ---------------------------------------------------------------------- ToyDef

ToyDef::ToyDef(const tamsa::Template* entityTemplate, ExtendedTamsaFile& file)
    : tamsa::Entity(entityTemplate), m_file(file) {}

ToyDef::~ToyDef() {
    m_script.reset();
}

void ToyDef::Init() {
    tamsa::Entity::Init();
    m_nameSpace = m_file.GetCurrentNameSpace();
    m_streamGroup = StreamManager::GetCurrentGroup();
    // Unlike a pet, a toy without params gets no script.
    if (m_params == nullptr) return;
    const kesto::String listParam("SubModelsList");
    const std::size_t count = ElementCount(*this, listParam);
    // Sized in advance so that an entry keeps the index it has in the param. A reference that
    // fails leaves a null deco in its place, and users of the list test for that.
    m_subModels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const tamsa::Entity* reference = HeldEntity(*this, listParam, i);
        if (reference == nullptr) continue;
        m_subModels[i].deco = SubModelOf(*reference);
        ReadString(*reference, kesto::String("AttachmentPoint"), m_subModels[i].attachmentPoint);
        if (m_subModels[i].deco == nullptr)
            kesto::LogFormat(kesto::LogLevel::kWarning, "toy \"%s\": sub-model %zu names no deco",
                             GetName().c_str(), i);
    }
    const kesto::String typeParam("AssociatedAnimType");
    std::int32_t type = 0;
    if (HasParam(typeParam)) {
        // An unreadable type becomes 0, the same as a missing param, and SetToy then asks the pet
        // for type 0.
        m_animType = GetParamValue(typeParam, type) ? static_cast<std::uint32_t>(type) : 0;
        GetParamString(typeParam, m_animName);
    }
    m_script = std::make_unique<EntityScript>(m_file, *this, m_nameSpace);
    m_script->Bind();
}

void ToyDef::AttachToPet(PetActor& pet) {
    // Makes the toy's own namespace current for the attach script, whichever one the caller was
    // in.
    const NameSpaceSwitch space(m_file, m_nameSpace);
    for (const SubModel& entry : m_subModels) {
        if (entry.deco == nullptr) continue;
        entry.deco->SetPlay(true);
        entry.deco->AttachTo(&pet, entry.attachmentPoint);
    }
    // Runs when the sub-models already hang on the pet. Nothing of the toy is read after it here,
    // as the script may take the toy away.
    if (m_script != nullptr) m_script->Run(EntityScript::kOnAttachToPet, nullptr);
}

void ToyDef::AttachParticleSystem(ParticleSystemEntity& effect, std::size_t index) {
    if (index >= m_subModels.size() || m_subModels[index].deco == nullptr) return;
    effect.AttachTo(*m_subModels[index].deco);
    effect.SetEnabled(true);
}

}  // namespace game
