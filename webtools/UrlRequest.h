#pragma once
// A URL request: address, method, data and headers, made by an instance
// (OvWebTools::CreateUrlRequest) and started on a connection. A reference-
// counted handle; copies share the request. Once started ("sent"), every
// setter answers 0x80000004.

#include <cstdint>
#include <memory>
#include <string>

namespace ovwebtools {

struct RequestCore;

class UrlRequest {
public:
    enum Method { kGet = 1, kPost = 2, kHead = 3, kDelete = 4 };
    enum Scheme { kHttp = 0, kHttps = 1 };

    UrlRequest() = default;  // an invalid handle
    bool IsHandleValid() const { return m_core != nullptr; }
    // Drops this handle's reference; 0x80000001 when it held none.
    std::uint32_t Release();

    // The whole URL; port 0 keeps the URL's own. 0x80000002 for a null URL.
    std::uint32_t SetUrl(const char* url, int port = 0);
    // https://host/path with the port.
    std::uint32_t SetUrl(const std::string& host, const std::string& path, int port);
    // "http://" or "https://" + host, then "/" + path when one is given.
    // 0x80000002 for another scheme or no host.
    std::uint32_t SetUrlFromParts(int scheme, const char* host, const char* path, int port);
    // 1 GET, 2 POST (the data is the body), 3 HEAD, 4 DELETE; for all but
    // POST non-empty data follows the URL after "?" ("&" when the URL already
    // has a query). 0x80000002 for another number.
    std::uint32_t SetMethod(int method);
    // Replaces the request data.
    std::uint32_t SetData(const std::string& data);
    // Appends name "=" value, after "&" when data is there; neither is encoded.
    std::uint32_t AddData(const char* name, const char* value);
    // Sets one request header (replacing one of the same name, any letter case).
    std::uint32_t AddHeader(const char* name, const char* value);

private:
    friend class OvWebTools;
    friend class UrlConnection;
    explicit UrlRequest(std::shared_ptr<RequestCore> core) : m_core(std::move(core)) {}
    std::shared_ptr<RequestCore> m_core;
};

}  // namespace ovwebtools
