#include "master_libs/Scene3D/ModelLoader.h"

#include <algorithm>

#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/res/Resource.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Scene3D/AnimatedModel.h"

namespace kesto::scene {

namespace {

// Every model of the loader dies through the resource deleter, which hands its
// stream back to the stream manager.
std::shared_ptr<Model> Own(Model* model) {
    return std::shared_ptr<Model>(model, [](Model* m) { res::ResourceDeleter()(m); });
}

}  // namespace

ModelLoader* ModelLoader::GetInstance() {
    static ModelLoader* instance = new ModelLoader();
    return instance;
}

AnimatedModel* ModelLoader::Load(const String& name, const String& folder) {
    if (name.IsNull() || name.c_str()[0] == '\0') return nullptr;
    core::MemTagScope tag("Models");

    if (m_cache.empty()) m_cache.reserve(11);
    const auto found = m_cache.find(name);
    if (found != m_cache.end()) {
        if (!found->second) return nullptr;
        // Prototypes are always animated models made below.
        auto* clone = static_cast<AnimatedModel*>(found->second->Clone());
        m_instances.push_back(Own(clone));
        return clone;
    }

    stream::IStream* stream = stream::StreamManager::GetInstance().Open(folder, name);
    if (stream == nullptr) {
        m_cache[name] = nullptr;
        return nullptr;
    }

    std::shared_ptr<Model> model = Own(new AnimatedModel());
    model->name = name;
    // Set before loading, so a model that fails hands its stream back to the
    // group it came from.
    model->virtualFolder = folder;
    if (!model->Open(stream)) {
        // The model never took the stream: give it back here.
        stream::StreamManager::GetInstance().Close(folder, stream);
        m_cache[name] = nullptr;
        return nullptr;
    }
    if (model->Load() == -1) {
        m_cache[name] = nullptr;
        return nullptr;
    }
    m_cache[name] = model;
    auto* clone = static_cast<AnimatedModel*>(model->Clone());
    m_instances.push_back(Own(clone));
    return clone;
}

void ModelLoader::RemoveInstance(Model* model) {
    if (model == nullptr) return;
    m_instances.erase(std::remove_if(m_instances.begin(), m_instances.end(),
                                     [model](const std::shared_ptr<Model>& p) { return p.get() == model; }),
                      m_instances.end());
    // Clones borrow their prototype's pose and flags: prototypes go only with the last clone.
    if (m_instances.empty()) m_cache.clear();
}

void ModelLoader::Clear() {
    m_instances.clear();
    m_cache.clear();
}

}  // namespace kesto::scene
