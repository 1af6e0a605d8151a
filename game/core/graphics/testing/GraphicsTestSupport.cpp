/*
 * Puts a test's sprites and textures into a memory-backed stream group, draws on a headless GL
 * context and reads the pixels back. SetUp starts the driver and then hangs m_files into the main
 * stream group, so the Put functions work only after it and have to run before the code under test
 * loads a name. Each of them runs the real writers and stores finished file bytes under the served
 * name. Frames come back from GL with the bottom row first, while At and FrameShows take y
 * downwards and turn it round. TearDown clears the process-wide sprite, renderer and stream state
 * for the next test.
 */
#include "game/core/graphics/testing/GraphicsTestSupport.h"

#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpriteMgr.h"
#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "platform/host/Screenshot.h"
#include "renderer/Material.h"
#include "renderer/TechniqueCache.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"
#include "tools/larktool/SpriteArt.h"
#include "tools/larktool/SpriteVerb.h"

namespace gametest {

using kesto::String;
using kesto::stream::StreamManager;
namespace video = kesto::video;
namespace gl = kesto::video::gl;

void GraphicsTest::SetUp() {
    // Sprites a test without GL looked for (and missed) are not remembered here.
    game::SpriteCache::ResetForTests();
    // At is static and cannot read m_frameHeight, so the height is copied here. A fixture with its
    // own frame size sets both members before calling this SetUp; a later change would reach
    // neither the driver nor At.
    s_frameHeight = m_frameHeight;
    StartDriver(m_frameWidth, m_frameHeight);
    // The reset comes before AddFactory, since a later one would forget the memory files again.
    StreamManager::ResetForTests();
    // The stream manager and the fixture share this object, so files put into it after SetUp are
    // still served.
    m_files = std::make_shared<kestotest::MemoryFiles>();
    StreamManager::GetInstance().AddFactory(StreamManager::GetMainGroup(), m_files);
}

// The sprite manager, cache and batch go while the driver is still up, because they draw through
// it. The renderer's own tables and the streams follow once the driver fixture is down.
void GraphicsTest::TearDown() {
    game::SpriteMgr::DestroyInstance();
    game::SpriteCache::ResetForTests();
    kesto::Pellis::SpriteBatch::ResetForTests();
    kesto::video::test::GLES20DriverFixture::TearDown();
    video::TextureLoader::ResetForTests();
    video::TechniqueCache::ResetForTests();
    video::Material::ResetForTests();
    StreamManager::ResetForTests();
}

// The name is stored as given, extension included, and a second call with the same name replaces
// the file. A failed ASSERT returns from this helper only: nothing is stored and the calling test
// runs on.
void GraphicsTest::PutSprite(const std::string& name, const std::string& json) {
    Json::Value spec;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(json, spec, error)) << error;
    kesto::Pellis::SpriteFile file;
    ASSERT_TRUE(larktool::SpriteFromJson(spec, file, error)) << error;
    kesto::stream::MemoryStream out;
    ASSERT_TRUE(file.Write(out));
    // The bytes are copied because the memory stream ends with this function.
    m_files->files[String(name)] = std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.Size());
}

// Takes the file map as an argument, so fixtures not derived from GraphicsTest can use it too.
// Both files are stored only after drawing and writing have succeeded.
void PutDrawnSprite(kestotest::MemoryFiles& files, const std::string& descriptionFile,
                    const std::string& stem) {
    Json::Value spec;
    std::string error;
    ASSERT_TRUE(larktool::ReadJsonFile(descriptionFile, spec, error)) << error;
    kesto::Pellis::SpriteFile file;
    std::vector<std::uint8_t> texture;
    ASSERT_TRUE(larktool::DrawSprite(spec, "", file, texture, error)) << error;
    kesto::stream::MemoryStream out;
    ASSERT_TRUE(file.Write(out));
    files.files[String((stem + ".bsprite").c_str())] =
        std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.Size());
    files.files[String((stem + ".tga").c_str())] = texture;
}

void PutPagedSprites(kestotest::MemoryFiles& files, const std::vector<std::string>& descriptionFiles,
                     const std::string& page) {
    // Single sprites are drawn into one folder and the packed result goes into another, so the
    // loop below serves only what the packer wrote and none of the separate textures.
    const kesto_test::TempDir drawn;
    const kesto_test::TempDir paged;
    std::vector<std::string> sprites;
    for (const std::string& description : descriptionFiles) {
        // "data/sprites/ray.json" gives "ray". The folder is dropped, so two descriptions with the
        // same file name would write to the same sprite file.
        const std::string stem = std::filesystem::path(description).stem().string();
        sprites.push_back(drawn.Path() + "/" + stem + ".bsprite");
        ASSERT_EQ(larktool::RunSprite({"draw", description, sprites.back()}), 0) << description;
    }
    std::string error;
    ASSERT_TRUE(larktool::PackSpritePage(sprites, page, paged.Path(), error)) << error;
    for (const auto& entry : std::filesystem::directory_iterator(paged.Path())) {
        std::string bytes;
        ASSERT_TRUE(larktool::ReadFileBytes(entry.path().string(), bytes));
        files.files[String(entry.path().filename().string().c_str())] =
            std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
}

void GraphicsTest::PutTexture(const std::string& name, std::uint32_t w, std::uint32_t h,
                              const std::function<Pixel(std::uint32_t, std::uint32_t)>& pixel) {
    // Pixels are appended row by row from y = 0, four bytes each: a 2 x 1 texture asks for (0, 0),
    // then (1, 0), and makes 8 bytes. The stored file is PVR whatever extension the name has.
    video::PvrImage image;
    image.width = w;
    image.height = h;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // The cast keeps the low byte only, so channels must lie in 0 to 255; 256 would become
            // 0.
            for (int c : pixel(x, y)) image.rgba.push_back(static_cast<std::uint8_t>(c));
        }
    }
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(
        video::BuildPvr({image}, *video::FindPvrFormat(video::PVR_RGBA8888), false, false, bytes, nullptr));
    m_files->files[String(name)] = bytes;
}

Pixel GraphicsTest::At(int x, int y) {
    std::uint8_t rgba[4] = {};
    // GL counts rows from the bottom: in a frame 64 high, y = 0 reads row 63 and y = 63 reads row
    // 0.
    gl::ReadPixels(x, s_frameHeight - 1 - y, 1, 1, gl::RGBA, gl::UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// Alpha is cleared to 0 as well, so an untouched pixel reads as four zeros and differs from opaque
// black. The clear colour stays set in the context afterwards.
void GraphicsTest::ClearFramebuffer() {
    gl::ClearColor(0, 0, 0, 0);
    gl::Clear(gl::COLOR_BUFFER_BIT);
}

std::vector<game::LayoutRecord> ShippedLayout(int index) {
    // File names count from 1, so index 0 reads level1.json.
    std::ifstream in(kesto_test::DataPath("gui/level" + std::to_string(index + 1) + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    Json::Value json;
    std::string error;
    std::vector<game::LayoutRecord> records;
    // EXPECT is used because ASSERT cannot return from a function with a result; after a failure
    // the caller still gets the vector.
    EXPECT_TRUE(larktool::ParseJson(text.str(), json, error)) << error;
    EXPECT_TRUE(larktool::LayoutFromJson(json, records, error)) << error;
    return records;
}

std::vector<unsigned char> GraphicsTest::DrawAndKeepFrame(const std::function<void()>& draw,
                                                          const std::string& path) {
    std::vector<unsigned char> frame(static_cast<std::size_t>(m_frameWidth) * m_frameHeight * 4, 0);
    EXPECT_TRUE(m_driver->BeginFrame());
    ClearFramebuffer();
    draw();
    // Sprites wait in the batch until it is flushed, so this has to come before the pixels are
    // read. A Painter used by the callback is not flushed here.
    kesto::Pellis::SpriteBatch::Instance().Flush();
    // RGBA rows are a multiple of four bytes long, so GL's default pack alignment adds no padding
    // and the buffer size above fits exactly.
    gl::ReadPixels(0, 0, m_frameWidth, m_frameHeight, gl::RGBA, gl::UNSIGNED_BYTE, frame.data());
    EXPECT_TRUE(m_driver->EndFrame());
    EXPECT_TRUE(app::WritePng(path, frame, m_frameWidth, m_frameHeight)) << path;
    RecordProperty("screenshot", path);
    return frame;
}

bool GraphicsTest::FrameShows(const std::vector<unsigned char>& frame, int x, int y, int r, int g,
                              int b) const {
    // In a 64 x 64 frame, pixel (3, 0) lies in the last stored row: (63 * 64 + 3) * 4 = byte
    // 16140.
    const unsigned char* p =
        &frame[(static_cast<std::size_t>(m_frameHeight - 1 - y) * static_cast<std::size_t>(m_frameWidth) +
                static_cast<std::size_t>(x)) *
               4];
    // A 4-bit channel has steps of 255 / 15 = 17, hence the tolerance. Alpha is not compared.
    return std::abs(p[0] - r) <= 17 && std::abs(p[1] - g) <= 17 && std::abs(p[2] - b) <= 17;
}

}  // namespace gametest
