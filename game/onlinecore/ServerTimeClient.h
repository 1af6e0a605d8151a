#pragma once
// What the game clock's server-time request asks of the online-services
// client: whether it is up and an asynchronous request for the server's
// time. The session holds it; the null form stands in until the client
// exists: it is never initialised and queues nothing.

#include <atomic>
#include <cstdint>
#include <functional>

namespace game {

class IServerTimeClient {
public:
    virtual ~IServerTimeClient() = default;
    virtual bool IsInitialized() const = 0;
    // Queues the request. On a request thread the client writes the server's
    // time in seconds since 1970 into `slot` (-1 when the request failed) and
    // then calls `done`. Returns the client's result code of queuing.
    virtual int RequestServerTime(std::atomic<int32_t>& slot, std::function<void()> done) = 0;
};

// The null form.
IServerTimeClient& NullServerTimeClient();

}  // namespace game
