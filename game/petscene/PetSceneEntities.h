#pragma once
// The game's scene entities of the pet scene, the toy files and the screen
// particle files: GameEntity (attached particle systems, the enabled
// switch), CameraTarget (what the pet camera follows) and Deco (a 3D model
// placed by an entity, with its materials, animations, render layer and
// child decos). Models are listed in the current scene's list of the deco's
// render layer. Everything runs on the game thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/tamsa/Entity.h"
#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto::scene {
class AnimatedModel;
class Node;
class Scene;
}  // namespace kesto::scene

namespace ps {
class ParticleSystem;
}

namespace game {

class DamageDef;
class MaterialDef;
class WeaponControl;

// The template names the factory knows, compared without letter case.
struct PetSceneNames {
    static const kesto::String& Deco();
    static const kesto::String& Material();
    static const kesto::String& RenderPass();
    static const kesto::String& Toy();
    static const kesto::String& PetActor();
    static const kesto::String& ParticleSystem();
};

// A particle system carried along by an entity.
struct AttachedPSInfo {
    std::shared_ptr<ps::ParticleSystem> system;
};

class GameEntity : public tamsa::Entity {
public:
    explicit GameEntity(const tamsa::Template* entityTemplate) : tamsa::Entity(entityTemplate) {}

    // Places every attached system at the entity (world position plus the
    // rotated, scaled local position of the system); finished ones are dropped.
    void PostUpdate() override { UpdateAttachedParticleSystems(); }
    void SetEnabled(bool enabled) override;

    virtual void UpdateAttachedParticleSystems();
    virtual void Render();
    virtual bool IsEnabled() const { return (m_flags & FLAG_ENABLED) != 0; }
    virtual bool IsTargetable() const { return false; }
    virtual void OnHit(GameEntity*, DamageDef*, WeaponControl*) {}
    virtual void OnHit() {}
    virtual kesto::scene::AnimatedModel* GetModel() const { return nullptr; }

    void AttachParticleSystem(const std::shared_ptr<ps::ParticleSystem>& system);
    const std::vector<AttachedPSInfo>& GetAttachedParticleSystems() const { return m_attachedSystems; }

protected:
    std::vector<AttachedPSInfo> m_attachedSystems;
};

class CameraTarget {
public:
    virtual ~CameraTarget() = default;
    virtual kesto::core::Vector3f GetFocusPosition(bool) const { return m_focusPosition; }
    virtual kesto::core::Quaternion GetFocusRotation() const { return m_focusRotation; }
    virtual float GetFocusRadius() const = 0;
    virtual kesto::core::Vector3f GetFocusMovement() const { return m_focusMovement; }
    virtual kesto::core::Vector3f GetFreeRotationLimit() const { return m_freeRotationLimit; }
    virtual kesto::scene::Node* FindModelNode(const kesto::String& name) = 0;

protected:
    kesto::core::Vector3f m_focusPosition{0.0f, 0.0f, 0.0f};
    kesto::core::Quaternion m_focusRotation{0.0f, 0.0f, 0.0f, 1.0f};
    kesto::core::Vector3f m_focusMovement{0.0f, 0.0f, 0.0f};
    kesto::core::Vector3f m_freeRotationLimit{0.0f, 0.0f, 0.0f};
};

class Deco : public GameEntity, public CameraTarget {
public:
    // A model position this far from the deco's (per axis) moves the deco.
    static constexpr float kSnapDistance = 0.0005f;

    explicit Deco(const tamsa::Template* entityTemplate);
    // Leaves the parent, lets the children go to "default", unlists the model
    // and gives it back to the model loader.
    ~Deco() override;

    // Reads the params and loads the model. A deco without "Model", or with
    // a model but without "AnimSpeed" (or "UseLoop" beside "Animation"), is
    // logged and loads without a model.
    void Init() override;
    // Copies the material definitions into the model.
    void PostInit() override;
    void Update() override;
    kesto::String GetTemplateName() const override { return PetSceneNames::Deco(); }
    void SetPlay(bool play) override;
    void TouchTransform(bool onlySelf) override;
    void Render() override;
    kesto::scene::AnimatedModel* GetModel() const override { return m_model; }

    // One flag byte, the current animation (name, time) and the entity state.
    virtual bool SaveAnimationState(kesto::stream::IStream& stream) const;
    virtual bool LoadAnimationState(kesto::stream::IStream& stream);
    // An "Animation" event plays the named animation.
    virtual void OnClipEvent(const kesto::String& name, const kesto::String& value);
    kesto::scene::Node* FindModelNode(const kesto::String& name) override;
    virtual void PlayAnimation(const kesto::String& name, bool loop);
    bool IsTargetable() const override { return false; }
    virtual kesto::core::Vector3f GetLogicPosition() const { return m_worldPosition; }
    virtual kesto::core::Quaternion GetLogicRotation() const { return m_worldRotation; }
    float GetFocusRadius() const override { return 1.0f; }

    // Hangs the model on the parent model's node of that name (null leaves the parent).
    void AttachTo(Deco* parent, const kesto::String& nodeName);
    using tamsa::Entity::AttachTo;
    void AddChild(Deco* child);
    // The child goes to layer "default" and leaves this deco (and its node).
    void RemoveChild(Deco* child);
    using tamsa::Entity::AddChild;
    using tamsa::Entity::RemoveChild;
    // Ids the scene cannot hold are refused (the deco stays where it is).
    void SetRenderLayer(int layer);
    void SetRenderLayerByName(const kesto::String& name);
    void SetInheritedScale(const kesto::core::Vector3f& scale);
    void AttachParticleSystemScaled(const std::shared_ptr<ps::ParticleSystem>& system);
    void SetTextureAnimation(const kesto::String& name);
    void SetAllMaterials(MaterialDef* definition);
    static void ApplyMaterials(kesto::scene::AnimatedModel* model,
                               const std::vector<MaterialDef*>& definitions);
    static void ApplyMaterial(kesto::scene::AnimatedModel* model, std::uint32_t index,
                              const MaterialDef* definition);

    int GetRenderLayer() const { return m_renderLayer; }
    const kesto::String& GetNameSpaceName() const { return m_nameSpace; }
    const kesto::String& GetTextureAnimationName() const { return m_textureAnimation; }
    Deco* GetParentDeco() const { return m_parent; }
    const std::vector<Deco*>* GetChildDecos() const { return m_childDecos.get(); }
    const std::vector<MaterialDef*>& GetMaterialDefinitions() const { return m_materials; }
    const kesto::core::Vector3f& GetInheritedScale() const { return m_inheritedScale; }
    bool HangsOnNode() const { return m_hangsOnNode; }

private:
    // A material id that names no material definition is logged and skipped.
    void AddMaterialById(std::size_t index);
    void LoadModel(const kesto::String& modelName, const std::string& label);
    void ListModel(int layer);
    void UnlistModel(int layer);

    kesto::String m_nameSpace;
    // The scene current at Init, whose layer lists hold the model.
    kesto::scene::Scene* m_scene = nullptr;
    int m_renderLayer = 0;
    kesto::String m_textureAnimation;
    kesto::scene::AnimatedModel* m_model = nullptr;
    Deco* m_parent = nullptr;
    std::unique_ptr<std::vector<Deco*>> m_childDecos;
    std::vector<MaterialDef*> m_materials;
    int m_idleUpdateMode = 2;
    kesto::core::Vector3f m_inheritedScale{1.0f, 1.0f, 1.0f};
    bool m_hangsOnNode = false;
};

}  // namespace game
