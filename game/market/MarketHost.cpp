/*
 * Keeps the one registered host and falls back to a built-in null host, so callers always get a
 * usable reference.
 */
#include "game/market/MarketHost.h"

namespace game {

namespace {

class NullMarketHost : public IMarketHost {
public:
    bool IsMapInputActive() const override { return false; }
    bool IsLargeScreen() const override { return false; }
    bool IsLowMemoryDevice() const override { return false; }
};

NullMarketHost g_nullHost;
IMarketHost* g_host = nullptr;

}  // namespace

IMarketHost& GetMarketHost() {
    return g_host != nullptr ? *g_host : g_nullHost;
}

// A host must be unregistered with null before it is destroyed.
void SetMarketHost(IMarketHost* host) {
    g_host = host;
}

}  // namespace game
