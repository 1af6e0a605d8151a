// libFuzzer target: the state file reader over arbitrary bytes, as a
// damaged or foreign state file reaches a store that opens it: the file's
// records, then the store's reading of them. What reads must write back to
// records that read the same; what does not read leaves nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/devicestore/DeviceStore.h"
#include "platform/keystore/StoreFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<platform::StoreRecord> records;
    if (!platform::DecodeStoreRecords(std::string(reinterpret_cast<const char*>(data), size), records)) {
        // Lengths and a check sum stop most bytes: read the raw bytes as records of one text each as well.
        records.clear();
        std::string text(reinterpret_cast<const char*>(data), size);
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            platform::StoreRecord record;
            std::size_t field = start;
            while (field <= end) {
                std::size_t next = text.find('\t', field);
                if (next == std::string::npos || next > end) next = end;
                record.push_back(text.substr(field, next - field));
                field = next + 1;
            }
            records.push_back(record);
            start = end + 1;
        }
    }
    platform::StoreState state;
    std::string error;
    if (!platform::DecodeStoreState(records, state, error)) {
        if (!(state == platform::StoreState()) || error.empty()) __builtin_trap();
        return 0;
    }
    platform::StoreState again;
    const std::string bytes = platform::EncodeStoreRecords(platform::EncodeStoreState(state));
    std::vector<platform::StoreRecord> reread;
    if (!platform::DecodeStoreRecords(bytes, reread) || !platform::DecodeStoreState(reread, again, error) ||
        !(again == state))
        __builtin_trap();
    return 0;
}
