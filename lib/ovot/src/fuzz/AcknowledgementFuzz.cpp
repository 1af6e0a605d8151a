// The server's answers from arbitrary bodies: the server code is the number
// the body starts with, and an acknowledgement's position gives 3, -110 or
// -111, the offsets equal whenever they were moved (-110).
#include <utime.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/fuzz/ClientFiles.h"

namespace {

// The client over a read file of time 1400000000 with 1024 bytes sent and 2048 read.
ovot::TrackingManager& ClientInStep() {
    static ovot::TrackingManager& client = []() -> ovot::TrackingManager& {
        ovot::Markers markers;
        markers.l_So = 1024;
        markers.l_Ro = 2048;
        std::uint8_t record[ovot::kMarkersSize];
        ovot::EncodeMarkers(markers, record);
        ovot_fuzz::WriteScratch(ovot_fuzz::ScratchFolder() + ovot::kMarkersFile, record, sizeof record);
        const std::string read = ovot_fuzz::ScratchFolder() + ovot::kReadEventsFile;
        ovot_fuzz::WriteScratch(read, nullptr, 0);
        const utimbuf times{1400000000, 1400000000};
        if (::utime(read.c_str(), &times) != 0) std::abort();
        return ovot_fuzz::Client();
    }();
    return client;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::size_t digits = 0;
    while (digits < body.size() && body[digits] >= '0' && body[digits] <= '9') ++digits;
    const int code = ovot::ParseServerCode(body);
    if (code < 0 || (digits == 0 && code != 0)) std::abort();
    if (digits > 0 && digits <= 9 && code != std::stoi(body.substr(0, digits))) std::abort();

    ovot::TrackingManager& client = ClientInStep();
    const int result = client.ApplyLastSentPackageId(body);
    if (result != 3 && result != -110 && result != -111) std::abort();
    const ovot::Markers markers = client.GetMarkers();
    if (result == -110 && markers.l_Ro != markers.l_So) std::abort();
    ovot_fuzz::KeepWriteFileSmall();
    return 0;
}
