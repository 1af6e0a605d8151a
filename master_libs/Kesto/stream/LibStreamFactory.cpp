#include "master_libs/Kesto/stream/LibStreamFactory.h"

#include "master_libs/Kesto/stream/LibFormat.h"
#include "master_libs/Kesto/stream/MMapStream.h"
#include "master_libs/Kesto/stream/MemLinkLzmaStream.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"

namespace kesto {
namespace stream {

namespace {

bool HasExtension(const std::string& name, const ci_string& extension) {
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && ci_string(name.c_str() + dot + 1) == extension;
}

}  // namespace

LibStreamFactory::LibStreamFactory(const std::string& path, const ci_string& extension)
    : LibStreamFactory(path, extension, false) {}

LibStreamFactory::LibStreamFactory(const std::string& path, const ci_string& extension, bool exactName)
    : m_path(path), m_extension(extension), m_library(new MMapStream(path, exactName)) {
    m_library->Start();
    if (!m_library->IsOpen()) return;
    const uint32_t size = m_library->Size();
    m_base = m_library->Map(size, false);
    std::vector<LibEntry> entries;
    if (m_base == nullptr || !ReadLibraryIndex(m_base, size, entries)) return;
    m_indexed = true;
    m_count = static_cast<uint32_t>(entries.size());
    m_offsets.reserve(entries.size() + 1);
    for (const LibEntry& entry : entries) m_offsets.push_back(entry.offset);
    m_offsets.push_back(size);

    const bool filter = IsExtensionFilter(extension);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (uint32_t i = 0; i < m_count; ++i) {
        const std::string& name = entries[i].name;
        if (filter && !HasExtension(name, extension)) continue;
        // A name listed twice is served from its first entry.
        auto inserted = m_table.try_emplace(String(name));
        if (inserted.second) inserted.first->second.index = i;
    }
}

LibStreamFactory::~LibStreamFactory() {
    m_library->Unmap();
    m_library->Finish();
    delete m_library;
}

IStream* LibStreamFactory::MakeEntryStream(const uint8_t* bytes, uint32_t length, const String& name) {
    if (IsPackedEntry(bytes, length)) return new MemLinkLzmaStream(bytes, length, name);
    return new MemLinkStream(static_cast<const void*>(bytes), length, name);
}

IStream* LibStreamFactory::Open(const String& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_table.find(name);
    if (found == m_table.end()) return nullptr;
    const uint32_t i = found->second.index;
    IStream* stream = MakeEntryStream(m_base + m_offsets[i], m_offsets[i + 1] - m_offsets[i], name);
    found->second.streams.push_back(stream);
    return stream;
}

}  // namespace stream
}  // namespace kesto
