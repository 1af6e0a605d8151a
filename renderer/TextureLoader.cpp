/*
 * Turns names and streams into shared textures and decides how long each one lives. Loads from
 * files and from memory both end in Register, which opens the texture and puts it in the cache, or
 * puts a null there to mark a failed name. Callers get bare pointers; the cache holds the owning
 * ones, and a texture that leaves it while layers use it moves to a second list. Purging frees by
 * use count, while unloading goes by the last used frame.
 */
#include "renderer/TextureLoader.h"

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "renderer/Driver.h"
#include "renderer/Texture.h"

namespace kesto {
namespace video {

namespace {

TextureLoader* g_instance = nullptr;

// Textures made from memory belong to whoever holds their pixels' stream.
struct PlainDeleter {
    void operator()(Texture* texture) const { delete texture; }
};

std::shared_ptr<Texture> Hold(Texture* texture, bool fromFile) {
    if (fromFile) return std::shared_ptr<Texture>(texture, res::ResourceDeleter());
    return std::shared_ptr<Texture>(texture, PlainDeleter());
}

}  // namespace

TextureLoader* TextureLoader::GetInstance() {
    if (g_instance == nullptr) g_instance = new TextureLoader();
    return g_instance;
}

void TextureLoader::ResetForTests() {
    if (g_instance == nullptr) return;
    g_instance->m_cache.clear();
    g_instance->m_retired.clear();
    g_instance->m_defaultSkipMipLevels = 0;
    g_instance->m_defaultFilter = 6;
    g_instance->m_asyncLoading = false;
}

TextureLoader::TextureLoader() : m_cache(11) {}

TextureLoader::~TextureLoader() = default;

Texture* TextureLoader::GetTexture(const String& group, const String& name, std::int32_t skipMipLevels) {
    if (name.length() == 0) return nullptr;
    if (skipMipLevels < 0) skipMipLevels = m_defaultSkipMipLevels;
    const auto it = m_cache.find(name);
    // A hit ignores `group` and `skipMipLevels`; the first load decides both. A null entry is a
    // hit too, so a failed name is not opened again.
    if (it != m_cache.end()) return it->second.get();
    stream::IStream* stream = stream::StreamManager::GetInstance().Open(group, name);
    if (stream == nullptr) {
        m_cache[name] = nullptr;
        return nullptr;
    }
    return LoadTexture(stream, group, name, skipMipLevels, true);
}

Texture* TextureLoader::Register(std::shared_ptr<Texture> texture, stream::IStream* stream,
                                 const String& name) {
    if (!texture->Open(stream)) {
        // The texture goes with the last pointer; a file's stream goes back with it.
        std::shared_ptr<Texture>& entry = m_cache[name];
        // The old texture may still be in use by layers, so it is offered to Retire before the
        // name is marked as failed.
        Retire(std::move(entry));
        entry = nullptr;
        return nullptr;
    }
    // A failed upload is cached all the same: Bind decides when to try again.
    if (!m_asyncLoading) texture->Load();
    Texture* result = texture.get();
    std::shared_ptr<Texture>& entry = m_cache[name];
    Retire(std::move(entry));
    entry = std::move(texture);
    return result;
}

// Taken by value: a texture that is not kept loses this pointer on return, and is destroyed if it
// was the last.
void TextureLoader::Retire(std::shared_ptr<Texture> texture) {
    // Material layers point at a texture they use; it must outlive its entry until they let go.
    if (texture != nullptr && texture->GetRefCount() > 0) m_retired.push_back(std::move(texture));
}

Texture* TextureLoader::LoadTexture(stream::IStream* stream, const String& group, const String& name,
                                    std::int32_t skipMipLevels, bool fromFile) {
    Driver* driver = System::GetDriver();
    Texture* made = driver != nullptr ? driver->CreateTexture(nullptr) : nullptr;
    if (made == nullptr) {
        // No texture exists to return the stream, so it is closed here. No entry is written
        // either, so the name can be tried again.
        if (fromFile && stream != nullptr) stream::StreamManager::GetInstance().Close(group, stream);
        return nullptr;
    }
    std::shared_ptr<Texture> texture = Hold(made, fromFile);
    if (fromFile) texture->virtualFolder = group;
    texture->name = name;
    // Set before Register, since loading there uses the number of levels to drop.
    texture->SetSkipMipLevels(skipMipLevels);
    return Register(std::move(texture), stream, name);
}

Texture* TextureLoader::CreateTexture(stream::IStream* pixels, const String& group, const String& name,
                                      RawImageInfo* image, bool fromFile) {
    Driver* driver = System::GetDriver();
    Texture* made = driver != nullptr ? driver->CreateTexture(image) : nullptr;
    if (made == nullptr) {
        // Ownership of `image` was passed in, and no texture took it over.
        delete image;
        return nullptr;
    }
    std::shared_ptr<Texture> texture = Hold(made, fromFile);
    if (fromFile) texture->virtualFolder = group;
    texture->name = name;
    // Stored as 0, so raw pixels keep their full size whatever the loader's default is.
    texture->SetSkipMipLevels(-1);
    return Register(std::move(texture), pixels, name);
}

void TextureLoader::RemoveTexture(Texture* texture) {
    if (texture == nullptr) return;
    const auto it = m_cache.find(texture->GetResourceName());
    if (it == m_cache.end()) return;
    // With no layers using it, the texture may be destroyed here, so the caller must not touch
    // `texture` afterwards.
    Retire(std::move(it->second));
    m_cache.erase(it);
}

void TextureLoader::PurgeUnused() {
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it->second != nullptr && it->second->GetRefCount() <= 0) {
            it = m_cache.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        if ((*it)->GetRefCount() <= 0) {
            it = m_retired.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureLoader::UnloadUnused(std::int32_t frames) {
    const Driver* driver = System::GetDriver();
    const std::int32_t frameCount =
        driver != nullptr ? static_cast<std::int32_t>(driver->GetFrameCount()) : 0;
    // At frame 100 with `frames` 30 the limit is 70: a texture last used in frame 69 is unloaded,
    // one from frame 70 stays. Signed arithmetic lets the limit go below 0 in early frames, when
    // nothing is old enough.
    const std::int32_t limit = frameCount - frames;
    const auto unload = [limit](Texture* texture) {
        if (texture == nullptr || !texture->IsLoaded() || !texture->IsHeaderValid()) return;
        if (static_cast<std::int32_t>(texture->GetLastUsedFrame()) < limit) texture->Unload();
    };
    for (auto& entry : m_cache) unload(entry.second.get());
    for (auto& texture : m_retired) unload(texture.get());
}

void TextureLoader::ForgetFailedNames() {
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it->second == nullptr) {
            it = m_cache.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace video
}  // namespace kesto
