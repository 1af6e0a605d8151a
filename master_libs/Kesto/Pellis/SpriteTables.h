#pragma once
// The tables of a sprite, as painting and the geometric queries read them:
// modules cut from the texture, frames assembled from frame modules,
// animations run over animation frames, and optional per-frame rectangles
// (hit and collision areas). All coordinates are floats once loaded.
//
// The tables come only from a file that SpriteFile::Check accepted, so a
// frame's or animation's entries always lie inside their tables. A single
// entry may still name a module or frame that does not exist; such entries
// are passed over. Every query checks the indices it is given and answers
// with a neutral value (an empty record, 0, false, or an untouched output)
// when they are out of range.
//
// The renderer's part of a sprite (textures, painting) is the class ASprite,
// built on this one above the renderer.

#include <cstdint>
#include <string>
#include <vector>

#include "master_libs/Kesto/Pellis/SpriteTypes.h"
#include "master_libs/Kesto/core/Rect.h"

namespace kesto {
namespace stream {
class IStream;
}

namespace Pellis {

struct SpriteFile;

class SpriteTables {
public:
    SpriteTables() = default;
    virtual ~SpriteTables() = default;
    SpriteTables(const SpriteTables&) = delete;
    SpriteTables& operator=(const SpriteTables&) = delete;

    // Reads one sprite file from the stream's position into the tables. False,
    // with the tables as they were, when the stream ends early or the file's
    // counts and indices do not fit its tables.
    virtual bool Load(stream::IStream* stream);
    // Replaces the tables with the file's; false (and no change) when
    // SpriteFile::Check refuses it.
    bool SetTables(const SpriteFile& file);

    // The shared texture page the modules point into; empty for a sprite
    // with a texture of its own.
    const std::string& GetPage() const { return m_page; }
    int GetModuleCount() const { return static_cast<int>(m_modules.size()); }
    int GetFrameCount() const { return static_cast<int>(m_frameModuleCount.size()); }
    int GetAnimCount() const { return static_cast<int>(m_animFrameCount.size()); }
    // The frame's frame-module count, the animation's animation-frame count.
    int GetFModuleCount(int frame) const;
    int GetAFrameCount(int animation) const;

    const ModuleInfo& GetModule(int module) const;
    const FModuleData& GetFModule(int frame, int n) const;
    const AFrameData& GetAFrame(int animation, int n) const;
    std::uint8_t GetAFrameTime(int animation, int n) const { return GetAFrame(animation, n).time; }
    std::uint8_t GetAFrameFrame(int animation, int n) const { return GetAFrame(animation, n).frame; }

    // 0 when the frame has no rectangle table entry (every frame of a file
    // without rectangles).
    int GetFrameRectCount(int frame) const;
    // False when the frame or n is out of range; else the frame's n-th rectangle.
    bool GetFrameRectData(int frame, int n, float& x, float& y, float& width, float& height) const;

    // Frame geometry. Rectangles are corners (x0, y0, x1, y1).
    //
    // The rectangle of the frame's n-th entry placed at (x, y): a module's
    // rectangle (width and height swapped by the entry's own ROT_90; the
    // caller's flips do not mirror it), or a nested frame's rectangle with the
    // combined flags. Nonzero when the entry's flags (a nested frame's: the
    // combined flags) have ROT_90. The anchor does not enter.
    int GetFModuleRect(core::Rectf& out, int frame, int n, float x, float y, int flags, float anchorX,
                       float anchorY) const;
    // The bounds of the frame's entries, mirrored by the flips, at (x, y) less
    // the anchor. Nonzero when the flags have ROT_90; the rectangle is then
    // built the same way and the caller swaps width and height. A frame
    // without entries gives an inverted rectangle.
    int GetFrameRect(core::Rectf& out, int frame, float x, float y, int flags, float anchorX,
                     float anchorY) const;
    // GetFrameRect of the animation's n-th animation frame, whose flags'
    // bits 6 and 7 are bits 8 and 9 of the frame index. The sprite scale does
    // not enter.
    int GetAFrameRect(core::Rectf& out, int animation, int n, float x, float y, int flags, float anchorX,
                      float anchorY) const;
    // The union of the frame's module rectangles at their offsets, flags
    // ignored; (0, 0, 0, 0) for a frame without modules. Nested frames add nothing.
    core::Rectf GetFrameModuleBounds(int frame) const;
    int GetFrameMarkerCount(int frame) const;
    // The unscaled offset of the frame's n-th marker entry; false (outputs
    // untouched) when the frame has n markers or fewer.
    bool GetFrameMarkerPos(int frame, int n, float& x, float& y) const;
    // Mirrors the rectangle by the animation frame's flips, then moves it by
    // its offset. A negative animation does nothing.
    void ApplyAFrameFlip(core::Rectf& rect, int animation, int n) const;
    // Makes every module the frame places cover the rectangle (a sprite built
    // around a downloaded picture shows the whole picture).
    void SetFrameModulesRect(const core::Rectf& rect, int frame);

protected:
    bool IsFrame(int frame) const { return frame >= 0 && frame < GetFrameCount(); }
    bool IsModule(int module) const { return module >= 0 && module < GetModuleCount(); }
    // The entry's module, or null when it places a frame or names no module.
    const ModuleInfo* EntryModule(const FModuleData& e) const;
    // The frame the entry places, or -1 when it places a module or names no frame.
    int EntryFrame(const FModuleData& e) const;

    std::string m_page;
    std::vector<ModuleInfo> m_modules;
    std::vector<std::uint8_t> m_frameModuleCount;
    std::vector<std::uint16_t> m_frameFirstModule;
    std::vector<FModuleData> m_fmodules;
    std::vector<std::uint8_t> m_animFrameCount;
    std::vector<std::uint16_t> m_animFirstFrame;
    std::vector<AFrameData> m_aframes;
    // Empty when the file has no rectangles.
    std::vector<FrameRectData> m_frameRects;
    std::vector<std::uint16_t> m_frameFirstRect;
    std::vector<std::uint8_t> m_frameRectCount;
};

}  // namespace Pellis
}  // namespace kesto
