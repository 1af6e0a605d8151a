#pragma once
// The request frame of the purchase partners' services: each request finds
// its target service itself, in three HTTP steps on the service's web tools
// instance: the bootstrap server's configuration for the game's client id
// names the service locator ("quorrel"), the locator names the target
// service's host, and the target request proper is the subclass's. Each
// step runs on a fresh connection; the state advances one step per Update,
// once the running step's connection has finished.
//
// States: 0 new, 1 bootstrap, 2 locate, 3 target running, 4 done, 5
// cancelled, -1 failed. A failure sets the result's code and message and
// logs at the web tools' level 2.
//
// Addresses: the bootstrap server is the service's setting; a "quorrel"
// answer must be https, or plain http to a loopback host (else refused
// before any locate request); the located host is reached over https.

#include <cstddef>
#include <cstdint>
#include <string>

#include "iap/Codes.h"
#include "iap/Request.h"
#include "iap/Result.h"
#include "webtools/OvWebTools.h"

namespace iap {

// What one service's chain says of itself.
struct PartnerChain {
    const char* serviceName;    // "SyndraCRMService": the trace's prefix and the log lines'
    const char* locatePath;     // appended to the quorrel address: "/locate/config"
    bool traced;                // failures also go to the purchase library's trace
    const char* noResponseLog;  // after the tag, the target step's log line without a response
};

// The settings a request reads through its service, so later changes apply.
class PartnerSettings : public HookAllocated {
public:
    virtual ~PartnerSettings() = default;
    virtual Code read(const ovwebtools::JsonReader& reader) = 0;
    virtual void clear() = 0;

    std::string m_clientId;  // the game at the partner: the bootstrap path's last segment
};

// The readers of the first two steps' answers: 0, or the failure's code
// with its result message. Outside input: any bytes.
//
// Bootstrap: status 200 and a JSON object whose text member is an allowed,
// non-empty address (https, or plain http to a loopback host).
struct BootstrapMember {
    const char* key;      // "quorrel"
    const char* missing;  // the message for a missing, mistyped or empty member
    const char* inClear;  // the message for an address that is not allowed
    Code unparsable;      // the code of a body that is not JSON; 0: the parser's
};
Code ReadBootstrapMember(const BootstrapMember& member, int status, const std::string& body,
                         std::string& address, std::string& message);
// The content list's and the assets' form: the member "quorrel".
Code ReadBootstrapAnswer(int status, const std::string& body, std::string& quorrel, std::string& message);
// Locate: status 200 and a non-empty body, which is the address as it is.
Code ReadLocateAnswer(int status, const std::string& body, std::string& address, std::string& message);

// The connection of a bootstrap or locate step, and of an exchange whose
// answer is a short status: its answer ends at 64 KiB (0x8000001B), before
// anything reads it.
inline constexpr std::size_t kShortAnswerLimit = 64u << 10;
ovwebtools::UrlConnection::CreationSettings ShortAnswerConnection();

// A finished connection's status and body: 0; the connection's error when
// its transfer broke (`broken` true); 0x80000000 without a response.
Code ReadFinishedReply(const ovwebtools::UrlConnection& connection, int& status, std::string& body,
                       bool& broken);
// Reply bodies stay out of the log: "<length> bytes".
std::string BodyLength(const std::string& body);

class PartnerRequest : public Request {
public:
    enum State {
        kStateFailed = -1,
        kStateNew = 0,
        kStateBootstrap = 1,
        kStateLocate = 2,
        kStateTarget = 3,
        kStateDone = 4,
        kStateCancelled = 5
    };

    // What the service hands each request it makes.
    struct Origin {
        std::uint32_t id = 0;
        std::uint32_t requesterId = 0;
        const PartnerChain* chain = nullptr;
        const ovwebtools::OvWebTools* web = nullptr;  // shared, not owned
        std::string serverUrl;                        // the bootstrap server
        std::string quorrel;                          // the service's cached locator address
        const PartnerSettings* settings = nullptr;    // the service's
        const char* input = nullptr;                  // none: empty
    };

    explicit PartnerRequest(const Origin& origin);
    // Cancels and releases the connection.
    ~PartnerRequest() override;
    PartnerRequest(const PartnerRequest&) = delete;
    PartnerRequest& operator=(const PartnerRequest&) = delete;

    bool IsRunning() const override { return m_state >= kStateBootstrap && m_state <= kStateTarget; }
    bool IsFinished() const override { return m_state == kStateDone || m_state == kStateFailed; }
    bool IsCancelled() const override { return m_state == kStateCancelled; }
    // One step of the chain; nothing while the running step's connection runs.
    void Update() override;
    // Aborts the running transfer; the request leaves without a result. 0.
    Code Cancel() override;

    // The target step: the subclass's Prepare, then its start.
    virtual Code StartTargetRequest();
    // The target reply: 200 with a body goes to ProcessReply.
    virtual Code FinishTargetRequest();
    // Fills the target request's URL, method and data: 0, or a failure with
    // the result's message set.
    virtual Code Prepare(ovwebtools::UrlRequest& request) = 0;
    // Turns a 200 reply's non-empty body into output data: 0 or a failure.
    virtual Code ProcessReply(std::string& body) = 0;
    // The result record the frame fills.
    virtual Result& GetResult() = 0;
    // A check of the input before anything is sent: 0, or a failure with
    // the result's message set. Nothing by default.
    virtual Code CheckInput() { return kOk; }

    int GetState() const { return m_state; }
    const std::string& GetQuorrelAddress() const { return m_quorrel; }
    const std::string& GetServiceAddress() const { return m_serviceAddress; }
    // "[" + name + "]", which begins the target step's messages.
    std::string Tag() const;

    std::string m_inputData;
    std::string m_outputData;

protected:
    const PartnerSettings& Settings() const { return *m_settings; }
    // Ends the request's step as failed: releases the connection, stores the
    // code and the message in the result and logs the message at level 2
    // (and to the trace when the chain is traced); returns the code.
    Code Fail(Code code, const std::string& message) { return End(code, message, message); }

private:
    enum class Step { kBootstrap, kLocate };

    Code StartStep(Step step);
    // Reads the step's answer: the locator's address, or the target's host.
    Code FinishStep(Step step);
    // Releases the connection and stores the code in the result; a failure
    // logs `log`. Returns the code. End also stores the message.
    Code Finish(Code code, const std::string& log);
    Code End(Code code, const std::string& message, const std::string& log);
    void ReleaseConnection();

    int m_state = kStateNew;
    const PartnerChain& m_chain;
    std::string m_serverUrl;
    std::string m_quorrel;
    std::string m_serviceAddress;
    const PartnerSettings* m_settings;
    ovwebtools::OvWebTools m_web;
    ovwebtools::UrlConnection m_connection;
};

}  // namespace iap
