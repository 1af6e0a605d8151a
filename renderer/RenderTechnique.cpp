/*
 * Turns XML text into a list of owned passes with built shader programs. Both entry points, Load
 * for a stream and LoadFromText for memory, end in LoadDocument, which checks the version and
 * hands the root element to ReadTechnique. That registers render targets with the driver, reads
 * the passes meant for this architecture, then builds their programs. A failure on the way empties
 * m_passes again.
 */
#include "renderer/RenderTechnique.h"

#include <tinyxml.h>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "renderer/Driver.h"
#include "renderer/RenderPass.h"
#include "renderer/RenderTarget.h"
#include "renderer/ShaderProgram.h"

namespace kesto {
namespace video {

RenderTechnique::~RenderTechnique() {
    DeletePasses();
}

void RenderTechnique::DeletePasses() {
    for (RenderPass* pass : m_passes) delete pass;
    m_passes.clear();
}

bool RenderTechnique::Open(stream::IStream* stream) {
    m_stream = stream;
    return true;
}

int RenderTechnique::Load() {
    // Done before the stream check, so a failed reload doesn't leave the previous passes behind.
    DeletePasses();
    if (m_stream == nullptr) return -1;
    m_stream->Start();
    m_stream->SeekBeg(0);
    std::string text(m_stream->Size(), '\0');
    const std::uint32_t read =
        text.empty() ? 0 : m_stream->Read(text.data(), static_cast<std::uint32_t>(text.size()));
    // A short read cuts the text to the bytes that arrived, so no zero padding reaches the parser.
    text.resize(read);
    const int result = LoadDocument(text.c_str());
    m_stream->Finish();
    return result;
}

int RenderTechnique::LoadFromText(const std::string& text) {
    stream::MemLinkStream link(text.data(), static_cast<std::uint32_t>(text.size()), String("MemLinkStream"));
    Open(&link);
    const int result = Load();
    // `link` dies with this call, so the pointer to it must not outlive it.
    m_stream = nullptr;
    return result;
}

int RenderTechnique::LoadDocument(const char* text) {
    TiXmlDocument document;
    document.Parse(text);
    if (document.Error()) return -1;
    const TiXmlElement* technique = document.FirstChildElement("technique");
    if (technique == nullptr) return -1;
    int version = 100;
    // A missing attribute leaves `version` at 100, so it counts as current. Text that is no number
    // becomes -1 and takes the same quiet exit as version 99.
    if (technique->QueryIntAttribute("version", &version) == TIXML_WRONG_TYPE) version = -1;
    if (version != 100) return 0;
    if (!ReadTechnique(technique)) {
        DeletePasses();
        return -1;
    }
    return 0;
}

bool RenderTechnique::ReadTechnique(const TiXmlElement* element) {
    const char* techniqueName = element->Attribute("name");
    Driver* driver = System::GetDriver();
    if (techniqueName == nullptr || *techniqueName == 0 || driver == nullptr) return false;
    m_name = String(techniqueName);
    const String architecture = driver->GetArchitectureString();

    // Targets are shared by name: the first definition loaded wins.
    if (const TiXmlElement* targets = element->FirstChildElement("rendertargets")) {
        for (const TiXmlElement* t = targets->FirstChildElement("target"); t != nullptr;
             t = t->NextSiblingElement("target")) {
            RenderTarget* target = driver->CreateRenderTarget();
            if (target == nullptr) return false;
            if (!target->LoadXml(t)) {
                delete target;
                return false;
            }
            // The name is known only after LoadXml, so a duplicate is fully read before it is
            // dropped. AddRenderTarget gets just the first of a name.
            if (driver->FindRenderTarget(target->GetName()) != nullptr) {
                delete target;
            } else {
                driver->AddRenderTarget(target);
            }
        }
    }

    for (const TiXmlElement* p = element->FirstChildElement("pass"); p != nullptr;
         p = p->NextSiblingElement("pass")) {
        const char* target = p->Attribute("target");
        if (target != nullptr && String(target) != architecture) continue;
        auto* pass = new RenderPass(this);
        // Stored before it is read, so that DeletePasses also frees a pass whose LoadXml fails.
        m_passes.push_back(pass);
        if (!pass->LoadXml(p)) return false;
    }

    // A separate loop, so no program is built until every pass has been read.
    for (RenderPass* pass : m_passes) {
        ShaderProgram* program = pass->GetProgram();
        if (program == nullptr) continue;
        program->AddShaderData(pass->GetMaterialData());
        program->AddShaderData(pass->GetEngineData());
        if (!program->Build()) return false;
    }
    return true;
}

}  // namespace video
}  // namespace kesto
