/*
 * Holds the driver's matrices and brings a derived one up to date only when Get asks for it. Set
 * stores a slot's matrix and raises its version; Get rebuilds a derived entry when its stored
 * number no longer fits its sources. Inverses and transposes fetch their source through Get again,
 * so a chain such as WORLD, WORLD_I, WORLD_IT is refreshed from its start. Returned references
 * point into the cache and show later rebuilds.
 */
#include "renderer/MatrixCache.h"

#include "renderer/AutoUniforms.h"

namespace kesto {
namespace video {

MatrixCache::MatrixCache() {
    // Set sees a clear identity flag and raises each slot to version 1. Derived entries stay at 0,
    // so the first Get of each finds a difference and builds it.
    for (int slot = 0; slot < kSlotCount; ++slot) Set(slot, nullptr);
}

void MatrixCache::Set(int slot, const core::Matrix4* matrix) {
    if (slot < 0 || slot >= kSlotCount) return;
    MatrixCacheEntry& e = m_entries[slot + autouniform::WORLD];
    // The pass drawing sets the world slot for every job: the same matrix
    // again is no change, so what derives from it is neither rebuilt nor sent.
    if (matrix != nullptr) {
        // A matrix given for a slot flagged as identity counts as a change even if its values are
        // the identity's.
        if (!e.identity && e.matrix == *matrix) return;
        e.matrix = *matrix;
        e.identity = false;
    } else {
        if (e.identity) return;
        e.matrix.MakeIdentity();
        e.identity = true;
    }
    ++e.version;
}

const core::Matrix4* MatrixCache::GetSlot(int slot) const {
    if (slot < 0 || slot >= kSlotCount) return nullptr;
    return &m_entries[slot + autouniform::WORLD].matrix;
}

// Elements lie column by column, at M[column * 4 + row]. For two translations, x by 2 in a and by
// 3 in b, M[12] becomes 1 * 3 + 2 * 1 = 5. The result is built in r because out may be one of the
// inputs.
void MatrixCache::Multiply(core::Matrix4& out, const core::Matrix4& a, const core::Matrix4& b) {
    core::Matrix4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            r.M[c * 4 + row] = a.M[row] * b.M[c * 4] + a.M[4 + row] * b.M[c * 4 + 1] +
                               a.M[8 + row] * b.M[c * 4 + 2] + a.M[12 + row] * b.M[c * 4 + 3];
        }
    }
    out = r;
}

const MatrixCacheEntry& MatrixCache::Inverse(int id, int sourceId) {
    const MatrixCacheEntry& source = Get(sourceId);
    MatrixCacheEntry& e = m_entries[id];
    if (e.version != source.version) {
        // A singular matrix leaves the copy as it is.
        e.matrix = source.matrix;
        core::Matrix4 inverse;
        if (e.matrix.GetInverse(inverse)) e.matrix = inverse;
        e.version = source.version;
    }
    return e;
}

const MatrixCacheEntry& MatrixCache::Transpose(int id, int sourceId) {
    const MatrixCacheEntry& source = Get(sourceId);
    MatrixCacheEntry& e = m_entries[id];
    if (e.version != source.version) {
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) e.matrix.M[c * 4 + row] = source.matrix.M[row * 4 + c];
        }
        e.version = source.version;
    }
    return e;
}

const MatrixCacheEntry& MatrixCache::Get(int id) {
    using namespace autouniform;
    switch (id) {
        case WORLD_I:
            return Inverse(WORLD_I, WORLD);
        case VIEW_I:
            return Inverse(VIEW_I, VIEW);
        case PROJ_I:
            return Inverse(PROJ_I, PROJ);
        case WORLD_IT:
            return Transpose(WORLD_IT, WORLD_I);
        case VIEW_IT:
            return Transpose(VIEW_IT, VIEW_I);
        case WORLD_VIEW_PROJ_IT:
            return Transpose(WORLD_VIEW_PROJ_IT, WORLD_VIEW_PROJ_I);
        case WORLD_VIEW_IT:
            return Transpose(WORLD_VIEW_IT, WORLD_VIEW_I);
        case VIEW_PROJ: {
            MatrixCacheEntry& e = m_entries[VIEW_PROJ];
            // Either version moving changes the sum, because neither goes down: 3 and 2 give 5,
            // and one more change to either gives 6.
            const std::uint32_t key = m_entries[VIEW].version + m_entries[PROJ].version;
            if (e.version != key) {
                Multiply(e.matrix, m_entries[PROJ].matrix, m_entries[VIEW].matrix);
                e.version = key;
            }
            return e;
        }
        case WORLD_VIEW: {
            MatrixCacheEntry& e = m_entries[WORLD_VIEW];
            const std::uint32_t key = m_entries[WORLD].version + m_entries[VIEW].version;
            if (e.version != key) {
                Multiply(e.matrix, m_entries[VIEW].matrix, m_entries[WORLD].matrix);
                e.version = key;
            }
            return e;
        }
        case WORLD_VIEW_PROJ: {
            // Building on VIEW_PROJ means that a new world matrix alone costs one multiplication,
            // not two.
            const MatrixCacheEntry& viewProj = Get(VIEW_PROJ);
            MatrixCacheEntry& e = m_entries[WORLD_VIEW_PROJ];
            const std::uint32_t key = viewProj.version + m_entries[WORLD].version;
            if (e.version != key) {
                Multiply(e.matrix, viewProj.matrix, m_entries[WORLD].matrix);
                e.version = key;
            }
            return e;
        }
        case WORLD_VIEW_PROJ_I:
            return Inverse(WORLD_VIEW_PROJ_I, WORLD_VIEW_PROJ);
        case WORLD_VIEW_I:
            return Inverse(WORLD_VIEW_I, WORLD_VIEW);
        case VIEW_PROJ_I:
            return Inverse(VIEW_PROJ_I, VIEW_PROJ);
        default:
            // Slot entries are current as stored. An id outside both ranges, negative ones
            // included, gets entry 0, which Set does not write.
            if (id >= WORLD && id <= TEXTURE7) return m_entries[id];
            return m_entries[0];
    }
}

}  // namespace video
}  // namespace kesto
