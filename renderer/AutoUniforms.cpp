#include "renderer/AutoUniforms.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kesto {
namespace video {

namespace {

struct Semantic {
    ci_string text;
    int id;
    ShaderUniform::UniformDataTypeEnum type;
};

using U = ShaderUniform;

// Tested in order; the first match wins.
const std::vector<Semantic>& Table() {
    static const std::vector<Semantic>* table = [] {
        auto* t = new std::vector<Semantic>{
            {"matrix.worldViewProj", autouniform::WORLD_VIEW_PROJ, U::TYPE_MATRIX},
            {"matrix.worldViewProjI", autouniform::WORLD_VIEW_PROJ_I, U::TYPE_MATRIX},
            {"matrix.worldViewProjIT", autouniform::WORLD_VIEW_PROJ_IT, U::TYPE_MATRIX},
            {"matrix.worldView", autouniform::WORLD_VIEW, U::TYPE_MATRIX},
            {"matrix.worldViewI", autouniform::WORLD_VIEW_I, U::TYPE_MATRIX},
            {"matrix.worldViewIT", autouniform::WORLD_VIEW_IT, U::TYPE_MATRIX},
            {"matrix.viewProj", autouniform::VIEW_PROJ, U::TYPE_MATRIX},
            {"matrix.viewProjI", autouniform::VIEW_PROJ_I, U::TYPE_MATRIX},
            {"matrix.world", autouniform::WORLD, U::TYPE_MATRIX},
            {"matrix.world.3vec4", autouniform::WORLD, U::TYPE_3VEC4},
            {"matrix.worldI", autouniform::WORLD_I, U::TYPE_MATRIX},
            {"matrix.worldIT", autouniform::WORLD_IT, U::TYPE_MATRIX},
            {"matrix.worldIT.3vec4", autouniform::WORLD_IT, U::TYPE_3VEC4},
            {"matrix.view", autouniform::VIEW, U::TYPE_MATRIX},
            {"matrix.viewI", autouniform::VIEW_I, U::TYPE_MATRIX},
            {"matrix.viewIT", autouniform::VIEW_IT, U::TYPE_MATRIX},
            {"matrix.proj", autouniform::PROJ, U::TYPE_MATRIX},
            {"matrix.projI", autouniform::PROJ_I, U::TYPE_MATRIX},
        };
        for (int unit = 0; unit < 8; ++unit) {
            char text[32];
            std::snprintf(text, sizeof(text), "matrix.texture%d", unit);
            t->push_back({text, autouniform::TEXTURE0 + unit, U::TYPE_MATRIX});
        }
        for (int unit = 0; unit < 8; ++unit) {
            char text[32];
            std::snprintf(text, sizeof(text), "matrix.texture%d.2vec3", unit);
            t->push_back({text, autouniform::TEXTURE0 + unit, U::TYPE_2VEC3});
        }
        const Semantic rest[] = {
            {"camera.position", autouniform::CAMERA_POSITION, U::TYPE_VEC3},
            {"camera.positionOS", autouniform::CAMERA_POSITION_OS, U::TYPE_VEC3},
            {"mesh.center", autouniform::MESH_CENTER, U::TYPE_VEC3},
            {"dlight.count", autouniform::DLIGHT_COUNT, U::TYPE_INT},
            {"plight.count", autouniform::PLIGHT_COUNT, U::TYPE_INT},
            {"dlight.direction", autouniform::DLIGHT_DIRECTION, U::TYPE_VEC3},
            {"dlight.directionOS", autouniform::DLIGHT_DIRECTION_OS, U::TYPE_VEC3},
            {"plight.position", autouniform::PLIGHT_POSITION, U::TYPE_VEC3},
            {"plight.positionOS", autouniform::PLIGHT_POSITION_OS, U::TYPE_VEC3},
            {"dlight.ambient", autouniform::DLIGHT_AMBIENT, U::TYPE_VEC3},
            {"dlight.diffuse", autouniform::DLIGHT_DIFFUSE, U::TYPE_VEC3},
            {"dlight.specular", autouniform::DLIGHT_SPECULAR, U::TYPE_VEC3},
            {"plight.ambient", autouniform::PLIGHT_AMBIENT, U::TYPE_VEC3},
            {"plight.diffuse", autouniform::PLIGHT_DIFFUSE, U::TYPE_VEC3},
            {"plight.specular", autouniform::PLIGHT_SPECULAR, U::TYPE_VEC3},
            {"fog.enabled", autouniform::FOG_ENABLED, U::TYPE_INT},
            {"fog.color", autouniform::FOG_COLOR, U::TYPE_VEC3},
            {"fog.start", autouniform::FOG_START, U::TYPE_FLOAT},
            {"fog.end", autouniform::FOG_END, U::TYPE_FLOAT},
            {"fog.range", autouniform::FOG_RANGE, U::TYPE_FLOAT},
            {"fog.rangeI", autouniform::FOG_RANGE_I, U::TYPE_FLOAT},
            {"material.textureCount", autouniform::MATERIAL_TEXTURE_COUNT, U::TYPE_INT},
            {"material.color", autouniform::MATERIAL_COLOR, U::TYPE_VEC4},
            {"mesh.hasColors", autouniform::MESH_HAS_COLORS, U::TYPE_INT},
            {"mesh.hasNormals", autouniform::MESH_HAS_NORMALS, U::TYPE_INT},
            {"mesh.lod", autouniform::MESH_LOD, U::TYPE_INT},
            {"shader.lod", autouniform::SHADER_LOD, U::TYPE_INT},
            {"driver.viewport", autouniform::DRIVER_VIEWPORT, U::TYPE_VEC4},
            {"matrix.proj2d", autouniform::PROJ2D, U::TYPE_MATRIX},
            {"matrix.proj2d.2vec3", autouniform::PROJ2D, U::TYPE_2VEC3},
            {"driver.frame", autouniform::DRIVER_FRAME, U::TYPE_INT},
            {"driver.time", autouniform::DRIVER_TIME, U::TYPE_FLOAT},
            {"driver.fractime", autouniform::DRIVER_FRACTIME, U::TYPE_FLOAT},
        };
        for (const Semantic& s : rest) t->push_back(s);
        return t;
    }();
    return *table;
}

}  // namespace

bool FindFixedAutoUniform(const ci_string& semantic, int& id, ShaderUniform::UniformDataTypeEnum& type) {
    for (const Semantic& s : Table()) {
        if (s.text == semantic) {
            id = s.id;
            type = s.type;
            return true;
        }
    }
    return false;
}

}  // namespace video
}  // namespace kesto
