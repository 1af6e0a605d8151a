#pragma once
// Makes the OpenGL ES 2.0 driver for the engine system. The shell registers
// it (System::SetDriverFactory) before it creates the system, with the
// graphics context current.

#include "master_libs/Kesto/System.h"

namespace kesto {
namespace video {

class GLES20DriverFactory : public DriverFactory {
public:
    // A GLES20Driver with the define "SYSTEM_IOS".
    Driver* CreateDriver(const String& name, int framebufferWidth, int framebufferHeight) override;
    // Initialises it, in orientation 0, with the viewport (0, 0, width, height).
    void InitDriver(Driver* driver, int framebufferWidth, int framebufferHeight) override;
    void ReleaseFrameResources(Driver* driver) override;
    // Deletes the driver, then frees the OpenGL state cache it used.
    void DestroyDriver(Driver* driver) override;

    // The factory the shell registers; it lives for the whole process.
    static GLES20DriverFactory& Instance();
};

}  // namespace video
}  // namespace kesto
