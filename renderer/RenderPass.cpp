/*
 * Builds one pass of a technique from its XML element. The constructor takes four helper objects
 * from the current driver; LoadXml then checks the version, and ParseXml fills those objects child
 * by child. Tags and render targets are resolved through the driver, so one must exist both at
 * construction and at load. Parsing stops at the first malformed element and returns false,
 * leaving in place whatever was read before it.
 */
#include "renderer/RenderPass.h"

#include <strings.h>
#include <tinyxml.h>

#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"
#include "renderer/RenderState.h"
#include "renderer/RenderTarget.h"
#include "renderer/ShaderData.h"
#include "renderer/ShaderProgram.h"

namespace kesto {
namespace video {

namespace {

// Treats an empty attribute like an absent one, so name="" is rejected for the pass and for its
// variables.
bool Present(const char* text) {
    return text != nullptr && *text != 0;
}

}  // namespace

// Without a driver the four pointers stay null, and ParseXml then refuses the pass even if a
// driver has appeared since.
RenderPass::RenderPass(RenderTechnique* technique) : m_technique(technique) {
    if (Driver* driver = System::GetDriver()) {
        m_materialData = driver->CreateShaderData();
        m_engineData = driver->CreateShaderData();
        m_program = driver->CreateShaderProgram(technique);
        m_renderState = driver->CreateRenderState();
    }
}

RenderPass::~RenderPass() {
    delete m_renderState;
    delete m_program;
    delete m_engineData;
    delete m_materialData;
}

// Counts every threshold passed, so their order does not matter. With thresholds 10 and 50, a
// distance of 30 gives 1, and exactly 10 gives 0 because the comparison is strict.
int RenderPass::GetLodLevel(float distance) const {
    int level = 0;
    for (const float threshold : m_lodDistances) {
        if (distance > threshold) ++level;
    }
    return level;
}

bool RenderPass::LoadXml(const TiXmlElement* element) {
    if (element == nullptr) return false;
    int version = 100;
    // An absent attribute leaves the preset 100 and the element is parsed. Text that is not a
    // number becomes -1 and is skipped like any other version.
    if (element->QueryIntAttribute("version", &version) == TIXML_WRONG_TYPE) version = -1;
    if (version != 100) return true;
    return ParseXml(element);
}

bool RenderPass::ParseXml(const TiXmlElement* element) {
    Driver* driver = System::GetDriver();
    if (driver == nullptr || m_materialData == nullptr || m_engineData == nullptr) return false;

    const char* name = element->Attribute("name");
    if (!Present(name)) return false;
    m_name = String(name);
    const char* type = element->Attribute("type");
    m_fullScreen = type != nullptr && strcasecmp(type, "auto") == 0 ? 1 : 0;
    if (const char* tag = element->Attribute("tag")) {
        m_tag = static_cast<std::int32_t>(driver->GetLayerId(String(tag)));
    }

    if (const TiXmlElement* e = element->FirstChildElement("rendertarget")) {
        const char* val = e->Attribute("val");
        if (val == nullptr) return false;
        // A name the driver cannot find fails the pass; the default target is used only when the
        // element is absent.
        m_renderTarget = driver->FindRenderTarget(String(val));
        if (m_renderTarget == nullptr) return false;
        const char* clear = e->Attribute("clear");
        m_clearTarget = clear != nullptr && strcasecmp(clear, "true") == 0 ? 1 : 0;
    } else {
        m_renderTarget = driver->GetDefaultRenderTarget();
    }

    if (const TiXmlElement* uniforms = element->FirstChildElement("uniforms")) {
        for (const TiXmlElement* v = uniforms->FirstChildElement("var"); v != nullptr;
             v = v->NextSiblingElement("var")) {
            const char* varName = v->Attribute("name");
            if (!Present(varName)) return false;
            ShaderUniform uniform;
            if (const char* typeName = v->Attribute("type")) uniform.SetTypeByName(typeName);
            if (const char* val = v->Attribute("val")) {
                uniform.ReadValue(driver, val, v->Attribute("min"), v->Attribute("max"));
            }
            (uniform.isAuto ? m_engineData : m_materialData)->AddUniform(String(varName), uniform);
        }
    }

    if (const TiXmlElement* attributes = element->FirstChildElement("attributes")) {
        for (const TiXmlElement* v = attributes->FirstChildElement("var"); v != nullptr;
             v = v->NextSiblingElement("var")) {
            const char* varName = v->Attribute("name");
            const char* val = v->Attribute("val");
            if (!Present(varName) || val == nullptr) return false;
            ShaderAttribute attribute;
            attribute.SetSemanticFromText(val);
            m_engineData->AddAttribute(String(varName), attribute);
        }
    }

    if (const TiXmlElement* samplers = element->FirstChildElement("samplers")) {
        for (const TiXmlElement* v = samplers->FirstChildElement("var"); v != nullptr;
             v = v->NextSiblingElement("var")) {
            const char* varName = v->Attribute("name");
            if (!Present(varName)) return false;
            ShaderSampler sampler;
            const char* val = v->Attribute("val");
            // A sampler whose source is missing or cannot be read is still registered, but with
            // the material's data instead of the engine's.
            const bool supplied = val != nullptr && sampler.ReadSource(driver, val);
            (supplied ? m_engineData : m_materialData)->AddSampler(String(varName), sampler);
        }
    }

    if (const TiXmlElement* e = element->FirstChildElement("renderstate")) {
        // The result is ignored, so a render state of another version keeps its settings and the
        // pass still loads.
        if (m_renderState != nullptr) m_renderState->LoadXml(e);
    }

    if (const TiXmlElement* e = element->FirstChildElement("shader")) {
        // Replaces the constructor's program so that loading starts from a fresh one. A null from
        // the factory is tolerated, but a program that fails to load fails the pass.
        delete m_program;
        m_program = driver->CreateShaderProgram(m_technique);
        if (m_program != nullptr && !m_program->LoadXml(e)) return false;
    }

    if (const TiXmlElement* lods = element->FirstChildElement("lods")) {
        for (const TiXmlElement* l = lods->FirstChildElement("lod"); l != nullptr;
             l = l->NextSiblingElement("lod")) {
            float distance = 0.0f;
            if (l->QueryFloatAttribute("distance", &distance) != TIXML_SUCCESS) return false;
            m_lodDistances.push_back(distance);
        }
    }
    return true;
}

}  // namespace video
}  // namespace kesto
