#pragma once
// How a material is drawn: a render technique read from an XML file, with its
// passes (each with a shader program, parameters, render state, render target
// and level-of-detail distances) and the off-screen render targets the passes
// draw into, which it hands to the driver. The driver registers a technique
// under its name. A file that lacks a required element or attribute, or whose
// references name nothing, is rejected whole.

#include <string>
#include <vector>

#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/res/Resource.h"

class TiXmlElement;

namespace kesto {
namespace video {

class RenderPass;

class RenderTechnique : public res::Resource {
public:
    RenderTechnique() = default;
    // Deletes the passes.
    ~RenderTechnique() override;
    RenderTechnique(const RenderTechnique&) = delete;
    RenderTechnique& operator=(const RenderTechnique&) = delete;

    // Keeps the stream; true.
    bool Open(stream::IStream* stream) override;
    // Reads the whole stream as a technique document, replacing the passes.
    // 0, also for a technique whose version is not 100 (it has no passes); -1
    // for a document that cannot be parsed or is malformed, which leaves no passes.
    int Load() override;
    void Unload() override {}

    // Loads a document held in memory, as the driver does for its built-in
    // techniques; the technique keeps no stream afterwards.
    int LoadFromText(const std::string& text);

    const String& GetName() const { return m_name; }
    void SetName(const String& newName) { m_name = newName; }
    unsigned GetPassCount() const { return static_cast<unsigned>(m_passes.size()); }
    // `index` below GetPassCount().
    RenderPass* GetPass(unsigned index) const { return m_passes[index]; }

private:
    int LoadDocument(const char* text);
    bool ReadTechnique(const TiXmlElement* element);
    void DeletePasses();

    String m_name;
    std::vector<RenderPass*> m_passes;  // owned
};

}  // namespace video
}  // namespace kesto
