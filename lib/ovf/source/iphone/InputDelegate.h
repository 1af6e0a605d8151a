#pragma once
// Receives the accelerometer's readings and posts them as framework events.

namespace ovf {

class InputDelegate {
public:
    // Posts an accelerometer event from device 0 when the input devices exist
    // and the accelerometer is enabled. False when nothing was posted.
    bool accelerometerDidAccelerate(double x, double y, double z);
};

}  // namespace ovf
