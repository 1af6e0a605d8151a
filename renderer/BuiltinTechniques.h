#pragma once
// The technique documents the driver builds from text it keeps in the
// program, made at build time from their readable sources under
// data/techniques: "2dTexture", "2dSolid" and "default3d".

namespace kesto {
namespace video {

// The document of that built-in technique (letter case ignored), or null.
const char* GetBuiltinTechniqueDocument(const char* name);

}  // namespace video
}  // namespace kesto
