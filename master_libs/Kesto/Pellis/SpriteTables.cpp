/*
 * Copies a parsed sprite file into flat arrays and answers index-checked lookups on them. Load
 * reads the stream into a temporary SpriteFile and passes it to SetTables, which refuses a bad
 * file before it writes anything. Frames and animations are a first index and a count into shared
 * entry arrays, so a lookup tests n against the count and then adds the first index. The count
 * getters give 0 for a bad frame or animation, and the entry lookups lean on that for their own
 * range check.
 */
#include "master_libs/Kesto/Pellis/SpriteTables.h"

#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/core/Memory.h"

namespace kesto {
namespace Pellis {

namespace {

// What an out-of-range query gets.
const ModuleInfo kNoModule;
// The getters return references, so these empty records need static storage.
const FModuleData kNoFModule;
const AFrameData kNoAFrame;

}  // namespace

bool SpriteTables::Load(stream::IStream* stream) {
    core::MemTagScope tag("Sprite Data");
    if (stream == nullptr) return false;
    SpriteFile file;
    return file.Read(*stream) && SetTables(file);
}

bool SpriteTables::SetTables(const SpriteFile& file) {
    if (file.Check() != nullptr) return false;

    m_page = file.page;

    m_modules.assign(file.modules.size(), ModuleInfo());
    for (std::size_t i = 0; i < file.modules.size(); ++i) {
        const SpriteFile::Module& in = file.modules[i];
        ModuleInfo& out = m_modules[i];
        out.type = in.type;
        out.x = in.x;
        out.y = in.y;
        // A marker is a point: its size stays 0 whatever the table says.
        out.width = in.type == kMarkerModuleType ? 0.0f : in.width;
        out.height = in.type == kMarkerModuleType ? 0.0f : in.height;
    }

    m_fmodules.assign(file.frameModules.size(), FModuleData());
    for (std::size_t i = 0; i < file.frameModules.size(); ++i) {
        const SpriteFile::FModule& in = file.frameModules[i];
        FModuleData& out = m_fmodules[i];
        out.module = static_cast<std::int16_t>(in.module);
        out.x = in.x;
        out.y = in.y;
        out.flags = in.flags;
    }

    m_frameModuleCount.assign(file.frames.size(), 0);
    m_frameFirstModule.assign(file.frames.size(), 0);
    // Cleared even when the new file has no rectangles; otherwise those of a previously loaded
    // file would still be found through the old counts.
    m_frameRects.clear();
    m_frameFirstRect.clear();
    m_frameRectCount.clear();
    if (file.HasFrameRects()) {
        m_frameRects.assign(file.rects.size(), FrameRectData());
        for (std::size_t i = 0; i < file.rects.size(); ++i) {
            const SpriteFile::Rect& in = file.rects[i];
            m_frameRects[i] = FrameRectData{static_cast<float>(in.x), static_cast<float>(in.y),
                                            static_cast<float>(in.width), static_cast<float>(in.height)};
        }
        m_frameFirstRect.assign(file.frames.size(), 0);
        m_frameRectCount.assign(file.frames.size(), 0);
    }
    // A frame's first rectangle is the running sum of the counts before it. Counts of 2, 0 and 3
    // give starts 0, 2 and 2, so rectangle 1 of the third frame is m_frameRects[3].
    std::uint16_t firstRect = 0;
    for (std::size_t f = 0; f < file.frames.size(); ++f) {
        m_frameModuleCount[f] = file.frames[f].moduleCount;
        m_frameFirstModule[f] = file.frames[f].firstModule;
        if (!file.HasFrameRects()) continue;
        m_frameFirstRect[f] = firstRect;
        m_frameRectCount[f] = file.frames[f].rectCount;
        // Check bounds the sum by the rectangle count, itself at most 65535.
        firstRect = static_cast<std::uint16_t>(firstRect + file.frames[f].rectCount);
    }

    m_aframes.assign(file.aframes.size(), AFrameData());
    for (std::size_t i = 0; i < file.aframes.size(); ++i) {
        const SpriteFile::AFrame& in = file.aframes[i];
        m_aframes[i] =
            AFrameData{in.frame, in.time, static_cast<float>(in.x), static_cast<float>(in.y), in.flags};
    }

    m_animFrameCount.assign(file.animations.size(), 0);
    m_animFirstFrame.assign(file.animations.size(), 0);
    for (std::size_t a = 0; a < file.animations.size(); ++a) {
        m_animFrameCount[a] = file.animations[a].frameCount;
        m_animFirstFrame[a] = file.animations[a].firstFrame;
    }
    return true;
}

int SpriteTables::GetFModuleCount(int frame) const {
    return IsFrame(frame) ? m_frameModuleCount[frame] : 0;
}

int SpriteTables::GetAFrameCount(int animation) const {
    return animation >= 0 && animation < GetAnimCount() ? m_animFrameCount[animation] : 0;
}

// The reference points into m_modules and holds only until SetTables assigns the tables again.
const ModuleInfo& SpriteTables::GetModule(int module) const {
    return IsModule(module) ? m_modules[module] : kNoModule;
}

const FModuleData& SpriteTables::GetFModule(int frame, int n) const {
    if (n < 0 || n >= GetFModuleCount(frame)) return kNoFModule;
    // With first index 12 and count 3, the frame owns entries 12 to 14, and n = 2 reads
    // m_fmodules[14].
    return m_fmodules[m_frameFirstModule[frame] + n];
}

const AFrameData& SpriteTables::GetAFrame(int animation, int n) const {
    if (n < 0 || n >= GetAFrameCount(animation)) return kNoAFrame;
    return m_aframes[m_animFirstFrame[animation] + n];
}

int SpriteTables::GetFrameRectCount(int frame) const {
    // Tested against the size of the rectangle table, not with IsFrame: without file rectangles
    // that table is empty although the frames exist.
    if (frame < 0 || static_cast<std::size_t>(frame) >= m_frameRectCount.size()) return 0;
    return m_frameRectCount[frame];
}

bool SpriteTables::GetFrameRectData(int frame, int n, float& x, float& y, float& width, float& height) const {
    if (n < 0 || n >= GetFrameRectCount(frame)) return false;
    const FrameRectData& r = m_frameRects[m_frameFirstRect[frame] + n];
    x = r.x;
    y = r.y;
    width = r.width;
    height = r.height;
    return true;
}

const ModuleInfo* SpriteTables::EntryModule(const FModuleData& e) const {
    // FRAME_REF decides how e.module is read, so an entry resolves through EntryModule or
    // EntryFrame but not both. With the flag set and module 5, this gives null, while EntryFrame
    // gives 5 if the sprite has at least six frames.
    if ((e.flags & FRAME_REF) != 0 || !IsModule(e.module)) return nullptr;
    return &m_modules[e.module];
}

int SpriteTables::EntryFrame(const FModuleData& e) const {
    return (e.flags & FRAME_REF) != 0 && IsFrame(e.module) ? e.module : -1;
}

}  // namespace Pellis
}  // namespace kesto
