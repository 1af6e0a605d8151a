#pragma once
// The older community client's HTTP/1.1 requests over its own socket: one
// GET or form POST at a time, each carrying "&v=" and the version text.
// Plain HTTP only, so only a loopback host is served: another is refused
// before any connection (the requests carry the user id and save files).

#include <memory>
#include <string>

#include "lib/ovlive2/client/VonderSocket.h"

namespace ovlive {

class VonderHttp : public VonderSocketOwner {
public:
    VonderHttp(const BuildNames& names, std::string host, std::string version, std::string path);
    virtual ~VonderHttp();
    VonderHttp(const VonderHttp&) = delete;
    VonderHttp& operator=(const VonderHttp&) = delete;

    void sendByGet(const char* url, const char* query);
    void sendByPost(const char* url, const char* body);

    void Run() { m_socket->Run(); }
    void Cancel() { m_socket->Cancel(); }
    void SetRequestsInFlight(ovwebtools::RequestsInFlight* inFlight) {
        m_socket->SetRequestsInFlight(inFlight);
    }
    void ExchangeHeard() { m_socket->ExchangeHeard(); }
    bool IsBusy() const { return m_socket->IsBusy(); }
    bool IsFailed() const { return m_socket->IsFailed(); }
    // The last reply's body (zero-terminated; GetResponseLength counts zero
    // bytes inside it), or nullptr.
    const char* GetResponse() const { return m_haveResponse ? m_response.c_str() : nullptr; }
    size_t GetResponseLength() const { return m_response.size(); }
    const VonderSocket& Socket() const { return *m_socket; }

    const char* GetRequestData() override { return m_request.data(); }
    size_t GetRequestLength() override { return m_request.size(); }
    void OnResponse(const char* data, size_t length) override;

    // "http://HOST[:PORT]/..." with a loopback HOST: its host and port; false otherwise.
    static bool LoopbackTarget(const char* url, std::string& hostField, std::string& host, int& port);

private:
    // Logs the call; false (nothing sent) for missing texts or another host.
    bool Prepare(const char* url, const char* what, const char* data, std::string& hostField);

    const BuildNames& m_names;
    std::unique_ptr<VonderSocket> m_socket;
    std::string m_version;
    std::string m_path;
    std::string m_request;
    std::string m_response;
    bool m_haveResponse = false;
};

class OVVonderHttp : public VonderHttp {
public:
    OVVonderHttp(std::string host, std::string version, std::string path)
        : VonderHttp(kPhoneNames, std::move(host), std::move(version), std::move(path)) {}
};
class OVVonderHttpIPad : public VonderHttp {
public:
    OVVonderHttpIPad(std::string host, std::string version, std::string path)
        : VonderHttp(kTabletNames, std::move(host), std::move(version), std::move(path)) {}
};

}  // namespace ovlive
