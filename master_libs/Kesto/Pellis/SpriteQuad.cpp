#include "master_libs/Kesto/Pellis/SpriteQuad.h"

#include <cstdint>

#include "master_libs/Kesto/Pellis/SpriteTypes.h"
#include "master_libs/Kesto/core/Matrix4.h"

namespace kesto {
namespace Pellis {

namespace {

// The screen corner of each vertex (bit 0: right, bit 1: bottom), for each
// case of FLIP_X (1), FLIP_Y (2) and ROT_90 (4).
constexpr std::uint8_t kCorners[8][4] = {
    {0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0},
    {1, 3, 0, 2}, {3, 1, 2, 0}, {0, 2, 1, 3}, {2, 0, 3, 1},
};

constexpr int kTopLeft = 0;
constexpr int kBottomRight = 3;

// The texel edge that lies along each screen edge (left, top, right, bottom)
// for each case: an index into (uL, vT, uR, vB), negated where the texel
// edge decreases toward the right or the bottom.
enum TexelEdge : std::uint8_t { kUL, kVT, kUR, kVB };
struct EdgeMap {
    std::uint8_t edge[4];
    bool negated[4];
};
constexpr EdgeMap kEdges[8] = {
    {{kUL, kVT, kUR, kVB}, {false, false, false, false}}, {{kUR, kVT, kUL, kVB}, {true, false, true, false}},
    {{kUL, kVB, kUR, kVT}, {false, true, false, true}},   {{kUR, kVB, kUL, kVT}, {true, true, true, true}},
    {{kVB, kUL, kVT, kUR}, {true, false, true, false}},   {{kVB, kUR, kVT, kUL}, {true, true, true, true}},
    {{kVT, kUL, kVB, kUR}, {false, false, false, false}}, {{kVT, kUR, kVB, kUL}, {false, true, false, true}},
};

void Place(SpriteQuad& quad, int placement, float left, float top, float right, float bottom) {
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t corner = kCorners[placement][i];
        quad.positions[i] =
            core::Vector4f((corner & 1) != 0 ? right : left, (corner & 2) != 0 ? bottom : top, 0, 0);
    }
}

int VertexAt(int placement, int corner) {
    for (int i = 0; i < 4; ++i) {
        if (kCorners[placement][i] == corner) return i;
    }
    return 0;
}

// Clips the placed quad as an axis-aligned rectangle between the vertices at
// its top-left and bottom-right corners, cutting the texel edges to match.
bool ClipQuad(SpriteQuad& quad, int placement, const SpriteQuadParams& p, float texel[4]) {
    const core::Vector4f& topLeft = quad.positions[VertexAt(placement, kTopLeft)];
    const core::Vector4f& bottomRight = quad.positions[VertexAt(placement, kBottomRight)];
    const float left = topLeft.x;
    const float top = topLeft.y;
    const float width = bottomRight.x - left;
    const float height = bottomRight.y - top;

    const EdgeMap& map = kEdges[placement];
    float edge[4];
    for (int s = 0; s < 4; ++s) edge[s] = map.negated[s] ? -texel[map.edge[s]] : texel[map.edge[s]];

    core::Rectf r(left, top, left + width, top + height);
    r.ClipAgainst(*p.clip);
    const float perTexelX = p.positionScaleX * p.scale.x;
    const float perTexelY = p.positionScaleY * p.scale.y;
    edge[0] += (r.min.x - left) / perTexelX;
    edge[1] += (r.min.y - top) / perTexelY;
    edge[2] += (r.max.x - (left + width)) / perTexelX;
    edge[3] += (r.max.y - (top + height)) / perTexelY;
    if (r.GetWidth() <= 0.0f || r.GetHeight() <= 0.0f) return false;

    for (int s = 0; s < 4; ++s) texel[map.edge[s]] = map.negated[s] ? -edge[s] : edge[s];
    Place(quad, placement, r.min.x, r.min.y, r.max.x, r.max.y);
    return true;
}

}  // namespace

bool BuildSpriteQuad(const ModuleInfo& m, float x, float y, int flags, const SpriteQuadParams& p,
                     SpriteQuad& out) {
    float left = x * p.positionScaleX;
    float top = y * p.positionScaleY;
    float right = (x + m.width) * p.positionScaleX;
    float bottom = (y + m.height) * p.positionScaleY;
    float texel[4] = {m.x, m.y, m.x + m.width, m.y + m.height};

    const bool transformed = p.hasRotation || p.hasScale;
    core::Matrix4 transform;
    if (transformed) {
        core::Vector3f pivot;
        if ((flags & PIVOT_CENTER) != 0) {
            pivot.Set((left + right) / 2, (top + bottom) / 2, 0);
            const float a = (right - left) / 2;
            const float b = (bottom - top) / 2;
            left = -a;
            right = a;
            top = -b;
            bottom = b;
        } else {
            pivot.Set(left, top, 0);
            right -= left;
            bottom -= top;
            left = top = 0;
        }
        transform.SetTranslation(pivot);
        if (p.hasRotation) transform.SetRotationRadians(p.rotation);
        if (p.hasScale) {
            left *= p.scale.x;
            right *= p.scale.x;
            top *= p.scale.y;
            bottom *= p.scale.y;
        }
    }

    const int placement = flags & (FLIP_X | FLIP_Y | ROT_90);
    const float w = right - left;
    const float h = bottom - top;
    const bool turned = (flags & ROT_90) != 0;
    Place(out, placement, left, top, left + (turned ? h : w), top + (turned ? w : h));

    if (transformed) {
        for (core::Vector4f& v : out.positions) {
            core::Vector3f point(v.x, v.y, v.z);
            transform.TransformVect(point);
            v = core::Vector4f(point, 0);
        }
    }
    if (p.clip != nullptr && !ClipQuad(out, placement, p, texel)) return false;

    out.texCoords[0] = core::Vector2f(texel[kUL] * p.texelScaleU, texel[kVT] * p.texelScaleV);
    out.texCoords[1] = core::Vector2f(texel[kUR] * p.texelScaleU, texel[kVT] * p.texelScaleV);
    out.texCoords[2] = core::Vector2f(texel[kUL] * p.texelScaleU, texel[kVB] * p.texelScaleV);
    out.texCoords[3] = core::Vector2f(texel[kUR] * p.texelScaleU, texel[kVB] * p.texelScaleV);
    return true;
}

}  // namespace Pellis
}  // namespace kesto
