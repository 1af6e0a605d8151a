#pragma once
// SpriteCache: the process-wide cache of loaded sprites. Every sprite file is
// loaded once, under the name it was found by (the name asked for, or its
// bare file name), and shared. The cache holds the only owning reference;
// holders keep plain pointers and count themselves in the sprite's use count,
// which the cache only reads when it purges. A name that could not be opened
// or read is remembered as an empty entry and never tried again.
// Main thread only.

#include <memory>
#include <unordered_map>

#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace Pellis {
class Sprite;
}
}  // namespace kesto

namespace game {

class SpriteCache {
public:
    // Made on the first call; lives to the end of the process.
    static SpriteCache* GetInstance();
    // Forgets every entry, so each test starts clean. Sprites go with their
    // entries: a GL context must be current when they hold textures.
    static void ResetForTests();

    // The sprite of that name, opened from `group` the first time it is asked
    // for; null for an empty name or one that cannot be opened or read. When
    // only the bare file name (after the last '/') opens, `name` is rewritten
    // to it and the sprite is cached under it.
    kesto::Pellis::Sprite* GetSprite(kesto::String& name, const kesto::String& group);
    // GetSprite with a copy of the name and the stream manager's main group.
    kesto::Pellis::Sprite* GetSpriteDefault(const kesto::String& name);
    // Erases the entry stored under the sprite's name; nothing for null or a
    // name that is not cached. The sprite is deleted with its entry.
    void Remove(kesto::Pellis::Sprite* sprite);
    // Erases every entry whose sprite has a use count of 0 or less; entries of
    // names that could not be loaded stay.
    void PurgeUnused();

    // Entries, the empty ones included.
    std::size_t GetEntryCount() const { return m_entries.size(); }
    // True when the name has an entry, empty or not.
    bool HasEntry(const kesto::String& name) const { return m_entries.count(name) != 0; }

private:
    SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // False (and `found` untouched) when the name has no entry.
    bool Find(const kesto::String& name, kesto::Pellis::Sprite*& found) const;

    std::unordered_map<kesto::String, std::shared_ptr<kesto::Pellis::Sprite>> m_entries;
};

}  // namespace game
