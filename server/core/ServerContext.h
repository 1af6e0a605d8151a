#pragma once
// What a routes file gets from the server: the data, the clock, the
// addresses it listens on (known before the first request), the device
// store's receipt key and what it shares with the game's online settings.

#include <functional>
#include <string>

#include "server/core/Clock.h"
#include "server/core/DataStore.h"
#include "server/core/Router.h"
#include "server/core/SharedSettings.h"

namespace larkserver {

struct ServerContext {
    DataStore& store;
    ServerClock& clock;
    int httpPort = 0;
    int httpsPort = 0;
    std::string bindAddress;
    std::string storeKey;   // the key bytes (platform/devicestore/receipt/StoreReceipt.h)
    SharedSettings shared;  // from --online-settings
    // Whether `token` is a valid access token, of any scope: a request
    // carrying one may send a large body (the authentication routes set it).
    std::function<bool(const std::string& token)> tokenValid;
};

// Adds a program's routes: service routes and their control routes (the
// seeding of their data), on the listeners each names.
using RouteSetup = std::function<void(Router&, ServerContext&)>;

}  // namespace larkserver
