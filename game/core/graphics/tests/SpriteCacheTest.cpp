/*
 * Checks the shared cache of sprites by name and the manager that holds cached sprites in numbered
 * slots. A lookup loads a sprite once, tries the bare file name when the full one fails, and
 * remembers failures so that the files are not asked again. The cache counts no use of its own:
 * users call Grab and Drop, and a purge removes loaded sprites whose count is zero. The fixture's
 * file store records open streams and requests, which shows when the cache really goes to the
 * files.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/Sprite.h"

namespace {

using game::SpriteCache;
using game::SpriteMgr;
using kesto::String;
using kesto::Pellis::Sprite;
using kesto::stream::StreamManager;

const char* const kIcon = R"({
  "modules": [{"x": 0, "y": 0, "width": 8, "height": 8}],
  "frameModules": [{"module": 0}],
  "frames": [{"count": 1}]
})";

class SpriteCacheTest : public gametest::GraphicsTest {
protected:
    SpriteCache& Cache() { return *SpriteCache::GetInstance(); }
    Sprite* Get(const char* name) {
        // GetSprite may rewrite the name it is given, so it works on a local String here.
        String text(name);
        return Cache().GetSprite(text, StreamManager::GetMainGroup());
    }
};

TEST_F(SpriteCacheTest, ASpriteLoadsOnceAndIsSharedWhateverTheLetterCase) {
    // The sprite text names no texture; the texture has the sprite's path with another extension.
    PutSolidTexture("ui/shopui.tga", 8, {255, 0, 0, 255});
    PutSprite("ui/shopui.bsprite", kIcon);
    Sprite* first = Get("ui/shopui.bsprite");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFrameCount(), 1);
    EXPECT_EQ(first->GetTextureCount(), 1);
    EXPECT_EQ(first->GetResourceName(), String("ui/shopui.bsprite"));
    EXPECT_EQ(m_files->open.size(), 2u);  // the sprite keeps its stream, the texture its own

    EXPECT_EQ(Get("ui/shopui.bsprite"), first);
    EXPECT_EQ(Get("UI/ShopUI.BSPRITE"), first);
    EXPECT_EQ(Cache().GetSpriteDefault(String("ui/shopui.bsprite")), first);
    // Still two streams: neither the repeated name, the other letter case nor the default lookup
    // opened anything.
    EXPECT_EQ(m_files->open.size(), 2u);
    EXPECT_EQ(Cache().GetEntryCount(), 1u);
    EXPECT_EQ(first->GetUseCount(), 0);  // the cache never counts a use
    EXPECT_EQ(Get(""), nullptr);
}

TEST_F(SpriteCacheTest, ANameThatDoesNotOpenFallsBackToItsBareFileName) {
    PutSprite("shopui.bsprite", kIcon);
    // Only the bare file exists. The lookup writes the name that worked back into this variable,
    // and the cache entry is filed under that name alone.
    String name("ui/shopui.bsprite");
    Sprite* sprite = Cache().GetSprite(name, StreamManager::GetMainGroup());
    ASSERT_NE(sprite, nullptr);
    EXPECT_STREQ(name.c_str(), "shopui.bsprite");
    EXPECT_TRUE(Cache().HasEntry(String("shopui.bsprite")));
    EXPECT_FALSE(Cache().HasEntry(String("ui/shopui.bsprite")));

    // The folder name finds the sprite through the bare-name entry, opening nothing.
    const int asked = m_files->asked;
    EXPECT_EQ(Get("other/shopui.bsprite"), sprite);
    EXPECT_EQ(m_files->asked, asked);
    EXPECT_EQ(m_files->open.size(), 1u);
}

TEST_F(SpriteCacheTest, MissingAndUnreadableSpritesStayNegativeAcrossPurges) {
    m_files->files[String("broken.bsprite")] = {1, 0, 0};  // ends inside the header
    struct Case {
        const char* name;
        const char* entry;
    };
    // A failed name is kept under its bare form, so fx/missing.bsprite leaves the entry
    // missing.bsprite, and both spellings then answer null without a file request.
    for (const Case& c :
         {Case{"fx/missing.bsprite", "missing.bsprite"}, Case{"broken.bsprite", "broken.bsprite"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Get(c.name), nullptr);
        EXPECT_TRUE(Cache().HasEntry(String(c.entry)));
        // The purge drops unused sprites, but an entry without a sprite stays. Otherwise the
        // missing file would be searched for again after a purge.
        Cache().PurgeUnused();
        EXPECT_TRUE(Cache().HasEntry(String(c.entry)));
        const int asked = m_files->asked;
        EXPECT_EQ(Get(c.name), nullptr);
        EXPECT_EQ(Get(c.entry), nullptr);
        EXPECT_EQ(m_files->asked, asked);
    }
    // The half-read sprite went, and its stream went back.
    EXPECT_TRUE(m_files->open.empty());
    // Only the broken file was ever opened, so just one stream was there to close.
    EXPECT_EQ(m_files->closed, 1);
}

TEST_F(SpriteCacheTest, PurgeDropsOnlyUnusedSpritesAndRemoveForgetsOne) {
    PutSprite("a.bsprite", kIcon);
    PutSprite("b.bsprite", kIcon);
    Sprite* a = Get("a.bsprite");
    Sprite* b = Get("b.bsprite");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The one use that carries a through the purge; b has none and goes, so its pointer must not
    // be used afterwards.
    a->Grab();
    Cache().PurgeUnused();
    EXPECT_TRUE(Cache().HasEntry(String("a.bsprite")));
    EXPECT_FALSE(Cache().HasEntry(String("b.bsprite")));
    EXPECT_EQ(m_files->open.size(), 1u);  // b's stream went back with it
    // Dropping to zero does not remove the sprite by itself. The entry goes at the next purge.
    a->Drop();
    Cache().PurgeUnused();
    EXPECT_EQ(Cache().GetEntryCount(), 0u);

    Sprite* again = Get("a.bsprite");
    ASSERT_NE(again, nullptr);
    // Null is accepted and changes nothing. Removing a real sprite takes effect at once, without a
    // purge, and closes its stream.
    Cache().Remove(nullptr);
    EXPECT_EQ(Cache().GetEntryCount(), 1u);
    Cache().Remove(again);
    EXPECT_EQ(Cache().GetEntryCount(), 0u);
    EXPECT_TRUE(m_files->open.empty());
}

TEST_F(SpriteCacheTest, SpriteMgrFillsSlotsOnceAndHoldsOneUseOfEach) {
    PutSprite("first.bsprite", kIcon);
    PutSprite("second.bsprite", kIcon);
    SpriteMgr* mgr = SpriteMgr::CreateInstance();
    EXPECT_TRUE(mgr->LoadSprite(30, String("first.bsprite"), String("")));
    // The slots grow to reach the highest number used: slot 30 makes 31 of them, and the ones
    // skipped stay null.
    EXPECT_EQ(mgr->GetSlotCount(), 31);
    for (int id = 0; id < 30; ++id) EXPECT_EQ(mgr->GetSprite(id), nullptr) << id;
    Sprite* first = mgr->GetSprite(30);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetUseCount(), 1);

    // A filled slot is never replaced.
    EXPECT_TRUE(mgr->LoadSprite(30, String("second.bsprite"), String("")));
    EXPECT_EQ(mgr->GetSprite(30), first);
    EXPECT_FALSE(SpriteCache::GetInstance()->HasEntry(String("second.bsprite")));

    EXPECT_TRUE(mgr->LoadSprite(2, String("second.bsprite"), StreamManager::GetMainGroup()));
    EXPECT_FALSE(mgr->LoadSprite(3, String("none.bsprite"), String("")));
    EXPECT_EQ(mgr->GetSprite(3), nullptr);
    // Numbers outside the slots are tolerated: loading reports false, and reading gives null.
    EXPECT_FALSE(mgr->LoadSprite(-1, String("first.bsprite"), String("")));
    EXPECT_EQ(mgr->GetSprite(-1), nullptr);
    EXPECT_EQ(mgr->GetSprite(31), nullptr);

    // Leaving gives the uses back; the cache keeps the sprites until a purge.
    Sprite* second = mgr->GetSprite(2);
    SpriteMgr::DestroyInstance();
    EXPECT_EQ(SpriteMgr::GetInstance(), nullptr);
    EXPECT_EQ(first->GetUseCount(), 0);
    EXPECT_EQ(second->GetUseCount(), 0);
    // Two sprites and the remembered failure of none.bsprite.
    EXPECT_EQ(SpriteCache::GetInstance()->GetEntryCount(), 3u);
}

// After 0x the first digit is passed over and the rest read as hexadecimal: 0x10A reads 0A, so 10,
// 0x1F reads F, so 15, and 0x7 has nothing left, so 0. Text without a number gives 0, and a
// decimal that is too large stops at 2147483647.
TEST(SpriteMgrParseNumber, DecimalAndTheSkippedHexDigit) {
    struct Case {
        const char* text;
        int value;
    };
    for (const Case& c :
         {Case{"12", 12}, Case{"7", 7}, Case{"", 0}, Case{"-3", -3}, Case{"0x10A", 10}, Case{"0x1F", 15},
          Case{"0x7", 0}, Case{"0x", 0}, Case{"0xzz", 0}, Case{"x", 0}, Case{"99999999999", 2147483647}}) {
        EXPECT_EQ(SpriteMgr::ParseNumber(c.text), c.value) << c.text;
    }
    EXPECT_EQ(SpriteMgr::ParseNumber(nullptr), 0);
}

}  // namespace
