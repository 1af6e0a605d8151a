// libFuzzer target of the window layout reader: any bytes either fail to read
// (no records) or give records at least as long as their type needs, whose
// count words match, and which write back to bytes that read the same again.
// Built only with LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/gui/format/LayoutFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<game::LayoutRecord> records;
    std::string error;
    if (!game::ReadLayoutRecords(data, size, records, error)) {
        if (!records.empty() || error.empty()) std::abort();
        return 0;
    }
    for (const game::LayoutRecord& r : records) {
        if (r.size() < static_cast<std::size_t>(game::LayoutMinimumWords(r[game::kLayoutWordType])) ||
            r[game::kLayoutWordCount] != static_cast<int>(r.size()) - game::kLayoutHeaderWords) {
            std::abort();
        }
    }
    std::vector<uint8_t> bytes;
    std::vector<game::LayoutRecord> again;
    if (!game::WriteLayoutRecords(records, bytes) ||
        !game::ReadLayoutRecords(bytes.data(), bytes.size(), again, error) || again != records) {
        std::abort();
    }
    return 0;
}
