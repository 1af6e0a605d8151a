// Sprite paths and the icon sprite players of entities.

#include <gtest/gtest.h>

#include "datarecords/entities/EntityText.h"
#include "datarecords/entities/IconSprites.h"

// The data layer only names the game's sprite player; this stand-in records
// what the icon was made from.
class SpritePlayer {
public:
    std::string Folder;
    std::string File;
    int Animation = 0;
};

namespace {

class RecordingFactory : public IIconSpriteFactory {
public:
    SpritePlayer* CreateLoopingIcon(const std::string& folder, const std::string& file, int animation) override {
        auto* player = new SpritePlayer();
        player->Folder = folder;
        player->File = file;
        player->Animation = animation;
        return player;
    }
};

TEST(EntityTextTest, BinarySpritePaths) {
    const struct {
        const char* path;
        const char* packed;
    } cases[] = {
        {"sprites/ui/icon.sprite", "ui/icon.bsprite"},
        {"fonts/big.sprite", "big.bsprite"},
        {"sprites/iso_map/building_construction.sprite", "iso_map/building_construction.bsprite"},
        {"debug.sprite", "debug.sprite"},
        {"other/x.sprite", "other/x.sprite"},
        {"sprites/x.png", "sprites/x.png"},
        {"sprites/.sprite", ".bsprite"},
        {"sprites.sprite", "sprites.sprite"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToBinarySpritePath(c.path), c.packed) << c.path;
}

TEST(EntityTextTest, HexNumbersReadAsScanningWould) {
    EXPECT_EQ(ParseHex("1a"), 26u);
    EXPECT_EQ(ParseHex("0x1A"), 26u);
    EXPECT_EQ(ParseHex("zz"), 0u);
    EXPECT_EQ(ParseHex("ffffffff"), 0xFFFFFFFFu);
}

TEST(EntityTextTest, IconOfATemplate) {
    RecordingFactory factory;
    CGameUtils::SetIconSpriteFactory(&factory);
    CTemplateEntity tmpl;
    tmpl.SetSprite("sprites/items/gem.sprite");
    tmpl.SetAnimation("0x1f");
    tmpl.SetSpriteFolder("pack3");
    std::unique_ptr<SpritePlayer> icon(CGameUtils::AllocateIconSpritePlayerFromEntity(tmpl));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Folder, "pack3");
    EXPECT_EQ(icon->File, "items/gem.bsprite");
    EXPECT_EQ(icon->Animation, 31);

    tmpl.SetSprite("");  // no picture
    EXPECT_EQ(CGameUtils::AllocateIconSpritePlayerFromEntity(tmpl), nullptr);
    CGameUtils::SetIconSpriteFactory(nullptr);
    tmpl.SetSprite("x.sprite");
    EXPECT_EQ(CGameUtils::AllocateIconSpritePlayerFromEntity(tmpl), nullptr);
}

}  // namespace
