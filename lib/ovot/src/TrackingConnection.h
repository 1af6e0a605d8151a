#pragma once
// The tracking client's two HTTP requests, the package upload and the
// acknowledgement request, each a POST of JSON over its own web tools
// instance, which has no update thread: the send cycle pumps it and takes
// the finished response, handed to the handler as (HTTP status, body,
// manager). Never blocks.

#include <functional>
#include <string>

#include "webtools/OvWebTools.h"
#include "webtools/UrlConnection.h"

namespace ovot {

class TrackingManager;

class TrackingConnection {
public:
    enum Kind { kPackage = 0, kAcknowledgement = 1 };
    using Handler = std::function<void(int httpStatus, const std::string& body, TrackingManager* manager)>;

    TrackingConnection() = default;
    ~TrackingConnection();
    TrackingConnection(const TrackingConnection&) = delete;
    TrackingConnection& operator=(const TrackingConnection&) = delete;

    // Keeps the upload address (https, or http to a loopback host; another
    // is refused), the handler and the manager handed back to it; true when
    // ready (also when it was before).
    bool Init(const std::string& baseUrl, Handler handler, TrackingManager* manager);
    bool IsInitialised() const { return m_initialised; }
    // Starts `body` as a request of `kind`: true when started; false while
    // one runs. A connection in error is replaced first.
    bool Send(const std::string& body, int kind);
    // Lets the web tools publish finished transfers.
    void Pump();
    // Hands a finished request's response to the handler, once; a lost
    // connection gives status 0 and an empty body.
    void Update();
    // A request was started and its response not yet handed over.
    bool IsWaiting() const { return m_waiting; }

private:
    void Deliver(int status, const std::string& body);

    ovwebtools::OvWebTools m_webTools;
    ovwebtools::UrlConnection m_connection;
    TrackingManager* m_manager = nullptr;
    Handler m_handler;
    std::string m_baseUrl;
    bool m_initialised = false;
    bool m_waiting = false;
};

}  // namespace ovot
