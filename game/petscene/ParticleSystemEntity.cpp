/*
 * Puts a particle effect into a scene as an entity. Init finds the particle template and creates
 * an instance of it; the later methods pass the entity's transform and enabled state on to that
 * instance. If Init finds no template, m_system stays null and the entity remains without an
 * effect, which is why the other methods test for null.
 */
#include "game/petscene/ParticleSystemEntity.h"

#include "datarecords/tamsa/NameSpace.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "game/core/particles/ParticleSystem.h"
#include "game/core/particles/ParticleTemplate.h"
#include "master_libs/Kesto/System.h"

namespace game {

ParticleSystemEntity::~ParticleSystemEntity() {
    // The instance goes back to its template before the entity drops its own reference; after the
    // reset there would be nothing to hand over.
    if (m_template != nullptr && m_system != nullptr) m_template->ReleaseInstance(m_system);
    m_system.reset();
}

void ParticleSystemEntity::Init() {
    GameEntity::Init();
    std::int32_t id = 0;
    if (!GetParamValue(kesto::String("Template"), id)) {
        kesto::LogFormat(kesto::LogLevel::kWarning, "particle entity \"%s\": no \"Template\": no effect",
                         GetName().c_str());
        return;
    }
    m_templateId = static_cast<std::uint32_t>(id);
    // The lookup uses whatever file and namespace are current, so Init must run while the entity's
    // own are. No file, no namespace, an unknown id and a template of another type all end in the
    // warning below.
    const tamsa::TamsaFile* file = tamsa::TamsaFile::GetCurrent();
    const tamsa::NameSpace* space = file != nullptr ? file->GetNameSpace() : nullptr;
    m_template = space != nullptr
                     ? dynamic_cast<ps::ParticleTemplate*>(space->particleTemplates.FindById(m_templateId))
                     : nullptr;
    if (m_template == nullptr) {
        kesto::LogFormat(kesto::LogLevel::kWarning,
                         "particle entity \"%s\": no particle template %d: no effect", GetName().c_str(), id);
        return;
    }
    m_system = m_template->CreateInstance();
    if (!m_system->IsAutoRendering()) m_system->SetAutoRendering(true);
    m_system->autoRelease = 0;
    m_system->Restart();
    m_system->enabled = 1;
    m_system->SetPosition(m_worldPosition, false);
    m_system->SetRotation(m_worldRotation);
    m_system->SetBaseTransform(m_worldPosition, m_worldRotation);
    // A zero scale would make the effect infinite: it keeps unit scale.
    const float inverse = m_localScale.x != 0.0f ? 1.0f / m_localScale.x : 1.0f;
    // The effect gets the inverse of the local x scale on all three axes: an x scale of 2 gives
    // 0.5.
    m_system->SetScale(ps::Vec3(inverse, inverse, inverse));
}

void ParticleSystemEntity::PostInit() {
    UpdateTransform(false);
    tamsa::Entity::PostInit();
}

void ParticleSystemEntity::Update() {
    GameEntity::Update();
    if (m_system == nullptr) return;
    const std::uint8_t enabled = (m_flags & FLAG_ENABLED) != 0 ? 1 : 0;
    // Restarting only on a change lets a running effect go on; without the test it would begin
    // anew at each update.
    if (enabled != m_system->enabled) {
        m_system->enabled = enabled;
        m_system->Restart();
    }
}

void ParticleSystemEntity::PostUpdate() {
    // A finished effect switches its own entity off, and a later SetEnabled(true) can start it
    // again.
    if (m_system != nullptr && m_system->IsFinished()) SetEnabled(false);
}

// The base class is called only when the value differs, but the part below runs each time:
// SetEnabled(true) on a visible entity that is already enabled starts its effect again.
void ParticleSystemEntity::SetEnabled(bool enabled) {
    if (enabled != ((m_flags & FLAG_ENABLED) != 0)) GameEntity::SetEnabled(enabled);
    if (m_system == nullptr) return;
    if ((m_flags & FLAG_VISIBLE) != 0 && (m_flags & FLAG_ENABLED) != 0) {
        m_system->enabled = 1;
        m_system->Restart();
    } else {
        m_system->enabled = 0;
    }
}

void ParticleSystemEntity::TouchTransform(bool) {
    if (m_system == nullptr) return;
    m_system->SetPosition(m_worldPosition, false);
    m_system->SetRotation(m_worldRotation);
    m_system->SetBaseTransform(m_localPosition, m_localRotation);
}

void ParticleSystemEntity::AttachTo(Deco& deco) {
    if (m_system == nullptr) return;
    m_system->Restart();
    m_system->enabled = 1;
    deco.AttachParticleSystemScaled(m_system);
    SetEnabled(true);
    SetPlay(true);
}

}  // namespace game
