#pragma once
// Reading scene-file params of the pet-scene classes: names may be written as
// name or text values; ids are checked against the current namespace.

#include <cstddef>
#include <cstdint>

#include "master_libs/Kesto/core/String.h"

namespace tamsa {
class Entity;
}

namespace game::scene_params {

// A name kind's name or a text; false (out unchanged) for a missing param or another kind.
bool ReadString(const tamsa::Entity& entity, const kesto::String& name, kesto::String& out,
                std::size_t index = 0);
// The entity of that id in the current namespace of the current file, or null.
tamsa::Entity* FindInCurrentNameSpace(std::uint32_t id);
// The driver's id of a render layer name; -1 without a driver.
int LayerIdOf(const kesto::String& name);
// The scene's layer lists hold ids 0 to 31.
bool IsSceneLayer(int layer);

}  // namespace game::scene_params
