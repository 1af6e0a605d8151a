#pragma once
// PictureSpritePlayer: a picture the game has only as encoded image bytes (a
// picture file, or one received from the online services) shown inside the
// frame sprite "portraitsprite.bsprite": the picture, made square, becomes
// the texture that sprite's frame 0 is drawn with. Players of identical
// bytes under the same name share one texture, which the last of them takes
// out of the texture cache. Bytes that are no image, or an image over the
// decoder's cap, leave the frame sprite drawing its own texture.
//
// PortraitSpritePlayer: the same for a user's social picture.
// IPortraitSprites: how the game's picture-file loaders ask for one; the
// game registers PictureSprites, the null form makes none. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/core/graphics/SpritePlayer.h"

namespace kesto {
namespace Pellis {
class Sprite;
}
namespace video {
class Texture;
}
}  // namespace kesto

namespace game {

struct SocialUserData;

class PictureSpritePlayer : public SpritePlayer {
public:
    static constexpr const char* kFrameSprite = "portraitsprite.bsprite";

    // A private copy of the frame sprite showing the picture in `bytes`; the
    // texture is named `prefix`, a hash of the bytes, then `suffix`. Null or
    // no bytes: the shared frame sprite, no picture.
    PictureSpritePlayer(const std::uint8_t* bytes, std::size_t size, const std::string& prefix,
                        const std::string& suffix);
    ~PictureSpritePlayer() override;

    void Draw() override;

    // Null when the bytes gave no picture.
    kesto::video::Texture* GetPictureTexture() const;
    const std::string& GetTextureName() const { return m_textureName; }
    // The square's side; 0 without a picture.
    int GetPictureSide() const { return m_side; }

    // One texture made from a picture, shared by its players.
    struct SharedTexture;

private:
    std::shared_ptr<kesto::Pellis::Sprite> m_ownSprite;
    std::shared_ptr<SharedTexture> m_texture;
    std::string m_textureName;
    int m_side = 0;
};

// A user's social picture (the online layer's user data) as a picture sprite,
// its texture named after the user's id.
class PortraitSpritePlayer : public PictureSpritePlayer {
public:
    explicit PortraitSpritePlayer(const SocialUserData& user);
};

class IPortraitSprites {
public:
    virtual ~IPortraitSprites() = default;
    // A new player showing the picture in `bytes` (the file at `path`); null
    // when none can be made.
    virtual std::unique_ptr<SpritePlayer> CreatePortraitSprite(const std::uint8_t* bytes, std::size_t size,
                                                               const std::string& path) = 0;
};

// Makes none.
class NullPortraitSprites : public IPortraitSprites {
public:
    std::unique_ptr<SpritePlayer> CreatePortraitSprite(const std::uint8_t* bytes, std::size_t size,
                                                       const std::string& path) override;
};

// Makes PictureSpritePlayers, their textures named after the file.
class PictureSprites : public IPortraitSprites {
public:
    static constexpr const char* kPrefix = "picture:";
    std::unique_ptr<SpritePlayer> CreatePortraitSprite(const std::uint8_t* bytes, std::size_t size,
                                                       const std::string& path) override;
};

}  // namespace game
