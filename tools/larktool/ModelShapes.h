#pragma once
// larktool model shapes: a skinned model made of ellipsoids, each carried
// rigidly by one node of a skeleton, for a creature no package supplies.
//
//   larktool model shapes SPEC.json OUT
//
// {
//   "nodes": [NODE, ...],                  as in larktool model build
//   "parts": [{"node": "Head", "texture": "dog_fur.tga", "material": "PetFur",
//              "centre": [x, y, z], "radii": [rx, ry, rz]}]
// }
// A part's centre and radii are in its node's space at rest. Parts of one
// texture and material share a sub-mesh; a material names one texture only
// (the engine keeps one texture a material name); every vertex weighs fully on its
// part's node. The mesh's box and each sub-mesh's centre are those of the
// parts at rest.

#include <json/value.h>

#include <string>

namespace kesto::scene::modelfile {
struct ModelRecord;
}

namespace larktool {

// False with a message naming the offending entry.
bool ModelFromShapes(const Json::Value& spec, kesto::scene::modelfile::ModelRecord& out, std::string& error);

}  // namespace larktool
