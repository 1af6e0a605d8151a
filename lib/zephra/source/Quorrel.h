#pragma once
// The service locator's manager. The client's initialisation asks the
// bootstrap server (the client's server address, "/config/{client id}")
// once; its answer names the locator's own address ("quorrel", used as
// written) and may name further services, which are then answered from it
// without a request. Every other key is asked of the locator ("/locate").
// The locator also serves the server's clock: the "Date" of its answers.
// It is never re-located.

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>

#include "lib/zephra/source/BaseServiceManager.h"

namespace zephra {

class Quorrel : public BaseServiceManager {
public:
    enum : int {
        kServerTimeCode = 3001,
        kLocateCode = 3002,
        kLocateForAccountCode = 3003,
        kBootstrapCode = 3005,
        kNoServiceKey = -3,
    };
    // The credential text ("name:user") of a credential type, 0 or an error.
    using CredentialText = std::function<int(int credentialType, std::string& text)>;

    // `serverAddress`: the bootstrap server, scheme included, no path.
    Quorrel(const std::string& clientId, const std::string& serverAddress, ServiceEnvironment environment,
            CredentialText credentialText = {});

    bool NeedsLinkRefreshing() override { return false; }
    void SetServerDate(const std::string& date) override;
    std::string GetServerDate() override;
    // The bootstrap reader.
    void OnResponse(int status, const std::string& body, const ServiceRequest& request) override;

    int GetServiceUrl(const std::string& key, std::string& address, const ZephraRequest* bound = nullptr);
    int GetServiceUrlForAccount(int credentialType, const std::string& key, std::string& address,
                                const ZephraRequest* bound = nullptr);
    // Seconds since 1970 from the "Date" of the locator's answer; -1 when
    // the request failed. -4 (time untouched) before the bootstrap answer.
    int GetServerTime(std::int64_t& time, const ZephraRequest* bound = nullptr);

    // The locator's address, empty before the bootstrap answer.
    std::string GetLocatorAddress();

    // The operation code a locate of `key` carries; 0 for an unknown key.
    static int GetLocateCode(const std::string& key);
    // An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") as seconds since 1970
    // (read as UTC); -1 for an empty or unreadable text.
    static std::int64_t ParseHttpDate(const std::string& date);
    // What a bootstrap answer gives: false when it is not JSON (then the
    // locator's address stays empty); `locator` the "quorrel" member's text.
    static bool ReadBootstrapAnswer(const std::string& body, Json::Value& answer, std::string& locator);

private:
    int Locate(int credentialType, bool forAccount, const std::string& key, std::string& address,
               const ZephraRequest* bound);

    const std::string m_serverAddress;
    const CredentialText m_credentialText;
    ovwebtools::Mutex m_dateLock;
    std::string m_serverDate;
    // Written by the worker thread's completion, read by callers.
    ovwebtools::Mutex m_answerLock;
    std::string m_locatorAddress;
    Json::Value m_bootstrapAnswer;
};

}  // namespace zephra
