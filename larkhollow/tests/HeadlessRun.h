#pragma once
// The program run in the test's own process, for the tests that watch a
// session from inside: the game a test makes, given its services (the real
// tracking client unless the test gives one), and the run itself on the GL
// ES 2.0 driver, whose tracking records are checked when it ends.

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ShellServices.h"
#include "game/application/Game.h"
#include "larkhollow/tests/RunTracking.h"
#include "master_libs/Kesto/System.h"
#include "platform/host/ShellHost.h"
#include "renderer/GLES20DriverFactory.h"

namespace larktest {

// The made game given `services`, the device answering `language` as its
// preferred one; what an application factory returns.
inline std::unique_ptr<kesto::Application> WithServices(std::unique_ptr<Game> game,
                                                        Game::Services services = {},
                                                        std::string language = "en") {
    services.preferredLanguage = [language = std::move(language)] { return language; };
    if (services.tracking == nullptr) services.tracking = RunTracking();
    game->SetServices(services);
    return game;
}

// Runs the program in this process with `args` after its name and the game
// `factory` makes; the GL ES 2.0 driver factory is registered for the run
// only. Returns the program's exit code.
inline int RunInProcess(std::initializer_list<const char*> args, app::ApplicationFactory factory) {
    std::vector<const char*> argv{"larkhollow"};
    argv.insert(argv.end(), args);
    kesto::System::SetDriverFactory(&kesto::video::GLES20DriverFactory::Instance());
    const int result = app::RunLarkhollow(static_cast<int>(argv.size()), argv.data(), std::move(factory),
                                          app::ShellServices());
    CheckRunTracking();
    kesto::System::SetDriverFactory(nullptr);
    return result;
}

}  // namespace larktest
