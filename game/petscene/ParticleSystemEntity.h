#pragma once
// A particle effect placed by a scene entity: one instance of the particle
// template named by "Template" in the current namespace, active while the
// entity is enabled, handed to a deco to be carried along (the entity stays
// its owner and gives it back to the template when it goes).

#include <cstdint>
#include <memory>

#include "game/petscene/PetSceneEntities.h"

namespace ps {
class ParticleTemplate;
}

namespace game {

class ParticleSystemEntity : public GameEntity {
public:
    explicit ParticleSystemEntity(const tamsa::Template* entityTemplate) : GameEntity(entityTemplate) {}
    ~ParticleSystemEntity() override;

    void Init() override;
    void PostInit() override;
    void Update() override;
    void PostUpdate() override;
    kesto::String GetTemplateName() const override { return PetSceneNames::ParticleSystem(); }
    void SetEnabled(bool enabled) override;
    void TouchTransform(bool onlySelf) override;

    // Restarts the system and hands it to the deco, then enables and plays the entity.
    void AttachTo(Deco& deco);
    using GameEntity::AttachTo;

    const std::shared_ptr<ps::ParticleSystem>& GetSystem() const { return m_system; }
    std::uint32_t GetTemplateId() const { return m_templateId; }

private:
    ps::ParticleTemplate* m_template = nullptr;
    std::shared_ptr<ps::ParticleSystem> m_system;
    std::uint32_t m_templateId = 0;
};

}  // namespace game
