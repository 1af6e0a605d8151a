#pragma once
// The device, clock, file and checksum helpers of the tracking client, and the
// host's hooks behind them. The program sets the hooks (the user folder, the
// device's identity, the online-services client, the log); without them
// every identifier is empty and no file is kept. No hardware address is read.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ovwebtools {
class RequestsInFlight;
}

namespace ovot {

class EventDispatcher;
class OnlineServices;

// The device's description as the program hands it over.
struct DeviceIdentity {
    std::string udid;  // the install's identifier, one per user folder
    std::string idfv;
    std::string model;
    std::string osVersion;
    std::string language;  // from the locale; empty: "en"
    std::string country;   // from the locale; empty: "XX"
};

struct TrackingHost {
    // Where the client's files live; empty: none are kept.
    std::string userFolder;
    // Milliseconds since boot, -1 when unreadable; empty: the kernel's boot clock.
    std::function<std::int64_t()> upTimeMs;
    // Seconds since 1970; empty: the system clock.
    std::function<std::int64_t()> currentTimeSec;
    // Empty: every identifier is empty.
    std::function<DeviceIdentity()> identity;
    // Reachability and whether the answer is new; empty: reachable, always new.
    std::function<bool(bool& fresh)> connectivity;
    // The share in [0, 1) that jitters each wait after a failed send;
    // empty: a generator seeded once from the system.
    std::function<double()> jitter;
    // Null: the client is never ready.
    OnlineServices* online = nullptr;
    // The program's count of outstanding requests: each tracking request
    // holds a ticket until its transfer ends. Null: none.
    ovwebtools::RequestsInFlight* inFlight = nullptr;
    // The marketing-action manager's and the user profile's dispatchers; null when they do not exist.
    EventDispatcher* marketing = nullptr;
    EventDispatcher* userProfile = nullptr;
    // The library log's line: library tag, level, message type, text. Empty: log off.
    std::function<void(const std::string& library, int level, int type, const std::string& text)> log;
    // The session's header line, which the log keeps for every new debug
    // socket client; empty: it goes to `log` as a line of level 2, type 0.
    std::function<void(const std::string& text)> logHeader;
    // Lets the log's debug socket take a client and send it the waiting
    // lines; called by every update. Empty: nothing to flush.
    std::function<void()> flushLog;
    // A library fault: error id, severity, short reason.
    std::function<void(int code, int severity, const std::string& text)> errors;
    // The library log's configuration asks for instant sending ("SEND":
    // "INSTANT" for "OVOT"): every aggregate is stored at once and every
    // event and fault starts the next send.
    bool sendInstantly = false;
    // Tests only: told each step a kill must leave sound, once it is done:
    // "append" (a record), "markers" (saved), "delete" (the old read file),
    // "rename" (the write file made the read file), "send" (a package handed
    // to the connection). Empty: nothing is told.
    std::function<void(const char* step)> step;
};

// Replaces the hooks; set before the tracking manager is first reached.
void SetTrackingHost(TrackingHost host);
const TrackingHost& GetTrackingHost();
// Tells the host's step hook, if any, that `step` is done.
void TrackingStepDone(const char* step);

std::int64_t GetUpTimeMs();
std::int64_t GetCurrentTimeSec();
// The server's clock once known, else 0 (also when there is no manager).
std::int64_t GetServerTimeSec();
// The user folder with "/" and `name`; empty when there is no user folder.
std::string GetDocumentsPath(const std::string& name);

// Always empty: no hardware address is read.
std::string GetMacAddress(const std::string& interfaceName);
std::string GetAdvertisingId();
std::string GetVendorId();
std::string GetDeviceModel();
std::string GetOsVersion();
std::string GetLanguage();
std::string GetCountry();
// No cellular provider: "0".
std::string GetCarrierCode();

// True when the file exists, with its size (low 32 bits) and modification
// time; otherwise false with size -1 and time 0.
bool GetFileInfo(const std::string& path, std::int32_t& size, std::int64_t& modified);
// True when the file is missing or empty; `size` receives the size of an existing file.
bool IsFileMissingOrEmpty(const std::string& path, std::int32_t& size);

// The CRC-32 register after `data` (reflected 0xEDB88320, no inversion); null
// data reports 57254 and gives 0.
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t length);
// The standard CRC-32 (register from all ones, result inverted).
std::uint32_t Crc32(const void* data, std::size_t length);

}  // namespace ovot
