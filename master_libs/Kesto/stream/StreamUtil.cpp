#include "master_libs/Kesto/stream/StreamUtil.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/LittleEndian.h"

namespace kesto {
namespace stream {

namespace {

// Texts up to this length are read without a heap allocation. One buffer per
// thread: streams are read on the worker thread as well as the main thread.
constexpr uint32_t kStackTextBuffer = 16384;
thread_local char t_textBuffer[kStackTextBuffer];

bool ReadLength(IStream& stream, uint16_t& length) {
    uint8_t bytes[2] = {0, 0};
    length = 0;
    if (stream.Read(bytes, 2) != 2) return false;
    length = LoadU16(bytes);
    return true;
}

void WriteBytes(IStream& stream, const char* text, std::size_t length) {
    const uint16_t n = static_cast<uint16_t>(length & 0xFFFF);
    uint8_t bytes[2];
    StoreU16(bytes, n);
    stream.Write(bytes, 2);
    if (n != 0) stream.Write(text, n);
}

// Reads `length` bytes into a terminated buffer and hands it to `take`.
template <class Take>
bool ReadText(IStream& stream, uint16_t length, Take take) {
    char* buffer = t_textBuffer;
    char* heap = nullptr;
    if (length > kStackTextBuffer - 2) {
        heap = static_cast<char*>(kesto::Malloc(static_cast<std::size_t>(length) + 1));
        if (heap == nullptr) return false;
        buffer = heap;
    }
    const uint32_t got = stream.Read(buffer, length);
    buffer[got] = '\0';
    take(buffer, got);
    kesto::Free(heap);
    return got == length;
}

}  // namespace

bool ReadString(IStream& stream, String& out) {
    uint16_t length = 0;
    const bool haveLength = ReadLength(stream, length);
    if (length == 0) {
        out = static_cast<const char*>(nullptr);
        return haveLength;
    }
    return ReadText(stream, length, [&out](const char* text, uint32_t) { out = text; });
}

bool ReadString(IStream& stream, std::string& out) {
    uint16_t length = 0;
    const bool haveLength = ReadLength(stream, length);
    out.clear();
    if (length == 0) return haveLength;
    return ReadText(stream, length, [&out](const char* text, uint32_t got) { out.assign(text, got); });
}

void SkipString(IStream& stream) {
    uint16_t length = 0;
    ReadLength(stream, length);
    if (length != 0) stream.SeekCur(length);
}

void WriteString(IStream& stream, const String& text) {
    WriteBytes(stream, text.c_str(), text.length());
}

void WriteString(IStream& stream, const std::string& text) {
    WriteBytes(stream, text.data(), text.size());
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

int IsDirectory(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    return S_ISDIR(st.st_mode) ? 1 : 0;
}

bool RemoveFile(const std::string& path) {
    return std::remove(path.c_str()) == 0;
}

void LowerCaseFileName(std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t from = (slash == std::string::npos || slash == 0) ? 0 : slash;
    for (std::size_t i = from; i < path.size(); ++i) {
        path[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
    }
}

}  // namespace stream
}  // namespace kesto
