// libFuzzer target of the pack manager's start over an arbitrary state file
// and library: the first 56 bytes are the state of a pack "f", the rest its
// library and its packed download. Whatever they hold, the start ends, keeps
// no pack but "f", and leaves a pack list behind.
// Built only with LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/onlinecore/PackManager.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game::DLC;
    if (size < kPackStateSize || size > (1u << 20)) return 0;
    char pattern[] = "/tmp/lark-packfuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 0;
    const std::string folder = std::string(pattern) + "/";
    PackState state;
    const bool readable = ReadPackState(data, size, state);
    const uint32_t version = readable ? state.info.version : 0;
    const PackPaths paths = GetPackPaths(folder, "f", version);
    const std::vector<uint8_t> list = WritePackNames({"f"});
    kesto::stream::WriteFileAtomically(folder + "packs.dat", list.data(), list.size());
    kesto::stream::WriteFileAtomically(paths.state, data, kPackStateSize);
    kesto::stream::WriteFileAtomically(paths.library, data + kPackStateSize, size - kPackStateSize);
    kesto::stream::WriteFileAtomically(paths.packed, data + kPackStateSize, size - kPackStateSize);
    kesto::stream::StreamManager::ResetForTests();
    {
        PackManager packs(folder);
        for (const Pack& pack : packs.GetPacks()) {
            if (pack.name != "f") std::abort();
        }
    }
    kesto::stream::StreamManager::ResetForTests();
    if (!std::filesystem::exists(folder + "packs.dat")) std::abort();
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return 0;
}
