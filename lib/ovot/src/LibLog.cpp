/*
 * Turns a message into one text line and routes it, by the configuration entry of its library tag,
 * to a file, a socket client or a bounded queue. The constructor reads the configuration and opens
 * the outputs that at least one entry wants. Log, SetHeader and FlushSocket take the one mutex and
 * go through LogHeld, which expects it to be held. Lines for the socket wait in the queue while no
 * client is connected, and FlushSocket sends them when it sees one arrive.
 */
#include "lib/ovot/src/LibLog.h"

#include <chrono>
#include <vector>

#include "lib/ovot/src/OvotWriter.h"
#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TcpConnection.h"

namespace ovot {

namespace {

Json::Value DefaultEntry() {
    Json::Value entry(Json::objectValue);
    entry["LOG"] = 0;
    entry["TCP"] = 0;
    entry["LEVEL"] = 3;
    return entry;
}

void SetIntegerOr(Json::Value& entry, const char* name, int fallback) {
    // Indexing a missing name adds a null member, which is no integer, so absent and mistyped
    // values both end as the fallback: "LOG": "1" becomes 0.
    if (!entry[name].isInt()) entry[name] = fallback;
}

}  // namespace

LogConfiguration ReadLogConfiguration(const char* data, std::size_t size) {
    LogConfiguration configuration;
    // `read` turns true only at the end, so an early return leaves logging off. Absent, empty or
    // oversized data returns without a message in `errors`.
    if (data == nullptr || size == 0 || size > kLargestLogConfiguration) return configuration;
    Json::Value root;
    if (!ParseJsonText(data, data + size, root, configuration.errors)) return configuration;
    if (!root.isObject()) {
        configuration.errors = "* The configuration is not an object.\n";
        return configuration;
    }
    for (const std::string& name : root.getMemberNames()) {
        Json::Value entry = root[name];
        if (!entry.isObject()) {
            entry = DefaultEntry();
        } else {
            SetIntegerOr(entry, "LOG", 0);
            SetIntegerOr(entry, "TCP", 0);
            SetIntegerOr(entry, "LEVEL", 3);
        }
        // One entry above 0 is enough to want the output for the whole log; WriteLine still
        // decides per entry.
        configuration.fileWanted |= entry["LOG"].asInt() > 0;
        configuration.socketWanted |= entry["TCP"].asInt() > 0;
        configuration.entries[name] = std::move(entry);
    }
    if (!configuration.entries.isMember("DEFAULT")) configuration.entries["DEFAULT"] = DefaultEntry();
    // Looked up without adding an "OVOT" entry.
    const Json::Value* own = configuration.entries.find("OVOT", "OVOT" + 4);
    if (own != nullptr) {
        // The entries are all objects by now, so a missing member reads as null and keeps the
        // default. A "PORT" of 70000 is out of range and leaves 7945 in place.
        const Json::Value& send = (*own)["SEND"];
        const Json::Value& port = (*own)["PORT"];
        configuration.sendInstantly = send.isString() && send.asString() == "INSTANT";
        if (port.isInt() && port.asInt() >= 0 && port.asInt() <= 65535) configuration.port = port.asInt();
    }
    configuration.read = true;
    return configuration;
}

LibLog::LibLog(std::string folder, std::function<std::int64_t()> nowSec)
    : m_folder(std::move(folder)), m_nowSec(std::move(nowSec)) {
    if (m_folder.empty()) return;
    const std::string path = m_folder + "/" + kLogConfigurationFile;
    std::vector<std::uint8_t> bytes;
    // One byte more than the largest taken tells a file too large.
    if (!ReadWholeFile(path, bytes, kLargestLogConfiguration + 1) || bytes.empty() ||
        bytes.size() > kLargestLogConfiguration)
        return;
    m_configuration = ReadLogConfiguration(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!m_configuration.read) {
        // The complaint goes to the end of the file it is about.
        if (std::FILE* file = std::fopen(path.c_str(), "a")) {
            std::fputs(("\nError:\n" + m_configuration.errors).c_str(), file);
            std::fclose(file);
        }
        return;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_configuration.fileWanted) {
        m_enabled = true;
        // Mode "w" empties the file, so it holds the lines of this object only. WriteLine opens it
        // the same way if this attempt failed.
        m_file = std::fopen((m_folder + "/" + kLogFile).c_str(), "w");
    }
    if (m_configuration.socketWanted) {
        m_enabled = true;
        ConnectSocket();
    }
}

LibLog::~LibLog() {
    if (m_file != nullptr) std::fclose(m_file);
}

bool LibLog::Log(const std::string& library, int level, int type, const std::string& message) {
    std::lock_guard<std::mutex> hold(m_lock);
    return LogHeld(library, level, type, message);
}

// Needs `m_lock` held by the caller. SetHeader and FlushSocket already hold it, and the mutex is
// not recursive, so they could not call Log instead.
bool LibLog::LogHeld(const std::string& library, int level, int type, const std::string& message) {
    if (!m_enabled) return true;
    const Json::Value& entries = m_configuration.entries;
    const Json::Value& entry =
        entries.isMember(library) && entries[library].isObject() ? entries[library] : entries["DEFAULT"];
    // With "LEVEL" 3, messages of levels up to 3 pass and one of level 4 is refused.
    if (entry["LEVEL"].asInt() < level) return false;
    WriteLine(entry, Line(library, level, type, message));
    return true;
}

std::string LibLog::Line(const std::string& library, int level, int type, const std::string& message) const {
    const std::int64_t now = m_nowSec ? m_nowSec()
                                      : std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count();
    std::string line = "{\"log_lib\":" + QuoteJsonString(library) +
                       ",\"log_level\":" + std::to_string(level) + ",\"Type\":" + std::to_string(type) +
                       ",\"TimeStamp\":" + std::to_string(now);
    if (!message.empty()) {
        // The message goes in unescaped as further members, so it must already have the form
        // "name":value. A final newline becomes a space, which keeps the closing brace on the same
        // line.
        line += "," + message;
        if (line.back() == '\n') line.back() = ' ';
    }
    return line + "}\n\n\n";
}

void LibLog::WriteLine(const Json::Value& entry, const std::string& line) {
    if (entry["LOG"].asInt() > 0) {
        if (m_file == nullptr) m_file = std::fopen((m_folder + "/" + kLogFile).c_str(), "w");
        if (m_file != nullptr) {
            std::fputs(line.c_str(), m_file);
            std::fflush(m_file);
        }
    }
    if (entry["TCP"].asInt() <= 0) return;
    ConnectSocket();
    if (m_socket != nullptr && m_socket->GetState() == TCPConnection::kConnected) {
        m_socket->Send(line.data(), static_cast<int>(line.size()));
    } else if (m_waiting.size() < kMostWaitingLines) {
        m_waiting.push_back(line);
    }
}

bool LibLog::ConnectSocket() {
    if (m_socket == nullptr) m_socket = std::make_unique<TCPConnection>();
    // Listening starts only from the closed state, so repeated calls leave a listening or
    // connected socket alone. The port is printed only right after a successful Listen.
    if (m_socket->GetState() == TCPConnection::kClosed && m_socket->Listen(m_configuration.port) == 0 &&
        m_configuration.port == 0) {
        // Any free port was asked for: say which one it is.
        std::fprintf(stderr, "ovot: the debug socket listens on 127.0.0.1:%d\n", m_socket->GetPort());
    }
    return m_socket->GetState() != TCPConnection::kClosed;
}

void LibLog::SetHeader(const std::string& text, int type) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_header = text;
    m_headerType = type;
    m_headerSet = true;
    LogHeld("OVOT", 2, type, text);
}

void LibLog::FlushSocket() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_enabled || !m_configuration.socketWanted || !ConnectSocket()) return;
    // Taken before Poll, because only the change from no client to a connected one may send the
    // header and the backlog; with a client already there, WriteLine sends directly.
    const bool waitingForClient = m_socket->GetState() != TCPConnection::kConnected;
    m_socket->Poll();
    if (!waitingForClient || m_socket->GetState() != TCPConnection::kConnected) return;
    if (m_headerSet) LogHeld("OVOT", 2, m_headerType, m_header);
    while (!m_waiting.empty()) {
        const std::string& line = m_waiting.front();
        // A line is removed only after its send succeeded. On a failure it stays at the front, and
        // the rest keep their order for the next client.
        if (!line.empty() && m_socket->Send(line.data(), static_cast<int>(line.size())) != 0) break;
        m_waiting.pop_front();
    }
}

int LibLog::GetSocketPort() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_socket != nullptr ? m_socket->GetPort() : 0;
}

std::size_t LibLog::GetWaitingLineCount() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_waiting.size();
}

}  // namespace ovot
