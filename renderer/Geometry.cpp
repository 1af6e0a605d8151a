/*
 * Links a geometry to the one whose static arrays it shares by copying layout settings once; later
 * changes to the source's settings are not followed.
 */
#include "renderer/Geometry.h"

namespace kesto {
namespace video {

void Geometry::SetStaticSource(Geometry* source) {
    m_staticSource = source;
    // Unlinking restores nothing: array bits and static storage types taken from an earlier source
    // stay.
    if (source == nullptr) return;
    m_arrays = source->m_arrays;
    if (source->m_positionsStorage == STORAGE_STATIC) m_positionsStorage = STORAGE_STATIC;
    if (source->m_normalsStorage == STORAGE_STATIC) m_normalsStorage = STORAGE_STATIC;
    if (source->m_colorsStorage == STORAGE_STATIC) m_colorsStorage = STORAGE_STATIC;
    if (source->m_texCoordsStorage == STORAGE_STATIC) m_texCoordsStorage = STORAGE_STATIC;
    if (source->m_indicesStorage == STORAGE_STATIC) {
        m_indicesStorage = STORAGE_STATIC;
        m_primitiveType = source->m_primitiveType;
        m_indexType = source->m_indexType;
        m_indexCount = source->m_indexCount;
    }
}

}  // namespace video
}  // namespace kesto
