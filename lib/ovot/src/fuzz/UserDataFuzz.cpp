// "user_data.dat" from arbitrary bytes: every line comes back shorter than
// 127 characters without a line break or a zero byte, lines encode and
// decode unchanged, and the device event goes exactly when the first six
// lines differ from the device, which the file then holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/fuzz/ClientFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = ovot::DecodeUserData(data, size);
    for (const std::string& line : lines) {
        if (line.size() > 126 || line.find('\n') != std::string::npos || line.find('\0') != std::string::npos)
            std::abort();
    }
    const std::string text = ovot::EncodeUserData(lines);
    if (ovot::DecodeUserData(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) != lines)
        std::abort();

    ovot::TrackingManager& client = ovot_fuzz::Client();
    const std::string path = ovot_fuzz::ScratchFolder() + ovot::kUserDataFile;
    ovot_fuzz::WriteScratch(path, data, size);
    const std::vector<std::string> device{"0", "x86_64", "6.1.0", "792", "de", "AT"};
    // Only the first 762 bytes (six lines of 127) are compared.
    std::vector<std::string> compared = ovot::DecodeUserData(data, std::min<std::size_t>(size, 762));
    const bool same =
        compared.size() >= 6 && std::vector<std::string>(compared.begin(), compared.begin() + 6) == device;
    if (client.SendDeviceInfoEvent(1) != (same ? 0 : 1)) std::abort();
    std::vector<std::uint8_t> stored;
    if (!ovot::ReadWholeFile(path, stored, 4096)) std::abort();
    const std::vector<std::string> now = ovot::DecodeUserData(stored.data(), stored.size());
    if (!same && now != device) std::abort();
    ovot_fuzz::KeepWriteFileSmall();
    return 0;
}
