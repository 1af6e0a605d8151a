// The game executable: seeds the C random generator and runs the device shell.

#include <cstdlib>
#include <ctime>
#include <memory>

#include "app/EmptyApplication.h"
#include "app/ShellHost.h"

int main(int argc, char** argv) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return app::RunLarkhollow(argc, argv, [] { return std::make_unique<app::EmptyApplication>(); });
}
