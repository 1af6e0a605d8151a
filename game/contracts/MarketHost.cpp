/*
 * Hands out one shared, stateless host that answers false to each question; it is const, so
 * callers can only query it.
 */
#include "game/contracts/MarketHost.h"

namespace game {

namespace {

class SmallDevice : public IMarketHost {
public:
    bool IsMapInputActive() const override { return false; }
    bool IsLargeScreen() const override { return false; }
    bool IsLowMemoryDevice() const override { return false; }
};

}  // namespace

const IMarketHost& NullMarketHost() {
    static const SmallDevice host;
    return host;
}

}  // namespace game
