#pragma once
// What the market asks of the game object: whether the town map's input
// state is active, and the screen and memory class that choose the shop's
// icons. The session holds the game's answer; the null form is a
// small-screen device with the map input off.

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

// The null form.
const IMarketHost& NullMarketHost();

}  // namespace game
