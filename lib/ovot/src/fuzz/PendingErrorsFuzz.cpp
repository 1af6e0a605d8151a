// The pending errors file loaded from arbitrary bytes: each record there is
// (up to its count) becomes an overflow record, and the file is rewritten
// as an empty list, or emptied when its count cannot be read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/ovot/src/ErrorEvents.h"
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/RecordFile.h"
#include "lib/ovot/src/fuzz/ClientFiles.h"

namespace {

// The error records of the file at `path`, read through the client's reader; aborts on anything else.
std::uint64_t ErrorRecords(const std::string& path) {
    ovot::OvotEventWrapper* reader = ovot::OvotEventWrapper::GetInstance();
    ovot::RecordFile file;
    if (!file.OpenForRead(path)) std::abort();
    reader->SetReadOffset(0);
    std::uint64_t count = 0;
    while (reader->Deserialize("1.0.0", file)) {
        const Json::Value event = reader->GetLastReadEvent();
        if (reader->IsReadFailed() || event["type"].asInt() != ovot::kErrorEventType) std::abort();
        if (!event["data"]["error_tracker_id"].isInt()) std::abort();
        ++count;
    }
    reader->SetReadOffset(0);
    reader->SetReadFinished(false);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovot_fuzz::Client();
    ovot::ErrorEventsManager& errors = *ovot::ErrorEventsManager::GetInstance();
    const std::string folder = ovot_fuzz::ScratchFolder();
    const std::string path = folder + ovot::kPendingErrorsFile;
    ovot_fuzz::WriteScratch(path, data, size);
    errors.LoadPending();
    if (errors.GetPendingCount() != 0) std::abort();
    const auto left = std::filesystem::file_size(path);
    if (left != (size < 4 ? 0u : 4u)) std::abort();

    std::uint64_t expected = 0;
    if (size >= 4) {
        const std::uint32_t count = data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t{data[3]} << 24;
        expected = std::min<std::uint64_t>(count, (size - 4) / 8);
    }
    const std::string moved = folder + "overflow.moved";
    std::uint64_t converted = 0;
    if (errors.MoveFullErrorsFile(moved)) {
        converted = ErrorRecords(moved);
        std::filesystem::remove(moved);
    }
    if (converted != expected) std::abort();
    ovot_fuzz::KeepWriteFileSmall();
    return 0;
}
