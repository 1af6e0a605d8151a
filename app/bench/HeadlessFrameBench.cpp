// Headless sessions of the shell with the empty application and the OpenGL
// ES 2.0 driver, on the virtual clock: one frame (start-up) and 600 frames.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/EmptyApplication.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/VirtualClock.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/HeadlessPlatform.h"
#include "platform/host/ShellHost.h"
#include "renderer/GLES20DriverFactory.h"

namespace {

// The shell's folders, in a fresh folder of this run (runs in parallel never share one).
app::HostFolders Folders(const kesto_test::TempDir& root) {
    app::HostFolders folders;
    folders.resources = root / "data";
    folders.documents = root / "documents";
    folders.caches = root / "caches";
    for (const std::string& f : {folders.resources, folders.documents, folders.caches}) {
        std::filesystem::create_directories(f);
    }
    return folders;
}

// One whole session per round: launch, contexts, driver, `range` frames.
void BM_HeadlessSession(benchmark::State& state) {
    const kesto_test::TempDir root;
    if (root.Path().empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const app::HostFolders folders = Folders(root);
    for (auto _ : state) {
        kesto::System::SetDriverFactory(&kesto::video::GLES20DriverFactory::Instance());
        app::HeadlessPlatform platform(folders, 1024, 768);
        app::ShellServices services;
        app::HostOptions options;
        options.frames = state.range(0);
        app::ShellHost host(platform, services, options,
                            [] { return std::make_unique<app::EmptyApplication>(); });
        kesto::VirtualClock clock(kesto::SystemImpl::CurrentTimeMillis());
        host.SetVirtualClock(&clock);
        std::string message;
        if (host.Run(message) != 0) state.SkipWithError(message.c_str());
        kesto::System::ResetForTests();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HeadlessSession)->Arg(1)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
