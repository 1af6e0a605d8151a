#include "app/EmptyApplication.h"

#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"

namespace app {

void EmptyApplication::Frame() {
    const std::uint32_t elapsed =
        AdvanceClock(static_cast<std::uint64_t>(kesto::SystemImpl::CurrentTimeMillis()));
    SetElapsedTime(elapsed);
    SetFrameTime(elapsed);
    SetRenderTime(elapsed);
    if (kesto::SystemImpl* system = kesto::System::GetImpl()) system->Present();
    // Its (empty) drawing, bracketed as every application brackets it.
    if (kesto::video::Driver* driver = kesto::System::GetDriver()) {
        driver->BeginFrame();
        driver->EndFrame();
    }
}

}  // namespace app
