// One loader of the tracking client's state files over arbitrary bytes
// (OVOT_FUZZ_FILE picks it), reading the file from a scratch folder as the
// client's start-up does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/ovot/src/StateFiles.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/ovot-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr) std::abort();
        return std::string(made) + "/";
    }();
    return folder;
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = Folder();
    switch (OVOT_FUZZ_FILE) {
        case 0: {
            Write(folder + ovot::kTimeDataFile, data, size);
            ovot::TimeValues values;
            if (ovot::LoadTimeData(folder, values) &&
                (values.lastUpTime < 0 || values.lastServerTime < 0 || values.lastSessionStart < 0))
                std::abort();
            break;
        }
        case 1: {
            Write(folder + ovot::kSessionInfoFile, data, size);
            ovot::SessionInfo info{7, 9};
            const bool loaded = ovot::LoadSessionInfo(folder, info);
            if (loaded != (size >= 12)) std::abort();
            break;
        }
        default: {
            Write(folder + ovot::kMarkersFile, data, size);
            ovot::Markers markers;
            const ovot::MarkersLoad load = ovot::LoadMarkersFile(folder + ovot::kMarkersFile, markers);
            if ((load.result == 0) != (size >= 17)) std::abort();
            break;
        }
    }
    return 0;
}
