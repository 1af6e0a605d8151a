/*
 * Creates the scene's entities by template name and supplies a host that does nothing for when no
 * game is attached. The constructor starts with that host, so GetHost has a target before SetHost
 * is called.
 */
#include "game/petscene/ExtendedTamsaFile.h"

#include "datarecords/tamsa/Template.h"
#include "game/petscene/ParticleSystemEntity.h"
#include "game/petscene/PetActor.h"
#include "game/petscene/PetSceneCommands.h"
#include "game/petscene/PetSceneEntities.h"
#include "game/petscene/PetSceneMaterials.h"

namespace game {

namespace {

class NullHost : public PetSceneHost {
public:
    void LoadFile(const kesto::String&, const kesto::String&) override {}
    bool IsWindowOpen(int) const override { return false; }
    void PlaySound(const kesto::String&, const kesto::String&) override {}
    void SetGUIVisible(bool) override {}
};

}  // namespace

PetSceneHost& NullPetSceneHost() {
    static NullHost host;
    return host;
}

ExtendedTamsaFile::ExtendedTamsaFile() : m_host(&NullPetSceneHost()) {
    RegisterPetSceneScriptCommands(GetScriptHost(), *this);
}

ExtendedTamsaFile::~ExtendedTamsaFile() {
    // Members are destroyed before the base class destructor runs, and the destructor of an
    // EntityScript still erases from m_scriptOwners. Deleting the namespaces here happens while
    // that set exists.
    DeleteNameSpaces();
}

// An unknown name still gives an entity; only a null template gives null. A toy and a pet actor
// also receive this file.
tamsa::Entity* ExtendedTamsaFile::CreateEntity(const tamsa::Template* entityTemplate) {
    if (entityTemplate == nullptr) return nullptr;
    const kesto::String& name = entityTemplate->GetName();
    if (name == PetSceneNames::Deco()) return new Deco(entityTemplate);
    if (name == PetSceneNames::Material()) return new MaterialDef(entityTemplate);
    if (name == PetSceneNames::RenderPass()) return new RenderPassDef(entityTemplate);
    if (name == PetSceneNames::Toy()) return new ToyDef(entityTemplate, *this);
    if (name == PetSceneNames::PetActor()) return new PetActor(entityTemplate, *this);
    if (name == PetSceneNames::ParticleSystem()) return new ParticleSystemEntity(entityTemplate);
    return new tamsa::Entity(entityTemplate);
}

}  // namespace game
