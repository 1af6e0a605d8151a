// Feeds each file of a folder to one fuzz target, in name order, as libFuzzer
// runs a corpus once. A sanitizer report ends the program; so does a target
// that finds its own invariant broken (it aborts).

#include "tools/fuzzreplay/FuzzReplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lark_fuzz_replay TARGET FOLDER\n");
        return 2;
    }
    const fuzzreplay::Target* target = nullptr;
    for (std::size_t i = 0; i < fuzzreplay::kTargetCount; ++i)
        if (std::strcmp(fuzzreplay::kTargets[i].name, argv[1]) == 0) target = &fuzzreplay::kTargets[i];
    if (target == nullptr) {
        std::fprintf(stderr, "lark_fuzz_replay: no fuzz target %s\n", argv[1]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(argv[2], error))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        // A target that ran no input tested nothing.
        std::fprintf(stderr, "lark_fuzz_replay: no input in %s\n", argv[2]);
        return 1;
    }
    if (target->init != nullptr) target->init(&argc, &argv);
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        std::printf("%s: %s (%zu bytes)\n", target->name, path.filename().c_str(), bytes.size());
        std::fflush(stdout);
        target->one(bytes.data(), bytes.size());
    }
    std::printf("%s: %zu inputs\n", target->name, inputs.size());
    return 0;
}
