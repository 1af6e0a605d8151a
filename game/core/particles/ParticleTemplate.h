#pragma once
// A particle effect of a scene data file: the record read into a prototype
// system that is never run, and the instances cloned from it. The template
// pools its instances: finished ones that release themselves, and released
// ones, are restarted and handed out again. Its per-frame pass updates every
// instance in play.

#include <cstdint>
#include <memory>
#include <vector>

#include "datarecords/tamsa/PSTemplate.h"
#include "game/core/particles/ParticleSystem.h"

namespace tamsa {
struct PSDefinition;
struct PSInfluence;
struct PSMaterial;
struct PSShape;
struct PSTemplateRecord;
}  // namespace tamsa

namespace ps {

class Emitter;
class ParticleDef;

class ParticleTemplate : public tamsa::PSTemplate {
public:
    ParticleTemplate();
    // Empties the prototype and drops every list; instances held by callers live on.
    ~ParticleTemplate() override;
    ParticleTemplate(const ParticleTemplate&) = delete;
    ParticleTemplate& operator=(const ParticleTemplate&) = delete;

    // Makes every scene data file read its particle templates as this class.
    static void Install();

    // Reads the record and builds the prototype. A damaged record fails and
    // leaves the template without emitters.
    bool Load(tamsa::LoadContext& context) override;
    // Builds the prototype (enabled cleared) from a record read whole.
    void Build(const tamsa::PSTemplateRecord& record);

    // A pooled or new instance, auto-rendered and auto-released, listed as in
    // play (the particle manager is made when there is none). Copy the
    // pointer at once: the list may move as it grows.
    std::shared_ptr<ParticleSystem>& CreateInstance();
    // Back to the pool; stopped at once and taken off the manager's layer.
    void ReleaseInstance(const std::shared_ptr<ParticleSystem>& system);
    // A system the pool took back while its holder kept it (it finished)
    // returns to play, so a holder can restart it. False when it is not in
    // the pool.
    bool Reclaim(const std::shared_ptr<ParticleSystem>& system);
    // Updates every instance in play with the application's frame time.
    void Update() override;
    void Update(std::uint32_t frameMs);

    ParticleSystem& GetPrototype() { return m_prototype; }
    const std::vector<std::shared_ptr<ParticleSystem>>& GetActive() const { return m_active[m_current]; }
    const std::vector<std::shared_ptr<ParticleSystem>>& GetFree() const { return m_free; }

private:
    static void BuildDefinition(const tamsa::PSDefinition& record, ParticleDef& out);
    static void BuildMaterial(const tamsa::PSMaterial& record, ParticleDef& out);
    static void BuildShape(const tamsa::PSShape& record, Emitter& emitter);
    static void BuildInfluence(const tamsa::PSInfluence& record, Emitter& emitter);

    ParticleSystem m_prototype;
    int m_current = 0;
    std::vector<std::shared_ptr<ParticleSystem>> m_active[2];
    std::vector<std::shared_ptr<ParticleSystem>> m_free;
};

}  // namespace ps
