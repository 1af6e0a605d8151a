#pragma once
// What the folder and library factories share: the table from name to the
// streams opened on it, and the mutex every table operation holds, so the
// worker thread and the main thread may open and close at the same time.

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/stream/IStreamFactory.h"

namespace kesto {
namespace stream {

class TableStreamFactory : public IStreamFactory {
public:
    // Streams still open are not destroyed: their owners hand them back first.
    ~TableStreamFactory() override = default;

    bool Close(IStream* stream) override;
    void GetFileList(std::vector<ci_string>& out, const ci_string& extension) override;
    uint32_t GetFileCount() override;
    bool HasFile(const String& name) override;

protected:
    struct FileRecord {
        std::vector<IStream*> streams;
        uint32_t index = 0;  // entry index in a library
    };

    TableStreamFactory() : m_table(11) {}

    std::unordered_map<String, FileRecord> m_table;
    std::mutex m_mutex;
};

// True when `extension` is neither empty nor "*" and so filters names.
bool IsExtensionFilter(const ci_string& extension);

}  // namespace stream
}  // namespace kesto
