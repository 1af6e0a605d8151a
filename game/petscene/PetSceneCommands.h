#pragma once
// The script commands of the pet scene, registered on a scene file's script
// host with a fixed prelude of waiting helpers. Commands act in the current
// namespace of the file whose host runs them (the namespace the script
// started in), take their entities by path, by id or
// as -1 (__this__) and -3 (__other__), raise no Lua errors and do nothing
// with an argument that is missing or of another class.

#include <cstdint>

namespace tamsa {
class ScriptHost;
}

namespace game {

class ExtendedTamsaFile;

// "Print", "Enable", "Disable", "Show", "Hide", "SetAllMaterials",
// "AddToyParticleEffect", "AddPetParticleEffect", "GetWaitTime",
// "SetGUIVisible", then the prelude ("Wait", "ShowDialog", ...).
void RegisterPetSceneScriptCommands(tamsa::ScriptHost& host, ExtendedTamsaFile& file);

// t rounded toward zero to whole frames, plus one frame (a frame of 0 ms counts as 1).
std::int64_t PetSceneWaitTime(std::int64_t t, std::uint32_t frameMs);

}  // namespace game
