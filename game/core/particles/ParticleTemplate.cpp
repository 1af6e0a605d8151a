/*
 * Turns particle template records into a prototype system and hands out clones of it, reusing
 * finished ones. Load reads a record and Build fills the prototype, giving each emitter a
 * definition with its material, a shape if the record has a known one, and its influences.
 * CreateInstance takes a system from the free list, or clones the prototype when that is empty,
 * and puts it on the current one of two active lists. Update moves finished auto-release systems
 * to the free list and the rest to the second list, then swaps the two. Build must come before the
 * first CreateInstance, since a clone copies the emitters present at that moment.
 */
#include "game/core/particles/ParticleTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "datarecords/tamsa/LoadContext.h"
#include "datarecords/tamsa/PSTemplateRecord.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "game/core/particles/Emitter.h"
#include "game/core/particles/Influence.h"
#include "game/core/particles/ParticleDef.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/Shape.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "renderer/RenderPass.h"
#include "renderer/RenderState.h"
#include "renderer/RenderTechnique.h"
#include "renderer/ShaderData.h"
#include "renderer/TextureLoader.h"

namespace ps {

namespace {

using kesto::video::BlendFactorEnum;
using kesto::video::Material;

constexpr float kTurn = 6.2831855f;
// Angle units per radian: half a turn, 3.1415927, gives 1024.03 and is cut to 1024. ParticleMgr
// looks a spin angle up as (angle >> 1) & 1023, so 2048 units run once through its sine table.
constexpr float kUnitsPerRadian = 325.96f;

// Truncated toward zero and held inside 32 bits; NaN gives 0.
std::int32_t ToInt32(float value) {
    // NaN is the one value unequal to itself. These tests come before the cast because converting
    // NaN or an out-of-range float to an integer is undefined; 2147483520 is the largest float
    // below 2^31.
    if (!(value == value)) return 0;
    if (value >= 2147483520.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}

// Start angle bound in angle units: a full turn or more is 2048.
std::int32_t AngleUnits(float radians) {
    // 6.28 gives 2047, while 7.0 is held at 2048 instead of becoming 2281.
    return radians >= kTurn ? 2048 : ToInt32(radians * kUnitsPerRadian);
}

// sign(s) x max(0.01, |s|); 0 stays 0.
float SignedAtLeast(float s) {
    // Keeps a tiny strength from vanishing without losing its direction: -0.004 becomes -0.01, and
    // -3 stays -3.
    if (s == 0.0f) return 0.0f;
    const float magnitude = std::max(0.01f, std::fabs(s));
    return s < 0.0f ? -magnitude : magnitude;
}

Quat QuatFrom(const float* v) {
    return Quat(v[0], v[1], v[2], v[3]);
}

const tamsa::PSValue* SingleValue(const tamsa::PSProperty& property) {
    return property.values.empty() ? nullptr : &property.values.front();
}

// The text of a value: only values that carry a name hold one.
const char* ValueText(const tamsa::PSValue* value) {
    // Never null, so callers may look at the first character unchecked. The pointer belongs to the
    // value's own text and is good only while the record lives unchanged.
    if (value == nullptr || value->type != tamsa::PSValue::TYPE_WORD_TEXT) return "";
    return value->text.c_str();
}

struct Blend {
    const char* name;
    bool on;
    BlendFactorEnum factors[4];  // source and destination colour, source and destination alpha
};

// Names are compared exactly, case included, so each must stay spelled as the records spell it; a
// text that matches none falls back to kNoBlend.
const Blend kBlends[] = {
    {"Additive",
     true,
     {kesto::video::BLEND_ONE, kesto::video::BLEND_ONE, kesto::video::BLEND_ONE, kesto::video::BLEND_ONE}},
    {"Transparent",
     true,
     {kesto::video::BLEND_SRC_ALPHA, kesto::video::BLEND_INV_SRC_ALPHA, kesto::video::BLEND_SRC_ALPHA,
      kesto::video::BLEND_INV_SRC_ALPHA}},
    {"Multiply",
     true,
     {kesto::video::BLEND_ZERO, kesto::video::BLEND_SRC_COLOR, kesto::video::BLEND_ZERO,
      kesto::video::BLEND_SRC_COLOR}},
    {"ColorBurn",
     true,
     {kesto::video::BLEND_DST_COLOR, kesto::video::BLEND_ONE, kesto::video::BLEND_DST_COLOR,
      kesto::video::BLEND_ONE}},
    {"Screen",
     true,
     {kesto::video::BLEND_ONE, kesto::video::BLEND_INV_SRC_COLOR, kesto::video::BLEND_ONE,
      kesto::video::BLEND_INV_SRC_COLOR}},
    {"Substractive",
     true,
     {kesto::video::BLEND_ZERO, kesto::video::BLEND_INV_SRC_COLOR, kesto::video::BLEND_ZERO,
      kesto::video::BLEND_INV_SRC_COLOR}},
};

// Source times one plus destination times zero, which simply replaces the destination. FindBlend
// returns it for an unmatched name, so its caller always has factors to write.
const Blend kNoBlend = {
    "",
    false,
    {kesto::video::BLEND_ONE, kesto::video::BLEND_ZERO, kesto::video::BLEND_ONE, kesto::video::BLEND_ZERO}};

const Blend& FindBlend(const char* text) {
    for (const Blend& blend : kBlends) {
        if (std::strcmp(blend.name, text) == 0) return blend;
    }
    return kNoBlend;
}

}  // namespace

ParticleTemplate::ParticleTemplate() = default;

// Clearing the lists drops only the template's own references; an instance that a caller still
// holds lives on until that reference goes too.
ParticleTemplate::~ParticleTemplate() {
    m_prototype.RemoveAllEmitters();
    m_prototype.SetAutoRendering(false);
    m_active[0].clear();
    m_active[1].clear();
    m_free.clear();
}

void ParticleTemplate::Install() {
    tamsa::TamsaFile::SetPSTemplateFactory([]() -> tamsa::PSTemplate* { return new ParticleTemplate(); });
}

// A failed read leaves the template as it was, because the record is local and Build is not
// reached.
bool ParticleTemplate::Load(tamsa::LoadContext& context) {
    tamsa::PSTemplateRecord record;
    if (!record.Read(context.in)) return false;
    Build(record);
    return true;
}

// May run again on the same template: the old emitters are dropped first, and an empty name in the
// record keeps the previous one. Only the prototype changes, so instances already cloned, free
// ones included, keep the emitters they have.
void ParticleTemplate::Build(const tamsa::PSTemplateRecord& record) {
    kesto::core::MemTagScope tag("Tamsa_pstemplate");
    m_id = record.id;
    if (record.name.length() != 0) m_name = record.name;
    m_prototype.RemoveAllEmitters();
    for (const tamsa::PSEmitter& source : record.emitters) {
        auto emitter = std::make_shared<Emitter>();
        // Added before it is filled, so the emitter's system pointer is set by the time BuildShape
        // and BuildInfluence call UpdateTransform.
        m_prototype.AddEmitter(emitter);
        auto definition = std::make_shared<ParticleDef>();
        BuildDefinition(source.definition, *definition);
        emitter->definition = definition;
        // Another tag leaves the emitter without a shape, which is why ParticleSystem tests the
        // shape before touching it.
        if (source.shape.tag == 's' || source.shape.tag == 'd') BuildShape(source.shape, *emitter);
        for (const tamsa::PSInfluence& influence : source.influences) BuildInfluence(influence, *emitter);
    }
    m_prototype.enabled = 0;
}

void ParticleTemplate::BuildDefinition(const tamsa::PSDefinition& record, ParticleDef& out) {
    // The two angles may come in either order, and negative ones become 0: 3.1415927 and -1 give a
    // low bound of 0 and a high bound of 1024.
    const float lo = std::max(0.0f, std::min(record.angleA, record.angleB));
    const float hi = std::max(0.0f, std::max(record.angleA, record.angleB));
    out.angleLow = AngleUnits(lo);
    out.angleHigh = AngleUnits(hi);
    out.randomSpin = record.randomSpin;
    out.orientation = record.orientation;
    out.storedFactor = record.factor;
    out.keyframes.clear();
    out.keyframes.reserve(record.keyframes.size());
    for (const tamsa::PSKeyframe& k : record.keyframes) {
        Keyframe keyframe;
        keyframe.color = k.color;
        keyframe.velocityFactor = k.velocityFactor;
        keyframe.width = k.width;
        keyframe.height = k.height;
        keyframe.pivotX = k.pivotX;
        keyframe.pivotY = k.pivotY;
        // Unlike the start angles, the spin keeps its sign and is not held to one turn: -1 radian
        // gives -325.
        keyframe.spinRate = ToInt32(k.spin * kUnitsPerRadian);
        keyframe.u0 = k.u0;
        keyframe.v0 = k.v0;
        keyframe.u1 = k.u1;
        keyframe.v1 = k.v1;
        out.keyframes.push_back(keyframe);
    }
    // Each keyframe accounts for the same stretch of time, so the lifetime follows from their
    // number alone; no keyframes means a lifetime of 0.
    out.lifetime = static_cast<std::uint32_t>(out.keyframes.size()) * ParticleDef::kMillisPerKeyframe;
    BuildMaterial(record.material, out);
}

void ParticleTemplate::BuildMaterial(const tamsa::PSMaterial& record, ParticleDef& out) {
    Material& material = out.material;
    const char* technique = ValueText(SingleValue(record.technique));
    // The technique goes in before anything else because the passes, uniforms and texture slots
    // used below are those of the material's technique.
    if (technique[0] != '\0') material.SetTechnique(kesto::String(technique));
    // Entries past the technique's passes or a pass's texture slots are skipped.
    const unsigned passes =
        std::min<unsigned>(material.GetPassCount(), static_cast<unsigned>(record.passes.size()));
    for (unsigned p = 0; p < passes; ++p) {
        const tamsa::PSPass& pass = record.passes[p];
        const kesto::video::ShaderData* declared = material.GetTechnique()->GetPass(p)->GetMaterialData();
        for (const tamsa::PSValue& value : pass.uniforms.values) {
            const int index = declared != nullptr ? declared->FindUniform(value.name) : -1;
            kesto::video::ShaderUniform* uniform = index >= 0 ? material.GetUniform(p, value.name) : nullptr;
            if (uniform == nullptr) continue;  // not a uniform the material sets
            // Held inside the range the technique declares (NaN gives its minimum).
            const kesto::video::ShaderUniform& limits = declared->GetUniform(static_cast<unsigned>(index));
            float number = static_cast<float>(value.AsNumber());
            if (!(number >= limits.GetMinFloat())) number = limits.GetMinFloat();
            if (number > limits.GetMaxFloat()) number = limits.GetMaxFloat();
            uniform->SetFloat(number);
        }
        const unsigned slots = std::min<unsigned>(material.GetTextureLayerCount(p),
                                                  static_cast<unsigned>(pass.textures.values.size()));
        for (unsigned i = 0; i < slots; ++i) {
            const char* text = ValueText(&pass.textures.values[i]);
            // These texts mean no texture: the slot is left alone and later entries do not shift,
            // since `i` numbers both the value and the slot.
            if (text[0] == '\0' || std::strcmp(text, "unused") == 0 || std::strcmp(text, "- None -") == 0)
                continue;
            kesto::video::Texture* texture = kesto::video::TextureLoader::GetInstance()->GetTexture(
                kesto::stream::StreamManager::GetCurrentGroup(), kesto::String(text), -1);
            material.GetTextureLayer(p, i).SetTexture(texture);
        }
        // The blend always lands on the first pass.
        const Blend& blend = FindBlend(ValueText(SingleValue(pass.blend)));
        // Each pass writes over the blend of the one before, so the last pass handled decides.
        // With "Additive" on pass 0 and "Screen" on pass 1, the material ends with "Screen".
        kesto::video::RenderState* first = material.GetRenderState(0);
        first->SetBlending(blend.on);
        first->SetColorBlendFactors(blend.factors[0], blend.factors[1]);
        first->SetAlphaBlendFactors(blend.factors[2], blend.factors[3]);
        const tamsa::PSValue* face = SingleValue(pass.doubleFace);
        std::uint32_t doubleFace = 0;
        if (face != nullptr) {
            if (face->type == tamsa::PSValue::TYPE_DOUBLE) {
                // The range check keeps the cast defined and also turns NaN into 0. So 0.5 and -1
                // give 0 and leave culling on, while 2.7 gives 2 and turns it off.
                doubleFace = face->number >= 1.0 && face->number < 4294967296.0
                                 ? static_cast<std::uint32_t>(face->number)
                                 : 0;
            } else {
                doubleFace = static_cast<std::uint32_t>(face->word);
            }
        }
        // Culling is set on the pass itself, unlike the blend; a pass with no double-face value is
        // culled.
        material.GetRenderState(p)->SetCulling(doubleFace == 0);
    }
    material.Touch();
}

void ParticleTemplate::BuildShape(const tamsa::PSShape& record, Emitter& emitter) {
    Shape* shape = record.tag == 's' ? static_cast<Shape*>(new Sphere()) : static_cast<Shape*>(new Disk());
    emitter.SetShape(shape);
    shape->time = 0;
    shape->duration = record.duration;
    shape->SetWindow(record.windowA, record.windowB);
    shape->loop = record.loop;
    shape->localPosition = Vec3(record.position[0], record.position[1], record.position[2]);
    // At least one: a record count of 0 becomes 1.
    shape->count = static_cast<float>(std::max<std::uint32_t>(record.count, 1));
    shape->speed = record.speed;
    shape->fill = record.fill;
    shape->radius = record.radius;
    shape->angle = record.angle;
    shape->UpdateTransform(false);
    shape->localRotation = QuatFrom(record.rotation);
    shape->UpdateTransform(false);
}

void ParticleTemplate::BuildInfluence(const tamsa::PSInfluence& record, Emitter& emitter) {
    const float* f = record.floats;
    std::shared_ptr<Influence> made;
    switch (record.tag) {
        case 'b': {
            auto brownian = std::make_shared<Brownian>();
            brownian->minMagnitude = std::max(0.01f, f[0]);
            // Each upper bound is raised to its lower one, so neither range can be inverted:
            // magnitudes 0.5 and 0.2 become 0.5 and 0.5, and periods 0 and 0 become 1 and 1.
            brownian->maxMagnitude = std::max(brownian->minMagnitude, f[1]);
            brownian->minPeriod = record.periods[0] != 0 ? record.periods[0] : 1;
            brownian->maxPeriod = std::max(brownian->minPeriod, record.periods[1]);
            made = brownian;
            break;
        }
        case 'f': {
            auto force = std::make_shared<Force>();
            force->localRotation = QuatFrom(f);
            force->strength = std::max(0.01f, f[4]);
            made = force;
            break;
        }
        case 'g': {
            auto gravity = std::make_shared<Gravity>();
            gravity->g = SignedAtLeast(f[0]);
            // Positive g points down and negative g up: a record value of -2 gives the vector (0,
            // 2, 0).
            gravity->vector = Vec3(0.0f, -1.0f, 0.0f) * gravity->g;
            made = gravity;
            break;
        }
        case 'm': {
            auto magnet = std::make_shared<Magnet>();
            magnet->localPosition = Vec3(f[0], f[1], f[2]);
            // The sign survives and 0 stays 0, whereas the acceleration cap below is never less
            // than 1.
            magnet->strength = SignedAtLeast(f[3]);
            magnet->maxAcceleration = std::max(1.0f, f[4]);
            made = magnet;
            break;
        }
        case 'w': {
            auto wind = std::make_shared<Wind>();
            wind->strength = std::max(0.01f, f[4]);
            wind->rotation = QuatFrom(f);
            // The wind blows along the rotated down axis, so the identity rotation with strength 3
            // gives (0, -3, 0).
            wind->vector = Rotate(Vec3(0.0f, -1.0f, 0.0f), wind->rotation) * wind->strength;
            made = wind;
            break;
        }
        default:
            return;  // an unknown tag makes no influence
    }
    // A plain pointer back to the emitter, whose list holds the influence. It is set before
    // UpdateTransform runs, so that call already finds the owner in place.
    made->owner = &emitter;
    emitter.influences.push_back(made);
    made->UpdateTransform();
}

// The returned reference points into the active list. Another CreateInstance may reallocate that
// list and Update moves its entries away, so copy the pointer to keep the instance.
std::shared_ptr<ParticleSystem>& ParticleTemplate::CreateInstance() {
    // The first user of the manager makes it: instances are listed and fed by it.
    ParticleMgr::CreateInstance();
    std::shared_ptr<ParticleSystem> system;
    if (m_free.empty()) {
        system = std::make_shared<ParticleSystem>(m_prototype);
    } else {
        system = m_free.back();
        m_free.pop_back();
        system->Restart();
        system->enabled = 1;
    }
    system->autoRelease = 1;
    ++system->generation;
    // A system freed by Update is still on its layer list, only disabled, while one freed by
    // ReleaseInstance was taken off. Only the second kind and new clones need listing again.
    if (!system->IsAutoRendering()) system->SetAutoRendering(true);
    m_active[m_current].push_back(std::move(system));
    return m_active[m_current].back();
}

void ParticleTemplate::ReleaseInstance(const std::shared_ptr<ParticleSystem>& system) {
    if (!system) return;
    const std::shared_ptr<ParticleSystem> keep = system;  // the caller may pass a list element
    // A system found in neither list is not put on the free list, so releasing one twice cannot
    // make it free twice. It is still stopped and taken off its layer below.
    for (int which : {m_current, m_current ^ 1}) {
        std::vector<std::shared_ptr<ParticleSystem>>& list = m_active[which];
        auto found = std::find(list.begin(), list.end(), keep);
        if (found != list.end()) {
            m_free.push_back(keep);
            list.erase(found);
            break;
        }
    }
    keep->Stop(true);
    if (keep->IsAutoRendering()) keep->SetAutoRendering(false);
}

// Moves a freed system back to the active list exactly as it is, without a restart or a new
// generation. One that is still finished, with autoRelease set, goes straight back to the free
// list at the next Update.
bool ParticleTemplate::Reclaim(const std::shared_ptr<ParticleSystem>& system) {
    auto found = std::find(m_free.begin(), m_free.end(), system);
    if (found == m_free.end()) return false;
    m_active[m_current].push_back(*found);
    m_free.erase(found);
    return true;
}

void ParticleTemplate::Update() {
    const kesto::Application* application = kesto::System::GetApplication();
    Update(application != nullptr ? application->GetFrameTime().millis : 0);
}

void ParticleTemplate::Update(std::uint32_t frameMs) {
    std::vector<std::shared_ptr<ParticleSystem>>& current = m_active[m_current];
    std::vector<std::shared_ptr<ParticleSystem>>& other = m_active[m_current ^ 1];
    other.clear();
    // Room for every system up front, so the list does not reallocate while survivors are moved
    // across in their old order.
    other.reserve(current.size());
    for (std::shared_ptr<ParticleSystem>& system : current) {
        system->Update(frameMs);
        // A finished system with autoRelease at 0 stays active until its holder releases it.
        // Clearing `enabled` stops the manager from drawing a freed system that is still listed on
        // its layer.
        if (system->IsFinished() && system->autoRelease != 0) {
            system->enabled = 0;
            m_free.push_back(std::move(system));
        } else {
            other.push_back(std::move(system));
        }
    }
    current.clear();
    m_current ^= 1;
}

}  // namespace ps
