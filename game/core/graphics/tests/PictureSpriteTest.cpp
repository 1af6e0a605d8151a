/*
 * Checks a sprite player that shows a picture from raw bytes in place of its frame sprite's own
 * texture. The fixture supplies a blue frame sprite, so a blue pixel means that no picture was
 * used. Players are made from in-memory TGA data, drawn into a frame and read back by pixel. The
 * tests also follow the texture entry in the shared TextureLoader, which lives as long as some
 * player of the same picture does.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/core/graphics/PictureSprite.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/core/String.h"
#include "renderer/Texture.h"
#include "renderer/TextureLoader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using game::PictureSpritePlayer;
using kesto::video::TextureLoader;

// The frame sprite: one 8 x 8 module over a blue texture.
const char* const kFrameSprite = R"({
  "modules": [{"x": 0, "y": 0, "width": 8, "height": 8}],
  "frameModules": [{"module": 0}],
  "frames": [{"count": 1}]
})";

// An uncompressed TGA of one colour, RGB (BGR on disk) or grey.
Bytes Tga(int width, int height, const std::vector<std::uint8_t>& pixel) {
    // One byte a pixel means grey, TGA type 3; otherwise the data is true colour, type 2. The same
    // length gives the depth below, 8 or 24 bits.
    const bool grey = pixel.size() == 1;
    Bytes out = {0, 0, static_cast<std::uint8_t>(grey ? 3 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int v : {width, height}) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    out.push_back(static_cast<std::uint8_t>(pixel.size() * 8));
    out.push_back(0x20);
    // Reading the colour backwards turns RGB into the BGR order of the file: {255, 0, 0} is
    // written as 0, 0, 255. A single grey byte is unaffected.
    for (int i = 0; i < width * height; ++i) out.insert(out.end(), pixel.rbegin(), pixel.rend());
    return out;
}

class PictureSpriteTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // The first kFrameSprite is the player class's resource name, the second the JSON text
        // above. Both resources must be in place before a test makes a player.
        PutSprite(PictureSpritePlayer::kFrameSprite, kFrameSprite);
        PutSolidTexture("portraitsprite.tga", 8, {0, 0, 255, 255});
    }

    // Prefix and suffix are the same throughout the tests that use this helper, so two texture
    // names can differ only because of the picture's bytes.
    static std::unique_ptr<PictureSpritePlayer> Make(const Bytes& bytes, const std::string& suffix = ":a") {
        return std::make_unique<PictureSpritePlayer>(bytes.data(), bytes.size(), "picture:", suffix);
    }
    static kesto::core::Rectf Frame(const PictureSpritePlayer& player) {
        return player.GetSprite()->GetFrameModuleBounds(0);
    }
    // The player drawn at the origin at `scale`; the pixel (4, 4) read back.
    gametest::Pixel DrawnAt(PictureSpritePlayer& player, float scale) {
        player.SetScale(scale);
        DrawAndKeepFrame([&player] { player.Draw(); }, ::testing::TempDir() + "/picture-sprite.png");
        return At(4, 4);
    }
};

TEST_F(PictureSpriteTest, APictureBecomesTheSquareTextureOfFrameZero) {
    // The longer side, 100, goes up to 128, and the frame's module grows from 8 x 8 to that size
    // with it.
    auto player = Make(Tga(100, 60, {255, 0, 0}));
    ASSERT_NE(player->GetPictureTexture(), nullptr);
    EXPECT_EQ(player->GetPictureSide(), 128);
    EXPECT_EQ(player->GetPictureTexture()->GetSize()[0], 128u);
    EXPECT_EQ(player->GetPictureTexture()->GetSize()[1], 128u);
    EXPECT_EQ(Frame(*player).GetWidth(), 128.0f);
    EXPECT_EQ(Frame(*player).GetHeight(), 128.0f);
    EXPECT_EQ(DrawnAt(*player, 0.25f), (gametest::Pixel{255, 0, 0, 255}));
    // The sprite's own texture is back for its other users.
    EXPECT_EQ(player->GetSprite()->GetPaletteTexture(), nullptr);

    // A grey picture draws grey.
    auto grey = Make(Tga(16, 16, {128}));
    ASSERT_NE(grey->GetPictureTexture(), nullptr);
    const gametest::Pixel drawn = DrawnAt(*grey, 1.0f);
    // The read-back may differ by up to 2 from the stored 128. Checking three channels shows that
    // the single grey value reaches red, green and blue.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(drawn[static_cast<std::size_t>(c)], 128, 2) << c;
}

TEST_F(PictureSpriteTest, PlayersOfOnePictureShareItsTextureUntilTheLastGoes) {
    const Bytes picture = Tga(8, 8, {0, 255, 0});
    auto first = Make(picture);
    auto second = Make(picture);
    ASSERT_NE(first->GetPictureTexture(), nullptr);
    EXPECT_EQ(first->GetPictureTexture(), second->GetPictureTexture());
    // Kept apart from the player, because the entry is still looked up after both players are
    // gone.
    const kesto::String name(first->GetTextureName());
    EXPECT_TRUE(TextureLoader::GetInstance()->HasEntry(name));
    // Other bytes under the same name never show the old picture.
    auto other = Make(Tga(8, 8, {0, 0, 0}));
    EXPECT_NE(other->GetPictureTexture(), first->GetPictureTexture());
    EXPECT_NE(other->GetTextureName(), first->GetTextureName());

    // The first player's end must not take the texture from the second, which still draws green.
    // Only when the second goes does the entry leave the loader.
    first.reset();
    EXPECT_TRUE(TextureLoader::GetInstance()->HasEntry(name));
    EXPECT_EQ(DrawnAt(*second, 1.0f), (gametest::Pixel{0, 255, 0, 255}));
    second.reset();
    EXPECT_FALSE(TextureLoader::GetInstance()->HasEntry(name));
    // A new player of the picture makes it again.
    auto again = Make(picture);
    EXPECT_NE(again->GetPictureTexture(), nullptr);
}

TEST_F(PictureSpriteTest, BytesThatGiveNoPictureDrawTheFrameUnchanged) {
    // A well-formed header and full pixel data, refused for its width alone. White is used so that
    // a picture drawn after all would not pass for the blue frame.
    const Bytes oversized = Tga(5000, 1, {255, 255, 255});
    const std::string text = "no picture here";
    for (const Bytes& bytes : {Bytes(text.begin(), text.end()), oversized}) {
        auto player = Make(bytes);
        ASSERT_NE(player->GetSprite(), nullptr);
        EXPECT_EQ(player->GetPictureTexture(), nullptr);
        // The frame keeps its 8 x 8 module, since there is no picture side to resize it to.
        EXPECT_EQ(Frame(*player).GetWidth(), 8.0f);
        EXPECT_EQ(DrawnAt(*player, 1.0f), (gametest::Pixel{0, 0, 255, 255}));
    }
    // No bytes: the shared frame sprite.
    PictureSpritePlayer none(nullptr, 0, "picture:", ":a");
    EXPECT_NE(none.GetSprite(), nullptr);
    EXPECT_EQ(none.GetPictureTexture(), nullptr);
    // The null factory makes no sprite whatever the bytes, so its callers have to accept a null
    // result.
    EXPECT_EQ(game::NullPortraitSprites().CreatePortraitSprite(oversized.data(), oversized.size(), "x"),
              nullptr);
}

}  // namespace
