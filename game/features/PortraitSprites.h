#pragma once
// What the game's file helpers ask of the game features: a portrait sprite
// (the shared portrait sprite drawn with a texture made from a picture's
// bytes) for a downloaded picture. The null form stands in until the
// features exist and makes none.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kesto {
namespace Pellis {
class ASprite;
}
}  // namespace kesto

namespace game {

class IPortraitSprites {
public:
    virtual ~IPortraitSprites() = default;
    // A new sprite showing the picture in `bytes` (the file at `path`), owned
    // by the caller; null when none can be made.
    virtual kesto::Pellis::ASprite* CreatePortraitSprite(const std::uint8_t* bytes, std::size_t size,
                                                         const std::string& path) = 0;
};

// Makes no sprite: the subsystem does not exist yet.
class NullPortraitSprites : public IPortraitSprites {
public:
    kesto::Pellis::ASprite* CreatePortraitSprite(const std::uint8_t* bytes, std::size_t size,
                                                 const std::string& path) override;
};

}  // namespace game
