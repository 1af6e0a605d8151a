#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "renderer/TextureLayer.h"
#include "renderer/testing/GLRecorder.h"
#include "renderer/testing/ResourceTestSupport.h"

namespace {

using namespace kesto::video;
using kesto::String;
using kesto::stream::StreamManager;
using test::GLRecorder;
using test::GLResourceTest;
using test::MemoryFiles;

std::vector<std::uint8_t> SolidPvr(std::uint32_t side, std::uint8_t red, bool mips = false) {
    PvrImage image;
    image.width = image.height = side;
    for (std::uint32_t i = 0; i < side * side; ++i) image.rgba.insert(image.rgba.end(), {red, 0, 0, 255});
    std::vector<std::uint8_t> bytes;
    BuildPvr({image}, *FindPvrFormatByName("rgba8888"), mips, false, bytes, nullptr);
    return bytes;
}

class TextureLoaderTest : public GLResourceTest {
protected:
    void SetUp() override {
        GLResourceTest::SetUp();
        files = test::AddMemoryFiles();
        files->Put("grass.pvr", SolidPvr(4, 10));
        files->Put("rock.tga", SolidPvr(4, 20, true));
        files->Put("broken.pvr", std::string("not a texture"));
        loader = TextureLoader::GetInstance();
    }

    Texture* Get(const char* name, std::int32_t skip = -1) {
        return loader->GetTexture(StreamManager::GetMainGroup(), String(name), skip);
    }

    std::shared_ptr<MemoryFiles> files;
    TextureLoader* loader = nullptr;
};

TEST_F(TextureLoaderTest, TexturesAreSharedByNameIgnoringCase) {
    Texture* grass = Get("grass.pvr");
    ASSERT_NE(grass, nullptr);
    EXPECT_TRUE(grass->IsLoaded());
    EXPECT_EQ(grass->GetResourceName(), String("grass.pvr"));
    EXPECT_EQ(Get("GRASS.PVR"), grass);
    EXPECT_EQ(files->opens, 1);
    // The extension plays no part: a ".tga" name holding a PVR file loads.
    EXPECT_NE(Get("rock.tga"), nullptr);
    EXPECT_EQ(Get(""), nullptr);
}

TEST_F(TextureLoaderTest, FailedNamesAreRememberedUntilContentIsAdded) {
    EXPECT_EQ(Get("missing.pvr"), nullptr);
    EXPECT_EQ(Get("broken.pvr"), nullptr);
    EXPECT_EQ(files->OpenStreams(), 0u);  // the rejected file's stream went back
    const int opens = files->opens;
    EXPECT_EQ(Get("missing.pvr"), nullptr);
    EXPECT_EQ(Get("broken.pvr"), nullptr);
    EXPECT_EQ(files->opens, opens);
    EXPECT_TRUE(loader->HasEntry(String("missing.pvr")));

    // A content pack brings the file; the names are tried again once forgotten.
    files->Put("missing.pvr", SolidPvr(2, 30));
    EXPECT_EQ(Get("missing.pvr"), nullptr);
    loader->ForgetFailedNames();
    EXPECT_NE(Get("missing.pvr"), nullptr);
    EXPECT_EQ(Get("broken.pvr"), nullptr);
}

TEST_F(TextureLoaderTest, PurgeKeepsTexturesThatLayersUse) {
    Texture* grass = Get("grass.pvr");
    ASSERT_NE(Get("rock.tga"), nullptr);
    Get("missing.pvr");
    {
        TextureLayer layer;
        layer.SetTexture(grass);
        EXPECT_EQ(grass->GetRefCount(), 1);
        loader->PurgeUnused();
        EXPECT_TRUE(loader->HasEntry(String("grass.pvr")));
        EXPECT_FALSE(loader->HasEntry(String("rock.tga")));
        EXPECT_TRUE(loader->HasEntry(String("missing.pvr")));  // failed names stay
        EXPECT_EQ(files->OpenStreams(), 1u);                   // the purged texture gave its stream back
        layer.SetTexture(nullptr);
    }
    loader->PurgeUnused();
    EXPECT_FALSE(loader->HasEntry(String("grass.pvr")));
    EXPECT_EQ(files->OpenStreams(), 0u);
}

TEST_F(TextureLoaderTest, ATextureStillInUseOutlivesItsEntry) {
    Texture* grass = Get("grass.pvr");
    TextureLayer layer;
    layer.SetTexture(grass);
    loader->RemoveTexture(grass);
    EXPECT_FALSE(loader->HasEntry(String("grass.pvr")));
    // Loading the name again makes a second texture; the first lives on for its layer.
    Texture* again = Get("grass.pvr");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, grass);
    grass->Bind(0);
    EXPECT_TRUE(grass->IsLoaded());
    layer.SetTexture(nullptr);
    loader->PurgeUnused();  // now both go: nothing uses them
    EXPECT_EQ(loader->GetEntryCount(), 0u);
    EXPECT_EQ(files->OpenStreams(), 0u);
    loader->RemoveTexture(nullptr);
}

TEST_F(TextureLoaderTest, UnloadUnusedReleasesTexturesNotDrawnRecently) {
    Texture* old = Get("grass.pvr");
    Texture* recent = Get("rock.tga");
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 200);
    kesto::stream::MemLinkStream pixelStream(pixels, String("picture"));
    Texture* picture =
        loader->CreateTexture(&pixelStream, StreamManager::GetMainGroup(), String("friend.jpg"),
                              new RawImageInfo{4, 4, PVR_RGBA8888}, false);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->IsLoaded());

    while (driver->GetFrameCount() < 94) NextFrame();
    old->Bind(0);
    picture->Bind(0);
    NextFrame();
    recent->Bind(0);
    while (driver->GetFrameCount() < 100) NextFrame();

    loader->UnloadUnused(5);
    EXPECT_FALSE(old->IsLoaded());
    EXPECT_FALSE(picture->IsLoaded());
    EXPECT_TRUE(recent->IsLoaded());
    EXPECT_TRUE(loader->HasEntry(String("grass.pvr")));

    // Both come back on their next bind, the picture from its pixel stream.
    old->Bind(0);
    picture->Bind(0);
    EXPECT_TRUE(old->IsLoaded());
    EXPECT_TRUE(picture->IsLoaded());
    EXPECT_NE(picture->GetGLName(), 0u);
    loader->RemoveTexture(picture);
}

TEST_F(TextureLoaderTest, AsyncLoadingOpensNowAndUploadsOnFirstBind) {
    loader->SetAsyncLoading(true);
    GLRecorder recorder;
    Texture* grass = Get("grass.pvr");
    ASSERT_NE(grass, nullptr);
    EXPECT_EQ(grass->GetSize()[0], 4u);
    EXPECT_FALSE(grass->IsLoaded());
    EXPECT_EQ(grass->GetGLName(), 0u);
    EXPECT_EQ(recorder.Count("TexImage2D"), 0u);
    grass->Bind(0);
    EXPECT_TRUE(grass->IsLoaded());
    EXPECT_EQ(recorder.Count("TexImage2D"), 1u);
}

TEST_F(TextureLoaderTest, SkippedLevelsFollowTheDefaultUnlessGiven) {
    loader->SetDefaultSkipMipLevels(1);
    Texture* reduced = Get("rock.tga");
    EXPECT_EQ(reduced->GetSize()[0], 2u);
    loader->RemoveTexture(reduced);
    Texture* full = Get("rock.tga", 0);
    EXPECT_EQ(full->GetSize()[0], 4u);
    EXPECT_EQ(full->GetFullSize()[0], 4u);
}

}  // namespace
