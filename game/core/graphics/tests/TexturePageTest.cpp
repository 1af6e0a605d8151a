// Sprites moved onto a shared texture page paint the same pixels as from their
// own textures, and paint into one draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "master_libs/Kesto/Pellis/SpriteTypes.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Pellis/Sprite.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "renderer/Texture.h"

namespace {

using kesto::String;
using kesto::stream::StreamManager;
using SpritePtr = std::unique_ptr<kesto::Pellis::Sprite, kesto::res::ResourceDeleter>;

// Shipped town sprites: a building, a decoration and a walking figure.
const char* const kSprites[] = {"prod_cottage", "deco_fountain", "citizen_bard_walk"};

class TexturePage : public gametest::GraphicsTest {
protected:
    TexturePage() {
        m_frameWidth = 256;
        m_frameHeight = 256;
    }

    SpritePtr Open(const std::string& name) {
        SpritePtr sprite(new kesto::Pellis::Sprite(0));
        sprite->name = String(name.c_str());
        kesto::stream::IStream* stream =
            StreamManager::GetInstance().Open(StreamManager::GetMainGroup(), String(name.c_str()));
        EXPECT_NE(stream, nullptr) << name;
        EXPECT_TRUE(sprite->Open(stream)) << name;
        return sprite;
    }

    // Every sprite's first frames, at whole and fractional positions, at
    // scales that magnify and shrink (so filtering reads texels next to the
    // pictures' edges), straight and mirrored. The batch's pending vertices
    // after each sprite.
    static std::vector<int> PaintAll(const std::vector<SpritePtr>& sprites) {
        std::vector<int> pending;
        const float scales[] = {1.0f, 1.5f, 0.7f, 2.25f};
        const float offsets[] = {0.0f, 0.25f, 0.5f};
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            kesto::Pellis::Sprite& sprite = *sprites[i];
            const int frames = std::min(sprite.GetFrameCount(), 3);
            for (int f = 0; f < frames; ++f) {
                for (int s = 0; s < 4; ++s) {
                    for (int o = 0; o < 3; ++o) {
                        sprite.SetScale(scales[s]);
                        const float x = 30.0f + 70.0f * static_cast<float>(i) +
                                        20.0f * static_cast<float>(f) + offsets[o] +
                                        3.0f * static_cast<float>(s);
                        const float y = 60.0f + 50.0f * static_cast<float>(s) + offsets[2 - o];
                        sprite.PaintFrame(f, x, y, (o + s) % 2 == 0 ? 0 : kesto::Pellis::FLIP_X);
                    }
                }
            }
            pending.push_back(kesto::Pellis::SpriteBatch::Instance().GetVertexCount());
        }
        return pending;
    }
};

TEST_F(TexturePage, PagedSpritesPaintTheirOwnTexturesPixelsInOneDraw) {
    std::vector<std::string> descriptions;
    for (const char* name : kSprites) {
        descriptions.push_back(kesto_test::DataPath(std::string("sprites/") + name + ".json"));
        gametest::PutDrawnSprite(*m_files, descriptions.back(), std::string("own_") + name);
    }
    gametest::PutPagedSprites(*m_files, descriptions, "test_page");

    std::vector<SpritePtr> own;
    std::vector<SpritePtr> paged;
    for (const char* name : kSprites) {
        own.push_back(Open(std::string("own_") + name + ".bsprite"));
        paged.push_back(Open(std::string(name) + ".bsprite"));
        ASSERT_EQ(paged.back()->GetPage(), "test_page");
        ASSERT_EQ(paged.back()->GetFrameCount(), own.back()->GetFrameCount());
    }
    // One texture serves the whole page, and it is not any sprite's own.
    kesto::video::Texture* page = paged[0]->GetTexture(0);
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->GetResourceName().c_str(), "test_page.tga");
    for (const SpritePtr& sprite : paged) EXPECT_EQ(sprite->GetTexture(0), page);

    std::vector<int> ownPending;
    std::vector<int> pagePending;
    const std::vector<unsigned char> fromOwn =
        DrawAndKeepFrame([&] { ownPending = PaintAll(own); }, testing::TempDir() + "/texture_page_own.png");
    const std::vector<unsigned char> fromPage = DrawAndKeepFrame(
        [&] { pagePending = PaintAll(paged); }, testing::TempDir() + "/texture_page_paged.png");
    // On the page every sprite's quads join the batch the one before left;
    // on their own textures each sprite starts a batch of its own.
    ASSERT_EQ(pagePending.size(), ownPending.size());
    for (std::size_t i = 1; i < pagePending.size(); ++i) {
        EXPECT_EQ(pagePending[i] - pagePending[i - 1], ownPending[i]) << kSprites[i];
        EXPECT_GT(ownPending[i], 0) << kSprites[i];
    }
    EXPECT_EQ(pagePending[0], ownPending[0]);

    int painted = 0;
    for (std::size_t i = 3; i < fromOwn.size(); i += 4) painted += fromOwn[i] != 0 ? 1 : 0;
    EXPECT_GT(painted, 5000) << "the sprites should cover much of the frame";
    ASSERT_EQ(fromOwn.size(), fromPage.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < fromOwn.size(); ++i) differing += fromOwn[i] != fromPage[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "bytes that differ between the own textures' frame and the page's";
}

}  // namespace
