#pragma once
// The shader program of one render pass: its vertex and fragment sources and
// its flavours, groups of shader variables whose current values select a
// compiled variant of the program. The pass registers its two shader data,
// the program builds once, and the driver asks it for the variant to draw
// with every time it queues the pass.

class TiXmlElement;

namespace kesto {
namespace video {

class RenderTechnique;
class ShaderData;

class ShaderProgram {
public:
    virtual ~ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Registers a parameter collection (not owned); the material data first,
    // the engine data second.
    virtual void AddShaderData(ShaderData* data) = 0;
    // Binds the flavour variables and compiles the base variant and every
    // precompiled combination. False when a flavour variable names no uniform
    // of the registered data, or a group has more combinations than its keys hold.
    virtual bool Build() = 0;
    // Reads the children of a "shader" element. False when the element lacks
    // "vshader" or "fshader", a "var" lacks its name or values, or a
    // precompiled combination leaves a variable without a listed value.
    virtual bool ParseXml(const TiXmlElement* element) = 0;

    // Reads a "shader" element whose version is 100 (or absent); another
    // version leaves the program empty and counts as read. False as ParseXml.
    bool LoadXml(const TiXmlElement* element);

    RenderTechnique* GetTechnique() const { return m_technique; }

protected:
    explicit ShaderProgram(RenderTechnique* technique) : m_technique(technique) {}

    RenderTechnique* m_technique;  // not owned
};

}  // namespace video
}  // namespace kesto
