#pragma once
// A read-only stream over a memory-mapped file. The mapping exists from the
// first Start to the last Finish; Map returns addresses inside it, so mapped
// files are read in place without copying.

#include <cstdint>
#include <string>

#include "master_libs/Kesto/stream/IStream.h"

namespace kesto {
namespace stream {

class MMapStream : public IStream {
public:
    // Lower-cases the file-name part of `path`. Unnamed until SetName.
    explicit MMapStream(const std::string& path);
    ~MMapStream() override;

    void Start() override;
    void Finish() override;
    uint32_t Read(void* dest, uint32_t count) override;
    void SeekBeg(uint32_t offset) override;
    void SeekCur(int32_t offset) override;
    uint32_t Tell() override { return m_position; }
    // The mapped bytes at the position; null when not mapped or when fewer
    // than `count` bytes remain.
    const uint8_t* Map(uint32_t count, bool ownBuffer) override;
    void Unmap() override { m_mapped = false; }
    uint32_t Size() override { return m_size; }
    String GetName() const override { return m_name; }
    bool IsOpen() const override { return m_address != nullptr; }
    void SetName(const String& name) { m_name = name; }

private:
    void UnmapFile();

    std::string m_path;
    const uint8_t* m_address = nullptr;
    uint32_t m_size = 0;
    uint32_t m_position = 0;
    bool m_mapped = false;
    int m_useCount = 0;
    String m_name;
};

}  // namespace stream
}  // namespace kesto
