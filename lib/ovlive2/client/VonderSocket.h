#pragma once
// The older community client's socket: one HTTP exchange at a time, taken a
// step per Run() (host lookup on a thread of its own into the host cache,
// non-blocking connect, send, receive, close). Both builds share this code;
// their classes differ only in the names their log lines carry. Each
// exchange holds a ticket of the program's count of outstanding requests
// from its start until its owner has heard how it ended.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "webtools/RequestsInFlight.h"

namespace ovlive {

// What a socket calls on its owner.
class VonderSocketOwner {
public:
    virtual const char* GetRequestData() = 0;
    virtual size_t GetRequestLength() = 0;
    virtual void OnResponse(const char* data, size_t length) = 0;

protected:
    ~VonderSocketOwner() = default;
};

// The class names a build writes in its log lines.
struct BuildNames {
    const char* http;    // "OVVonderHttpIPad" / "OVVonderHttp"
    const char* socket;  // "OVVonderSocketIPad" / "OVVonderSocket"
    const char* phone;   // "CIPhoneSocketIPad" / "CIPhoneSocket"
    const char* web;     // "OVVonderWebComponentIPad" / "OVVonderWebComponent"
    const char* user;    // "OVVonderUserIPad" / "OVVonderUser"
};
extern const BuildNames kTabletNames;
extern const BuildNames kPhoneNames;

// Replies and requests above this are refused.
constexpr size_t kMaxExchangeBytes = 4u * 1024u * 1024u;

class VonderSocket {
public:
    enum State { Idle = 0, Resolving, Connecting, Sending, Receiving, Closing, Done, Failed, Cancelled };

    VonderSocket(const BuildNames& names, std::string host, int port, VonderSocketOwner* owner);
    virtual ~VonderSocket();
    VonderSocket(const VonderSocket&) = delete;
    VonderSocket& operator=(const VonderSocket&) = delete;

    void SetHost(std::string host, int port);
    // The count each exchange takes its ticket of; null: none.
    // (A user object shared by two state objects may be handed it while its worker runs.)
    void SetRequestsInFlight(ovwebtools::RequestsInFlight* inFlight) { m_inFlight.store(inFlight); }
    // The owner has heard of the exchange's end: its ticket goes back (a
    // next exchange, Cancel, Refuse and the socket's end give it back too).
    void ExchangeHeard() { m_ticket.End(); }
    bool HoldsTicket() const { return m_ticket.Held(); }
    // Starts a new exchange; an open descriptor of the last one is closed.
    void Reset();
    void Run();
    void Cancel();
    // Ends the exchange as failed before anything is opened or sent.
    void Refuse();
    bool IsBusy() const;
    bool IsFailed() const { return m_state == Failed; }
    int GetState() const { return m_state; }
    int Descriptor() const { return m_descriptor; }

    // "Content-Length" of a header block (any case, any line); -1 when absent.
    static long ReadContentLength(const std::string& header);

private:
    struct Lookup;

    bool HaveAddress();
    bool CreateSocket();
    // 1 connected, 0 in progress, -1 failed (already closed and Failed).
    int Connect();
    void StepSend();
    void StepReceive();
    void CloseSocket();
    void Fail(const char* why);

    const BuildNames& m_names;
    int m_state = Idle;
    int m_descriptor = -1;
    bool m_haveAddress = false;
    uint32_t m_address = 0;  // IPv4, network order
    int m_port = 80;
    std::string m_host;
    VonderSocketOwner* m_owner = nullptr;
    std::string m_reply;
    bool m_headerPending = false;
    long m_contentLength = -1;
    size_t m_sent = 0;
    bool m_connectStarted = false;
    int32_t m_connectStart = 0;
    int32_t m_lookupStart = 0;
    std::shared_ptr<Lookup> m_lookup;
    std::atomic<ovwebtools::RequestsInFlight*> m_inFlight{nullptr};
    ovwebtools::InFlightTicket m_ticket;
};

// The builds' sockets: the same socket, with their own names in the log.
class CIPhoneSocket : public VonderSocket {
public:
    CIPhoneSocket(std::string host, int port, VonderSocketOwner* owner)
        : VonderSocket(kPhoneNames, std::move(host), port, owner) {}
};
class CIPhoneSocketIPad : public VonderSocket {
public:
    CIPhoneSocketIPad(std::string host, int port, VonderSocketOwner* owner)
        : VonderSocket(kTabletNames, std::move(host), port, owner) {}
};

}  // namespace ovlive
