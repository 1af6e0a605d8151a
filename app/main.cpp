// The game executable: seeds the C random generator and runs the device shell.

#include <cstdlib>
#include <ctime>
#include <memory>

#include "app/AllocHooks.h"
#include "app/EmptyApplication.h"
#include "app/ShellHost.h"

int main(int argc, char** argv) {
    app::InstallFrameworkHooks();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return app::RunLarkhollow(argc, argv, [] { return std::make_unique<app::EmptyApplication>(); });
}
