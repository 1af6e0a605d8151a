// The game executable: seeds the C random generator, gives the engine the
// OpenGL ES 2.0 driver's factory, starts the audio engine over the sound
// output the flags choose and runs the device shell with the subsystems
// around it that exist.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "app/AllocHooks.h"
#include "app/EmptyApplication.h"
#include "app/ShellServices.h"
#include "larkhollow/ProgramAudio.h"
#include "larkhollow/ShellAudio.h"
#include "larkhollow/ShellTracking.h"
#include "master_libs/Kesto/System.h"
#include "platform/host/CommandLine.h"
#include "platform/host/ShellHost.h"
#include "platform/sdl/SdlWindow.h"
#include "renderer/GLES20DriverFactory.h"

int main(int argc, char** argv) {
    app::InstallFrameworkHooks();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    kesto::System::SetDriverFactory(&kesto::video::GLES20DriverFactory::Instance());

    // The sound card when the shell will open a window, a WAVE file for
    // --audio-out. Bad flags are the shell's to report.
    app::ProgramAudio output;
    app::HostOptions options;
    std::string error;
    if (app::ParseCommandLine(argc, argv, options, error)) {
        const bool windowed = !options.headless && platform::SdlWindow::DisplayAvailable();
        if (!output.Start(windowed, options.audioOutPath, &error)) {
            std::fprintf(stderr, "larkhollow: %s\n", error.c_str());
            return 1;
        }
    }

    aurik::ShellAudio audio;
    ovot::ShellTracking tracking;
    app::ShellServices neighbours;
    neighbours.audio = &audio;
    neighbours.tracking = &tracking;
    const int code = app::RunLarkhollow(
        argc, argv, [] { return std::make_unique<app::EmptyApplication>(); }, neighbours);
    if (!output.Finish() && code == 0) return 1;
    return code;
}
