// Sprite paths and the icon sprite players of entities.

#include <gtest/gtest.h>

#include "datarecords/entities/EntityText.h"
#include "datarecords/entities/IconSprites.h"
#include "datarecords/entities/tests/FakeIcons.h"

namespace {

// Shows how a template's picture texts become an icon: ToBinarySpritePath drops a leading
// "sprites/" or "fonts/" and turns the ending ".sprite" into ".bsprite", changing nothing unless
// both are present, and a hexadecimal animation text becomes a number.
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

// Both letter cases and an optional 0x are accepted, and text that holds no hex number gives 0
// instead of an error.
TEST(EntityTextTest, HexNumbersReadAsScanningWould) {
    EXPECT_EQ(ParseHex("1a"), 26u);
    EXPECT_EQ(ParseHex("0x1A"), 26u);
    EXPECT_EQ(ParseHex("zz"), 0u);
    EXPECT_EQ(ParseHex("ffffffff"), 0xFFFFFFFFu);
}

TEST(EntityTextTest, IconOfATemplate) {
    CTemplateEntity tmpl;
    tmpl.SetSprite("sprites/items/gem.sprite");
    tmpl.SetAnimation("0x1f");
    tmpl.SetSpriteFolder("pack3");
    EXPECT_EQ(CGameUtils::AllocateIconSpritePlayerFromEntity(tmpl), nullptr);  // no services installed
    {
        FakeIconServices services;
        // Declared after the services, so it is destroyed before them; its destructor still counts
        // itself there.
        std::unique_ptr<IIconSprite> icon = CGameUtils::AllocateIconSpritePlayerFromEntity(tmpl);
        ASSERT_NE(icon, nullptr);
        const auto& made = static_cast<const FakeIconSprite&>(*icon);
        EXPECT_EQ(made.Folder, "pack3");
        EXPECT_EQ(made.File, "items/gem.bsprite");
        EXPECT_EQ(made.Animation, 31);

        tmpl.SetSprite("");  // no picture
        // The empty sprite ends the call before the services are asked for an icon, so Made stays
        // at 1.
        EXPECT_EQ(CGameUtils::AllocateIconSpritePlayerFromEntity(tmpl), nullptr);
        EXPECT_EQ(services.Made, 1);
    }
    EXPECT_EQ(CGameUtils::GetIconServices(), nullptr);
}

}  // namespace
