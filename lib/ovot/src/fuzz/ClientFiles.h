#pragma once
// The fuzz targets' client over its scratch folder, started once, and the
// write file kept small between runs.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/fuzz/ScratchFiles.h"

namespace ovot_fuzz {

inline ovot::TrackingManager& Client() {
    static ovot::TrackingManager* client = [] {
        ovot::TrackingHost host;
        host.userFolder = ScratchFolder();
        host.identity = [] { return ovot::DeviceIdentity{"u", "i", "x86_64", "6.1.0", "de", "AT"}; };
        ovot::SetTrackingHost(host);
        const std::string text = R"({"events": {
          "7": {"name": "plain", "params": [{"p": "zeta"}, {"p": "alpha"}]},
          "9": {"name": "batched", "batch_size": 5, "params": [{"p": "kind"}, {"p": "sum", "batching": 1}]}}})";
        ovot::TrackingManager* made = ovot::TrackingManager::GetInstance();
        if (made->Init("2000:7:1.0.0:ios:appstore", text.data(), text.size()) != 0) std::abort();
        return made;
    }();
    return *client;
}

// Every thousand runs the write file starts over: it is appended to, never read here.
inline void KeepWriteFileSmall() {
    static int runs = 0;
    if (++runs % 1000 == 0 && ::truncate((ScratchFolder() + ovot::kWriteEventsFile).c_str(), 0) != 0)
        std::abort();
}

}  // namespace ovot_fuzz
