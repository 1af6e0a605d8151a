#pragma once
// The loopback server: a plain-HTTP listener (the bootstrap), an HTTPS
// listener (the services) and a control listener on 127.0.0.1, over one data
// folder. Every request is logged first; then a matching script answers or
// faults it, else the routes answer. Every answer carries "Date" from the
// server's clock. A client address holds at most 256 connections at once; a
// TLS handshake ends within 5 s of the accept and a request head arrives
// whole within 10 s of the accept or of the answer before it, else the
// connection is dropped (ConnectionLimits); each read of a body takes at
// most 10 s, and the whole body is due 10 s after its head (10 s more per
// MiB it announces). At most 512 connections wait for a whole request at
// once: past that, the oldest of the address holding the most is dropped. A
// body past 64 KiB needs a valid access token ("access_token" in the query,
// or among the form's fields before it), and the bodies being read hold at
// most 128 MiB together: past either, 413 or 503, and the connection ends
// (as it does after a refused control request: what follows the head is
// never read as a next request).
//
// The control interface (JSON over the control listener; every answer is a
// JSON object; a refused request gets 400 {"error": "..."}). Every control
// request carries "Authorization: Bearer SECRET", SECRET being the text of the
// control secret file (the ports line names it: "control_secret"), made anew
// in the data folder at each start and readable by its owner only; one
// without it gets 401 and nothing else happens.
//   GET    /status                 {"http":P,"https":P,"control":P,"ca":"FILE","control_secret":"FILE",
//                                  "data":"DIR","store_key":"FILE"} (the device store's receipt key)
//   POST   /scripts                a script (Scripts.h) -> {"id":N}
//   GET    /scripts                {"scripts":[...]} with each one's "used" count
//   DELETE /scripts, /scripts/{id} remove all, or one
//   GET    /log?since=S&count=N&wait_ms=T&listener=http,https[&unmasked=1]
//                                  {"entries":[...],"last":L,"dropped":D}: the requests after
//                                  sequence number S on those listeners (default http,https;
//                                  "all" adds control), waiting up to T ms (at most 60000) until
//                                  N of them are there; L is the newest number given out. The
//                                  entries' secrets are masked as in the log file
//                                  (MaskedRequest) unless unmasked=1 asks for them as sent
//   DELETE /log                    forget the logged requests
//   GET    /held                   {"held":N}: answers held now
//   POST   /release                {"count":N} or nothing (all) -> {"released":N}
//   GET    /clock                  {"now_ms":T}
//   POST   /clock                  {"set_ms":T} or {"shift_ms":D} -> {"now_ms":T}
// The routes add their own (routes/Routes.h).
// A log entry: {"seq","listener","connection","method","path" (decoded),
// "target" (as sent),"query" (raw),"query_fields":[[name,value],...] (decoded),
// "headers":[[name,value],...],"body" (raw),"form_fields" (decoded form body),
// "tls","arrival_ms"}. Texts carry their bytes unchanged.

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/core/Clock.h"
#include "server/core/Connections.h"
#include "server/core/DataStore.h"
#include "server/core/HoldBoard.h"
#include "server/core/RequestLog.h"
#include "server/core/Router.h"
#include "server/core/Scripts.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerOptions.h"

namespace httplib {
class ContentReader;
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace larkserver {

class LarkServer {
public:
    LarkServer(ServerOptions options, std::vector<SchemaStep> schema, RouteSetup routes);
    ~LarkServer();
    LarkServer(const LarkServer&) = delete;
    LarkServer& operator=(const LarkServer&) = delete;

    // Opens the data, makes or loads the certificate, binds the three
    // listeners and starts serving. False with the reason in `error`.
    bool Start(std::string& error);
    // {"http":P,"https":P,"control":P,"ca":"FILE","control_secret":"FILE"}
    std::string PortsLine() const;
    // Stops listening, drops held answers and open connections, waits for
    // every handler. Safe to call more than once.
    void Stop();

private:
    struct Listening;
    void Handle(Listener listener, const httplib::Request& request, httplib::Response& response);
    std::shared_ptr<LoggedRequest> Record(Listener listener, const httplib::Request& request);
    // Reads a request's body within its limits (a small one until a valid
    // token is known, and the budget of bodies in flight), then handles it;
    // past them answers 413 or 503 and ends the connection.
    void ReadBody(Listener listener, const httplib::Request& request, httplib::Response& response,
                  const httplib::ContentReader& content);
    void RouteAnswer(const LoggedRequest& logged, const std::string& host, Answer& answer) const;
    // Waits `delayMillis`, holds, or closes as asked; true when the connection was dropped.
    bool Faulted(int64_t delayMillis, bool hold, bool close);
    std::string HostFor(const LoggedRequest& logged) const;
    void AddControlRoutes();
    bool StartListener(Listener listener, int port, const std::string& address, std::string& error);
    // A listener's accept loop: each connection enters the table, then a handler thread serves it.
    void Accept(Listening& listening);

    ServerOptions m_options;
    std::vector<SchemaStep> m_schema;
    RouteSetup m_routeSetup;
    // Whether a control request carries the control secret.
    bool ControlAllowed(const httplib::Request& request) const;
    // Answers a control request without the secret (401), logged like any other.
    void RefuseControl(const httplib::Request& request, httplib::Response& response);

    std::string m_certFile, m_keyFile, m_storeKeyFile;
    std::string m_controlSecretFile, m_controlSecret;

    DataStore m_store;
    ServerClock m_clock;
    RequestLog m_log;
    ScriptBook m_scripts;
    HoldBoard m_holds;
    ServerContext m_context{m_store, m_clock, 0, 0, {}, {}, {}, {}};
    BodyBudget m_bodies;
    Router m_router;

    std::mutex m_logFileLock;
    FILE* m_logFile = nullptr;

    std::atomic<uint64_t> m_nextConnection{0};
    ConnectionTable m_connections;
    std::atomic<bool> m_stopping{false};
    std::vector<std::unique_ptr<Listening>> m_listening;
    std::thread m_watch;  // drops the connections past their deadline
    int m_ports[3] = {0, 0, 0};
    std::atomic<bool> m_stopped{false};
};

}  // namespace larkserver
