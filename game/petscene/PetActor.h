#pragma once
// The pet of the 3D pet scene and its toys. A PetActor is a deco whose
// params also give a shadow deco hung on one of its model's nodes, its
// animations grouped by type and by name with a sound each, and the scripts
// that answer feeding and petting. A ToyDef is the entity of a toy file: the
// sub-model decos it hangs on the pet's nodes, the animation group the pet
// plays while holding it, and a script run when it is attached. A toy file is
// loaded into a namespace named like the file and unloaded with the toy.

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "game/petscene/EntityScript.h"
#include "game/petscene/PetSceneEntities.h"

namespace game {

class ExtendedTamsaFile;
class ParticleSystemEntity;
class ToyDef;

class PetActor : public Deco {
public:
    // The options window: while it is open the animations play silently.
    static constexpr int kSilencingLayout = 23;

    struct AnimDef {
        std::uint32_t type = 0;
        kesto::String group;
        kesto::String animation;
        kesto::String sound;
    };
    using AnimList = std::vector<AnimDef>;

    PetActor(const tamsa::Template* entityTemplate, ExtendedTamsaFile& file);
    // Takes the toy away.
    ~PetActor() override;

    // The deco's Init, then the shadow, the animation groups (a later group
    // of the same type or name replaces the earlier), the scripts. A shadow
    // or group reference that names no entity is logged and skipped.
    void Init() override;
    // A shadow read before its own model was loaded is hung on its node now.
    void PostInit() override;
    kesto::String GetTemplateName() const override { return PetSceneNames::PetActor(); }

    using Deco::PlayAnimation;
    // Animation `index` of the group, with its sound and its group's script
    // (AnimFeed, AnimPet). Nothing for an unknown group or an index outside it.
    void PlayAnimation(const kesto::String& group, int index, bool loop);
    void PlayAnimationOfType(std::uint32_t type, int index, bool loop);
    // 0 for an unknown group.
    int GetAnimationCount(const kesto::String& group) const;

    // Removes the toy, loads the toy file into its namespace, hangs the toy
    // on the pet and loops its associated group. A file without an entity of
    // that name is unloaded again; false then.
    bool SetToy(const kesto::String& fileName, const kesto::String& toyName,
                const kesto::String& streamGroup);
    // Unloads the toy's namespace (the toy and its sub-models go with it).
    void RemoveToy();
    // The local scale, passed on to the child decos as inherited scale.
    void SetScale(const kesto::core::Vector3f& scale);

    void SetSoundOn(bool on) { m_soundOn = on; }
    bool IsSoundOn() const { return m_soundOn; }
    Deco* GetShadow() const { return m_shadow; }
    const kesto::String& GetShadowAttachmentPoint() const { return m_shadowAttachmentPoint; }
    ToyDef* GetToy() const { return m_toy; }
    const std::map<std::uint32_t, AnimList>& GetGroupsByType() const { return m_groupsByType; }
    const std::unordered_map<kesto::String, AnimList>& GetGroupsByName() const { return m_groupsByName; }
    const kesto::String& GetStreamGroup() const { return m_streamGroup; }
    EntityScript* GetScript() const { return m_script.get(); }

private:
    void ReadShadow();
    void ReadGroups();
    void Play(const AnimList* list, int index, bool loop);
    void NotifyAnimationScript(const AnimDef& entry);

    ExtendedTamsaFile& m_file;
    bool m_soundOn = true;
    Deco* m_shadow = nullptr;
    kesto::String m_shadowAttachmentPoint;
    ToyDef* m_toy = nullptr;
    kesto::String m_toyNameSpace;
    std::map<std::uint32_t, AnimList> m_groupsByType;
    std::unordered_map<kesto::String, AnimList> m_groupsByName;
    kesto::String m_streamGroup;
    std::unique_ptr<EntityScript> m_script;
};

class ToyDef : public tamsa::Entity {
public:
    struct SubModel {
        Deco* deco = nullptr;  // null when its id named no deco
        kesto::String attachmentPoint;
    };

    ToyDef(const tamsa::Template* entityTemplate, ExtendedTamsaFile& file);
    ~ToyDef() override;

    // The sub-models, the associated animation type and the scripts.
    void Init() override;
    kesto::String GetTemplateName() const override { return PetSceneNames::Toy(); }

    // Plays the sub-models and hangs them on the pet's nodes (a missing one
    // is skipped), then runs the attach script.
    void AttachToPet(PetActor& pet);
    // Hands the effect to sub-model `index` and enables it; nothing outside the list.
    void AttachParticleSystem(ParticleSystemEntity& effect, std::size_t index);

    std::uint32_t GetAssociatedAnimType() const { return m_animType; }
    const kesto::String& GetAssociatedAnimName() const { return m_animName; }
    const kesto::String& GetNameSpaceName() const { return m_nameSpace; }
    const kesto::String& GetStreamGroup() const { return m_streamGroup; }
    const std::vector<SubModel>& GetSubModels() const { return m_subModels; }
    EntityScript* GetScript() const { return m_script.get(); }

private:
    ExtendedTamsaFile& m_file;
    std::vector<SubModel> m_subModels;
    kesto::String m_nameSpace;
    kesto::String m_streamGroup;
    std::uint32_t m_animType = 0;
    kesto::String m_animName;
    std::unique_ptr<EntityScript> m_script;
};

}  // namespace game
