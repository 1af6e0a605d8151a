#include "master_libs/Kesto/stream/DirStreamFactory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>

#include "master_libs/Kesto/stream/MMapStream.h"

namespace kesto {
namespace stream {

DirStreamFactory::DirStreamFactory(const ci_string& path, const ci_string& extension)
    : m_path(path), m_extension(extension.empty() ? ci_string("*") : extension) {
    if (m_path.empty() || m_path.back() != '/') m_path += '/';
    Refresh();
}

void DirStreamFactory::Refresh() {
    std::lock_guard<std::mutex> lock(m_mutex);
    DIR* dir = ::opendir(m_path.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool isDir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            const std::string full = std::string(m_path.c_str()) + name;
            isDir = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (isDir) continue;
        m_table.try_emplace(String(name));
    }
    ::closedir(dir);
}

IStream* DirStreamFactory::Open(const String& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_table.find(name);
    if (found == m_table.end()) return nullptr;
    MMapStream* stream = new MMapStream(std::string(m_path.c_str()) + name.c_str());
    // Only looked at: the bytes are read or mapped at the caller's own Start
    // (through the descriptor Look keeps when the file is still the same).
    if (!stream->Look()) {
        delete stream;
        return nullptr;
    }
    stream->SetName(name);
    found->second.streams.push_back(stream);
    return stream;
}

WholeRead DirStreamFactory::ReadWhole(const String& name, WholeFile& out) {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The table only ever grows, so the name stays listed once found.
        if (m_table.find(name) == m_table.end()) return WholeRead::kNotHere;
        path.reserve(m_path.size() + name.length());
        path.append(m_path.c_str()).append(name.c_str());
    }
    return MMapStream::ReadSmallFile(std::move(path), out);
}

}  // namespace stream
}  // namespace kesto
