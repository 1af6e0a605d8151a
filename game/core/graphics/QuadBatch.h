#pragma once
// QuadBatch: the one process-wide batch of textured, coloured quads (the
// town's terrain, the map's overlay shading). Quads of one texture collect
// here and are drawn with a single draw call when the texture changes, when
// the user flushes, or before the 16-bit indices would repeat; nothing is
// dropped. Set up once by Init and kept; collected quads stay until the next
// flush, across frames. Main thread only.

#include <cstdint>
#include <vector>

#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace video {
class Texture;
}
}  // namespace kesto

namespace game {

class BatchQuad;

class QuadBatch {
public:
    // Indices filled once: 21,845 quads of 6. Quad k uses 4k, 4k + 3, 4k + 1,
    // 4k + 1, 4k + 3, 4k + 2, each modulo 65,536.
    static constexpr int kIndexCount = 131070;
    // Vertices one draw holds before its indices would repeat.
    static constexpr int kMaxVertices = 65536;

    // Makes the arrays, geometry, render job and material (with the driver's
    // current technique). False while there is no driver; a second call does
    // nothing and returns true.
    static bool Init();
    // Appends the quad at (x, y) scaled by `scale`, with `texCoords` (four
    // pairs) or, when null, the quad's own. Flag 2 exchanges the pairs of
    // corners 0 and 2, flag 1 those of corners 1 and 3. Draws first when the
    // texture differs from the batch's or the batch is full. Nothing before
    // Init or for a quad without a texture.
    static void AddQuad(const BatchQuad& quad, float x, float y, float scale,
                        const kesto::core::Vector2f* texCoords, int flags);
    // Draws what was collected and empties the batch; nothing when empty.
    static void Flush();

    static bool IsInitialised();
    static int GetVertexCount();
    // The collected vertices; the arrays keep their storage between draws.
    static const std::vector<kesto::core::Vector4f>& GetPositions();
    static const std::vector<kesto::core::Vector2f>& GetTexCoords();
    // ABGR, the byte order of vertex colours.
    static const std::vector<std::uint32_t>& GetColors();
    static const std::vector<std::uint16_t>& GetIndices();
    static kesto::video::Texture* GetTexture();

    // Frees everything, so each test starts clean (a GL context must be current).
    static void ResetForTests();
};

}  // namespace game
