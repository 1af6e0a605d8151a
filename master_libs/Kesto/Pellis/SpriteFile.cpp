#include "master_libs/Kesto/Pellis/SpriteFile.h"

#include <algorithm>

#include "master_libs/Kesto/Pellis/SpriteTypes.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/LittleEndian.h"

namespace kesto {
namespace Pellis {

namespace {

constexpr std::size_t kMaxTableSize = 0xFFFF;
constexpr int kPerFrameBlockBytes = 8;
constexpr char kPageTag[4] = {'P', 'A', 'G', 'E'};
constexpr std::size_t kMaxPageName = 64;

bool IsPageName(const std::string& name) {
    if (name.empty() || name.size() > kMaxPageName) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Bytes left after the stream's position.
std::uint64_t Remaining(stream::IStream& stream) {
    const std::uint32_t size = stream.Size();
    const std::uint32_t at = stream.Tell();
    return at < size ? size - at : 0;
}

// Reads one block in one call, so a short file is noticed at the block that
// runs past its end, before memory is taken for it; its fields are then
// decoded from `bytes`.
bool ReadBlock(stream::IStream& stream, std::uint32_t size, std::vector<std::uint8_t>& bytes) {
    if (size > Remaining(stream)) return false;
    bytes.resize(size);
    return size == 0 || stream.Read(bytes.data(), size) == size;
}

bool ReadCount(stream::IStream& stream, std::uint16_t& count) {
    std::uint8_t bytes[2];
    if (stream.Read(bytes, 2) != 2) return false;
    count = stream::LoadU16(bytes);
    return true;
}

// The frame an entry places, or -1 when it places a module or no valid frame.
int NestedFrame(const SpriteFile::FModule& e, std::size_t frameCount) {
    if ((e.flags & FRAME_REF) == 0) return -1;
    const int index = static_cast<std::int16_t>(e.module);
    return index >= 0 && static_cast<std::size_t>(index) < frameCount ? index : -1;
}

// Walks the nesting of frames without recursion (a file may nest thousands of
// frames deep). False on a cycle, a frame nested too deep or a frame that
// expands past the limit.
bool CheckNesting(const SpriteFile& file) {
    enum : std::uint8_t { kNew, kOpen, kDone };
    const std::size_t frameCount = file.frames.size();
    std::vector<std::uint8_t> state(frameCount, kNew);
    std::vector<std::uint64_t> expansion(frameCount, 0);
    // Levels of frames nested below each frame.
    std::vector<unsigned> height(frameCount, 0);
    const auto addChild = [&](std::size_t parent, std::size_t child) {
        if (height[child] + 1 > height[parent]) height[parent] = height[child] + 1;
        expansion[parent] += expansion[child];
        return height[parent] <= SpriteFile::kMaxNestingDepth &&
               expansion[parent] <= SpriteFile::kMaxFrameExpansion;
    };
    struct Step {
        std::size_t frame;
        unsigned next;  // the frame's next entry to visit
    };
    std::vector<Step> path;
    for (std::size_t root = 0; root < frameCount; ++root) {
        if (state[root] != kNew) continue;
        state[root] = kOpen;
        path.push_back({root, 0});
        while (!path.empty()) {
            Step& step = path.back();
            const SpriteFile::Frame& frame = file.frames[step.frame];
            if (step.next == frame.moduleCount) {
                state[step.frame] = kDone;
                const std::size_t child = step.frame;
                path.pop_back();
                if (!path.empty() && !addChild(path.back().frame, child)) return false;
                continue;
            }
            const SpriteFile::FModule& e = file.frameModules[frame.firstModule + step.next++];
            const int nested = NestedFrame(e, frameCount);
            std::uint64_t& own = expansion[step.frame];
            if (nested < 0) {
                if (++own > SpriteFile::kMaxFrameExpansion) return false;
            } else if (state[nested] == kOpen) {
                return false;
            } else if (state[nested] == kDone) {
                if (!addChild(step.frame, static_cast<std::size_t>(nested))) return false;
            } else {
                state[nested] = kOpen;
                path.push_back({static_cast<std::size_t>(nested), 0});
            }
        }
    }
    return true;
}

}  // namespace

const char* SpriteFile::Check() const {
    if (modules.size() > kMaxTableSize || frameModules.size() > kMaxTableSize ||
        rects.size() > kMaxTableSize || frames.size() > kMaxTableSize || aframes.size() > kMaxTableSize ||
        animations.size() > kMaxTableSize) {
        return "a table holds more than 65535 entries";
    }
    std::size_t rectTotal = 0;
    for (const Frame& frame : frames) {
        if (static_cast<std::size_t>(frame.firstModule) + frame.moduleCount > frameModules.size()) {
            return "a frame's modules run past the frame-module table";
        }
        rectTotal += frame.rectCount;
    }
    if (HasFrameRects()) {
        if (rectTotal > rects.size()) return "the frames' rectangles run past the rectangle table";
    } else if (rectTotal != 0 || !rects.empty()) {
        return "frame rectangles without the rectangle flag (bit 15)";
    }
    for (const Animation& animation : animations) {
        if (static_cast<std::size_t>(animation.firstFrame) + animation.frameCount > aframes.size()) {
            return "an animation's frames run past the animation-frame table";
        }
    }
    if (!CheckNesting(*this)) {
        return "frames place themselves through nested frames, nest too deep or expand past the limit";
    }
    if (!page.empty() && !IsPageName(page)) return "a page name is 1-64 letters, digits, '_' or '-'";
    return nullptr;
}

std::string SpriteFile::TextureNameFor(const std::string& spriteName) {
    std::string name = spriteName;
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    return name + ".tga";
}

std::string SpriteFile::TextureNameFor(const std::string& spriteName, const std::string& page) {
    // One name for every sprite of the page, whatever folder names them, so
    // they share one texture.
    return page.empty() ? TextureNameFor(spriteName) : page + ".tga";
}

bool SpriteFile::Read(stream::IStream& stream) {
    std::vector<std::uint8_t> block;
    {
        if (!ReadBlock(stream, 6, block)) return false;
        stream::ByteReader r(block.data(), block.size());
        header = r.U16();
        flags = r.U32();
    }
    const bool withRects = HasFrameRects();
    std::uint16_t count = 0;

    // Every module takes at least 5 bytes.
    if (!ReadCount(stream, count) || count * 5u > Remaining(stream)) return false;
    modules.assign(count, Module());
    for (Module& m : modules) {
        if (!ReadBlock(stream, 5, block)) return false;
        stream::ByteReader r(block.data(), block.size());
        m.type = r.U8();
        m.x = r.U16();
        m.y = r.U16();
        if (m.type == kMarkerModuleType) continue;
        if (!ReadBlock(stream, 4, block)) return false;
        stream::ByteReader size(block.data(), block.size());
        m.width = size.U16();
        m.height = size.U16();
    }

    if (!ReadCount(stream, count)) return false;
    {
        if (!ReadBlock(stream, count * 7u, block)) return false;
        stream::ByteReader r(block.data(), block.size());
        frameModules.assign(count, FModule());
        for (FModule& e : frameModules) {
            e.module = r.U16();
            e.x = r.I16();
            e.y = r.I16();
            e.flags = r.U8();
        }
    }

    rects.clear();
    if (withRects) {
        if (!ReadCount(stream, count)) return false;
        if (!ReadBlock(stream, count * 8u, block)) return false;
        stream::ByteReader r(block.data(), block.size());
        rects.assign(count, Rect());
        for (Rect& rect : rects) {
            rect.x = r.I16();
            rect.y = r.I16();
            rect.width = r.U16();
            rect.height = r.U16();
        }
    }

    if (!ReadCount(stream, count)) return false;
    {
        const std::uint32_t entrySize = withRects ? 5u : 4u;
        if (!ReadBlock(stream, count * entrySize, block)) return false;
        stream::ByteReader r(block.data(), block.size());
        frames.assign(count, Frame());
        for (Frame& frame : frames) {
            frame.moduleCount = r.U8();
            r.U8();
            frame.firstModule = r.U16();
            if (withRects) frame.rectCount = r.U8();
        }
        if (count != 0) stream.SeekCur(static_cast<std::int32_t>(count) * kPerFrameBlockBytes);
    }

    if (!ReadCount(stream, count)) return false;
    {
        if (!ReadBlock(stream, count * 7u, block)) return false;
        stream::ByteReader r(block.data(), block.size());
        aframes.assign(count, AFrame());
        for (AFrame& a : aframes) {
            a.frame = r.U8();
            a.time = r.U8();
            a.x = r.I16();
            a.y = r.I16();
            a.flags = r.U8();
        }
    }

    if (!ReadCount(stream, count)) return false;
    {
        if (!ReadBlock(stream, count * 4u, block)) return false;
        stream::ByteReader r(block.data(), block.size());
        animations.assign(count, Animation());
        for (Animation& animation : animations) {
            animation.frameCount = r.U8();
            r.U8();
            animation.firstFrame = r.U16();
        }
    }

    // Bytes after the tables that do not begin with the page tag stay unread,
    // as they always were.
    page.clear();
    if (Remaining(stream) >= sizeof(kPageTag) + 1) {
        std::uint8_t tag[sizeof(kPageTag) + 1];
        if (stream.Read(tag, sizeof(tag)) != sizeof(tag)) return false;
        if (std::equal(tag, tag + sizeof(kPageTag), kPageTag)) {
            if (tag[sizeof(kPageTag)] == 0 || !ReadBlock(stream, tag[sizeof(kPageTag)], block)) return false;
            page.assign(block.begin(), block.end());
        }
    }
    return Check() == nullptr;
}

bool SpriteFile::Write(stream::IStream& stream) const {
    if (Check() != nullptr) return false;
    const bool withRects = HasFrameRects();
    std::vector<std::uint8_t> bytes;
    stream::ByteWriter w(bytes);
    w.U16(header);
    w.U32(flags);
    w.U16(static_cast<std::uint16_t>(modules.size()));
    for (const Module& m : modules) {
        w.U8(m.type);
        w.U16(m.x);
        w.U16(m.y);
        if (m.type == kMarkerModuleType) continue;
        w.U16(m.width);
        w.U16(m.height);
    }
    w.U16(static_cast<std::uint16_t>(frameModules.size()));
    for (const FModule& e : frameModules) {
        w.U16(e.module);
        w.I16(e.x);
        w.I16(e.y);
        w.U8(e.flags);
    }
    if (withRects) {
        w.U16(static_cast<std::uint16_t>(rects.size()));
        for (const Rect& rect : rects) {
            w.I16(rect.x);
            w.I16(rect.y);
            w.U16(rect.width);
            w.U16(rect.height);
        }
    }
    w.U16(static_cast<std::uint16_t>(frames.size()));
    for (const Frame& frame : frames) {
        w.U8(frame.moduleCount);
        w.U8(0);
        w.U16(frame.firstModule);
        if (withRects) w.U8(frame.rectCount);
    }
    w.Zeros(frames.size() * kPerFrameBlockBytes);
    w.U16(static_cast<std::uint16_t>(aframes.size()));
    for (const AFrame& a : aframes) {
        w.U8(a.frame);
        w.U8(a.time);
        w.I16(a.x);
        w.I16(a.y);
        w.U8(a.flags);
    }
    w.U16(static_cast<std::uint16_t>(animations.size()));
    for (const Animation& animation : animations) {
        w.U8(animation.frameCount);
        w.U8(0);
        w.U16(animation.firstFrame);
    }
    if (!page.empty()) {
        for (char c : kPageTag) w.U8(static_cast<std::uint8_t>(c));
        w.U8(static_cast<std::uint8_t>(page.size()));
        for (char c : page) w.U8(static_cast<std::uint8_t>(c));
    }
    const auto size = static_cast<std::uint32_t>(bytes.size());
    return stream.Write(bytes.data(), size) == size;
}

}  // namespace Pellis
}  // namespace kesto
