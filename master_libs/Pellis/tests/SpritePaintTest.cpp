/*
 * Checks what sprites put into the shared SpriteBatch and what reaches the framebuffer, using
 * files held in memory and a GLES 2.0 driver fixture. A test usually stores a texture and a sprite
 * under one base name, opens the sprite through the StreamManager, paints, and then looks at the
 * vertices waiting in the batch, the GL calls noted by a GLRecorder, or pixels read back. Painting
 * adds four vertices per quad; the draw call comes later, when the texture or blend mode changes,
 * the batch is full or flushed, or a texture it uses goes away. Batch, clip state and blend mode
 * are shared by the sprites of a test, so a change affects later paints until it is undone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "master_libs/Pellis/Sprite.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "renderer/Material.h"
#include "renderer/Painter.h"
#include "renderer/RenderState.h"
#include "renderer/TechniqueCache.h"
#include "renderer/Texture.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/GLES20DriverFixture.h"
#include "renderer/testing/GLRecorder.h"

namespace {

using kesto::String;
using kesto::core::Rectf;
using kesto::core::Vector2f;
using kesto::core::Vector3f;
using kesto::stream::StreamManager;
using namespace kesto::Pellis;
namespace video = kesto::video;
using Pixel = std::array<int, 4>;
using SpritePtr = std::unique_ptr<Sprite, kesto::res::ResourceDeleter>;

constexpr int kSize = 64;  // the framebuffer

// Also what a cleared pixel reads back as: alpha is 0 too, and comparisons cover the four
// channels.
const Pixel kBlack = {0, 0, 0, 0};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};
const Pixel kWhite = {255, 255, 255, 255};
const Pixel kYellow = {255, 255, 0, 255};

// One module of the whole texture, and frames that place it.
SpriteFile OneModuleSprite(uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    SpriteFile file;
    file.modules = {{0, x, y, w, h}};
    // Frame module 0 sits at the frame's origin and frame module 1 ten pixels to the right of it;
    // the expected corners for frame 1 depend on that 10.
    file.frameModules = {{0, 0, 0, 0}, {0, 10, 0, 0}};
    // The first number is how many frame modules a frame has, the second the index of its first
    // one, so frame 1 starts at frame module 1.
    file.frames = {{1, 0, 0}, {1, 1, 0}};
    // Animation 0: frame 0 mirrored; animation 1: frame 0 turned.
    file.aframes = {{0, 1, 0, 0, FLIP_X}, {0, 1, 0, 0, ROT_90}};
    // Count and first index again: animation 1 has one animation frame, entry 1, which is the
    // turned one.
    file.animations = {{1, 0}, {1, 1}};
    return file;
}

// Gives each test a fresh driver, an empty in-memory file store and a built batch, plus helpers
// that write assets, open sprites and compare vertices or pixels.
class SpritePaint : public video::test::GLES20DriverFixture {
protected:
    // The driver starts first and the batch is built last. The file store is registered while
    // still empty; since the test keeps a shared pointer to it, files put there later are found as
    // well.
    void SetUp() override {
        StartDriver(kSize, kSize);
        StreamManager::ResetForTests();
        m_files = std::make_shared<kestotest::MemoryFiles>();
        StreamManager::GetInstance().AddFactory(StreamManager::GetMainGroup(), m_files);
        ASprite::InitBatch();
    }
    // The batch is reset while the driver still runs, and the driver is torn down next. The
    // loader, technique cache, material and stream manager hold static state, which would
    // otherwise carry textures and files into the next test.
    void TearDown() override {
        SpriteBatch::ResetForTests();
        video::test::GLES20DriverFixture::TearDown();
        video::TextureLoader::ResetForTests();
        video::TechniqueCache::ResetForTests();
        video::Material::ResetForTests();
        StreamManager::ResetForTests();
    }

    // A PVR texture of `w` x `h` RGBA pixels, stored under `name`.
    void PutTexture(const std::string& name, uint32_t w, uint32_t h,
                    const std::function<Pixel(uint32_t, uint32_t)>& pixel, bool mips = false) {
        // Pixels go in row by row from the top, four bytes each in the order red, green, blue,
        // alpha, so `pixel` is called with y as the slow index.
        video::PvrImage image;
        image.width = w;
        image.height = h;
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                for (int c : pixel(x, y)) image.rgba.push_back(static_cast<uint8_t>(c));
            }
        }
        std::vector<uint8_t> bytes;
        // A fatal assertion leaves only this helper: the test is marked failed but runs on, with
        // no texture stored under `name`.
        ASSERT_TRUE(video::BuildPvr({image}, *video::FindPvrFormat(video::PVR_RGBA8888), mips, false, bytes,
                                    nullptr));
        m_files->files[String(name)] = bytes;
    }
    // 32 x 32: red, green on the top half; blue, white below.
    void PutQuadrants(const std::string& name) {
        PutTexture(name, 32, 32, [](uint32_t x, uint32_t y) {
            return y < 16 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite);
        });
    }
    void PutSprite(const std::string& name, const SpriteFile& file) {
        kesto::stream::MemoryStream out;
        ASSERT_TRUE(file.Write(out));
        // The bytes are copied out because the stream ends with this function.
        m_files->files[String(name)] = std::vector<uint8_t>(out.GetData(), out.GetData() + out.Size());
    }
    // Opens a stored sprite file. The name is set before Open because the texture is looked up
    // from it; for "a.bsprite" that is "a.tga" unless the file names a page.
    SpritePtr Open(const std::string& name) {
        SpritePtr sprite(new Sprite(0));
        sprite->name = String(name);
        kesto::stream::IStream* stream =
            StreamManager::GetInstance().Open(StreamManager::GetMainGroup(), String(name));
        // EXPECT rather than ASSERT, since gtest's fatal assertions work only in functions that
        // return void.
        EXPECT_NE(stream, nullptr) << name;
        EXPECT_TRUE(sprite->Open(stream)) << name;
        return sprite;
    }
    // The sprite of the worked example: a 20 x 10 module at texel (40, 8) of a 128 x 64 texture.
    SpritePtr Example(const std::string& name = "example") {
        // Texture and sprite share the base name, so examples opened under different names get
        // different textures and cannot share a draw.
        PutTexture(name + ".tga", 128, 64, [](uint32_t, uint32_t) { return kWhite; });
        PutSprite(name + ".bsprite", OneModuleSprite(40, 8, 20, 10));
        return Open(name + ".bsprite");
    }

    // The framebuffer pixel that shows the game's pixel (x, y), y down.
    static Pixel At(int x, int y) {
        uint8_t rgba[4] = {};
        // GL counts rows from the bottom, so y is turned over: the game's row 0 is read from row
        // 63.
        video::gl::ReadPixels(x, kSize - 1 - y, 1, 1, video::gl::RGBA, video::gl::UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // Compares the whole batch with the expected corners, in the order top left, top right, bottom
    // left, bottom right of the module's picture. The batch is left as it is, so a caller flushes
    // it before painting the next quad to check.
    static void ExpectVertices(std::initializer_list<Vector2f> positions,
                               std::initializer_list<Vector2f> uvs = {}) {
        const SpriteBatch& batch = SpriteBatch::Instance();
        // The count must match exactly, so a surplus or missing quad fails here before the arrays
        // are read.
        ASSERT_EQ(batch.GetVertexCount(), static_cast<int>(positions.size()));
        int i = 0;
        for (const Vector2f& p : positions) {
            EXPECT_FLOAT_EQ(batch.GetPositions()[i].x, p.x) << "vertex " << i;
            EXPECT_FLOAT_EQ(batch.GetPositions()[i].y, p.y) << "vertex " << i;
            ++i;
        }
        i = 0;
        // The list of texture coordinates may be shorter than that of the positions, or empty;
        // just the leading vertices are then compared.
        for (const Vector2f& uv : uvs) {
            EXPECT_FLOAT_EQ(batch.GetTexCoords()[i].x, uv.x) << "vertex " << i;
            EXPECT_FLOAT_EQ(batch.GetTexCoords()[i].y, uv.y) << "vertex " << i;
            ++i;
        }
    }

    std::shared_ptr<kestotest::MemoryFiles> m_files;
};

// The directory has a dot in its name on purpose: cutting the extension at the first dot would
// look for "ui.tga" instead of "ui.v2/hud_ui.tga".
TEST_F(SpritePaint, OpeningFindsTheTextureBesideTheFile) {
    PutQuadrants("ui.v2/hud_ui.tga");
    PutSprite("ui.v2/hud_ui.bsprite", OneModuleSprite(0, 0, 32, 32));
    SpritePtr sprite = Open("ui.v2/hud_ui.bsprite");
    ASSERT_EQ(sprite->GetTextureCount(), 1);
    video::Texture* texture = sprite->GetTexture(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetResourceName().c_str(), "ui.v2/hud_ui.tga");
    EXPECT_EQ(texture->GetRefCount(), 1);
    // An index past the last texture gives null rather than the nearest texture.
    EXPECT_EQ(sprite->GetTexture(1), nullptr);
    EXPECT_EQ(sprite->GetFrameCount(), 2);
    EXPECT_EQ(sprite->Load(), 0);
    sprite.reset();
    // The sprite gave its use back. The pointer is read after the sprite has gone, so this check
    // needs the texture object to outlive its last use.
    EXPECT_EQ(texture->GetRefCount(), 0);

    // No texture: the sprite opens and paints nothing.
    PutSprite("bare.bsprite", OneModuleSprite(0, 0, 8, 8));
    SpritePtr bare = Open("bare.bsprite");
    EXPECT_EQ(bare->GetTextureCount(), 0);
    bare->PaintFrame(0, 0, 0, 0);
    EXPECT_EQ(SpriteBatch::Instance().GetVertexCount(), 0);

    // A file whose tables do not fit does not open.
    m_files->files[String("cut.bsprite")] = {1, 0, 0};
    SpritePtr cut(new Sprite(0));
    EXPECT_FALSE(
        cut->Open(StreamManager::GetInstance().Open(StreamManager::GetMainGroup(), String("cut.bsprite"))));
}

// Follows the 20 x 10 module at texel (40, 8) of the 128 x 64 texture through flips, turns, scale
// and clipping, reading the vertices before they are drawn.
TEST_F(SpritePaint, ModuleQuadsInTheBatch) {
    SpritePtr sprite = Example();
    // The sprite's colour is written as alpha, red, green, blue; the batch stores it with red and
    // blue swapped, so 0x80112233 is expected as 0x80332211.
    sprite->color = video::Color(0x80112233u);
    sprite->BeginPaint();
    sprite->PaintModule(0, 100, 50, 0);
    // Texture coordinates are texels over the texture size: 40 / 128 = 0.3125 and 60 / 128 =
    // 0.46875 across, 8 / 64 = 0.125 and 18 / 64 = 0.28125 down.
    ExpectVertices({{100, 50}, {120, 50}, {100, 60}, {120, 60}},
                   {{0.3125f, 0.125f}, {0.46875f, 0.125f}, {0.3125f, 0.28125f}, {0.46875f, 0.28125f}});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(SpriteBatch::Instance().GetColors()[i], 0x80332211u);
    EXPECT_EQ(SpriteBatch::Instance().GetOwner(), sprite.get());
    EXPECT_EQ(SpriteBatch::Instance().GetTexture(), sprite->GetTexture(0));
    ASprite::FlushBatch();

    sprite->PaintModule(0, 100, 50, ROT_90);
    // Turned clockwise, the quad is 10 wide and 20 high but keeps (100, 50) as its top left
    // corner. The picture's top left corner, vertex 0, is now at the top right, x = 110.
    ExpectVertices({{110, 50}, {110, 70}, {100, 50}, {100, 70}});
    ASprite::FlushBatch();
    sprite->PaintModule(0, 100, 50, FLIP_X);
    // A flip swaps the positions and leaves the texture coordinates in their order.
    ExpectVertices({{120, 50}, {100, 50}, {120, 60}, {100, 60}}, {{0.3125f, 0.125f}, {0.46875f, 0.125f}});
    ASprite::FlushBatch();

    // Frame 1 places the 20-wide module at (10, 0): mirrored at x = 100 its left edge is at 70.
    sprite->PaintFrame(1, 100, 50, FLIP_X);
    // The frame's offset is mirrored with the module: 100 - 10 = 90 is the right edge and 90 - 20
    // = 70 the left one.
    ExpectVertices({{90, 50}, {70, 50}, {90, 60}, {70, 60}});
    ASprite::FlushBatch();
    // The sprite scale moves frame modules and, once set, sizes them.
    sprite->SetScale(2.0f);
    sprite->PaintFrame(1, 100, 50, 0);
    // The offset 10 doubles to 20, giving x = 120, and the module grows to 40 x 20, giving the far
    // corner (160, 70).
    ExpectVertices({{120, 50}, {160, 50}, {120, 70}, {160, 70}});
    ASprite::FlushBatch();
    // A scale of 1 counts as no scale, so the paints below are back at the module's own size.
    sprite->SetScale(1.0f);

    // The animation frame's flip and the caller's cancel; so do two turns.
    sprite->PaintAFrame(0, 0, 100, 50, FLIP_X, 0, 0);
    ExpectVertices({{100, 50}, {120, 50}, {100, 60}, {120, 60}});
    ASprite::FlushBatch();
    sprite->PaintAFrame(1, 0, 100, 50, ROT_90, 0, 0);
    // The turn flag toggles instead of adding up: two quarter turns give the upright quad, where a
    // half turn would put vertex 0 at (120, 60).
    ExpectVertices({{100, 50}, {120, 50}, {100, 60}, {120, 60}});
    ASprite::FlushBatch();

    // Clipping cuts the quad and its texture coordinates; a quad outside adds nothing.
    ASprite::SetClip(105, 0, 1000, 1000, 0);
    sprite->PaintModule(0, 100, 50, 0);
    // Five of the 20 pixels are cut on the left, so u starts at texel 45: 45 / 128 = 0.3515625.
    ExpectVertices({{105, 50}, {120, 50}, {105, 60}, {120, 60}}, {{0.3515625f, 0.125f}});
    sprite->PaintModule(0, 50, 50, 0);
    // At x = 50 the module ends at 70, left of the clip edge at 105, so the count stays at the
    // four vertices of the quad before.
    EXPECT_EQ(SpriteBatch::Instance().GetVertexCount(), 4);
    ASprite::ResetClip();
    sprite->PaintModule(0, 50, 50, 0);
    EXPECT_EQ(SpriteBatch::Instance().GetVertexCount(), 8);
}

TEST_F(SpritePaint, SettingsAndClipState) {
    // The first sprite made takes the viewport as its clip rectangle.
    EXPECT_EQ(ASprite::GetClip(), Rectf(0, 0, 0, 0));
    SpritePtr sprite = Example();
    // Before a sprite existed the rectangle was empty; making one filled it from the 64 x 64
    // viewport.
    EXPECT_EQ(ASprite::GetClip(), Rectf(0, 0, kSize, kSize));

    const Vector2f offsets[2] = {{0, 0}, {80, 16}};
    ASprite::SetClip(1, 2, 10, 20, 1);
    // SetClip takes a corner and a size and keeps edges: 1 + 10 = 11 and 2 + 20 = 22. The last
    // argument picks an offset, which has no effect until offsets are switched on.
    EXPECT_EQ(ASprite::GetClip(), Rectf(1, 2, 11, 22));
    ASprite::SetClipOffsets(true, offsets);
    ASprite::SetClip(1, 2, 10, 20, 1);
    // Offset 1 is (80, 16), so the left edge is 1 + 80 = 81, the top 2 + 16 = 18, and the size
    // stays 10 x 20.
    EXPECT_EQ(ASprite::GetClip(), Rectf(81, 18, 91, 38));
    ASprite::ResetClip();
    // ResetClip switches clipping off but leaves the last rectangle readable, so GetClip alone
    // does not tell whether clipping is on.
    EXPECT_EQ(ASprite::GetClip(), Rectf(81, 18, 91, 38));
    EXPECT_FALSE(SpriteBatch::Instance().clipping);

    sprite->SetScale(1.0f);
    EXPECT_FALSE(sprite->HasScale());
    // One axis that differs from 1 is enough to count as scaled.
    sprite->SetScale(Vector2f(1, 1.5f));
    EXPECT_TRUE(sprite->HasScale());
    // Tiny angles count as no rotation: 0.0004 is ignored while 0.001 is not.
    sprite->SetTransform(Vector3f(0, 0, 0.0004f));
    EXPECT_FALSE(sprite->HasRotation());
    sprite->SetTransform(Vector3f(0, 0.001f, 0));
    EXPECT_TRUE(sprite->HasRotation());

    ASprite::SetGlobalOption(3);
    EXPECT_EQ(ASprite::GetGlobalOption(), 3);
}

TEST_F(SpritePaint, OverrideTextureCountsItsUsesAndDrawsPendingQuads) {
    SpritePtr sprite = Example();
    PutQuadrants("palette.tga");
    video::Texture* palette = video::TextureLoader::GetInstance()->GetTexture(StreamManager::GetMainGroup(),
                                                                              String("palette.tga"), -1);
    ASSERT_NE(palette, nullptr);
    video::Texture* own = sprite->GetTexture(0);

    sprite->SetPaletteTexture(palette);
    // The one use is the sprite's; fetching the texture from the loader did not leave another.
    EXPECT_EQ(palette->GetRefCount(), 1);
    EXPECT_EQ(sprite->GetTexture(0), palette);
    // An override replaces the texture for whatever index is asked, even 7, though the sprite has
    // a single texture of its own.
    EXPECT_EQ(sprite->GetTexture(7), palette);
    sprite->PaintFrame(0, 0, 0, 0);
    EXPECT_EQ(SpriteBatch::Instance().GetTexture(), palette);

    // Replacing the override texture while the batch holds its quads draws them.
    sprite->SetPaletteTexture(nullptr);
    // The pending quads refer to the palette, so they have to be drawn while the sprite still
    // holds it; an empty batch shows that they were.
    EXPECT_EQ(SpriteBatch::Instance().GetVertexCount(), 0);
    EXPECT_EQ(palette->GetRefCount(), 0);
    EXPECT_EQ(sprite->GetTexture(0), own);
}

// Keeps a running count of draw calls: a draw is expected where the next quad cannot join the
// waiting ones or where a texture they use goes away.
TEST_F(SpritePaint, BatchDrawsAtEveryChangeOfTextureOrBlendMode) {
    SpritePtr a = Example("a");
    SpritePtr b = Example("b");
    // Made after the sprites are opened, so the counts start at zero with the first paint.
    video::test::GLRecorder gl;
    a->PaintFrame(0, 0, 0, 0);
    a->PaintFrame(0, 20, 0, 0);
    EXPECT_EQ(gl.Count("DrawElements"), 0u);
    EXPECT_EQ(SpriteBatch::Instance().GetVertexCount(), 8);
    b->PaintFrame(0, 0, 0, 0);
    // The draw is that of a's two quads; b's own quad now waits in the batch.
    EXPECT_EQ(gl.Count("DrawElements"), 1u);
    EXPECT_EQ(SpriteBatch::Instance().GetOwner(), b.get());
    a->PaintFrame(0, 0, 0, 0);
    EXPECT_EQ(gl.Count("DrawElements"), 2u);

    // Two sprites over one texture share the draw.
    b->SetPaletteTexture(a->GetTexture(0));
    b->PaintFrame(0, 0, 0, 0);
    b->PaintModule(0, 5, 5, 0);
    EXPECT_EQ(gl.Count("DrawElements"), 2u);
    // Twelve vertices are three quads: the one a left waiting and the two b added.
    EXPECT_EQ(SpriteBatch::Instance().GetVertexCount(), 12);
    // The batch holds quads of b's override texture, which goes: they are drawn.
    b->SetPaletteTexture(nullptr);
    EXPECT_EQ(gl.Count("DrawElements"), 3u);

    b->PaintFrame(0, 0, 0, 0);
    ASprite::SetGlobalOption(2);
    b->PaintFrame(0, 0, 0, 0);
    // The quad painted in mode 0 is drawn before the one in mode 2 goes in, since a draw has one
    // pair of blend factors.
    EXPECT_EQ(gl.Count("DrawElements"), 4u);
    ASprite::SetGlobalOption(0);

    // An empty batch draws nothing and keeps its owner.
    ASprite::FlushBatch();
    // This fifth draw is the quad painted in mode 2.
    EXPECT_EQ(gl.Count("DrawElements"), 5u);
    b->BeginPaint();
    ASprite::FlushBatch();
    EXPECT_EQ(gl.Count("DrawElements"), 5u);
    EXPECT_EQ(SpriteBatch::Instance().GetOwner(), b.get());

    // A sprite without a texture takes the batch over, drawing what another left.
    PutSprite("bare.bsprite", OneModuleSprite(0, 0, 8, 8));
    SpritePtr bare = Open("bare.bsprite");
    a->PaintFrame(0, 0, 0, 0);
    bare->PaintFrame(0, 0, 0, 0);
    // The bare sprite adds no vertices of its own, so the sixth draw holds just a's quad.
    EXPECT_EQ(gl.Count("DrawElements"), 6u);
    EXPECT_EQ(SpriteBatch::Instance().GetOwner(), bare.get());
    EXPECT_EQ(SpriteBatch::Instance().GetTexture(), nullptr);

    // A sprite that goes away draws its pending quads first.
    a->PaintFrame(0, 0, 0, 0);
    a.reset();
    EXPECT_EQ(gl.Count("DrawElements"), 7u);
    // With its owner gone the batch must not keep a pointer to it.
    EXPECT_EQ(SpriteBatch::Instance().GetOwner(), nullptr);
}

TEST_F(SpritePaint, SpritesShownAtTheirOwnSizeSampleTheBaseLevelAndShrunkOnesTheMipLevels) {
    // The loader's default filter is anisotropic, which the renderer offers.
    ASSERT_EQ(video::TextureLoader::GetInstance()->GetDefaultTextureFilter(),
              video::TEXTURE_FILTER_ANISOTROPIC_16);
    ASSERT_GT(m_driver->GetMaxAnisotropy(), 1.0f);
    // The recorder keeps calls as text, so the expected calls are written by the same function
    // that formats the recorded ones.
    const std::string baseLevel = video::test::GLRecorder::Call(
        "TexParameteri", video::gl::TEXTURE_2D, video::gl::TEXTURE_MIN_FILTER, video::gl::LINEAR);
    const std::string mipLevels =
        video::test::GLRecorder::Call("TexParameteri", video::gl::TEXTURE_2D, video::gl::TEXTURE_MIN_FILTER,
                                      video::gl::LINEAR_MIPMAP_LINEAR);
    const std::string anisotropic = video::test::GLRecorder::Call(
        "TexParameterf", video::gl::TEXTURE_2D, video::gl::TEXTURE_MAX_ANISOTROPY_EXT, 16.0f);
    struct Case {
        const char* what;
        // The scale of each quad in the one batch, and its flags.
        std::vector<Vector2f> scales;
        // Applied to the quads of the case alike, while the scale differs from quad to quad.
        int flags;
        // True when at least one quad is smaller than its texels along at least one axis.
        bool shrunk;
        // Whether the texture has mip levels; a page has none, and shrunk
        // from its one level it samples that bilinearly.
        bool mips = true;
    };
    // One draw has one filter, so a single shrunk quad decides for the whole batch, whichever quad
    // came first. Turning, mirroring and enlarging alone keep the base level.
    const Case cases[] = {
        {"own size", {{1, 1}}, 0, false},
        {"own size turned", {{1, 1}}, ROT_90, false},
        {"own size mirrored", {{1, 1}}, FLIP_X | FLIP_Y, false},
        {"enlarged", {{2, 3}}, 0, false},
        {"shrunk", {{0.5f, 0.5f}}, 0, true},
        {"shrunk across only", {{1, 0.75f}}, 0, true},
        {"shrunk down only, turned", {{1, 0.75f}}, ROT_90, true},
        {"own size then shrunk in one draw", {{1, 1}, {0.5f, 0.5f}}, 0, true},
        {"shrunk then own size in one draw", {{0.5f, 0.5f}, {1, 1}}, 0, true},
        {"shrunk, without mip levels", {{0.5f, 0.5f}}, 0, true, false},
        {"shrunk across only, without mip levels", {{1, 0.75f}}, 0, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "page" + std::to_string(n++);
        PutTexture(
            name + ".tga", 32, 32, [](uint32_t, uint32_t) { return kWhite; }, c.mips);
        PutSprite(name + ".bsprite", OneModuleSprite(0, 0, 32, 32));
        SpritePtr sprite = Open(name + ".bsprite");
        // Made after the sprite is opened, so filter calls made while opening it do not count as
        // calls of the draw.
        video::test::GLRecorder gl;
        ASSERT_TRUE(m_driver->BeginFrame());
        sprite->BeginPaint();
        for (const Vector2f& scale : c.scales) {
            sprite->SetScale(scale);
            sprite->PaintModule(0, 4, 4, c.flags);
        }
        ASSERT_TRUE(m_driver->EndFrame());
        // Changing the scale between quads does not break the batch; without this the two-quad
        // cases would not test a shared filter.
        EXPECT_EQ(gl.Count("DrawElements"), 1u);
        const std::vector<std::string>& calls = gl.Calls();
        const auto has = [&calls](const std::string& call) {
            return std::find(calls.begin(), calls.end(), call) != calls.end();
        };
        // A mipmap filter needs the levels to exist: GLES treats a texture without them as
        // incomplete and samples it as black.
        const bool fromMipLevels = c.shrunk && c.mips;
        EXPECT_EQ(has(baseLevel), !fromMipLevels);
        EXPECT_EQ(has(mipLevels), fromMipLevels);
        EXPECT_EQ(has(anisotropic), fromMipLevels);
        if (fromMipLevels) continue;
        // Nothing left over from the filter: a white picture shows white over its whole rectangle.
        ASSERT_TRUE(m_driver->BeginFrame());
        sprite->SetScale(1.0f);
        sprite->PaintModule(0, 4, 4, 0);
        ASSERT_TRUE(m_driver->EndFrame());
        // The samples at 6, 15, 24 and 33 lie inside the picture, which covers 4 to 35 both ways.
        for (int y = 6; y < 34; y += 9) {
            for (int x = 6; x < 34; x += 9) EXPECT_EQ(At(x, y), kWhite) << x << ", " << y;
        }
    }

    // A page shown shrunk, then at its own size: the anisotropy it was given goes back to 1.
    PutTexture(
        "both.tga", 32, 32, [](uint32_t, uint32_t) { return kWhite; }, true);
    PutSprite("both.bsprite", OneModuleSprite(0, 0, 32, 32));
    SpritePtr both = Open("both.bsprite");
    ASSERT_TRUE(m_driver->BeginFrame());
    both->SetScale(0.5f);
    both->PaintModule(0, 0, 0, 0);
    ASSERT_TRUE(m_driver->EndFrame());
    // Starting the recorder after the shrunk frame means the calls found below come from the
    // second frame.
    video::test::GLRecorder gl;
    ASSERT_TRUE(m_driver->BeginFrame());
    both->SetScale(1.0f);
    both->PaintModule(0, 0, 0, 0);
    ASSERT_TRUE(m_driver->EndFrame());
    const std::vector<std::string>& calls = gl.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), baseLevel), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        video::test::GLRecorder::Call("TexParameterf", video::gl::TEXTURE_2D,
                                                      video::gl::TEXTURE_MAX_ANISOTROPY_EXT, 1.0f)),
              calls.end());
}

// A sprite file that names a page takes its texture from there instead of from beside the file, so
// sprites in different directories end up with one texture and can share a draw.
TEST_F(SpritePaint, SpritesOnOnePageShareItsTextureAndTheirDraw) {
    PutQuadrants("town.tga");
    SpriteFile file = OneModuleSprite(16, 0, 16, 16);
    file.page = "town";
    PutSprite("iso/left.bsprite", file);
    PutSprite("ui/right.bsprite", file);
    SpritePtr left = Open("iso/left.bsprite");
    SpritePtr right = Open("ui/right.bsprite");
    SpritePtr other = Example("other");
    ASSERT_NE(left->GetTexture(0), nullptr);
    EXPECT_STREQ(left->GetTexture(0)->GetResourceName().c_str(), "town.tga");
    // The same texture object, not a second load of the same picture; the batch could not join the
    // quads otherwise.
    EXPECT_EQ(right->GetTexture(0), left->GetTexture(0));
    EXPECT_EQ(left->GetTexture(0)->GetRefCount(), 2);

    video::test::GLRecorder gl;
    left->PaintFrame(0, 0, 0, 0);
    left->PaintFrame(0, 32, 0, 0);
    right->PaintFrame(0, 16, 0, 0);
    EXPECT_EQ(gl.Count("DrawElements"), 0u);
    // Three quads from two sprites wait together, although the painting sprite changed between
    // them.
    EXPECT_EQ(SpriteBatch::Instance().GetVertexCount(), 12);
    // A sprite on another texture going away leaves the page's quads waiting.
    other.reset();
    EXPECT_EQ(gl.Count("DrawElements"), 0u);
    // One that holds the page does not, even when another sprite painted last.
    left.reset();
    EXPECT_EQ(gl.Count("DrawElements"), 1u);
    EXPECT_EQ(SpriteBatch::Instance().GetVertexCount(), 0);
    ASSERT_TRUE(m_driver->BeginFrame());
    right->PaintFrame(0, 0, 0, 0);
    ASSERT_TRUE(m_driver->EndFrame());
    EXPECT_EQ(gl.Count("DrawElements"), 2u);
    // The page's green quadrant (texels 16-31 of the top half) is what shows.
    EXPECT_EQ(At(4, 4), kGreen);
}

// Paints and flushes one quad per mode, then reads the factors left in the batch's material.
TEST_F(SpritePaint, BlendModesSetTheBlendFactors) {
    SpritePtr sprite = Example();
    struct Case {
        int mode;
        video::BlendFactorEnum source, destination;
    };
    // Modes 1 and 2 share their factors and mode 7 gets those of mode 0. Mode 3 multiplies what is
    // on the screen by the sprite's colour; mode 4 adds without regard to alpha.
    const Case cases[] = {
        {0, video::BLEND_SRC_ALPHA, video::BLEND_INV_SRC_ALPHA},
        {1, video::BLEND_SRC_ALPHA, video::BLEND_ONE},
        {2, video::BLEND_SRC_ALPHA, video::BLEND_ONE},
        {3, video::BLEND_ZERO, video::BLEND_SRC_COLOR},
        {4, video::BLEND_ONE, video::BLEND_ONE},
        {7, video::BLEND_SRC_ALPHA, video::BLEND_INV_SRC_ALPHA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASprite::SetGlobalOption(c.mode);
        sprite->PaintFrame(0, 0, 0, 0);
        ASprite::FlushBatch();
        const video::RenderState* state = SpriteBatch::Instance().GetMaterial()->GetRenderState(0);
        EXPECT_EQ(state->GetColorBlendSrcFactor(), c.source);
        EXPECT_EQ(state->GetColorBlendDstFactor(), c.destination);
        EXPECT_EQ(state->GetAlphaBlendSrcFactor(), c.source);
        EXPECT_EQ(state->GetAlphaBlendDstFactor(), c.destination);
        // After a draw the material lets go of the texture, so the batch does not point at one
        // that a sprite may release.
        EXPECT_EQ(SpriteBatch::Instance().GetMaterial()->GetTextureLayer(0, 0).GetTexture(), nullptr);
    }
}

TEST_F(SpritePaint, AFullBatchIsDrawnAndKeepsFilling) {
    SpritePtr sprite = Example();
    video::test::GLRecorder gl;
    sprite->BeginPaint();
    // The loop runs to kMaxQuads inclusive, one quad more than the batch holds, which forces a
    // draw in the middle of painting.
    for (int q = 0; q <= SpriteBatch::kMaxQuads; ++q)
        sprite->PaintModule(0, static_cast<float>(q % 50), 0, 0);
    ASSERT_EQ(gl.Count("DrawElements"), 1u);
    EXPECT_EQ(SpriteBatch::Instance().GetVertexCount(), 4);
    // Owner and texture survive the forced draw, so the sprite can go on painting without another
    // BeginPaint.
    EXPECT_EQ(SpriteBatch::Instance().GetOwner(), sprite.get());
    EXPECT_EQ(SpriteBatch::Instance().GetTexture(), sprite->GetTexture(0));
    ASprite::FlushBatch();
    std::vector<std::string> draws;
    for (const std::string& call : gl.Calls()) {
        // rfind from position 0 can match only at the start of the text, so this keeps calls whose
        // name is exactly DrawElements.
        if (call.rfind("DrawElements(", 0) == 0) draws.push_back(call);
    }
    ASSERT_EQ(draws.size(), 2u);
    // A quad takes six indices: 30000 of them are 5000 quads, and the quad left over makes the
    // second draw of 6.
    EXPECT_EQ(draws[0], "DrawElements(4, 30000, 5123, ptr)");
    EXPECT_EQ(draws[1], "DrawElements(4, 6, 5123, ptr)");
}

// Releasing the batch is not final: the next paint builds it again, and so does InitBatch.
TEST_F(SpritePaint, PaintingAfterAReleaseRebuildsTheBatch) {
    SpritePtr sprite = Example();
    sprite->PaintFrame(0, 0, 0, 0);
    ASprite::ReleaseBatch();
    EXPECT_FALSE(SpriteBatch::Instance().IsBuilt());
    EXPECT_EQ(SpriteBatch::Instance().GetVertexCount(), 0);

    video::test::GLRecorder gl;
    sprite->PaintFrame(0, 0, 0, 0);
    EXPECT_TRUE(SpriteBatch::Instance().IsBuilt());
    EXPECT_EQ(SpriteBatch::Instance().GetVertexCount(), 4);
    ASprite::FlushBatch();
    EXPECT_EQ(gl.Count("DrawElements"), 1u);
    ASprite::ReleaseBatch();
    ASprite::InitBatch();
    EXPECT_TRUE(SpriteBatch::Instance().IsBuilt());
}

// The module is placed at (8, 8) and covers 8 to 39, with its colours meeting at 24, so samples at
// 12 and 35 fall well inside a quadrant and 41 lies outside.
TEST_F(SpritePaint, PixelsShowFlipsTurnsClippingAndBlending) {
    PutQuadrants("q.tga");
    SpriteFile file = OneModuleSprite(0, 0, 32, 32);
    PutSprite("q.bsprite", file);
    SpritePtr sprite = Open("q.bsprite");
    struct Case {
        const char* name;
        int flags;
        Pixel topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {"upright", 0, kRed, kGreen, kBlue, kWhite},
        {"FLIP_X", FLIP_X, kGreen, kRed, kWhite, kBlue},
        {"FLIP_Y", FLIP_Y, kBlue, kWhite, kRed, kGreen},
        {"ROT_90 (clockwise)", ROT_90, kBlue, kRed, kWhite, kGreen},
        {"ROT_90 and both flips (counter-clockwise)", ROT_90 | FLIP_X | FLIP_Y, kGreen, kWhite, kRed, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_driver->BeginFrame());
        sprite->PaintModule(0, 8, 8, c.flags);
        ASSERT_TRUE(m_driver->EndFrame());
        EXPECT_EQ(At(12, 12), c.topLeft);
        EXPECT_EQ(At(35, 12), c.topRight);
        EXPECT_EQ(At(12, 35), c.bottomLeft);
        EXPECT_EQ(At(35, 35), c.bottomRight);
        EXPECT_EQ(At(41, 20), kBlack);
        EXPECT_EQ(At(20, 41), kBlack);
    }

    // Clipped to x below 24: the right part stays clear.
    ASSERT_TRUE(m_driver->BeginFrame());
    ASprite::SetClip(0, 0, 24, kSize, 0);
    sprite->PaintModule(0, 8, 8, 0);
    // The quad was cut when it was painted, so clipping can be switched off before EndFrame
    // without bringing the right part back.
    ASprite::ResetClip();
    ASSERT_TRUE(m_driver->EndFrame());
    EXPECT_EQ(At(12, 12), kRed);
    EXPECT_EQ(At(22, 12), kRed);
    // The frame before painted this pixel, so black here also needs the new frame to start clear.
    EXPECT_EQ(At(26, 12), kBlack);
    EXPECT_EQ(At(26, 35), kBlack);

    // Blend mode 2 adds: red over green gives yellow.
    ASSERT_TRUE(m_driver->BeginFrame());
    sprite->PaintModule(0, 8, 8, FLIP_X);
    ASprite::SetGlobalOption(2);
    sprite->PaintModule(0, 8, 8, 0);
    // The second quad keeps the mode it was painted in, even though mode 0 is back before the
    // frame ends.
    ASprite::SetGlobalOption(0);
    ASSERT_TRUE(m_driver->EndFrame());
    EXPECT_EQ(At(12, 12), kYellow);
}

TEST_F(SpritePaint, PaintingOrderIsDrawingOrderWithTheQuadPainter) {
    PutQuadrants("q.tga");
    PutSprite("q.bsprite", OneModuleSprite(0, 0, 32, 32));
    SpritePtr sprite = Open("q.bsprite");
    video::Painter painter;
    video::Material solid;
    solid.SetTechnique(m_driver->GetSolidTechnique());
    painter.SetMaterial(solid);
    // Covers 0 to 15 both ways, so it overlaps the sprite at (12, 12), leaves (20, 12) to the
    // sprite and has (4, 4) to itself.
    const auto blueQuad = [&painter] {
        using V = video::Painter::QuadVertex;
        const uint32_t blue = 0xFF0000FFu;
        painter.DrawQuad(V{0, 0, 0, 0, 0, blue}, V{0, 16, 0, 0, 0, blue}, V{16, 16, 0, 0, 0, blue},
                         V{16, 0, 0, 0, 0, blue});
    };

    // Sprite first, then the painter: the painter's quad lies on top.
    ASSERT_TRUE(m_driver->BeginFrame());
    sprite->PaintModule(0, 8, 8, 0);
    blueQuad();
    ASSERT_TRUE(m_driver->EndFrame());
    // Sprite quads wait in the batch while the painter is called, so blue on top shows that they
    // are drawn before the painter's quad.
    EXPECT_EQ(At(12, 12), kBlue);
    EXPECT_EQ(At(20, 12), kRed);

    // The painter first, then the sprite: the sprite lies on top.
    ASSERT_TRUE(m_driver->BeginFrame());
    blueQuad();
    sprite->PaintModule(0, 8, 8, 0);
    ASSERT_TRUE(m_driver->EndFrame());
    EXPECT_EQ(At(12, 12), kRed);
    EXPECT_EQ(At(4, 4), kBlue);
}

}  // namespace
