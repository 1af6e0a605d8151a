#pragma once
// A community request text: "f|<function id>|i|<game id>|" and the request's
// key and value pairs, each followed by "|". Nothing escapes a value, so a
// value holding "|" or a control character, or a text growing past 4095
// characters, refuses the whole text: it is never sent, and the key that
// broke it is kept for the log line.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sociallib {

class RequestText {
public:
    static constexpr std::size_t kMaxLength = 4095;

    RequestText(int functionId, std::int64_t gameId);

    RequestText& Add(const char* key, const std::string& value);
    RequestText& Add(const char* key, const char* value) { return Add(key, std::string(value)); }
    RequestText& Add(const char* key, std::int64_t value);
    RequestText& Add(const char* key, int value) { return Add(key, static_cast<std::int64_t>(value)); }
    // Drops the last "|": the one request whose pieces carry no closing pipe
    // ends this way. Nothing may be added after it.
    RequestText& LeaveOpen();

    int FunctionId() const { return m_functionId; }
    const std::string& Text() const { return m_text; }
    bool IsRefused() const { return !m_refusedKey.empty(); }
    // The key whose value broke the text, or "length" when it grew too long.
    const std::string& RefusedKey() const { return m_refusedKey; }
    // The text with every password value ("p") as "***": what logs may show.
    std::string ForLog() const;

private:
    int m_functionId;
    std::string m_text;
    std::string m_refusedKey;
    bool m_hasSecret = false;
    bool m_open = false;
};

}  // namespace sociallib
