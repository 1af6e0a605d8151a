#pragma once
// The technique documents the GLES 2.0 driver builds its own techniques
// from: textured and solid 2D drawing, and a plain 3D technique.

namespace kesto {
namespace video {

// Vertex colour times the texture, positions in pixels through the 2D
// projection; no culling, no depth test or write. The default technique.
extern const char* const kTechnique2dTexture;
// Vertex colour times the material colour; otherwise as the textured one.
extern const char* const kTechnique2dSolid;
// World-view-projection transform; the texture when the pass has a texture
// layer, else the material colour. Registered as "default3d".
extern const char* const kTechniqueDefault3d;

}  // namespace video
}  // namespace kesto
