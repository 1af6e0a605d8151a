/*
 * Keeps a table of sprite pointers indexed by id, and turns number texts into ints. Loading takes
 * a sprite from the cache and grabs it, so the cache's purge does not delete it while the table
 * points to it; the destructor drops each one again. The parser shares no state with the table.
 */
#include "game/core/graphics/SpriteMgr.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "game/core/graphics/SpriteCache.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

int ClampToInt(long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// atoi without its undefined overflow.
int Decimal(const char* text) {
    return ClampToInt(std::strtol(text, nullptr, 10));
}

}  // namespace

SpriteMgr::~SpriteMgr() {
    for (kesto::Pellis::Sprite* sprite : m_sprites) {
        if (sprite != nullptr) sprite->Drop();
    }
}

bool SpriteMgr::LoadSprite(int id, const kesto::String& file, const kesto::String& group) {
    if (id < 0) return false;
    const auto slot = static_cast<std::size_t>(id);
    // The table grows before the load is tried: id 7 on an empty table leaves 8 slots even when
    // the sprite cannot be loaded.
    if (slot >= m_sprites.size()) m_sprites.resize(slot + 1, nullptr);
    if (m_sprites[slot] != nullptr) return true;
    kesto::Pellis::Sprite* sprite = nullptr;
    if (group.length() > 0) {
        kesto::String name = file;
        sprite = SpriteCache::GetInstance()->GetSprite(name, group);
    } else {
        sprite = SpriteCache::GetInstance()->GetSpriteDefault(file);
    }
    if (sprite == nullptr) return false;
    sprite->Grab();
    m_sprites[slot] = sprite;
    return true;
}

kesto::Pellis::Sprite* SpriteMgr::GetSprite(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= m_sprites.size()) return nullptr;
    return m_sprites[static_cast<std::size_t>(id)];
}

int SpriteMgr::ParseNumber(const char* text) {
    if (text == nullptr) return 0;
    const std::size_t length = std::strlen(text);
    // Only the second character is tested. "0x01F4" is read as "1F4" and gives 500; "0x12" gives
    // 2.
    if (length < 2 || text[1] != 'x') return Decimal(text);
    // The hexadecimal digits are read from the fourth character on.
    if (length < 4) return 0;
    // strtoul leaves errno alone on success, so an old ERANGE would pass for an overflow.
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text + 3, &end, 16);
    if (end == text + 3) return 0;
    if (errno == ERANGE || value > UINT_MAX) return -1;
    // "%x" into an int: the bit pattern of the unsigned value.
    return static_cast<int>(static_cast<unsigned>(value));
}

}  // namespace game
