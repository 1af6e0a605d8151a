// Where the parts of a sprite lie, without drawing: frame and animation-frame
// rectangles, module bounds and marker points.

#include <cfloat>

#include "master_libs/Kesto/Pellis/SpriteTables.h"

namespace kesto {
namespace Pellis {

int SpriteTables::GetFModuleRect(core::Rectf& out, int frame, int n, float x, float y, int flags, float,
                                 float) const {
    if (n < 0 || n >= GetFModuleCount(frame)) return 0;
    const FModuleData& e = GetFModule(frame, n);
    const float left = x + e.x;
    const float top = y + e.y;
    if ((e.flags & FRAME_REF) != 0) {
        const int nested = EntryFrame(e);
        if (nested < 0) {
            out.Set(left, top, left, top);
            return 0;
        }
        core::Rectf r;
        const int turned =
            GetFrameRect(r, nested, 0.0f, 0.0f, flags ^ (e.flags & kCombinedFlagMask), 0.0f, 0.0f);
        out.Set(r.min.x + left, r.min.y + top, r.max.x + left, r.max.y + top);
        return turned;
    }
    const ModuleInfo* m = EntryModule(e);
    if (m == nullptr) {
        out.Set(left, top, left, top);
        return 0;
    }
    const bool turned = (e.flags & ROT_90) != 0;
    const float w = turned ? m->height : m->width;
    const float h = turned ? m->width : m->height;
    out.Set(left, top, left + w, top + h);
    return turned ? 1 : 0;
}

int SpriteTables::GetFrameRect(core::Rectf& out, int frame, float x, float y, int flags, float anchorX,
                               float anchorY) const {
    if (!IsFrame(frame)) return 0;
    float minX = FLT_MAX, minY = FLT_MAX;
    float maxX = -FLT_MAX, maxY = -FLT_MAX;
    const int count = GetFModuleCount(frame);
    for (int i = 0; i < count; ++i) {
        const FModuleData& e = GetFModule(frame, i);
        // An entry that names nothing has no extent.
        if (EntryModule(e) == nullptr && EntryFrame(e) < 0) continue;
        core::Rectf r;
        GetFModuleRect(r, frame, i, 0.0f, 0.0f, flags, 0.0f, 0.0f);
        if (r.min.x < minX) minX = r.min.x;
        if (r.min.y < minY) minY = r.min.y;
        if (r.max.x > maxX) maxX = r.max.x;
        if (r.max.y > maxY) maxY = r.max.y;
    }
    const float x0 = (flags & FLIP_X) != 0 ? x - anchorX - maxX : x - anchorX + minX;
    const float y0 = (flags & FLIP_Y) != 0 ? y - anchorY - maxY : y - anchorY + minY;
    out.Set(x0, y0, x0 + (maxX - minX), y0 + (maxY - minY));
    return (flags & ROT_90) != 0 ? 1 : 0;
}

int SpriteTables::GetAFrameRect(core::Rectf& out, int animation, int n, float x, float y, int flags,
                                float anchorX, float anchorY) const {
    if (n < 0 || n >= GetAFrameCount(animation)) return 0;
    const AFrameData& a = GetAFrame(animation, n);
    const int frame = a.frame + 256 * ((a.flags >> 6) & 3);
    const float ax = (flags & FLIP_X) != 0 ? anchorX + a.x : anchorX - a.x;
    const float ay = (flags & FLIP_Y) != 0 ? anchorY + a.y : anchorY - a.y;
    return GetFrameRect(out, frame, x, y, flags ^ (a.flags & kCombinedFlagMask), ax, ay);
}

core::Rectf SpriteTables::GetFrameModuleBounds(int frame) const {
    core::Rectf bounds(0.0f, 0.0f, 0.0f, 0.0f);
    bool first = true;
    const int count = GetFModuleCount(frame);
    for (int i = 0; i < count; ++i) {
        const FModuleData& e = GetFModule(frame, i);
        const ModuleInfo* m = EntryModule(e);
        if (m == nullptr) continue;
        const float x1 = e.x + m->width;
        const float y1 = e.y + m->height;
        if (first) {
            bounds.Set(e.x, e.y, x1, y1);
            first = false;
        } else {
            bounds.AddInternalPoint(e.x, e.y);
            bounds.AddInternalPoint(x1, y1);
        }
    }
    return bounds;
}

int SpriteTables::GetFrameMarkerCount(int frame) const {
    int markers = 0;
    const int count = GetFModuleCount(frame);
    for (int i = 0; i < count; ++i) {
        const ModuleInfo* m = EntryModule(GetFModule(frame, i));
        if (m != nullptr && m->IsMarker()) ++markers;
    }
    return markers;
}

bool SpriteTables::GetFrameMarkerPos(int frame, int n, float& x, float& y) const {
    if (n < 0) return false;
    const int count = GetFModuleCount(frame);
    for (int i = 0; i < count; ++i) {
        const FModuleData& e = GetFModule(frame, i);
        const ModuleInfo* m = EntryModule(e);
        if (m == nullptr || !m->IsMarker()) continue;
        if (n-- == 0) {
            x = e.x;
            y = e.y;
            return true;
        }
    }
    return false;
}

void SpriteTables::ApplyAFrameFlip(core::Rectf& rect, int animation, int n) const {
    if (n < 0 || n >= GetAFrameCount(animation)) return;
    const AFrameData& a = GetAFrame(animation, n);
    if ((a.flags & FLIP_X) != 0) rect.Set(-rect.max.x, rect.min.y, -rect.min.x, rect.max.y);
    if ((a.flags & FLIP_Y) != 0) rect.Set(rect.min.x, -rect.max.y, rect.max.x, -rect.min.y);
    rect.Set(rect.min.x + a.x, rect.min.y + a.y, rect.max.x + a.x, rect.max.y + a.y);
}

void SpriteTables::SetFrameModulesRect(const core::Rectf& rect, int frame) {
    const int count = GetFModuleCount(frame);
    for (int i = 0; i < count; ++i) {
        const FModuleData& e = GetFModule(frame, i);
        if (EntryModule(e) == nullptr) continue;
        ModuleInfo& m = m_modules[e.module];
        m.x = rect.min.x;
        m.y = rect.min.y;
        m.width = rect.GetWidth();
        m.height = rect.GetHeight();
    }
}

}  // namespace Pellis
}  // namespace kesto
