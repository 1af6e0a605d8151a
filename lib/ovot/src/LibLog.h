#pragma once
// The tracking client's diagnostic log: silent unless "QADEBUG.txt" in the
// user folder switches it on. Per library tag the configuration sends lines
// to "ovot_log.txt", to a debug socket on 127.0.0.1 for a desktop tool, or
// both, up to a level. Every line is one JSON-like object.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ovot {

class TCPConnection;

inline constexpr const char* kLogConfigurationFile = "QADEBUG.txt";
inline constexpr const char* kLogFile = "ovot_log.txt";
inline constexpr std::size_t kLargestLogConfiguration = 5120;
inline constexpr int kDebugSocketPort = 7945;
inline constexpr std::size_t kMostWaitingLines = 100;

// "QADEBUG.txt" read and normalised: every library entry an object with
// integer "LOG", "TCP" and "LEVEL" (defaults 0, 0, 3), "DEFAULT" always
// there. "OVOT" may also hold "SEND": "INSTANT" and "PORT", the debug
// socket's port (0: any free one).
struct LogConfiguration {
    bool read = false;  // false: logging stays off
    Json::Value entries{Json::objectValue};
    bool fileWanted = false;
    bool socketWanted = false;
    bool sendInstantly = false;
    int port = kDebugSocketPort;
    std::string errors;  // the parser's messages when the text is not JSON
};

// The configuration from the file's bytes: too large (over 5120 bytes),
// empty or not JSON leaves it unread.
LogConfiguration ReadLogConfiguration(const char* data, std::size_t size);

class LibLog {
public:
    // Reads the configuration of `folder` (empty: logging stays off) and,
    // as it asks, opens the log file and starts listening; `nowSec` stamps
    // the lines (empty: the system clock).
    explicit LibLog(std::string folder, std::function<std::int64_t()> nowSec = {});
    ~LibLog();
    LibLog(const LibLog&) = delete;
    LibLog& operator=(const LibLog&) = delete;

    // One message of `library` ("OVOT", "CRM"): false above the entry's
    // level, true otherwise (also when logging is off).
    bool Log(const std::string& library, int level, int type, const std::string& message);
    // Keeps the session header, sent first to every new socket client, and logs it.
    void SetHeader(const std::string& text, int type);
    // Lets the socket take a client; one that just came gets the header and
    // the waiting lines, oldest first.
    void FlushSocket();

    bool IsEnabled() const { return m_enabled; }
    const LogConfiguration& GetConfiguration() const { return m_configuration; }
    // The debug socket's port while it listens or serves, else 0.
    int GetSocketPort() const;
    std::size_t GetWaitingLineCount() const;

private:
    bool LogHeld(const std::string& library, int level, int type, const std::string& message);
    std::string Line(const std::string& library, int level, int type, const std::string& message) const;
    // Listening when the socket is closed; true when it is not closed (now).
    bool ConnectSocket();
    void WriteLine(const Json::Value& entry, const std::string& line);

    std::string m_folder;
    std::function<std::int64_t()> m_nowSec;
    LogConfiguration m_configuration;
    bool m_enabled = false;
    std::FILE* m_file = nullptr;
    std::unique_ptr<TCPConnection> m_socket;
    std::deque<std::string> m_waiting;
    bool m_headerSet = false;
    int m_headerType = 0;
    std::string m_header;
    // Calls come from several threads, not all under the manager's lock.
    mutable std::mutex m_lock;
};

}  // namespace ovot
