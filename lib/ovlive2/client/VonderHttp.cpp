/*
 * Builds GET and form POST requests as text for a VonderSocket, which gets this object as its
 * owner: the object exposes the request bytes and takes the reply through OnResponse. Both senders
 * go through Prepare, which drops the last reply and checks the address. They then build the text,
 * check its size, and only after that replace m_request and call Reset on the socket.
 */
#include "lib/ovlive2/client/VonderHttp.h"

#include <arpa/inet.h>

#include <cstring>

#include "lib/ovlive2/client/Utility.h"

namespace ovlive {

VonderHttp::VonderHttp(const BuildNames& names, std::string host, std::string version, std::string path)
    : m_names(names),
      m_socket(std::make_unique<VonderSocket>(names, std::move(host), 80, this)),
      m_version(std::move(version)),
      m_path(std::move(path)) {}

VonderHttp::~VonderHttp() {
    // Cancelled here, while the request and reply texts still exist: members are destroyed in
    // reverse order, so those go before m_socket.
    m_socket->Cancel();
}

// For "localhost:8080/a" after the scheme, hostField is "localhost:8080", host is "localhost" and
// port is 8080. No name is looked up: "localhost" is the one name accepted, besides IPv4 text
// whose first byte is 127.
bool VonderHttp::LoopbackTarget(const char* url, std::string& hostField, std::string& host, int& port) {
    static const char kScheme[] = "http://";
    if (url == nullptr || std::strncmp(url, kScheme, sizeof kScheme - 1) != 0) return false;
    const char* start = url + sizeof kScheme - 1;
    const size_t length = std::strcspn(start, "/?#");
    if (length == 0 || length > 255) return false;
    hostField.assign(start, length);
    const size_t colon = hostField.find(':');
    host = hostField.substr(0, colon);
    port = 80;
    if (colon != std::string::npos) {
        const std::string digits = hostField.substr(colon + 1);
        // Five digits at most keep std::stoi in range; the check after it rejects 0 and 65536 to
        // 99999.
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        port = std::stoi(digits);
        if (port < 1 || port > 65535) return false;
    }
    if (host == "localhost") return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

bool VonderHttp::Prepare(const char* url, const char* what, const char* data, std::string& hostField) {
    Log("%s::%s()\n", m_names.http, what);
    // Cleared before any check, so a refused call leaves no earlier reply to be read.
    m_response.clear();
    m_haveResponse = false;
    if (url == nullptr || data == nullptr) {
        Log("%s::%s() invalid parameters\n", m_names.http, what);
        return false;
    }
    std::string host;
    int port = 80;
    if (!LoopbackTarget(url, hostField, host, port)) {
        Log("%s::%s() refused: not a loopback http address %s\n", m_names.http, what, url);
        m_socket->Refuse();
        return false;
    }
    m_socket->SetHost(host, port);
    return true;
}

void VonderHttp::sendByGet(const char* url, const char* query) {
    std::string hostField;
    if (!Prepare(url, "sendByGet", query, hostField)) return;
    std::string request;
    request.append("GET ").append(url).append("?").append(query).append("&v=").append(m_version);
    request.append(" HTTP/1.1\r\nHost: ").append(hostField).append("\r\n\r\n");
    if (request.size() > kMaxExchangeBytes) {
        Log("%s::sendByGet() request too large\n", m_names.http);
        m_socket->Refuse();
        return;
    }
    m_request.swap(request);
    m_socket->Reset();
}

void VonderHttp::sendByPost(const char* url, const char* body) {
    std::string hostField;
    if (!Prepare(url, "sendByPost", body, hostField)) return;
    std::string content(body);
    content.append("&v=").append(m_version);
    char number[24];
    std::string request;
    request.append("POST ").append(url).append(" HTTP/1.1\r\nHost: ").append(hostField);
    request.append("\r\nContent-type: application/x-www-form-urlencoded\r\nContent-length: ");
    // The length is taken after "&v=" and the version were added, so it covers the whole body.
    request.append(IntToString(static_cast<int>(content.size()), number, 10)).append("\r\n\r\n");
    if (request.size() + content.size() > kMaxExchangeBytes) {
        Log("%s::sendByPost() request too large\n", m_names.http);
        m_socket->Refuse();
        return;
    }
    request.append(content);
    m_request.swap(request);
    m_socket->Reset();
}

// The length keeps zero bytes inside the reply, and the flag tells an empty reply from none.
void VonderHttp::OnResponse(const char* data, size_t length) {
    m_response.assign(data, length);
    m_haveResponse = true;
}

}  // namespace ovlive
