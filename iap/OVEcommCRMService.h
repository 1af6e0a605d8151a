#pragma once
// The e-commerce partner service, registered as "OVEcommCRMService": it
// registers a purchase before it is made ("pre_buy_registration"), reports
// a finished one with its receipt ("end_transaction"), asks for the
// player's purchase limits ("check_limitations") and settles a stored
// transaction again ("reprocess_transaction", answered at once, as is an
// "end_transaction" whose transaction needs no report: failed or restored).
//
// Each exchange is one form to the partner's endpoint, which the bootstrap
// server's answer names ("crm_iap": https, or plain http to a loopback
// host); a failed discovery fails its request and the next one discovers
// again. Every form value is percent-encoded. Reply bodies, tokens and
// receipts are never logged.
//
// No lock: the store calls it one call at a time.

#include <cstdint>
#include <string>

#include "iap/PartnerServiceCore.h"
#include "iap/Request.h"
#include "iap/Result.h"
#include "webtools/JsonArguments.h"
#include "webtools/OvWebTools.h"

namespace iap {

// 64 distinct characters of the 66 unreserved ones of RFC 3986, drawn from
// the system's random source; empty when it gives no bytes.
std::string MakeNonce();

// "reprocess_transaction": the transaction record (its defaults when the
// text is not JSON) processed once more; a failed payment (payment_state
// below 0) gives transaction_state -3, any other the payment's state.
std::string Reprocessed(const std::string& transaction);

// The service's records and requests, named through OVEcommCRMService.
namespace ecomm {

class CreationSettings : public HookAllocated {
public:
    virtual ~CreationSettings() = default;
    // "IGP_shortcode", "client_id" and "app_version" required texts; the
    // others optional texts. A failure is logged, clears the settings and
    // is returned; success sets the no_syn value to "1".
    virtual Code read(const ovwebtools::JsonReader& reader);
    virtual void clear();
    // One setting by name; 0x80000002 for another name or a value that is
    // not text.
    virtual Code set(const ovwebtools::CustomAttribute& attribute);

    std::string m_IGPShortCode;
    std::string m_clientId;
    std::string m_noSyn;  // "1": the device and credential fields go along
    ovwebtools::OptionalArgument<std::string> m_syndraCredential;
    ovwebtools::OptionalArgument<std::string> m_deviceUDID;
    ovwebtools::OptionalArgument<std::string> m_compositeKey;
    ovwebtools::OptionalArgument<std::string> m_access_token;
    std::string m_app_version;
};

class ResultEcomm : public Result {
public:
    // The base read, then the five optional members.
    Code read(const ovwebtools::JsonReader& reader) override;
    // The base write, then each member that is set.
    Code write(ovwebtools::JsonWriter& writer) const override;

    ovwebtools::OptionalArgument<int> m_ecommError;
    ovwebtools::OptionalArgument<std::string> m_ecommErrorString;
    ovwebtools::OptionalArgument<std::string> m_ecommErrorMessage;
    ovwebtools::OptionalArgument<std::string> m_ecommTransactionTime;
    ovwebtools::OptionalArgument<int> m_ecommTransactionSeconds;
};

// One exchange with the partner: 0 new, 1 discovering the endpoint, 2
// exchange running, 3 done, 4 cancelled, -1 failed.
class EcommRequest : public Request {
public:
    enum State {
        kStateFailed = -1,
        kStateNew = 0,
        kStateDiscovery = 1,
        kStateExchange = 2,
        kStateDone = 3,
        kStateCancelled = 4
    };
    struct Origin {
        std::uint32_t id = 0;
        std::uint32_t requesterId = 0;
        const ovwebtools::OvWebTools* web = nullptr;  // shared, not owned
        std::string serverUrl;                        // the bootstrap server
        std::string address;                          // the service's endpoint; empty: discover
        const CreationSettings* settings = nullptr;   // the service's
        const char* input = nullptr;                  // none: empty
    };

    explicit EcommRequest(const Origin& origin);
    ~EcommRequest() override;
    EcommRequest(const EcommRequest&) = delete;
    EcommRequest& operator=(const EcommRequest&) = delete;

    bool IsRunning() const override { return m_state == kStateDiscovery || m_state == kStateExchange; }
    bool IsFinished() const override { return m_state == kStateDone || m_state == kStateFailed; }
    bool IsCancelled() const override { return m_state == kStateCancelled; }
    void Update() override;
    Code Cancel() override;

    // Opens the connection, sets the headers, builds and sends.
    virtual Code Start();
    // Reads the finished exchange.
    virtual Code ProcessResponse();
    // "X-App", "X-App-Version" and a fresh "X-App-Nounce".
    virtual Code SetHeaders(ovwebtools::UrlRequest& request);
    // URL, method and form fields: 0, or a failure with the message set.
    virtual Code BuildRequest(ovwebtools::UrlRequest& request) = 0;
    // A 200 reply's body (empty when none).
    virtual Code ParseReply(std::string& body) = 0;
    // Another status: 500 is 0x80001005; a body with readable details
    // fills the result's partner members and gives 0x80001002; an
    // unreadable one 0x80001006.
    virtual Code OnErrorReply(int status, const std::string& body);
    // A failure before a reply could be handled: returns the code.
    virtual Code OnError(Code code, const std::string& message);

    // What the reply of the exchange does, status and body given
    // (outside input: any); the result's code is set and returned.
    Code HandleReply(int status, std::string& body);

    Result& GetResult() { return m_result; }
    int GetState() const { return m_state; }
    const std::string& GetAddress() const { return m_address; }
    const std::string& GetNonce() const { return m_nonce; }
    // "[" + name + "]".
    std::string Prefix() const;

    std::string m_inputData;
    std::string m_outputData;
    ResultEcomm m_result;

protected:
    const CreationSettings& Settings() const { return *m_settings; }
    // Sets the message, logs it at level 2 and traces it; returns the code.
    Code Refuse(Code code, const std::string& message);
    // The form's fields and the trace's payload, in one order.
    void Field(ovwebtools::UrlRequest& request, std::string& payload, const char* name,
               const std::string& value);
    // "cdid" when set, "syndra_offline" when not empty, and with no_syn "1"
    // "device_id" and "syndra_credentials" when set.
    void DeviceFields(ovwebtools::UrlRequest& request, std::string& payload);
    // The start time, and the request record traced.
    void Started(const char* method, const std::string& payload);
    // The reply time and the waiting time, traced with `text`.
    void Waited(const char* text);

private:
    Code StartDiscovery();
    Code FinishDiscovery();
    // Releases the connection; a failure's log and trace.
    Code Fail(Code code, const std::string& message, const std::string& log);
    void ReleaseConnection();

    int m_state = kStateNew;
    std::string m_serverUrl;
    std::string m_address;
    const CreationSettings* m_settings;
    ovwebtools::OvWebTools m_web;
    ovwebtools::UrlConnection m_connection;
    std::string m_nonce;
    std::int64_t m_startMs = 0;
    std::int64_t m_replyMs = 0;
    double m_waitedSeconds = 0;
};

class PreBuyRegistrationRequest : public EcommRequest {
public:
    using EcommRequest::EcommRequest;
    const char* GetName() const override { return "pre_buy_registration"; }
    Code BuildRequest(ovwebtools::UrlRequest& request) override;
    Code ParseReply(std::string& body) override;
    Code OnErrorReply(int status, const std::string& body) override;
    Code OnError(Code code, const std::string& message) override;
};

class EndTransactionRequest : public EcommRequest {
public:
    using EcommRequest::EcommRequest;
    const char* GetName() const override { return "end_transaction"; }
    Code BuildRequest(ovwebtools::UrlRequest& request) override;
    Code ParseReply(std::string& body) override;
    Code OnErrorReply(int status, const std::string& body) override;
    Code OnError(Code code, const std::string& message) override;
};

class CheckLimitationsRequest : public EcommRequest {
public:
    using EcommRequest::EcommRequest;
    const char* GetName() const override { return "check_limitations"; }
    Code BuildRequest(ovwebtools::UrlRequest& request) override;
    Code ParseReply(std::string& body) override;
    Code OnErrorReply(int status, const std::string& body) override;
    Code OnError(Code code, const std::string& message) override;
};

}  // namespace ecomm

class OVEcommCRMService : public PartnerServiceCore<ecomm::EcommRequest> {
public:
    using CreationSettings = ecomm::CreationSettings;
    using ResultEcomm = ecomm::ResultEcomm;
    using EcommRequest = ecomm::EcommRequest;
    using PreBuyRegistrationRequest = ecomm::PreBuyRegistrationRequest;
    using EndTransactionRequest = ecomm::EndTransactionRequest;
    using CheckLimitationsRequest = ecomm::CheckLimitationsRequest;

    explicit OVEcommCRMService(PartnerSetup setup);
    ~OVEcommCRMService() override;

    // The settings' set; 0 whatever it answers.
    Code UpdateSettings(const ovwebtools::CustomAttribute& attribute) override;
    Code RunRequest(const char* request, const char* data, std::uint32_t requesterId,
                    std::uint32_t& requestId) override;
    bool IsRequestSupported(const char* request) const override;

    // The endpoint the first request that found one brought; empty at first.
    const std::string& GetAddress() const { return m_address; }
    const CreationSettings& GetSettings() const { return m_settings; }

private:
    // A failure is logged, clears the settings and is returned.
    Code ReadSettings(const ovwebtools::JsonReader& reader) override;
    void WebToolsFailed(Code code) override;
    // The first endpoint a request brought is kept.
    void Finished(EcommRequest& request) override;
    // A request answered without an exchange: the next id, code 0, `data`.
    void AnswerAtOnce(const std::string& data, std::uint32_t requesterId, std::uint32_t& requestId);

    std::string m_address;
    CreationSettings m_settings;
};

}  // namespace iap
