#pragma once
// What the tracking client asks of the online-services client: its user
// count, whether it is ready, the tracking server's address (service "ets"),
// the anonymous credential's name and the server's clock (operation 3001).
// What needs the network is asked and answered later: the tracking client
// runs on the main loop, which never waits for it.
// The program plugs in the real client; tests use a fake.

#include <cstdint>
#include <functional>
#include <string>

namespace Json {
class Value;
}

namespace ovot {

// One of the online-services client's event dispatchers (the marketing-action
// manager's, the user profile's): its event 12 carries a JSON tracking event,
// its event 5 JSON data to log.
class EventDispatcher {
public:
    using Listener = bool (*)(void* user, bool flag, const Json::Value& data);
    virtual ~EventDispatcher() = default;
    // Adds the listener for `eventId` unless the same function with the same
    // user data is already there.
    virtual void RegisterEventListener(int eventId, Listener listener, void* user) = 0;
};

class OnlineServices {
public:
    // The reply to a server-time request: the operation (3001), the result
    // code (0 on success) and the server's time in seconds since 1970 (-1 on failure).
    using ServerTimeReply = std::function<void(int operation, int result, std::int32_t serverTime)>;
    using ServiceUrlReply = std::function<void(int result, const std::string& url)>;

    virtual ~OnlineServices() = default;
    // One more user of the client.
    virtual void AddUser() = 0;
    virtual bool IsInitialized() = 0;
    // Queues the locate of the named service: 0 when queued, non-zero
    // otherwise (-21: not initialised). The reply comes once, later, from
    // any thread, never from inside this call: the result (0 when answered,
    // the address then maybe empty) and the address. Nothing waits for it.
    virtual int RequestServiceUrl(const std::string& service, ServiceUrlReply reply) = 0;
    // For credential type 16 in form 2 "<type name>:<user name>": 0 when
    // written, -21 when not initialised, -19 when not logged in (out unchanged).
    virtual int GetCredentialDetails(int credentialType, int form, std::string& out) = 0;
    // Queues the server-time request: 0 when queued, -21 when not initialised.
    // The reply comes once, later: never from inside this call.
    virtual int RequestServerTime(ServerTimeReply reply) = 0;
};

}  // namespace ovot
