#pragma once
// A read-only stream over a file's bytes in memory: a file of up to
// kReadLimit bytes is read whole with one read, a larger one memory-mapped.
// The bytes exist from the first Start to the last Finish; Map returns
// addresses inside them, so callers read them in place without a copy of their own.

#include <cstdint>
#include <memory>
#include <string>

#include "master_libs/Kesto/stream/IStream.h"

namespace kesto {
namespace stream {

class MMapStream : public IStream {
public:
    // The largest file read into memory rather than mapped.
    static constexpr uint32_t kReadLimit = 64 * 1024;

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
    // True when Start could serve the file: a readable regular file, not
    // empty, under 4 GiB. Opens and reads nothing; Size is the file's from
    // now on, before any Start.
    bool Look();
    void SetName(const String& name) { m_name = name; }

private:
    void UnmapFile();

    std::string m_path;
    const uint8_t* m_address = nullptr;  // into m_buffer, or the mapping
    std::unique_ptr<uint8_t[]> m_buffer;
    uint32_t m_size = 0;
    uint32_t m_position = 0;
    bool m_mapped = false;
    int m_useCount = 0;
    String m_name;
};

}  // namespace stream
}  // namespace kesto
