// larktool: writes the game's binary formats from JSON descriptions and dumps
// them back as JSON. Usage: larktool <format> <build|dump> ...

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/larktool/Verbs.h"

namespace {

void PrintUsage() {
    std::fprintf(stderr, "usage: larktool <format> <command> [args]\nformats:\n");
    for (const larktool::Verb& verb : larktool::GetVerbs()) {
        std::fprintf(stderr, "  %s\n%s\n", verb.name, verb.usage);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage();
        return 2;
    }
    for (const larktool::Verb& verb : larktool::GetVerbs()) {
        if (std::strcmp(verb.name, argv[1]) == 0) {
            return verb.run(std::vector<std::string>(argv + 2, argv + argc));
        }
    }
    std::fprintf(stderr, "larktool: unknown format '%s'\n", argv[1]);
    PrintUsage();
    return 2;
}
