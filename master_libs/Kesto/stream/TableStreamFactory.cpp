/*
 * Answers questions about a name table and closes streams recorded in it, holding the table's
 * mutex while it is read or changed. A stream is found by its own name first and then by pointer
 * in that name's record. Closing removes the pointer but leaves the record, so a name stays listed
 * and counted with no stream open.
 */
#include "master_libs/Kesto/stream/TableStreamFactory.h"

#include <algorithm>

#include "master_libs/Kesto/stream/IStream.h"

namespace kesto {
namespace stream {

bool IsExtensionFilter(const ci_string& extension) {
    return !extension.empty() && extension != "*";
}

bool TableStreamFactory::Close(IStream* stream) {
    if (stream == nullptr) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The pointer is read here, so it must still be alive; a second Close of it is not allowed.
    auto found = m_table.find(stream->GetName());
    if (found == m_table.end()) return false;
    std::vector<IStream*>& streams = found->second.streams;
    auto at = std::find(streams.begin(), streams.end(), stream);
    if (at == streams.end()) return false;
    streams.erase(at);
    delete stream;
    return true;
}

void TableStreamFactory::GetFileList(std::vector<ci_string>& out, const ci_string& extension) {
    out.clear();
    out.reserve(100);
    const bool filter = IsExtensionFilter(extension);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_table) {
        const ci_string name = entry.first.cistr();
        if (filter) {
            const std::size_t dot = name.rfind('.');
            // A name without a dot counts as its own extension: "a.b.txt" gives "txt", "readme"
            // gives "readme".
            const ci_string ext = dot == ci_string::npos ? name : name.substr(dot + 1);
            if (ext != extension) continue;
        }
        out.push_back(name);
    }
}

uint32_t TableStreamFactory::GetFileCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<uint32_t>(m_table.size());
}

bool TableStreamFactory::HasFile(const String& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table.find(name) != m_table.end();
}

}  // namespace stream
}  // namespace kesto
