/*
 * Builds a skinned model from a JSON list of nodes and ellipsoid parts. The nodes go through
 * ModelFromJson, then each part adds a grid of vertices and triangles to the one mesh, in the
 * sub-mesh of its texture and material and under the bone of its node. Vertices are stored in the
 * node's space, and ToModel is used just to measure them in the model's space. The finished record
 * passes through Check before it is handed back.
 */
#include "tools/larktool/ModelShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "master_libs/Kesto/scene/ModelFile.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/ModelVerb.h"

namespace larktool {

using namespace kesto::scene::modelfile;

namespace {

// Rings from pole to pole and segments round each ellipsoid: round enough
// at the pet's size on screen, small enough for a mesh of a few thousand
// vertices.
constexpr int kRings = 10;
constexpr int kSegments = 16;

using Vec = std::array<float, 3>;

// `v` turned as the engine turns it by the unit quaternion q (x, y, z, w):
// its matrices are the transposed ones, so by q's conjugate.
Vec Rotate(const float* q, const Vec& v) {
    // A quarter turn about z, q = (0, 0, 0.7071, 0.7071), takes (1, 0, 0) to (0, -1, 0) here,
    // where the unconjugated form would give (0, 1, 0).
    const float x = -q[0], y = -q[1], z = -q[2], w = q[3];
    const Vec t = {2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0])};
    return {v[0] + w * t[0] + (y * t[2] - z * t[1]), v[1] + w * t[1] + (z * t[0] - x * t[2]),
            v[2] + w * t[2] + (x * t[1] - y * t[0])};
}

// A point of node `n`'s space in the model's, at rest (scales left out: the
// shapes' nodes keep 1).
Vec ToModel(const ModelRecord& model, int n, Vec p) {
    // Each step turns the point first and then adds the node's position, which carries it into the
    // parent's space. The walk ends at a negative parent, so the chain of parents must reach one.
    for (; n >= 0; n = model.nodes[static_cast<size_t>(n)].parent) {
        const NodeRecord& node = model.nodes[static_cast<size_t>(n)];
        p = Rotate(node.rotation, p);
        for (int k = 0; k < 3; ++k) p[static_cast<size_t>(k)] += node.position[k];
    }
    return p;
}

// Unlike the optional vectors of a node, this member is required: a missing key reads as null,
// which is not an array, and fails.
bool ReadVec(const Json::Value& part, const char* key, const std::string& path, Vec& out,
             std::string& error) {
    const Json::Value& v = part[key];
    if (!v.isArray() || v.size() != 3) return Fail(error, Member(path, key), "expected 3 numbers");
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        if (!v[i].isNumeric()) return Fail(error, Member(path, key), "expected 3 numbers");
        out[i] = static_cast<float>(v[i].asDouble());
    }
    return true;
}

}  // namespace

bool ModelFromShapes(const Json::Value& spec, ModelRecord& out, std::string& error) {
    if (!CheckMembers(spec, "description", {"nodes", "parts"}, error)) return false;
    Json::Value skeleton(Json::objectValue);
    // Just the nodes are passed on, because ModelFromJson's list of members has no "parts". The
    // record comes back without groups, and the one built below is added to it.
    skeleton["nodes"] = spec["nodes"];
    if (!ModelFromJson(skeleton, out, error)) return false;
    const Json::Value& parts = spec["parts"];
    if (!parts.isArray() || parts.empty()) return Fail(error, "parts", "expected an array of parts");
    std::map<std::string, int> nodeByName;
    // If two nodes share a name, the later one takes the entry and parts are attached to it.
    for (size_t i = 0; i < out.nodes.size(); ++i) nodeByName[out.nodes[i].name] = static_cast<int>(i);

    MeshRecord mesh;
    mesh.skinned = true;
    mesh.format = kPositions | kNormals | kTexCoords0;
    // The box starts inside out, so the first vertex replaces both corners.
    Vec low = {1e9f, 1e9f, 1e9f}, high = {-1e9f, -1e9f, -1e9f};
    std::map<std::pair<std::string, std::string>, size_t> subByLook;
    std::vector<std::pair<Vec, Vec>> subBoxes;
    for (Json::ArrayIndex p = 0; p < parts.size(); ++p) {
        const Json::Value& part = parts[p];
        const std::string path = "parts[" + std::to_string(p) + "]";
        Vec centre{}, radii{};
        if (!CheckMembers(part, path, {"node", "texture", "material", "centre", "radii"}, error) ||
            !ReadVec(part, "centre", path, centre, error) || !ReadVec(part, "radii", path, radii, error)) {
            return false;
        }
        const auto node = nodeByName.find(part["node"].asString());
        if (!part["node"].isString() || node == nodeByName.end())
            return Fail(error, path + ".node", "expected the name of a node");
        if (!part["texture"].isString() || !part["material"].isString())
            return Fail(error, path, "expected a texture and a material name");
        for (const float r : radii) {
            // The normals divide by the radii, so zero must not get through. Written as a negated
            // test, it refuses NaN as well.
            if (!(r > 0)) return Fail(error, Member(path, "radii"), "expected radii above 0");
        }
        const std::pair<std::string, std::string> look = {part["texture"].asString(),
                                                          part["material"].asString()};
        // The engine keeps one texture a material name: a name on two textures would draw one of them.
        for (const auto& [other, index] : subByLook) {
            if (other.second == look.second && other.first != look.first)
                return Fail(error, Member(path, "material"), "already names the texture " + other.first);
        }
        if (subByLook.count(look) == 0) {
            subByLook[look] = mesh.subMeshes.size();
            SubMeshRecord sub;
            sub.material = look.second;
            sub.textures = {look.first};
            mesh.subMeshes.push_back(sub);
            subBoxes.push_back({low, high});
        }
        // Looked up after any push_back above, since growing the vector would leave an earlier
        // reference dangling.
        const size_t s = subByLook[look];
        SubMeshRecord& sub = mesh.subMeshes[s];
        const int first = sub.vertexCount;
        // Indices are 16 bits wide. A part has 11 * 17 = 187 vertices, so 350 parts (65450
        // vertices) fit one sub-mesh and the 351st is refused.
        if (first + (kRings + 1) * (kSegments + 1) > 65535)
            return Fail(error, path, "too many vertices in one texture's sub-mesh");
        BoneRecord* bone = nullptr;
        // Parts on one node share a bone record within the sub-mesh, so a node is listed there
        // once.
        for (BoneRecord& b : sub.bones) {
            if (b.node == node->second) bone = &b;
        }
        if (bone == nullptr) {
            sub.bones.push_back({static_cast<uint16_t>(node->second), {}});
            bone = &sub.bones.back();
        }
        for (int r = 0; r <= kRings; ++r) {
            const double polar = M_PI * r / kRings;
            // The last column repeats the first one's positions but has texture u = 1 instead of
            // 0. Without it the final strip would run the texture backwards across the seam.
            for (int g = 0; g <= kSegments; ++g) {
                const double around = 2 * M_PI * g / kSegments;
                const Vec unit = {static_cast<float>(std::sin(polar) * std::sin(around)),
                                  static_cast<float>(std::cos(polar)),
                                  static_cast<float>(std::sin(polar) * std::cos(around))};
                WeightedVertex v;
                v.index = static_cast<uint16_t>(sub.vertexCount++);
                Vec normal{};
                double length = 0;
                for (size_t k = 0; k < 3; ++k) {
                    v.position[k] = centre[k] + radii[k] * unit[k];
                    // The normal of an ellipsoid is the unit point divided by the radii, not the
                    // direction from the centre. With radii (2, 1, 1) and unit (0.707, 0.707, 0)
                    // it comes to (0.447, 0.894, 0). `length` holds the squared length until the
                    // root is taken.
                    normal[k] = unit[k] / radii[k];
                    length += double{normal[k]} * normal[k];
                }
                for (size_t k = 0; k < 3; ++k)
                    v.normal[k] = static_cast<float>(normal[k] / std::sqrt(length));
                // Any direction across the normal serves as the stored tangent.
                v.tangent[0] = static_cast<float>(std::cos(around));
                v.tangent[2] = static_cast<float>(-std::sin(around));
                bone->vertices.push_back(v);
                sub.texCoords0.push_back(static_cast<float>(g) / kSegments);
                sub.texCoords0.push_back(static_cast<float>(r) / kRings);
                const Vec at = ToModel(out, node->second, {v.position[0], v.position[1], v.position[2]});
                for (size_t k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], at[k]);
                    high[k] = std::max(high[k], at[k]);
                    subBoxes[s].first[k] = std::min(subBoxes[s].first[k], at[k]);
                    subBoxes[s].second[k] = std::max(subBoxes[s].second[k], at[k]);
                }
            }
        }
        for (int r = 0; r < kRings; ++r) {
            for (int g = 0; g < kSegments; ++g) {
                // `a` is a grid corner and `b` the one below it on the next ring. The first cell
                // of the first part has a = 0 and b = 17, giving triangles 0, 17, 1 and 1, 17, 18.
                // In rings touching a pole one of the two triangles has no area, as the pole's
                // vertices coincide.
                const int a = first + r * (kSegments + 1) + g, b = a + kSegments + 1;
                for (const int i : {a, b, a + 1, a + 1, b, b + 1})
                    sub.indices.push_back(static_cast<uint16_t>(i));
            }
        }
    }
    for (size_t s = 0; s < mesh.subMeshes.size(); ++s) {
        for (size_t k = 0; k < 3; ++k)
            mesh.subMeshes[s].centre[k] = (subBoxes[s].first[k] + subBoxes[s].second[k]) / 2;
    }
    for (size_t k = 0; k < 3; ++k) {
        mesh.boxMin[k] = low[k];
        mesh.boxMax[k] = high[k];
    }
    MeshGroupRecord group;
    // The mesh is moved away here, so its boxes and centres have to be filled in before this line.
    group.entries.push_back({0, std::move(mesh)});
    out.groups.push_back(std::move(group));
    return Check(out, &error);
}

}  // namespace larktool
