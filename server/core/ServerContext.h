#pragma once
// What a routes file gets from the server: the data, the clock and the
// addresses it listens on (known before the first request).

#include <functional>
#include <string>

#include "server/core/Clock.h"
#include "server/core/DataStore.h"
#include "server/core/Router.h"

namespace larkserver {

struct ServerContext {
    DataStore& store;
    ServerClock& clock;
    int httpPort = 0;
    int httpsPort = 0;
    std::string bindAddress;
};

// Adds a program's routes: service routes and their control routes (the
// seeding of their data), on the listeners each names.
using RouteSetup = std::function<void(Router&, ServerContext&)>;

}  // namespace larkserver
