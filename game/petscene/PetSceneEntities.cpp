/*
 * Builds, moves and draws the decos of the scene together with the particle systems they carry.
 * Init reads the params, loads the model and collects material definitions, PostInit puts the
 * materials on the model, and Update and Render then work only on a visible deco that has one.
 * Parent and child decos point at each other with bare pointers, so attaching, removing and
 * destroying must undo both sides. The scene's render lists hold bare model pointers too, and
 * m_renderLayer must name the list the model is in. Models and animations come from the stream
 * group current at the time of the call.
 */
#include "game/petscene/PetSceneEntities.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "datarecords/tamsa/TamsaFile.h"
#include "game/core/particles/ParticleMath.h"
#include "game/core/particles/ParticleSystem.h"
#include "game/petscene/PetSceneMaterials.h"
#include "game/petscene/SceneParams.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/anim/Animation.h"
#include "master_libs/Kesto/anim/AnimationController.h"
#include "master_libs/Kesto/anim/AnimationMap.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Scene3D/AnimatedModel.h"
#include "master_libs/Scene3D/ModelLoader.h"
#include "master_libs/Scene3D/Scene.h"
#include "renderer/TextureLoader.h"

namespace game {

using scene_params::IsSceneLayer;
using scene_params::LayerIdOf;
using scene_params::ReadString;

// Made on first use, before any scene file is read, and never destroyed.
const kesto::String& PetSceneNames::Deco() {
    static const kesto::String name("deco");
    return name;
}
const kesto::String& PetSceneNames::Material() {
    static const kesto::String name("material");
    return name;
}
const kesto::String& PetSceneNames::RenderPass() {
    static const kesto::String name("renderpass");
    return name;
}
const kesto::String& PetSceneNames::Toy() {
    static const kesto::String name("toy");
    return name;
}
const kesto::String& PetSceneNames::PetActor() {
    static const kesto::String name("PetActor");
    return name;
}
const kesto::String& PetSceneNames::ParticleSystem() {
    static const kesto::String name("ParticleSystem");
    return name;
}

// ------------------------------------------------------------------ GameEntity

void GameEntity::SetEnabled(bool enabled) {
    tamsa::Entity::SetEnabled(enabled);
}

void GameEntity::UpdateAttachedParticleSystems() {
    // The index moves on only when nothing was erased, because erasing brings the next system down
    // to the same index.
    for (std::size_t i = 0; i < m_attachedSystems.size();) {
        ps::ParticleSystem& system = *m_attachedSystems[i].system;
        if (system.IsFinished()) {
            // Ends this entity's share in the system; the reference above must not be used
            // afterwards, hence the continue.
            m_attachedSystems.erase(m_attachedSystems.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const ps::Vec3& scale = system.GetScale();
        const ps::Vec3& local = system.GetBasePosition();
        // Works axis by axis: a base x of 2 with a system scale of 1.5 and an entity scale of 2
        // gives an offset of 6, which is then rotated into the world. Position and rotation start
        // from the base values each time, so no error builds up over frames.
        const ps::Vec3 offset(scale.x * local.x * m_localScale.x, scale.y * local.y * m_localScale.y,
                              scale.z * local.z * m_localScale.z);
        system.SetPosition(m_worldPosition + ps::Rotate(offset, m_worldRotation), false);
        system.SetRotation(ps::Mul(m_worldRotation, system.GetBaseRotation()));
        ++i;
    }
}

void GameEntity::Render() {
    for (const AttachedPSInfo& info : m_attachedSystems) info.system->Render();
}

void GameEntity::AttachParticleSystem(const std::shared_ptr<ps::ParticleSystem>& system) {
    if (system != nullptr) m_attachedSystems.push_back(AttachedPSInfo{system});
}

// ------------------------------------------------------------------------ Deco

namespace {

const kesto::String& DefaultLayer() {
    static const kesto::String name("default");
    return name;
}

// Makes the model's root parentless, so that it no longer depends on a node of another model.
void Unhook(kesto::scene::AnimatedModel* model) {
    if (model != nullptr && model->GetRoot() != nullptr) model->GetRoot()->SetParent(nullptr);
}

}  // namespace

Deco::Deco(const tamsa::Template* entityTemplate) : GameEntity(entityTemplate) {}

Deco::~Deco() {
    // Takes this deco out of the parent's list, which would otherwise keep a pointer to a
    // destroyed child.
    if (m_parent != nullptr) m_parent->RemoveChild(this);
    m_parent = nullptr;
    if (m_childDecos != nullptr) {
        // The list is copied and emptied first, so this deco has no children on record while they
        // are being released.
        const std::vector<Deco*> children = *m_childDecos;
        m_childDecos->clear();
        for (Deco* child : children) {
            child->m_parent = nullptr;
            // The child's model must not stay under a node of the model going away.
            if (child->m_hangsOnNode) Unhook(child->m_model);
            child->m_hangsOnNode = false;
            child->SetRenderLayerByName(DefaultLayer());
        }
    }
    if (m_model != nullptr) {
        // The model must leave the render list before its instance is given back, since the scene
        // would go on drawing through the old pointer. UnlistModel also needs m_model to find the
        // entry.
        UnlistModel(m_renderLayer);
        kesto::scene::ModelLoader::GetInstance()->RemoveInstance(m_model);
        m_model = nullptr;
    }
}

void Deco::Init() {
    tamsa::Entity::Init();
    const tamsa::TamsaFile* file = tamsa::TamsaFile::GetCurrent();
    m_nameSpace = file != nullptr ? file->GetCurrentNameSpace() : kesto::String();
    // Later listing and unlisting use the scene that is current now, even if another becomes
    // current.
    m_scene = kesto::scene::Scene::current;
    const int layer = LayerIdOf(DefaultLayer());
    // If the default layer is not a valid scene layer, list 0 is used.
    m_renderLayer = IsSceneLayer(layer) ? layer : 0;
    const std::string label = GetName().c_str();
    if (m_params != nullptr && m_params->size() != 0) {
        const kesto::String materials("Materials");
        bool multi = false;
        // With several materials the definitions go to the model's material slots in order;
        // without the flag only element 0 is read, and it serves every slot.
        if (GetParamBool(kesto::String("UseMultiMaterials"), multi) && multi) {
            const tamsa::Param* list = FindParam(materials);
            if (list == nullptr) {
                kesto::LogFormat(kesto::LogLevel::kWarning,
                                 "deco \"%s\": \"UseMultiMaterials\" without \"Materials\": no model",
                                 label.c_str());
                // The deco stays in the scene as an entity without a model; the other methods test
                // for that.
                return;
            }
            for (std::size_t i = 0; i < list->GetComponents().size(); ++i) AddMaterialById(i);
        } else if (HasParam(materials)) {
            AddMaterialById(0);
        }
        kesto::String modelName;
        // A missing "Model" is logged, while an empty name is accepted as a deco that has no
        // model.
        if (!ReadString(*this, kesto::String("Model"), modelName)) {
            kesto::LogFormat(kesto::LogLevel::kWarning, "deco \"%s\": no \"Model\": no model", label.c_str());
        } else if (modelName.length() != 0) {
            LoadModel(modelName, label);
        }
    }
    if (m_model == nullptr) return;
    m_model->updateMode = 2;
    if (kesto::scene::Node* root = m_model->GetRoot())
        root->SetTransform(m_worldPosition, m_worldRotation, m_localScale);
    // Must use the layer stored in m_renderLayer, because that is the list searched when the model
    // is removed.
    ListModel(m_renderLayer);
    // The mode SetPlay(false) returns to, the same as the one set on the model above.
    m_idleUpdateMode = 2;
}

// A material that fails is logged and not added, so the definitions after it move down one slot.
void Deco::AddMaterialById(std::size_t index) {
    std::int32_t id = 0;
    const kesto::String materials("Materials");
    if (!GetParamValue(materials, id, index)) {
        kesto::LogFormat(kesto::LogLevel::kWarning, "deco \"%s\": material %zu is not an id",
                         GetName().c_str(), index);
        return;
    }
    auto* definition =
        dynamic_cast<MaterialDef*>(scene_params::FindInCurrentNameSpace(static_cast<std::uint32_t>(id)));
    if (definition == nullptr) {
        kesto::LogFormat(kesto::LogLevel::kWarning, "deco \"%s\": %d names no material", GetName().c_str(),
                         id);
        return;
    }
    m_materials.push_back(definition);
}

void Deco::LoadModel(const kesto::String& modelName, const std::string& label) {
    const kesto::String animationParam("Animation");
    kesto::String animation;
    const bool hasAnimation = ReadString(*this, animationParam, animation);
    bool loop = false;
    std::int32_t speed = 0;
    // The params are checked before anything is loaded, so these failures leave no model instance
    // to give back.
    if (hasAnimation && !GetParamBool(kesto::String("UseLoop"), loop)) {
        kesto::LogFormat(kesto::LogLevel::kWarning,
                         "deco \"%s\": \"Animation\" without \"UseLoop\": no model", label.c_str());
        return;
    }
    // Required even when the deco has no animation.
    if (!GetParamValue(kesto::String("AnimSpeed"), speed)) {
        kesto::LogFormat(kesto::LogLevel::kWarning, "deco \"%s\": no \"AnimSpeed\": no model", label.c_str());
        return;
    }
    // The instance belongs to this deco from here on, and the destructor hands it back to the
    // loader.
    m_model = kesto::scene::ModelLoader::GetInstance()->Load(modelName,
                                                             kesto::stream::StreamManager::GetCurrentGroup());
    if (m_model == nullptr) {
        kesto::LogFormat(kesto::LogLevel::kWarning, "deco \"%s\": model \"%s\" does not load", label.c_str(),
                         modelName.c_str());
        return;
    }
    if (hasAnimation) PlayAnimation(animation, loop);
    // The param is a percentage: 150 gives a speed of 1.5.
    m_model->CC()->speed = static_cast<float>(speed) * 0.01f;
    kesto::String textureAnimation;
    if (ReadString(*this, kesto::String("TexAnimation"), textureAnimation) && textureAnimation.length() != 0)
        SetTextureAnimation(textureAnimation);
}

void Deco::PostInit() {
    tamsa::Entity::PostInit();
    // Left until now because ApplyMaterial skips a definition that is not valid at the moment it
    // is applied.
    if (m_model != nullptr) ApplyMaterials(m_model, m_materials);
}

void Deco::Update() {
    // A hidden deco stands still: neither its animation nor the base update below advances.
    if ((m_flags & FLAG_VISIBLE) == 0 || m_model == nullptr) return;
    m_model->Update(static_cast<int>(GetFrameStep()));
    // Only an animation or a parent node can carry the root away from the entity; in those cases
    // the entity follows its model.
    if (m_model->GetAnimation() != nullptr || m_hangsOnNode) {
        if (kesto::scene::Node* root = m_model->GetRoot()) {
            // The absolute position depends on the nodes above, so they are brought up to date
            // before it is read.
            root->UpdateUpHierarchyTransforms();
            const kesto::core::Vector3f at = root->GetAbsolutePosition();
            // A difference on one axis is enough, but it must exceed kSnapDistance, so tiny
            // movements do not cause a transform update.
            if (std::fabs(at.x - m_localPosition.x) > kSnapDistance ||
                std::fabs(at.y - m_localPosition.y) > kSnapDistance ||
                std::fabs(at.z - m_localPosition.z) > kSnapDistance) {
                m_localPosition = at;
                UpdateTransform(false);
            }
        }
    }
    // The base update comes last, when the entity is already at the model's new place.
    GameEntity::Update();
}

void Deco::SetPlay(bool play) {
    tamsa::Entity::SetPlay(play);
    // Mode 0 is used while playing. Without a model only the entity's own play state changes.
    if (m_model != nullptr) m_model->updateMode = play ? 0 : m_idleUpdateMode;
}

void Deco::TouchTransform(bool) {
    // A hung model gets its place from the parent's node; writing the world transform to its root
    // would add the two together.
    if (m_model != nullptr && !m_hangsOnNode) {
        if (kesto::scene::Node* root = m_model->GetRoot())
            root->SetTransform(m_worldPosition, m_worldRotation, m_localScale);
    }
    m_focusPosition = m_worldPosition;
    m_focusRotation = m_worldRotation;
}

void Deco::Render() {
    if ((m_flags & FLAG_VISIBLE) == 0 || m_model == nullptr) return;
    // Particle systems are drawn before the model, and not at all when the deco is hidden or has
    // no model.
    GameEntity::Render();
    m_model->Render();
}

namespace {

// These bits are written to the stream, so changing a value would make states already saved read
// wrongly.
enum AnimationStateBits : std::uint8_t {
    kHasParent = 0x01,
    kLoops = 0x02,
    kFinished = 0x04,
    kHasAnimation = 0x08,
};

}  // namespace

// Writes one flag byte, then, if an animation is set, a two-byte length, the name without a
// terminator and a four-byte time, and last the entity's own state. LoadAnimationState must read
// the same order.
bool Deco::SaveAnimationState(kesto::stream::IStream& stream) const {
    std::uint8_t flags = 0;
    const kesto::anim::AnimationController* controller =
        m_model != nullptr ? m_model->GetNodeController() : nullptr;
    if (m_parent != nullptr) flags |= kHasParent;
    // A model without a controller is saved as looping; a deco without a model is not.
    if (m_model != nullptr && (controller == nullptr || controller->looping)) flags |= kLoops;
    if (controller != nullptr && controller->reachedEnd) flags |= kFinished;
    const auto* animation =
        m_model != nullptr ? dynamic_cast<const kesto::anim::Animation*>(m_model->GetAnimation()) : nullptr;
    if (animation != nullptr) flags |= kHasAnimation;
    if (stream.Write(&flags, 1) != 1) return false;
    if (animation != nullptr) {
        const kesto::String& name = animation->GetResourceName();
        // A longer name is cut to what two bytes can count, so the stored length always equals the
        // bytes written.
        const std::uint16_t length = static_cast<std::uint16_t>(std::min<unsigned>(name.length(), 0xFFFF));
        // Low byte first on every platform: a length of 300 (0x012C) is written as 2C 01.
        const std::uint8_t lengthBytes[2] = {static_cast<std::uint8_t>(length & 0xFF),
                                             static_cast<std::uint8_t>(length >> 8)};
        const std::uint32_t time = controller != nullptr ? static_cast<std::uint32_t>(controller->time) : 0;
        const std::uint8_t timeBytes[4] = {
            static_cast<std::uint8_t>(time), static_cast<std::uint8_t>(time >> 8),
            static_cast<std::uint8_t>(time >> 16), static_cast<std::uint8_t>(time >> 24)};
        if (stream.Write(lengthBytes, 2) != 2 || stream.Write(name.c_str(), length) != length ||
            stream.Write(timeBytes, 4) != 4)
            return false;
    }
    return tamsa::Entity::SaveState(stream);
}

// The animation's data is read completely before the model is touched, so a stream that ends too
// early there leaves the animation as it was.
bool Deco::LoadAnimationState(kesto::stream::IStream& stream) {
    std::uint8_t flags = 0;
    if (stream.Read(&flags, 1) != 1) return false;
    // The name and time are read whether or not there is a model, so the
    // entity state after them is read from its own place.
    std::string name;
    if ((flags & kHasAnimation) != 0) {
        std::uint8_t lengthBytes[2] = {0, 0};
        if (stream.Read(lengthBytes, 2) != 2) return false;
        // Puts the bytes together again: 2C 01 gives 0x2C + 0x100 = 300.
        name.resize(static_cast<std::size_t>(lengthBytes[0] | (lengthBytes[1] << 8)));
        std::uint8_t timeBytes[4];
        if ((!name.empty() &&
             stream.Read(name.data(), static_cast<std::uint32_t>(name.size())) != name.size()) ||
            stream.Read(timeBytes, 4) != 4)
            return false;
    }
    if (m_model != nullptr) {
        // Only the model is taken off its node; m_parent and the parent's child list stay as they
        // are.
        if (m_hangsOnNode) Unhook(m_model);
        m_hangsOnNode = false;
        if ((flags & kHasAnimation) != 0) PlayAnimation(kesto::String(name), (flags & kLoops) != 0);
        // Set after PlayAnimation, so the saved value is the one that remains.
        m_model->CC()->reachedEnd = (flags & kFinished) != 0;
    }
    return tamsa::Entity::LoadState(stream);
}

void Deco::OnClipEvent(const kesto::String& name, const kesto::String& value) {
    // Reacts to one event name, "Animation", whose value is the name of the animation to play.
    if (m_model == nullptr || !(name == kesto::String("Animation")) || value.length() == 0) return;
    const kesto::anim::AnimationController* controller = m_model->GetNodeController();
    // Keeps the looping of the animation being replaced; without a controller the new one loops.
    PlayAnimation(value, controller == nullptr || controller->looping);
}

kesto::scene::Node* Deco::FindModelNode(const kesto::String& name) {
    if (m_model == nullptr) return nullptr;
    kesto::scene::Node* node = m_model->FindNode(name);
    // Brought up to date so that the caller can read the node's absolute transform at once.
    if (node != nullptr) node->UpdateUpHierarchyTransforms();
    return node;
}

void Deco::PlayAnimation(const kesto::String& name, bool loop) {
    if (m_model == nullptr) return;
    // Searches the stream group that is current now, so callers that need another group must
    // switch first, as PetActor does.
    kesto::anim::Animation* animation = kesto::anim::GetAnimation(
        kesto::anim::GetAnimationMap(), name, kesto::stream::StreamManager::GetCurrentGroup());
    m_model->SetAnimation(animation, 100, true);
    m_model->CC()->looping = loop;
}

// Leaves the old parent completely before joining the new one; a null parent only detaches. The
// deco becomes a child even if it cannot be hung on the node, and a later call can then try again.
void Deco::AttachTo(Deco* parent, const kesto::String& nodeName) {
    if (parent == this) return;
    // Besides dropping the entry, RemoveChild unhooks the model and sends this deco back to the
    // default layer.
    if (m_parent != nullptr) m_parent->RemoveChild(this);
    if (m_hangsOnNode) Unhook(m_model);
    m_hangsOnNode = false;
    m_parent = parent;
    if (parent == nullptr) return;
    // AddChild starts with RemoveChild, which would clear m_parent for a deco still listed there;
    // the release above keeps m_parent as just set.
    parent->AddChild(this);
    // From here on both models and the named node are needed. If one is missing, m_hangsOnNode
    // stays false and the model keeps its own transform.
    if (m_model == nullptr || parent->m_model == nullptr || m_model->GetRoot() == nullptr) return;
    kesto::scene::Node* node = parent->m_model->FindNode(nodeName);
    if (node == nullptr) return;
    m_hangsOnNode = true;
    m_model->GetRoot()->SetParent(node);
    SetInheritedScale(parent->GetLocalScale());
}

void Deco::AddChild(Deco* child) {
    if (child == nullptr || child == this) return;
    // Prevents a second entry for a child that is already listed.
    RemoveChild(child);
    child->SetRenderLayer(m_renderLayer);
    // The list is made for the first child only, so a null list means that there never was one.
    if (m_childDecos == nullptr) m_childDecos = std::make_unique<std::vector<Deco*>>();
    m_childDecos->push_back(child);
}

void Deco::RemoveChild(Deco* child) {
    if (m_childDecos == nullptr) return;
    auto it = std::find(m_childDecos->begin(), m_childDecos->end(), child);
    // A deco that is not a child here is left untouched, layer included.
    if (it == m_childDecos->end()) return;
    // The child no longer follows this deco's layer, and its own children move with it.
    child->SetRenderLayerByName(DefaultLayer());
    m_childDecos->erase(it);
    // A child let go forgets this deco, which may go before it does.
    if (child->m_parent == this) {
        child->m_parent = nullptr;
        if (child->m_hangsOnNode) Unhook(child->m_model);
        child->m_hangsOnNode = false;
    }
}

void Deco::SetRenderLayer(int layer) {
    // Also ends the call before the children are visited when nothing changes.
    if (layer == m_renderLayer) return;
    if (!IsSceneLayer(layer)) {
        kesto::LogFormat(kesto::LogLevel::kWarning, "deco \"%s\": no render layer %d", GetName().c_str(),
                         layer);
        return;
    }
    const int old = m_renderLayer;
    // The model leaves the old list before it enters the new one, and only then is the layer
    // recorded, so it is in one list at a time and m_renderLayer names it.
    UnlistModel(old);
    ListModel(layer);
    m_renderLayer = layer;
    if (m_childDecos != nullptr) {
        // Passes down the whole tree, since the children do the same for theirs.
        for (Deco* child : *m_childDecos) child->SetRenderLayer(layer);
    }
    for (const AttachedPSInfo& info : m_attachedSystems) {
        // Automatic rendering is switched off before it is switched on for the new layer.
        info.system->SetAutoRendering(false);
        info.system->SetAutoRenderingOnLayer(true, layer);
    }
}

void Deco::SetRenderLayerByName(const kesto::String& name) {
    const int layer = LayerIdOf(name);
    // A negative number means an unknown name, and the deco then stays on its layer.
    if (layer >= 0) SetRenderLayer(layer);
}

void Deco::SetInheritedScale(const kesto::core::Vector3f& scale) {
    // Kept for systems attached later, which are multiplied by it; those carried now take it at
    // once.
    m_inheritedScale = scale;
    for (const AttachedPSInfo& info : m_attachedSystems) info.system->SetScale(scale);
}

void Deco::AttachParticleSystemScaled(const std::shared_ptr<ps::ParticleSystem>& system) {
    if (system == nullptr) return;
    const ps::Vec3& scale = system->GetScale();
    // A system scaled by 2 on an axis under an inherited scale of 1.5 ends at 3. The product is
    // complete before SetScale replaces the value that the reference looks at.
    system->SetScale(
        ps::Vec3(scale.x * m_inheritedScale.x, scale.y * m_inheritedScale.y, scale.z * m_inheritedScale.z));
    AttachParticleSystem(system);
    if (system->IsAutoRendering()) system->SetAutoRendering(false);
    system->SetAutoRenderingOnLayer(true, m_renderLayer);
}

void Deco::SetTextureAnimation(const kesto::String& name) {
    if (m_model == nullptr) return;
    // Asking again for the running texture animation rewinds it and does not fetch it a second
    // time.
    if (name == m_textureAnimation && m_model->GetMaterialController() != nullptr) {
        kesto::anim::AnimationController* controller = m_model->CTC();
        // Rewinds to the start, held between 0 and the end: a start of -5 becomes 0. The inner max
        // keeps the upper bound from falling below 0, which std::clamp does not allow.
        controller->time = std::clamp(controller->start, 0, std::max(controller->end, 0));
        return;
    }
    m_textureAnimation = name;
    // Taken from the main stream group, whereas PlayAnimation searches the current one.
    kesto::anim::Animation* animation = kesto::anim::GetAnimation(
        kesto::anim::GetAnimationMap(), name, kesto::stream::StreamManager::GetMainGroup());
    m_model->SetMaterialAnimation(animation);
    m_model->CTC()->looping = true;
}

void Deco::SetAllMaterials(MaterialDef* definition) {
    // Replaces the entries but adds none: a deco that read no materials keeps an empty list, and
    // its model stays unchanged.
    for (MaterialDef*& entry : m_materials) entry = definition;
    ApplyMaterials(m_model, m_materials);
}

void Deco::ApplyMaterials(kesto::scene::AnimatedModel* model, const std::vector<MaterialDef*>& definitions) {
    if (model == nullptr || definitions.empty() || model->GetMaterialCount() == 0) return;
    // A single definition covers all the model's material slots.
    if (definitions.size() == 1) {
        for (std::uint32_t k = 0; k < model->GetMaterialCount(); ++k) ApplyMaterial(model, k, definitions[0]);
        return;
    }
    // Several definitions are matched slot by slot: with three of them and five slots, the last
    // two slots keep what they have, and surplus definitions are ignored.
    const std::size_t count = std::min<std::size_t>(definitions.size(), model->GetMaterialCount());
    for (std::size_t i = 0; i < count; ++i)
        ApplyMaterial(model, static_cast<std::uint32_t>(i), definitions[i]);
}

void Deco::ApplyMaterial(kesto::scene::AnimatedModel* model, std::uint32_t index,
                         const MaterialDef* definition) {
    if (model == nullptr || definition == nullptr || !definition->IsValid() ||
        index >= model->GetMaterialCount())
        return;
    kesto::scene::MaterialData& data = *model->GetMaterialData(index);
    // Assigned to the model's own material data, so the textures filled in below do not change the
    // definition.
    data.material = definition->GetMaterial();
    const auto& names = definition->GetTextureNames();
    for (unsigned p = 0; p < data.material.GetPassCount(); ++p) {
        for (unsigned j = 0; j < data.material.GetTextureLayerCount(p); ++j) {
            // A layer that already brings a texture from the definition keeps it; only empty
            // layers are filled from the model's own texture names.
            if (static_cast<const kesto::video::Material&>(data.material)
                    .GetTextureLayer(p, j)
                    .GetTexture() != nullptr)
                continue;
            // A pass or layer for which the definition gives no name yields an empty one.
            const kesto::String name =
                p < names.size() && j < names[p].size() ? names[p][j] : kesto::String();
            int slot = FindTextureChannel(name);
            // A name that is no known channel falls back to the layer's number, so layer 1 takes
            // the model's second texture name.
            if (slot < 0) slot = static_cast<int>(j);
            // The model has no texture for this slot, so the layer is left empty.
            if (static_cast<std::size_t>(slot) >= data.textureNames.size() ||
                data.textureNames[static_cast<std::size_t>(slot)].length() == 0)
                continue;
            kesto::video::Texture* texture = kesto::video::TextureLoader::GetInstance()->GetTexture(
                kesto::stream::StreamManager::GetCurrentGroup(),
                data.textureNames[static_cast<std::size_t>(slot)], -1);
            // If loading fails the layer likewise stays without a texture.
            if (texture != nullptr) data.material.GetTextureLayer(p, j).SetTexture(texture);
        }
    }
}

void Deco::ListModel(int layer) {
    if (m_model == nullptr || m_scene == nullptr || !IsSceneLayer(layer)) return;
    // The list does not own the model, so each entry must be taken out by UnlistModel before the
    // model goes.
    m_scene->renderLists[layer].push_back(m_model);
}

void Deco::UnlistModel(int layer) {
    if (m_model == nullptr || m_scene == nullptr || !IsSceneLayer(layer)) return;
    auto& list = m_scene->renderLists[layer];
    // Removes every entry of this model and leaves the others in order; if there is none, nothing
    // changes. The cast compares the pointer as the list's base type.
    list.erase(std::remove(list.begin(), list.end(), static_cast<kesto::scene::Renderable*>(m_model)),
               list.end());
}

}  // namespace game
