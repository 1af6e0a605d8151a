#include "master_libs/Kesto/stream/FileStream.h"

#include <atomic>

#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace kesto {
namespace stream {

namespace {

std::atomic<uint8_t> g_systemMask{FileStream::kDefaultMask};
std::atomic<int> g_openFiles{0};

const char* ModeText(uint32_t mode) {
    if ((mode & ~1u) == 0) return "rb";
    if (mode == 2) return "wb";
    if (mode == 8) return "ab";
    if (mode == 3) return "r+b";
    if (mode == 0xA) return "ab";
    if ((mode & 0x30) != 0) return "wb+";
    return "rb";
}

}  // namespace

FileStream::FileStream() = default;

FileStream::FileStream(const std::string& path, uint32_t mode, const String& name) : m_name(name) {
    std::string lowered = path;
    LowerCaseFileName(lowered);
    Open(lowered, mode);
}

FileStream::~FileStream() {
    Close();
    FreeMapBuffer();
}

bool FileStream::Open(const std::string& path, uint32_t mode) {
    Close();
    m_path = path;
    m_mode = mode;
    m_file = std::fopen(path.c_str(), ModeText(mode));
    m_open = m_file != nullptr;
    if (m_open) ++g_openFiles;
    m_cachedSize = -1;
    return m_open;
}

void FileStream::Close() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
        --g_openFiles;
    }
    m_cachedSize = -1;
    m_open = false;
}

void FileStream::Flush() {
    if (m_file != nullptr) std::fflush(m_file);
}

void FileStream::Start() {
    ++m_useCount;
    if (m_useCount == 1 && !m_open && !m_path.empty()) {
        // Copy first: Open assigns the stored path.
        const std::string path = m_path;
        Open(path, m_mode);
    }
}

void FileStream::Finish() {
    if (m_useCount <= 0) return;
    --m_useCount;
    if (m_useCount == 0 && m_open) Close();
}

uint32_t FileStream::Read(void* dest, uint32_t count) {
    if (m_file == nullptr || count == 0) return 0;
    const uint32_t got = static_cast<uint32_t>(std::fread(dest, 1, count, m_file));
    if (m_mask != 0) {
        uint8_t* bytes = static_cast<uint8_t*>(dest);
        for (uint32_t i = 0; i < got; ++i) bytes[i] ^= m_mask;
    }
    return got;
}

void FileStream::SeekBeg(uint32_t offset) {
    if (m_file != nullptr) std::fseek(m_file, static_cast<long>(offset), SEEK_SET);
}

void FileStream::SeekCur(int32_t offset) {
    if (m_file != nullptr) std::fseek(m_file, static_cast<long>(offset), SEEK_CUR);
}

uint32_t FileStream::Tell() {
    if (m_file == nullptr) return 0;
    const long at = std::ftell(m_file);
    return at < 0 ? 0 : static_cast<uint32_t>(at);
}

const uint8_t* FileStream::Map(uint32_t count, bool /*ownBuffer*/) {
    // Each map gets a block of its own: a shared scratch block would be
    // overwritten by another stream used on another thread.
    FreeMapBuffer();
    m_mapBuffer = static_cast<uint8_t*>(kesto::Malloc(count == 0 ? 1 : count));
    if (m_mapBuffer == nullptr) return nullptr;
    if (Read(m_mapBuffer, count) != count) {
        FreeMapBuffer();
        return nullptr;
    }
    m_mapped = true;
    return m_mapBuffer;
}

void FileStream::Unmap() {
    FreeMapBuffer();
    m_mapped = false;
}

void FileStream::FreeMapBuffer() {
    kesto::Free(m_mapBuffer);
    m_mapBuffer = nullptr;
}

uint32_t FileStream::Size() {
    if (m_cachedSize < 0) {
        if (m_file == nullptr) return 0;
        const long at = std::ftell(m_file);
        if (at < 0 || std::fseek(m_file, 0, SEEK_END) != 0) return 0;
        const long end = std::ftell(m_file);
        std::fseek(m_file, at, SEEK_SET);
        if (end < 0) return 0;
        m_cachedSize = end;
    }
    return static_cast<uint32_t>(m_cachedSize);
}

uint32_t FileStream::Write(const void* src, uint32_t count) {
    if (!m_open || m_file == nullptr || count == 0) return 0;
    m_cachedSize = -1;
    if (m_mask == 0) return static_cast<uint32_t>(std::fwrite(src, 1, count, m_file));
    const uint8_t* bytes = static_cast<const uint8_t*>(src);
    uint8_t scratch[4096];
    uint32_t written = 0;
    while (written < count) {
        const uint32_t chunk = count - written < sizeof(scratch) ? count - written : sizeof(scratch);
        for (uint32_t i = 0; i < chunk; ++i) scratch[i] = bytes[written + i] ^ m_mask;
        const uint32_t put = static_cast<uint32_t>(std::fwrite(scratch, 1, chunk, m_file));
        written += put;
        if (put != chunk) break;
    }
    return written;
}

void FileStream::SetMaskEnabled(bool enabled) {
    m_mask = enabled ? GetSystemMask() : 0;
}

void FileStream::SetSystemMask(uint8_t mask) {
    g_systemMask = mask;
}

uint8_t FileStream::GetSystemMask() {
    return g_systemMask;
}

int FileStream::GetOpenFileCount() {
    return g_openFiles;
}

}  // namespace stream
}  // namespace kesto
