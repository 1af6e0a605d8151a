#pragma once
// The answer of a connection's last transfer: status, headers and body. A
// handle sharing the connection; what it answers is the connection's latest
// finished transfer, as the connection's owner last saw it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ovwebtools {

struct ConnectionCore;

class UrlResponse {
public:
    UrlResponse() = default;  // an invalid handle
    bool IsHandleValid() const { return m_core != nullptr; }

    // The HTTP status; 0 when there is no answer.
    int GetResponseCode() const;
    // An answer exists and its status is 400 or more.
    bool IsHTTPError() const;
    // The body (not zero-terminated), valid until the connection starts its
    // next request: pointer and size are cleared first; 0x80000001 invalid
    // handle, 0x80000003 no answer, 0x80000005 no body.
    std::uint32_t GetData(const char*& data, std::size_t& size) const;
    // Appends the body; the same codes.
    std::uint32_t GetDataAsString(std::string& text) const;
    // The value of a header of the answer, by name in any letter case; false
    // (and the value empty) when there is no answer or no such header.
    bool GetHeader(const std::string& name, std::string& value) const;
    // Every header of the answer, in order; empty when there is no answer.
    std::vector<std::pair<std::string, std::string>> GetHeaders() const;

private:
    friend class UrlConnection;
    explicit UrlResponse(std::shared_ptr<ConnectionCore> core) : m_core(std::move(core)) {}
    std::shared_ptr<ConnectionCore> m_core;
};

}  // namespace ovwebtools
