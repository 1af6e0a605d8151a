#pragma once
// A stream over a C-library file.
//
// Open-mode bits: 0 or 1 read ("rb"), 2 write ("wb"), 3 read and write
// ("r+b"), 8 and 0xA append ("ab"), bit 0x10 or 0x20 create-and-truncate for
// reading and writing ("wb+"); anything else reads.
//
// The one-byte mask: files that must not be readable as plain bytes on disk
// (the record databases) switch it on after opening; every byte read is then
// XORed with the system-wide mask value and every byte written is stored XORed
// with it. There is one mask value for the whole system.

#include <cstdint>
#include <cstdio>
#include <string>

#include "master_libs/Kesto/stream/IStream.h"

namespace kesto {
namespace stream {

class FileStream : public IStream {
public:
    // The system's mask value unless SetSystemMask chose another.
    static constexpr uint8_t kDefaultMask = 0x6B;

    enum Mode : uint32_t {
        kRead = 0x1,
        kWrite = 0x2,
        kReadWrite = 0x3,
        kAppend = 0x8,
        kCreate = 0x10,
        kCreateUpdate = 0x20,
    };

    // Closed, no name, no path, mode 0.
    FileStream();
    // Lower-cases the file-name part of `path` and opens it at once.
    FileStream(const std::string& path, uint32_t mode, const String& name);
    ~FileStream() override;

    // Opens `path` (exactly as given) with the mode bits; remembers both for
    // a later Start. False, and closed, when the file cannot be opened.
    bool Open(const std::string& path, uint32_t mode);
    void Close();
    void Flush();

    void Start() override;
    void Finish() override;
    uint32_t Read(void* dest, uint32_t count) override;
    void SeekBeg(uint32_t offset) override;
    void SeekCur(int32_t offset) override;
    uint32_t Tell() override;
    // Reads `count` bytes from the position into a block of the stream, valid
    // until Unmap, the next Map or destruction; null when the file ends first.
    const uint8_t* Map(uint32_t count, bool ownBuffer) override;
    void Unmap() override;
    uint32_t Size() override;
    String GetName() const override { return m_name; }
    bool IsOpen() const override { return m_open; }
    uint32_t Write(const void* src, uint32_t count) override;

    // Switches this stream's mask on (with the system value) or off.
    void SetMaskEnabled(bool enabled);
    // The byte this stream XORs with; 0 when the mask is off.
    uint8_t GetMask() const { return m_mask; }

    // The system-wide mask value. Setting it affects streams that switch their
    // mask on afterwards.
    static void SetSystemMask(uint8_t mask);
    static uint8_t GetSystemMask();
    // Number of files currently open through file streams.
    static int GetOpenFileCount();

private:
    void FreeMapBuffer();

    String m_name;
    bool m_open = false;
    uint8_t* m_mapBuffer = nullptr;
    bool m_mapped = false;
    int m_useCount = 0;
    std::string m_path;
    uint32_t m_mode = 0;
    std::FILE* m_file = nullptr;
    int64_t m_cachedSize = -1;
    uint8_t m_mask = 0;
};

}  // namespace stream
}  // namespace kesto
