#pragma once
// The driver's transform slots and the matrices derived from them. Slot s
// (0 world, 1 view, 2 projection, 3 to 10 the texture matrices of units 0 to
// 7) is the entry of automatic id s + 2; the inverses, transposes and
// products (ids 13 to 25) are rebuilt only when asked for and only when a
// version of a source moved since they were built. Versions only grow, so a
// stored key never matches a newer combination by accident.

#include <cstdint>

#include "master_libs/Kesto/core/Matrix4.h"

namespace kesto {
namespace video {

struct MatrixCacheEntry {
    core::Matrix4 matrix;
    // Slots: bumped by every Set. Derived entries: the version (or sum of
    // versions) of the sources they were built from.
    std::uint32_t version = 0;
    bool identity = false;
};

class MatrixCache {
public:
    static constexpr int kSlotCount = 11;

    // Every entry the identity with its identity flag clear; then every slot
    // is set to the identity once, so slot versions start at 1.
    MatrixCache();

    // Copies `matrix` into the slot, or the identity for null, and bumps the
    // version; setting the matrix the slot already holds changes nothing.
    void Set(int slot, const core::Matrix4* matrix);
    // Null for a slot outside 0..10.
    const core::Matrix4* GetSlot(int slot) const;
    // The entry of automatic id `id`, brought up to date; ids without a
    // matrix give entry 0.
    const MatrixCacheEntry& Get(int id);

    // `out` = a * b, column vectors: b transforms first. `out` may be a or b.
    static void Multiply(core::Matrix4& out, const core::Matrix4& a, const core::Matrix4& b);

private:
    static constexpr int kEntryCount = 26;

    const MatrixCacheEntry& Inverse(int id, int sourceId);
    const MatrixCacheEntry& Transpose(int id, int sourceId);

    MatrixCacheEntry m_entries[kEntryCount];
};

}  // namespace video
}  // namespace kesto
