#pragma once
// Test support: the engine with a GLES 2.0 driver on a headless context, the
// main stream group served from memory, and fixtures written with the content
// tool's sprite writer and the PVR writer; the shipped window layouts read
// with the content tool's layout reader.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/format/LayoutFile.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "renderer/testing/GLES20DriverFixture.h"

namespace gametest {

using Pixel = std::array<int, 4>;

class GraphicsTest : public kesto::video::test::GLES20DriverFixture {
protected:
    static constexpr int kSize = 64;  // the framebuffer, unless a fixture sets its own size before SetUp

    void SetUp() override;
    void TearDown() override;

    // A ".bsprite" file from its description as "larktool sprite build" reads it.
    void PutSprite(const std::string& name, const std::string& json);
    // A PVR texture of w x h RGBA pixels.
    void PutTexture(const std::string& name, std::uint32_t w, std::uint32_t h,
                    const std::function<Pixel(std::uint32_t, std::uint32_t)>& pixel);
    void PutSolidTexture(const std::string& name, std::uint32_t side, const Pixel& colour) {
        PutTexture(name, side, side, [&](std::uint32_t, std::uint32_t) { return colour; });
    }

    // The framebuffer pixel that shows the game's pixel (x, y), y down.
    static Pixel At(int x, int y);
    // One frame: the framebuffer cleared, `draw`, the sprite batch flushed;
    // read back (RGBA, bottom row first) and kept as a PNG at `path`.
    std::vector<unsigned char> DrawAndKeepFrame(const std::function<void()>& draw, const std::string& path);
    // Whether the pixel (x, y), y down, of a frame DrawAndKeepFrame read
    // shows the colour; rgba4444 colours come back within 17.
    bool FrameShows(const std::vector<unsigned char>& frame, int x, int y, int r, int g, int b) const;
    static void ClearFramebuffer();

    std::shared_ptr<kestotest::MemoryFiles> m_files;
    int m_frameWidth = kSize;
    int m_frameHeight = kSize;

private:
    // The running fixture's framebuffer height, for At.
    static inline int s_frameHeight = kSize;
};

// The sprite and texture "larktool sprite draw" makes of a description file
// (data/sprites/<name>.json), served as "<stem>.bsprite" and "<stem>.tga".
void PutDrawnSprite(kestotest::MemoryFiles& files, const std::string& descriptionFile,
                    const std::string& stem);

// The same sprites moved together onto one texture page as the data build
// does ("larktool sprite page"): each served as "<stem>.bsprite" (the stems
// of the description files), the page as "<page>.tga".
void PutPagedSprites(kestotest::MemoryFiles& files, const std::vector<std::string>& descriptionFiles,
                     const std::string& page);

// The records of window layout `index` as its shipped description
// (data/gui/level<index + 1>.json) gives them; a failure to read it fails the test.
std::vector<game::LayoutRecord> ShippedLayout(int index);

}  // namespace gametest
