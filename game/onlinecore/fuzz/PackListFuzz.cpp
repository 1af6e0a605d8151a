// libFuzzer target of the remote pack list reader: bytes 0-3 are the list
// size the header gave, 4-7 how many of the remaining bytes were received;
// the reader stays inside both and every pack it gives writes back to a list
// that reads as the same packs. Built only with LARK_FUZZ (clang); see
// scripts/fuzz.sh.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/onlinecore/PackDownload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || size > (1u << 20)) return 0;
    int32_t listSize = 0;
    uint32_t received = 0;
    std::memcpy(&listSize, data, 4);
    std::memcpy(&received, data + 4, 4);
    // Only the received bytes are there: a copy of exactly that many.
    const std::vector<uint8_t> bytes(data + 8, data + 8 + std::min<size_t>(received, size - 8));
    const std::vector<game::DLC::ListedPack> packs =
        game::DLC::ReadPackList(bytes.data(), bytes.size(), listSize);
    // Each entry takes at least its name length, the format and size, and 44 bytes.
    if (packs.size() * (1 + 4 + game::DLC::kPackInfoSize) > bytes.size()) std::abort();
    const std::vector<uint8_t> again = game::DLC::WritePackList(packs);
    const std::vector<game::DLC::ListedPack> reread =
        game::DLC::ReadPackList(again.data(), again.size(), static_cast<int64_t>(again.size()));
    if (again.size() <= static_cast<size_t>(game::DLC::kMaxPackListSize) && reread.size() != packs.size())
        std::abort();
    for (size_t i = 0; i < reread.size() && i < packs.size(); ++i) {
        if (reread[i].name != packs[i].name || reread[i].info.id != packs[i].info.id ||
            reread[i].info.size != packs[i].info.size || reread[i].info.offset != packs[i].info.offset)
            std::abort();
    }
    return 0;
}
