#pragma once
// Automatic shader uniforms: engine values that a technique binds to a
// uniform by a semantic text ("matrix.worldViewProj", "fog.color", ...). The
// driver resolves a semantic to an id and uploads the value before each draw
// that uses it. Ids 0 to 72 are the fixed semantics (not every number is
// used), 73 to 1072 the size ratios of render targets (73 + list index), and
// 1074 and up the global uniforms (1074 + index).

#include "master_libs/Kesto/core/CiString.h"
#include "renderer/ShaderUniform.h"

namespace kesto {
namespace video {

namespace autouniform {

enum Id : int {
    // Transform slots 0 to 10 are ids 2 to 12.
    WORLD = 2,
    VIEW = 3,
    PROJ = 4,
    TEXTURE0 = 5,  // texture matrices of units 0 to 7: ids 5 to 12
    TEXTURE7 = 12,
    // Matrices derived from the slots.
    WORLD_I = 13,
    WORLD_IT = 14,
    VIEW_I = 15,
    VIEW_IT = 16,
    PROJ_I = 17,
    WORLD_VIEW_PROJ = 18,
    WORLD_VIEW_PROJ_I = 19,
    WORLD_VIEW_PROJ_IT = 20,
    WORLD_VIEW = 21,
    WORLD_VIEW_I = 22,
    WORLD_VIEW_IT = 23,
    VIEW_PROJ = 24,
    VIEW_PROJ_I = 25,
    LAST_MATRIX = 25,
    CAMERA_POSITION = 28,
    CAMERA_POSITION_OS = 29,
    DLIGHT_COUNT = 32,
    DLIGHT_DIRECTION = 33,
    DLIGHT_DIRECTION_OS = 34,
    DLIGHT_AMBIENT = 35,
    DLIGHT_DIFFUSE = 36,
    DLIGHT_SPECULAR = 37,
    PLIGHT_COUNT = 38,
    PLIGHT_POSITION = 39,
    PLIGHT_POSITION_OS = 40,
    PLIGHT_AMBIENT = 41,
    PLIGHT_DIFFUSE = 42,
    PLIGHT_SPECULAR = 43,
    FOG_ENABLED = 46,
    FOG_COLOR = 47,
    FOG_START = 48,
    FOG_END = 49,
    FOG_RANGE = 50,
    FOG_RANGE_I = 51,
    MATERIAL_TEXTURE_COUNT = 54,
    MATERIAL_COLOR = 55,
    MESH_CENTER = 58,
    MESH_HAS_NORMALS = 59,
    MESH_HAS_COLORS = 60,
    MESH_LOD = 61,
    SHADER_LOD = 64,
    DRIVER_VIEWPORT = 67,
    PROJ2D = 68,
    DRIVER_FRAME = 69,
    DRIVER_TIME = 70,
    DRIVER_FRACTIME = 71,
    RENDER_TARGET_RATIO = 73,  // + the target's list index
    LAST_RENDER_TARGET_RATIO = 1072,
    GLOBAL = 1074,  // + the global uniform's index
};

// Entries of the driver's table of current automatic values.
constexpr int kTableSize = 1076;

}  // namespace autouniform

// Looks `semantic` up among the fixed semantics (letter case ignored); on a
// match stores the id and the type the uniform gets.
bool FindFixedAutoUniform(const ci_string& semantic, int& id, ShaderUniform::UniformDataTypeEnum& type);

}  // namespace video
}  // namespace kesto
