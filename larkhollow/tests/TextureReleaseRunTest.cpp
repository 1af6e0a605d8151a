// Textures no longer drawn give their storage back in a headless run of the
// program over the demo town: the fonts the loading screen took and the town
// does not draw are unloaded once they have not been drawn for a while, and
// stay held by the fonts that use them, while the town's texture page, drawn
// every frame, stays loaded. A font not drawn yet has not been uploaded when
// the town first shows, and the splash the loading screen drew gives its
// storage back a few frames after the loading, not a while later. Its own
// binary: one program run.
//
// Fonts go up to the device when first drawn, and the loading screen draws
// only the small one: the run binds the big font's texture once, as soon as
// it exists, so it has storage to give back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/application/Game.h"
#include "game/map/GameMap.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "renderer/Driver.h"
#include "renderer/Texture.h"
#include "renderer/TextureLoader.h"

namespace {

// Past the town's first showing and two periods of release after the
// fonts were last drawn.
constexpr int kFrames = Game::kUndrawnTextureFrames + 3 * Game::kTextureReleaseFrames + 60;

struct Seen {
    bool town = false;
    bool known = false;  // both textures were in the loader
    bool pageLoaded = false;
    bool fontLoaded = true;
    int fontHolders = 0;
    int fontUndrawnFrames = 0;
    bool fontBound = false;
    // On the town's first frame, and a few frames after the loading's release.
    bool outlineLoadedAtTown = true;
    bool outlineDrawnByTown = true;
    bool splashKnown = false;
    bool splashLoadedAfterLoading = true;
    bool pageLoadedAfterLoading = false;
};

// The loader's texture of that name, when it has one.
kesto::video::Texture* Cached(const char* name) {
    kesto::video::TextureLoader* loader = kesto::video::TextureLoader::GetInstance();
    const kesto::String key(name);
    if (!loader->HasEntry(key)) return nullptr;
    return loader->GetTexture(kesto::stream::StreamManager::GetMainGroup(), key, -1);
}

// The game, reading the loader's textures on the last frame.
class ReleasingGame : public Game {
public:
    explicit ReleasingGame(Seen& seen) : m_seen(seen) {}

    void Frame() override {
        Game::Frame();
        ++m_frames;
        if (!m_seen.fontBound) {
            if (kesto::video::Texture* font = Cached("font_big.tga")) {
                font->Bind(0);
                m_seen.fontBound = font->IsLoaded();
            }
        }
        if (m_townFrame < 0 && dynamic_cast<const game::GS_Shire*>(GetCurrentState()) != nullptr) {
            m_townFrame = m_frames;
            const kesto::video::Texture* outline = Cached("font_big_outline.tga");
            m_seen.outlineLoadedAtTown = outline != nullptr && outline->IsLoaded();
            m_seen.outlineDrawnByTown = outline == nullptr || outline->GetLastUsedFrame() != 0;
        }
        // The loading's release runs kAfterLoadingReleaseFrames + 2 frames after the town shows.
        if (m_townFrame >= 0 && m_frames == m_townFrame + Game::kAfterLoadingReleaseFrames + 4) {
            const kesto::video::Texture* splash = Cached("splash.tga");
            const kesto::video::Texture* page = Cached("town_page.tga");
            m_seen.splashKnown = splash != nullptr;
            m_seen.splashLoadedAfterLoading = splash != nullptr && splash->IsLoaded();
            m_seen.pageLoadedAfterLoading = page != nullptr && page->IsLoaded();
        }
        if (m_frames != kFrames) return;
        const auto* town = dynamic_cast<const game::GS_Shire*>(GetCurrentState());
        m_seen.town = town != nullptr && game::CGameMap::GetInstance() != nullptr;
        kesto::video::TextureLoader* loader = kesto::video::TextureLoader::GetInstance();
        const kesto::String page("town_page.tga"), font("font_big.tga");
        m_seen.known = loader->HasEntry(page) && loader->HasEntry(font);
        if (!m_seen.known) return;
        const kesto::String group = kesto::stream::StreamManager::GetMainGroup();
        kesto::video::Texture* pageTexture = loader->GetTexture(group, page, -1);
        kesto::video::Texture* fontTexture = loader->GetTexture(group, font, -1);
        if (pageTexture == nullptr || fontTexture == nullptr) return;
        m_seen.pageLoaded = pageTexture->IsLoaded();
        m_seen.fontLoaded = fontTexture->IsLoaded();
        m_seen.fontHolders = fontTexture->GetRefCount();
        m_seen.fontUndrawnFrames = static_cast<int>(kesto::System::GetDriver()->GetFrameCount()) -
                                   static_cast<int>(fontTexture->GetLastUsedFrame());
    }

private:
    Seen& m_seen;
    int m_frames = 0;
    int m_townFrame = -1;
};

TEST(TextureReleaseRun, TexturesNotDrawnForAWhileGiveBackTheirStorageAndStayHeld) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string frames = std::to_string(kFrames);
    Seen seen;
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", frames.c_str(), "--size", "960x640", "--user-dir",
                      user.c_str(), "--data", LARK_DATA_DIR},
                     [&seen] { return larktest::WithServices(std::make_unique<ReleasingGame>(seen)); }));
    ASSERT_TRUE(seen.town) << "the own town did not show by frame " << kFrames;
    ASSERT_TRUE(seen.known) << "the town page or the big font is no longer loaded by this run";
    ASSERT_TRUE(seen.fontBound) << "the big font's texture did not load when bound";
    EXPECT_TRUE(seen.pageLoaded) << "the town's page is drawn every frame";
    ASSERT_GT(seen.fontUndrawnFrames, Game::kUndrawnTextureFrames + Game::kTextureReleaseFrames)
        << "the big font was drawn lately: the case no longer shows a release";
    EXPECT_FALSE(seen.fontLoaded);
    EXPECT_GE(seen.fontHolders, 1) << "the font that uses it holds it still";

    ASSERT_FALSE(seen.outlineDrawnByTown) << "the big outline font was drawn by the town's first frame";
    EXPECT_FALSE(seen.outlineLoadedAtTown) << "a font not drawn yet was uploaded";
    ASSERT_TRUE(seen.splashKnown) << "the splash is no longer a texture of its own in this run";
    EXPECT_FALSE(seen.splashLoadedAfterLoading) << "the splash kept its storage after the loading";
    EXPECT_TRUE(seen.pageLoadedAfterLoading) << "the town's page is drawn every frame";
}

}  // namespace
