/*
 * Resolves what a pet-scene entity names (a string param, an entity id or a render layer) against
 * the current file or driver at the time of the call, keeping no state and answering a missing
 * link with false, null or -1.
 */
#include "game/petscene/SceneParams.h"

#include "datarecords/tamsa/Entity.h"
#include "datarecords/tamsa/NameSpace.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "datarecords/tamsa/ValueComponent.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Scene3D/Scene.h"
#include "renderer/Driver.h"

namespace game::scene_params {

bool ReadString(const tamsa::Entity& entity, const kesto::String& name, kesto::String& out,
                std::size_t index) {
    // A text value is tried second, after GetParamString has refused the param; index is checked
    // against the component count before the subscript.
    if (entity.GetParamString(name, out, index)) return true;
    const tamsa::Param* param = entity.FindParam(name);
    if (param == nullptr || index >= param->GetComponents().size()) return false;
    const std::string* text = param->GetComponents()[index].GetText();
    if (text == nullptr) return false;
    out = kesto::String(*text);
    return true;
}

tamsa::Entity* FindInCurrentNameSpace(std::uint32_t id) {
    tamsa::TamsaFile* file = tamsa::TamsaFile::GetCurrent();
    tamsa::NameSpace* space = file != nullptr ? file->GetNameSpace() : nullptr;
    return space != nullptr ? space->entities.FindById(id) : nullptr;
}

int LayerIdOf(const kesto::String& name) {
    kesto::video::Driver* driver = kesto::System::GetDriver();
    return driver != nullptr ? static_cast<int>(driver->GetLayerId(name)) : -1;
}

bool IsSceneLayer(int layer) {
    // LayerIdOf's -1 for a missing driver fails the first test.
    return layer >= 0 && layer < kesto::scene::Scene::kLayerCount;
}

}  // namespace game::scene_params
