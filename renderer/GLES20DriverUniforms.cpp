// The GLES 2.0 driver's automatic uniforms: resolving semantics, the
// per-pass values and the uploads with their change detection.

#include <cstring>

#include "master_libs/Kesto/scene/Node.h"
#include "renderer/GLES20Driver.h"
#include "renderer/GLES20RenderJob.h"
#include "renderer/Geometry.h"
#include "renderer/Material.h"
#include "renderer/RenderTarget.h"
#include "renderer/gl/GLCalls.h"

namespace kesto {
namespace video {

namespace {

// The allowed difference is absolute and applies to a single component: 1.0 and 1.0004 count as
// equal, 1.0 and 1.001 do not.
constexpr float kTolerance = 0.0005f;
// Turns a colour byte into a fraction of one: 0 gives 0 and 255 gives about 1.0001. One byte step
// is about 0.0039, well above kTolerance, so a colour that changes by a single step still counts
// as moved.
constexpr float kByteToUnit = 0.003922f;

// The uploads pass the address of the first x as a flat float array. Padding inside Vector3f would
// shift the second light and those after it.
static_assert(sizeof(core::Vector3f) == 3 * sizeof(float), "light arrays are sent as packed vec3");

// True when every component of `v` lies within the tolerance of `stored`;
// a missing stored value never matches.
bool Near(const float* stored, const float* v, int n) {
    if (stored == nullptr) return false;
    for (int i = 0; i < n; ++i) {
        // Written as a negated range test because comparisons with NaN are false: a NaN component
        // then counts as different and the value is sent again.
        if (!(stored[i] - kTolerance <= v[i] && v[i] <= stored[i] + kTolerance)) return false;
    }
    return true;
}

// Bitwise equality, stricter than Near: 0.0 and -0.0 differ. As in Near, a null stored array means
// nothing has been kept yet, so the caller sends.
bool Same(const float* stored, const float* v, int n) {
    return stored != nullptr && std::memcmp(stored, v, sizeof(float) * static_cast<std::size_t>(n)) == 0;
}

// The first three rows of a column-major matrix, as three vec4.
void Rows3(const core::Matrix4& m, float rows[12]) {
    for (int r = 0; r < 3; ++r) {
        // Row 0 becomes M[0], M[4], M[8], M[12], with the x translation in its last slot. The
        // fourth row is dropped, which loses nothing only when it is (0, 0, 0, 1).
        for (int c = 0; c < 4; ++c) rows[r * 4 + c] = m.M[c * 4 + r];
    }
}

// The x and y rows of a 2D transform: (m0, m4, m12) and (m1, m5, m13).
void Rows2(const core::Matrix4& m, float rows[6]) {
    const float r[6] = {m.M[0], m.M[4], m.M[12], m.M[1], m.M[5], m.M[13]};
    std::memcpy(rows, r, sizeof(r));
}

// Copies the bits through memcpy, since reading a float through an integer pointer would break the
// aliasing rules.
std::uint32_t FloatBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

float BitsFloat(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// Scales `v` to unit length with the engine's fast inverse square root (one
// refinement step); a zero vector stays as it is.
core::Vector3f Normalise(const core::Vector3f& v) {
    const float s = v.x * v.x + v.y * v.y + v.z * v.z;
    if (s == 0.0f) return v;
    // Subtracting the bits and halving them negates and halves the exponent, which gives a first
    // guess at 1/sqrt(s). For s = 2 the guess is 0.75 and the next line refines it to about
    // 0.7059, where the exact value is 0.7071. For s = 1 and s = 4 the result is 1 and 0.5, up to
    // rounding.
    const float y0 = BitsFloat((0xBE800000u - FloatBits(s)) >> 1);
    const float inv = y0 * (1.47f - 0.47f * s * y0 * y0);
    return v * inv;
}

// Sends a vec3 value that moved by more than the tolerance and keeps it.
void SendVec3IfMoved(ShaderUniform& u, const float v[3]) {
    // The comparison is with the value last sent, not the value last seen, so slow drift adds up:
    // a first step of 0.0003 is held back, a second one makes 0.0006 and is sent. A uniform of
    // another type is left alone.
    if (u.GetType() != ShaderUniform::TYPE_VEC3 || Near(u.GetValues(), v, 3)) return;
    gl::Uniform3fv(u.location, 1, v);
    u.SetValues(v);
}

void SendFloatIfChanged(ShaderUniform& u, float v) {
    // Compares exactly, with no tolerance, so the smallest change of a float is sent.
    if (u.GetType() != ShaderUniform::TYPE_FLOAT || u.GetFloat() == v) return;
    gl::Uniform1f(u.location, v);
    u.SetFloat(v);
}

}  // namespace

// Gives the driver's own table entries their types. Ids from 1 to LAST_MATRIX are taken as
// matrices without exception, so an id of another kind must not be placed in that range. Entry 0
// is left out because ResolveAutoUniform uses id 0 for "not resolved".
void GLES20Driver::ApplyAutoUniformDefaults() {
    using U = ShaderUniform;
    for (int id = 1; id <= autouniform::LAST_MATRIX; ++id) m_autoUniforms[id].SetType(U::TYPE_MATRIX);
    for (int id : {autouniform::CAMERA_POSITION, autouniform::MESH_CENTER, autouniform::FOG_COLOR}) {
        m_autoUniforms[id].SetType(U::TYPE_VEC3);
    }
    for (int id : {autouniform::DLIGHT_COUNT, autouniform::PLIGHT_COUNT, autouniform::FOG_ENABLED,
                   autouniform::MATERIAL_TEXTURE_COUNT, autouniform::MESH_HAS_NORMALS,
                   autouniform::MESH_HAS_COLORS, autouniform::MESH_LOD, autouniform::SHADER_LOD}) {
        m_autoUniforms[id].SetType(U::TYPE_INT);
    }
    m_autoUniforms[autouniform::FOG_START].SetType(U::TYPE_FLOAT);
    m_autoUniforms[autouniform::FOG_END].SetType(U::TYPE_FLOAT);
}

void GLES20Driver::SetIntAuto(int id, int value) {
    ShaderUniform& u = m_autoUniforms[id];
    if (u.GetInt() != value) u.SetInt(value);
}

// Tries three forms in turn: "$name" for a global uniform, a fixed semantic, and the render target
// ratio prefix followed by a target name. The uniform is written only after an id has been found,
// so a false result leaves it as it was. On success its type is replaced by the one that belongs
// to the semantic.
bool GLES20Driver::ResolveAutoUniform(ShaderUniform& uniform, const ci_string& semantic) {
    if (semantic.empty()) return false;
    int id = 0;
    ShaderUniform::UniformDataTypeEnum type = ShaderUniform::TYPE_NONE;
    static const ci_string kRatioPrefix = "rendertargetratio.";
    if (semantic[0] == '$') {
        // An unknown global name stands for the unnamed entry 0.
        const int index = FindGlobalUniform(String(semantic.c_str() + 1));
        // The global is bound by its index, so entries must keep their places for as long as
        // resolved uniforms refer to them. The fallback needs entry 0 to exist.
        const unsigned entry = index >= 0 ? static_cast<unsigned>(index) : 0u;
        id = autouniform::GLOBAL + static_cast<int>(entry);
        type = m_globalUniforms[entry].GetType();
    } else if (!FindFixedAutoUniform(semantic, id, type)) {
        if (semantic.compare(0, kRatioPrefix.size(), kRatioPrefix) != 0) return false;
        const int index = GetRenderTargetIndex(String(semantic.c_str() + kRatioPrefix.size()));
        // An unknown target name yields id 0, which the test below turns into a failure.
        id = index >= 0 ? autouniform::RENDER_TARGET_RATIO + index : 0;
        type = ShaderUniform::TYPE_VEC2;
    }
    if (id == 0) return false;
    uniform.autoId = id;
    uniform.isAuto = true;
    uniform.SetType(type);
    return true;
}

// Computes the values that depend on the job and the pass, and stores them in m_autoUniforms
// without touching OpenGL. It has to run before UploadAutoUniforms, which reads these entries for
// the integer uniforms and for the texture layer limit.
void GLES20Driver::UpdatePassUniforms(const GLES20RenderJob& job, int textureLayers,
                                      const std::vector<float>& lods) {
    // Packing comes first because the light counts are read from the packed arrays just below.
    m_lights.Pack();
    SetIntAuto(autouniform::DLIGHT_COUNT, m_lights.GetDirectional().count);
    SetIntAuto(autouniform::PLIGHT_COUNT, m_lights.GetPoint().count);
    SetIntAuto(autouniform::FOG_ENABLED, m_fogEnabled);
    SetIntAuto(autouniform::MATERIAL_TEXTURE_COUNT, textureLayers);
    const Geometry* geometry = job.GetGeometry();
    SetIntAuto(autouniform::MESH_HAS_NORMALS,
               geometry != nullptr && geometry->GetNormals() != nullptr ? 1 : 0);
    SetIntAuto(autouniform::MESH_HAS_COLORS, geometry != nullptr && geometry->GetColors() != nullptr ? 1 : 0);
    SetIntAuto(autouniform::MESH_LOD, job.GetValue());
    // The number of level-of-detail distances the job lies beyond.
    std::size_t level = lods.size();
    // The search starts at the far end and steps down while the distance is not beyond the entry,
    // so `lods` must be in ascending order. With {10, 50, 100}, a distance of 60 gives level 2 and
    // a distance of exactly 50 gives level 1. An empty list gives 0.
    const float distance = job.GetCameraDistance();
    while (level > 0 && distance <= lods[level - 1]) --level;
    SetIntAuto(autouniform::SHADER_LOD, static_cast<int>(level));
}

// Sends the automatic values to the program in use, so `uniforms` must belong to that program. An
// entry's cached value or version describes what its location last received, which is why the
// change tests are made per uniform and not once for the driver.
void GLES20Driver::UploadAutoUniforms(const GLES20RenderJob& job, ShaderUniform* uniforms, unsigned count) {
    using namespace autouniform;
    using U = ShaderUniform;
    for (unsigned i = 0; i < count; ++i) {
        ShaderUniform& u = uniforms[i];
        if (!u.isUsed || !u.isAuto) continue;
        const int id = u.autoId;
        const int location = u.location;

        if (id >= WORLD && id <= LAST_MATRIX) {
            // Texture matrices of layers the material does not have are skipped: with two layers,
            // TEXTURE2 and above are not sent. Their version is left alone, so a later pass with
            // more layers still notices the change.
            if (id >= TEXTURE0 && id <= TEXTURE7 &&
                id - TEXTURE0 >= m_autoUniforms[MATERIAL_TEXTURE_COUNT].GetInt()) {
                continue;
            }
            const MatrixCacheEntry& entry = m_matrices.Get(id);
            // An equal version means this uniform has already handled the matrix, and the row
            // extraction is saved as well.
            if (static_cast<int>(entry.version) == u.GetVersion()) continue;
            if (u.GetType() == U::TYPE_MATRIX) {
                // The transpose argument must be 0 in OpenGL ES 2.0.
                gl::UniformMatrix4fv(location, 1, 0, entry.matrix.M);
            } else if (u.GetType() == U::TYPE_3VEC4) {
                float rows[12];
                Rows3(entry.matrix, rows);
                // A new version does not have to mean new numbers, so the extracted rows are
                // compared before a call is spent on them.
                if (!Same(u.GetValues(), rows, 12)) {
                    gl::Uniform4fv(location, 3, rows);
                    u.SetValues(rows);
                }
            } else if (u.GetType() == U::TYPE_2VEC3) {
                float rows[6];
                Rows2(entry.matrix, rows);
                if (!Near(u.GetValues(), rows, 6)) {
                    gl::Uniform3fv(location, 2, rows);
                    u.SetValues(rows);
                }
            }
            // Recorded even when the rows matched and nothing was sent, otherwise the same rows
            // would be extracted and compared again on the next call.
            u.SetVersion(static_cast<int>(entry.version));
            continue;
        }

        const PackedLights& dlights = m_lights.GetDirectional();
        const PackedLights& plights = m_lights.GetPoint();
        switch (id) {
            case CAMERA_POSITION:
            case CAMERA_POSITION_OS:
            case MESH_CENTER: {
                core::Vector3f v = job.GetPosition();
                if (id != MESH_CENTER) {
                    // Without a camera the origin stands in for its position; the object-space
                    // variant then takes that point through the inverse world matrix.
                    v = m_camera != nullptr ? m_camera->GetAbsolutePosition() : core::Vector3f::Zero;
                    if (id == CAMERA_POSITION_OS) m_matrices.Get(WORLD_I).matrix.TransformVect(v);
                }
                const float values[3] = {v.x, v.y, v.z};
                SendVec3IfMoved(u, values);
                break;
            }
            case DLIGHT_COUNT:
            case PLIGHT_COUNT:
            case FOG_ENABLED:
            case MATERIAL_TEXTURE_COUNT:
            case MESH_HAS_NORMALS:
            case MESH_HAS_COLORS:
            case MESH_LOD:
            case SHADER_LOD: {
                const int value = m_autoUniforms[id].GetInt();
                if (u.GetType() == U::TYPE_INT && u.GetInt() != value) {
                    gl::Uniform1i(location, value);
                    u.SetInt(value);
                }
                break;
            }
            case DLIGHT_DIRECTION:
            case DLIGHT_AMBIENT:
            case DLIGHT_DIFFUSE:
            case DLIGHT_SPECULAR:
            case PLIGHT_POSITION:
            case PLIGHT_AMBIENT:
            case PLIGHT_DIFFUSE:
            case PLIGHT_SPECULAR: {
                // Relies on the directional light ids lying below the point light ids in the
                // enumeration.
                const bool directional = id <= DLIGHT_SPECULAR;
                const PackedLights& lights = directional ? dlights : plights;
                // With no lights the array keeps its old contents and its version stays
                // unrecorded. A shader has to go by the count uniform and not by the array.
                if (lights.count < 1 || static_cast<int>(lights.version) == u.GetVersion()) break;
                const int kind = directional ? id - DLIGHT_DIRECTION : id - PLIGHT_POSITION;
                // Offsets from the first id of the kind: 0 vectors, 2 ambient, 3 diffuse, 4 specular.
                const core::Vector3f* array = kind == 0   ? lights.vectors
                                              : kind == 2 ? lights.ambient
                                              : kind == 3 ? lights.diffuse
                                                          : lights.specular;
                gl::Uniform3fv(location, lights.count, &array[0].x);
                u.SetVersion(static_cast<int>(lights.version));
                break;
            }
            // Sent without a version test, because the result depends on the world matrix as well
            // as on the lights and can differ between jobs while the lights stay the same.
            case DLIGHT_DIRECTION_OS:
            case PLIGHT_POSITION_OS: {
                const PackedLights& lights = id == DLIGHT_DIRECTION_OS ? dlights : plights;
                if (lights.count < 1) break;
                const core::Matrix4& inverseWorld = m_matrices.Get(WORLD_I).matrix;
                // Holds kMax entries, so the packed count must not exceed that.
                core::Vector3f local[PackedLights::kMax];
                for (int k = 0; k < lights.count; ++k) {
                    if (id == DLIGHT_DIRECTION_OS) {
                        inverseWorld.RotateVect(local[k], lights.vectors[k]);
                        // The inverse world matrix may carry scale: a mesh scaled by 2 shrinks a
                        // unit direction to length 0.5, and this brings it back to 1. Positions
                        // take the full transform instead, translation included.
                        local[k] = Normalise(local[k]);
                    } else {
                        inverseWorld.TransformVect(local[k], lights.vectors[k]);
                    }
                }
                gl::Uniform3fv(location, lights.count, &local[0].x);
                break;
            }
            case FOG_COLOR: {
                const float values[3] = {static_cast<float>(m_fogColor.GetRed()) * kByteToUnit,
                                         static_cast<float>(m_fogColor.GetGreen()) * kByteToUnit,
                                         static_cast<float>(m_fogColor.GetBlue()) * kByteToUnit};
                SendVec3IfMoved(u, values);
                break;
            }
            case FOG_START:
                SendFloatIfChanged(u, m_fogStart);
                break;
            case FOG_END:
                SendFloatIfChanged(u, m_fogEnd);
                break;
            case FOG_RANGE:
                SendFloatIfChanged(u, m_fogRange);
                break;
            case FOG_RANGE_I:
                SendFloatIfChanged(u, m_fogRangeInv);
                break;
            case MATERIAL_COLOR: {
                const Material* material = job.GetMaterial();
                // A job without a material leaves the last colour in place.
                if (material == nullptr || u.GetType() != U::TYPE_VEC4) break;
                const Color c = material->GetColor();
                const float values[4] = {static_cast<float>(c.GetRed()) * kByteToUnit,
                                         static_cast<float>(c.GetGreen()) * kByteToUnit,
                                         static_cast<float>(c.GetBlue()) * kByteToUnit,
                                         static_cast<float>(c.GetAlpha()) * kByteToUnit};
                if (Near(u.GetValues(), values, 4)) break;
                gl::Uniform4fv(location, 1, values);
                u.SetValues(values);
                break;
            }
            // The viewport goes out as x, y, width and height, with no comparison and nothing
            // kept.
            case DRIVER_VIEWPORT: {
                const float values[4] = {
                    static_cast<float>(m_viewport.min.x), static_cast<float>(m_viewport.min.y),
                    static_cast<float>(m_viewport.GetWidth()), static_cast<float>(m_viewport.GetHeight())};
                gl::Uniform4fv(location, 1, values);
                break;
            }
            case PROJ2D:
                if (u.GetType() == U::TYPE_MATRIX) {
                    // This matrix has no version to test here, so its values are compared: exactly
                    // for the full matrix and the three rows, within the tolerance for the 2D
                    // rows.
                    if (Same(u.GetValues(), m_proj2d.M, 16)) break;
                    gl::UniformMatrix4fv(location, 1, 0, m_proj2d.M);
                    u.SetValues(m_proj2d.M);
                } else if (u.GetType() == U::TYPE_3VEC4) {
                    float rows[12];
                    Rows3(m_proj2d, rows);
                    if (Same(u.GetValues(), rows, 12)) break;
                    gl::Uniform4fv(location, 3, rows);
                    u.SetValues(rows);
                } else if (u.GetType() == U::TYPE_2VEC3) {
                    float rows[6];
                    Rows2(m_proj2d, rows);
                    if (Near(u.GetValues(), rows, 6)) break;
                    gl::Uniform3fv(location, 2, rows);
                    u.SetValues(rows);
                }
                break;
            case DRIVER_FRAME:
                gl::Uniform1i(location, static_cast<int>(m_frameCount));
                break;
            case DRIVER_TIME:
                gl::Uniform1f(location, m_time);
                break;
            case DRIVER_FRACTIME:
                gl::Uniform1f(location, m_fracTime);
                break;
            default:
                if (id >= RENDER_TARGET_RATIO && id <= LAST_RENDER_TARGET_RATIO) {
                    // The share of the target's texture that its image covers.
                    const unsigned index = static_cast<unsigned>(id - RENDER_TARGET_RATIO);
                    RenderTarget* target =
                        index < GetRenderTargetCount() ? ResolvePrevious(GetRenderTarget(index)) : nullptr;
                    if (target == nullptr) break;
                    // An image 800 wide in a texture 1024 wide gives 800 / 1024 = 0.78125, the
                    // factor that limits texture coordinates to the filled part.
                    const float ratio[2] = {
                        static_cast<float>(target->GetWidth()) * target->GetInvTextureWidth(),
                        static_cast<float>(target->GetHeight()) * target->GetInvTextureHeight()};
                    gl::Uniform2fv(location, 1, ratio);
                } else if (id >= GLOBAL) {
                    const unsigned index = static_cast<unsigned>(id - GLOBAL);
                    // The index is checked against the table on every upload, since the id was
                    // fixed when the semantic was resolved.
                    if (index < m_globalUniforms.size()) UploadUniform(u, m_globalUniforms[index]);
                }
                break;
        }
    }
}

// Copies a value from `value` to the location of `cached` and updates the cache, or returns 0 when
// nothing was sent. The types must agree: a global whose type has changed since the semantic was
// resolved is not sent.
int GLES20Driver::UploadUniform(ShaderUniform& cached, const ShaderUniform& value) {
    using U = ShaderUniform;
    if (value.GetType() != cached.GetType()) return 0;
    switch (cached.GetType()) {
        case U::TYPE_INT:
            if (cached.GetInt() == value.GetInt()) return 0;
            gl::Uniform1i(cached.location, value.GetInt());
            cached.SetInt(value.GetInt());
            return 4;
        case U::TYPE_FLOAT:
            if (cached.GetFloat() == value.GetFloat()) return 0;
            gl::Uniform1f(cached.location, value.GetFloat());
            cached.SetFloat(value.GetFloat());
            return 4;
        case U::TYPE_MATRIX:
            // Matrices are compared by version alone, so whoever changes the global matrix must
            // also change its version for the new values to arrive.
            if (cached.GetVersion() == value.GetVersion()) return 0;
            gl::UniformMatrix4fv(cached.location, 1, 0, value.GetValues());
            cached.SetVersion(value.GetVersion());
            return 16;
        case U::TYPE_VEC2:
        case U::TYPE_VEC3:
        case U::TYPE_VEC4: {
            const int n = cached.GetComponentCount();
            // Vectors use the tolerance, unlike the exact integer and float cases above.
            if (Near(cached.GetValues(), value.GetValues(), n)) return 0;
            if (n == 2) {
                gl::Uniform2fv(cached.location, 1, value.GetValues());
            } else if (n == 3) {
                gl::Uniform3fv(cached.location, 1, value.GetValues());
            } else {
                gl::Uniform4fv(cached.location, 1, value.GetValues());
            }
            cached.SetValues(value.GetValues());
            return n * 4;
        }
        default:
            return 0;
    }
}

}  // namespace video
}  // namespace kesto
