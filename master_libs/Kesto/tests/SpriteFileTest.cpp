/*
 * Checks the binary sprite format from both sides: bytes built by hand go through the reader, and
 * tables filled in memory go through the writer and back. SpriteFile holds the raw tables, which
 * Check validates, while SpriteTables loads the same bytes and answers queries by index.
 * FileWithRects supplies a complete stored file and SmallFile a small valid set of tables, which
 * the later tests cut, extend or spoil. A refused load must leave a SpriteTables object as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/Pellis/SpriteTables.h"
#include "master_libs/Kesto/stream/MemoryStream.h"

namespace {

using kesto::Pellis::SpriteFile;
using kesto::Pellis::SpriteTables;
using kesto::stream::MemoryStream;

// Little-endian bytes written by hand, so the reader is checked against the
// layout itself and not only against the writer.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& u8(unsigned v) {
        data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // Low byte first: 0x1234 becomes 34 12. The cast in u8 drops whatever lies above the second
    // byte.
    Bytes& u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& zeros(unsigned n) {
        data.insert(data.end(), n, 0);
        return *this;
    }
};

bool LoadBytes(SpriteTables& sprite, const std::vector<uint8_t>& bytes) {
    MemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), "test.bsprite");
    return sprite.Load(&stream);
}

std::vector<uint8_t> WriteFile(const SpriteFile& file) {
    MemoryStream stream;
    EXPECT_TRUE(file.Write(stream));
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.Size());
}

// Two modules (an image and a marker), two frames, rectangles, one animation.
// The unused bytes hold `pad` (the writer stores 0).
Bytes FileWithRects(unsigned pad = 0xAA) {
    Bytes b;
    // Bit 15 of the flags announces the rectangle block and the fifth byte of each frame entry.
    b.u16(0x1234).u32(0x8000 | 0x0003);
    b.u16(2);
    b.u8(0).u16(40).u16(8).u16(20).u16(10);  // image module: 9 bytes
    // A marker stores no width or height, so a reader that took nine bytes here would misread
    // everything after it.
    b.u8(0xFD).u16(7).u16(9);                // marker: 5 bytes
    b.u16(3);
    b.u16(0).u16(0xFFFF).u16(5).u8(0x01);  // x is signed: -1
    b.u16(1).u16(3).u16(4).u8(0);
    b.u16(0x8001).u16(0).u16(0).u8(0x10);  // module 32769 reads back negative
    b.u16(3);
    b.u16(0xFFFF).u16(2).u16(0xFFFF).u16(6);  // x signed, width unsigned
    b.u16(1).u16(2).u16(3).u16(4);
    b.u16(5).u16(6).u16(7).u16(8);
    b.u16(2);
    b.u8(2).u8(pad).u16(0).u8(1);  // frame 0: 2 modules from 0, 1 rectangle
    b.u8(1).u8(pad).u16(2).u8(2);  // frame 1: 1 module from 2, 2 rectangles
    // Eight bytes for each frame follow after all the frame entries, not inside them. The reader
    // has to step over them to find the animation frame count.
    b.zeros(2 * 8);
    b.u16(2);
    b.u8(1).u8(12).u16(0xFFFE).u16(3).u8(0x41);
    b.u8(0).u8(255).u16(4).u16(0).u8(0);
    b.u16(1);
    b.u8(2).u8(pad).u16(0);
    return b;
}

TEST(SpriteFile, ReadsTheStoredLayoutWithRectangles) {
    SpriteTables sprite;
    ASSERT_TRUE(LoadBytes(sprite, FileWithRects().data));

    ASSERT_EQ(sprite.GetModuleCount(), 2);
    const auto& image = sprite.GetModule(0);
    EXPECT_EQ(image.type, 0);
    EXPECT_FLOAT_EQ(image.x, 40);
    EXPECT_FLOAT_EQ(image.y, 8);
    EXPECT_FLOAT_EQ(image.width, 20);
    EXPECT_FLOAT_EQ(image.height, 10);
    const auto& marker = sprite.GetModule(1);
    EXPECT_TRUE(marker.IsMarker());
    EXPECT_FLOAT_EQ(marker.x, 7);
    EXPECT_FLOAT_EQ(marker.y, 9);
    EXPECT_FLOAT_EQ(marker.width, 0);
    EXPECT_FLOAT_EQ(marker.height, 0);

    ASSERT_EQ(sprite.GetFrameCount(), 2);
    ASSERT_EQ(sprite.GetFModuleCount(0), 2);
    EXPECT_FLOAT_EQ(sprite.GetFModule(0, 0).x, -1);
    EXPECT_FLOAT_EQ(sprite.GetFModule(0, 0).y, 5);
    EXPECT_EQ(sprite.GetFModule(0, 0).flags, 0x01);
    EXPECT_EQ(sprite.GetFModule(0, 1).module, 1);
    ASSERT_EQ(sprite.GetFModuleCount(1), 1);
    // 0x8001 is 32769 unsigned, and 32769 - 65536 = -32767.
    EXPECT_EQ(sprite.GetFModule(1, 0).module, -32767);
    EXPECT_EQ(sprite.GetFModule(1, 0).flags, 0x10);

    // Frame 1's rectangles start after frame 0's one rectangle.
    float x, y, w, h;
    EXPECT_EQ(sprite.GetFrameRectCount(0), 1);
    ASSERT_TRUE(sprite.GetFrameRectData(0, 0, x, y, w, h));
    EXPECT_FLOAT_EQ(x, -1);
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_FLOAT_EQ(w, 65535);
    EXPECT_FLOAT_EQ(h, 6);
    EXPECT_EQ(sprite.GetFrameRectCount(1), 2);
    // Frame 0 owns rectangle 0, so rectangle 1 of frame 1 is entry 1 + 1 = 2 of the table: 5, 6,
    // 7, 8.
    ASSERT_TRUE(sprite.GetFrameRectData(1, 1, x, y, w, h));
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_FLOAT_EQ(h, 8);
    EXPECT_FALSE(sprite.GetFrameRectData(1, 2, x, y, w, h));
    EXPECT_FALSE(sprite.GetFrameRectData(2, 0, x, y, w, h));
    EXPECT_EQ(sprite.GetFrameRectCount(2), 0);

    ASSERT_EQ(sprite.GetAnimCount(), 1);
    ASSERT_EQ(sprite.GetAFrameCount(0), 2);
    EXPECT_EQ(sprite.GetAFrameFrame(0, 0), 1);
    EXPECT_EQ(sprite.GetAFrameTime(0, 0), 12);
    EXPECT_FLOAT_EQ(sprite.GetAFrame(0, 0).x, -2);
    EXPECT_FLOAT_EQ(sprite.GetAFrame(0, 0).y, 3);
    EXPECT_EQ(sprite.GetAFrame(0, 0).flags, 0x41);
    EXPECT_EQ(sprite.GetAFrameTime(0, 1), 255);
}

TEST(SpriteFile, ReadsTheStoredLayoutWithoutRectangles) {
    Bytes b;
    b.u16(0).u32(0x7FFF);  // every bit but 15: no rectangle block
    b.u16(1).u8(3).u16(0xFFFF).u16(1).u16(2).u16(3);
    b.u16(1).u16(0).u16(0).u16(0).u8(0);
    b.u16(3);
    for (int f = 0; f < 3; ++f) b.u8(1).u8(0).u16(0);  // 4-byte frame entries
    b.zeros(3 * 8);
    b.u16(0).u16(0);
    b.zeros(5);  // trailing bytes are never read

    SpriteTables sprite;
    ASSERT_TRUE(LoadBytes(sprite, b.data));
    EXPECT_EQ(sprite.GetModule(0).type, 3);
    EXPECT_FLOAT_EQ(sprite.GetModule(0).x, 65535);
    EXPECT_EQ(sprite.GetFrameCount(), 3);
    EXPECT_EQ(sprite.GetAnimCount(), 0);
    float x, y, w, h;
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(sprite.GetFrameRectCount(f), 0);
        EXPECT_FALSE(sprite.GetFrameRectData(f, 0, x, y, w, h));
    }
}

TEST(SpriteFile, WriterProducesTheStoredLayout) {
    // The input carries 0xAA in its unused bytes, so a writer that copied them through would fail
    // the comparison below.
    const std::vector<uint8_t> stored = FileWithRects().data;
    SpriteFile file;
    MemoryStream in(stored.data(), static_cast<uint32_t>(stored.size()), "in");
    ASSERT_TRUE(file.Read(in));
    EXPECT_EQ(file.header, 0x1234);
    EXPECT_EQ(file.flags, 0x8003u);
    // Byte for byte, the unused bytes written as zeros.
    EXPECT_EQ(WriteFile(file), FileWithRects(0).data);
}

TEST(SpriteFile, TablesRoundTripThroughTheWriter) {
    for (bool withRects : {false, true}) {
        SCOPED_TRACE(withRects ? "with rectangles" : "without rectangles");
        SpriteFile file;
        file.header = 7;
        file.flags = withRects ? 0x8000 : 0x10;
        // Values at the ends of their ranges show that nothing is narrowed or given a wrong sign
        // on the way. The marker has width and height 0 because the file does not store them, so
        // other values would not come back.
        file.modules = {{0, 0, 0, 65535, 1}, {0xFD, 65535, 3, 0, 0}, {200, 1, 2, 3, 4}};
        // Entry 2 places frame 0 inside frame 1, which is allowed since frame 0 places no frame
        // itself. Module 40000 does not exist and still passes.
        file.frameModules = {{2, -32768, 32767, 0x0F}, {1, -1, 0, 0}, {0, 4, 4, 0x10}, {40000, 0, 0, 0}};
        file.frames = {{2, 0, 0}, {2, 2, 0}};
        if (withRects) {
            file.rects = {{-5, 6, 65535, 0}, {1, 1, 1, 1}};
            file.frames[0].rectCount = 0;
            file.frames[1].rectCount = 2;
        }
        file.aframes = {{1, 0, -3, 4, 0xC3}, {0, 9, 0, 0, 0}, {255, 255, 32767, -32768, 0xFF}};
        // The last animation starts at 3, one past the final entry, and is valid because it has no
        // frames: 3 + 0 does not exceed the table size of 3.
        file.animations = {{2, 0}, {1, 2}, {0, 3}};

        SpriteFile back;
        const std::vector<uint8_t> bytes = WriteFile(file);
        MemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), "rt");
        ASSERT_TRUE(back.Read(stream));
        EXPECT_EQ(back.header, file.header);
        EXPECT_EQ(back.flags, file.flags);
        ASSERT_EQ(back.modules.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(back.modules[i].type, file.modules[i].type);
            EXPECT_EQ(back.modules[i].x, file.modules[i].x);
            EXPECT_EQ(back.modules[i].width, file.modules[i].width);
            EXPECT_EQ(back.modules[i].height, file.modules[i].height);
        }
        ASSERT_EQ(back.frameModules.size(), 4u);
        EXPECT_EQ(back.frameModules[0].x, -32768);
        EXPECT_EQ(back.frameModules[0].y, 32767);
        EXPECT_EQ(back.frameModules[3].module, 40000);
        EXPECT_EQ(back.rects.size(), withRects ? 2u : 0u);
        if (withRects) {
            EXPECT_EQ(back.rects[0].x, -5);
        }
        ASSERT_EQ(back.aframes.size(), 3u);
        EXPECT_EQ(back.aframes[2].x, 32767);
        EXPECT_EQ(back.aframes[2].y, -32768);
        EXPECT_EQ(back.aframes[2].flags, 0xFF);
        ASSERT_EQ(back.animations.size(), 3u);
        EXPECT_EQ(back.animations[1].firstFrame, 2);

        SpriteTables sprite;
        ASSERT_TRUE(sprite.SetTables(back));
        // Entry 2 + 1 = 3 holds module 40000, which SpriteTables reports as a signed 16-bit
        // number: 40000 - 65536 = -25536.
        EXPECT_EQ(sprite.GetFModule(1, 1).module, -25536);
        EXPECT_EQ(sprite.GetFrameRectCount(1), withRects ? 2 : 0);
    }
}

// Stores the tables as they are, the way a broken or hostile tool would.
std::vector<uint8_t> EncodeUnchecked(const SpriteFile& f) {
    // The flag decides both the rectangle block and the extra frame byte, as in a real file. The
    // reader then refuses the tables for their contents and not for a shifted layout.
    const bool withRects = f.HasFrameRects();
    Bytes b;
    b.u16(f.header).u32(f.flags);
    b.u16(static_cast<unsigned>(f.modules.size()));
    // Every module is stored in nine bytes, which suits the type 0 module of SmallFile. A case
    // that adds a marker would need the five-byte form here.
    for (const auto& m : f.modules) b.u8(m.type).u16(m.x).u16(m.y).u16(m.width).u16(m.height);
    b.u16(static_cast<unsigned>(f.frameModules.size()));
    for (const auto& e : f.frameModules) b.u16(e.module).u16(uint16_t(e.x)).u16(uint16_t(e.y)).u8(e.flags);
    if (withRects) {
        b.u16(static_cast<unsigned>(f.rects.size()));
        for (const auto& r : f.rects) b.u16(uint16_t(r.x)).u16(uint16_t(r.y)).u16(r.width).u16(r.height);
    }
    b.u16(static_cast<unsigned>(f.frames.size()));
    for (const auto& frame : f.frames) {
        b.u8(frame.moduleCount).u8(0).u16(frame.firstModule);
        // Without the flag the rectangle count has nowhere to go, which is why one case below is
        // marked as not storable.
        if (withRects) b.u8(frame.rectCount);
    }
    b.zeros(static_cast<unsigned>(f.frames.size() * 8));
    b.u16(static_cast<unsigned>(f.aframes.size()));
    for (const auto& a : f.aframes)
        b.u8(a.frame).u8(a.time).u16(uint16_t(a.x)).u16(uint16_t(a.y)).u8(a.flags);
    b.u16(static_cast<unsigned>(f.animations.size()));
    for (const auto& an : f.animations) b.u8(an.frameCount).u8(0).u16(an.firstFrame);
    return b.data;
}

// A file that must not load: each case breaks one rule of a small valid file.
struct BadCase {
    const char* name;
    std::function<void(SpriteFile&)> spoil;
    // False when the bytes cannot even express the fault.
    bool storable = true;
};

// Frame 0 owns entries 0 and 1 and the only rectangle; frame 1 owns entry 2, whose flag 0x10 makes
// it place frame 0. Frame 1 and the animation end exactly where their tables end, so raising one
// of their counts or starts by one runs past the end.
SpriteFile SmallFile() {
    SpriteFile file;
    file.flags = 0x8000;
    file.modules = {{0, 0, 0, 4, 4}};
    file.frameModules = {{0, 0, 0, 0}, {0, 2, 2, 0}, {0, 0, 0, 0x10}};
    file.rects = {{0, 0, 1, 1}};
    file.frames = {{2, 0, 1}, {1, 2, 0}};
    file.aframes = {{0, 1, 0, 0, 0}};
    file.animations = {{1, 0}};
    return file;
}

TEST(SpriteFile, RefusesTablesThatDoNotFit) {
    // In the first case frame 1 starts at 2 and takes 2 entries, so it would end at 4 in a table
    // of 3. The other cases named "past the table" go one too far in the same way.
    const BadCase cases[] = {
        {"frame modules past the table", [](SpriteFile& f) { f.frames[1].moduleCount = 2; }},
        {"first frame module past the table", [](SpriteFile& f) { f.frames[1].firstModule = 3; }},
        {"rectangles past the table", [](SpriteFile& f) { f.frames[1].rectCount = 1; }},
        {"rectangles without the flag", [](SpriteFile& f) { f.flags = 0; }, false},
        {"animation frames past the table", [](SpriteFile& f) { f.animations[0].frameCount = 2; }},
        {"a frame placing itself", [](SpriteFile& f) { f.frameModules[2].module = 1; }},
        {"two frames placing each other",
         [](SpriteFile& f) {
             // Entry 1 belongs to frame 0 and now places frame 1; entry 2 belongs to frame 1 and
             // places frame 0, which closes the loop.
             f.frameModules[1] = {1, 0, 0, 0x10};
             f.frameModules[2] = {0, 0, 0, 0x10};
         }},
        {"frames nested too deep",
         [](SpriteFile& f) {
             f.frames.clear();
             f.frameModules.clear();
             // This makes kMaxNestingDepth + 2 frames, each placing the next. The last one is then
             // given a plain module, so the chain has no cycle and names no missing frame; depth
             // alone must cause the refusal.
             for (unsigned i = 0; i <= SpriteFile::kMaxNestingDepth + 1; ++i) {
                 f.frames.push_back({1, static_cast<uint16_t>(i), 0});
                 f.frameModules.push_back({static_cast<uint16_t>(i + 1), 0, 0, 0x10});
             }
             f.frameModules.back() = {0, 0, 0, 0};
         }},
        {"frames expanding past the limit",
         [](SpriteFile& f) {
             // Each frame places the next one 255 times: 255^3 entries.
             f.frames.clear();
             f.frameModules.clear();
             // The tables stay small, 3 * 255 + 1 = 766 entries in four frames, yet expanding
             // frame 0 in full would reach 255 * 255 * 255 = 16,581,375 plain modules.
             for (uint16_t i = 0; i < 3; ++i) {
                 f.frames.push_back({255, static_cast<uint16_t>(i * 255), 0});
                 for (int k = 0; k < 255; ++k)
                     f.frameModules.push_back({static_cast<uint16_t>(i + 1), 0, 0, 0x10});
             }
             f.frames.push_back({1, static_cast<uint16_t>(f.frameModules.size()), 0});
             f.frameModules.push_back({0, 0, 0, 0});
         }},
    };
    // The unspoiled tables must pass first; otherwise a refusal below would prove nothing about
    // the single change.
    ASSERT_EQ(SmallFile().Check(), nullptr);
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteFile bad = SmallFile();
        c.spoil(bad);
        EXPECT_NE(bad.Check(), nullptr);
        MemoryStream out;
        EXPECT_FALSE(bad.Write(out));

        if (!c.storable) continue;
        // The same tables stored anyway: the reader refuses them too.
        const std::vector<uint8_t> bytes = EncodeUnchecked(bad);
        SpriteTables sprite;
        // Good tables are loaded first so that the checks after the refusal can tell untouched
        // tables from cleared or half-replaced ones.
        ASSERT_TRUE(LoadBytes(sprite, WriteFile(SmallFile())));
        EXPECT_FALSE(LoadBytes(sprite, bytes));
        // A refused file leaves the loaded tables as they were.
        EXPECT_EQ(sprite.GetFrameCount(), 2);
        EXPECT_EQ(sprite.GetFModuleCount(0), 2);
        EXPECT_EQ(sprite.GetFrameRectCount(0), 1);
    }
}

TEST(SpriteFile, RefusesEveryTruncation) {
    const std::vector<uint8_t> whole = FileWithRects().data;
    SpriteTables reference;
    ASSERT_TRUE(LoadBytes(reference, whole));
    // The file is 121 bytes long, so lengths 0 to 120 are tried, which cuts inside every block and
    // at each boundary between blocks. The sprite is new each time, and a failed load must leave
    // it empty.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        SpriteTables sprite;
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(LoadBytes(sprite, cut));
        EXPECT_EQ(sprite.GetModuleCount(), 0);
        EXPECT_EQ(sprite.GetFrameCount(), 0);
    }
    SpriteTables sprite;
    EXPECT_FALSE(sprite.Load(nullptr));
}

TEST(SpriteFile, APageNameFollowsTheTablesAndNamesTheTexture) {
    // Stored after the animation table: "PAGE", its length, its letters.
    Bytes stored = FileWithRects(0);
    stored.u8('P').u8('A').u8('G').u8('E').u8(4).u8('t').u8('o').u8('w').u8('n');
    SpriteFile file;
    MemoryStream in(stored.data.data(), static_cast<uint32_t>(stored.data.size()), "in");
    ASSERT_TRUE(file.Read(in));
    EXPECT_EQ(file.page, "town");
    // This holds because the padding was built as zeros, which is what the writer stores.
    EXPECT_EQ(WriteFile(file), stored.data);
    // A page name replaces the whole path, folder included, so iso_map/ is gone. With an empty
    // page the sprite's own path is kept and ends in .tga.
    EXPECT_EQ(SpriteFile::TextureNameFor("iso_map/cottage.bsprite", file.page), "town.tga");
    EXPECT_EQ(SpriteFile::TextureNameFor("iso_map/cottage.bsprite", ""), "iso_map/cottage.tga");

    // Other bytes after the tables stay unread, as before pages.
    for (const std::vector<uint8_t>& tail :
         {std::vector<uint8_t>{1, 2, 3, 4, 5, 6}, std::vector<uint8_t>{9}}) {
        Bytes other = FileWithRects(0);
        other.data.insert(other.data.end(), tail.begin(), tail.end());
        MemoryStream otherIn(other.data.data(), static_cast<uint32_t>(other.data.size()), "other");
        ASSERT_TRUE(file.Read(otherIn));
        // The same SpriteFile held "town" from the read above, so an empty page also shows that
        // Read clears the old name.
        EXPECT_EQ(file.page, "");
    }

    // A cut page block, an empty name and names that are not plain are refused.
    const std::vector<uint8_t> base = FileWithRects(0).data;
    // In turn: four letters announced but two present, a length of 0, dots and a slash, and a zero
    // byte inside the name. Once the tag is there the rest must be valid; it is no longer ignored
    // as trailing bytes.
    const std::vector<std::vector<uint8_t>> bad = {{'P', 'A', 'G', 'E', 4, 't', 'o'},
                                                   {'P', 'A', 'G', 'E', 0},
                                                   {'P', 'A', 'G', 'E', 3, '.', '.', '/'},
                                                   {'P', 'A', 'G', 'E', 2, 'a', 0}};
    for (const std::vector<uint8_t>& tail : bad) {
        std::vector<uint8_t> bytes = base;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        MemoryStream badIn(bytes.data(), static_cast<uint32_t>(bytes.size()), "bad");
        EXPECT_FALSE(file.Read(badIn)) << tail.size();
    }
    SpriteFile named = SmallFile();
    for (const std::string& name : {std::string("a/b"), std::string("x.tga"), std::string(65, 'a')}) {
        // Check holds names set in memory to the rule too: a slash, a dot or a 65th letter is
        // refused.
        named.page = name;
        EXPECT_NE(named.Check(), nullptr) << name;
    }
    named.page = std::string(64, 'a');
    EXPECT_EQ(named.Check(), nullptr);
}

TEST(SpriteFile, TextureNameIsCutAtTheLastDotOfTheFileName) {
    // Only a dot after the last slash counts. In ui.v2/hud the dot belongs to the folder, so .tga
    // is added to the whole path instead of cutting it to "ui".
    const std::pair<const char*, const char*> cases[] = {
        {"ui/hud_ui.bsprite", "ui/hud_ui.tga"},
        {"hud", "hud.tga"},
        {"ui.v2/hud", "ui.v2/hud.tga"},
        {"ui.v2/hud.old.bsprite", "ui.v2/hud.old.tga"},
    };
    for (const auto& [sprite, texture] : cases)
        EXPECT_EQ(SpriteFile::TextureNameFor(sprite), texture) << sprite;
}

TEST(SpriteFile, EntriesNamingNothingLoadAndQueriesOutOfRangeAnswerNeutrally) {
    SpriteFile file = SmallFile();
    file.frameModules[1].module = 9;              // no module 9
    file.frameModules[2] = {0xFFFF, 0, 0, 0x10};  // frame -1
    file.aframes[0].frame = 200;                  // no frame 200
    SpriteTables sprite;
    // Indexes inside entries may name nothing, unlike the ranges of frames and animations, which
    // must fit their tables. Code that follows such an index has to check it first.
    ASSERT_TRUE(LoadBytes(sprite, WriteFile(file)));
    EXPECT_EQ(sprite.GetFModule(0, 1).module, 9);
    EXPECT_EQ(sprite.GetAFrameFrame(0, 0), 200);

    // -1 and 1 lie on either side of the only module. The queries out of range here give zeros
    // instead of failing.
    EXPECT_FLOAT_EQ(sprite.GetModule(-1).width, 0);
    EXPECT_FLOAT_EQ(sprite.GetModule(1).width, 0);
    EXPECT_EQ(sprite.GetFModule(0, 2).flags, 0);
    EXPECT_EQ(sprite.GetFModule(5, 0).module, 0);
    EXPECT_EQ(sprite.GetFModuleCount(-1), 0);
    EXPECT_EQ(sprite.GetAFrameCount(1), 0);
    EXPECT_EQ(sprite.GetAFrameTime(0, 1), 0);
    EXPECT_EQ(sprite.GetAFrameTime(-1, 0), 0);
}

}  // namespace
