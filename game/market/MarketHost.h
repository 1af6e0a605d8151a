#pragma once
// What the market asks of the game object: whether the town map's input
// state is active, and the screen and memory class that choose the shop's
// icons. The game registers itself; the null form is a small-screen device
// with the map input off.

namespace game {

class IMarketHost {
public:
    virtual ~IMarketHost() = default;
    virtual bool IsMapInputActive() const = 0;
    // A screen of at least 2048 pixels across.
    virtual bool IsLargeScreen() const = 0;
    // Less than 512 MiB of memory, or a size that cannot be read.
    virtual bool IsLowMemoryDevice() const = 0;
};

// The registered host, or the null form.
IMarketHost& GetMarketHost();
// `host` (not owned) answers from now on; null restores the null form.
void SetMarketHost(IMarketHost* host);

}  // namespace game
