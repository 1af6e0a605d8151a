/*
 * Loads sprites by name and hands out plain pointers, while one map from name to sprite keeps the
 * ownership. A request looks in the map first, under the full name and then the bare one, and
 * opens a stream only when neither has an entry; the result, sprite or null, is then stored. The
 * group is not part of the key, so it matters only when a name is first loaded.
 */
#include "game/core/graphics/SpriteCache.h"

#include <string>

#include "master_libs/Kesto/res/Resource.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

// The part after the last '/', or the whole name.
kesto::String BareFileName(const kesto::String& name) {
    const std::string text = name.c_str();
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? name : kesto::String(text.substr(slash + 1));
}

SpriteCache*& Instance() {
    static SpriteCache* instance = nullptr;
    return instance;
}

}  // namespace

SpriteCache::SpriteCache() {
    m_entries.reserve(11);
}

SpriteCache* SpriteCache::GetInstance() {
    SpriteCache*& instance = Instance();
    if (instance == nullptr) instance = new SpriteCache();
    return instance;
}

void SpriteCache::ResetForTests() {
    SpriteCache*& instance = Instance();
    delete instance;
    instance = nullptr;
}

bool SpriteCache::Find(const kesto::String& name, kesto::Pellis::Sprite*& found) const {
    const auto it = m_entries.find(name);
    if (it == m_entries.end()) return false;
    found = it->second.get();
    return true;
}

kesto::Pellis::Sprite* SpriteCache::GetSprite(kesto::String& name, const kesto::String& group) {
    if (name.length() == 0) return nullptr;
    const kesto::String bare = BareFileName(name);
    kesto::Pellis::Sprite* found = nullptr;
    // Find returns true for an empty entry too, so a remembered failure ends here with null and no
    // file is tried again.
    if (Find(name, found) || Find(bare, found)) return found;

    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    kesto::stream::IStream* stream = streams.Open(group, name);
    if (stream == nullptr) {
        name = bare;
        stream = streams.Open(group, name);
    }
    if (stream == nullptr) {
        // By now the name is the bare one: when neither "ui/a" nor "a" opens, the empty entry goes
        // under "a", where the second lookup above finds it for "ui/a" as well.
        m_entries[name] = nullptr;
        return nullptr;
    }

    // The deleter hands the stream back to the stream manager with the sprite.
    std::shared_ptr<kesto::Pellis::Sprite> sprite(new kesto::Pellis::Sprite(0),
                                                  kesto::res::ResourceDeleter());
    sprite->name = name;
    sprite->virtualFolder = group;
    if (!sprite->Open(stream)) {
        // A sprite that did not read is never handed out half-made; its name
        // is remembered like one that was not found.
        sprite.reset();
    }
    m_entries[name] = sprite;
    return sprite.get();
}

kesto::Pellis::Sprite* SpriteCache::GetSpriteDefault(const kesto::String& name) {
    kesto::String copy = name;
    return GetSprite(copy, kesto::stream::StreamManager::GetMainGroup());
}

void SpriteCache::Remove(kesto::Pellis::Sprite* sprite) {
    if (sprite == nullptr) return;
    const auto it = m_entries.find(sprite->GetResourceName());
    // Comparing the pointers spares a different sprite cached under the same name. The use count
    // is not looked at, so holders must have let go before this call.
    if (it != m_entries.end() && it->second.get() == sprite) m_entries.erase(it);
}

void SpriteCache::PurgeUnused() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second != nullptr && it->second->GetUseCount() <= 0) {
            // erase invalidates the iterator it is given, so the loop continues from the one it
            // returns.
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace game
