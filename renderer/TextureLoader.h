#pragma once
// The one place where textures are made from files or from pixels in memory
// and shared: a cache from name (letter case ignored) to texture. Textures
// nobody uses can be purged, and textures not drawn for a while can give back
// their OpenGL storage; they reload on their next bind. A name that could not
// be loaded is remembered and not tried again until content is added.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace stream {
class IStream;
}
namespace video {

class Texture;
struct RawImageInfo;

class TextureLoader {
public:
    // Made on the first call; lives to the end of the process.
    static TextureLoader* GetInstance();
    // Forgets every texture and restores the defaults, so each test starts
    // clean. Textures are destroyed when nothing else shares them: an OpenGL
    // context must be current.
    static void ResetForTests();

    virtual ~TextureLoader();

    // The texture of that name, loaded from `group` when it is not cached; null
    // for an empty name or a name that cannot be found or read. A negative
    // `skipMipLevels` means the default.
    Texture* GetTexture(const String& group, const String& name, std::int32_t skipMipLevels);
    // Makes, opens and registers a texture from an open stream. A texture from
    // a file returns its stream to the stream manager when it goes.
    Texture* LoadTexture(stream::IStream* stream, const String& group, const String& name,
                         std::int32_t skipMipLevels, bool fromFile);
    // The same for raw pixels; the texture takes ownership of `image`.
    Texture* CreateTexture(stream::IStream* pixels, const String& group, const String& name,
                           RawImageInfo* image, bool fromFile);
    // Erases the entry under the texture's name; null does nothing. A texture
    // that material layers still use lives on, out of the cache, until a purge
    // finds it unused (the same for an entry replaced by a later load).
    void RemoveTexture(Texture* texture);
    // Erases every texture whose use count is 0 or below; failed names stay.
    void PurgeUnused();
    // Releases the OpenGL storage of every loaded texture with a valid header
    // that was not bound in the last `frames` frames.
    void UnloadUnused(std::int32_t frames);
    // Forgets the names that failed to load, so they are tried again: content
    // installed later (a content pack) may provide them.
    void ForgetFailedNames();

    void SetAsyncLoading(bool on) { m_asyncLoading = on; }
    bool IsAsyncLoading() const { return m_asyncLoading; }
    std::int32_t GetDefaultTextureFilter() const { return m_defaultFilter; }
    void SetDefaultTextureFilter(std::int32_t filter) { m_defaultFilter = filter; }
    std::int32_t GetDefaultSkipMipLevels() const { return m_defaultSkipMipLevels; }
    void SetDefaultSkipMipLevels(std::int32_t levels) { m_defaultSkipMipLevels = levels; }

    // Entries, the failed names included.
    std::size_t GetEntryCount() const { return m_cache.size(); }
    // True when the name has an entry, failed or not.
    bool HasEntry(const String& name) const { return m_cache.find(name) != m_cache.end(); }

private:
    TextureLoader();
    TextureLoader(const TextureLoader&) = delete;
    TextureLoader& operator=(const TextureLoader&) = delete;

    Texture* Register(std::shared_ptr<Texture> texture, stream::IStream* stream, const String& name);
    // Keeps a texture that leaves the cache while it is still in use.
    void Retire(std::shared_ptr<Texture> texture);

    std::unordered_map<String, std::shared_ptr<Texture>> m_cache;
    std::vector<std::shared_ptr<Texture>> m_retired;
    std::int32_t m_defaultSkipMipLevels = 0;
    std::int32_t m_defaultFilter = 6;
    bool m_asyncLoading = false;
};

}  // namespace video
}  // namespace kesto
