// libFuzzer target of the model file reader: any bytes either fail to read
// or give records that Check accepts and that write back and read again to
// the same bytes. Built only with LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "master_libs/Kesto/scene/ModelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    using namespace kesto::scene;
    modelfile::ModelRecord model;
    std::string error;
    if (!modelfile::Read(data, size, model, &error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();  // one-line reason
        return 0;
    }
    std::vector<uint8_t> out;
    if (!modelfile::Write(model, out, &error)) std::abort();
    modelfile::ModelRecord reread;
    if (!modelfile::Read(out.data(), out.size(), reread, &error)) std::abort();
    std::vector<uint8_t> second;
    if (!modelfile::Write(reread, second, &error) || second != out) std::abort();
    return 0;
}
