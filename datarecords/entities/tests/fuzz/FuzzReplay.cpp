// Runs the entity record fuzz target without libFuzzer: over the files given
// on the command line, or else over fixed-seed mutations of every generated
// round-trip record, so each test run exercises the reader on damaged input.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "datarecords/entities/tests/SchemaCase.h"

// C linkage leaves the parameter types out of the linked name, so this line must be kept equal to
// the target's definition by hand; a difference would not stop the link.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// There is no result to check: the target aborts the process on a failed check, so coming back
// means the input passed.
void Run(const std::vector<uint8_t>& bytes) {
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

// Works on its own copy, so the caller's seed stays whole for the next round. Makes one to four
// edits, but stops early once a cut at position 0 has left nothing to edit.
std::vector<uint8_t> Mutate(std::vector<uint8_t> bytes, std::mt19937& random) {
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits && !bytes.empty(); ++i) {
        const size_t at = random() % bytes.size();
        switch (random() % 5) {
            case 0:
                bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 1:
                bytes[at] = static_cast<uint8_t>(random());
                break;
            case 2:
                bytes.resize(at);
                break;
            case 3:
                bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(random()));
                break;
            default: {
                const size_t length = 1 + random() % 16;
                const size_t end = std::min(bytes.size(), at + length);
                bytes.insert(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at),
                             bytes.begin() + static_cast<long>(end));
            }
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            Run(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        return 0;
    }
    // All mutations draw from this one generator, so adding a draw or a case changes the inputs
    // that follow it.
    std::mt19937 random(20240601u);
    std::vector<uint8_t> all;
    int inputs = 0;
    for (int c = 0; c < kSchemaCaseCount; ++c) {
        const SSchemaCase& sc = kSchemaCases[c];
        const std::vector<uint8_t> seed(sc.Filled, sc.Filled + sc.FilledSize);
        all.insert(all.end(), seed.begin(), seed.end());
        Run(seed);
        // The unchanged seed is not counted: three cases would print 3 * 400 + 200 = 1400.
        for (int i = 0; i < 400; ++i, ++inputs) Run(Mutate(seed, random));
    }
    for (int i = 0; i < 200; ++i, ++inputs) Run(Mutate(all, random));
    std::printf("entity record fuzz replay: %d inputs\n", inputs);
    return 0;
}
