/*
 * Makes, starts and tears down the OpenGL ES 2.0 driver; creation only constructs it and adds a
 * define, so InitDriver has to follow before anything is drawn.
 */
#include "renderer/GLES20DriverFactory.h"

#include "master_libs/Kesto/core/Rect.h"
#include "renderer/GLES20Driver.h"
#include "renderer/GLES20StateCache.h"

namespace kesto {
namespace video {

Driver* GLES20DriverFactory::CreateDriver(const String& /*name*/, int /*framebufferWidth*/,
                                          int /*framebufferHeight*/) {
    auto* driver = new GLES20Driver();
    driver->AddDefine(String("SYSTEM_IOS"), String(""));
    return driver;
}

void GLES20DriverFactory::InitDriver(Driver* driver, int framebufferWidth, int framebufferHeight) {
    driver->Init();
    driver->SetOrientation(0);
    driver->SetViewport(core::Recti(0, 0, framebufferWidth, framebufferHeight));
}

void GLES20DriverFactory::ReleaseFrameResources(Driver* driver) {
    if (driver != nullptr) driver->ReleaseFrameResources();
}

void GLES20DriverFactory::DestroyDriver(Driver* driver) {
    delete driver;
    FreeStateCache();
}

GLES20DriverFactory& GLES20DriverFactory::Instance() {
    // Allocated once and never deleted, so no destructor runs at process exit and a reference kept
    // by the engine stays valid.
    static GLES20DriverFactory* factory = new GLES20DriverFactory();
    return *factory;
}

}  // namespace video
}  // namespace kesto
