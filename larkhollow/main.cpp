// The game executable: seeds the C random generator, gives the engine the
// OpenGL ES 2.0 driver's factory and runs the device shell with the
// subsystems around it that exist.

#include <cstdlib>
#include <ctime>
#include <memory>

#include "app/AllocHooks.h"
#include "app/EmptyApplication.h"
#include "app/ShellServices.h"
#include "larkhollow/ShellAudio.h"
#include "larkhollow/ShellTracking.h"
#include "master_libs/Kesto/System.h"
#include "platform/host/ShellHost.h"
#include "renderer/GLES20DriverFactory.h"

int main(int argc, char** argv) {
    app::InstallFrameworkHooks();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    kesto::System::SetDriverFactory(&kesto::video::GLES20DriverFactory::Instance());
    aurik::ShellAudio audio;
    ovot::ShellTracking tracking;
    app::ShellServices neighbours;
    neighbours.audio = &audio;
    neighbours.tracking = &tracking;
    return app::RunLarkhollow(
        argc, argv, [] { return std::make_unique<app::EmptyApplication>(); }, neighbours);
}
