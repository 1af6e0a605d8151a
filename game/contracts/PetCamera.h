#pragma once
// The pet photo camera as the pet screen sees it: whether the device can
// serve a camera (the photo entry is offered only then), the shell's camera
// screen opened over the game with the overlay picture's file bytes, and
// whether it is open (the pet screen lets its 3D scene go meanwhile). The
// session holds the game's answer over the shell's hooks; the null form has
// no camera and opens nothing.

#include <cstdint>
#include <vector>

namespace game {

class IPetCamera {
public:
    virtual ~IPetCamera() = default;
    virtual bool HasCamera() const = 0;
    // Nothing without a camera or while the screen is open.
    virtual void Open(const std::vector<std::uint8_t>& overlay) = 0;
    virtual bool IsOpen() const = 0;
};

// The null form.
IPetCamera& NullPetCamera();

}  // namespace game
