#pragma once
// larktool model: model files from and to JSON.
//
//   larktool model build SPEC.json OUT
//   larktool model shapes SPEC.json OUT      (ModelShapes.h)
//   larktool model dump FILE
//
// {
//   "lodCount": 1,                              levels of detail, 1 to 5 (optional)
//   "nodes": [{"name": "Bip01", "dummy": false, "parent": -1,
//              "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1],
//              "properties": [["key", "value"]]}],
//   "groups": [{"anchor": 0, "entries": [{"slot": 0, "mesh": MESH}]}]
// }
// MESH: {"skinned": false,
//        "format": ["positions", "normals", "tangents", "colours", "texCoords0", "texCoords1"],
//        "boxMin": [-1, -1, -1], "boxMax": [1, 1, 1], "subMeshes": [SUBMESH]}
// SUBMESH: {"vertexCount": 3,
//           "positions": [[x, y, z]], "normals": [[x, y, z]], "tangents": [[x, y, z]],
//           "colours": [4294967295], "texCoords0": [[u, v]], "texCoords1": [[u, v]],
//           "centre": [0, 0, 0], "indices": [0, 1, 2], "material": "Wood", "textures": ["wood.tga"],
//   skinned meshes only:
//           "rootNode": 0, "rigidIndices": [0], "rigidPositions": [[x, y, z]],
//           "rigidNormals": [[x, y, z]], "rigidTangents": [[x, y, z]],
//           "bones": [{"node": 1, "vertices": [{"index": 1, "position": [x, y, z],
//                      "normal": [x, y, z], "tangent": [x, y, z], "weight": 0.5}]}]}
// Nodes, groups and bones are numbered by their place in their arrays. "format"
// lists the vertex arrays the mesh has; each listed array holds one entry per
// vertex ("vertexCount"), except that a skinned mesh keeps no positions,
// normals or tangents per vertex: its vertices come from the rigid arrays
// (one entry per rigid index) and the bones' weighted vertices, stored
// unweighted with their weight. A weighted vertex has a normal and a tangent
// only in a mesh with normals. "slot" 1 to 5 is that level's mesh; anything
// else is the default for every level. Every member but "vertexCount" and
// "format" may be left out (the defaults above, empty names and arrays). Colours are the stored 32-bit words.
// Dump prints every member the file has, with numbers that read back to the same floats, so a dumped file
// builds back byte for byte.

#include <json/value.h>

#include <string>
#include <vector>

namespace kesto::scene::modelfile {
struct ModelRecord;
}

namespace larktool {

// False with a message naming the offending entry, for a description that
// does not parse or that the writer refuses.
bool ModelFromJson(const Json::Value& spec, kesto::scene::modelfile::ModelRecord& out, std::string& error);
Json::Value ModelToJson(const kesto::scene::modelfile::ModelRecord& model);
// The JSON text of a dump (floats printed as the shortest decimals that read back exactly).
std::string ModelJsonText(const Json::Value& value);

int RunModel(const std::vector<std::string>& args);
extern const char* const kModelUsage;

}  // namespace larktool
