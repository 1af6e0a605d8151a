#include "game/petscene/ExtendedTamsaFile.h"

#include "datarecords/tamsa/Template.h"
#include "game/petscene/ParticleSystemEntity.h"
#include "game/petscene/PetSceneEntities.h"
#include "game/petscene/PetSceneMaterials.h"

namespace game {

tamsa::Entity* ExtendedTamsaFile::CreateEntity(const tamsa::Template* entityTemplate) {
    if (entityTemplate == nullptr) return nullptr;
    const kesto::String& name = entityTemplate->GetName();
    if (name == PetSceneNames::Deco()) return new Deco(entityTemplate);
    if (name == PetSceneNames::Material()) return new MaterialDef(entityTemplate);
    if (name == PetSceneNames::RenderPass()) return new RenderPassDef(entityTemplate);
    // Toys and the pet actor come with the pet models; until then they are plain entities.
    if (name == PetSceneNames::ParticleSystem()) return new ParticleSystemEntity(entityTemplate);
    return new tamsa::Entity(entityTemplate);
}

}  // namespace game
