/*
 * Formats trace lines and web request and response records as JSON fragments, and supplies the
 * clock the library measures with. Log and FormatLine share FormatLineV, but Log drops the
 * finished line while FormatLine returns it. A request counter, raised by FormatRequest and read
 * by FormatResponse, ties a response to the latest request.
 */
#include "iap/Logger.h"

#include <sys/time.h>

#include <cstdio>
#include <cstring>

#include "webtools/JsonWriter.h"

namespace iap {

namespace {

std::int64_t WallClockMs() {
    timeval now{};
    gettimeofday(&now, nullptr);
    // Widened before multiplying, so a 32-bit seconds value cannot overflow. Microseconds are cut,
    // not rounded: 12 s and 345678 us give 12345.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

}  // namespace

Logger& Logger::GetInstance() {
    static Logger* instance = new Logger();  // never destroyed: services may trace during exit
    return *instance;
}

void Logger::Log(int, int kind, const char* message, ...) {
    va_list args;
    va_start(args, message);
    const std::string line = FormatLineV(kind, message, args);
    va_end(args);
    (void)line;  // no sink in this system
}

std::string Logger::FormatLine(int kind, const char* message, ...) {
    va_list args;
    va_start(args, message);
    std::string line = FormatLineV(kind, message, args);
    va_end(args);
    return line;
}

// Error and info texts are formatted and quoted under "Details"; for another kind the text goes
// unformatted after "Data", its arguments unused and percent signs kept.
std::string Logger::FormatLineV(int kind, const char* message, va_list args) {
    std::string text = message != nullptr ? message : "";
    if (kind == kKindError || kind == kKindInfo) {
        // A text without a percent sign skips the buffer, so its length is not limited.
        if (!text.empty() && text.find('%') != std::string::npos) {
            // Room for 255 characters and the terminator; a formatted text of 300 keeps its first
            // 255.
            char buffer[256];
            // The format is the library's own literal; a longer line is cut.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            const int written = std::vsnprintf(buffer, sizeof buffer, text.c_str(), args);
#pragma GCC diagnostic pop
            text = written < 0 ? std::string() : std::string(buffer);
        }
        return "\"Details\":\"" + text + "\"";
    }
    // JSON texts from the writer end in a newline; a space in its place keeps the trace on one
    // line.
    if (!text.empty() && text.back() == '\n') text.back() = ' ';
    return "\"Data\":" + text;
}

std::int64_t Logger::GetTimeMs() const {
    // Without an installed clock the system's wall clock is used, which can jump when the device's
    // time is set.
    return m_clock ? m_clock() : WallClockMs();
}

void Logger::SetClock(Clock clock) {
    m_clock = std::move(clock);
}

// Joins without a separator, so the name must bring its own: "&id=" and "7" append "&id=7". With
// either part empty nothing is added.
void Logger::AppendParameter(std::string& payload, const std::string& name, const std::string& value) {
    if (name.empty() || value.empty()) return;
    payload += name;
    payload += value;
}

void Logger::FormatRequest(std::string& out, const std::string& url, const std::string& payload,
                           const std::string& method, const std::string& headers,
                           const std::string& requestName) {
    // Raised before it is written, so FormatResponse repeats this number until the next request is
    // formatted.
    ++m_requestCounter;
    ovwebtools::JsonWriter writer;
    writer.insert("requestID", m_requestCounter);
    const std::pair<const char*, const std::string*> members[] = {{"url", &url},
                                                                  {"payload", &payload},
                                                                  {"methodType", &method},
                                                                  {"headers", &headers},
                                                                  {"requestType", &requestName}};
    for (const auto& [key, value] : members) {
        // Empty members are left out, whereas FormatResponse writes its body and name even when
        // empty.
        if (!value->empty()) writer.insert(key, *value);
    }
    writer.ToString(out);
}

void Logger::FormatResponse(std::string& out, const std::string& body, const std::string& requestName) const {
    ovwebtools::JsonWriter writer;
    writer.insert("requestID", m_requestCounter);
    writer.insert("raw_response", body);
    writer.insert("response_type", requestName);
    writer.ToString(out);
}

}  // namespace iap
