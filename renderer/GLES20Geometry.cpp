/*
 * Keeps a mesh's vertex and index arrays and feeds them to OpenGL, either from buffers filled once
 * or from memory copied before a draw. The setters keep the caller's pointers, the lock methods
 * hand out arrays owned by the geometry, and the getters choose between these and the arrays of a
 * static source. Commit interleaves the static arrays into one vertex buffer and records the
 * offsets; BindAttributes later points the shader's attributes at them and streams the dynamic
 * arrays through a second buffer. Draw then issues the call, so the order is set or lock, Commit,
 * BindAttributes, Draw. Buffer bindings go through the shared state cache, which has to match what
 * OpenGL has bound.
 */
#include "renderer/GLES20Geometry.h"

#include <algorithm>
#include <cstring>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Memory.h"
#include "renderer/Driver.h"
#include "renderer/GLES20StateCache.h"
#include "renderer/ShaderData.h"
#include "renderer/gl/GLCalls.h"

namespace kesto {
namespace video {

namespace {

// Binds through the state cache: no call when the buffer is already bound.
void BindArrayBuffer(std::uint32_t buffer) {
    GLES20StateBlock& applied = GetAppliedState();
    if (applied.arrayBuffer == buffer) return;
    gl::BindBuffer(gl::ARRAY_BUFFER, buffer);
    applied.arrayBuffer = buffer;
}

// The index buffer has a binding point of its own, so it is tracked separately from the array
// buffer.
void BindElementArrayBuffer(std::uint32_t buffer) {
    GLES20StateBlock& applied = GetAppliedState();
    if (applied.elementArrayBuffer == buffer) return;
    gl::BindBuffer(gl::ELEMENT_ARRAY_BUFFER, buffer);
    applied.elementArrayBuffer = buffer;
}

// Deleting a bound buffer unbinds it in OpenGL; the cache follows, or a new
// buffer given the same name would be taken for bound.
void DeleteBuffer(std::uint32_t& buffer) {
    if (buffer == 0) return;
    gl::DeleteBuffers(1, &buffer);
    GLES20StateBlock& applied = GetAppliedState();
    // The cache is compared with the old name, so the name may be cleared only after these two
    // tests.
    if (applied.arrayBuffer == buffer) applied.arrayBuffer = 0;
    if (applied.elementArrayBuffer == buffer) applied.elementArrayBuffer = 0;
    buffer = 0;
}

// Without a driver the compile-time maximum is used; a negative count from the driver becomes 0,
// so the unit arrays are merely empty.
unsigned TextureUnitCount() {
    Driver* driver = System::GetDriver();
    const int units = driver != nullptr ? driver->GetMaxTextureUnits() : static_cast<int>(kMaxTextureUnits);
    return units > 0 ? static_cast<unsigned>(units) : 0u;
}

// The pointer has to become null, because GetVectorArray prefers an owned array to a given one
// whenever it is not null.
void FreeOwned(float*& array) {
    Free(array);
    array = nullptr;
}

// A normal component in [-1, 1] as a 16-bit integer, truncated.
std::int16_t PackComponent(float value) {
    // 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives 16383. Input outside the range may not fit
    // into 16 bits, so vectors must be normalised beforehand.
    return static_cast<std::int16_t>(value * 32767.0f);
}

// Writes 8 bytes: three packed components and a zero that keeps the next array on a 4-byte
// boundary. The fourth input float is ignored.
void PackVector(std::uint8_t* out, const float* v) {
    const std::int16_t packed[4] = {PackComponent(v[0]), PackComponent(v[1]), PackComponent(v[2]), 0};
    std::memcpy(out, packed, sizeof(packed));
}

// While a buffer is bound, OpenGL takes its pointer arguments as byte offsets into that buffer.
const void* Offset(int offset) {
    return reinterpret_cast<const void*>(static_cast<std::intptr_t>(offset));
}

// The location is also recorded, so the caller knows which arrays this geometry has switched on.
void EnableAttribute(std::uint32_t location, std::vector<std::uint32_t>& enabled) {
    gl::EnableVertexAttribArray(location);
    enabled.push_back(location);
}

}  // namespace

GLES20Geometry::GLES20Geometry(int positions, int normals, int colors, int texCoords, int indices, int units_)
    : Geometry(positions, normals, colors, texCoords, indices) {
    // A negative unit count asks for as many units as the driver offers. Offsets start at -1,
    // which stands for "not in the vertex buffer" throughout.
    const unsigned units = units_ >= 0 ? static_cast<unsigned>(units_) : TextureUnitCount();
    m_texCoords.assign(units, nullptr);
    m_texCoordsOffsets.assign(units, -1);
}

GLES20Geometry::~GLES20Geometry() {
    // The owned arrays are freed whatever the array bits say now: a bit
    // cleared after a lock must not leak the array.
    FreeOwned(m_ownedPositions);
    FreeOwned(m_ownedNormals);
    FreeOwned(m_ownedTangents);
    // With a static source, Commit copies the source's buffer names into these members. Deleting
    // them here would take the buffers away from the source and from other geometries that share
    // it.
    if (m_staticSource == nullptr) {
        DeleteBuffer(m_vertexBuffer);
        DeleteBuffer(m_indexBuffer);
    }
    // The stream buffer is never copied from a source, so it is released in both cases.
    DeleteBuffer(m_streamBuffer);
}

// Finds how many vertices a draw can read, which is the amount BindAttributes has to copy. Indices
// 0, 2, 5 give 6, because the array must reach up to vertex 5. Without indices m_indexCount is
// itself the number of vertices, as in Draw. The scan covers the whole index list on each call.
std::uint32_t GLES20Geometry::DrawnVertexCount() const {
    const std::uint16_t* indices = GetIndices();
    if (indices == nullptr) return m_indexCount;
    std::uint32_t largest = 0;
    for (std::uint32_t i = 0; i < m_indexCount; ++i) largest = std::max<std::uint32_t>(largest, indices[i]);
    return m_indexCount > 0 ? largest + 1 : 0;
}

const GLES20Geometry* GLES20Geometry::Source() const {
    // Gives null both when there is no source and when the source is another kind of Geometry.
    return dynamic_cast<const GLES20Geometry*>(m_staticSource);
}

// Picks the array behind a getter. A dynamic array belongs to this geometry, with the locked copy
// going before the given pointer; otherwise a static source is asked through `fromSource`, and the
// given pointer is the last choice.
const float* GLES20Geometry::GetVectorArray(std::uint32_t bit, int storage, const float* given,
                                            const float* owned,
                                            const float* (Geometry::*fromSource)() const) const {
    if (!HasArray(bit)) return nullptr;
    if (storage == STORAGE_DYNAMIC) return owned != nullptr ? owned : given;
    if (m_staticSource != nullptr) return (m_staticSource->*fromSource)();
    return given;
}

// Returns writable memory for a dynamic array and allocates it on the first lock. Static arrays
// give null, because their data may already sit in a buffer. The result can also be null when
// there are no vertices or the allocation fails, so callers have to check it.
float* GLES20Geometry::LockVectorArray(std::uint32_t bit, int storage, float*& owned, bool& lockMark) {
    if (!HasArray(bit) || storage == STORAGE_STATIC) return nullptr;
    if (owned == nullptr && storage == STORAGE_DYNAMIC && m_vertexCount != 0) {
        const std::size_t bytes = static_cast<std::size_t>(m_vertexCount) * 16;
        owned = static_cast<float*>(Malloc(bytes));
        // The new array starts at zero and takes nothing over from a pointer given earlier. From
        // here on the getter returns this array, so the caller must write the vertices it needs.
        if (owned != nullptr) std::memset(owned, 0, bytes);
    }
    lockMark = true;
    return owned;
}

void GLES20Geometry::SetPositions(const float* positions) {
    if (!HasArray(ARRAY_POSITIONS)) return;
    // The owned array would hide the new pointer, so it is freed first. Memory obtained from an
    // earlier lock is invalid afterwards. The new array is not copied and must stay alive while
    // the geometry reads it.
    FreeOwned(m_ownedPositions);
    m_positions = positions;
}

const float* GLES20Geometry::GetPositions() const {
    return GetVectorArray(ARRAY_POSITIONS, m_positionsStorage, m_positions, m_ownedPositions,
                          &Geometry::GetPositions);
}

float* GLES20Geometry::LockPositions() {
    return LockVectorArray(ARRAY_POSITIONS, m_positionsStorage, m_ownedPositions, m_positionsLocked);
}

void GLES20Geometry::SetNormals(const float* normals) {
    if (!HasArray(ARRAY_NORMALS)) return;
    FreeOwned(m_ownedNormals);
    m_normals = normals;
}

const float* GLES20Geometry::GetNormals() const {
    return GetVectorArray(ARRAY_NORMALS, m_normalsStorage, m_normals, m_ownedNormals, &Geometry::GetNormals);
}

float* GLES20Geometry::LockNormals() {
    return LockVectorArray(ARRAY_NORMALS, m_normalsStorage, m_ownedNormals, m_normalsLocked);
}

void GLES20Geometry::SetTangents(const float* tangents) {
    if (!HasArray(ARRAY_TANGENTS)) return;
    FreeOwned(m_ownedTangents);
    m_tangents = tangents;
}

const float* GLES20Geometry::GetTangents() const {
    // Tangents have no storage setting of their own and follow that of the normals, here and in
    // Commit.
    return GetVectorArray(ARRAY_TANGENTS, m_normalsStorage, m_tangents, m_ownedTangents,
                          &Geometry::GetTangents);
}

float* GLES20Geometry::LockTangents() {
    return LockVectorArray(ARRAY_TANGENTS, m_normalsStorage, m_ownedTangents, m_tangentsLocked);
}

void GLES20Geometry::SetColors(const std::uint32_t* colors) {
    if (HasArray(ARRAY_COLORS)) m_colors = colors;
}

const std::uint32_t* GLES20Geometry::GetColors() const {
    if (!HasArray(ARRAY_COLORS)) return nullptr;
    // Colours are taken from the source only while they are static; dynamic colours stay with this
    // geometry even if it shares the rest.
    if (m_staticSource != nullptr && m_colorsStorage == STORAGE_STATIC) return m_staticSource->GetColors();
    return m_colors;
}

void GLES20Geometry::SetTexCoords(unsigned unit, const float* texCoords) {
    // Two limits apply: the first bounds the shift that selects the array bit, the second is the
    // number of units this geometry was created with.
    if (unit >= kMaxTexCoordUnits || unit >= m_texCoords.size()) return;
    if (!HasArray(ARRAY_TEXCOORDS0 << unit)) return;
    m_texCoords[unit] = texCoords;
}

const float* GLES20Geometry::GetTexCoords(unsigned unit) const {
    if (unit >= kMaxTexCoordUnits || !HasArray(ARRAY_TEXCOORDS0 << unit)) return nullptr;
    if (m_staticSource != nullptr && m_texCoordsStorage == STORAGE_STATIC) {
        return m_staticSource->GetTexCoords(unit);
    }
    return unit < m_texCoords.size() ? m_texCoords[unit] : nullptr;
}

// A null result is valid and means that the vertices are drawn in sequence.
const std::uint16_t* GLES20Geometry::GetIndices() const {
    if (m_staticSource != nullptr && m_indicesStorage == STORAGE_STATIC) return m_staticSource->GetIndices();
    return m_indices;
}

int GLES20Geometry::GetTexCoordsOffset(unsigned unit) const {
    return unit < m_texCoordsOffsets.size() ? m_texCoordsOffsets[unit] : -1;
}

// Clears the marks only; the owned arrays stay allocated and go on supplying the data.
void GLES20Geometry::Unlock() {
    m_positionsLocked = false;
    m_normalsLocked = false;
    m_tangentsLocked = false;
}

// Brings the buffers up to date with the static arrays and ends the locks. With a source of the
// same class nothing is uploaded: names, offsets and stride are copied as they are now. The source
// must therefore be committed first, and after it is committed again its dependants need a Commit
// too, because its buffers have been replaced.
void GLES20Geometry::Commit() {
    if (const GLES20Geometry* source = Source()) {
        m_vertexBuffer = source->m_vertexBuffer;
        m_positionsOffset = source->m_positionsOffset;
        m_normalsOffset = source->m_normalsOffset;
        m_tangentsOffset = source->m_tangentsOffset;
        m_colorsOffset = source->m_colorsOffset;
        for (std::size_t i = 0; i < m_texCoordsOffsets.size() && i < source->m_texCoordsOffsets.size(); ++i) {
            m_texCoordsOffsets[i] = source->m_texCoordsOffsets[i];
        }
        m_indexBuffer = source->m_indexBuffer;
        m_stride = source->m_stride;
        Unlock();
        return;
    }

    if (m_positionsStorage == STORAGE_STATIC || m_normalsStorage == STORAGE_STATIC ||
        m_colorsStorage == STORAGE_STATIC || m_texCoordsStorage == STORAGE_STATIC) {
        // The old buffer goes first, which also clears it from the state cache, so the bind below
        // really happens even if OpenGL hands out the same name again.
        DeleteBuffer(m_vertexBuffer);
        gl::GenBuffers(1, &m_vertexBuffer);
        BindArrayBuffer(m_vertexBuffer);

        // Arrays that are not static become null here and so take no room in the vertex.
        const float* positions = m_positionsStorage == STORAGE_STATIC ? GetPositions() : nullptr;
        const float* normals = m_normalsStorage == STORAGE_STATIC ? GetNormals() : nullptr;
        const float* tangents = m_normalsStorage == STORAGE_STATIC ? GetTangents() : nullptr;
        const std::uint32_t* colors = m_colorsStorage == STORAGE_STATIC ? GetColors() : nullptr;

        // Texture coordinates take their place in the vertex whatever their
        // storage; only static ones are read from the buffer when drawing.
        int stride = 0;
        // Each array present is placed at the running stride. Positions, normals, colours and one
        // set of texture coordinates land at 0, 16, 24 and 28, and the stride is 36. Positions
        // remain four floats, while normals and tangents shrink from 16 to 8 bytes.
        m_positionsOffset = m_normalsOffset = m_tangentsOffset = m_colorsOffset = -1;
        if (positions != nullptr) {
            m_positionsOffset = stride;
            stride += 16;
        }
        if (normals != nullptr) {
            m_normalsOffset = stride;
            stride += 8;
        }
        if (tangents != nullptr) {
            m_tangentsOffset = stride;
            stride += 8;
        }
        if (colors != nullptr) {
            m_colorsOffset = stride;
            stride += 4;
        }
        for (std::size_t unit = 0; unit < m_texCoordsOffsets.size(); ++unit) {
            m_texCoordsOffsets[unit] = -1;
            if (GetTexCoords(static_cast<unsigned>(unit)) != nullptr) {
                m_texCoordsOffsets[unit] = stride;
                stride += 8;
            }
        }
        m_stride = stride;

        const std::size_t bytes = static_cast<std::size_t>(m_vertexCount) * static_cast<std::size_t>(stride);
        std::vector<std::uint8_t> local;
        std::uint8_t* scratch = nullptr;
        if (SystemImpl* impl = System::GetImpl())
            scratch = static_cast<std::uint8_t*>(impl->GetTempBuffer(0, bytes));
        // Falls back to a local block if no temporary buffer was available. The vector is declared
        // outside this branch so that it lives until the upload.
        if (scratch == nullptr) {
            local.resize(bytes);
            scratch = local.data();
        }
        for (std::uint32_t v = 0; v < m_vertexCount; ++v) {
            std::uint8_t* vertex = scratch + static_cast<std::size_t>(v) * stride;
            // The step differs by array: four floats per vertex for positions, normals and
            // tangents, one 32-bit value for colours and two floats for texture coordinates.
            if (positions != nullptr) std::memcpy(vertex + m_positionsOffset, positions + v * 4, 16);
            if (normals != nullptr) PackVector(vertex + m_normalsOffset, normals + v * 4);
            if (tangents != nullptr) PackVector(vertex + m_tangentsOffset, tangents + v * 4);
            if (colors != nullptr) std::memcpy(vertex + m_colorsOffset, colors + v, 4);
            for (std::size_t unit = 0; unit < m_texCoordsOffsets.size(); ++unit) {
                if (m_texCoordsOffsets[unit] < 0) continue;
                std::memcpy(vertex + m_texCoordsOffsets[unit],
                            GetTexCoords(static_cast<unsigned>(unit)) + v * 2, 8);
            }
        }
        // OpenGL copies the data during this call, so the scratch memory may be reused right after
        // it.
        gl::BufferData(gl::ARRAY_BUFFER, static_cast<gl::GLsizeiptr>(bytes), bytes != 0 ? scratch : nullptr,
                       gl::STATIC_DRAW);
    }

    const std::uint16_t* indices = GetIndices();
    // Decided apart from the vertex arrays: static indices get a buffer even when the vertices are
    // all dynamic. An index takes 2 bytes.
    if (indices != nullptr && m_indicesStorage == STORAGE_STATIC) {
        DeleteBuffer(m_indexBuffer);
        gl::GenBuffers(1, &m_indexBuffer);
        BindElementArrayBuffer(m_indexBuffer);
        gl::BufferData(gl::ELEMENT_ARRAY_BUFFER, static_cast<gl::GLsizeiptr>(m_indexCount) * 2, indices,
                       gl::STATIC_DRAW);
    }
    Unlock();
}

// Works in two passes: the first points attributes at the static vertex buffer, the second streams
// the dynamic arrays. An attribute found in neither is not enabled and does not appear in
// `enabled`.
void GLES20Geometry::BindAttributes(const ShaderAttribute* attributes, unsigned count,
                                    std::vector<std::uint32_t>& enabled) {
    if (m_vertexBuffer != 0) {
        bool allBound = true;
        for (unsigned i = 0; i < count; ++i) {
            const ShaderAttribute& a = attributes[i];
            if (!a.isUsed || a.semantic > ShaderAttribute::SEMANTIC_UV7) continue;
            const std::uint32_t location = static_cast<std::uint32_t>(a.location);
            int offset = -1;
            gl::GLint size = 4;
            gl::GLenum type = gl::FLOAT;
            gl::GLboolean normalized = 0;
            switch (a.semantic) {
                case ShaderAttribute::SEMANTIC_POSITIONS:
                    // The storage is tested along with the offset, as only static arrays may be
                    // read from the buffer.
                    if (m_positionsStorage == STORAGE_STATIC) offset = m_positionsOffset;
                    break;
                case ShaderAttribute::SEMANTIC_NORMALS:
                case ShaderAttribute::SEMANTIC_TANGENTS:
                    if (m_normalsStorage == STORAGE_STATIC) {
                        offset = a.semantic == ShaderAttribute::SEMANTIC_NORMALS ? m_normalsOffset
                                                                                 : m_tangentsOffset;
                    }
                    // Matches PackVector: normalised shorts, so a stored 32767 reaches the shader
                    // as 1.0.
                    type = gl::SHORT;
                    normalized = 1;
                    break;
                case ShaderAttribute::SEMANTIC_COLORS:
                    if (m_colorsStorage == STORAGE_STATIC) offset = m_colorsOffset;
                    type = gl::UNSIGNED_BYTE;
                    normalized = 1;
                    break;
                default: {
                    // Needed because Commit records an offset for dynamic coordinates as well.
                    // Without this test the shader would read the copy made at the last Commit
                    // instead of the current values.
                    if (m_texCoordsStorage != STORAGE_STATIC) break;
                    const unsigned unit = static_cast<unsigned>(a.semantic - ShaderAttribute::SEMANTIC_UV0);
                    offset = GetTexCoordsOffset(unit);
                    // A unit the mesh lacks falls back to unit 0, so a shader asking for a second
                    // set on a mesh with one set reads the first. The streaming pass does the
                    // same.
                    if (offset < 0) offset = GetTexCoordsOffset(0);
                    size = 2;
                    break;
                }
            }
            if (offset < 0) {
                allBound = false;
                continue;
            }
            // VertexAttribPointer captures the buffer bound at the time of the call, so the bind
            // has to come first.
            BindArrayBuffer(m_vertexBuffer);
            gl::VertexAttribPointer(location, size, type, normalized, m_stride, Offset(offset));
            EnableAttribute(location, enabled);
        }
        // Leaves before the index scan and the copying below when the buffer served all the used
        // attributes.
        if (allBound) return;
    }

    // Arrays in the application's memory are copied into a buffer of the
    // geometry's own before the draw, as many vertices as it reads: a driver
    // then never reads (or keeps) a pointer into memory the engine reuses.
    struct Streamed {
        std::uint32_t location;
        gl::GLint size;
        gl::GLenum type;
        gl::GLboolean normalized;
        const void* pointer;
        std::size_t bytes;
    };
    Streamed streamed[16];
    unsigned streamedCount = 0;
    const std::size_t vertices = DrawnVertexCount();
    for (unsigned i = 0; i < count && streamedCount < 16; ++i) {
        const ShaderAttribute& a = attributes[i];
        if (!a.isUsed || a.semantic > ShaderAttribute::SEMANTIC_UV7) continue;
        const void* pointer = nullptr;
        gl::GLint size = 4;
        gl::GLenum type = gl::FLOAT;
        gl::GLboolean normalized = 0;
        switch (a.semantic) {
            case ShaderAttribute::SEMANTIC_POSITIONS:
                // Only dynamic arrays are picked up in this pass, so an attribute already pointed
                // at the static buffer is not redirected.
                if (m_positionsStorage == STORAGE_DYNAMIC) pointer = GetPositions();
                break;
            case ShaderAttribute::SEMANTIC_NORMALS:
                // Normals are streamed as the four floats they are stored as; the packing to
                // shorts applies to the static buffer alone.
                if (m_normalsStorage == STORAGE_DYNAMIC) pointer = GetNormals();
                break;
            case ShaderAttribute::SEMANTIC_TANGENTS:
                if (m_normalsStorage == STORAGE_DYNAMIC) pointer = GetTangents();
                break;
            case ShaderAttribute::SEMANTIC_COLORS:
                if (m_colorsStorage == STORAGE_DYNAMIC) pointer = GetColors();
                type = gl::UNSIGNED_BYTE;
                normalized = 1;
                break;
            default: {
                if (m_texCoordsStorage != STORAGE_DYNAMIC) break;
                const unsigned unit = static_cast<unsigned>(a.semantic - ShaderAttribute::SEMANTIC_UV0);
                pointer = GetTexCoords(unit);
                if (pointer == nullptr) pointer = GetTexCoords(0);
                size = 2;
                break;
            }
        }
        if (pointer == nullptr) continue;
        // Gives the size of one component. For 6 vertices, positions take 6 * 4 * 4 = 96 bytes,
        // colours 6 * 4 * 1 = 24 and texture coordinates 6 * 2 * 4 = 48.
        const std::size_t component = type == gl::UNSIGNED_BYTE ? 1 : 4;
        streamed[streamedCount++] = Streamed{static_cast<std::uint32_t>(a.location),
                                             size,
                                             type,
                                             normalized,
                                             pointer,
                                             vertices * static_cast<std::size_t>(size) * component};
    }
    if (streamedCount == 0) return;
    // One block, each array at a 16-byte boundary.
    std::size_t offsets[16];
    std::size_t total = 0;
    for (unsigned i = 0; i < streamedCount; ++i) {
        offsets[i] = total;
        // Sizes are rounded up to a multiple of 16: blocks of 96, 24 and 48 bytes start at 0, 96
        // and 128, and the total is 176.
        total += (streamed[i].bytes + 15) / 16 * 16;
    }
    m_streamBytes.resize(total);
    for (unsigned i = 0; i < streamedCount; ++i) {
        if (streamed[i].bytes > 0)
            std::memcpy(m_streamBytes.data() + offsets[i], streamed[i].pointer, streamed[i].bytes);
    }
    // Created on the first draw that needs it and kept for later ones; the upload below replaces
    // its whole contents.
    if (m_streamBuffer == 0) gl::GenBuffers(1, &m_streamBuffer);
    BindArrayBuffer(m_streamBuffer);
    gl::BufferData(gl::ARRAY_BUFFER, static_cast<gl::GLsizeiptr>(total), m_streamBytes.data(),
                   gl::STREAM_DRAW);
    for (unsigned i = 0; i < streamedCount; ++i) {
        const Streamed& array = streamed[i];
        // A stride of 0 means tightly packed, since the streamed arrays follow one another and are
        // not interleaved.
        gl::VertexAttribPointer(array.location, array.size, array.type, array.normalized, 0,
                                Offset(static_cast<int>(offsets[i])));
        EnableAttribute(array.location, enabled);
    }
}

// Issues the draw call with the attributes as BindAttributes left them. A combination of primitive
// and index type without a matching mode draws nothing.
void GLES20Geometry::Draw() {
    gl::GLenum mode = 0;
    if (m_primitiveType == PRIMITIVE_TRIANGLES && m_indexType == INDEX_LIST) {
        mode = gl::TRIANGLES;
    } else if (m_primitiveType == PRIMITIVE_TRIANGLES && m_indexType == INDEX_STRIP) {
        mode = gl::TRIANGLE_STRIP;
    } else if (m_primitiveType == PRIMITIVE_LINES && m_indexType == INDEX_LIST) {
        mode = gl::LINES;
    } else if (m_primitiveType == PRIMITIVE_LINES && m_indexType == INDEX_STRIP) {
        mode = gl::LINE_STRIP;
    } else {
        return;
    }
    const gl::GLsizei count = static_cast<gl::GLsizei>(m_indexCount);
    const std::uint16_t* indices = GetIndices();
    if (indices == nullptr) {
        // Without indices the index count serves as the number of vertices, starting at the first.
        gl::DrawArrays(mode, 0, count);
        return;
    }
    // Bound even when the name is 0: with another buffer still bound, OpenGL would take the
    // `indices` pointer as an offset into it. With a buffer of its own, the null pointer means
    // offset 0.
    BindElementArrayBuffer(m_indexBuffer);
    gl::DrawElements(mode, count, gl::UNSIGNED_SHORT, m_indexBuffer != 0 ? nullptr : indices);
}

}  // namespace video
}  // namespace kesto
