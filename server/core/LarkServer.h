#pragma once
// The loopback server: a plain-HTTP listener (the bootstrap), an HTTPS
// listener (the services) and a control listener on 127.0.0.1, over one data
// folder. Every request is logged first; then a matching script answers or
// faults it, else the routes answer. Every answer carries "Date" from the
// server's clock.
//
// The control interface (JSON over the control listener; every answer is a
// JSON object; a refused request gets 400 {"error": "..."}):
//   GET    /status                 {"http":P,"https":P,"control":P,"ca":"FILE","data":"DIR",
//                                  "store_key":"FILE"} (the device store's receipt key)
//   POST   /scripts                a script (Scripts.h) -> {"id":N}
//   GET    /scripts                {"scripts":[...]} with each one's "used" count
//   DELETE /scripts, /scripts/{id} remove all, or one
//   GET    /log?since=S&count=N&wait_ms=T&listener=http,https
//                                  {"entries":[...],"last":L,"dropped":D}: the requests after
//                                  sequence number S on those listeners (default http,https;
//                                  "all" adds control), waiting up to T ms (at most 60000) until
//                                  N of them are there; L is the newest number given out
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
    // {"http":P,"https":P,"control":P,"ca":"FILE"}
    std::string PortsLine() const;
    // Stops listening, drops held answers and open connections, waits for
    // every handler. Safe to call more than once.
    void Stop();

private:
    struct Listening;
    void Handle(Listener listener, const httplib::Request& request, httplib::Response& response);
    std::shared_ptr<LoggedRequest> Record(Listener listener, const httplib::Request& request);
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
    std::string m_certFile, m_keyFile, m_storeKeyFile;

    DataStore m_store;
    ServerClock m_clock;
    RequestLog m_log;
    ScriptBook m_scripts;
    HoldBoard m_holds;
    ServerContext m_context{m_store, m_clock, 0, 0, {}, {}, {}};
    Router m_router;

    std::mutex m_logFileLock;
    FILE* m_logFile = nullptr;

    std::atomic<uint64_t> m_nextConnection{0};
    ConnectionTable m_connections;
    std::atomic<bool> m_stopping{false};
    std::vector<std::unique_ptr<Listening>> m_listening;
    int m_ports[3] = {0, 0, 0};
    std::atomic<bool> m_stopped{false};
};

}  // namespace larkserver
