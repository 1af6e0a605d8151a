#pragma once
// Fixed-size block pool: elements of one size taken from blocks of 512 slots
// with a free list per block, so value payloads (texts, float quadruples) are
// taken and returned in constant time. A block's memory is released as soon as
// its last element is returned. Each slot is the element followed by a word
// holding its block's index; elements are padded to 8 bytes so a slot can hold
// pointer-aligned objects.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "master_libs/Kesto/core/Memory.h"

namespace tamsa {

template <std::size_t ElemSize>
class FSBAllocator {
public:
    static constexpr std::size_t kElemBytes = (ElemSize < 8 ? 8 : (ElemSize + 7) / 8 * 8);
    static constexpr std::size_t kSlotBytes = kElemBytes + 8;
    static constexpr std::uint32_t kSlotsPerBlock = 512;

    FSBAllocator() { m_blocks.reserve(1024); }
    ~FSBAllocator() {
        for (Block& block : m_blocks) kesto::Free(block.data);
    }
    FSBAllocator(const FSBAllocator&) = delete;
    FSBAllocator& operator=(const FSBAllocator&) = delete;

    // The process-wide pool of this size. It is never destroyed, so values that
    // outlive static destruction can still return their elements.
    static FSBAllocator& Instance() {
        static FSBAllocator* pool = new FSBAllocator();
        return *pool;
    }

    void* allocate() {
        if (m_freeBlocks.empty()) {
            m_freeBlocks.push_back(static_cast<std::uint32_t>(m_blocks.size()));
            m_blocks.push_back(Block());
        }
        const std::uint32_t index = m_freeBlocks.back();
        Block& block = m_blocks[index];
        std::uint8_t* slot = nullptr;
        if (block.firstFree < 0) {
            if (block.data == nullptr) {
                block.data = static_cast<std::uint8_t*>(kesto::Calloc(kSlotBytes * kSlotsPerBlock));
                if (block.data == nullptr) return nullptr;
                block.end = 0;
            }
            slot = block.data + block.end * kSlotBytes;
            ++block.end;
            *reinterpret_cast<std::uint64_t*>(slot + kElemBytes) = index;
        } else {
            slot = block.data + block.firstFree * kSlotBytes;
            block.firstFree = *reinterpret_cast<std::int64_t*>(slot);
        }
        if (++block.count == kSlotsPerBlock) m_freeBlocks.pop_back();
        return slot;
    }

    void deallocate(void* element) {
        if (element == nullptr) return;
        std::uint8_t* slot = static_cast<std::uint8_t*>(element);
        const std::uint64_t index = *reinterpret_cast<std::uint64_t*>(slot + kElemBytes);
        Block& block = m_blocks[index];
        if (block.count == kSlotsPerBlock) m_freeBlocks.push_back(static_cast<std::uint32_t>(index));
        *reinterpret_cast<std::int64_t*>(slot) = block.firstFree;
        block.firstFree = (slot - block.data) / static_cast<std::ptrdiff_t>(kSlotBytes);
        if (--block.count == 0) {
            kesto::Free(block.data);
            block.data = nullptr;
            block.firstFree = -1;
            block.end = 0;
        }
    }

    std::size_t GetBlockCount() const { return m_blocks.size(); }
    std::uint32_t GetElementCount(std::size_t block) const { return m_blocks[block].count; }
    bool HasMemory(std::size_t block) const { return m_blocks[block].data != nullptr; }

private:
    struct Block {
        std::uint8_t* data = nullptr;
        std::int64_t firstFree = -1;  // slot index of the first free slot
        std::uint32_t count = 0;
        std::uint32_t end = 0;  // slots ever handed out from this memory
    };

    std::vector<Block> m_blocks;
    std::vector<std::uint32_t> m_freeBlocks;  // indices of blocks with free slots
};

}  // namespace tamsa
