#pragma once
// SpriteMgr: the sprites screens preload under small fixed ids, read back by
// id afterwards. The table holds one use of every sprite in it; its sprites
// come from (and stay in) the sprite cache. Also the parser of the animation
// numbers in template-table texts.

#include <vector>

#include "master_libs/Kesto/core/Singleton.h"
#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace Pellis {
class Sprite;
}
}  // namespace kesto

namespace game {

class SpriteMgr : public Singleton<SpriteMgr> {
public:
    SpriteMgr() = default;
    // Gives up the table's use of every sprite; the cache is not purged.
    ~SpriteMgr() override;

    // Fills slot `id` (grown to hold it) from the sprite cache, from `group`
    // when it is not empty, else from the main group. A filled slot is never
    // replaced. False, the slot left empty, for a negative id or a sprite that
    // cannot be loaded.
    bool LoadSprite(int id, const kesto::String& file, const kesto::String& group);
    // The sprite of the slot; null for an empty slot or an id outside the table.
    kesto::Pellis::Sprite* GetSprite(int id) const;
    int GetSlotCount() const { return static_cast<int>(m_sprites.size()); }

    // Texts under 2 characters and texts without an 'x' second are decimal;
    // "0x..." is hexadecimal from the fourth character on (the first digit
    // after the 'x' is skipped). 0 when no digit is found; out-of-range values
    // saturate.
    static int ParseNumber(const char* text);

private:
    std::vector<kesto::Pellis::Sprite*> m_sprites;
};

}  // namespace game
