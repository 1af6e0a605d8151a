// libFuzzer target of the terrain's load from a tile map (content packs may
// bring their own): any bytes either fail to load, leaving nothing, or give a
// grid whose every cell has its island number (0 exactly for sea), and the
// load always ends. The masks are fixed: 28 tiles of each kind, grass all
// land, sea all sea.
// Built only with LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/map/TerrainGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static const std::vector<std::uint8_t> kMasks[game::CGroundMap::kKinds] = {
        [] {
            std::vector<std::uint8_t> grass(1 + 28 * 25, 0);
            grass[0] = 28;
            return grass;
        }(),
        [] {
            std::vector<std::uint8_t> sea(1 + 28 * 25, 1);
            sea[0] = 28;
            return sea;
        }()};
    game::CGroundMap ground;
    if (!ground.Load(std::vector<std::uint8_t>(data, data + size), kMasks, 40, 40)) {
        if (ground.IsLoaded()) std::abort();
        return 0;
    }
    const int cells = ground.GetWidth() * ground.GetHeight();
    for (int i = 0; i < cells; ++i) {
        if ((ground.GetIslandNumber(i) == 0) != ground.IsSeaCell(i)) std::abort();
    }
    return 0;
}
