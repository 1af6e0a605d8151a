#include "lib/ovot/src/StateFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/FileBytes.h"

namespace ovot {

namespace {

std::string PathOf(const std::string& folder, const std::string& name) {
    if (folder.empty()) return {};
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

constexpr std::size_t kUserDataLineLimit = 127;

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data, std::size_t limit) {
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    data.assign(limit, 0);
    std::size_t have = 0;
    while (have < limit) {
        const ssize_t got = ::read(fd, data.data() + have, limit - have);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
    }
    ::close(fd);
    data.resize(have);
    return true;
}

namespace {

// Writes `data` to `path` whole, synced; false when any step failed.
bool WriteNewFile(const std::string& path, const void* data, std::size_t length) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = WriteFully(fd, data, length) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && written;
}

constexpr std::size_t kTimeDataSize = 28;
constexpr std::size_t kOldTimeDataSize = 16;

}  // namespace

bool ReplaceFile(const std::string& path, const void* data, std::size_t length) {
    if (path.empty()) return false;
    const std::string temporary = path + ".tmp";
    if (!WriteNewFile(temporary, data, length) || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool SaveTimeData(const std::string& folder, const TimeValues& values) {
    const std::string path = PathOf(folder, kTimeDataFile);
    if (path.empty()) return false;
    std::uint8_t record[kTimeDataSize];
    PutLittleEndian(record, values.lastUpTime);
    PutLittleEndian(record + 8, values.lastServerTime);
    PutLittleEndian(record + 12, values.totalDeviceUpTimeDetected);
    PutLittleEndian(record + 20, values.lastSessionStart);
    // Rewritten in place the file would pass through empty, which the next
    // start would take for a first launch.
    return ReplaceFile(path, record, sizeof record);
}

bool DecodeTimeData(const std::uint8_t* data, std::size_t size, TimeValues& values) {
    values = TimeValues{};
    if (data == nullptr || size < 4) return false;
    if (size > kOldTimeDataSize) {
        if (size < kTimeDataSize) return false;
        values.lastUpTime = GetLittleEndian<std::int64_t>(data);
        values.lastServerTime = GetLittleEndian<std::int32_t>(data + 8);
        values.totalDeviceUpTimeDetected = GetLittleEndian<std::int64_t>(data + 12);
        values.lastSessionStart = GetLittleEndian<std::int64_t>(data + 20);
    } else {
        // Each 32-bit word is the low half of its value.
        const std::size_t words = size / 4;
        if (words > 0) values.lastUpTime = GetLittleEndian<std::uint32_t>(data);
        if (words > 1) values.lastServerTime = GetLittleEndian<std::int32_t>(data + 4);
        if (words > 2) values.totalDeviceUpTimeDetected = GetLittleEndian<std::uint32_t>(data + 8);
        if (words > 3) values.lastSessionStart = GetLittleEndian<std::uint32_t>(data + 12);
    }
    if (values.lastUpTime < 0) values.lastUpTime = 0;
    if (values.lastServerTime < 0) values.lastServerTime = 0;
    if (values.totalDeviceUpTimeDetected < 0) values.totalDeviceUpTimeDetected = 0;
    if (values.lastSessionStart < 0) values.lastSessionStart = 0;
    return true;
}

bool LoadTimeData(const std::string& folder, TimeValues& values) {
    values = TimeValues{};
    const std::string path = PathOf(folder, kTimeDataFile);
    std::int32_t size = 0;
    if (IsFileMissingOrEmpty(path, size) || size < 4) return false;
    std::vector<std::uint8_t> data;
    if (!ReadWholeFile(path, data, kTimeDataSize)) return false;
    return DecodeTimeData(data.data(), data.size(), values);
}

bool SaveStateFile(const std::string& folder, const std::string& name, const void* data, std::size_t length) {
    const std::string path = PathOf(folder, name);
    if (path.empty() || name.empty() || data == nullptr || length == 0) return false;
    const std::string fresh = path + ".new";
    // A save cut off before its rename left the only whole copy in the ".new"
    // file: it becomes the file before a new ".new" is begun.
    if (::access(path.c_str(), F_OK) != 0 && ::access(fresh.c_str(), F_OK) == 0) {
        std::rename(fresh.c_str(), path.c_str());
    }
    if (!WriteNewFile(fresh, data, length)) return false;
    // The rename replaces the old file in one step: there is no instant
    // without a whole file.
    return std::rename(fresh.c_str(), path.c_str()) == 0;
}

std::size_t LoadStateFile(const std::string& folder, const std::string& name, void* buffer,
                          std::size_t length, bool& fromNew) {
    fromNew = false;
    const std::string path = PathOf(folder, name);
    if (path.empty() || name.empty() || buffer == nullptr || length == 0) return 0;
    std::vector<std::uint8_t> data;
    if (!ReadWholeFile(path, data, length)) {
        if (!ReadWholeFile(path + ".new", data, length)) return 0;
        fromNew = true;
    }
    std::copy(data.begin(), data.end(), static_cast<std::uint8_t*>(buffer));
    return data.size();
}

bool SaveSessionInfo(const std::string& folder, const SessionInfo& info) {
    std::uint8_t record[12];
    PutLittleEndian(record, info.sessionNr);
    PutLittleEndian(record + 4, info.lastSessionStart);
    return SaveStateFile(folder, kSessionInfoFile, record, sizeof record);
}

bool LoadSessionInfo(const std::string& folder, SessionInfo& info) {
    std::uint8_t record[12];
    bool fromNew = false;
    if (LoadStateFile(folder, kSessionInfoFile, record, sizeof record, fromNew) != sizeof record)
        return false;
    info.sessionNr = GetLittleEndian<std::uint32_t>(record);
    info.lastSessionStart = GetLittleEndian<std::int64_t>(record + 4);
    return true;
}

void EncodeMarkers(const Markers& markers, std::uint8_t (&record)[kMarkersSize]) {
    PutLittleEndian(record, markers.token);
    record[4] = markers.pM;
    PutLittleEndian(record + 5, markers.gt);
    PutLittleEndian(record + 9, markers.l_So);
    PutLittleEndian(record + 13, markers.l_Ro);
    PutLittleEndian(record + 17, markers.l_So);
}

MarkersLoad DecodeMarkers(const std::uint8_t* data, std::size_t size, Markers& markers) {
    if (data == nullptr) size = 0;
    if (size < 4) return {-101, 57230, "LEI"};
    markers.token = GetLittleEndian<std::uint32_t>(data);
    if (size < 5) return {-102, 57231, ""};
    markers.pM = data[4];
    if (size < 9) return {-103, 57232, ""};
    markers.gt = GetLittleEndian<std::uint32_t>(data + 5);
    if (size < 13) return {-101, 57230, "PID"};
    markers.l_So = GetLittleEndian<std::uint32_t>(data + 9);
    if (size < 17) return {-101, 57230, "LRO"};
    markers.l_Ro = GetLittleEndian<std::uint32_t>(data + 13);
    return {};
}

MarkersLoad LoadMarkersFile(const std::string& path, Markers& markers) {
    std::vector<std::uint8_t> data;
    if (!ReadWholeFile(path, data, kMarkersSize + 1)) return {-100, 0, ""};
    const bool longer = data.size() > kMarkersSize;
    if (longer) data.resize(kMarkersSize);
    MarkersLoad load = DecodeMarkers(data.data(), data.size(), markers);
    load.untrusted = data.size() == kMarkersSize && GetLittleEndian<std::uint32_t>(data.data() + 17) !=
                                                        GetLittleEndian<std::uint32_t>(data.data() + 9);
    load.rebuild = longer || load.untrusted;
    return load;
}

MarkersFile::~MarkersFile() {
    Close();
}

void MarkersFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

int MarkersFile::Save(const std::string& path, const Markers& markers) {
    std::uint8_t record[kMarkersSize];
    EncodeMarkers(markers, record);
    if (m_fd < 0) {
        if (path.empty()) return -101;
        // Not truncated: a kill right after opening must not leave it empty.
        m_fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (m_fd < 0 && errno == ENOENT) {
            // A new file is made whole beside and renamed in: a kill while
            // it is made leaves no file, never an empty one the next start
            // would report as damaged.
            if (!ReplaceFile(path, record, sizeof record)) return -101;
            m_fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            return 0;
        }
        if (m_fd < 0) return -101;
    }
    ssize_t wrote = -1;
    do {
        wrote = ::pwrite(m_fd, record, sizeof record, 0);
    } while (wrote < 0 && errno == EINTR);
    return wrote == static_cast<ssize_t>(sizeof record) ? 0 : 1;
}

std::vector<std::string> DecodeUserData(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    if (data == nullptr) return lines;
    std::size_t at = 0;
    while (at < size) {
        std::size_t end = at;
        while (end < size && end - at < kUserDataLineLimit) {
            if (data[end++] == '\n') break;
        }
        std::string line(reinterpret_cast<const char*>(data + at), end - at);
        const std::size_t zero = line.find('\0');
        if (zero != std::string::npos) line.resize(zero);
        if (!line.empty()) line.pop_back();
        lines.push_back(std::move(line));
        at = end;
    }
    return lines;
}

std::string EncodeUserData(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace ovot
