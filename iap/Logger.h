#pragma once
// The purchase library's trace: text lines and records of partner requests
// and replies, each formatted and then dropped (no sink is attached), the
// partner request counter and the millisecond clock the services time their
// requests with. One per process; the clock is injectable.

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

namespace iap {

class Logger {
public:
    // Levels of the library's calls, and the kinds of lines.
    enum Level { kLevelStartFailure = 0, kLevelError = 1, kLevelNotice = 3, kLevelRecord = 4 };
    enum Kind { kKindRequest = 1, kKindReply = 2, kKindError = 3, kKindInfo = 4 };

    using Clock = std::function<std::int64_t()>;

    // Created with the counter at 0 on first use, never destroyed.
    static Logger& GetInstance();

    // Formats one trace line (FormatLine) and drops it.
    void Log(int level, int kind, const char* message, ...);

    // The line Log makes: kinds 3 and 4 expand a message holding "%"
    // printf-style (at most 255 characters) into "\"Details\":\"<text>\"";
    // other kinds give "\"Data\":<message>" with a last newline made a blank.
    static std::string FormatLine(int kind, const char* message, ...);
    static std::string FormatLineV(int kind, const char* message, va_list args);

    // Milliseconds since 1970-01-01 UTC from the clock.
    std::int64_t GetTimeMs() const;
    // An empty clock restores the wall clock.
    void SetClock(Clock clock);

    // Appends name then value to the payload when both are non-empty.
    static void AppendParameter(std::string& payload, const std::string& name, const std::string& value);

    // Increments the counter and replaces `out` with the request record: the
    // counter as "requestID" and each non-empty text under its key.
    void FormatRequest(std::string& out, const std::string& url, const std::string& payload,
                       const std::string& method, const std::string& headers, const std::string& requestName);
    // Replaces `out` with the reply record of the latest request.
    void FormatResponse(std::string& out, const std::string& body, const std::string& requestName) const;

    std::uint32_t GetRequestCounter() const { return m_requestCounter; }
    // Back to 0, as at creation.
    void ResetRequestCounter() { m_requestCounter = 0; }

private:
    Logger() = default;

    std::uint32_t m_requestCounter = 0;
    Clock m_clock;
};

}  // namespace iap
