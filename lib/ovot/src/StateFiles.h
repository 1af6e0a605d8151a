#pragma once
// The tracking client's small state files in the user folder, little-endian
// without padding, each saved so that a kill at any instant leaves its old or
// its new content:
//   "aux_file_data.dat" (28 bytes; an older 16-byte form is still read): the
//     time values, written to a temporary file and renamed over the old one;
//   "ses_info.dat" (12 bytes): the session number and start, written to a
//     ".new" file renamed over the old one in one step (a ".new" file without
//     its file is read instead, and made the file by the next save);
//   "tracking_markers.dat" (21 bytes): the markers, one positioned write of
//     the whole record into the file kept open between saves;
//   "user_data.dat": the device description last sent, six text lines,
//     replaced whole (ReplaceFile).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ovot {

inline constexpr const char* kTimeDataFile = "aux_file_data.dat";
inline constexpr const char* kSessionInfoFile = "ses_info.dat";
inline constexpr const char* kMarkersFile = "tracking_markers.dat";
inline constexpr const char* kUserDataFile = "user_data.dat";

struct TimeValues {
    std::int64_t lastUpTime = 0;                 // ms since boot at the last measurement
    std::int32_t lastServerTime = 0;             // s since 1970; 0 until known
    std::int64_t totalDeviceUpTimeDetected = 0;  // s
    std::int64_t lastSessionStart = 0;           // ms since boot
};

struct SessionInfo {
    std::uint32_t sessionNr = 0;
    std::int64_t lastSessionStart = 0;
};

struct Markers {
    std::uint32_t token = 0;  // sequence number of the last recorded event
    std::uint8_t pM = 0;      // 1 from a pause until the next resume or start-up
    std::uint32_t gt = 0;     // game time, ms
    std::uint32_t l_So = 0;   // read-file offset known to be delivered
    std::uint32_t l_Ro = 0;   // read-file offset taken into the package being sent
    bool operator==(const Markers&) const = default;
};

// "aux_file_data.dat" of `folder`. Saving is false when the file could not be
// written; loading is false for a missing file, one below 4 bytes or a
// 17- to 27-byte one, and sets every value that is not positive to 0.
bool SaveTimeData(const std::string& folder, const TimeValues& values);
bool LoadTimeData(const std::string& folder, TimeValues& values);
bool DecodeTimeData(const std::uint8_t* data, std::size_t size, TimeValues& values);

// Replaces the file at `path` with `data`: written whole to "<path>.tmp",
// synced, renamed over it, so a kill leaves the old content or the new one.
// False when any step failed (the old file is then unchanged).
bool ReplaceFile(const std::string& path, const void* data, std::size_t length);
// The whole file, at most `limit` bytes; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data, std::size_t limit);

// A small file of `folder` saved through "<name>.new"; false when any step failed.
bool SaveStateFile(const std::string& folder, const std::string& name, const void* data, std::size_t length);
// Up to `length` bytes of the file, or of its ".new" file when the file
// cannot be opened (`fromNew` then set); the count read.
std::size_t LoadStateFile(const std::string& folder, const std::string& name, void* buffer,
                          std::size_t length, bool& fromNew);

bool SaveSessionInfo(const std::string& folder, const SessionInfo& info);
// True when exactly 12 bytes were read; otherwise `info` is unchanged.
bool LoadSessionInfo(const std::string& folder, SessionInfo& info);

inline constexpr std::size_t kMarkersSize = 21;
void EncodeMarkers(const Markers& markers, std::uint8_t (&record)[kMarkersSize]);
// What a markers load of these bytes reports.
struct MarkersLoad {
    int result = 0;        // 0, -101 (token, l_So or l_Ro short), -102 (pM), -103 (gt)
    int errorCode = 0;     // 57230, 57231, 57232; 0 when whole
    const char* tag = "";  // "LEI", "PID" or "LRO" for 57230
    // The file is not what a save writes (longer than a record), or its
    // record's second sent offset differs from the first, so its values are
    // no markers: the file is rebuilt.
    bool rebuild = false;
    bool untrusted = false;
};
// Reads the fields in order; those before the first short one are kept.
MarkersLoad DecodeMarkers(const std::uint8_t* data, std::size_t size, Markers& markers);

// "tracking_markers.dat", kept open between saves.
class MarkersFile {
public:
    MarkersFile() = default;
    ~MarkersFile();
    MarkersFile(const MarkersFile&) = delete;
    MarkersFile& operator=(const MarkersFile&) = delete;

    // 0 saved; -101 the file could not be opened; 1 the write failed.
    int Save(const std::string& path, const Markers& markers);
    void Close();

private:
    int m_fd = -1;
};

// -100 when there is no file, else the decoding's result (the bytes read: at
// most 21), with `rebuild` and `untrusted` set for a file that does not read.
MarkersLoad LoadMarkersFile(const std::string& path, Markers& markers);

// The device description of "user_data.dat", in the file's order.
inline constexpr std::size_t kUserDataLines = 6;
// The file's lines as a line reader of 127 characters takes them: a line
// ends after its line break or after 127 characters, is cut at a zero byte,
// and loses its last character (the line break).
std::vector<std::string> DecodeUserData(const std::uint8_t* data, std::size_t size);
// The lines, each followed by a line break.
std::string EncodeUserData(const std::vector<std::string>& lines);

}  // namespace ovot
