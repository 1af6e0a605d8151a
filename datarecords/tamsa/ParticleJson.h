#pragma once
// Particle template records of scene data files from and to JSON, for the
// scene description (a folder child {"particles": {...}} is written after its
// 's' tag).
//
// {"id", "name", "emitters": [{
//    "angle": [a, b], "random_spin": bool, "orientation": 0|1|2, "factor",
//    "keyframes": [{"color": "0xAARRGGBB", "velocity", "size": [w, h],
//                   "pivot": [x, y], "spin", "uv": [u0, v0, u1, v1]}],
//    "technique": "file.xml",
//    "passes": [{"uniforms": [{"name", "value"}], "textures": ["name" | "- None -"],
//                "blend": "Additive", "double_face": n}],
//    "shape": {"kind": "sphere"|"disk", "duration", "window": [a, b], "loop": bool,
//              "position": [x, y, z], "count", "speed", "fill", "radius", "angle",
//              "rotation": [x, y, z, w]},
//    "influences": [{"kind": "brownian", "magnitude": [a, b], "period": [c, d]} |
//                   {"kind": "force" | "wind", "rotation": [x, y, z, w], "strength"} |
//                   {"kind": "gravity", "strength"} |
//                   {"kind": "magnet", "position": [x, y, z], "strength", "max_acceleration"} |
//                   {"tag": "x"}]}]}
// Uniform values are doubles, texture, technique and blend values name texts,
// the double-face value is an integer.

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>

#include "datarecords/tamsa/PSTemplate.h"
#include "datarecords/tamsa/PSTemplateRecord.h"

namespace tamsa {

// Appends the record's bytes to `out`; `name` gives a text's index in the
// file's name table. False with the reason in `error`.
bool WriteParticleRecord(const Json::Value& spec,
                         const std::function<std::uint32_t(const std::string&)>& name, std::string& out,
                         std::string& error);
Json::Value ParticleRecordJson(const PSTemplateRecord& record);

// A template that keeps the record it read, for dumping.
class RecordTemplate : public PSTemplate {
public:
    bool Load(LoadContext& context) override;
    const PSTemplateRecord& GetRecord() const { return m_record; }

private:
    PSTemplateRecord m_record;
};

}  // namespace tamsa
