/*
 * Shows an encoded picture by decoding it to a square, making a texture of it and lending that
 * texture to a frame sprite while drawing. The constructor does all the loading, and each step
 * that fails leaves the player with what it has so far. Players hold their texture through shared
 * pointers, while a static map from name to weak pointer lets a later player find one that is
 * still alive. The portrait class and the factory differ in how they name textures and in what
 * they do without bytes.
 */
#include "game/core/graphics/PictureSprite.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/core/graphics/ImageLoader.h"
#include "game/core/graphics/PixelTexture.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/onlinecore/SocialNetworks.h"
#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/res/Resource.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "master_libs/Pellis/Sprite.h"
#include "renderer/Texture.h"
#include "renderer/TextureLoader.h"

namespace game {

struct PictureSpritePlayer::SharedTexture {
    std::unique_ptr<PixelTexture> texture;
};

namespace {

using Registry = std::unordered_map<std::string, std::weak_ptr<PictureSpritePlayer::SharedTexture>>;

// Holds weak pointers, so an entry here does not keep a texture alive; the players do.
Registry& Textures() {
    static Registry textures;
    return textures;
}

std::string HashOf(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits and the terminator. The zero padding gives each hash the same length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A private copy of the frame sprite (not the cache's); null when it cannot be read.
std::shared_ptr<kesto::Pellis::Sprite> OpenFrameSprite() {
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    const kesto::String& group = kesto::stream::StreamManager::GetMainGroup();
    kesto::String name(PictureSpritePlayer::kFrameSprite);
    kesto::stream::IStream* stream = streams.Open(group, name);
    if (stream == nullptr) return nullptr;
    std::shared_ptr<kesto::Pellis::Sprite> sprite(new kesto::Pellis::Sprite(0),
                                                  kesto::res::ResourceDeleter());
    sprite->name = name;
    sprite->virtualFolder = group;
    if (!sprite->Open(stream)) return nullptr;
    return sprite;
}

}  // namespace

PictureSpritePlayer::PictureSpritePlayer(const std::uint8_t* bytes, std::size_t size,
                                         const std::string& prefix, const std::string& suffix) {
    if (bytes == nullptr || size == 0) {
        SetSprite(SpriteCache::GetInstance()->GetSpriteDefault(kesto::String(kFrameSprite)));
        return;
    }
    // A private copy, because the frame's rectangle is changed below to fit this picture, which
    // would otherwise show in other users of the cached sprite.
    m_ownSprite = OpenFrameSprite();
    if (m_ownSprite == nullptr) return;
    SetSprite(m_ownSprite.get());

    int width = 0, height = 0, channels = 0;
    std::uint8_t* square = DecodeImageToSquare(bytes, size, width, height, channels);
    if (square == nullptr) return;
    const int side = width;
    // The name is also the registry key, so identical bytes under another prefix or suffix get a
    // texture of their own.
    m_textureName = prefix + HashOf(bytes, size) + suffix;
    Registry& textures = Textures();
    // The lookup adds an empty entry when the name is new, which is why the failure path below
    // erases it. An expired entry locks to null as well and is made afresh.
    m_texture = textures[m_textureName].lock();
    if (m_texture == nullptr) {
        auto made = std::make_shared<SharedTexture>();
        // Grey pictures come out with four components: the type follows.
        std::vector<std::uint8_t> pixels = TexturePixels(square, side, channels);
        // TexturePixels has to run before this, since it raises channels to 4 for grey pictures
        // and the pixel type is chosen from that.
        made->texture = PixelTexture::Make(
            std::move(pixels), static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side),
            channels == 3 ? kesto::video::PVR_RGB888 : kesto::video::PVR_RGBA8888, m_textureName);
        if (made->texture != nullptr) {
            textures[m_textureName] = made;
            m_texture = std::move(made);
        }
    }
    // TexturePixels made a copy, so the square can go whether a texture was found, made or
    // refused.
    kesto::Free(square);
    if (m_texture == nullptr) {
        textures.erase(m_textureName);
        return;
    }
    m_side = side;
    // Frame 0 takes the square's size in pixels, so a 128 picture is drawn as 128 x 128. A frame
    // that already matches within the tolerance is left alone.
    const kesto::core::Rectf frame = m_ownSprite->GetFrameModuleBounds(0);
    const float s = static_cast<float>(side);
    if (std::abs(frame.GetWidth() - s) > 0.0005f || std::abs(frame.GetHeight() - s) > 0.0005f)
        m_ownSprite->SetFrameModulesRect(kesto::core::Rectf(0.0f, 0.0f, s, s), 0);
}

PictureSpritePlayer::~PictureSpritePlayer() {
    // The base gives up its use of the private copy before the copy goes.
    SetSprite(nullptr);
    // A count of 1 means this is the last player, as weak pointers are not counted. The test must
    // come here, while the member still holds its share; the texture itself goes when the members
    // are destroyed.
    if (m_texture != nullptr && m_texture.use_count() == 1) Textures().erase(m_textureName);
}

kesto::video::Texture* PictureSpritePlayer::GetPictureTexture() const {
    return m_texture != nullptr ? m_texture->texture->Get() : nullptr;
}

void PictureSpritePlayer::Draw() {
    kesto::Pellis::ASprite* sprite = GetSprite();
    if (sprite == nullptr || m_texture == nullptr) {
        SpritePlayer::Draw();
        return;
    }
    // Set for this draw alone: without a picture the base draws the sprite as it is.
    sprite->SetPaletteTexture(m_texture->texture->Get());
    SpritePlayer::Draw();
    // Other users of the sprite draw with its own texture.
    sprite->SetPaletteTexture(nullptr);
}

namespace {

const std::uint8_t* PictureBytes(const SocialUserData& user) {
    return user.picture.empty() ? nullptr : user.picture.data();
}

// A user without an id gives an empty string, so the texture name then ends in the bare colon.
std::string IdOf(const SocialUserData& user) {
    const auto id = user.fields.find("id");
    return id != user.fields.end() ? id->second : std::string();
}

}  // namespace

PortraitSpritePlayer::PortraitSpritePlayer(const SocialUserData& user)
    : PictureSpritePlayer(PictureBytes(user), user.picture.size(),
                          "portrait:", std::string(":").append(IdOf(user))) {}

std::unique_ptr<SpritePlayer> NullPortraitSprites::CreatePortraitSprite(const std::uint8_t*, std::size_t,
                                                                        const std::string&) {
    return nullptr;
}

std::unique_ptr<SpritePlayer> PictureSprites::CreatePortraitSprite(const std::uint8_t* bytes,
                                                                   std::size_t size,
                                                                   const std::string& path) {
    // No bytes give no player here, whereas the constructor would fall back to the shared frame
    // sprite. Bytes that fail to decode still give a player, one without a picture.
    if (bytes == nullptr || size == 0) return nullptr;
    return std::make_unique<PictureSpritePlayer>(bytes, size, kPrefix, ":" + path);
}

}  // namespace game
