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
#include "lib/ovot/src/fuzz/ScratchFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = ovot_fuzz::ScratchFolder();
    switch (OVOT_FUZZ_FILE) {
        case 0: {
            ovot_fuzz::WriteScratch(folder + ovot::kTimeDataFile, data, size);
            ovot::TimeValues values;
            // A refused file passes whatever it holds; once the loader accepts one, a negative
            // time among its values is a failure.
            if (ovot::LoadTimeData(folder, values) &&
                (values.lastUpTime < 0 || values.lastServerTime < 0 || values.lastSessionStart < 0))
                std::abort();
            break;
        }
        case 1: {
            ovot_fuzz::WriteScratch(folder + ovot::kSessionInfoFile, data, size);
            ovot::SessionInfo info{7, 9};
            const bool loaded = ovot::LoadSessionInfo(folder, info);
            // Length alone decides here: 12 bytes or more must load whatever they hold, 11 must
            // not. The starting values 7 and 9 are not looked at again.
            if (loaded != (size >= 12)) std::abort();
            break;
        }
        // Any value of the macro other than 0 and 1 lands here.
        default: {
            ovot_fuzz::WriteScratch(folder + ovot::kMarkersFile, data, size);
            ovot::Markers markers;
            const ovot::MarkersLoad load = ovot::LoadMarkersFile(folder + ovot::kMarkersFile, markers);
            // The same rule with 17 bytes, judged by a result of 0, as this loader gives a code
            // and not a bool.
            if ((load.result == 0) != (size >= 17)) std::abort();
            break;
        }
    }
    return 0;
}
