/*
 * Answers for the device, the clocks, files and checksums out of one process-wide TrackingHost,
 * which SetTrackingHost replaces whole. The time functions prefer the host's hook and fall back to
 * the system, while the identity getters ask the identity hook anew on each call. The host is read
 * without a lock, so it has to be in place before other threads call in. The tracking manager is
 * used only if it already exists; nothing here creates it.
 */
#include "lib/ovot/src/DeviceHelpers.h"

#include <sys/stat.h>

#include <array>
#include <ctime>
#include <utility>

#include "lib/ovot/src/TrackingManager.h"

namespace ovot {

namespace {

TrackingHost& Host() {
    // Never destroyed: the client may be reached during exit.
    static auto* host = new TrackingHost();
    return *host;
}

DeviceIdentity Identity() {
    const TrackingHost& host = Host();
    return host.identity ? host.identity() : DeviceIdentity{};
}

// Each entry holds the result of eight single-bit steps, so the update can take a whole byte at
// once. For n = 128 seven shifts bring the bit down to 1 and the eighth step gives 0xEDB88320,
// which is entry 128.
std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

}  // namespace

void SetTrackingHost(TrackingHost host) {
    Host() = std::move(host);
}

const TrackingHost& GetTrackingHost() {
    return Host();
}

void TrackingStepDone(const char* step) {
    const TrackingHost& host = GetTrackingHost();
    if (host.step) host.step(step);
}

std::int64_t GetUpTimeMs() {
    if (Host().upTimeMs) return Host().upTimeMs();
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    // 12 s and 345678901 ns give 12345: the rest of a millisecond is cut, not rounded.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::int64_t GetCurrentTimeSec() {
    if (Host().currentTimeSec) return Host().currentTimeSec();
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t GetServerTimeSec() {
    TrackingManager* manager = TrackingManager::GetExisting();
    return manager != nullptr ? manager->GetServerTime() : 0;
}

// The slash is added only when missing: "/data/u" and "/data/u/" both give "/data/u/a.dat" for
// "a.dat".
std::string GetDocumentsPath(const std::string& name) {
    const std::string& folder = Host().userFolder;
    if (folder.empty()) return {};
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string GetMacAddress(const std::string&) {
    return {};
}
std::string GetAdvertisingId() {
    return Identity().udid;
}
std::string GetVendorId() {
    return Identity().idfv;
}
std::string GetDeviceModel() {
    return Identity().model;
}
std::string GetOsVersion() {
    return Identity().osVersion;
}

std::string GetLanguage() {
    std::string language = Identity().language;
    return language.empty() ? "en" : language;
}

std::string GetCountry() {
    std::string country = Identity().country;
    return country.empty() ? "XX" : country;
}

std::string GetCarrierCode() {
    return "0";
}

bool GetFileInfo(const std::string& path, std::int32_t& size, std::int64_t& modified) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        size = -1;
        modified = 0;
        return false;
    }
    size = static_cast<std::int32_t>(static_cast<std::uint32_t>(info.st_size));
    modified = static_cast<std::int64_t>(info.st_mtime);
    return true;
}

bool IsFileMissingOrEmpty(const std::string& path, std::int32_t& size) {
    std::int32_t found = -1;
    std::int64_t modified = 0;
    // A missing file leaves the caller's `size` as it was.
    if (!GetFileInfo(path, found, modified)) return true;
    size = found;
    return found == 0;
}

// The returned register can be passed in again as `crc`, so data may be summed in pieces.
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t length) {
    if (data == nullptr) {
        if (TrackingManager* manager = TrackingManager::GetExisting()) manager->ReportError(57254, 1, "crc");
        return 0;
    }
    static const std::array<std::uint32_t, 256> table = MakeCrcTable();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < length; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// Zero bytes at a non-null address give 0, as the two inversions cancel. Null data gives
// 0xFFFFFFFF, the inverse of the 0 from Crc32Update.
std::uint32_t Crc32(const void* data, std::size_t length) {
    return Crc32Update(0xFFFFFFFFu, data, length) ^ 0xFFFFFFFFu;
}

}  // namespace ovot
