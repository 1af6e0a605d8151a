// The batch store loaded from arbitrary bytes: a result of its list, the
// file removed, the decoder's verdict; whatever loaded saves again into a
// file that loads whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/ovot/src/BatchStore.h"
#include "lib/ovot/src/fuzz/ClientFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovot::TrackingManager& client = ovot_fuzz::Client();
    const std::string path = ovot_fuzz::ScratchFolder() + ovot::kBatchStoreFile;
    ovot_fuzz::WriteScratch(path, data, size);
    ovot::BatchEntries decoded;
    const int expected = ovot::DecodeBatchStore(data, size, decoded).result;
    const int result = client.LoadCollectedBatchableEvents();
    if (result != expected || (result != 0 && (result < -108 || result > -102))) std::abort();
    if (std::filesystem::exists(path)) std::abort();
    const std::size_t held = client.GetBatchedCount();
    if (held > 0) {
        if (client.SaveCollectedBatchableEvents() != 0 || client.GetBatchedCount() != 0) std::abort();
        if (client.LoadCollectedBatchableEvents() != 0 || client.GetBatchedCount() == 0) std::abort();
        if (client.SaveCollectedBatchableEvents() != 0) std::abort();
        std::filesystem::remove(path);
    }
    ovot_fuzz::KeepWriteFileSmall();
    return 0;
}
