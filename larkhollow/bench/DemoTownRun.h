#pragma once
// The whole program run in this process on the headless host and the
// generated data over the demo town, as the benchmarks over it need it: a
// fresh user folder with the intro story told, the clock at 0, 960 x 640,
// English, the town's own map and window services.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ShellServices.h"
#include "game/application/Game.h"
#include "game/states/TownServices.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/ShellHost.h"
#include "renderer/GLES20DriverFactory.h"
#include "renderer/gl/GLCalls.h"

namespace larkbench {

// Runs `frames` frames of the game `make` makes; returns the program's exit
// code.
inline int RunDemoTown(int frames, const std::function<std::unique_ptr<Game>()>& make) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    larktest::TellStory(user, 0);
    const std::string frameCount = std::to_string(frames);
    const std::vector<const char*> argv = {"larkhollow", "--headless", "--frames",     frameCount.c_str(),
                                           "--size",     "960x640",    "--start-time", "0",
                                           "--user-dir", user.c_str(), "--data",       LARK_DATA_DIR};
    std::unique_ptr<game::TownMapServices> map;
    std::unique_ptr<game::TownGuiServices> gui;
    kesto::System::SetDriverFactory(&kesto::video::GLES20DriverFactory::Instance());
    const int result = app::RunLarkhollow(
        static_cast<int>(argv.size()), argv.data(),
        [&make, &map, &gui] {
            std::unique_ptr<Game> game = make();
            map = std::make_unique<game::TownMapServices>(*game);
            gui = std::make_unique<game::TownGuiServices>(*game);
            Game::Services services;
            services.map = map.get();
            services.gui = gui.get();
            services.preferredLanguage = [] { return std::string("en"); };
            game->SetServices(services);
            return std::unique_ptr<kesto::Application>(std::move(game));
        },
        app::ShellServices());
    kesto::System::SetDriverFactory(nullptr);
    kesto::video::gl::ResetForTests();
    return result;
}

}  // namespace larkbench
